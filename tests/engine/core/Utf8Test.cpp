// Reading text by characters: good UTF-8 as written, broken bytes as replacement marks, and
// counting and trimming that agree with the marks.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Utf8.h"

namespace engine::utf8 {
namespace {

TEST(Utf8, DecodesAndReplacesBrokenSequencesByMaximalSubparts) {
    struct Case {
        std::string text;
        std::u32string expected;
    };
    const Case cases[] = {
        {"GO!", U"GO!"},
        {"Zo\xC3\xAB 1st", U"Zoë 1st"},
        {"\xE2\x82\xAC", U"€"},
        {"\xF0\x9F\x8F\x84", U"\U0001F3C4"},
        // The edges of each range are characters.
        {"\xC2\x80\xDF\xBF", U"\u0080\u07FF"},
        {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80", U"\u0800\uD7FF\uE000"},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", U"\U00010000\U0010FFFF"},
        // A sequence cut short is one mark, whether by the end, ASCII or another lead.
        {"a\xC3", U"a\uFFFD"},
        {"\xE2\x82", U"\uFFFD"},
        {"\xF0\x9F\x8F(", U"\uFFFD("},
        {"\xE2\x82\xE2\x82\xAC", U"\uFFFD€"},
        // A byte that can start nothing is a mark of its own.
        {"a\x80z", U"a\uFFFDz"},
        {"\x80\xBF\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"\xF5\xFF", U"\uFFFD\uFFFD"},
        {"\xF0\x9F\x8F\x84\x84", U"\U0001F3C4\uFFFD"},
        // Overlong forms, surrogates and values past U+10FFFF fail at their second byte.
        {"\xC0\xAF", U"\uFFFD\uFFFD"},
        {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"", U""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const auto got = decode(c.text);
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.expected);
        EXPECT_EQ(count(c.text), int(c.expected.size()));
        // Dropping the last character removes exactly the bytes of the last mark.
        if (c.expected.empty()) continue;
        const std::string shorter = dropLast(c.text);
        ASSERT_EQ(c.text.substr(0, shorter.size()), shorter);
        const auto rest = decode(shorter);
        EXPECT_EQ(std::u32string(rest.begin(), rest.end()),
                  c.expected.substr(0, c.expected.size() - 1));
    }
}

}  // namespace
}  // namespace engine::utf8
