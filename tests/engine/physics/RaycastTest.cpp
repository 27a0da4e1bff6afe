// Ray casts: nearest hit, layer masks, maximum length, and what a hit reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "PhysicsScene.h"

namespace physics_test {
namespace {

// Two layers of the test's own, a floor and a ledge standing on it.
constexpr int kFloorLayer = 4;
constexpr int kLedgeLayer = 9;
// A mask has one bit for each layer, so layer 4 becomes 16 and layer 9 becomes 512.
constexpr std::uint32_t kFloor = 1u << kFloorLayer;
constexpr std::uint32_t kLedge = 1u << kLedgeLayer;
const Vec3 kDown{0.0f, -1.0f, 0.0f};

// The ledge spans y = 0.5 to 1.5 and the floor's top is at y = 0. A ray down from y = 5 meets the
// ledge after 3.5 and the floor after 5, so it can report the floor only if the ledge is filtered
// out.
struct Layered : PhysicsScene {
    GameObject& ledge = staticBox("Ledge", {0.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 2.0f}, kLedgeLayer);
    GameObject& floor = staticBox("Floor", {0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f}, kFloorLayer);
};

TEST(Raycast, LayerMaskPicksTheLayerAndDefaultSkipsLayerTwo) {
    Layered s;
    engine::RaycastHit hit;
    // The nearer ledge is in the way but not in the mask, so it must be passed through rather than
    // block the ray.
    ASSERT_TRUE(s.world.raycast({0.0f, 5.0f, 0.0f}, kDown, 10.0f, hit, kFloor));
    EXPECT_EQ(hit.object, &s.floor);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    ASSERT_TRUE(s.world.raycast({0.0f, 5.0f, 0.0f}, kDown, 10.0f, hit, kLedge));
    EXPECT_EQ(hit.object, &s.ledge);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    // Neither object is on layer 3, so a mask that matches nothing gives a miss.
    EXPECT_FALSE(s.world.raycast({0.0f, 5.0f, 0.0f}, kDown, 10.0f, hit, 1u << 3));

    // The next cast gives no mask. The ledge is still the nearer object, so hitting the floor
    // shows that the default mask leaves layer 2 out.
    s.ledge.setLayer(2);
    ASSERT_TRUE(s.world.raycast({0.0f, 5.0f, 0.0f}, kDown, 10.0f, hit));
    EXPECT_EQ(hit.object, &s.floor);
}

TEST(Raycast, MaximumLengthIsHonoured) {
    PhysicsScene s;
    s.staticBox("Wall", {0.0f, 0.0f, 1.51f}, {2.0f, 2.0f, 1.0f});  // near face at 1.01
    engine::RaycastHit hit;
    // The face is only 0.01 beyond the ray's end, so even a small overshoot would turn this into a
    // hit.
    EXPECT_FALSE(s.world.raycast(Vec3(0.0f), {0.0f, 0.0f, 1.0f}, 1.0f, hit));
    EXPECT_EQ(hit.collider, nullptr);
    // The direction has length 2 on purpose. Length and distance are measured in world units: were
    // the direction not normalised, the hit would be reported at 0.505 instead of 1.01.
    ASSERT_TRUE(s.world.raycast(Vec3(0.0f), {0.0f, 0.0f, 2.0f}, 1.02f, hit));
    EXPECT_NEAR(hit.distance, 1.01f, 1e-3f);
}

// The parameter says whether the near box is created before the far one.
class NearestOfTwo : public ::testing::TestWithParam<bool> {};

TEST_P(NearestOfTwo, IsReportedWhicheverWasMadeFirst) {
    PhysicsScene s;
    const bool nearFirst = GetParam();
    GameObject* nearBox = nullptr;
    GameObject* farBox = nullptr;
    // Only one of the two near-box lines runs, so the creation order changes while the positions
    // stay the same.
    if (nearFirst) nearBox = &s.staticBox("Near", {0.0f, 0.0f, 4.0f}, Vec3(1.0f));
    farBox = &s.staticBox("Far", {0.0f, 0.0f, 8.0f}, Vec3(1.0f));
    if (!nearFirst) nearBox = &s.staticBox("Near", {0.0f, 0.0f, 4.0f}, Vec3(1.0f));
    engine::RaycastHit hit;
    ASSERT_TRUE(s.world.raycast(Vec3(0.0f), {0.0f, 0.0f, 1.0f}, 30.0f, hit));
    EXPECT_EQ(hit.object, nearBox);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    // Seen from z = 20 the far box is the nearer one, its face at 8.5 being 11.5 away. The answer
    // therefore follows distance along the ray, not the order of creation.
    ASSERT_TRUE(s.world.raycast({0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, -1.0f}, 30.0f, hit));
    EXPECT_EQ(hit.object, farBox);
}

INSTANTIATE_TEST_SUITE_P(Raycast, NearestOfTwo, ::testing::Bool());

TEST(Raycast, ChildColliderReportsItsBodysObjectAndItsOwnLayer) {
    PhysicsScene s;
    GameObject& car = s.boxObject("Car", {0.0f, 0.0f, 5.0f}, Vec3(1.0f));
    auto& rb = car.addComponent<engine::Rigidbody>();
    rb.useGravity = false;
    // The bumper's centre is at z = 4 and its depth is 0.5, so its front face is at 3.75, ahead of
    // the car's own at 4.5.
    GameObject& bumper = s.boxObject("Bumper", {0.0f, 0.0f, -1.0f}, {1.0f, 1.0f, 0.5f}, &car);
    // The same layer number as kFloorLayer, which is why the kFloor mask selects the bumper
    // further down.
    bumper.setLayer(4);
    s.e.bringToLife(car);
    engine::RaycastHit hit;
    // No step has been run, so colliders must be visible to rays as soon as they are alive.
    ASSERT_TRUE(s.world.raycast(Vec3(0.0f), {0.0f, 0.0f, 1.0f}, 30.0f, hit));
    EXPECT_EQ(hit.object, &bumper);
    // object is the one with the collider that was hit, bodyObject the one with the Rigidbody it
    // belongs to.
    EXPECT_EQ(hit.bodyObject, &car);
    EXPECT_EQ(hit.collider, bumper.getComponent<engine::BoxCollider>());
    EXPECT_NEAR(hit.distance, 3.75f, 1e-3f);
    // The car's own box is on layer 0: a ray from behind on layer 4 passes through it.
    ASSERT_TRUE(s.world.raycast({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -1.0f}, 30.0f, hit, kFloor));
    EXPECT_EQ(hit.object, &bumper);
    // A static collider is its own body object.
    GameObject& post = s.staticBox("Post", {3.0f, 0.0f, 0.0f}, Vec3(1.0f));
    ASSERT_TRUE(s.world.raycast(Vec3(0.0f), {1.0f, 0.0f, 0.0f}, 30.0f, hit));
    EXPECT_EQ(hit.bodyObject, &post);
}

TEST(Raycast, HitsTriggersButNotTheColliderItStartsIn) {
    PhysicsScene s;
    GameObject& zone = s.staticTrigger("Zone", {0.0f, 0.0f, 5.0f}, Vec3(2.0f));
    // The box reaches 0.3 up and 1 forward from the origin, so the ray below starts inside it and
    // also leaves through its front face. Neither may count as a hit.
    auto& self = s.boxBody("Self", Vec3(0.0f), {1.0f, 0.6f, 2.0f}, 1.0f, false);
    engine::RaycastHit hit;
    ASSERT_TRUE(s.world.raycast({0.0f, 0.1f, 0.0f}, {0.0f, 0.0f, 1.0f}, 30.0f, hit));
    EXPECT_EQ(hit.object, &zone);
    EXPECT_NE(hit.object, &self.gameObject());
}

TEST(Raycast, SeesObjectsMovedSinceTheLastStep) {
    PhysicsScene s;
    GameObject& box = s.staticBox("Box", {0.0f, 0.0f, 5.0f}, Vec3(1.0f));
    s.step();
    // No step follows the move, so the cast itself has to work with the new position. The near
    // face is then at 20 - 0.5 = 19.5.
    box.setPosition({0.0f, 0.0f, 20.0f});
    engine::RaycastHit hit;
    ASSERT_TRUE(s.world.raycast(Vec3(0.0f), {0.0f, 0.0f, 1.0f}, 30.0f, hit));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
    // A box created this frame is there too, and a deactivated one is not.
    GameObject& fresh = s.staticBox("Fresh", {0.0f, 0.0f, 10.0f}, Vec3(1.0f));
    ASSERT_TRUE(s.world.raycast(Vec3(0.0f), {0.0f, 0.0f, 1.0f}, 30.0f, hit));
    EXPECT_EQ(hit.object, &fresh);
    // With the nearer box inactive, the ray must reach the one behind it in the same frame.
    fresh.setActive(false);
    ASSERT_TRUE(s.world.raycast(Vec3(0.0f), {0.0f, 0.0f, 1.0f}, 30.0f, hit));
    EXPECT_EQ(hit.object, &box);
}

TEST(Raycast, RefusesDegenerateRays) {
    Layered s;
    engine::RaycastHit hit;
    // A proper ray from this point does hit the ledge, so false here means that the ray was
    // refused, not that it missed.
    EXPECT_FALSE(s.world.raycast({0.0f, 5.0f, 0.0f}, Vec3(0.0f), 10.0f, hit));
    EXPECT_FALSE(s.world.raycast({0.0f, 5.0f, 0.0f}, kDown, 0.0f, hit));
    // NaN makes every ordered comparison false, so a plain test for a too short direction could
    // let it through.
    EXPECT_FALSE(s.world.raycast({0.0f, 5.0f, 0.0f}, {0.0f, NAN, 0.0f}, 10.0f, hit));
}

// A region's casts answer as the world's, hit for hit and bit for bit: through a crowd of
// boxes, rotated ones, triggers, bodies and twin boxes side by side (where the nearest hit ties
// and the broad phase's order decides), along the course and in any direction, and for rays
// that leave the region.
TEST(Raycast, ARegionAnswersAsTheWorld) {
    PhysicsScene s;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> across(-10.0f, 10.0f), along(0.0f, 40.0f),
        size(0.3f, 3.0f), unit(-1.0f, 1.0f);
    for (int i = 0; i < 60; ++i) {
        GameObject& o = s.boxObject("Box" + std::to_string(i), {across(rng), unit(rng), along(rng)},
                                    {size(rng), size(rng), size(rng)});
        if (i % 3 == 0)
            o.setLocalRotation(engine::Quat(engine::Vec3(0.0f, unit(rng), 0.1f * unit(rng))));
        if (i % 7 == 0) o.getComponent<engine::BoxCollider>()->setTrigger(true);
        o.setLayer(i % 11 == 0 ? 2 : 0);
        s.e.bringToLife(o);
    }
    for (int i = 0; i < 5; ++i) {  // twins: the same face at the same distance
        const float x = -8.0f + 4.0f * static_cast<float>(i);
        s.staticBox("TwinA" + std::to_string(i), {x, 0.0f, 20.0f}, Vec3(1.0f));
        s.staticBox("TwinB" + std::to_string(i), {x + 1.0f, 0.0f, 20.0f}, Vec3(1.0f));
    }
    for (int i = 0; i < 4; ++i)
        s.sphereBody("Ball" + std::to_string(i), {across(rng), 0.0f, along(rng)}, 0.6f, false);
    s.step(2);

    engine::RayRegion region;
    const Vec3 lo{-10.0f, -1.0f, 0.0f}, hi{10.0f, 1.0f, 40.0f};
    region.gather(s.world, lo, hi);
    EXPECT_GT(region.entries(), 0u);
    int hits = 0;
    for (int i = 0; i < 4000; ++i) {
        Vec3 from{across(rng), unit(rng), 0.5f * along(rng)};
        Vec3 dir{0.0f, 0.0f, 1.0f};
        float reach = 40.0f - from.z;
        if (i % 5 == 1) dir = {unit(rng), 0.2f * unit(rng), 1.0f};
        if (i % 5 == 2) reach = 0.5f * reach;
        if (i % 5 == 3) from.x = -8.5f + 0.5f * static_cast<float>(i % 35);  // the twins' edges
        if (i % 5 == 4) reach = 60.0f;                                       // out of the region
        engine::RaycastHit a, b;
        const bool inWorld = s.world.raycast(from, dir, reach, a);
        ASSERT_EQ(region.raycast(from, dir, reach, b), inWorld) << i;
        if (!inWorld) continue;
        ++hits;
        EXPECT_EQ(a.collider, b.collider) << i;
        EXPECT_EQ(a.bodyObject, b.bodyObject) << i;
        EXPECT_EQ(a.distance, b.distance) << i;
        EXPECT_EQ(a.normal, b.normal) << i;
        EXPECT_EQ(a.point, b.point) << i;
    }
    EXPECT_GT(hits, 1000);
}

// Along each of the six axis ways a region takes its leaves by where they begin and stops past
// the nearest hit: it still answers as the world does, ties too. The cubes of a packed block
// share faces and edges, and a twin of a cube sits in its very place, so rays on those faces
// and edges meet several colliders at the same distance; other rays start inside cubes, end
// short of them or reach out of the region.
TEST(Raycast, ARegionAnswersAsTheWorldAlongEachAxis) {
    PhysicsScene s;
    std::set<const GameObject*> twinned;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 4; ++k) {
                const Vec3 at{static_cast<float>(2 * i), static_cast<float>(j),
                              static_cast<float>(3 * k)};
                const std::string name = std::to_string(i) + std::to_string(j) + std::to_string(k);
                GameObject& cube = s.staticBox("Cube" + name, at, Vec3(1.0f), k == 1 ? 2 : 0);
                if ((i + j + k) % 4 != 0) continue;
                twinned.insert(&cube);
                twinned.insert(&s.staticBox("Twin" + name, at, Vec3(1.0f)));
            }
    GameObject& turned = s.boxObject("Turned", {3.0f, 1.0f, 4.5f}, {0.8f, 0.8f, 2.0f});
    turned.setLocalRotation(engine::Quat(engine::Vec3(0.3f, 0.7f, 0.0f)));
    s.e.bringToLife(turned);
    s.sphereBody("Ball", {5.0f, 2.0f, 7.5f}, 0.7f, false);
    // Bodies of two boxes whose box begins well before the second, each beside a one-box body
    // whose face is as far along as the second box's: their hits tie, though their boxes begin
    // at different places along the ray. Made in either order.
    std::vector<Vec3> edges;
    for (int k = 0; k < 6; ++k) {
        const Vec3 at{-6.0f, 3.0f * static_cast<float>(k % 2), 2.0f * static_cast<float>(k)};
        const auto pair = [&] {
            GameObject& rod = s.boxObject("Rod" + std::to_string(k), at, Vec3(1.0f));
            s.boxObject("RodEnd" + std::to_string(k), {1.0f, 0.0f, 3.0f}, Vec3(1.0f), &rod);
            rod.addComponent<engine::Rigidbody>().useGravity = false;
            s.e.bringToLife(rod);
        };
        const auto single = [&] {
            GameObject& cube =
                s.boxObject("Single" + std::to_string(k), at + Vec3(2.0f, 0.0f, 3.0f), Vec3(1.0f));
            cube.addComponent<engine::Rigidbody>().useGravity = false;
            s.e.bringToLife(cube);
        };
        if (k % 2 == 0)
            pair(), single();
        else
            single(), pair();
        edges.push_back(at + Vec3(1.5f, 0.0f, -1.0f));
    }
    s.step(2);

