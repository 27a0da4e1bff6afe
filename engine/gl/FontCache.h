// Glyphs of the DejaVu faces rendered on demand into atlas pages, and text laid out with them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace engine::gl {

enum class FontFace { Regular = 0, Bold = 1 };

// One glyph quad of laid-out text, in pixels from the top left of the text block (y down).
struct PlacedGlyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int page = 0;
    int line = 0;
};

struct TextBlock {
    std::vector<PlacedGlyph> glyphs;
    // With a rim asked of layout(): each glyph's dark rim, in the same order, as a glyph of its
    // own (coverage of the rim alone, drawn under the letters).
    std::vector<PlacedGlyph> rims;
    std::vector<float> lineWidths;
    float width = 0.0f;   // widest line
    float height = 0.0f;  // lines * line height
    float lineHeight = 0.0f;
    float endX = 0.0f;  // where a caret after the last character goes
    float endY = 0.0f;  // top of the last line
};

// A ring round each letter: what `copies` copies of the letter, each at `cover` of its full
// cover, make when laid over one another moved `reach` pixels (of the laid-out size) away in as
// many directions evenly round a circle, the first to the right.
struct TextRim {
    float reach = 0.0f;  // none at zero
    int copies = 8;
    float cover = 0.9f;
};

class FontCache {
public:
    // Looks for the two faces in the usual system folders; `fontDir` (if not empty) first.
    explicit FontCache(const std::string& fontDir = {});
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    bool available(FontFace face) const;
    const std::string& missingReason() const { return mMissing; }

    // Lays `utf8` out at `pixelSize`, breaking lines at '\n' and, when maxWidth > 0, between words
    // that would overflow it. Lines are left-aligned in the block; lineWidths lets the caller
    // align them. Glyphs are rendered at the nearest size bucket at or above pixelSize and scaled.
    TextBlock layout(std::string_view utf8, FontFace face, float pixelSize, float maxWidth = 0.0f);
    // The same into `out`, whose lists keep their memory: what a frame's drawing calls, so that
    // laying out the same texts again allocates nothing. With a `rim`, each glyph's rim also
    // goes into out.rims, the cover of all its copies at once, so that one quad draws it.
    void layout(std::string_view utf8, FontFace face, float pixelSize, float maxWidth,
                TextBlock& out, const TextRim& rim = {});
    // The height of a line of `face` laid out at `pixelSize`, as layout() gives it.
    float lineHeight(FontFace face, float pixelSize) const;

    // GL texture of atlas page `page` (single channel coverage).
    unsigned pageTexture(int page) const;

private:
    struct Glyph {
        int page = -1;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float xoff = 0, yoff = 0, w = 0, h = 0;  // bucket pixels, y down from the baseline
        float advance = 0;
    };
    struct Face {
        std::shared_ptr<const unsigned char> data;  // the file's bytes (mapped where it can be)
        std::shared_ptr<void> info;                 // stbtt_fontinfo
        bool ok = false;
    };
    struct Page {
        unsigned texture = 0;
        int shelfX = 0, shelfY = 0, shelfH = 0;
    };
    const Glyph& glyph(FontFace face, int bucket, char32_t cp);
    // The cover of `cp` at `bucket` pixels (a character the face lacks as U+FFFD), where it sits
    // from the pen (y down from the baseline), and the pen's advance.
    struct Letter {
        std::vector<unsigned char> pixels;
        int x0 = 0, y0 = 0, w = 0, h = 0;
        float advance = 0.0f;
    };
    Letter letter(FontFace face, int bucket, char32_t cp) const;
    // The rim of a glyph reaching `radius` bucket pixels; a glyph without a page for none.
    const Glyph& rimGlyph(FontFace face, int bucket, char32_t cp, float radius, const TextRim& rim);
    // Writes a w x h coverage bitmap into the atlas with an empty texel round it and fills in
    // where it went; false when the atlas is full.
    bool store(const unsigned char* bitmap, int w, int h, Glyph& g);
    bool place(int w, int h, int& page, int& x, int& y);

    std::array<Face, 2> mFaces;
    std::string mMissing;
    std::map<std::tuple<int, int, char32_t>, Glyph> mGlyphs;
    // By face, bucket, character, reach in eighths of a bucket pixel, copies and cover.
    std::map<std::tuple<int, int, char32_t, int, int, float>, Glyph> mRims;
    std::vector<Page> mPages;
    // Scratch of layout(), kept for its memory.
    std::vector<char32_t> mCodePoints;
    std::vector<std::pair<std::size_t, std::size_t>> mLines;  // [begin, end) in mCodePoints
};

// The size glyphs are rendered at for a wanted pixel size.
int fontBucket(float pixelSize);

}  // namespace engine::gl
