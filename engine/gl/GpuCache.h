// GPU copies of meshes and textures, made on first draw and dropped when their asset is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Mesh;
class Texture;
}  // namespace engine

namespace engine::gl {

// Per-instance data of the world shader: model matrix (columns) and tint.
struct GpuInstance {
    float model[16];
    float tint[4];
};

// Which faces of a mesh can never be seen, so the rasteriser may skip them.
enum class HiddenFaces {
    None,     // open or inconsistently wound: drawn from both sides
    Inward,   // closed, faces wound outward as the Mesh contract says: skip the back faces
    Outward,  // closed but wound inside out: skip the other side
};

struct GpuMesh {
    unsigned vao = 0;
    unsigned vbo = 0;
    unsigned ibo = 0;
    int indexCount = 0;
    bool hasUvs = false;
    HiddenFaces hidden = HiddenFaces::None;
};

// A closed, consistently wound surface has back faces nobody sees from outside; anything else
// (a plane, a quad, a mesh with holes or mixed winding) must be drawn from both sides.
HiddenFaces hiddenFacesOf(const Mesh& mesh);

// The next smaller mipmap level of a `w` x `h` RGBA image: max(1, w / 2) x max(1, h / 2), each
// texel sampled bilinearly at its centre, in 8.8 fixed point as a software rasteriser's blit
// does, so the levels match what glGenerateMipmap makes there.
void halveRgba(const std::uint8_t* src, int w, int h, std::vector<std::uint8_t>& out);

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    // The vertex arrays of `mesh` (uploaded now if new or changed in size); nullptr for a mesh
    // with nothing to draw.
    const GpuMesh* mesh(const std::shared_ptr<Mesh>& mesh);
    // The GL texture of `texture`, or the 1x1 white texture for none. `repeat` picks the wrap mode
    // (world materials tile, sprites and glyphs clamp).
    unsigned texture(const std::shared_ptr<Texture>& texture, bool repeat);
    unsigned whiteTexture() const { return mWhite; }
    // Where `texture` shows anything: cells of kInkCell x kInkCell texels, each true when a texel
    // in it or next to it has alpha above zero, so that no bilinear sample inside an empty cell
    // can see ink. Made when the texture is uploaded; empty for no texture.
    static constexpr int kInkCell = 8;
    struct Ink {
        int columns = 0, rows = 0;
        bool full = false;                // every cell has ink: nothing to leave out
        std::vector<std::uint8_t> cells;  // row by row from the top
        bool at(int column, int row) const {
            return cells[std::size_t(row) * std::size_t(columns) + std::size_t(column)] != 0;
        }
    };
    const Ink& ink(const std::shared_ptr<Texture>& texture);
    // The buffer every mesh reads its instances from (attributes 4..7 model, 8 tint).
    unsigned instanceBuffer() const { return mInstances; }
    // Frees what belonged to assets that no longer exist.
    void collect();
    // Why textures drew white since the last call: each unreadable image is told of once, with
    // its file and the reason, as its upload is the first time its pixels are decoded.
    std::vector<std::string> takeProblems();

private:
    struct MeshEntry {
        std::weak_ptr<Mesh> owner;
        std::size_t vertices = 0, indices = 0;
        GpuMesh gpu;
    };
    struct TextureEntry {
        std::weak_ptr<Texture> owner;
        int width = 0, height = 0;
        unsigned id = 0;
        bool unreadable = false;  // its pixels could not be had: drawn white
        Ink ink;
    };
    void upload(const Mesh& m, GpuMesh& g) const;
    std::unordered_map<const Mesh*, MeshEntry> mMeshes;
    std::unordered_map<const Texture*, TextureEntry> mTextures[2];
    std::vector<std::uint8_t> mLevel[2];  // mipmap levels being made, kept for their memory
    std::vector<std::string> mProblems;
    unsigned mWhite = 0;
    unsigned mInstances = 0;
};

}  // namespace engine::gl
