// An Animator's roll, set by the game, eased by the renderer and applied to what it draws.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/gl/SceneView.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderers.h"

namespace engine::gl {
namespace {

TEST(Pose, RollEasesTowardsItsTargetAtItsRate) {
    struct Case {
        float target, rate, dt;
        int frames;
    };
    const Case cases[] = {{14.0f, 8.0f, 1.0f / 60.0f, 1},
                          {14.0f, 8.0f, 1.0f / 60.0f, 30},
                          {-14.0f, 8.0f, 0.05f, 10},
                          {30.0f, 2.0f, 0.1f, 5},
                          {5.0f, 8.0f, 0.0f, 10}};  // no time, no motion
    for (const Case& c : cases) {
        PoseAnimator poses;
        float roll = 0.0f;
        for (int i = 0; i < c.frames; ++i) roll = poses.roll(7, c.target, c.rate, c.dt);
        const float expected = c.target * (1.0f - std::exp(-c.rate * c.dt * float(c.frames)));
        EXPECT_NEAR(roll, expected, 1e-3f) << c.target << " " << c.rate << " " << c.frames;
    }
}

TEST(Pose, GatheredMeshRollsAboutItsForwardAxis) {
    Engine e;
    GameObject& o = e.createObject("Rider");
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = makeBuiltinMesh("builtin/cube");
    auto& a = o.addComponent<Animator>();
    a.roll = 14.0f;
    a.rollRate = 1000.0f;  // there at once
    PoseAnimator poses;
    SceneView view;
    gatherScene(e, poses, 0.1f, view);
    ASSERT_EQ(view.meshes.size(), 1u);
    // The right axis tips up by the roll: a positive roll lifts the right side.
    const Vec3 right = glm::normalize(Vec3(view.meshes[0].model[0]));
    EXPECT_NEAR(glm::degrees(std::asin(right.y)), 14.0f, 0.01f);
    // A disabled animator leaves the object as it stands.
    a.setEnabled(false);
    gatherScene(e, poses, 0.1f, view);
    EXPECT_NEAR(view.meshes[0].model[0].y, 0.0f, 1e-6f);
}

}  // namespace
}  // namespace engine::gl
