// Euler, axis and interpolation helpers over glm quaternions.
#include "Math.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

float wrap360(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // fmod can leave values a hair under 360 that print as 360; fold them to 0.
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}
}  // namespace

Quat angleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis));
}

Quat quatFromEuler(const Vec3& d) {
    const Quat qx = angleAxis(d.x, kWorldRight);
    const Quat qy = angleAxis(d.y, kWorldUp);
    const Quat qz = angleAxis(d.z, kWorldForward);
    return qy * qx * qz;
}

Vec3 eulerFromQuat(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    // Rotation matrix of R = Ry * Rx * Rz; m[c][r] in glm's column-major layout.
    const glm::mat3 m = glm::mat3_cast(q);
    // Row 1, column 2 of R is -sin(x); row 0 and row 2 of column 2 are cos(x) sin(y) and
    // cos(x) cos(y), so their length is cos(x). atan2 keeps x precise near +-90 degrees,
    // where asin loses digits.
    const float sx = -m[2][1];
    const float cx = std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]);
    float x = std::atan2(sx, cx) * kRadToDeg;
    float y = 0.0f;
    float z = 0.0f;
    if (cx < 1e-6f) {
        // Looking straight up or down: only y - z (or y + z) is defined; put it all in y.
        x = sx > 0.0f ? 90.0f : -90.0f;
        y = (sx > 0.0f ? std::atan2(m[1][0], m[0][0]) : std::atan2(-m[1][0], m[0][0])) * kRadToDeg;
    } else {
        y = std::atan2(m[2][0], m[2][2]) * kRadToDeg;
        z = std::atan2(m[0][1], m[1][1]) * kRadToDeg;
    }
    return {wrap360(x), wrap360(y), wrap360(z)};
}

Vec3 forwardOf(const Quat& q) { return q * kWorldForward; }
Vec3 upOf(const Quat& q) { return q * kWorldUp; }
Vec3 rightOf(const Quat& q) { return q * kWorldRight; }

Quat rotateLocal(const Quat& q, const Vec3& localAxis, float degrees) {
    return glm::normalize(q * angleAxis(degrees, localAxis));
}

float angleBetween(const Vec3& a, const Vec3& b) {
    const float la = glm::length(a);
    const float lb = glm::length(b);
    if (la < 1e-15f || lb < 1e-15f) return 0.0f;
    // atan2 of sine and cosine parts stays accurate for nearly parallel directions, where
    // acos of a dot product loses a good part of a degree.
    const Vec3 ua = a / la;
    const Vec3 ub = b / lb;
    return std::atan2(glm::length(glm::cross(ua, ub)), glm::dot(ua, ub)) * kRadToDeg;
}

Quat nlerp(const Quat& from, const Quat& to, float t) {
    t = clampf(t, 0.0f, 1.0f);
    Quat target = to;
    if (glm::dot(from, to) < 0.0f) target = -to;
    const Quat r(from.w + (target.w - from.w) * t, from.x + (target.x - from.x) * t,
                 from.y + (target.y - from.y) * t, from.z + (target.z - from.z) * t);
    return glm::normalize(r);
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    if (glm::length(forward) < 1e-6f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(kWorldForward, f);
    if (glm::length(r) < 1e-6f) r = kWorldRight;
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    const glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine
