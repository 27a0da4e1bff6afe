// The 3D pass. Meshes keep their vertex data on the GPU; billboards are rebuilt every frame.
#include "engine/gl/WorldDrawer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/gl/FontCache.h"
#include "engine/gl/Gl.h"
#include "engine/gl/GpuCache.h"
#include "engine/gl/Shaders.h"
#include "engine/render/LabelStack.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderers.h"
#include "engine/render/ShaderGlobals.h"

namespace engine::gl {

namespace {

constexpr float kLabelBakeSize = 64.0f;  // pixels a 3D text line is rendered at
constexpr float kLabelRim = 0.06f;       // the reach of a label's dark rim, in line heights
// The widest a facet of a coarser level of a round shape may be on the screen, in pixels: a
// shape that small shows as a shaded blob whose facets the eye does not tell apart.
constexpr float kFacetPixels = 2.5f;

// For a background of (0.4, 0.6, 1.0) the horizon is a paler (0.61, 0.74, 1.0) and the zenith a
// deeper (0.28, 0.51, 1.0).
Vec3 horizonOf(const Vec4& bg) { return glm::mix(Vec3(bg), Vec3(1.0f), 0.35f); }
Vec3 zenithOf(const Vec4& bg) { return Vec3(bg) * Vec3(0.7f, 0.85f, 1.0f); }

}  // namespace

bool WorldPrograms::init(const ShaderLibrary& library, const std::string& version,
                         std::string& error) {
    mLibrary = &library;
    mVersion = version;
    mPrograms.clear();
    mNames.clear();
    mSources.clear();
    mMasks.clear();
    mChecked.clear();
    mIndex.clear();
    ProgramSource src;
    auto p = std::make_unique<GlProgram>();
    if (!library.load(Material::kDefaultShader, src, error)) return false;
    const unsigned mask = maskOf(src.switches);
    if (!build(*p, src, mask, error)) {
        error = std::string("program \"") + Material::kDefaultShader + "\": " + error;
        return false;
    }
    mPrograms.push_back(std::move(p));
    mNames.assign(1, Material::kDefaultShader);
    mMasks.assign(1, mask);
    mChecked.assign(1, mStamp);
    if (src.switches.empty()) src = {};
    mSources.push_back(std::move(src));
    mIndex.emplace(Material::kDefaultShader, 0);
    return true;
}

unsigned WorldPrograms::maskOf(const std::vector<ProgramSwitch>& switches) const {
    unsigned mask = 0;
    for (std::size_t k = 0; k < switches.size(); ++k) {
        const ProgramSwitch& sw = switches[k];
        bool on = sw.whenUnset;
        if (mGlobals)
            for (const auto& [id, v] : mGlobals->vectors())
                if (mGlobals->propertyName(id) == sw.global) {
                    on = v[sw.component] != 0.0f;
                    break;
                }
        if (on) mask |= 1u << k;
    }
    return mask;
}

bool WorldPrograms::build(GlProgram& into, const ProgramSource& src, unsigned mask,
                          std::string& error) const {
    if (src.switches.empty()) return into.build(mVersion, src.vertex, src.fragment, error);
    std::string fragment;
    for (std::size_t k = 0; k < src.switches.size(); ++k)
        if (mask & (1u << k)) fragment += "#define " + src.switches[k].define + " 1\n";
    fragment += src.fragment;
    return into.build(mVersion, src.vertex, fragment, error);
}

int WorldPrograms::indexOf(const std::string& name) {
    if (auto it = mIndex.find(name); it != mIndex.end()) {
        const std::size_t i = std::size_t(it->second);
        if (mChecked[i] != mStamp && !mSources[i].switches.empty()) refresh(i);
        return it->second;
    }
    int index = 0;
    ProgramSource src;
    std::string error;
    auto p = std::make_unique<GlProgram>();
    unsigned mask = 0;
    if (mLibrary && mLibrary->load(name, src, error) &&
        build(*p, src, mask = maskOf(src.switches), error)) {
        index = int(mPrograms.size());
        mPrograms.push_back(std::move(p));
        mNames.push_back(name);
        mMasks.push_back(mask);
        mChecked.push_back(mStamp);
        if (src.switches.empty()) src = {};
        mSources.push_back(std::move(src));
    } else {
        mProblems.push_back("program \"" + name + "\" draws as \"" + Material::kDefaultShader +
                            "\": " + error);
    }
    mIndex.emplace(name, index);
    return index;
}

void WorldPrograms::refresh(std::size_t i) {
    mChecked[i] = mStamp;
    const ProgramSource& src = mSources[i];
    const unsigned mask = maskOf(src.switches);
    if (mask == mMasks[i]) return;
    // Tried once per change: a variant that does not build leaves the one before drawing.
    mMasks[i] = mask;
    auto p = std::make_unique<GlProgram>();
    std::string error;
    if (!build(*p, src, mask, error)) {
        mProblems.push_back("program \"" + mNames[i] + "\" keeps the parts it had: " + error);
        return;
    }
    // Same index, so the caller's per-program records stay; it sets uniforms on first use in
    // a frame, and a rebuild happens only at a program's first use in one.
    mPrograms[i] = std::move(p);
}

// Hands over the messages and leaves the list empty, so each is passed on once.
std::vector<std::string> WorldPrograms::takeProblems() { return std::exchange(mProblems, {}); }

// Gathers the list on the first call and returns the same one afterwards. A program that fails to
// build contributes index 0 again.
const std::vector<int>& WorldPrograms::buildAll() {
    if (mAll.empty() && mLibrary) {
        mAll.push_back(0);
        for (const std::string& name : mLibrary->programNames())
            if (!isRendererProgram(name) && name != Material::kDefaultShader)
                mAll.push_back(indexOf(name));
    }
    return mAll;
}

WorldDrawer::~WorldDrawer() {
    if (mSkyVao) glDeleteVertexArrays(1, &mSkyVao);
    if (mBbVbo) glDeleteBuffers(1, &mBbVbo);
    if (mBbVao) glDeleteVertexArrays(1, &mBbVao);
}

bool WorldDrawer::init(const ShaderLibrary& library, const std::string& version,
                       std::string& error) {
    if (!mPrograms.init(library, version, error)) return false;
    mProgramRank.assign(1, 0);  // the default program is built first and leads
    ProgramSource billboard, sky;
    if (!library.load(kBillboardProgram, billboard, error) ||
        !library.load(kSkyProgram, sky, error))
        return false;
    if (!mBillboard.build(version, billboard.vertex, billboard.fragment, error) ||
        !mSky.build(version, sky.vertex, sky.fragment, error)) {
        return false;
    }
    mRound.clear();
    for (const std::string_view name : kRoundBuiltins) {
        RoundShape& r = mRound.emplace_back();
        r.name = std::string(name);
        for (int level = 0; level < kBuiltinDetailLevels; ++level)
            r.levels[level] = makeBuiltinMesh(name, level);
        r.vertices = r.levels[0]->positions.size();
        r.indices = r.levels[0]->indices.size();
    }
    glGenVertexArrays(1, &mSkyVao);
    glGenVertexArrays(1, &mBbVao);
    glGenBuffers(1, &mBbVbo);
    glBindVertexArray(mBbVao);
    glBindBuffer(GL_ARRAY_BUFFER, mBbVbo);
    const auto attr = [](Attribute a, int n, std::size_t offset) {
        glEnableVertexAttribArray(slot(a));
        glVertexAttribPointer(slot(a), n, GL_FLOAT, GL_FALSE, sizeof(BillboardVertex),
                              reinterpret_cast<void*>(offset));
    };
    attr(Attribute::Position, 3, offsetof(BillboardVertex, pos));
    attr(Attribute::Uv, 2, offsetof(BillboardVertex, uv));
    attr(Attribute::Color, 4, offsetof(BillboardVertex, color));
    glBindVertexArray(0);
    return true;
}

// Sets each state it needs outright, since the sky, the transparent pass and other drawers leave
// different ones behind.
void WorldDrawer::opaqueState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Depth testing is left as it was, so it must already be on. Depth writes go off so that a
// see-through surface does not hide what is drawn after it.
void WorldDrawer::transparentState() {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
}

void WorldDrawer::warmUp(GpuCache& gpu) {
    // One triangle whose instance matrix is all zeros: every corner lands on the same point,
    // so the draws reach the rasteriser's set-up (where a software one compiles its code for
    // the state) and cover no pixel.
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {Vec3(0.0f), Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f)};
    mesh->uvs = {Vec2(0.0f), Vec2(1.0f, 0.0f), Vec2(0.0f, 1.0f)};
    mesh->indices = {0, 1, 2};
    MeshDraw d;
    d.mesh = gpu.mesh(mesh);
    if (!d.mesh) return;
    d.indexCount = 3;
    d.texture = gpu.whiteTexture();
    mSingle.assign(1, d.instance);
    const std::vector<int>& programs = mPrograms.buildAll();
    mBoundProgram = -1;
    opaqueState();
    for (int p : programs) {
        d.program = p;
        drawInstances(d, mSingle, gpu);
    }
    transparentState();
    for (int p : programs) {
        d.program = p;
        drawInstances(d, mSingle, gpu);
    }
    mBillboard.use();
    billboards(BillboardMode::Sprite, gpu.whiteTexture());
    quad(Vec3(0.0f), Vec3(0.0f), Vec3(0.0f), Vec4(0, 0, 1, 1), Vec4(0.0f));
    flushBillboards();
    mBoundProgram = -1;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

void WorldDrawer::drawSky() {
    // Drawn after the opaque world at the far plane, so only uncovered pixels are shaded.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    mSky.use();
    mSky.set("uHorizon", mHorizon);
    mSky.set("uZenith", mZenith);
    glBindVertexArray(mSkyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++mDrawCalls;
    mBoundProgram = -1;
}

// Uniform values stay with a program object, so a program that returns later in the same frame is
// bound again but not refilled. The stored frame number tells whether this frame's values have
// reached it.
void WorldDrawer::useProgram(int program) {
    if (program == mBoundProgram) return;
    GlProgram& p = mPrograms.at(program);
    p.use();
    mBoundProgram = program;
    // A program first used this frame (perhaps built just now) gets the frame's values.
    if (mProgramFrame.size() < std::size_t(mPrograms.count()))
        mProgramFrame.resize(std::size_t(mPrograms.count()), -1);
    if (mFrame && mProgramFrame[std::size_t(program)] != mFrameNumber) {
        mProgramFrame[std::size_t(program)] = mFrameNumber;
        setFrameUniforms(p, *mFrame);
    }
}

void WorldDrawer::setFrameUniforms(GlProgram& p, const Frame& f) {
    const SceneView& view = *f.view;
    const double time = f.time;
    p.set("uViewProj", f.viewProj);
    p.set("uCameraPos", view.camera.position);
    // The scene's global values reach every shader under their own names.
    if (f.globals) {
        for (const auto& [id, v] : f.globals->floats())
            p.set(f.globals->propertyName(id).c_str(), v);
        for (const auto& [id, v] : f.globals->vectors())
            p.set(f.globals->propertyName(id).c_str(), v);
    }
    p.set("uFogColor", mFogColor);
    p.set("uFogDensity", mFogDensity);
    p.set("uLightDir", mLight.towardsLight);
    p.set("uLightColor", mLight.color);
    p.set("uAmbient", mLight.ambient);
    // Wrapped so time-driven patterns keep their precision in a long session.
    p.set("uTime", float(std::fmod(time, 3600.0)));
    p.set("uTexture", 0);
}

// Fills `out` with all that drawInstances() needs. False means the mesh has no GPU copy to draw,
// and the item is skipped.
bool WorldDrawer::prepare(const MeshItem& item, GpuCache& gpu, MeshDraw& out) {
    out.mesh = gpu.mesh(item.mesh);
    if (!out.mesh) return false;
    out.firstIndex = item.firstIndex;
    out.indexCount = item.indexCount;
    const Material* m = item.material.get();
    out.program = m ? mPrograms.indexOf(m->shader) : 0;
    if (mProgramRank.size() <= std::size_t(out.program))
        mProgramRank.resize(std::size_t(out.program) + 1, -1);
    // A newly met program is ranked after all earlier ones. The loop also passes over the slot
    // being filled, which lifts the rank once more: {0, -1} gives the new program 2, not 1. Gaps
    // do no harm, as ranks are compared for order only.
    if (int& rank = mProgramRank[std::size_t(out.program)]; rank < 0) {
        rank = 0;
        for (int r : mProgramRank) rank = std::max(rank, r + 1);
    }
    // Stays null for a material without values of its own, so that different plain materials can
    // share a batch.
    out.params = m && (!m->floats.empty() || !m->vectors.empty()) ? m : nullptr;
    // A mesh without texture coordinates ignores its material's texture, which also keeps that
    // texture from splitting batches.
    out.texture = gpu.texture(m && out.mesh->hasUvs ? m->texture : nullptr, true);
    const Vec4 color = m ? m->color : Vec4(0.8f, 0.8f, 0.8f, 1.0f);
    // A scale of (-1, 1, 1) has determinant -1: it reverses the winding of each triangle, which
    // drawInstances() has to make up for.
    out.mirrored = glm::determinant(glm::mat3(item.model)) < 0.0f;
    const float* model = &item.model[0][0];
    std::copy(model, model + 16, out.instance.model);
    out.instance.tint[0] = color.r, out.instance.tint[1] = color.g;
    out.instance.tint[2] = color.b, out.instance.tint[3] = color.a;
    return true;
}

void WorldDrawer::drawInstances(const MeshDraw& d, const std::vector<GpuInstance>& instances,
                                GpuCache& gpu) {
    if (instances.empty()) return;
    const GpuMesh& mesh = *d.mesh;
    // The GPU copy holds every index; a part never reaches past them.
    const std::uint32_t total = static_cast<std::uint32_t>(mesh.indexCount);
    const std::uint32_t firstIndex = d.firstIndex;
    if (firstIndex >= total) return;
    const std::uint32_t indexCount = std::min(d.indexCount, total - firstIndex);
    const bool mirrored = d.mirrored;
    useProgram(d.program);
    if (d.params) {
        // A material's own values, by name, for its program to read.
        GlProgram& p = mPrograms.at(d.program);
        for (const auto& [name, v] : d.params->floats) p.set(name.c_str(), v);
        for (const auto& [name, v] : d.params->vectors) p.set(name.c_str(), v);
    }
    // Faces wound as the Mesh contract says turn clockwise on screen once z is mirrored into
    // GL's frame; a mirroring model matrix or an inside-out mesh turns them back.
    if (mesh.hidden == HiddenFaces::None) {
        glDisable(GL_CULL_FACE);
    } else {
        const bool clockwise = (mesh.hidden == HiddenFaces::Inward) != mirrored;
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(clockwise ? GL_CW : GL_CCW);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.texture);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.instanceBuffer());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(GpuInstance)),
                 instances.data(), GL_STREAM_DRAW);
    glBindVertexArray(mesh.vao);
    glDrawElementsInstanced(
        GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(std::uintptr_t(firstIndex) * sizeof(std::uint32_t)),
        GLsizei(instances.size()));
    ++mDrawCalls;
    mTriangles += long(indexCount / 3) * long(instances.size());
}

