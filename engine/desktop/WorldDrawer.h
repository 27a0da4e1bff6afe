// Draws a gathered scene: sky, opaque meshes, then transparent meshes and billboards back to front.
#pragma once

#include <string>
#include <vector>

#include "engine/desktop/GlProgram.h"
#include "engine/desktop/GpuCache.h"
#include "engine/desktop/ParticleSimulator.h"
#include "engine/desktop/SceneView.h"

namespace engine {
class Engine;
}

namespace engine::desktop {

class FontCache;

// Looks by Material::shader; anything else draws as "lit".
enum Look : int {
    kLookLit = 0,
    kLookUnlit,
    kLookWater,
    kLookFoam,
    kLookSand,
    kLookChecker,
    kLookGold,
    kLookCount
};
Look lookOf(const std::string& shader);

// The bending the world shaders apply, as read from the engine's global shader values.
struct Curvature {
    float strength = 0.0f;
    Vec3 origin{0.0f};
    float flatThreshold = 0.0f;
};
Curvature readCurvature(Engine& engine);

class WorldDrawer {
public:
    WorldDrawer() = default;
    ~WorldDrawer();
    WorldDrawer(const WorldDrawer&) = delete;
    WorldDrawer& operator=(const WorldDrawer&) = delete;

    bool init(const std::string& shaderVersion, std::string& error);
    // Draws into the bound framebuffer (viewport already set, `aspect` = its width / height).
    void draw(const SceneView& view, const Curvature& bend, double time, float aspect,
              GpuCache& gpu, FontCache& fonts, ParticleSimulator& particles);

private:
    struct BillboardVertex {
        float pos[3];
        float uv[2];
        float color[4];
    };
    struct Transparent {
        float depth = 0.0f;
        int kind = 0;  // 0 mesh, 1 sprite, 2 label, 3 effect
        int index = 0;
    };
    void drawSky(const ViewCamera& cam);
    void setWorldUniforms(GlProgram& p, const SceneView& view, const Curvature& bend, double time);
    struct MeshDraw {
        const GpuMesh* mesh = nullptr;
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
        int look = 0;
        unsigned texture = 0;
        bool mirrored = false;  // the model matrix turns the winding around
        GpuInstance instance{};
    };
    struct Batch {
        const GpuMesh* mesh = nullptr;
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
        int look = 0;
        unsigned texture = 0;
        bool mirrored = false;
        std::vector<GpuInstance> instances;
    };
    bool prepare(const MeshItem& item, GpuCache& gpu, MeshDraw& out) const;
    void useLook(int look);
    // Draws indices [firstIndex, firstIndex + indexCount) of `mesh` once per instance.
    void drawInstances(const GpuMesh& mesh, std::uint32_t firstIndex, std::uint32_t indexCount,
                       int look, unsigned texture, bool mirrored,
                       const std::vector<GpuInstance>& instances, GpuCache& gpu);
    void drawSprite(const SpriteItem& s, const SceneView& view, GpuCache& gpu);
    void drawLabel(const LabelItem& l, const SceneView& view, FontCache& fonts);
    void drawEffect(const EffectItem& e, const SceneView& view, ParticleSimulator& particles);
    void quad(const Vec3& center, const Vec3& right, const Vec3& up, const Vec4& uv,
              const Vec4& color);
    void flushBillboards(int mode, unsigned texture);

    GlProgram mWorld[kLookCount];  // one program per look
    GlProgram mBillboard, mSky;
    unsigned mSkyVao = 0;
    unsigned mBbVao = 0, mBbVbo = 0;
    std::vector<BillboardVertex> mBbVerts;
    std::vector<ParticleSprite> mSprites;
    std::vector<Batch> mBatches;  // kept between frames for their memory
    std::vector<GpuInstance> mSingle;
    int mBoundLook = -1;  // world program in use, -1 for none
    Vec3 mFogColor{1.0f};
    float mFogDensity = 0.0f;
};

}  // namespace engine::desktop
