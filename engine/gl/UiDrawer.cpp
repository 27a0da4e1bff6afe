// Interface drawing: rounded images with soft shadows, fills, sprites, text, fields and buttons.
#include "engine/gl/UiDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/gl/FontCache.h"
#include "engine/gl/Gl.h"
#include "engine/gl/GpuCache.h"
#include "engine/gl/Shaders.h"
#include "engine/render/Material.h"
#include "engine/ui/Widgets.h"

namespace engine::gl {

namespace {

// Turns the interface elements of the scenes into quads and sends them to GL in as few draws as
// their order allows. draw() walks the scenes once to pair texts with the input fields that show
// them, then again, parents before children, while images and texts append vertices to mVerts.
// useImage() and useGlyphs() must come before the quads that read those textures, since they flush
// what waits when a binding has to change; a last flush() sends the rest. Vertices are in
// reference pixels, while text is laid out in framebuffer pixels and divided back by mPixelScale.
constexpr float kPressedShade = 0.78f;   // a held button darkens by this much
constexpr float kDisabledAlpha = 0.55f;  // a button that cannot be pressed fades
constexpr float kCaretPeriod = 1.0f;     // seconds per blink cycle

bool live(const Behaviour* b) { return b && !b->isDestroyed() && b->enabled(); }

// When two fields show one text, the later in the walk decides what it shows.
void collectFields(GameObject& o, std::vector<std::pair<const Text*, const InputField*>>& out) {
    // Returning here drops the whole subtree. visit() opens with the same test, so both walks skip
    // the same elements.
    if (!o.activeSelf() || o.isDestroyed() || !o.isLive()) return;
    if (auto* f = o.getComponent<InputField>(); live(f))
        if (const Text* t = f->textComponent.get()) out.emplace_back(t, f);
    for (GameObject* c : o.children()) collectFields(*c, out);
}

}  // namespace

// The names stay 0 until init() makes them, so nothing is deleted here if it was not reached. A GL
// context must still be current otherwise.
UiDrawer::~UiDrawer() {
    if (mVbo) glDeleteBuffers(1, &mVbo);
    if (mVao) glDeleteVertexArrays(1, &mVao);
}

bool UiDrawer::init(const ShaderLibrary& library, const std::string& version, std::string& error) {
    ProgramSource src;
    if (!library.load(kUiProgram, src, error) ||
        !mProgram.build(version, src.vertex, src.fragment, error))
        return false;
    glGenVertexArrays(1, &mVao);
    glGenBuffers(1, &mVbo);
    glBindVertexArray(mVao);
    glBindBuffer(GL_ARRAY_BUFFER, mVbo);
    const auto attr = [](GLuint slot, int n, std::size_t offset) {
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, n, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offset));
    };
    attr(slot(Attribute::Position), 2, offsetof(Vertex, pos));
    attr(slot(Attribute::Uv), 2, offsetof(Vertex, uv));
    attr(slot(Attribute::Color), 4, offsetof(Vertex, color));
    attr(slot(Attribute::Extra), 4, offsetof(Vertex, extra));
    attr(slot(Attribute::Params), 4, offsetof(Vertex, params));
    glBindVertexArray(0);
    return true;
}

// Images read their texture from unit 0 and text its glyph page from unit 1, so a run of quads
// goes out as one draw until one of the two has to change while quads wait that read it.
void UiDrawer::useImage(unsigned texture) {
    // Image A, some text, then image A again stay in one batch. Image B would flush first, because
    // the waiting quads would otherwise be drawn with B's texture.
    if (texture != mImage && mImageWaits) flush();
    mImage = texture;
    mImageWaits = true;
}

void UiDrawer::useGlyphs(unsigned texture) {
    if (texture != mGlyphs && mGlyphsWait) flush();
    mGlyphs = texture;
    mGlyphsWait = true;
}

// Relies on draw() having put the program and the vertex array in use. Both textures are bound
// even when one has no reader, and unit 0 is selected last so that it stays the active one.
void UiDrawer::flush() {
    mImageWaits = mGlyphsWait = false;
    if (mVerts.empty()) return;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, mGlyphs);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mImage);
    glBindBuffer(GL_ARRAY_BUFFER, mVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mVerts.size() * sizeof(Vertex)), mVerts.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(mVerts.size()));
    ++mDrawCalls;
    mVerts.clear();
}

