// Mesh bounds, built-in meshes, world bounds, particle playing and shader globals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderers.h"
#include "engine/render/ShaderGlobals.h"

using namespace engine;

namespace {

// Checks render-side objects by building them in code and comparing the results with numbers
// worked out by hand. Mesh tests take a mesh from makeBuiltinMesh or from raw positions and check
// its box, triangle order and surface. The world box test adds a parent and child transform on
// top. Particle tests share the small object tree in Effects and move time on with Engine::frame,
// since playing and emitting depend on the engine's clock. The last tests cover shader values
// looked up by id and setting renderer fields through registered type information.
void expectVec(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(MeshBounds, SpanThePositions) {
    Mesh m;
    EXPECT_EQ(m.bounds().size(), Vec3(0.0f));
    // The bounds were already read while the mesh was empty, so this also shows that they follow
    // positions set later. The centre is the middle of the box, not the mean of the points: y
    // spans 0 to 4 and z 3 to 5, giving 2 and 4.
    m.positions = {{1, 2, 3}, {-1, 0, 5}, {0, 4, 4}};
    expectVec(m.bounds().min(), {-1, 0, 3});
    expectVec(m.bounds().max(), {1, 4, 5});
    expectVec(m.bounds().center, {0, 2, 4});
}

struct BuiltinCase {
    const char* name;
    Vec3 min, max;
    int level = 0;  // of detail: the round shapes' coarser meshes keep their size
};

class BuiltinMeshes : public testing::TestWithParam<BuiltinCase> {};

// Each shape has its size, complete attributes, and triangles whose order gives the outward
// normal (cross(b - a, c - a) agrees with the vertex normals).
TEST_P(BuiltinMeshes, HaveTheirSizeAndFaceOutward) {
    const BuiltinCase& c = GetParam();
    auto m = makeBuiltinMesh(c.name, c.level);
    // An assert, not an expectation: everything below dereferences the mesh, and an unknown name
    // or level yields null.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->assetName(), c.name);
    expectVec(m->bounds().min(), c.min);
    expectVec(m->bounds().max(), c.max);
    ASSERT_EQ(m->normals.size(), m->positions.size());
    ASSERT_EQ(m->uvs.size(), m->positions.size());
    ASSERT_FALSE(m->indices.empty());
    ASSERT_EQ(m->indices.size() % 3, 0u);
    for (size_t i = 0; i < m->indices.size(); i += 3) {
        const auto a = m->indices[i], b = m->indices[i + 1], d = m->indices[i + 2];
        // Must come before the cross product, which uses these indices to read positions; an index
        // past the end would read outside the vector.
        ASSERT_LT(std::max({a, b, d}), m->positions.size());
        const Vec3 face =
            glm::cross(m->positions[b] - m->positions[a], m->positions[d] - m->positions[a]);
        // The three vertex normals are summed because on a curved shape each differs from the flat
        // face's normal. The strict comparison also rejects a triangle with no area, whose cross
        // product is zero.
        ASSERT_GT(glm::dot(face, m->normals[a] + m->normals[b] + m->normals[d]), 0.0f)
            << "triangle " << i / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BuiltinMeshes,
    testing::Values(BuiltinCase{"builtin/cube", Vec3(-0.5f), Vec3(0.5f)},
                    BuiltinCase{"builtin/plane", {-5, 0, -5}, {5, 0, 5}},
                    BuiltinCase{"builtin/quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
                    BuiltinCase{"builtin/sphere", Vec3(-0.5f), Vec3(0.5f)},
                    BuiltinCase{"builtin/cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                    BuiltinCase{"builtin/capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                    BuiltinCase{"builtin/sphere", Vec3(-0.5f), Vec3(0.5f), 1},
                    BuiltinCase{"builtin/sphere", Vec3(-0.5f), Vec3(0.5f), 2},
                    BuiltinCase{"builtin/cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 1},
                    BuiltinCase{"builtin/cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 2},
                    BuiltinCase{"builtin/capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 1},
                    BuiltinCase{"builtin/capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 2}),
    [](const testing::TestParamInfo<BuiltinCase>& i) {
        // Test names may hold only letters, digits and underscores, so the eight characters of
        // "builtin/" are cut off. The level keeps the names unique: the sphere is listed three
        // times and becomes sphere_level0, sphere_level1 and sphere_level2.
        return std::string(i.param.name).substr(8) + "_level" + std::to_string(i.param.level);
    });

// The coarser levels of a round shape: fewer triangles at each and every corner on the finest
// level's surface; none for the flat shapes or past the end.
TEST(BuiltinMeshDetail, CoarserLevelsLieOnTheSameSurface) {
    // How far a point lies off each shape's surface (radius 0.5 round y; the capsule's caps
    // are centred 0.5 above and below the middle, the cylinder's discs at y = +-1).
    const auto sphere = [](const Vec3& p) { return std::abs(glm::length(p) - 0.5f); };
    const auto capsule = [](const Vec3& p) {
        // The nearest point on the capsule's inner segment. For the tip (0, 1, 0) y clamps to 0.5,
        // leaving a distance of 0.5 and so an error of 0; for a point on the straight side y is
        // kept and the distance is purely radial.
        const Vec3 axis(0.0f, std::clamp(p.y, -0.5f, 0.5f), 0.0f);
        return std::abs(glm::length(p - axis) - 0.5f);
    };
    const auto cylinder = [](const Vec3& p) {
        const float radial = glm::length(Vec2(p.x, p.z));
        const float side = std::abs(radial - 0.5f), cap = std::abs(std::abs(p.y) - 1.0f);
        // Within the radius a vertex may lie on either the side or a disc, so the nearer one
        // counts: (0.2, 1, 0) is 0.3 from the side but 0 from the disc. Beyond the radius both are
        // added, otherwise a point at radius 0.6 and y = 1 would pass as lying on the disc's
        // plane.
        return radial <= 0.5f + 1e-4f ? std::min(side, cap) : side + cap;
    };
    const std::pair<const char*, std::function<float(const Vec3&)>> shapes[] = {
        {"builtin/sphere", sphere}, {"builtin/capsule", capsule}, {"builtin/cylinder", cylinder}};
    for (const auto& [name, off] : shapes) {
        EXPECT_TRUE(hasBuiltinDetail(name)) << name;
        // Index count of the level before, compared from level 1 on; level 0 has nothing finer to
        // be measured against.
        std::size_t finer = 0;
        for (int level = 0; level < kBuiltinDetailLevels; ++level) {
            auto m = makeBuiltinMesh(name, level);
            ASSERT_TRUE(m) << name << " " << level;
            EXPECT_EQ(m->assetName(), name);
            if (level > 0) {
                EXPECT_LT(m->indices.size(), finer) << name << " " << level;
            }
            finer = m->indices.size();
            for (std::size_t i = 0; i < m->positions.size(); ++i)
                ASSERT_LT(off(m->positions[i]), 1e-4f)
                    << name << " level " << level << " vertex " << i;
        }
        // Levels run from 0 to kBuiltinDetailLevels - 1; either side of that range gives null, not
        // the nearest level.
        EXPECT_EQ(makeBuiltinMesh(name, kBuiltinDetailLevels), nullptr) << name;
        EXPECT_EQ(makeBuiltinMesh(name, -1), nullptr) << name;
    }
    for (const char* flat : {"builtin/cube", "builtin/plane", "builtin/quad"}) {
        EXPECT_FALSE(hasBuiltinDetail(flat)) << flat;
        EXPECT_TRUE(makeBuiltinMesh(flat, 0)) << flat;
        EXPECT_EQ(makeBuiltinMesh(flat, 1), nullptr) << flat;
    }
    for (int level = 1; level < kBuiltinDetailLevels; ++level)
        EXPECT_LT(builtinSegments(level), builtinSegments(level - 1));
    // Past the last level the segment count is 0, so callers must check the level before dividing
    // by it.
    EXPECT_EQ(builtinSegments(kBuiltinDetailLevels), 0);
}

TEST(BuiltinMeshesFacing, PlaneFacesUpAndQuadFacesBack) {
    auto plane = makeBuiltinMesh("builtin/plane");
    auto quad = makeBuiltinMesh("builtin/quad");
    expectVec(plane->normals.front(), {0, 1, 0});
    expectVec(quad->normals.front(), {0, 0, -1});
    EXPECT_EQ(plane->positions.size(), 121u) << "cells for shaders that bend the plane";
    // Seen from its front, the quad shows a texture upright: first row at the top, x to the right.
    for (size_t i = 0; i < quad->positions.size(); ++i) {
        const Vec3& p = quad->positions[i];
        // v grows downwards: the top left corner (-0.5, 0.5) maps to (0, 0) and the bottom right
        // (0.5, -0.5) to (1, 1). Exact comparison works because these halves have exact float
        // values.
        EXPECT_EQ(quad->uvs[i], Vec2(p.x + 0.5f, 0.5f - p.y)) << i;
    }
    // Both an unknown shape and a known one without its "builtin/" prefix give null.
    EXPECT_EQ(makeBuiltinMesh("builtin/torus"), nullptr);
    EXPECT_EQ(makeBuiltinMesh("cube"), nullptr);
}

TEST(WorldBounds, FollowTheObjectsPlacement) {
    Engine e;
    GameObject& parent = e.createObject("parent");
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalScale(Vec3(2.0f));
    GameObject& o = e.createObject("o", &parent);
    o.setLocalPosition({0, 1, 0});
    o.setLocalEulerAngles({0, 90, 0});
    auto& r = o.addComponent<MeshRenderer>();
    auto m = std::make_shared<Mesh>();
    m->positions = {{-1, 0, -0.5f}, {1, 0.5f, 0.5f}};  // 2 x 0.5 x 1
    r.mesh = m;
    const Bounds b = r.worldBounds();
    // Turned a quarter about y: x and z sizes swap; the parent doubles everything.
    expectVec(b.size(), {2, 1, 4});
    // The mesh's own centre is (0, 0.25, 0), on the turning axis, so the rotation leaves it alone.
    // Adding the local y of 1 gives 1.25, the parent's scale doubles it to 2.5, and the parent's
    // position adds 10 to x.
    expectVec(b.center, {10, 2.5f, 0});

    // Without a mesh the box shrinks to a point at the object's world position instead of keeping
    // the last size.
    r.mesh.reset();
    expectVec(r.worldBounds().center, o.position());
    expectVec(r.worldBounds().size(), Vec3(0.0f));
}

// ---------------------------------------------------------------- particles

struct Effects {
    // Holds the objects that the pointers below refer to, so they are valid only as long as this
    // struct lives.
    Engine engine;
    GameObject* root = nullptr;
    ParticleEffect* top = nullptr;
    ParticleEffect* child = nullptr;
    ParticleEffect* grandchild = nullptr;
    Effects() {
        root = &engine.createObject("LeftMoveEffect");
        top = &add(*root);
        GameObject& c = engine.createObject("c", root);
        child = &add(c);
        grandchild = &add(engine.createObject("g", &c));
    }
    static ParticleEffect& add(GameObject& o) {
        auto& p = o.addComponent<ParticleEffect>();
        // Turned off so that enabling an object later does not start its effect, and the tests see
        // the result of their own play calls.
        p.playOnEnable = false;
        return p;
    }
};

TEST(Particles, PlayWithChildrenPlaysEveryEffectBelow) {
    Effects fx;
    fx.top->play();
    EXPECT_TRUE(fx.top->isPlaying());
    EXPECT_TRUE(fx.child->isPlaying());
    EXPECT_TRUE(fx.grandchild->isPlaying());
    // Stopping reaches down the tree just as playing does by default; passing false to play limits
    // it to the one effect.
    fx.top->stop();
    EXPECT_FALSE(fx.top->isPlaying());
    EXPECT_FALSE(fx.grandchild->isPlaying());

    fx.child->play(false);
    EXPECT_TRUE(fx.child->isPlaying());
    EXPECT_FALSE(fx.top->isPlaying());
    EXPECT_FALSE(fx.grandchild->isPlaying());
}

TEST(Particles, PlayOnEnableAndStopOnDisable) {
    Engine e;
    // Created unborn so that the fields below are set before bringToLife enables the component,
    // which is when playOnEnable is read.
    GameObject& o = e.createUnborn("DeadEffect", nullptr, -1);
    auto& p = o.addComponent<ParticleEffect>();
    p.playOnEnable = true;
    p.looping = false;
    p.duration = 0.5f;
    p.lifetime = 0.5f;
    e.frame(0.1f);
    e.bringToLife(o);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_NEAR(p.startedAt(), 0.1, 1e-6);
    // Started at 0.1, the effect has run 0.4 here, under its duration of 0.5. The next frame takes
    // it to 0.6, past emission, and the last to 1.1, beyond duration plus lifetime, 1.0.
    for (int i = 0; i < 4; ++i) e.frame(0.1f);
    EXPECT_TRUE(p.isEmitting());
    e.frame(0.2f);
    EXPECT_FALSE(p.isEmitting()) << "emission of a burst stops after its duration";
    EXPECT_TRUE(p.isPlaying()) << "while its last particles fade";
    e.frame(0.5f);
    EXPECT_FALSE(p.isPlaying());

    o.setActive(false);
    o.setActive(true);
    EXPECT_TRUE(p.isPlaying()) << "enabled again: played again";
    o.setActive(false);
    EXPECT_FALSE(p.isPlaying());
}

TEST(Particles, PlayingAgainKeepsTheRunningEmission) {
    Effects fx;
    // Looping, so the half second that passes cannot end the effect before the second play.
    fx.top->looping = true;
    fx.top->play(false);
    fx.engine.frame(0.5f);
    fx.top->play(false);
    // The clock stands at 0.5 by now; a restart would have moved the start time there.
    EXPECT_NEAR(fx.top->startedAt(), 0.0, 1e-9);
    fx.child->gameObject().setActive(false);
    fx.top->play(true);
    EXPECT_FALSE(fx.child->isPlaying()) << "an effect on a hidden object does not play";
}

// ---------------------------------------------------------------- shader globals and types

TEST(ShaderGlobalsModel, ValuesByPropertyId) {
    ShaderGlobals g;
    const int curve = g.propertyId("_CurvatureStrength");
    const int origin = g.propertyId("_Origin");
    EXPECT_NE(curve, origin);
    EXPECT_EQ(g.propertyId("_CurvatureStrength"), curve);
    EXPECT_EQ(g.propertyName(origin), "_Origin");
    // An unset value reads as 0, so hasFloat is what tells it from a value set to 0.
    EXPECT_FALSE(g.hasFloat(curve));
    EXPECT_EQ(g.getFloat(curve), 0.0f);
    g.setFloat(curve, 0.002f);
    g.setVector(origin, Vec4(1, 2, 3, 0));
    EXPECT_EQ(g.getFloat(curve), 0.002f);
    EXPECT_EQ(g.getVector(origin), Vec4(1, 2, 3, 0));
    // Floats and vectors are kept apart: setting a float under an id does not make a vector exist
    // there.
    EXPECT_FALSE(g.hasVector(curve));
    g.setFloat(99, 1.0f);  // never given out: refused
    EXPECT_FALSE(g.hasFloat(99));
    EXPECT_EQ(g.propertyName(99), "");
}

TEST(RenderTypesRegistry, SkinnedRendererCarriesTheMeshRendererFields) {
    Engine e;
    registerRenderTypes(e.types());
    const TypeInfo* t = e.types().find("SkinnedMeshRenderer");
    ASSERT_NE(t, nullptr);
    const FieldInfo* mats = t->field("sharedMaterials");
    ASSERT_NE(mats, nullptr);
    EXPECT_TRUE(mats->isList);
    EXPECT_EQ(mats->targetType, "Material");
    auto c = t->makeComponent();
    // The list needs its slots before setAsset can fill one; three slots make index 2 the last.
    mats->resize(*c, 3);
    EXPECT_TRUE(mats->setAsset(*c, 2, std::make_shared<Material>()));
    // The asset's type is checked against the field's targetType, so a mesh is turned down with
    // false.
    EXPECT_FALSE(mats->setAsset(*c, 1, std::make_shared<Mesh>()));
    // Empty slots count too: only the last of the three holds a material.
    EXPECT_EQ(dynamic_cast<SkinnedMeshRenderer&>(*c).materialCount(), 3);
    for (const char* n : {"MeshRenderer", "SpriteRenderer", "TextLabel", "ParticleEffect",
                          "Animator", "Camera", "DirectionalLight"})
        EXPECT_NE(e.types().find(n), nullptr) << n;
}

}  // namespace
