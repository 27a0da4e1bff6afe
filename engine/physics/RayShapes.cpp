// Each shape is convex, so a ray crosses it along one interval [in, out]. The interval is the
// intersection of simple ones (slabs, an infinite cylinder) or the union of overlapping ones
// (a capsule's pieces). A ray hits when the interval starts ahead of the origin, within reach.
#include "engine/physics/RayShapes.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace engine::ray {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Span {
    double in = -kInf;
    double out = kInf;
    bool empty() const { return in > out; }
    void clip(double a, double b) {
        in = std::max(in, a);
        out = std::min(out, b);
    }
};

// Where the ray is between -h and h on one axis. A ray parallel to the slab is in it for good
// or never; one lying exactly on a bounding plane is in it (shapes are closed).
Span slab(double o, double d, double h) {
    Span s;
    if (d == 0.0) {
        if (std::abs(o) > h) s.in = kInf, s.out = -kInf;
        return s;
    }
    double a = (-h - o) / d;
    double b = (h - o) / d;
    if (a > b) std::swap(a, b);
    s.in = a;
    s.out = b;
    return s;
}

// Where the ray is within `radius` of the centre. The closest approach is found first, so the
// square root never subtracts two large, nearly equal numbers (a far ray stays exact).
Span ball(const DVec3& o, const DVec3& d, double radius) {
    Span s;
    const double along = -glm::dot(o, d);
    const DVec3 closest = o + along * d;
    const double rest = radius * radius - glm::dot(closest, closest);
    if (rest < 0.0) {
        s.in = kInf, s.out = -kInf;
        return s;
    }
    const double half = std::sqrt(rest);
    s.in = along - half;
    s.out = along + half;
    return s;
}

// Where the ray is within `radius` of the line through the origin along `axis`.
Span tube(const DVec3& o, const DVec3& d, double radius, int axis) {
    Span s;
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    const double ou = o[u], ov = o[v], du = d[u], dv = d[v];
    const double flat = du * du + dv * dv;
    if (flat == 0.0) {
        if (ou * ou + ov * ov > radius * radius) s.in = kInf, s.out = -kInf;
        return s;
    }
    const double along = -(ou * du + ov * dv) / flat;
    const double cu = ou + along * du, cv = ov + along * dv;
    const double rest = radius * radius - (cu * cu + cv * cv);
    if (rest < 0.0) {
        s.in = kInf, s.out = -kInf;
        return s;
    }
    const double half = std::sqrt(rest / flat);
    s.in = along - half;
    s.out = along + half;
    return s;
}

// A hit when the span starts at or ahead of the origin and within reach; a span that starts
// behind it holds the origin, or lies behind.
bool entered(const Span& s, double reach, double& distance) {
    if (s.empty() || s.in < 0.0 || s.in > reach) return false;
    distance = s.in;
    return true;
}

DVec3 unit(const DVec3& v) {
    const double len = glm::length(v);
    return len > 0.0 ? v / len : v;
}

}  // namespace

bool box(const DVec3& origin, const DVec3& dir, const DVec3& half, double reach, ShapeHit& hit) {
    Span s;
    int face = -1;
    for (int i = 0; i < 3; ++i) {
        const Span a = slab(origin[i], dir[i], half[i]);
        if (a.in > s.in) face = i;
        s.clip(a.in, a.out);
        if (s.empty()) return false;
    }
    if (face < 0 || !entered(s, reach, hit.distance)) return false;
    hit.normal = DVec3(0.0);
    hit.normal[face] = dir[face] > 0.0 ? -1.0 : 1.0;
    return true;
}

bool sphere(const DVec3& origin, const DVec3& dir, double radius, double reach, ShapeHit& hit) {
    if (!entered(ball(origin, dir, radius), reach, hit.distance)) return false;
    hit.normal = unit(origin + dir * hit.distance);
    return true;
}

bool capsule(const DVec3& origin, const DVec3& dir, double radius, double halfHeight, int axis,
             double reach, ShapeHit& hit) {
    axis = std::clamp(axis, 0, 2);
    DVec3 end(0.0);
    end[axis] = halfHeight;
    Span s = tube(origin, dir, radius, axis);
    const Span straight = slab(origin[axis], dir[axis], halfHeight);
    s.clip(straight.in, straight.out);
    // The caps overlap the straight part, so the union of the three spans is one span.
    for (const DVec3& centre : {end, -end}) {
        const Span cap = ball(origin - centre, dir, radius);
        if (cap.empty()) continue;
        if (s.empty()) {
            s = cap;
        } else {
            s.in = std::min(s.in, cap.in);
            s.out = std::max(s.out, cap.out);
        }
    }
    if (!entered(s, reach, hit.distance)) return false;
    const DVec3 p = origin + dir * hit.distance;
    DVec3 onAxis(0.0);
    onAxis[axis] = std::clamp(p[axis], -halfHeight, halfHeight);
    hit.normal = unit(p - onAxis);
    return true;
}

}  // namespace engine::ray
