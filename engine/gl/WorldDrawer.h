// Draws a gathered scene: sky, opaque meshes, then transparent meshes and billboards back to front.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/gl/FontCache.h"
#include "engine/gl/GlProgram.h"
#include "engine/gl/GpuCache.h"
#include "engine/gl/ParticleSimulator.h"
#include "engine/gl/PassClock.h"
#include "engine/gl/SceneView.h"
#include "engine/gl/Shaders.h"
#include "engine/render/LabelStack.h"
#include "engine/render/Primitives.h"

namespace engine {
class Engine;
class Material;
class ShaderGlobals;
}  // namespace engine

namespace engine::gl {

// The world programs: one per name a material gives (Material::shader), built on first use from
// the shader library. A name without a working program draws with the default one. A program
// with switches (ProgramSwitch) is built with the parts the scene's global values ask for and
// rebuilt in its place when they ask for others (a stage of another look): one program per
// name stays resident, and its index does not change.
class WorldPrograms {
public:
    // Builds the default program; false with the reason.
    bool init(const ShaderLibrary& library, const std::string& version, std::string& error);
    // The index of program `name` (0 is the default).
    int indexOf(const std::string& name);
    GlProgram& at(int index) { return *mPrograms[std::size_t(index)]; }
    const std::string& nameOf(int index) const { return mNames[std::size_t(index)]; }
    int count() const { return int(mPrograms.size()); }
    // Programs that could not be built since the last call, each with its reason, once.
    std::vector<std::string> takeProblems();
    // The indices of every program of the library a material could name, built now.
    const std::vector<int>& buildAll();
    // The global values the switches read from now on (a frame's). A program whose switches
    // they turn otherwise is rebuilt at its first indexOf after this, so only when it is drawn.
    void follow(const ShaderGlobals* globals) {
        mGlobals = globals;
        ++mStamp;
    }
    // The switches program `index` was last built with, a bit per ProgramSwitch in order.
    unsigned switchesOf(int index) const { return mMasks[std::size_t(index)]; }

private:
    const ShaderLibrary* mLibrary = nullptr;
    std::string mVersion;
    std::vector<std::unique_ptr<GlProgram>> mPrograms;
    std::vector<std::string> mNames;  // by index
    // By index: the sources of programs with switches (kept to rebuild them), and the switches
    // each was built with.
    std::vector<ProgramSource> mSources;
    std::vector<unsigned> mMasks;
    const ShaderGlobals* mGlobals = nullptr;
    int mStamp = 0;
    std::vector<int> mChecked;  // by index: the stamp its switches were last checked at
    void refresh(std::size_t index);
    unsigned maskOf(const std::vector<ProgramSwitch>& switches) const;
    bool build(GlProgram& into, const ProgramSource& src, unsigned mask, std::string& error) const;
    std::map<std::string, int, std::less<>> mIndex;
    std::vector<std::string> mProblems;
    std::vector<int> mAll;
};

class WorldDrawer {
public:
    WorldDrawer() = default;
    ~WorldDrawer();
    WorldDrawer(const WorldDrawer&) = delete;
    WorldDrawer& operator=(const WorldDrawer&) = delete;

