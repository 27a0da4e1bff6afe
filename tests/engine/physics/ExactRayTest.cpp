// Ray casts answer exactly: first hit and distance on boxes (long, short, turned, scaled),
// spheres and capsules, from outside, from inside, along faces and edges, parallel, grazing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PhysicsScene.h"

namespace physics_test {
namespace {

enum class Kind { Box, Sphere, Capsule };

struct Shape {
    Kind kind = Kind::Box;
    Vec3 position{0.0f};
    Vec3 dims{1.0f};  // box: size; sphere: (radius); capsule: (radius, height, direction)
    Vec3 center{0.0f};
    Vec3 euler{0.0f};  // degrees
    Vec3 scale{1.0f};
};

struct Case {
    const char* name;
    Shape shape;
    Vec3 origin;
    Vec3 dir;
    float reach;
    bool hits;
    float distance = 0.0f;
    Vec3 normal{0.0f};    // checked when not zero
    float facing = 0.0f;  // normal · unit direction, checked when not zero
};

// The course's water: one 24 x 1 x 700 box whose top lies at y = 0.
const Shape kWater{Kind::Box, Vec3(0.0f), {24.0f, 1.0f, 700.0f}, {0.0f, -0.5f, 330.0f}};
const Shape kCube{Kind::Box, {0.0f, 0.0f, 5.0f}, Vec3(2.0f)};
// A wave face: a box tipped back about x, as the stage scenes place them.
const Shape kFace{
    Kind::Box, {0.0f, 1.0f, 42.6f}, {24.0f, 1.0f, 15.3f}, Vec3(0.0f), {-11.3099f, 0.0f, 0.0f}};
// A unit cube scaled to 4 x 2 x 1 and turned 45 degrees about y.
const Shape kTurned{Kind::Box,  {10.0f, 0.0f, 0.0f}, Vec3(1.0f),
                    Vec3(0.0f), {0.0f, 45.0f, 0.0f}, {4.0f, 2.0f, 1.0f}};
const Shape kBall{Kind::Sphere, {0.0f, 0.0f, 10.0f}, {0.5f, 0.0f, 0.0f}};
// Scaled by (3, 1, 2): the largest factor makes the radius 1.5.
const Shape kBigBall{Kind::Sphere, {0.0f, 0.0f, 10.0f}, {0.5f, 0.0f, 0.0f},
                     Vec3(0.0f),   Vec3(0.0f),          {3.0f, 1.0f, 2.0f}};
// Upright: the segment between the cap centres runs from y = -1 to 1.
const Shape kPillar{Kind::Capsule, {0.0f, 0.0f, 10.0f}, {0.5f, 3.0f, 1.0f}};
// Lying along x: cap centres at x = -0.75 and 0.75.
const Shape kLog{Kind::Capsule, {0.0f, 0.0f, 10.0f}, {0.25f, 2.0f, 0.0f}};

const Vec3 kUp{0.0f, 1.0f, 0.0f};
const Vec3 kDown{0.0f, -1.0f, 0.0f};
const Vec3 kAhead{0.0f, 0.0f, 1.0f};
const Vec3 kBack{0.0f, 0.0f, -1.0f};
const Vec3 kRight{1.0f, 0.0f, 0.0f};

const Case kCases[] = {
    {"water straight down", kWater, {3.7f, 0.5f, 512.3f}, kDown, 1.0f, true, 0.5f, kUp},
    {"water near its far end", kWater, {-11.9f, 0.5f, 679.9f}, kDown, 1.0f, true, 0.5f, kUp},
    {"water from inside", kWater, {0.0f, -0.2f, 100.0f}, kDown, 1.0f, false},
    {"water along its top onto its end",
     kWater,
     {0.0f, 0.0f, -30.0f},
     kAhead,
     20.0f,
     true,
     10.0f,
     kBack},
    {"water parallel just above", kWater, {0.0f, 0.001f, -30.0f}, kAhead, 800.0f, false},
    {"water ray too short", kWater, {0.0f, 1.5f, 200.0f}, kDown, 1.0f, false},
    {"cube face on", kCube, Vec3(0.0f), kAhead, 10.0f, true, 4.0f, kBack},
    {"cube along an edge", kCube, {1.0f, 1.0f, 0.0f}, kAhead, 10.0f, true, 4.0f, kBack},
    {"cube grazed just outside", kCube, {1.0001f, 0.0f, 0.0f}, kAhead, 10.0f, false},
    {"cube parallel beside a face", kCube, {2.0f, 0.0f, 0.0f}, kAhead, 10.0f, false},
    {"cube onto a corner",
     kCube,
     {-2.0f, -2.0f, 3.0f},
     glm::normalize(Vec3(1.0f)),
     10.0f,
     true,
     std::sqrt(3.0f),
     Vec3(0.0f),
     -1.0f / std::sqrt(3.0f)},
    {"cube out of reach", kCube, Vec3(0.0f), kAhead, 3.99f, false},
    {"cube from its surface inwards", kCube, {0.0f, 0.0f, 4.0f}, kAhead, 10.0f, true, 0.0f, kBack},
    {"cube from its surface outwards", kCube, {0.0f, 0.0f, 4.0f}, kBack, 10.0f, false},
    {"cube from behind", kCube, {0.0f, 0.0f, 7.0f}, kAhead, 10.0f, false},
    {"tipped wave face from above",
     kFace,
     {0.0f, 5.0f, 42.6f},
     kDown,
     10.0f,
     true,
     4.0f - 0.5f / std::cos(11.3099f * 3.14159265f / 180.0f),
     Vec3(0.0f),
     -std::cos(11.3099f * 3.14159265f / 180.0f)},
    {"turned scaled box across its corner line",
     kTurned,
     {10.0f, 0.0f, -10.0f},
     kAhead,
     20.0f,
     true,
     10.0f - 0.5f * std::sqrt(2.0f),
     Vec3(0.0f),
     -std::sqrt(0.5f)},
    {"turned scaled box missed", kTurned, {10.0f, 1.01f, -10.0f}, kAhead, 20.0f, false},
    {"sphere head on", kBall, Vec3(0.0f), kAhead, 20.0f, true, 9.5f, kBack},
    {"sphere grazed", kBall, {0.5f, 0.0f, 0.0f}, kAhead, 20.0f, true, 10.0f, kRight},
    {"sphere just missed", kBall, {0.5001f, 0.0f, 0.0f}, kAhead, 20.0f, false},
    {"sphere from inside", kBall, {0.0f, 0.0f, 10.2f}, kAhead, 20.0f, false},
    {"sphere off centre", kBall, {0.3f, 0.0f, 0.0f}, kAhead, 20.0f, true, 9.6f, Vec3(0.0f), -0.8f},
    {"scaled sphere", kBigBall, Vec3(0.0f), kAhead, 20.0f, true, 8.5f, kBack},
    {"capsule side", kPillar, Vec3(0.0f), kAhead, 20.0f, true, 9.5f, kBack},
    {"capsule cap from the side",
     kPillar,
     {0.0f, 1.3f, 0.0f},
     kAhead,
     20.0f,
     true,
     9.6f,
     Vec3(0.0f),
     -0.8f},
    {"capsule end on", kPillar, {0.0f, 5.0f, 10.0f}, kDown, 20.0f, true, 3.5f, kUp},
    {"capsule along its side, grazing",
     kPillar,
     {0.5f, 5.0f, 10.0f},
     kDown,
     20.0f,
     true,
     4.0f,
     kRight},
    {"capsule parallel beside it", kPillar, {0.51f, 5.0f, 10.0f}, kDown, 20.0f, false},
    {"capsule from inside", kPillar, {0.0f, 0.5f, 10.0f}, kAhead, 20.0f, false},
    {"capsule lying, across", kLog, Vec3(0.0f), kAhead, 20.0f, true, 9.75f, kBack},
    {"capsule lying, end on", kLog, {-5.0f, 0.0f, 10.0f}, kRight, 20.0f, true, 4.0f, -kRight},
};

void build(PhysicsScene& s, const Shape& shape) {
    GameObject& o = s.e.createUnborn("Shape", nullptr, -1);
    o.setLocalPosition(shape.position);
    o.setLocalEulerAngles(shape.euler);
    o.setLocalScale(shape.scale);
    engine::Collider* c = nullptr;
    switch (shape.kind) {
        case Kind::Box: c = &o.addComponent<engine::BoxCollider>(); break;
        case Kind::Sphere: c = &o.addComponent<engine::SphereCollider>(); break;
        case Kind::Capsule: c = &o.addComponent<engine::CapsuleCollider>(); break;
    }
    if (auto* box = dynamic_cast<engine::BoxCollider*>(c)) box->setSize(shape.dims);
    if (auto* ball = dynamic_cast<engine::SphereCollider*>(c)) ball->setRadius(shape.dims.x);
    if (auto* cap = dynamic_cast<engine::CapsuleCollider*>(c)) {
        cap->setRadius(shape.dims.x);
        cap->setHeight(shape.dims.y);
        cap->setDirection(static_cast<int>(shape.dims.z));
    }
    c->setCenter(shape.center);
    s.e.bringToLife(o);
}

TEST(ExactRay, AnswersEveryCaseOfTheTable) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        PhysicsScene s;
        build(s, k.shape);
        engine::RaycastHit hit;
        const bool got = s.world.raycast(k.origin, k.dir, k.reach, hit);
        ASSERT_EQ(got, k.hits);
        if (!got) {
            EXPECT_EQ(hit.collider, nullptr);
            continue;
        }
        EXPECT_NEAR(hit.distance, k.distance, 1e-5f);
        const Vec3 unit = glm::normalize(k.dir);
        const Vec3 point = k.origin + unit * k.distance;
        EXPECT_NEAR(glm::length(hit.point - point), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal), 1.0f, 1e-5f);
        if (k.normal != Vec3(0.0f)) {
            EXPECT_NEAR(glm::length(hit.normal - k.normal), 0.0f, 1e-5f);
        }
        if (k.facing != 0.0f) {
            EXPECT_NEAR(glm::dot(hit.normal, unit), k.facing, 1e-5f);
        }
    }
}

