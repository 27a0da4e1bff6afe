// Uploading meshes (position, uv, colour per vertex) and RGBA textures.
#include "engine/gl/GpuCache.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/gl/Gl.h"
#include "engine/gl/GlProgram.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/TexturePixels.h"

namespace engine::gl {

namespace {

// A texel with ink marks its own cell and any cell whose border it touches.
void mapInk(const std::uint8_t* rgba, int w, int h, GpuCache::Ink& ink) {
    constexpr int kCell = GpuCache::kInkCell;
    ink.columns = (w + kCell - 1) / kCell;
    ink.rows = (h + kCell - 1) / kCell;
    ink.cells.assign(std::size_t(ink.columns) * std::size_t(ink.rows), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + 3] == 0) continue;
            for (int cy = std::max(0, (y - 1) / kCell);
                 cy <= std::min(ink.rows - 1, (y + 1) / kCell); ++cy)
                for (int cx = std::max(0, (x - 1) / kCell);
                     cx <= std::min(ink.columns - 1, (x + 1) / kCell); ++cx)
                    ink.cells[std::size_t(cy) * std::size_t(ink.columns) + std::size_t(cx)] = 1;
        }
    ink.full = std::find(ink.cells.begin(), ink.cells.end(), 0) == ink.cells.end();
}

// Turns meshes and textures into GL objects, kept in maps keyed by the asset's address. Each entry
// also holds a weak pointer to its asset, which tells a living asset from a new one at the same
// address. mesh() and texture() upload during the lookup when the entry is new or its sizes
// differ, and ink() builds on the entry texture() has made. collect() frees the entries whose
// asset is gone. All of it, construction and destruction included, needs the GL context to be
// current.
struct Vertex {
    float pos[3];
    float uv[2];
    float color[4];
};

// Positions compared with a little tolerance, so seams with duplicated vertices still join.
struct PointKey {
    long long x, y, z;
    bool operator==(const PointKey&) const = default;
};

// Rounds to a grid of 1/10000 unit: x = 0.50001 and x = 0.5 both give 5000. Two close points on
// either side of a rounding step still get different keys.
PointKey keyOf(const Vec3& p) {
    constexpr float kGrid = 1e4f;
    return {std::llround(double(p.x * kGrid)), std::llround(double(p.y * kGrid)),
            std::llround(double(p.z * kGrid))};
}

struct EdgeHash {
    std::size_t operator()(const std::pair<PointKey, PointKey>& e) const {
        // 64 bits wide everywhere, also where size_t is 32 (WebAssembly).
        std::uint64_t h = 1469598103934665603ull;
        // Each value is mixed in before the next, so the order counts and an edge and its reverse
        // generally hash apart.
        for (long long v : {e.first.x, e.first.y, e.first.z, e.second.x, e.second.y, e.second.z})
            h = (h ^ std::uint64_t(v)) * 1099511628211ull;
        return std::size_t(h);
    }
};

void freeMesh(GpuMesh& g) {
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    // Zeroed names make a second call harmless and let upload() create new ones.
    g = {};
}

}  // namespace

void halveRgba(const std::uint8_t* src, int w, int h, std::vector<std::uint8_t>& out) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    out.resize(std::size_t(nw) * std::size_t(nh) * 4);
    const auto texel = [&](int x, int y, int c) {
        // The right and lower neighbours can lie past the edge: a 1 texel wide image asks for x =
        // 1, with weight 0.
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return int(src[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + std::size_t(c)]);
    };
    // A weight of 0..256 and a lerp that rounds: (a * 256 + (b - a) * weight + 128) >> 8.
    const auto lerp = [](int a, int b, int weight) {
        // The 128 is half a unit: a = 10, b = 21, weight 128 gives (2560 + 1408 + 128) >> 8 = 16,
        // where the exact value is 15.5.
        return (a * 256 + (b - a) * weight + 128) >> 8;
    };
    for (int y = 0; y < nh; ++y) {
        const float sy = (float(y) + 0.5f) * float(h) / float(nh) - 0.5f;
        const int y0 = int(std::floor(sy));
        const int wy = int((sy - float(y0)) * 256.0f + 0.5f);
        for (int x = 0; x < nw; ++x) {
            // Maps the centre of the new texel into the source. From width 5 to 2, x = 0 gives
            // 0.75, so texels 0 and 1 mix with wx = 192; from 4 to 2 it gives 0.5, an even mix.
            const float sx = (float(x) + 0.5f) * float(w) / float(nw) - 0.5f;
            const int x0 = int(std::floor(sx));
            const int wx = int((sx - float(x0)) * 256.0f + 0.5f);
            std::uint8_t* d = &out[(std::size_t(y) * std::size_t(nw) + std::size_t(x)) * 4];
            for (int c = 0; c < 4; ++c) {
                const int top = lerp(texel(x0, y0, c), texel(x0 + 1, y0, c), wx);
                const int bottom = lerp(texel(x0, y0 + 1, c), texel(x0 + 1, y0 + 1, c), wx);
                d[c] = std::uint8_t(lerp(top, bottom, wy));
            }
        }
    }
}

