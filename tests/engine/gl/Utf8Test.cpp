// Decoding of text for drawing: good UTF-8 as written, broken bytes as replacement marks.
#include <gtest/gtest.h>

#include "engine/gl/Utf8.h"

namespace engine::gl {
namespace {

TEST(Utf8, DecodesAndReplacesBrokenSequences) {
    struct Case {
        const char* text;
        std::u32string expected;
    };
    const Case cases[] = {
        {"GO!", U"GO!"},
        {"Zoë 1st", U"Zoë 1st"},
        {"\xE2\x82\xAC", U"€"},
        {"\xF0\x9F\x8F\x84", U"\U0001F3C4"},
        {"a\x80z", U"a\uFFFDz"},      // stray continuation byte
        {"a\xC3", U"a\uFFFD"},        // truncated at the end
        {"\xC3(", U"\uFFFD("},        // lead byte without its continuation
        {"\xC0\xAF", U"\uFFFD"},      // overlong form of '/'
        {"\xED\xA0\x80", U"\uFFFD"},  // a surrogate
    };
    for (const Case& c : cases) {
        const auto got = decodeUtf8(c.text);
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace engine::gl