    engine::RayRegion region;
    region.gather(s.world, {-8.0f, -2.0f, -2.0f}, {9.0f, 4.0f, 16.0f});
    const Vec3 ways[] = {{1.0f, 0.0f, 0.0f},  {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                         {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},  {0.0f, 0.0f, -2.5f}};
    std::mt19937 rng(11);
    // Half units put rays on the cubes' faces and edges, and between them.
    const auto halves = [&rng](int lo, int hi) {
        return 0.5f * static_cast<float>(std::uniform_int_distribution<int>(lo, hi)(rng));
    };
    std::uniform_real_distribution<float> any(-1.5f, 1.0f), reach(0.2f, 14.0f);
    // Along the edges the rod bodies' second boxes share with their single neighbours.
    for (const Vec3& from : edges) {
        engine::RaycastHit a, b;
        ASSERT_TRUE(s.world.raycast(from, ways[4], 6.0f, a));
        ASSERT_TRUE(region.raycast(from, ways[4], 6.0f, b));
        EXPECT_EQ(a.collider, b.collider) << from.z;
        EXPECT_EQ(a.distance, b.distance) << from.z;
        EXPECT_EQ(a.distance, 3.5f) << from.z;
    }
    for (const Vec3& way : ways) {
        int hits = 0, ties = 0;
        for (int i = 0; i < 1500; ++i) {
            Vec3 from{halves(-3, 15), halves(-3, 6), halves(-3, 21)};
            if (i % 3 == 1) from += Vec3(any(rng), any(rng), any(rng));
            const float length = i % 4 == 3 ? 30.0f : reach(rng);  // some leave the region
            // Now and then on other layers: a row of cubes is on layer 2, which the default
            // layers pass through.
            const std::uint32_t mask = i % 7 == 0 ? ~(1u << 3) : engine::kDefaultRaycastLayers;
            engine::RaycastHit a, b;
            const bool inWorld = s.world.raycast(from, way, length, a, mask);
            ASSERT_EQ(region.raycast(from, way, length, b, mask), inWorld) << i;
            if (!inWorld) continue;
            ++hits;
            ties += twinned.count(a.object) ? 1 : 0;
            EXPECT_EQ(a.collider, b.collider) << i;
            EXPECT_EQ(a.distance, b.distance) << i;
            EXPECT_EQ(a.normal, b.normal) << i;
            EXPECT_EQ(a.point, b.point) << i;
        }
        EXPECT_GT(hits, 150) << way.x << way.y << way.z;
        EXPECT_GT(ties, 30) << way.x << way.y << way.z;
    }
}

// A caller skips the casts that could only meet what it does not care for: every collider a
// cast in the region meets is among the region's candidates for the cast's layers, with the
// hit inside the candidate's box, and a collider on a layer the cast passes through is not.
TEST(Raycast, ARegionsCandidatesHoldEveryColliderItsCastsMeet) {
    PhysicsScene s;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> across(-6.0f, 6.0f), along(0.0f, 20.0f);
    for (int i = 0; i < 12; ++i)
        s.staticBox("Rock" + std::to_string(i), {across(rng), 0.0f, along(rng)}, Vec3(1.2f),
                    i % 4 == 3 ? 2 : 0);
    s.staticTrigger("Gate", {0.0f, 0.0f, 10.0f}, {12.0f, 2.0f, 0.5f});
    // A body of two boxes on objects of their own layers: each is a candidate of its own.
    GameObject& raft = s.boxObject("Raft", {2.0f, 0.0f, 15.0f}, {2.0f, 0.5f, 1.0f});
    GameObject& mast = s.boxObject("Mast", {0.0f, 0.5f, 1.0f}, {0.3f, 1.0f, 0.3f}, &raft);
    mast.setLayer(2);
    raft.addComponent<engine::Rigidbody>().useGravity = false;
    s.e.bringToLife(raft);
    s.sphereBody("Ball", {-3.0f, 0.0f, 5.0f}, 0.6f, false);
    s.step(2);

    engine::RayRegion region;
    const Vec3 lo{-8.0f, -1.0f, -1.0f}, hi{8.0f, 1.5f, 22.0f};
    region.gather(s.world, lo, hi);
    EXPECT_TRUE(region.covers(lo + Vec3(0.5f), hi - Vec3(0.5f)));
    EXPECT_FALSE(region.covers(lo, hi + Vec3(0.0f, 0.0f, 0.1f)));
    std::vector<engine::RayRegion::Candidate> all, usual;
    region.candidates(~0u, all);
    region.candidates(engine::kDefaultRaycastLayers, usual);
    const auto holds = [](const std::vector<engine::RayRegion::Candidate>& list,
                          const GameObject* o) {
        return std::any_of(list.begin(), list.end(), [o](const auto& c) { return c.object == o; });
    };
    EXPECT_TRUE(holds(all, &mast));
    EXPECT_FALSE(holds(usual, &mast));
    EXPECT_TRUE(holds(usual, &raft));
    EXPECT_EQ(all.size(), usual.size() + 4u);  // the mast and three rocks on layer 2

    std::uniform_real_distribution<float> height(-0.8f, 1.2f), side(-0.3f, 0.3f);
    int hits = 0;
    for (int i = 0; i < 3000; ++i) {
        const Vec3 from{across(rng), height(rng), along(rng) - 0.5f};
        const Vec3 dir = i % 3 == 0 ? Vec3(side(rng), 0.1f * side(rng), 1.0f) : Vec3(0, 0, 1);
        const std::uint32_t mask = i % 5 == 0 ? ~0u : engine::kDefaultRaycastLayers;
        engine::RaycastHit hit;
        if (!region.raycast(from, dir, 21.0f - from.z, hit, mask)) continue;
        ++hits;
        const auto& list = mask == ~0u ? all : usual;
        const bool inside = std::any_of(list.begin(), list.end(), [&](const auto& c) {
            return c.object == hit.object && c.bodyObject == hit.bodyObject &&
                   glm::all(glm::greaterThanEqual(hit.point, c.lo - Vec3(1e-4f))) &&
                   glm::all(glm::lessThanEqual(hit.point, c.hi + Vec3(1e-4f)));
        });
        EXPECT_TRUE(inside) << i << " " << hit.object->name();
    }
    EXPECT_GT(hits, 500);
}

}  // namespace
}  // namespace physics_test