HiddenFaces hiddenFacesOf(const Mesh& m) {
    std::unordered_map<std::pair<PointKey, PointKey>, int, EdgeHash> edges;
    double volume = 0.0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const auto ia = m.indices[t], ib = m.indices[t + 1], ic = m.indices[t + 2];
        if (ia >= m.positions.size() || ib >= m.positions.size() || ic >= m.positions.size())
            return HiddenFaces::None;
        const Vec3 &a = m.positions[ia], &b = m.positions[ib], &c = m.positions[ic];
        const PointKey ka = keyOf(a), kb = keyOf(b), kc = keyOf(c);
        if (ka == kb || kb == kc || kc == ka) continue;  // degenerate (the poles of a sphere)
        // Edges are counted with their direction. Neighbours wound alike walk their shared edge in
        // opposite directions, which the check after the loop relies on.
        ++edges[{ka, kb}];
        ++edges[{kb, kc}];
        ++edges[{kc, ka}];
        // Adds six times the signed volume of the tetrahedron from the origin to this triangle.
        // Corners (1,0,0), (0,1,0), (0,0,1) add 1; the reverse winding adds -1. The sum is
        // independent of where the origin lies only for a closed surface, so its sign is read
        // after the edge check.
        volume += double(glm::dot(a, glm::cross(b, c)));
    }
    if (edges.empty()) return HiddenFaces::None;
    // Closed and consistent: every edge is walked once each way, as often in both directions.
    for (const auto& [e, n] : edges) {
        // The border of a hole has no reverse edge, and two neighbours of opposite winding count
        // the same direction twice; either ends in None.
        auto back = edges.find({e.second, e.first});
        if (back == edges.end() || back->second != n) return HiddenFaces::None;
    }
    // A flat sheet modelled from both sides passes the edge check but encloses nothing, so neither
    // side may be skipped.
    if (volume == 0.0) return HiddenFaces::None;
    return volume > 0.0 ? HiddenFaces::Inward : HiddenFaces::Outward;
}

GpuCache::GpuCache() {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &mWhite);
    glBindTexture(GL_TEXTURE_2D, mWhite);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Must exist before the first upload(), since each mesh's vertex array records this buffer's
    // name.
    glGenBuffers(1, &mInstances);
}

GpuCache::~GpuCache() {
    for (auto& [key, e] : mMeshes) freeMesh(e.gpu);
    for (auto& map : mTextures)
        for (auto& [key, e] : map) glDeleteTextures(1, &e.id);
    glDeleteTextures(1, &mWhite);
    glDeleteBuffers(1, &mInstances);
}