// `r` and `u` are half extents, so the corners lie at c plus or minus each. The first corner is
// the top left and takes (u0, v0).
void WorldDrawer::quad(const Vec3& c, const Vec3& r, const Vec3& u, const Vec4& uv,
                       const Vec4& color) {
    // uv = (u0, v0 at the top, u1, v1 at the bottom)
    const Vec3 p[4] = {c - r + u, c + r + u, c + r - u, c - r - u};
    const Vec2 t[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    constexpr int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) {
        BillboardVertex v{};
        v.pos[0] = p[i].x, v.pos[1] = p[i].y, v.pos[2] = p[i].z;
        v.uv[0] = t[i].x, v.uv[1] = t[i].y;
        v.color[0] = color.r, v.color[1] = color.g, v.color[2] = color.b, v.color[3] = color.a;
        mBbVerts.push_back(v);
    }
}

void WorldDrawer::billboards(BillboardMode mode, unsigned texture) {
    if (!mBbVerts.empty() && (mode != mBbMode || texture != mBbTexture)) flushBillboards();
    mBbMode = mode;
    mBbTexture = texture;
}

void WorldDrawer::flushBillboards() {
    if (mBbVerts.empty()) return;
    mBillboard.set("uMode", int(mBbMode));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mBbTexture);
    glBindVertexArray(mBbVao);
    glBindBuffer(GL_ARRAY_BUFFER, mBbVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mBbVerts.size() * sizeof(BillboardVertex)),
                 mBbVerts.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(mBbVerts.size()));
    ++mDrawCalls;
    mBbVerts.clear();
}

