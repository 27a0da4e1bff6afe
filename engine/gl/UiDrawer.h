// Draws the interface widgets of every loaded scene over the game, in element order.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/gl/FontCache.h"
#include "engine/gl/GlProgram.h"

namespace engine {
class Engine;
class GameObject;
class InputField;
class Text;
class Texture;
struct Rect;
}  // namespace engine

namespace engine::gl {

class GpuCache;
class ShaderLibrary;

class UiDrawer {
public:
    UiDrawer() = default;
    ~UiDrawer();
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    bool init(const ShaderLibrary& library, const std::string& shaderVersion, std::string& error);
    // Draws into the bound framebuffer, whose viewport shows the whole reference screen
    // `pixelWidth` x `pixelHeight` pixels. `time` (game seconds) blinks the caret.
    void draw(Engine& engine, int pixelWidth, int pixelHeight, double time, GpuCache& gpu,
              FontCache& fonts);
    int drawCalls() const { return mDrawCalls; }  // of the last draw()

private:
    struct Vertex {
        float pos[2];
        float uv[2];
        float color[4];
        float extra[4];
        float params[4];
    };
    // How ui.frag shades a quad; the numbers are the shader's.
    enum class Shading { Image = 0, TextCoverage = 1, SoftShadow = 2 };
    struct Style {
        float radius = 0.0f;
        Shading shading = Shading::Image;
        float softness = 0.0f;
    };
    void visit(GameObject& o, GpuCache& gpu, FontCache& fonts);
    void drawImage(GameObject& o, GpuCache& gpu);
    void drawText(GameObject& o, const Text& text, FontCache& fonts);
    // A quad over `r` (reference pixels) grown by `grow` on each side, shaded as `style`.
    void quad(const Rect& r, const Vec4& uv, const Vec4& color, const Style& style,
              float grow = 0.0f);
    // The part `shown` (reference pixels) of the quad over `r`; its pixels look as they do in
    // the whole quad.
    void piece(const Rect& r, const Vec4& uv, const Vec4& color, const Style& style,
               const Rect& shown);
    // An image over `r` drawn as the parts of it where `texture` has ink, and nothing where a
    // pixel could only be clear: a software rasteriser pays a texture read and a blend in every
    // pixel a quad covers, and a full-screen overlay is mostly clear. False, drawing nothing,
    // when the image is shown smaller than its texels, whose smaller levels spread the ink.
    bool inkedParts(const Rect& r, const Vec4& uv, const Vec4& color, const Style& style,
                    GpuCache& gpu, const std::shared_ptr<Texture>& texture);
    void useImage(unsigned texture);
    void useGlyphs(unsigned texture);
    void flush();

    GlProgram mProgram;
    unsigned mVao = 0, mVbo = 0;
    std::vector<Vertex> mVerts;
    int mDrawCalls = 0;
    unsigned mImage = 0, mGlyphs = 0;               // bound to units 0 and 1 at the next flush
    bool mImageWaits = false, mGlyphsWait = false;  // quads not yet drawn read them
    unsigned mWhite = 0;
    float mPixelScale = 1.0f;   // framebuffer pixels per reference pixel, across
    float mPixelScaleY = 1.0f;  // and down
    double mTime = 0.0;
    // Texts that input fields show, with their field: a handful, so a list searched in turn.
    std::vector<std::pair<const Text*, const InputField*>> mFieldTexts;
    TextBlock mBlock;  // the text being drawn, kept for its memory
};

}  // namespace engine::gl
