// The engine's rotation and interpolation conventions against known values.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

using namespace engine;

namespace {

// Same rotation: q and -q are one rotation.
::testing::AssertionResult sameRotation(const Quat& a, const Quat& b, float tol = 1e-5f) {
    // The dot product of two unit quaternions is the cosine of half the angle between the
    // rotations, and its absolute value makes q and -q equal. The default tolerance of 1e-5
    // therefore lets through about half a degree.
    const float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    if (d >= 1.0f - tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rotations differ by " << glm::degrees(2.0f * std::acos(std::min(d, 1.0f)))
           << " degrees";
}

::testing::AssertionResult near(const Vec3& a, const Vec3& b, float tol) {
    // A NaN in either vector makes this comparison false, so it is reported as a failure.
    if (glm::length(a - b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// Angles are in x, y, z order. Forward alone would not notice a wrong roll, so up is compared as
// well; together they fix the whole rotation.
struct EulerCase {
    Vec3 degrees;
    Vec3 forward;   // rotation * (0, 0, 1)
    Vec3 up;        // rotation * (0, 1, 0)
    Vec3 readBack;  // eulerFromQuat, each in 0..360
};

class EulerTable : public ::testing::TestWithParam<EulerCase> {};

}  // namespace

TEST_P(EulerTable, GivesTheKnownDirectionsAndReadsBackIn0To360) {
    const EulerCase c = GetParam();
    const Quat q = quatFromEuler(c.degrees);
    EXPECT_TRUE(near(forwardOf(q), c.forward, 1e-5f));
    EXPECT_TRUE(near(upOf(q), c.up, 1e-5f));
    EXPECT_TRUE(near(eulerFromQuat(q), c.readBack, 1e-3f));
}

const float kS30 = 0.5f;
const float kC30 = std::sqrt(3.0f) / 2.0f;

// For {-30, 90, 0} the pitch first takes the nose to (0, 0.5, 0.866), then the yaw turns its z
// part onto x, giving (0.866, 0.5, 0). In the out-of-range row -45, 370 and -10 wrap to 315, 10
// and 350.
INSTANTIATE_TEST_SUITE_P(
    Known, EulerTable,
    ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}},
                      // Yaw: +90 about y turns the nose to +x (right).
                      EulerCase{{0, 90, 0}, {1, 0, 0}, {0, 1, 0}, {0, 90, 0}},
                      EulerCase{{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 270, 0}},
                      EulerCase{{0, 180, 0}, {0, 0, -1}, {0, 1, 0}, {0, 180, 0}},
                      // Pitch: a negative angle about x lifts the nose.
                      EulerCase{{-30, 0, 0}, {0, kS30, kC30}, {0, kC30, -kS30}, {330, 0, 0}},
                      EulerCase{{30, 0, 0}, {0, -kS30, kC30}, {0, kC30, kS30}, {30, 0, 0}},
                      // Roll leaves the nose alone; +90 about z tips the top to -x.
                      EulerCase{{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 90}},
                      // z first, then x, then y: the pitch is applied in the yawed frame.
                      EulerCase{{-30, 90, 0}, {kC30, kS30, 0}, {-kS30, kC30, 0}, {330, 90, 0}},
                      // Out-of-range input reads back wrapped.
                      EulerCase{{-45, 370, -10},
                                forwardOf(quatFromEuler({315, 10, 350})),
                                upOf(quatFromEuler({315, 10, 350})),
                                {315, 10, 350}},
                      // Straight down: z folds into y.
                      EulerCase{{90, 0, 0}, {0, -1, 0}, {0, 0, 1}, {90, 0, 0}}));

TEST(Euler, ComposesYThenXThenZ) {
    // Three different nonzero angles, so that a wrong order of multiplication gives a different
    // rotation. The rightmost factor, z, acts first.
    const Vec3 d{10.0f, 20.0f, 30.0f};
    const Quat expected =
        angleAxis(d.y, kWorldUp) * angleAxis(d.x, kWorldRight) * angleAxis(d.z, kWorldForward);
    EXPECT_TRUE(sameRotation(quatFromEuler(d), expected));
    EXPECT_TRUE(near(eulerFromQuat(expected), d, 1e-3f));
}

TEST(Euler, ReadBackGivesTheSameRotationOverTheWholeRange) {
    // The x steps run from -89.9 to 89.98, close to vertical at both ends without landing on it.
    // Rotations are compared instead of angles, because inputs such as -180 and 180 read back as
    // the same value.
    for (float x = -89.9f; x <= 90.0f; x += 14.99f)
        for (float y = -180.0f; y <= 180.0f; y += 45.0f)
            for (float z = -170.0f; z <= 180.0f; z += 50.0f) {
                const Quat q = quatFromEuler({x, y, z});
                const Vec3 back = eulerFromQuat(q);
                for (int i = 0; i < 3; ++i) {
                    EXPECT_GE(back[i], 0.0f);
                    // The upper bound is strict: a tiny negative angle plus 360 can round to
                    // exactly 360 in a float and must still come back below it.
                    EXPECT_LT(back[i], 360.0f);
                }
                EXPECT_TRUE(sameRotation(quatFromEuler(back), q)) << x << " " << y << " " << z;
            }
}

TEST(Euler, NearlyVerticalPitchKeepsItsRoll) {
    // At exactly 90 the roll folds into y, but a tenth of a degree short of that all three angles
    // must survive.
    const Vec3 d{89.9f, 30.0f, 40.0f};
    const Quat q = quatFromEuler(d);
    EXPECT_TRUE(near(eulerFromQuat(q), d, 0.01f));
    // The tighter tolerance allows about 0.05 degrees. The default would hide an error as large as
    // the 0.1 degree gap to vertical.
    EXPECT_TRUE(sameRotation(quatFromEuler(eulerFromQuat(q)), q, 1e-7f));
}

TEST(Rotation, TurningByMinusThetaAboutTheLocalXAxisLiftsTheNose) {
    Engine e;
    GameObject& o = e.createObject("board");
    o.setEulerAngles({0.0f, 90.0f, 0.0f});  // facing +x
    // The turn is about the board's own x axis. The nose already lies along the world x axis, so a
    // turn about that one would leave it where it is.
    o.rotateLocal(kWorldRight, -30.0f);
    EXPECT_TRUE(near(o.forward(), {kC30, kS30, 0.0f}, 1e-5f));
    EXPECT_TRUE(near(o.eulerAngles(), {330.0f, 90.0f, 0.0f}, 1e-3f));
}

TEST(Rotation, ChildPlacementFollowsItsParent) {
    Engine e;
    GameObject& parent = e.createObject("p");
    GameObject& child = e.createObject("c", &parent);
    parent.setPosition({1.0f, 2.0f, 3.0f});
    parent.setEulerAngles({0.0f, 90.0f, 0.0f});
    child.setLocalPosition({0.0f, 0.0f, 2.0f});
    // The parent's yaw turns the child's offset of 2 along z onto x: (1, 2, 3) + (2, 0, 0) = (3,
    // 2, 3).
    EXPECT_TRUE(near(child.position(), {3.0f, 2.0f, 3.0f}, 1e-5f));
    EXPECT_TRUE(near(child.forward(), {1.0f, 0.0f, 0.0f}, 1e-5f));
    // A world position has to be converted through the parent's placement; stored as a local one
    // it would read back as (1, 2, 3).
    child.setPosition({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(near(child.position(), {0.0f, 0.0f, 0.0f}, 1e-5f));
}

struct AngleCase {
    Vec3 a;
    Vec3 b;
    float degrees;
    float tol;
};

class AngleBetween : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AngleBetween, IsUnsignedAndZeroForAZeroVector) {
    const AngleCase c = GetParam();
    EXPECT_NEAR(angleBetween(c.a, c.b), c.degrees, c.tol);
    // Swapping the arguments must not change the sign or the size of the angle.
    EXPECT_NEAR(angleBetween(c.b, c.a), c.degrees, c.tol);
}

// The zero rows use a tolerance of 0, so the result must be exactly 0 and not NaN. 1e-20 squared
// is about 1e-40, below the normal float range, and counts as zero length too. In the nearly
// parallel row the cosine differs from 1 by about 1.5e-8, which a float rounds away, so an
// arccosine of the dot product would give 0.
INSTANTIATE_TEST_SUITE_P(
    Known, AngleBetween,
    ::testing::Values(AngleCase{{1, 0, 0}, {0, 1, 0}, 90.0f, 1e-4f},
                      AngleCase{{1, 0, 0}, {-1, 0, 0}, 180.0f, 1e-4f},
                      AngleCase{{1, 0, 0}, {2, 0, 0}, 0.0f, 1e-4f},
                      AngleCase{{1, 0, 0}, {1, 1, 0}, 45.0f, 1e-4f},
                      AngleCase{{0, 0, 1}, {0, -1, -1}, 135.0f, 1e-4f},
                      AngleCase{{0, 0, 0}, {1, 0, 0}, 0.0f, 0.0f},
                      AngleCase{{0, 0, 0}, {0, 0, 0}, 0.0f, 0.0f},
                      AngleCase{{1e-20f, 0, 0}, {0, 1, 0}, 0.0f, 0.0f},
                      // Nearly parallel: a hundredth of a degree is still seen.
                      AngleCase{{1, 0, 0}, {1, 1.745329e-4f, 0}, 0.01f, 1e-4f},
                      AngleCase{{1, 0, 0}, {-1, 1.745329e-4f, 0}, 179.99f, 1e-3f}));

TEST(Nlerp, RunsAlongTheShorterArcAndClampsT) {
    const Quat from = quatFromEuler({0, 0, 0});
    const Quat to = quatFromEuler({0, 90, 0});
    EXPECT_TRUE(sameRotation(nlerp(from, to, 0.0f), from));
    EXPECT_TRUE(sameRotation(nlerp(from, to, 1.0f), to));
    // A normalized linear blend does not turn at constant speed, but by symmetry it is exactly
    // halfway at 0.5, so an angle can be compared here.
    EXPECT_TRUE(sameRotation(nlerp(from, to, 0.5f), quatFromEuler({0, 45, 0})));
    // -to is the same rotation; the halfway point must still be 45 degrees, not 135.
    EXPECT_TRUE(sameRotation(nlerp(from, -to, 0.5f), quatFromEuler({0, 45, 0})));
    EXPECT_TRUE(sameRotation(nlerp(from, to, 2.0f), to));
    EXPECT_TRUE(sameRotation(nlerp(from, to, -1.0f), from));
    // Without normalizing, the blend at 0.3 would have a length of about 0.94.
    EXPECT_NEAR(glm::length(nlerp(from, to, 0.3f)), 1.0f, 1e-6f);
}

TEST(Lerp, InterpolatesWithoutClamping) {
    EXPECT_FLOAT_EQ(lerpf(2.0f, 4.0f, 0.25f), 2.5f);
    // t beyond 1 extrapolates: 2 + 1.5 * 2 = 5, unlike nlerp, which stops at the end.
    EXPECT_FLOAT_EQ(lerpf(2.0f, 4.0f, 1.5f), 5.0f);
    EXPECT_TRUE(near(lerp(Vec3(0, 0, 0), Vec3(2, 4, -6), 0.5f), {1, 2, -3}, 1e-6f));
    EXPECT_EQ(lerp(Vec4(1, 1, 1, 1), Vec4(3, 3, 3, 3), 0.5f), Vec4(2, 2, 2, 2));
}

TEST(Clamp, KeepsValuesInsideTheBounds) {
    EXPECT_EQ(clampf(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(clampf(-1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(clampf(0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(clampf(0.0f, 0.0f, 1.0f), 0.0f);
}

TEST(LookRotation, FacesTheDirectionWithUpKeptUp) {
    const Vec3 dir = glm::normalize(Vec3(1.0f, 0.0f, 1.0f));
    const Quat q = lookRotation(dir);
    EXPECT_TRUE(near(forwardOf(q), dir, 1e-5f));
    // The direction is level, so up can stay exactly vertical; for a tilted direction it would
    // have to lean.
    EXPECT_TRUE(near(upOf(q), kWorldUp, 1e-5f));
    // Looking straight up is parallel to the world up axis, which leaves the roll undetermined, so
    // only the forward direction is checked.
    EXPECT_TRUE(near(forwardOf(lookRotation({0, 1, 0})), {0, 1, 0}, 1e-5f));
    // A zero direction has nothing to face and gives the identity rotation.
    EXPECT_TRUE(sameRotation(lookRotation({0, 0, 0}), Quat(1, 0, 0, 0)));
}