    bool init(const ShaderLibrary& library, const std::string& shaderVersion, std::string& error);
    // Draws into the bound framebuffer (viewport already set, `aspect` = its width / height), in
    // three passes: opaque meshes, the sky where they left it showing, then transparent meshes
    // and billboards back to front. Every program sees the scene's global shader values
    // (`globals`, may be null) as uniforms of the same names.
    void draw(const SceneView& view, const ShaderGlobals* globals, double time, float aspect,
              GpuCache& gpu, FontCache& fonts, ParticleSimulator& particles);
    // Builds every program of the library and draws with each once in the state of each pass,
    // touching no pixel of the bound framebuffer, so that no program or driver variant of one
    // is first compiled in the middle of a race.
    void warmUp(GpuCache& gpu);
    // Programs that could not be built since the last call (see WorldPrograms::takeProblems).
    std::vector<std::string> takeProblems() { return mPrograms.takeProblems(); }
    int drawCalls() const { return mDrawCalls; }       // of the last draw()
    long meshTriangles() const { return mTriangles; }  // of the meshes the last draw() sent
    // Books each part of the draws that follow to `clock` (opaque meshes by program, sky, each
    // kind of transparent item), waiting for the GPU after each; null for none.
    void setPassClock(PassClock* clock) { mClock = clock; }

private:
    struct BillboardVertex {
        float pos[3];
        float uv[2];
        float color[4];
    };
    // What a transparent draw is.
    enum class Kind { Mesh, Sprite, Label, Effect };
    // How the billboard program colours its quads: the values of its uMode.
    enum class BillboardMode { Sprite = 0, Text = 1, Particle = 2 };
    struct Transparent {
        float depth = 0.0f;
        Kind kind = Kind::Mesh;
        int index = 0;
        int order = 0;  // when it was added, for equal depths
    };
    struct MeshDraw {
        const GpuMesh* mesh = nullptr;
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
        int program = 0;
        unsigned texture = 0;
        bool mirrored = false;             // the model matrix turns the winding around
        const Material* params = nullptr;  // the material, when it has values of its own
        GpuInstance instance{};
    };
    // What opaque draws must share to go out as one instanced batch, in the order batches go.
    using BatchKey = std::tuple<int, const GpuMesh*, std::uint32_t, std::uint32_t, unsigned, bool,
                                const Material*>;
    struct Opaque {
        BatchKey key;
        std::size_t draw = 0;  // into mDraws
        bool operator<(const Opaque& o) const {
            return std::tie(key, draw) < std::tie(o.key, o.draw);
        }
    };
    struct Frame {
        const SceneView* view = nullptr;
        const ShaderGlobals* globals = nullptr;
        double time = 0.0;
        Mat4 viewProj{1.0f};
        // The four sides of the view (x, y, z, w with x·p + w >= 0 inside) and the world's bend
        // (assets/shaders/bend.glsl), for leaving out what cannot reach the screen.
        Vec4 sides[4]{};
        float bendStrength = 0.0f, bendFlat = 0.0f, bendOriginZ = 0.0f;
        // Pixels on the screen per world unit across the view at a depth of one unit.
        float pixelsPerUnit = 0.0f;
    };
    // The round built-in shapes, each with its coarser levels (engine/render/Primitives.h),
    // and the size of its finest, by which a mesh is known to be that shape unchanged.
    struct RoundShape {
        std::string name;
        std::size_t vertices = 0, indices = 0;
        std::shared_ptr<Mesh> levels[kBuiltinDetailLevels];
    };
    std::vector<RoundShape> mRound;
    // A round built-in shape drawn whole goes out at the coarsest level whose facets stay a
    // couple of pixels wide or less on the screen (kFacetPixels), the finest level otherwise.
    void coarsen(const Frame& f, const MeshItem& m, GpuCache& gpu, MeshDraw& d) const;
    // Whether a mesh's bounds, bent as the world shader bends them, may reach the screen.
    static bool mayShow(const Frame& f, const MeshItem& m);
    static void frameBounds(Frame& f);
    // The fixed state of the opaque and of the transparent passes.
    static void opaqueState();
    static void transparentState();
    // The three passes of draw().
    void drawOpaque(Frame& f, GpuCache& gpu);
    void drawSky();
    // Sky, fog and light of the frame: the scene's atmosphere when one was set, else from the
    // camera's background and the gathered light.
    void chooseAir(const SceneView& view, const ShaderGlobals* globals);
    void drawTransparent(Frame& f, GpuCache& gpu, FontCache& fonts, ParticleSimulator& particles);

