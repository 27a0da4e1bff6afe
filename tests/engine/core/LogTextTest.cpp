// Outside text in the log: every control character escaped, long text cut with its length
// said, and the log itself keeping one call to one line whatever it is given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestFiles.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"

namespace {

using engine::escapeControls;
using engine::logText;

TEST(LogText, ControlCharactersAreEscapedInHexadecimalAndTextReadsBackAsOne) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"plain words", "plain words"},
        {"5\n[error] FORGED", "5\\n[error] FORGED"},
        {"a\r\nb", "a\\r\\nb"},
        {"tab\there", "tab\\there"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"\x1b[2Jclear", "\\x1b[2Jclear"},
        {"del\x7f", "del\\x7f"},
        {"\x01\x1f", "\\x01\\x1f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},         // well-formed UTF-8 stays
        {"lone \xc3 byte", "lone \\xc3 byte"},  // not UTF-8: each byte in hexadecimal
        {"\xff\xfe", "\\xff\\xfe"},
        {"c1 \xc2\x85 next line", "c1 \\xc2\\x85 next line"},  // U+0085 steers terminals
        {"back\\slash", "back\\\\slash"},  // so "\\n" shown cannot be a real "\n"
    };
    for (const Case& c : cases) EXPECT_EQ(logText(c.in), c.out) << c.out;
}

TEST(LogText, LongTextIsCutAtACharacterAndItsLengthSaid) {
    EXPECT_EQ(logText(std::string(200, 'a')), std::string(200, 'a'));
    EXPECT_EQ(logText(std::string(100000, '7')),
              std::string(200, '7') + "... (100000 bytes in all)");
    // A two-byte character across the cut goes whole to the far side.
    const std::string text = std::string(199, 'a') + "\xc3\xa9" + "zz";
    EXPECT_EQ(logText(text), std::string(199, 'a') + "... (203 bytes in all)");
    EXPECT_EQ(logText("abcdef", 3), "abc... (6 bytes in all)");
}

TEST(LogText, AWholeLineKeepsItsBackslashesAndLosesOnlyItsControls) {
    EXPECT_EQ(escapeControls("C:\\dir \"x\""), "C:\\dir \"x\"");
    EXPECT_EQ(escapeControls("one\ntwo\x1b"), "one\\ntwo\\x1b");
}

// Whatever a caller passes, the log writes one line of it, with nothing raw for the terminal.
TEST(LogText, TheLogWritesEveryCallAsOneLineWithoutControlCharacters) {
    const auto dir = testing_files::freshTestDir();
    {
        engine::Log log(engine::LogLevel::Error, (dir / "run.log").string(),
                        engine::LogLevel::Info);
        log.setCapture(true);
        log.info(std::string("value 5\n[error] FORGED\0\x1b[2J", 27));
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
        ASSERT_EQ(log.captured().size(), 1u);
        EXPECT_EQ(log.captured()[0].text, "value 5\\n[error] FORGED\\x00\\x1b[2J");
    }
    std::ifstream in(dir / "run.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[info] value 5\\n[error] FORGED\\x00\\x1b[2J\n");
}

}  // namespace