void GpuCache::upload(const Mesh& m, GpuMesh& g) const {
    std::vector<Vertex> verts(m.positions.size());
    for (std::size_t i = 0; i < verts.size(); ++i) {
        Vertex& v = verts[i];
        const Vec3& p = m.positions[i];
        v.pos[0] = p.x, v.pos[1] = p.y, v.pos[2] = p.z;
        const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0.0f);
        v.uv[0] = uv.x, v.uv[1] = uv.y;
        const Vec4 c = i < m.colors.size() ? m.colors[i] : Vec4(1.0f);
        v.color[0] = c.r, v.color[1] = c.g, v.color[2] = c.b, v.color[3] = c.a;
    }
    // Indices past the end of the vertex list would read garbage on the GPU: such triangles
    // collapse to a point, which keeps every later index where the mesh's parts expect it.
    std::vector<std::uint32_t> idx;
    idx.reserve(m.indices.size());
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const auto a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        if (a < verts.size() && b < verts.size() && c < verts.size()) {
            idx.push_back(a), idx.push_back(b), idx.push_back(c);
        } else {
            idx.push_back(0), idx.push_back(0), idx.push_back(0);
        }
    }
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(std::uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
    const auto attr = [](GLuint at, int n, GLsizei stride, std::size_t offset) {
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attr(slot(Attribute::Position), 3, sizeof(Vertex), offsetof(Vertex, pos));
    attr(slot(Attribute::Uv), 2, sizeof(Vertex), offsetof(Vertex, uv));
    attr(slot(Attribute::Color), 4, sizeof(Vertex), offsetof(Vertex, color));
    // Instances: one model matrix and tint each, from the shared instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, mInstances);
    for (unsigned c = 0; c < 4; ++c) {
        attr(slot(Attribute::Model, c), 4, sizeof(GpuInstance),
             offsetof(GpuInstance, model) + std::size_t(c) * 4 * sizeof(float));
        glVertexAttribDivisor(slot(Attribute::Model, c), 1);
    }
    attr(slot(Attribute::Tint), 4, sizeof(GpuInstance), offsetof(GpuInstance, tint));
    glVertexAttribDivisor(slot(Attribute::Tint), 1);
    glBindVertexArray(0);
    g.indexCount = int(idx.size());
    g.hasUvs = !m.uvs.empty();
    g.hidden = hiddenFacesOf(m);
}

const GpuMesh* GpuCache::mesh(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->positions.empty() || mesh->indices.size() < 3) return nullptr;
    // A new entry has an empty owner, which never equals the non-null mesh, so it counts as stale
    // and is uploaded. The address returned below stays valid until collect() erases the entry.
    MeshEntry& e = mMeshes[mesh.get()];
    // A different mesh at a recycled address, or the same one edited: upload again.
    const bool stale = e.owner.lock() != mesh || e.vertices != mesh->positions.size() ||
                       e.indices != mesh->indices.size();
    if (stale) {
        e.owner = mesh;
        e.vertices = mesh->positions.size();
        e.indices = mesh->indices.size();
        upload(*mesh, e.gpu);
    }
    return e.gpu.indexCount > 0 ? &e.gpu : nullptr;
}

unsigned GpuCache::texture(const std::shared_ptr<Texture>& texture, bool repeat) {
    if (!texture || texture->width <= 0 || texture->height <= 0) return mWhite;
    auto& map = mTextures[repeat ? 1 : 0];
    if (auto it = map.find(texture.get()); it != map.end()) {
        const TextureEntry& e = it->second;
        if (e.owner.lock() == texture && e.width == texture->width && e.height == texture->height)
            return e.unreadable ? mWhite : e.id;
    }
    TextureEntry& e = map[texture.get()];
    e.owner = texture;
    e.width = texture->width;
    e.height = texture->height;
    // An image read from a file is decoded now, uploaded, and its pixels let go of: the GPU
    // holds them from here on. One whose file went or was spoilt since it was read draws white,
    // and is not read again every frame.
    std::string error;
    e.unreadable = !needPixels(*texture, error);
    if (e.unreadable) {
        mProblems.push_back("texture drawn white: " + error);
        return mWhite;
    }
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows arrive top row first and are uploaded as they come: v = 0 is the top of the image.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->rgba.data());
    // The smaller levels are made here rather than by glGenerateMipmap: on a software
    // rasteriser the driver's first mipmap pass compiles its blit shaders, about 90 ms of the
    // first frame, while halving a sprite on the CPU takes microseconds.
    const std::uint8_t* level = texture->rgba.data();
    int w = texture->width, h = texture->height;
    for (int i = 1, next = 0; w > 1 || h > 1; ++i, next ^= 1) {
        halveRgba(level, w, h, mLevel[next]);
        w = std::max(1, w / 2), h = std::max(1, h / 2);
        level = mLevel[next].data();
        glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Sprites are the images drawn magnified over the screen: their ink is mapped while the
    // pixels are at hand.
    if (!repeat) mapInk(texture->rgba.data(), e.width, e.height, e.ink);
    releasePixels(*texture);
    return e.id;
}

std::vector<std::string> GpuCache::takeProblems() { return std::exchange(mProblems, {}); }

const GpuCache::Ink& GpuCache::ink(const std::shared_ptr<Texture>& texture) {
    static const Ink kNone;
    if (this->texture(texture, false) == mWhite) return kNone;
    return mTextures[0][texture.get()].ink;  // made when it was uploaded
}

void GpuCache::collect() {
    for (auto it = mMeshes.begin(); it != mMeshes.end();) {
        if (it->second.owner.expired()) {
            // Entries do not free GL objects themselves, so this has to come before the erase.
            freeMesh(it->second.gpu);
            it = mMeshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& map : mTextures) {
        for (auto it = map.begin(); it != map.end();) {
            if (it->second.owner.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    }
}

}  // namespace engine::gl
