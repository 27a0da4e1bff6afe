// The cut faces the browser build ships and the list the name field filters by are one set,
// and every text the game shows is in it.
#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Utf8.h"
#include "engine/ui/FontCharacters.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error, so a caller that needs the
// bytes has to check for that.
std::vector<unsigned char> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FontCharacters, ListIsWhatBothCutFacesDraw) {
    const fs::path dir = fs::path(SWELL_SOURCE_ASSETS) / "fonts";
    std::vector<unsigned char> data[2] = {readAll(dir / "DejaVuSans.ttf"),
                                          readAll(dir / "DejaVuSans-Bold.ttf")};
    // stb_truetype keeps a pointer to the font bytes instead of copying them, so data has to
    // outlive faces.
    stbtt_fontinfo faces[2];
    for (int f = 0; f < 2; ++f) {
        ASSERT_FALSE(data[f].empty()) << "face " << f << " missing in " << dir;
        ASSERT_TRUE(stbtt_InitFont(&faces[f], data[f].data(), 0));
    }
    int drawn = 0, mismatches = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Glyph index 0 is the font's missing-glyph entry, so a character counts only when both
        // faces map it to something else. Control characters below 0x20 are expected to be absent
        // from the list even if a face maps them.
        const bool both = c >= 0x20 && stbtt_FindGlyphIndex(&faces[0], int(c)) != 0 &&
                          stbtt_FindGlyphIndex(&faces[1], int(c)) != 0;
        drawn += both ? 1 : 0;
        // The count goes up on each mismatch but only the first five are printed, so a stale list
        // does not flood the log.
        if (both != engine::fontDraws(c) && ++mismatches <= 5)
            ADD_FAILURE() << "U+" << std::hex << unsigned(c) << ": faces " << both << ", list "
                          << engine::fontDraws(c) << " (rerun tools/cut_fonts.py)";
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(drawn, 800) << "Latin, Greek and Cyrillic at least";
}

TEST(FontCharacters, EveryShownTextIsDrawn) {
    const fs::path assets = SWELL_SOURCE_ASSETS;
    std::vector<fs::path> files = {assets / "text" / "robot_names.txt"};
    for (const auto& e : fs::directory_iterator(assets / "scenes")) files.push_back(e.path());
    for (const fs::path& f : files) {
        const std::vector<unsigned char> bytes = readAll(f);
        const std::string text(bytes.begin(), bytes.end());
        for (std::size_t i = 0; i < text.size();) {
            const engine::utf8::Step s = engine::utf8::decodeAt(text, i);
            EXPECT_TRUE(s.valid) << f << " at byte " << i;
            // Line breaks and other control characters are skipped, since the list holds none
            // below 0x20.
            if (s.codePoint >= 0x20u) {
                EXPECT_TRUE(engine::fontDraws(s.codePoint))
                    << f << ": U+" << std::hex << unsigned(s.codePoint) << " at byte " << std::dec
                    << i;
            }
            // The loop header has no increment: the decoded length moves i on to the next
            // character.
            i += s.length;
        }
    }
}

}  // namespace