WorldDrawer::Extent WorldDrawer::spriteExtent(const SpriteItem& s, const SceneView& view) const {
    const SpriteRenderer& sr = *s.sprite;
    const bool bb = sr.billboard;
    Extent e;
    e.center = s.position;
    e.right = (bb ? view.camera.right() : s.right) * (0.5f * sr.size.x * s.scale.x);
    e.up = (bb ? view.camera.up() : s.up) * (0.5f * sr.size.y * s.scale.y);
    if (bb) {
        const float f = screenShrink(s.position, e.up, sr.maxScreenHeight);
        e.right *= f;
        e.up *= f;
    }
    e.shown = true;
    return e;
}

WorldDrawer::Extent WorldDrawer::labelExtent(const LabelItem& l, const SceneView& view,
                                             FontCache& fonts) {
    const TextLabel& t = *l.label;
    TextBlock& block = mBlock;
    const TextRim rim{kLabelRim * fonts.lineHeight(FontFace::Bold, kLabelBakeSize), 8, 0.9f};
    fonts.layout(t.text, FontFace::Bold, kLabelBakeSize, 0.0f, block, rim);
    Extent e;
    if (block.glyphs.empty() || block.lineHeight <= 0.0f) return e;
    const Vec3 right = t.billboard ? view.camera.right() : l.right;
    const Vec3 up = t.billboard ? view.camera.up() : l.up;
    float lineWorld = t.fontSize * l.scale;
    if (t.billboard)
        lineWorld *= screenShrink(l.position, up * (0.5f * lineWorld), t.maxScreenHeight);
    e.k = lineWorld / block.lineHeight;  // world units per layout pixel
    e.center = l.position;
    e.right = right * (0.5f * block.width * e.k);
    e.up = up * (0.5f * block.height * e.k);
    e.shown = true;
    return e;
}