// Growing widens the area covered but not the shape: `r` still gives the centre and half size that
// the shader receives.
void UiDrawer::quad(const Rect& r, const Vec4& uv, const Vec4& color, const Style& style,
                    float grow) {
    piece(r, uv, color, style, {r.x - grow, r.y - grow, r.w + 2.0f * grow, r.h + 2.0f * grow});
}

void UiDrawer::piece(const Rect& r, const Vec4& uv, const Vec4& color, const Style& style,
                     const Rect& shown) {
    const float hw = 0.5f * r.w, hh = 0.5f * r.h;
    const float x0 = shown.x, y0 = shown.y, x1 = shown.x + shown.w, y1 = shown.y + shown.h;
    const float px[4] = {x0, x1, x1, x0};
    const float py[4] = {y0, y0, y1, y1};
    // Texture coordinates follow the rect itself, not the part shown.
    const auto u = [&](float x) { return uv.x + (uv.z - uv.x) * (x - r.x) / std::max(r.w, 1e-3f); };
    const auto v = [&](float y) { return uv.y + (uv.w - uv.y) * (y - r.y) / std::max(r.h, 1e-3f); };
    constexpr int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) {
        Vertex q{};
        q.pos[0] = px[i], q.pos[1] = py[i];
        q.uv[0] = u(px[i]), q.uv[1] = v(py[i]);
        q.color[0] = color.r, q.color[1] = color.g, q.color[2] = color.b, q.color[3] = color.a;
        q.extra[0] = px[i] - (r.x + hw), q.extra[1] = py[i] - (r.y + hh);
        q.extra[2] = hw, q.extra[3] = hh;
        q.params[0] = style.radius, q.params[1] = float(style.shading);
        q.params[2] = style.softness;
        mVerts.push_back(q);
    }
}

// Cuts the image into one piece per horizontal run of inked cells. The caller must have called
// useImage() first, and draws the whole quad itself when this returns false.
bool UiDrawer::inkedParts(const Rect& r, const Vec4& uv, const Vec4& color, const Style& style,
                          GpuCache& gpu, const std::shared_ptr<Texture>& texture) {
    const GpuCache::Ink& ink = gpu.ink(texture);
    // An image with ink everywhere goes out as the one quad it always was.
    if (ink.cells.empty() || ink.full || uv.z <= uv.x || uv.w <= uv.y) return false;
    constexpr float kCell = float(GpuCache::kInkCell);
    const float tx0 = uv.x * float(texture->width), tx1 = uv.z * float(texture->width);
    const float ty0 = uv.y * float(texture->height), ty1 = uv.w * float(texture->height);
    // A minified image reads its smaller levels too, which spread ink past the cells' margin.
    if (tx1 - tx0 > r.w * mPixelScale || ty1 - ty0 > r.h * mPixelScaleY) return false;
    // Maps texels back to the screen, undoing the mapping from `uv`. The divisors are above zero
    // because empty or flipped texture rects were refused above.
    const auto screenX = [&](float tx) { return r.x + (tx - tx0) / (tx1 - tx0) * r.w; };
    const auto screenY = [&](float ty) { return r.y + (ty - ty0) / (ty1 - ty0) * r.h; };
    // The range takes in cells that the sprite's rect merely touches. Were a cell 16 texels wide,
    // a rect from texel 20 to 50 would span columns 1 to 3, and the clamps to tx0 and tx1 below
    // would trim the outer two.
    const int c0 = std::max(0, int(std::floor(tx0 / kCell)));
    const int c1 = std::min(ink.columns, int(std::ceil(tx1 / kCell)));
    const int r0 = std::max(0, int(std::floor(ty0 / kCell)));
    const int r1 = std::min(ink.rows, int(std::ceil(ty1 / kCell)));
    for (int row = r0; row < r1; ++row) {
        const float top = screenY(std::max(ty0, float(row) * kCell));
        const float bottom = screenY(std::min(ty1, float(row + 1) * kCell));
        for (int c = c0; c < c1;) {
            if (!ink.at(c, row)) {
                ++c;
                continue;
            }
            // Neighbouring inked cells merge into one piece: with ink in columns 0, 1 and 3, the
            // row gives pieces for 0 to 1 and for 3.
            int e = c;
            while (e < c1 && ink.at(e, row)) ++e;
            const float left = screenX(std::max(tx0, float(c) * kCell));
            const float right = screenX(std::min(tx1, float(e) * kCell));
            piece(r, uv, color, style, {left, top, right - left, bottom - top});
            c = e;
        }
    }
    // Also true when no cell in range had ink; the caller then adds no quad and the image costs
    // nothing.
    return true;
}

