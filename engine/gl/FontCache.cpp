// Glyph rendering with stb_truetype into shelf-packed atlas pages.
#include "engine/gl/FontCache.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "engine/core/Math.h"
#include "engine/core/Utf8.h"
#include "engine/gl/Gl.h"

namespace engine::gl {

namespace {

// Renders glyphs on demand into single-channel atlas textures and lays text out as quads that
// point into them. layout() splits the text into lines, then fetches each character through
// glyph(), and through rimGlyph() when a rim is asked for. Both get the bitmap from letter(), put
// it in the atlas with store() and place(), and keep the result in a map, so each is rendered once
// per key. The maps and pages only grow until the cache is destroyed. Rendering a new glyph
// uploads to GL, so layout() needs the context current.
constexpr int kPageSize = 1024;
constexpr int kMaxPages = 8;
// Must stay in ascending order, since fontBucket() takes the first entry that is large enough.
constexpr int kBuckets[] = {8,  10, 12, 14, 16, 18,  20,  24,  28,  32,  36,  40, 48,
                            56, 64, 72, 80, 96, 112, 128, 144, 160, 192, 224, 256};
// Indexed by the values of FontFace: 0 is Regular, 1 is Bold.
constexpr const char* kFileNames[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
constexpr const char* kSystemDirs[] = {
    "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/dejavu",
    "/usr/share/fonts/TTF",
    "/usr/local/share/fonts",
};

// The header keeps the font info as shared_ptr<void>, so stb_truetype's type is needed only in
// this source file. The face must have loaded, because the pointer is dereferenced unchecked.
stbtt_fontinfo& infoOf(const std::shared_ptr<void>& p) {
    return *static_cast<stbtt_fontinfo*>(p.get());
}

// A face's file as bytes. Where files can be mapped they are, not read: the rasteriser touches
// only the tables and outlines of the glyphs it draws, a small part of a face of several hundred
// kilobytes, and only those pages come into memory.
std::shared_ptr<const unsigned char> readFont(const std::filesystem::path& p) {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* mapped = MAP_FAILED;
    // A failed fstat or an empty file gives 0, which skips the mapping and ends in the null return
    // below.
    const auto size = std::size_t(::fstat(fd, &st) == 0 && st.st_size > 0 ? st.st_size : 0);
    if (size > 0) mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) return nullptr;
    // The mapping outlives the closed descriptor. The deleter carries the size because munmap
    // needs the length as well as the address.
    return {static_cast<const unsigned char*>(mapped),
            [size](const unsigned char* at) { ::munmap(const_cast<unsigned char*>(at), size); }};
#else
    std::ifstream in(p, std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    if (bytes->empty()) return nullptr;
    // This shared_ptr points at the bytes but shares ownership of the vector, so the vector lives
    // as long as the face does.
    return {bytes, bytes->data()};
#endif
}

}  // namespace

// A size of 15 gives 16, so glyphs are normally scaled down. Above 256 the last bucket is returned
// and layout() enlarges its glyphs, by 300 / 256 for a size of 300.
int fontBucket(float pixelSize) {
    for (int b : kBuckets)
        if (float(b) >= pixelSize) return b;
    return kBuckets[std::size(kBuckets) - 1];
}

FontCache::FontCache(const std::string& fontDir) {
    std::vector<std::filesystem::path> dirs;
    if (!fontDir.empty()) dirs.emplace_back(fontDir);
    for (const char* d : kSystemDirs) dirs.emplace_back(d);
    // Each face is searched for on its own, so the two may come from different folders. A file
    // that cannot be read or parsed does not end the search; the next folder is tried.
    for (int f = 0; f < 2; ++f) {
        for (const auto& d : dirs) {
            auto data = readFont(d / kFileNames[f]);
            if (!data) continue;
            auto info = std::make_shared<stbtt_fontinfo>();
            // stbtt keeps pointers into the bytes, which the face holds from here on.
            if (!stbtt_InitFont(info.get(), data.get(), stbtt_GetFontOffsetForIndex(data.get(), 0)))
                continue;
            mFaces[f].data = std::move(data);
            mFaces[f].info = info;
            mFaces[f].ok = true;
            break;
        }
        if (!mFaces[f].ok) mMissing = std::string("font ") + kFileNames[f] + " not found";
    }
}

// Deletes GL textures, so the context that made them must still be current.
FontCache::~FontCache() {
    for (auto& p : mPages) glDeleteTextures(1, &p.texture);
}

// Regular stands in for a missing Bold, but Bold does not stand in for a missing Regular.
bool FontCache::available(FontFace face) const { return mFaces[int(face)].ok || mFaces[0].ok; }

// Returns 0, GL's name for no texture, for a page out of range, including the -1 of a glyph
// without a picture.
unsigned FontCache::pageTexture(int page) const {
    return page >= 0 && page < int(mPages.size()) ? mPages[std::size_t(page)].texture : 0;
}

// Fills pages shelf by shelf, left to right and then downwards, and looks only at the newest page;
// space left on earlier ones is not revisited. A shelf may still grow taller because nothing lies
// below it yet. With shelfX at 1000, a 30 wide box passes 1024, so it starts a new shelf below the
// tallest box of the current one.
bool FontCache::place(int w, int h, int& page, int& x, int& y) {
    if (w > kPageSize || h > kPageSize) return false;
    for (;;) {
        if (!mPages.empty()) {
            Page& p = mPages.back();
            if (p.shelfX + w > kPageSize) {  // next shelf
                p.shelfY += p.shelfH;
                p.shelfX = 0;
                p.shelfH = 0;
            }
            if (p.shelfY + h <= kPageSize) {
                page = int(mPages.size()) - 1;
                x = p.shelfX;
                y = p.shelfY;
                p.shelfX += w;
                p.shelfH = std::max(p.shelfH, h);
                return true;
            }
        }
        if (int(mPages.size()) >= kMaxPages) return false;
        Page p;
        glGenTextures(1, &p.texture);
        glBindTexture(GL_TEXTURE_2D, p.texture);
        // The page starts out all zero because store() writes only the bitmap itself and relies on
        // the texels round it being empty.
        std::vector<unsigned char> zero(std::size_t(kPageSize) * kPageSize, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageSize, kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     zero.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        mPages.push_back(p);
    }
}

// The reference stays valid while more glyphs are added, since a std::map does not move its
// entries. A glyph with no picture, such as a space, or one that found no room is kept too, with
// page -1, so it is not rendered again.
const FontCache::Glyph& FontCache::glyph(FontFace faceId, int bucket, char32_t cp) {
    const auto key = std::make_tuple(int(faceId), bucket, cp);
    auto it = mGlyphs.find(key);
    if (it != mGlyphs.end()) return it->second;
    Glyph g;
    const Letter l = letter(faceId, bucket, cp);
    g.advance = l.advance;
    if (l.w > 0 && l.h > 0 && store(l.pixels.data(), l.w, l.h, g)) {
        // Added rather than assigned, because store() has already set the offsets to -0.5 for the
        // half texel of border.
        g.xoff += float(l.x0);
        g.yoff += float(l.y0);
    }
    return mGlyphs.emplace(key, g).first->second;
}

FontCache::Letter FontCache::letter(FontFace faceId, int bucket, char32_t cp) const {
    Letter l;
    const Face& face = mFaces[int(faceId)].ok ? mFaces[int(faceId)] : mFaces[0];
    stbtt_fontinfo& info = infoOf(face.info);
    int index = stbtt_FindGlyphIndex(&info, int(cp));
    // Index 0 means the face lacks the character. U+FFFD itself is not looked up a second time, so
    // if that is missing too, glyph 0 is drawn.
    if (index == 0 && cp != 0xFFFD) index = stbtt_FindGlyphIndex(&info, 0xFFFD);
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, float(bucket));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    l.advance = float(advance) * scale;
    int x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &l.x0, &l.y0, &x1, &y1);
    l.w = x1 - l.x0;
    l.h = y1 - l.y0;
    // A blank character such as a space returns here with its advance set and no pixels.
    if (l.w <= 0 || l.h <= 0) return l;
    l.pixels.resize(std::size_t(l.w) * std::size_t(l.h));
    stbtt_MakeGlyphBitmap(&info, l.pixels.data(), l.w, l.h, l.w, scale, scale, index);
    return l;
}

bool FontCache::store(const unsigned char* bitmap, int w, int h, Glyph& g) {
    int page = 0, px = 0, py = 0;
    // One pixel of empty border keeps linear filtering from picking up the neighbours.
    if (!place(w + 2, h + 2, page, px, py)) return false;
    glBindTexture(GL_TEXTURE_2D, mPages[std::size_t(page)].texture);
    // Rows are packed without padding, while GL by default expects each to start on a multiple of
    // four bytes; a bitmap 5 wide would be read skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, px + 1, py + 1, w, h, GL_RED, GL_UNSIGNED_BYTE, bitmap);
    g.page = page;
    // Half a texel of the border is included so the glyph's edge pixels filter fully.
    g.u0 = (float(px) + 0.5f) / kPageSize;
    g.v0 = (float(py) + 0.5f) / kPageSize;
    g.u1 = (float(px + w) + 1.5f) / kPageSize;
    g.v1 = (float(py + h) + 1.5f) / kPageSize;
    g.xoff = -0.5f;
    g.yoff = -0.5f;
    // Matches the texture rectangle, which runs from px + 0.5 to px + w + 1.5 and so is w + 1
    // texels wide. At bucket size one texel therefore covers one pixel.
    g.w = float(w) + 1.0f;
    g.h = float(h) + 1.0f;
    return true;
}

const FontCache::Glyph& FontCache::rimGlyph(FontFace faceId, int bucket, char32_t cp, float radius,
                                            const TextRim& rim) {
    // Kept by the reach in eighths of a pixel, so that a size the float arithmetic lands on a
    // hair apart finds the same rim.
    const int eighths = int(std::lround(radius * 8.0f));
    // The rim is drawn with the rounded reach, so the picture depends on nothing outside its key.
    // A reach of 2.133 becomes 17 eighths, or 2.125; one below a sixteenth rounds to 0 and gives
    // no rim.
    radius = float(eighths) / 8.0f;
    const auto key = std::make_tuple(int(faceId), bucket, cp, eighths, rim.copies, rim.cover);
    if (auto it = mRims.find(key); it != mRims.end()) return it->second;
    Glyph g;
    const Letter l = letter(faceId, bucket, cp);
    const int w = l.w, h = l.h;
    if (w > 0 && h > 0 && radius > 0.0f && rim.copies > 0) {
        // The letter's cover between texel centres, as a linear filter reads it; none outside.
        const auto cover = [&](float x, float y) {
            // floor rather than a cast, because positions left of or above the letter are
            // negative: -0.25 must give cell -1 with weight 0.75, where a cast would give cell 0.
            const float fx = std::floor(x), fy = std::floor(y);
            const int ix = int(fx), iy = int(fy);
            const float tx = x - fx, ty = y - fy;
            const auto at = [&](int cx, int cy) {
                if (cx < 0 || cy < 0 || cx >= w || cy >= h) return 0.0f;
                return float(l.pixels[std::size_t(cy) * std::size_t(w) + std::size_t(cx)]) / 255.0f;
            };
            return (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
                   (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
        };
        // The extra pixel holds the soft edge that linear filtering adds. A radius of 2.125 gives
        // a margin of 4, so a letter 10 wide needs a ring bitmap 18 wide.
        const int m = int(std::ceil(radius)) + 1;  // the rim reaches this far past the letter
        const int rw = w + 2 * m, rh = h + 2 * m;
        std::vector<unsigned char> ring(std::size_t(rw) * std::size_t(rh));
        std::vector<Vec2> moves(std::size_t(std::max(rim.copies, 1)));
        for (std::size_t k = 0; k < moves.size(); ++k) {
            const float a = 6.2831853f * float(k) / float(moves.size());
            moves[k] = radius * Vec2(std::cos(a), std::sin(a));
        }
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x) {
                // Each copy lets through 1 - cover of what is below it, and the factors multiply.
                // Two full copies at 0.9 leave 0.1 * 0.1 = 0.01 clear, which is stored as 252 of
                // 255.
                float clear = 1.0f;  // of what lay under the copies
                for (const Vec2& d : moves)
                    clear *= 1.0f - rim.cover * cover(float(x - m) - d.x, float(y - m) - d.y);
                ring[std::size_t(y) * std::size_t(rw) + std::size_t(x)] =
                    static_cast<unsigned char>(std::lround((1.0f - clear) * 255.0f));
            }
        if (store(ring.data(), rw, rh, g)) {
            // The ring bitmap begins m pixels left of and above the letter's own box, so its
            // offset moves back by as much and the rim stays centred on the letter.
            g.xoff += float(l.x0 - m);
            g.yoff += float(l.y0 - m);
        }
    }
    return mRims.emplace(key, g).first->second;
}

float FontCache::lineHeight(FontFace faceId, float pixelSize) const {
    if (!available(faceId) || pixelSize <= 0.0f) return 0.0f;
    if (!mFaces[int(faceId)].ok) faceId = FontFace::Regular;
    stbtt_fontinfo& info = infoOf(mFaces[int(faceId)].info);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // Descent is negative below the baseline, so subtracting it adds to the height: ascent 1900,
    // descent -500 and gap 0 make 2400 font units. The scale is for the wanted size, not the
    // bucket, as in layout().
    return float(ascent - descent + gap) * stbtt_ScaleForMappingEmToPixels(&info, pixelSize);
}

TextBlock FontCache::layout(std::string_view utf8, FontFace faceId, float pixelSize,
                            float maxWidth) {
    TextBlock block;
    layout(utf8, faceId, pixelSize, maxWidth, block);
    return block;
}

void FontCache::layout(std::string_view utf8, FontFace faceId, float pixelSize, float maxWidth,
                       TextBlock& block, const TextRim& rim) {
    // clear() keeps the vectors' capacity. The block is reset before the early return, so a
    // missing font or a size of zero leaves an empty block, not the previous text.
    block.glyphs.clear();
    block.rims.clear();
    block.lineWidths.clear();
    block.width = block.height = block.lineHeight = block.endX = block.endY = 0.0f;
    if (!available(faceId) || pixelSize <= 0.0f) return;
    if (!mFaces[int(faceId)].ok) faceId = FontFace::Regular;
    stbtt_fontinfo& info = infoOf(mFaces[int(faceId)].info);
    const int bucket = fontBucket(pixelSize);
    const float k = pixelSize / float(bucket);  // bucket pixels to wanted pixels
    const float emScale = stbtt_ScaleForMappingEmToPixels(&info, pixelSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    block.lineHeight = float(ascent - descent + gap) * emScale;
    const float baseline = float(ascent) * emScale;
    // Divided by k because the rim is rendered at bucket size and scaled down with its letter. For
    // size 15 in bucket 16, k is 0.9375 and a reach of 2 becomes 2.133.
    const float rimRadius = rim.reach > 0.0f ? rim.reach / k : 0.0f;  // in the bucket's pixels

    std::vector<char32_t>& cps = mCodePoints;
    cps.clear();
    for (std::size_t at = 0; at < utf8.size();) {
        const utf8::Step step = utf8::decodeAt(utf8, at);
        cps.push_back(step.codePoint);
        at += step.length;
    }
    // The advance is in bucket pixels and takes k, while the kerning is in font units and takes
    // emScale; both end up in wanted pixels. A next of 0 means no kerning.
    auto advanceOf = [&](char32_t c, char32_t next) {
        float a = glyph(faceId, bucket, c).advance * k;
        if (next) a += float(stbtt_GetCodepointKernAdvance(&info, int(c), int(next))) * emScale;
        return a;
    };

    // Break into lines: hard breaks at '\n', soft ones at spaces when a word would overflow.
    std::vector<std::pair<std::size_t, std::size_t>>& lines = mLines;
    lines.clear();
    std::size_t lineBegin = 0;
    float lineWidth = 0.0f;
    std::size_t i = 0;
    // Runs one step past the last character so that the end of the text closes a line as '\n'
    // does. Empty text thus gives one empty line, and "a\n" gives two lines.
    while (i <= cps.size()) {
        if (i == cps.size() || cps[i] == U'\n') {
            lines.emplace_back(lineBegin, i);
            lineBegin = i + 1;
            lineWidth = 0.0f;
            ++i;
            continue;
        }
        // The next word, with the spaces before it.
        std::size_t j = i;
        float w = 0.0f;
        while (j < cps.size() && cps[j] == U' ') w += advanceOf(cps[j], 0), ++j;
        while (j < cps.size() && cps[j] != U' ' && cps[j] != U'\n') {
            w += advanceOf(cps[j], j + 1 < cps.size() ? cps[j + 1] : 0);
            ++j;
        }
        // The test on lineWidth keeps a word wider than maxWidth on a line of its own instead of
        // breaking before it forever. With maxWidth 100 and 70 used, a space and word of 40 would
        // reach 110, so the line ends before the space and the word is measured again.
        if (maxWidth > 0.0f && lineWidth > 0.0f && lineWidth + w > maxWidth) {
            lines.emplace_back(lineBegin, i);
            while (i < cps.size() && cps[i] == U' ') ++i;  // the break eats the spaces
            lineBegin = i;
            lineWidth = 0.0f;
            continue;
        }
        lineWidth += w;
        i = j;
    }

    for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto [b, e] = lines[l];
        const float top = float(l) * block.lineHeight;
        float x = 0.0f;
        const auto placed = [&](const Glyph& g) {
            PlacedGlyph p;
            p.x0 = x + g.xoff * k;
            p.y0 = top + baseline + g.yoff * k;
            p.x1 = p.x0 + g.w * k;
            p.y1 = p.y0 + g.h * k;
            p.u0 = g.u0, p.v0 = g.v0, p.u1 = g.u1, p.v1 = g.v1;
            p.page = g.page;
            p.line = int(l);
            return p;
        };
        for (std::size_t c = b; c < e; ++c) {
            const Glyph& g = glyph(faceId, bucket, cps[c]);
            // A character without a picture gets no quad, but x still moves on by its advance
            // below.
            if (g.page >= 0) {
                block.glyphs.push_back(placed(g));
                if (rimRadius > 0.0f) {
                    const Glyph& r = rimGlyph(faceId, bucket, cps[c], rimRadius, rim);
                    // A rim that found no room in the atlas draws nothing where it should be.
                    PlacedGlyph p = placed(r.page >= 0 ? r : g);
                    // The quad shrinks to a point instead of being left out, so that rims[i] still
                    // belongs to glyphs[i].
                    if (r.page < 0) p.x1 = p.x0, p.y1 = p.y0;
                    block.rims.push_back(p);
                }
            }
            // Kerning stops at the line's end, so a character that begins the next line does not
            // shift this line's width.
            x += advanceOf(cps[c], c + 1 < e ? cps[c + 1] : 0);
        }
        block.lineWidths.push_back(x);
        block.width = std::max(block.width, x);
        // Overwritten for each line, so the values that remain are those of the last one. There is
        // at least one line here, even for empty text.
        block.endX = x;
        block.endY = top;
    }
    block.height = float(lines.size()) * block.lineHeight;
}

}  // namespace engine::gl
