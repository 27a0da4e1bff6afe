// Meshes built in code: the shapes scenes name as "builtin/cube", "builtin/plane" and so on.
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Facets of the round shapes at each level of detail: around the y axis (few, for the low-poly
// look) and pole to pole of a sphere (even, so that a capsule's two halves meet at a ring).
struct Detail {
    int segments, rings;
};
constexpr Detail kDetails[kBuiltinDetailLevels] = {{16, 10}, {12, 8}, {8, 6}};

class Builder {
public:
    Builder(Mesh& m, Detail detail) : mMesh(m), mSegments(detail.segments), mRings(detail.rings) {}
    int rings() const { return mRings; }

    // `uv` with v growing upwards on the face; stored with v from the top, like texture rows.
    std::uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        mMesh.positions.push_back(p);
        mMesh.normals.push_back(n);
        mMesh.uvs.push_back({uv.x, 1.0f - uv.y});
        return static_cast<std::uint32_t>(mMesh.positions.size() - 1);
    }

    // One triangle, turned so that its face normal agrees with its vertices' normals.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& p = mMesh.positions;
        const auto& n = mMesh.normals;
        const Vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        if (glm::dot(face, face) < 1e-14f) return;  // degenerate (at a pole)
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0.0f) std::swap(b, c);
        mMesh.indices.insert(mMesh.indices.end(), {a, b, c});
    }

    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }

    // A flat rectangle through `origin` spanned by `u` and `v`, cut into cells, facing `normal`.
    void grid(const Vec3& origin, const Vec3& u, const Vec3& v, const Vec3& normal, int cells) {
        const auto first = static_cast<std::uint32_t>(mMesh.positions.size());
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i) {
                const float fu = static_cast<float>(i) / static_cast<float>(cells);
                const float fv = static_cast<float>(j) / static_cast<float>(cells);
                vertex(origin + u * fu + v * fv, normal, {fu, fv});
            }
        const auto row = static_cast<std::uint32_t>(cells + 1);
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                const std::uint32_t k =
                    first + static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
                quad(k, k + 1, k + row + 1, k + row);
            }
    }

    // A surface of revolution about y: `profile(t)` gives (radius, height, normal's radial and
    // vertical parts) for t in 0..1 from bottom to top.
    template <class Profile>
    void lathe(int steps, Profile&& profile) {
        const auto first = static_cast<std::uint32_t>(mMesh.positions.size());
        for (int j = 0; j <= steps; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(steps);
            const Vec4 pr = profile(t);  // radius, y, normal radial, normal y
            for (int i = 0; i <= mSegments; ++i) {
                const float s = static_cast<float>(i) / static_cast<float>(mSegments);
                const float a = s * 2.0f * kPi;
                const Vec3 radial(std::cos(a), 0.0f, std::sin(a));
                vertex(radial * pr.x + Vec3(0.0f, pr.y, 0.0f),
                       glm::normalize(radial * pr.z + Vec3(0.0f, pr.w, 0.0f)), {s, t});
            }
        }
        const auto row = static_cast<std::uint32_t>(mSegments + 1);
        for (int j = 0; j < steps; ++j)
            for (int i = 0; i < mSegments; ++i) {
                const std::uint32_t k =
                    first + static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
                quad(k, k + 1, k + row + 1, k + row);
            }
    }

    // A flat disc at height `y` facing up (+1) or down (-1).
    void disc(float y, float radius, float facing) {
        const Vec3 n(0.0f, facing, 0.0f);
        const std::uint32_t centre = vertex({0.0f, y, 0.0f}, n, {0.5f, 0.5f});
        const auto first = static_cast<std::uint32_t>(mMesh.positions.size());
        for (int i = 0; i <= mSegments; ++i) {
            const float a = static_cast<float>(i) / static_cast<float>(mSegments) * 2.0f * kPi;
            vertex({std::cos(a) * radius, y, std::sin(a) * radius}, n,
                   {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int i = 0; i < mSegments; ++i)
            triangle(centre, first + static_cast<std::uint32_t>(i),
                     first + static_cast<std::uint32_t>(i + 1));
    }

private:
    Mesh& mMesh;
    int mSegments, mRings;
};

void buildCube(Builder& b) {
    const Vec3 axes[3] = {kWorldRight, kWorldUp, kWorldForward};
    for (int a = 0; a < 3; ++a)
        for (float side : {-1.0f, 1.0f}) {
            const Vec3 n = axes[a] * side;
            const Vec3 u = axes[(a + 1) % 3];
            const Vec3 v = axes[(a + 2) % 3];
            b.grid(n * 0.5f - u * 0.5f - v * 0.5f, u, v, n, 1);
        }
}

void buildSphere(Builder& b, float radius) {
    b.lathe(b.rings(), [radius](float t) {
        const float polar = (t - 0.5f) * kPi;  // -90 .. 90 degrees
        const float c = std::cos(polar), s = std::sin(polar);
        return Vec4(c * radius, s * radius, c, s);
    });
}

void buildCylinder(Builder& b) {
    b.lathe(1, [](float t) { return Vec4(0.5f, t * 2.0f - 1.0f, 1.0f, 0.0f); });
    b.disc(1.0f, 0.5f, 1.0f);
    b.disc(-1.0f, 0.5f, -1.0f);
}

void buildCapsule(Builder& b) {
    // Two half spheres of radius 0.5 whose centres sit 0.5 above and below the middle.
    const int rings = b.rings();
    const int half = rings / 2;
    b.lathe(rings + 1, [rings, half](float t) {
        const int j = static_cast<int>(std::lround(t * static_cast<float>(rings + 1)));
        const bool upper = j > half;
        const int k = upper ? j - 1 : j;  // the two middle rows are the seam of the straight part
        const float polar = (static_cast<float>(k) / static_cast<float>(rings) - 0.5f) * kPi;
        const float c = std::cos(polar), s = std::sin(polar);
        return Vec4(c * 0.5f, s * 0.5f + (upper ? 0.5f : -0.5f), c, s);
    });
}

// Every built-in shape, its round ones at `detail`.
std::shared_ptr<Mesh> build(std::string_view name, Detail detail) {
    auto mesh = std::make_shared<Mesh>();
    Builder b(*mesh, detail);
    if (name == "builtin/cube")
        buildCube(b);
    else if (name == "builtin/plane")
        b.grid({-5.0f, 0.0f, -5.0f}, {10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}, kWorldUp, 10);
    else if (name == "builtin/quad")
        b.grid({-0.5f, -0.5f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, -kWorldForward, 1);
    else if (name == "builtin/sphere")
        buildSphere(b, 0.5f);
    else if (name == "builtin/cylinder")
        buildCylinder(b);
    else if (name == "builtin/capsule")
        buildCapsule(b);
    else
        return nullptr;
    mesh->setAssetName(std::string(name));
    return mesh;
}

}  // namespace

std::shared_ptr<Mesh> makeBuiltinMesh(std::string_view name) { return build(name, kDetails[0]); }

bool hasBuiltinDetail(std::string_view name) {
    return std::find(kRoundBuiltins.begin(), kRoundBuiltins.end(), name) != kRoundBuiltins.end();
}

std::shared_ptr<Mesh> makeBuiltinMesh(std::string_view name, int level) {
    if (level == 0) return makeBuiltinMesh(name);
    if (level < 0 || level >= kBuiltinDetailLevels || !hasBuiltinDetail(name)) return nullptr;
    return build(name, kDetails[level]);
}

int builtinSegments(int level) {
    return level >= 0 && level < kBuiltinDetailLevels ? kDetails[level].segments : 0;
}

}  // namespace engine