void WorldDrawer::stackKeptLabels(const SceneView& view, FontCache& fonts) {
    mSpriteLift.assign(view.sprites.size(), 0.0f);
    mLabelLift.assign(view.labels.size(), 0.0f);
    if (!mFrame) return;
    const Mat4& vp = mFrame->viewProj;
    const Vec3 fwd = view.camera.forward();
    // One box per racer: the union of its name, flag and rank as they would be kept on the
    // screen. Items on no body stand alone.
    mStackBoxes.clear();
    mStackMembers.clear();
    mStackGroups.clear();
    const auto add = [&](std::uint64_t group, const Extent& e, bool onTop, bool label,
                         std::size_t index) {
        const Vec4 clip = vp * Vec4(e.center, 1.0f);
        if (clip.w <= 1e-3f) return;
        const Vec3 at = keptOnScreen(e.center, e.right, e.up);
        const Vec4 c = vp * Vec4(at, 1.0f);
        const float hx = std::abs((vp * Vec4(e.right, 0.0f)).x) / c.w;
        const float hy = std::abs((vp * Vec4(e.up, 0.0f)).y) / c.w;
        const float x = c.x / c.w, y = c.y / c.w;
        const LabelBox box{
            x - hx, y - hy, x + hx, y + hy, glm::dot(e.center - view.camera.position, fwd), onTop};
        // A frame has a few racers: a walk of the groups met so far beats a map's nodes.
        const auto found = group ? std::find_if(mStackGroups.begin(), mStackGroups.end(),
                                                [&](const auto& g) { return g.first == group; })
                                 : mStackGroups.end();
        if (found == mStackGroups.end()) {
            if (group) mStackGroups.emplace_back(group, mStackBoxes.size());
            mStackMembers.push_back({label, index, mStackBoxes.size()});
            mStackBoxes.push_back(box);
            return;
        }
        LabelBox& u = mStackBoxes[found->second];
        u.x0 = std::min(u.x0, box.x0);
        u.y0 = std::min(u.y0, box.y0);
        u.x1 = std::max(u.x1, box.x1);
        u.y1 = std::max(u.y1, box.y1);
        u.depth = std::min(u.depth, box.depth);
        u.onTop = u.onTop || onTop;
        mStackMembers.push_back({label, index, found->second});
    };
    for (std::size_t i = 0; i < view.sprites.size(); ++i) {
        const SpriteItem& s = view.sprites[i];
        if (s.sprite->billboard && s.sprite->keepOnScreen)
            add(s.group, spriteExtent(s, view), s.sprite->onTop, false, i);
    }
    for (std::size_t i = 0; i < view.labels.size(); ++i) {
        const LabelItem& l = view.labels[i];
        if (!l.label->billboard || !l.label->keepOnScreen) continue;
        const Extent e = labelExtent(l, view, fonts);
        if (e.shown) add(l.group, e, l.label->onTop, true, i);
    }
    stackLabels(mStackBoxes, mStackLift, mStackWork);
    for (const StackMember& m : mStackMembers)
        (m.label ? mLabelLift : mSpriteLift)[m.index] = mStackLift[m.box];
}