// The fault this replaced: straight down through the top of one long box, the old answers
// missed a quarter of the rays on 700 m and were off by most of a metre where they hit.
TEST(ExactRay, EveryRayThroughTheTopOfAVeryLongBoxHits) {
    PhysicsScene s;
    build(s, kWater);
    s.step();
    int missed = 0;
    float worst = 0.0f;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        const float z = -20.0f + 700.0f * (static_cast<float>(i) + 0.5f) / n;
        const float x = -11.0f + 22.0f * static_cast<float>((i * 37) % 101) / 100.0f;
        engine::RaycastHit hit;
        if (!s.world.raycast({x, 0.5f, z}, kDown, 1.0f, hit)) {
            ++missed;
            continue;
        }
        worst = std::max(worst, std::abs(hit.distance - 0.5f));
    }
    EXPECT_EQ(missed, 0);
    EXPECT_LT(worst, 1e-5f);
}

// A body's colliders each answer on their own layer and shape; the nearer one wins.
TEST(ExactRay, BodyChildrenAreTestedOneByOne) {
    PhysicsScene s;
    GameObject& boat = s.boxObject("Boat", {0.0f, 0.0f, 5.0f}, Vec3(1.0f));
    auto& rb = boat.addComponent<engine::Rigidbody>();
    rb.useGravity = false;
    GameObject& mast = s.e.createUnborn("Mast", &boat, -1);
    mast.setLocalPosition({0.0f, 0.0f, -2.0f});
    mast.addComponent<engine::SphereCollider>().setRadius(0.25f);
    mast.setLayer(4);
    s.e.bringToLife(boat);
    s.step();
    engine::RaycastHit hit;
    ASSERT_TRUE(s.world.raycast(Vec3(0.0f), kAhead, 20.0f, hit));
    EXPECT_EQ(hit.object, &mast);
    EXPECT_NEAR(hit.distance, 2.75f, 1e-5f);
    ASSERT_TRUE(s.world.raycast({0.0f, 0.4f, 0.0f}, kAhead, 20.0f, hit));
    EXPECT_EQ(hit.object, &boat);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    ASSERT_TRUE(s.world.raycast({0.0f, 0.0f, 20.0f}, kBack, 30.0f, hit, 1u << 4));
    EXPECT_EQ(hit.object, &mast);
    EXPECT_NEAR(hit.distance, 16.75f, 1e-5f);
}

}  // namespace
}  // namespace physics_test