void UiDrawer::drawImage(GameObject& o, GpuCache& gpu) {
    auto* img = o.getComponent<Image>();
    auto* rt = o.getComponent<RectTransform>();
    if (!live(img) || !rt) return;
    Vec4 color = img->color;
    if (auto* b = o.getComponent<Button>(); live(b)) {
        if (!b->interactable)
            color.a *= kDisabledAlpha;
        else if (b->isPressed())
            color = Vec4(Vec3(color) * kPressedShade, color.a);
    }
    if (color.a <= 0.0f) return;  // invisible touch surfaces take input but draw nothing
    Rect r = rt->screenRect();
    if (r.w <= 0.0f || r.h <= 0.0f) return;
    Vec4 uv(0, 0, 1, 1);
    unsigned tex = gpu.whiteTexture();
    if (img->sprite) {
        uv = img->sprite->rect;
        tex = gpu.texture(img->sprite->texture, false);
    }
    if (img->filled) {
        const float f = std::clamp(img->fillAmount, 0.0f, 1.0f);
        if (f <= 0.0f) return;
        r.w *= f;
        uv.z = uv.x + (uv.z - uv.x) * f;
    }
    const float radius = std::max(0.0f, img->cornerRadius);
    // Rounded opaque panels and buttons float a little above what is behind them.
    if (radius > 0.0f && color.a >= 0.9f && r.w >= 60.0f && r.h >= 60.0f && !img->filled) {
        const float soft = 26.0f;  // a shadow reads no texture
        Rect s = r;
        s.y += 9.0f;
        quad(s, Vec4(0, 0, 1, 1), Vec4(0.02f, 0.05f, 0.15f, 0.28f * color.a),
             {radius + 4.0f, Shading::SoftShadow, soft}, soft);
    }
    useImage(tex);
    const Style style{radius, Shading::Image, 0.0f};
    if (!img->sprite || !inkedParts(r, uv, color, style, gpu, img->sprite->texture))
        quad(r, uv, color, style);
}