void WorldDrawer::drawSprite(const SpriteItem& s, std::size_t index, const SceneView& view,
                             GpuCache& gpu) {
    const SpriteRenderer& sr = *s.sprite;
    const Extent e = spriteExtent(s, view);
    Vec4 uv(0, 0, 1, 1);
    unsigned tex = gpu.whiteTexture();
    if (sr.sprite) {
        uv = sr.sprite->rect;
        tex = gpu.texture(sr.sprite->texture, false);
    }
    billboards(BillboardMode::Sprite, tex);
    const float lift = index < mSpriteLift.size() ? mSpriteLift[index] : 0.0f;
    const Vec3 at =
        sr.billboard && sr.keepOnScreen ? keptOnScreen(e.center, e.right, e.up, lift) : e.center;
    quad(at, e.right, e.up, uv, sr.color);
}

void WorldDrawer::drawLabel(const LabelItem& l, std::size_t index, const SceneView& view,
                            FontCache& fonts) {
    const TextLabel& t = *l.label;
    const Extent e = labelExtent(l, view, fonts);
    if (!e.shown) return;
    const TextBlock& block = mBlock;
    const float k = e.k;
    const Vec3 right = t.billboard ? view.camera.right() : l.right;
    const Vec3 up = t.billboard ? view.camera.up() : l.up;
    const float lift = index < mLabelLift.size() ? mLabelLift[index] : 0.0f;
    const Vec3 position =
        t.billboard && t.keepOnScreen ? keptOnScreen(e.center, e.right, e.up, lift) : e.center;
    // A dark rim first keeps light text readable over light and dark backgrounds alike: the
    // letters' rims (FontCache::layout), then the letters.
    for (int pass = 0; pass < 2; ++pass) {
        const bool rim = pass == 0;
        const Vec4 color = rim ? Vec4(0.04f, 0.06f, 0.12f, t.color.a) : t.color;
        for (const PlacedGlyph& g : rim ? block.rims : block.glyphs) {
            billboards(BillboardMode::Text, fonts.pageTexture(g.page));
            const float lineShift = 0.5f * (block.width - block.lineWidths[std::size_t(g.line)]);
            const float cx = (0.5f * (g.x0 + g.x1) + lineShift - 0.5f * block.width) * k;
            const float cy = (0.5f * (g.y0 + g.y1) - 0.5f * block.height) * k;
            const Vec3 center = position + right * cx - up * cy;
            quad(center, right * (0.5f * (g.x1 - g.x0) * k), up * (0.5f * (g.y1 - g.y0) * k),
                 Vec4(g.u0, g.v0, g.u1, g.v1), color);
        }
    }
}

