// Collider shapes with scale and centre, mesh colliders, and the registered scene fields.
#include <gtest/gtest.h>

#include "PhysicsScene.h"
#include "engine/render/Mesh.h"

namespace physics_test {
namespace {

// A closed cube of side 1 about the origin, shared by the mesh tests. The bits of a vertex's index
// choose its corner: bit 0 is x, bit 1 is y, bit 2 is z, so vertex 5 is (0.5, -0.5, 0.5).
std::shared_ptr<engine::Mesh> unitCube() {
    auto m = std::make_shared<engine::Mesh>();
    for (int i = 0; i < 8; ++i)
        m->positions.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    // Two triangles for each of the six sides, all wound the same way: the cross product of a
    // triangle's first two edges points into the cube. For 0, 1, 3 on the side at z = -0.5 it
    // points to +z. Keep to this when changing the list, and keep the numbering in step with the
    // loop above.
    m->indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return m;
}

struct ShapeCase {
    const char* name;
    // Adds and sets up the collider while the object is not yet alive.
    std::function<void(GameObject&)> add;
    Vec3 scale;
    float top;  // world y of the shape's top, seen by a ray from above
};

class ShapeTops : public ::testing::TestWithParam<ShapeCase> {};

// Scale and collider are both in place before the object comes to life. The ray is cast without a
// step in between, so the shape must be there for queries at once. The ray starts at y = 10 and
// reaches down to -10, so a top must lie below 10.
TEST_P(ShapeTops, RayFromAboveFindsTheScaledShiftedTop) {
    const ShapeCase& c = GetParam();
    PhysicsScene s;
    GameObject& o = s.e.createUnborn("Shape", nullptr, -1);
    o.setLocalScale(c.scale);
    c.add(o);
    s.e.bringToLife(o);
    engine::RaycastHit hit;
    ASSERT_TRUE(s.world.raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20.0f, hit));
    EXPECT_NEAR(hit.point.y, c.top, 0.02f);
    EXPECT_EQ(hit.object, &o);
}

// The expected tops are worked out by hand from size, centre and scale. The sphere stays round
// under an uneven scale and takes the largest axis: 0.5 times 2 gives 1. The triangle mesh is
// scaled only sideways, so its top stays at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Collider, ShapeTops,
    ::testing::Values(
        ShapeCase{"box",
                  [](GameObject& o) {
                      // Half of height 1 times scale 3 gives 1.5.
                      o.addComponent<engine::BoxCollider>().setSize({2, 1, 2});
                  },
                  {1, 3, 1},
                  1.5f},
        ShapeCase{"boxCentre",
                  [](GameObject& o) {
                      auto& b = o.addComponent<engine::BoxCollider>();
                      // The centre is scaled along with the box: 1 times 2 puts it at y = 2, and
                      // half the scaled height adds 1, giving 3.
                      b.setCenter({0, 1, 0});
                  },
                  {1, 2, 1},
                  3.0f},
        ShapeCase{"sphere",
                  [](GameObject& o) { o.addComponent<engine::SphereCollider>().setRadius(0.5f); },
                  {2, 1, 1},
                  1.0f},
        ShapeCase{"capsuleUp",
                  [](GameObject& o) {
                      auto& c = o.addComponent<engine::CapsuleCollider>();
                      c.setRadius(0.5f);
                      // The height includes the round ends, so the top is at half of 3 and the
                      // radius is not added to it.
                      c.setHeight(3.0f);
                  },
                  {1, 1, 1},
                  1.5f},
        ShapeCase{"capsuleAcross",
                  [](GameObject& o) {
                      auto& c = o.addComponent<engine::CapsuleCollider>();
                      c.setRadius(0.5f);
                      c.setHeight(3.0f);
                      // Direction 0 lays the capsule along x, so its top is just the radius, 0.5.
                      c.setDirection(0);
                  },
                  {1, 1, 1},
                  0.5f},
        ShapeCase{"convexMesh",
                  [](GameObject& o) {
                      auto& m = o.addComponent<engine::MeshCollider>();
                      m.setMesh(unitCube());
                      // The hull of the unit cube is the cube itself, so scale 4 puts the top at
                      // 0.5 times 4 = 2.
                      m.setConvex(true);
                  },
                  {1, 4, 1},
                  2.0f},
        ShapeCase{"triangleMesh",
                  [](GameObject& o) { o.addComponent<engine::MeshCollider>().setMesh(unitCube()); },
                  {3, 1, 3},
                  0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// The collider is read by the ray and may be met again in each of the five steps, yet the log must
// hold one warning, naming the object.
TEST(Collider, MeshColliderWithoutMeshWarnsOnceAndCollidesWithNothing) {
    PhysicsScene s;
    GameObject& o = s.e.createObject("Empty");
    o.addComponent<engine::MeshCollider>();
    engine::RaycastHit hit;
    EXPECT_FALSE(s.world.raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20.0f, hit));
    s.step(5);
    EXPECT_EQ(s.e.log().countOf("\"Empty\" has no mesh"), 1);
}

// The mesh is not marked convex, but it sits on a moving body, so its hull stands in for it and
// the log says so once. The ground's top is at -0.5 + 0.5 = 0, so the cube comes to rest with its
// centre at 0.5.
TEST(Collider, ConcaveMeshOnABodyFallsAsItsHull) {
    PhysicsScene s;
    s.staticBox("Ground", {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f});
    GameObject& o = s.e.createUnborn("Rock", nullptr, -1);
    o.setLocalPosition({0.0f, 2.0f, 0.0f});
    o.addComponent<engine::MeshCollider>().setMesh(unitCube());
    o.addComponent<engine::Rigidbody>();
    s.e.bringToLife(o);
    s.step(100);
    EXPECT_NEAR(o.position().y, 0.5f, 0.05f);
    EXPECT_EQ(s.e.log().countOf("its convex hull is used"), 1);
}

// Neither change is followed by a step, so the ray itself must see the rebuilt shape. Height 4
// puts the top at 2, and a scale of 0.5 then brings it down to 1.
TEST(Collider, ChangedSizeAndScaleAreRebuilt) {
    PhysicsScene s;
    GameObject& o = s.staticBox("Box", Vec3(0.0f), Vec3(1.0f));
    engine::RaycastHit hit;
    o.getComponent<engine::BoxCollider>()->setSize({1.0f, 4.0f, 1.0f});
    ASSERT_TRUE(s.world.raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20.0f, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 0.01f);
    o.setLocalScale({1.0f, 0.5f, 1.0f});
    ASSERT_TRUE(s.world.raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20.0f, hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 0.01f);
}

// The world reads a collider only after something changed it, so every kind of change must
// reach it: on the collider, on its object, above it, and after it moved between parents.
// A static box at z = 10 under Root/Middle, and a body Car at z = 20 with a Bumper child
// at z = 19; rays go along +z from the origin at the height of each.
struct Hierarchy : PhysicsScene {
    // The members are built in the order they are declared, after the engine in the base. Parents
    // must therefore stay above their children: root, middle, box, then car, bumper.
    GameObject& root = e.createObject("Root");
    GameObject& middle = e.createObject("Middle", &root);
    GameObject& other = e.createObject("Other");
    GameObject& box = made(boxObject("Box", {0.0f, 0.0f, 10.0f}, Vec3(1.0f), &middle));
    GameObject& car = e.createUnborn("Car", nullptr, -1);
    // Not passed through made(): it hangs under a car that is not alive yet and comes to life with
    // it in the constructor, as part of the car's body. Its near face is at 20 - 1 - 0.25 = 18.75.
    GameObject& bumper = boxObject("Bumper", {0.0f, 0.0f, -1.0f}, {1.0f, 1.0f, 0.5f}, &car);

    Hierarchy() {
        car.setLocalPosition({0.0f, 5.0f, 20.0f});
        // Without gravity the car stays at y = 5, where the rays look for the bumper, however many
        // steps are run.
        car.addComponent<engine::Rigidbody>().useGravity = false;
        e.bringToLife(car);
    }
    // Hands the object back so that a reference member can be initialised with a living object in
    // one expression.
    GameObject& made(GameObject& o) {
        e.bringToLife(o);
        return o;
    }
    // Distance to the first hit along +z at height y, or -1 for none.
    float along(float y) const {
        engine::RaycastHit hit;
        return world.raycast({0.0f, y, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, hit) ? hit.distance
                                                                               : -1.0f;
    }
};

// One change to the hierarchy, and the distances at which rays at y = 0 and y = 5 must then meet
// the box and the bumper.
struct ChangeCase {
    const char* name;
    std::function<void(Hierarchy&)> change;
    float boxDistance;
    float bumperDistance;
};

class ChangesReachTheCollider : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangesReachTheCollider, RaysSeeTheColliderWhereTheChangePutIt) {
    const ChangeCase& c = GetParam();
    Hierarchy s;
    // Lets the world read every collider once before the change. Otherwise the change would be
    // part of the first reading and the test would prove nothing about later ones.
    s.step();
    ASSERT_NEAR(s.along(0.0f), 9.5f, 1e-3f);
    ASSERT_NEAR(s.along(5.0f), 18.75f, 1e-3f);
    c.change(s);
    // The box is checked both before and after stepping: a query must see the change at once, and
    // the steps must not undo it. The bumper is checked only after the steps.
    EXPECT_NEAR(s.along(0.0f), c.boxDistance, 1e-3f) << "before a step";
    s.step(3);
    EXPECT_NEAR(s.along(0.0f), c.boxDistance, 1e-3f) << "after steps";
    EXPECT_NEAR(s.along(5.0f), c.bumperDistance, 1e-3f);
}

// Distances are to the near face. MiddleScaled doubles both the box's offset and its size: 20 - 1
// = 19. BodyScaled does the same to the bumper: 20 - 2 - 0.5 = 17.5.
INSTANTIATE_TEST_SUITE_P(
    Collider, ChangesReachTheCollider,
    ::testing::Values(
        ChangeCase{"RootMoved",
                   [](Hierarchy& s) {
                       // The box follows its grandparent to z = 15, and its near face is at 14.5.
                       s.root.setPosition({0.0f, 0.0f, 5.0f});
                   },
                   14.5f, 18.75f},
        ChangeCase{"MiddleScaled", [](Hierarchy& s) { s.middle.setLocalScale(Vec3(2.0f)); }, 19.0f,
                   18.75f},
        ChangeCase{"CentreSet",
                   [](Hierarchy& s) {
                       // The collider moves within its object: 10 + 2 - 0.5 = 11.5.
                       s.box.getComponent<engine::BoxCollider>()->setCenter({0.0f, 0.0f, 2.0f});
                   },
                   11.5f, 18.75f},
        ChangeCase{"NewParentMoved",
                   [](Hierarchy& s) {
                       // Other stands at the origin, so the box is still at z = 10 under it.
                       // Moving Other by 3 then gives 13 - 0.5 = 12.5.
                       s.box.setParent(&s.other);
                       s.step();  // read once under its new parent, then the parent moves
                       s.other.setPosition({0.0f, 0.0f, 3.0f});
                   },
                   12.5f, 18.75f},
        ChangeCase{"OldParentMovedAfterItLeft",
                   [](Hierarchy& s) {
                       s.box.setParent(&s.other);
                       // Lets the world read the box under its new parent before the old one
                       // moves. Root's move must no longer reach the box, which stays at 9.5.
                       s.step();
                       s.root.setPosition({0.0f, 0.0f, 5.0f});
                   },
                   9.5f, 18.75f},
        ChangeCase{"BodyScaled", [](Hierarchy& s) { s.car.setLocalScale(Vec3(2.0f)); }, 9.5f,
                   17.5f},
        ChangeCase{"BumperResized",
                   [](Hierarchy& s) {
                       // The depth grows from 0.5 to 2 about the same centre: 19 - 1 = 18.
                       s.bumper.getComponent<engine::BoxCollider>()->setSize({1.0f, 1.0f, 2.0f});
                   },
                   9.5f, 18.0f},
        // Taken out from under its body, the bumper stays where it was as a static collider.
        ChangeCase{"BumperLeftItsBody",
                   [](Hierarchy& s) {
                       s.bumper.setParent(nullptr);
                       // The car drives off to z = 40. Were the bumper still part of it, the ray
                       // would no longer meet it at 18.75.
                       s.car.setPosition({0.0f, 5.0f, 40.0f});
                   },
                   9.5f, 18.75f},
        ChangeCase{"BodyMoved",
                   [](Hierarchy& s) {
                       // The child collider goes with its body: 30 - 1 - 0.25 = 28.75.
                       s.car.setPosition({0.0f, 5.0f, 30.0f});
                   },
                   9.5f, 28.75f}),
    [](const auto& info) { return std::string(info.param.name); });

// These names are what scene data refers to, so renaming a field or changing its type has to show
// up here. Fields common to the colliders are each checked on just one type.
TEST(PhysicsTypes, RegistersEveryTypeWithItsSceneFields) {
    engine::TypeRegistry types;
    engine::registerPhysicsTypes(types);
    using FT = engine::FieldType;
    const std::vector<std::tuple<const char*, const char*, FT>> expected = {
        {"Rigidbody", "mass", FT::Float},
        {"Rigidbody", "drag", FT::Float},
        {"Rigidbody", "useGravity", FT::Bool},
        {"Rigidbody", "isKinematic", FT::Bool},
        {"Rigidbody", "freezeRotationX", FT::Bool},
        {"Rigidbody", "freezeRotationY", FT::Bool},
        {"Rigidbody", "freezeRotationZ", FT::Bool},
        {"BoxCollider", "size", FT::Vec3},
        {"BoxCollider", "isTrigger", FT::Bool},
        {"BoxCollider", "center", FT::Vec3},
        {"SphereCollider", "radius", FT::Float},
        {"SphereCollider", "friction", FT::Float},
        {"CapsuleCollider", "height", FT::Float},
        {"CapsuleCollider", "direction", FT::Int},
        {"CapsuleCollider", "bounciness", FT::Float},
        {"MeshCollider", "mesh", FT::Asset},
        {"MeshCollider", "convex", FT::Bool},
    };
    for (const auto& [type, field, ft] : expected) {
        const engine::TypeInfo* t = types.find(type);
        // Asserts rather than expects, since the pointer is used on the next line.
        ASSERT_NE(t, nullptr) << type;
        EXPECT_TRUE(t->isComponent);
        const engine::FieldInfo* f = t->field(field);
        ASSERT_NE(f, nullptr) << type << "." << field;
        EXPECT_EQ(f->type, ft) << type << "." << field;
    }
    // An asset field must also say which type of asset it takes.
    EXPECT_EQ(types.find("MeshCollider")->field("mesh")->targetType, "Mesh");
}

// Builds a body the way a scene loader can, from type and field names alone, with no call to a
// setter.
TEST(PhysicsTypes, FieldsSetThroughTheRegistryTakeEffect) {
    PhysicsScene s;
    engine::registerPhysicsTypes(s.e.types());
    const engine::TypeInfo& boxType = *s.e.types().find("BoxCollider");
    const engine::TypeInfo& bodyType = *s.e.types().find("Rigidbody");
    GameObject& o = s.e.createUnborn("Loaded", nullptr, -1);
    o.setLocalPosition({0.0f, 3.0f, 0.0f});
    // The component is made unattached and its fields are written straight into memory through
    // address(). The cast there must match the field's registered type, as nothing checks it.
    auto box = boxType.makeComponent();
    auto body = bodyType.makeComponent();
    *static_cast<Vec3*>(boxType.field("size")->address(*box, 0)) = {2.0f, 2.0f, 2.0f};
    *static_cast<bool*>(bodyType.field("isKinematic")->address(*body, 0)) = true;
    // Added with the fields already set, and before the object comes to life, so the first shape
    // and body are built from those values.
    o.addComponent(box);
    o.addComponent(body);
    s.e.bringToLife(o);
    s.step(20);
    // Compared exactly: a kinematic body is not moved by gravity at all, whereas a failed write to
    // the field would let it fall during the 20 steps.
    EXPECT_EQ(o.position().y, 3.0f);  // held
    engine::RaycastHit hit;
    ASSERT_TRUE(s.world.raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20.0f, hit));
    // The centre at 3 plus half of the size 2 written above gives 4; the default size of 1 would
    // give 3.5.
    EXPECT_NEAR(hit.point.y, 4.0f, 0.01f);
    EXPECT_EQ(o.getComponent<engine::Rigidbody>()->typeName(), "Rigidbody");
}

}  // namespace
}  // namespace physics_test