    void addLater(float depth, Kind kind, std::size_t index);
    void setFrameUniforms(GlProgram& p, const Frame& f);
    bool prepare(const MeshItem& item, GpuCache& gpu, MeshDraw& out);
    void useProgram(int program);
    // Draws indices [firstIndex, firstIndex + indexCount) of `d.mesh` once per instance.
    void drawInstances(const MeshDraw& d, const std::vector<GpuInstance>& instances, GpuCache& gpu);
    void drawSprite(const SpriteItem& s, std::size_t index, const SceneView& view, GpuCache& gpu);
    void drawLabel(const LabelItem& l, std::size_t index, const SceneView& view, FontCache& fonts);
    // A billboard as it is drawn: its centre and half extents along the camera's right and up
    // (for a label, of its laid-out block, which is left in mBlock, and the world units per
    // layout pixel in k).
    struct Extent {
        Vec3 center{0.0f}, right{0.0f}, up{0.0f};
        float k = 0.0f;
        bool shown = false;
    };
    Extent spriteExtent(const SpriteItem& s, const SceneView& view) const;
    Extent labelExtent(const LabelItem& l, const SceneView& view, FontCache& fonts);
    // The lift (in screen heights, normalised -1..1) of each billboard kept on the screen, so
    // that no racer's labels cover another's; see engine/render/LabelStack.h.
    void stackKeptLabels(const SceneView& view, FontCache& fonts);
    void drawEffect(const EffectItem& e, const SceneView& view, ParticleSimulator& particles);
    // Where a billboard centred at `center`, reaching halfRight and halfUp from it, must stand
    // to lie wholly inside the screen, as seen this frame: slid sideways always, up or down
    // only when its centre is on the screen.
    // `lift` moves it up the screen first, in normalised device units.
    Vec3 keptOnScreen(const Vec3& center, const Vec3& halfRight, const Vec3& halfUp,
                      float lift = 0.0f) const;
    // The factor that brings a billboard reaching halfUp above and below `center` down to
    // `maxShare` of the screen's height (1 when it is smaller, or for no limit).
    float screenShrink(const Vec3& center, const Vec3& halfUp, float maxShare) const;
    void quad(const Vec3& center, const Vec3& right, const Vec3& up, const Vec4& uv,
              const Vec4& color);
    // The quads that follow draw in `mode` from `texture`; what waits in another is sent first.
    void billboards(BillboardMode mode, unsigned texture);
    void flushBillboards();

    WorldPrograms mPrograms;
    std::vector<int> mProgramFrame;  // per program: the frame its uniforms were last set for
    // Per program: when a frame first drew with it. Opaque batches go out in this order, which
    // decides what shows where two surfaces lie in the same plane, so it must not follow the
    // order programs happen to be built in.
    std::vector<int> mProgramRank;
    int mFrameNumber = 0;
    int mDrawCalls = 0;
    long mTriangles = 0;
    Frame* mFrame = nullptr;  // during draw()
    PassClock* mClock = nullptr;
    std::string mClockName;
    GlProgram mBillboard, mSky;
    unsigned mSkyVao = 0;
    unsigned mBbVao = 0, mBbVbo = 0;
    std::vector<BillboardVertex> mBbVerts;  // waiting to be drawn in mBbMode from mBbTexture
    BillboardMode mBbMode = BillboardMode::Sprite;
    unsigned mBbTexture = 0;
    std::vector<ParticleSprite> mSprites;
    // The lists of one frame, kept between frames for their memory.
    std::vector<MeshDraw> mDraws;
    std::vector<Opaque> mOpaque;
    std::vector<GpuInstance> mInstances;
    std::vector<Transparent> mLater;
    std::vector<EmitterState> mEmitters;
    std::vector<GpuInstance> mSingle;
    TextBlock mBlock;                            // the label being drawn
    std::vector<float> mSpriteLift, mLabelLift;  // from stackKeptLabels, by item index
    // stackKeptLabels' lists: the racers' boxes, each kept item with its box, the groups met.
    struct StackMember {
        bool label;
        std::size_t index;
        std::size_t box;
    };
    std::vector<LabelBox> mStackBoxes;
    std::vector<StackMember> mStackMembers;
    std::vector<std::pair<std::uint64_t, std::size_t>> mStackGroups;
    std::vector<float> mStackLift;
    LabelStackWork mStackWork;
    int mBoundProgram = -1;  // world program in use, -1 for none
    Vec3 mFogColor{1.0f};
    float mFogDensity = 0.0f;
    Vec3 mHorizon{1.0f}, mZenith{1.0f};
    ViewLight mLight;
};

}  // namespace engine::gl