Vec3 WorldDrawer::keptOnScreen(const Vec3& center, const Vec3& halfRight, const Vec3& halfUp,
                               float lift) const {
    if (!mFrame) return center;
    const Mat4& vp = mFrame->viewProj;
    Vec4 clip = vp * Vec4(center, 1.0f);
    if (clip.w <= 1e-3f) return center;  // behind the camera: nothing to keep in view
    // Half the item's size in clip units; the camera's right and up move a point across the
    // screen without changing its depth, so w stays.
    const float hx = std::abs((vp * Vec4(halfRight, 0.0f)).x);
    const float hy = std::abs((vp * Vec4(halfUp, 0.0f)).y);
    const float margin = 0.02f * clip.w;  // a hair inside the edge
    Vec3 out = center;
    const float upLength = glm::length(halfUp);
    if (lift != 0.0f && upLength > 1e-6f && hy > 1e-6f) {
        out += halfUp / upLength * (lift * clip.w / (hy / upLength));
        clip.y += lift * clip.w;
    }
    const auto slide = [&](float v, float half, const Vec3& axis, float perUnit) {
        if (perUnit <= 1e-6f) return;
        const float limit = std::max(0.0f, clip.w - margin - half);
        const float kept = std::clamp(v, -limit, limit);
        out += axis * ((kept - v) / perUnit);
    };
    const float lx = glm::length(halfRight), ly = glm::length(halfUp);
    if (lx > 1e-6f) slide(clip.x, hx, halfRight / lx, hx / lx);
    // Up and down only while the centre is on the screen: what lies wholly above or below it
    // (a racer right under the camera) stays out of sight rather than piling up at the edge.
    if (ly > 1e-6f && std::abs(clip.y) <= clip.w) slide(clip.y, hy, halfUp / ly, hy / ly);
    return out;
}

float WorldDrawer::screenShrink(const Vec3& center, const Vec3& halfUp, float maxShare) const {
    if (!mFrame || maxShare <= 0.0f) return 1.0f;
    const Mat4& vp = mFrame->viewProj;
    const float w = (vp * Vec4(center, 1.0f)).w;
    if (w <= 1e-3f) return 1.0f;
    // Clip y runs -w..w over the screen's height, so the item's share is its clip height / 2w.
    const float share = std::abs((vp * Vec4(halfUp, 0.0f)).y) / w;
    return share > maxShare ? maxShare / share : 1.0f;
}

void WorldDrawer::drawEffect(const EffectItem& e, const SceneView& view,
                             ParticleSimulator& particles) {
    mSprites.clear();
    particles.sprites(e.id, mSprites);
    const Vec3 r = view.camera.right(), u = view.camera.up();
    if (!mSprites.empty()) billboards(BillboardMode::Particle, 0);
    for (const ParticleSprite& s : mSprites)
        quad(s.position, r * (0.5f * s.size), u * (0.5f * s.size), Vec4(0, 0, 1, 1), s.color);
}