void UiDrawer::drawText(GameObject& o, const Text& text, FontCache& fonts) {
    auto* rt = o.getComponent<RectTransform>();
    if (!rt) return;
    const Rect r = rt->screenRect();
    std::string_view content = text.text;
    Vec4 color = text.color;
    const InputField* field = nullptr;
    for (auto it = mFieldTexts.rbegin(); it != mFieldTexts.rend(); ++it) {
        if (it->first != &text) continue;
        field = it->second;
        content = field->text;
        if (content.empty() && !field->focused()) {
            content = field->placeholder;
            color.a *= 0.5f;
        }
        break;
    }
    const bool caret = field && field->focused() && std::fmod(mTime, kCaretPeriod) < 0.5;
    if ((content.empty() && !caret) || color.a <= 0.0f) return;
    const float scale = std::abs(o.lossyScale().y);
    const float size = text.fontSize * scale;  // reference pixels
    if (size <= 0.5f) return;
    const float k = mPixelScale;
    const FontFace face = text.bold ? FontFace::Bold : FontFace::Regular;
    // Light bold lettering gets a soft drop shadow, as on the badges and buttons of the game;
    // an outlined text gets its ring instead: the letters again in the outline colour, moved
    // round a circle, before the letters themselves.
    const float luma = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    const float ring = field ? 0.0f : text.outline * scale;
    const bool shadow = text.bold && luma > 0.7f && !field && ring <= 0.0f;
    constexpr int kRingCopies = 12;
    const Vec4 ringColor(Vec3(text.outlineColor), text.outlineColor.a * color.a);
    // Opaque and at its own size, the ring is one glyph under each letter (FontCache's rims,
    // made once); fading (where its copies' cover does not add up as the glyph's does) or while
    // its size changes (which would make a rim at every size it passes), the copies themselves.
    const bool oneRing = ring > 0.0f && ringColor.a >= 0.999f && std::abs(scale - 1.0f) < 1e-3f;
    TextBlock& block = mBlock;
    fonts.layout(content, face, size * k, r.w * k, block,
                 oneRing ? TextRim{ring * k, kRingCopies, 1.0f} : TextRim{});
    if (block.lineWidths.empty()) block.lineWidths.push_back(0.0f);
    const float top = r.y + 0.5f * (r.h - block.height / k);
    const auto lineLeft = [&](int line) {
        const float w = block.lineWidths[std::size_t(line)] / k;
        switch (TextAlign(text.alignment)) {
            case TextAlign::Left: return r.x;
            case TextAlign::Right: return r.x + r.w - w;
            default: return r.x + 0.5f * (r.w - w);
        }
    };
    const auto glyphs = [&](const std::vector<PlacedGlyph>& placed, const Vec2& d, const Vec4& c) {
        for (const PlacedGlyph& g : placed) {
            useGlyphs(fonts.pageTexture(g.page));
            const float left = lineLeft(g.line);
            Rect q{left + g.x0 / k + d.x, top + g.y0 / k + d.y, (g.x1 - g.x0) / k,
                   (g.y1 - g.y0) / k};
            quad(q, Vec4(g.u0, g.v0, g.u1, g.v1), c, {0.0f, Shading::TextCoverage, 0.0f});
        }
    };
    if (oneRing) {
        glyphs(block.rims, Vec2(0.0f), ringColor);
    } else if (ring > 0.0f) {
        for (int pass = 0; pass < kRingCopies; ++pass) {
            const float a = 6.2831853f * float(pass) / float(kRingCopies);
            glyphs(block.glyphs, ring * Vec2(std::cos(a), std::sin(a)), ringColor);
        }
    } else if (shadow) {
        glyphs(block.glyphs, Vec2(0.0f, 0.06f * size), Vec4(0.0f, 0.05f, 0.2f, 0.3f * color.a));
    }
    glyphs(block.glyphs, Vec2(0.0f), color);
    if (caret) {
        const int last = int(block.lineWidths.size()) - 1;
        const float lh = block.lineHeight / k;
        const float x = lineLeft(last) + block.endX / k + 0.04f * size;
        const Rect bar{x, top + block.endY / k + 0.14f * lh, std::max(3.0f, 0.07f * size),
                       0.72f * lh};
        useImage(mWhite);
        quad(bar, Vec4(0, 0, 1, 1), Vec4(Vec3(text.color), 1.0f), {0.0f, Shading::Image, 0.0f});
    }
}

void UiDrawer::visit(GameObject& o, GpuCache& gpu, FontCache& fonts) {
    if (!o.activeSelf() || o.isDestroyed() || !o.isLive()) return;
    if (o.getComponent<RectTransform>()) {
        // An element's image goes before its text, and both before its children, so later quads
        // cover earlier ones without a depth test.
        drawImage(o, gpu);
        if (auto* t = o.getComponent<Text>(); live(t)) drawText(o, *t, fonts);
    }
    for (GameObject* c : o.children()) visit(*c, gpu, fonts);
}

void UiDrawer::draw(Engine& engine, int pixelWidth, int pixelHeight, double time, GpuCache& gpu,
                    FontCache& fonts) {
    const float screenHeight = screenRect(engine).h;
    mPixelScale = float(pixelWidth) / kReferenceWidth;
    mPixelScaleY = float(pixelHeight) / screenHeight;
    mTime = time;
    mWhite = gpu.whiteTexture();
    mFieldTexts.clear();
    for (const SceneRecord& s : engine.scenes())
        for (GameObject* root : s.roots) collectFields(*root, mFieldTexts);

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mProgram.use();
    mProgram.set("uReference", Vec2(kReferenceWidth, screenHeight));
    mProgram.set("uPixel", kReferenceWidth / float(std::max(pixelWidth, 1)));
    mProgram.set("uTexture", 0);
    mProgram.set("uGlyphs", 1);
    glBindVertexArray(mVao);
    mDrawCalls = 0;
    mImage = mGlyphs = 0;
    mImageWaits = mGlyphsWait = false;
    for (const SceneRecord& s : engine.scenes())
        for (GameObject* root : s.roots) visit(*root, gpu, fonts);
    flush();
    mFieldTexts.clear();  // its pointers are good for this frame only
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace engine::gl
