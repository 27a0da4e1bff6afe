// Vector and rotation helpers with the engine's conventions: y up, +z forward, degrees.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kWorldUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kWorldForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kWorldRight{1.0f, 0.0f, 0.0f};

// Rotation from Euler angles in degrees, applied z, then x, then y (q = qy * qx * qz).
Quat quatFromEuler(const Vec3& degrees);
// Euler angles in degrees of a rotation, each read back in 0..360.
Vec3 eulerFromQuat(const Quat& q);
// Rotation of `degrees` about `axis` (any length but zero).
Quat angleAxis(float degrees, const Vec3& axis);
// The direction a rotation faces: rotation * (0, 0, 1).
Vec3 forwardOf(const Quat& q);
Vec3 upOf(const Quat& q);
Vec3 rightOf(const Quat& q);
// Turns `q` by `degrees` about one of its own axes (local frame).
Quat rotateLocal(const Quat& q, const Vec3& localAxis, float degrees);
// Unsigned angle in degrees (0..180) between two directions; 0 when either is about zero.
float angleBetween(const Vec3& a, const Vec3& b);
// Normalised linear interpolation of rotations along the shorter arc; t clamped to 0..1.
Quat nlerp(const Quat& from, const Quat& to, float t);
// Rotation that faces `forward` with `up` as near to up as it can.
Quat lookRotation(const Vec3& forward, const Vec3& up = kWorldUp);

inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float lerpf(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline Vec4 lerp(const Vec4& a, const Vec4& b, float t) { return a + (b - a) * t; }

}  // namespace engine