void WorldDrawer::draw(const SceneView& view, const ShaderGlobals* globals, double time,
                       float aspect, GpuCache& gpu, FontCache& fonts,
                       ParticleSimulator& particles) {
    const ViewCamera& cam = view.camera;
    mDrawCalls = 0;
    mTriangles = 0;
    mPrograms.follow(globals);
    chooseAir(view, globals);
    if (!cam.found) {
        drawSky();
        return;
    }

    mEmitters.clear();
    for (const EffectItem& e : view.effects)
        mEmitters.push_back({e.id, e.effect, e.position, e.rotation});
    particles.update(mEmitters, time);
    mLater.clear();

    Frame frame;
    frame.view = &view;
    frame.globals = globals;
    frame.time = time;
    frame.viewProj = cam.viewProjection(aspect);
    frameBounds(frame);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The projection's vertical scale is the length of the view-projection's second row.
    const Mat4& vp = frame.viewProj;
    frame.pixelsPerUnit =
        0.5f * float(viewport[3]) * glm::length(Vec3(vp[0][1], vp[1][1], vp[2][1]));
    ++mFrameNumber;
    mFrame = &frame;
    struct Done {
        WorldDrawer& d;
        ~Done() { d.mFrame = nullptr; }
    } done{*this};

    drawOpaque(frame, gpu);
    glDisable(GL_CULL_FACE);
    drawSky();
    if (mClock) mClock->mark("sky");
    drawTransparent(frame, gpu, fonts, particles);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

void WorldDrawer::frameBounds(Frame& f) {
    const Mat4& m = f.viewProj;
    const auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    f.sides[0] = row(3) + row(0);
    f.sides[1] = row(3) - row(0);
    f.sides[2] = row(3) + row(1);
    f.sides[3] = row(3) - row(1);
    f.bendStrength = f.bendFlat = f.bendOriginZ = 0.0f;
    if (!f.globals) return;
    // The values the shaders read under these names (bend.glsl); unset ones read as zero there.
    for (const auto& [id, v] : f.globals->floats()) {
        const std::string& name = f.globals->propertyName(id);
        if (name == "_CurvatureStrength") f.bendStrength = v;
        if (name == "_FlatThreshold") f.bendFlat = v;
    }
    for (const auto& [id, v] : f.globals->vectors())
        if (f.globals->propertyName(id) == "_Origin") f.bendOriginZ = v.z;
}

bool WorldDrawer::mayShow(const Frame& f, const MeshItem& m) {
    // The bounding box of the bounding sphere, lowered as the bend lowers points: by
    // strength * over^2 with over = max(0, |z - origin| - flat), between its least and most
    // over the box's run along z. A hair of slack keeps rounding on the side of drawing.
    const float r = m.radius * 1.001f + 1e-3f;
    const Vec3 c = m.center;
    const float dz0 = c.z - r - f.bendOriginZ, dz1 = c.z + r - f.bendOriginZ;
    const float nearest =
        dz0 <= 0.0f && dz1 >= 0.0f ? 0.0f : std::min(std::abs(dz0), std::abs(dz1));
    const float farthest = std::max(std::abs(dz0), std::abs(dz1));
    const float o0 = std::max(0.0f, nearest - f.bendFlat),
                o1 = std::max(0.0f, farthest - f.bendFlat);
    const float s0 = f.bendStrength * o0 * o0, s1 = f.bendStrength * o1 * o1;
    const Vec3 lo(c.x - r, c.y - r - std::max(s0, s1), c.z - r);
    const Vec3 hi(c.x + r, c.y + r - std::min(s0, s1), c.z + r);
    for (const Vec4& p : f.sides) {
        // The box's corner farthest along the side's inward normal.
        const Vec3 corner(p.x >= 0.0f ? hi.x : lo.x, p.y >= 0.0f ? hi.y : lo.y,
                          p.z >= 0.0f ? hi.z : lo.z);
        if (p.x * corner.x + p.y * corner.y + p.z * corner.z + p.w < 0.0f) return false;
    }
    return true;
}

void WorldDrawer::chooseAir(const SceneView& view, const ShaderGlobals* globals) {
    const ViewCamera& cam = view.camera;
    mLight = view.light;
    if (globals && globals->atmosphere()) {
        const Atmosphere& a = *globals->atmosphere();
        mHorizon = a.horizon;
        mZenith = a.zenith;
        mFogColor = a.fogColor;
        mFogDensity = 1.0f / std::max(1.0f, a.fogDistance);
        mLight.towardsLight = glm::length(a.towardsLight) > 1e-6f ? glm::normalize(a.towardsLight)
                                                                  : Vec3(0.0f, 1.0f, 0.0f);
        mLight.color = a.lightColor;
        mLight.ambient = a.ambient;
        return;
    }
    mHorizon = horizonOf(cam.background);
    mZenith = zenithOf(cam.background);
    mFogColor = mHorizon;
    mFogDensity = 1.0f / std::max(50.0f, 0.5f * cam.farPlane);
}

void WorldDrawer::drawOpaque(Frame& f, GpuCache& gpu) {
    const SceneView& view = *f.view;
    const ViewCamera& cam = view.camera;
    const Vec3 fwd = cam.forward();
    opaqueState();
    mBoundProgram = -1;

    // Opaque meshes go out in batches of the same mesh, program and texture: a software
    // rasteriser pays mostly per draw call, and a course repeats its pieces hundreds of times.
    // Keyed program first (in the order frames first drew with them), so each is bound once;
    // a batch's instances keep the order of the scene.
    mDraws.clear();
    mOpaque.clear();
    for (std::size_t i = 0; i < view.meshes.size(); ++i) {
        const MeshItem& m = view.meshes[i];
        const float d = glm::dot(m.center - cam.position, fwd);
        if (d + m.radius < cam.nearPlane || d - m.radius > cam.farPlane) continue;
        if (!mayShow(f, m)) continue;
        if (m.material && m.material->transparent) {
            addLater(d, Kind::Mesh, i);
            continue;
        }
        MeshDraw draw;
        if (!prepare(m, gpu, draw)) continue;
        coarsen(f, m, gpu, draw);
        mOpaque.push_back({{mProgramRank[std::size_t(draw.program)], draw.mesh, draw.firstIndex,
                            draw.indexCount, draw.texture, draw.mirrored, draw.params},
                           mDraws.size()});
        mDraws.push_back(draw);
    }
    std::sort(mOpaque.begin(), mOpaque.end());
    for (std::size_t b = 0; b < mOpaque.size();) {
        std::size_t e = b;
        mInstances.clear();
        for (; e < mOpaque.size() && mOpaque[e].key == mOpaque[b].key; ++e)
            mInstances.push_back(mDraws[mOpaque[e].draw].instance);
        drawInstances(mDraws[mOpaque[b].draw], mInstances, gpu);
        // Batches go program by program: the clock books each program's batches together.
        const int program = mDraws[mOpaque[b].draw].program;
        if (mClock && (e == mOpaque.size() || mDraws[mOpaque[e].draw].program != program)) {
            mClockName = "opaque ";
            mClockName += mPrograms.nameOf(program);
            mClock->mark(mClockName);
        }
        b = e;
    }
}

void WorldDrawer::coarsen(const Frame& f, const MeshItem& m, GpuCache& gpu, MeshDraw& d) const {
    const Mesh& mesh = *m.mesh;
    if (f.pixelsPerUnit <= 0.0f || m.firstIndex != 0 || m.indexCount != mesh.indices.size()) return;
    for (const RoundShape& r : mRound) {
        if (mesh.assetName() != r.name) continue;
        // A copy of the shape with its triangles changed is not the shape any more.
        if (mesh.positions.size() != r.vertices || mesh.indices.size() != r.indices) return;
        const float depth = (f.viewProj * Vec4(m.center, 1.0f)).w;
        if (depth <= 1e-3f) return;
        // Every shape has a radius of half a unit round its axis; the largest axis of the model
        // bounds the radius of every facet's arc.
        const float scale = std::max({glm::length(Vec3(m.model[0])), glm::length(Vec3(m.model[1])),
                                      glm::length(Vec3(m.model[2]))});
        const float arcPixels = 6.2831853f * 0.5f * scale * f.pixelsPerUnit / depth;
        int level = 0;
        while (level + 1 < kBuiltinDetailLevels &&
               arcPixels <= kFacetPixels * float(builtinSegments(level + 1)))
            ++level;
        if (level == 0) return;
        const std::shared_ptr<Mesh>& coarse = r.levels[level];
        if (const GpuMesh* g = gpu.mesh(coarse)) {
            d.mesh = g;
            d.firstIndex = 0;
            d.indexCount = std::uint32_t(coarse->indices.size());
        }
        return;
    }
}

void WorldDrawer::addLater(float depth, Kind kind, std::size_t index) {
    mLater.push_back({depth, kind, int(index), int(mLater.size())});
}

void WorldDrawer::drawTransparent(Frame& f, GpuCache& gpu, FontCache& fonts,
                                  ParticleSimulator& particles) {
    const SceneView& view = *f.view;
    const ViewCamera& cam = view.camera;
    const Vec3 fwd = cam.forward();
    const auto depthOf = [&](const Vec3& p) { return glm::dot(p - cam.position, fwd); };
    // What is to stay on top of the world goes after everything else, in the same far-to-near
    // order among itself.
    const float onTop = 2.0f * cam.farPlane + 1.0f;
    for (std::size_t i = 0; i < view.sprites.size(); ++i)
        addLater(depthOf(view.sprites[i].position) - (view.sprites[i].sprite->onTop ? onTop : 0.0f),
                 Kind::Sprite, i);
    for (std::size_t i = 0; i < view.labels.size(); ++i)
        addLater(depthOf(view.labels[i].position) - (view.labels[i].label->onTop ? onTop : 0.0f),
                 Kind::Label, i);
    for (std::size_t i = 0; i < view.effects.size(); ++i)
        addLater(depthOf(view.effects[i].position), Kind::Effect, i);
    // Far to near; equal depths in the order they came (a stable sort, without its buffer).
    std::sort(mLater.begin(), mLater.end(), [](const Transparent& a, const Transparent& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });

    stackKeptLabels(view, fonts);
    transparentState();
    mBillboard.use();
    setFrameUniforms(mBillboard, f);
    mBoundProgram = -1;
    // Billboards wait and go out together while mode and texture stay; a mesh between them
    // sends what waits first, so the far-to-near order holds.
    bool billboardBound = true;
    bool depthTested = true;
    for (const Transparent& t : mLater) {
        const bool mesh = t.kind == Kind::Mesh;
        if (mesh) flushBillboards();
        if (depthTested && t.depth < -cam.farPlane) {
            // From here on the items drawn over the world: nothing hides them.
            flushBillboards();
            glDisable(GL_DEPTH_TEST);
            depthTested = false;
        }
        if (!mesh && !billboardBound) {
            mBillboard.use();
            mBoundProgram = -1;
        }
        billboardBound = !mesh;
        switch (t.kind) {
            case Kind::Mesh: {
                MeshDraw d;
                if (prepare(view.meshes[std::size_t(t.index)], gpu, d)) {
                    mSingle.assign(1, d.instance);
                    drawInstances(d, mSingle, gpu);
                    glDisable(GL_CULL_FACE);  // billboards have no back
                }
                break;
            }
            case Kind::Sprite:
                drawSprite(view.sprites[std::size_t(t.index)], std::size_t(t.index), view, gpu);
                break;
            case Kind::Label:
                drawLabel(view.labels[std::size_t(t.index)], std::size_t(t.index), view, fonts);
                break;
            case Kind::Effect:
                drawEffect(view.effects[std::size_t(t.index)], view, particles);
                break;
        }
        if (mClock && (&t == &mLater.back() || (&t)[1].kind != t.kind)) {
            flushBillboards();
            constexpr const char* kNames[] = {"transparent meshes", "sprites", "labels",
                                              "particles"};
            mClock->mark(kNames[int(t.kind)]);
        }
    }
    flushBillboards();
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine::gl
