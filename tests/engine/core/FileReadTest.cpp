// Whole-file reads of outside input: what is read, and what is refused before a byte is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/FileRead.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Tries readFileLimited on real files, folders and special files inside a scratch folder. The
// fixture makes the folder empty before each test and removes it afterwards; its name holds the
// process id, which keeps test processes running side by side apart. write() fills a file and
// returns its path, ready to be handed to the reader.
class FileReadDir : public ::testing::Test {
protected:
    FileReadDir() {
        dir = fs::temp_directory_path() / ("swell-fileread-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~FileReadDir() override { fs::remove_all(dir); }
    fs::path write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the path is returned.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    fs::path dir;
};

}  // namespace

TEST_F(FileReadDir, ReadsARegularFileUpToItsLimitExactly) {
    // The explicit length keeps the zero byte; without it the string would end after "a".
    const std::string text("a\0b\n", 4);
    // The limit is inclusive: 4 bytes pass under a limit of 4, while the test below has 5 refused.
    const FileText r = readFileLimited(write("four", text), 4);
    ASSERT_TRUE(r.ok()) << r.why;
    EXPECT_EQ(r.text, text);
    EXPECT_TRUE(readFileLimited(write("empty", ""), 0).ok());
}

TEST_F(FileReadDir, RefusesWhatIsNotASaneRegularFile) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    {
        std::ofstream(dir / "sparse", std::ios::binary) << "{}";
        // 6 GiB, or 6442450944 bytes, is more than 32 bits can hold; a size cut to 32 bits would
        // come out as 2147483648.
        fs::resize_file(dir / "sparse", std::uintmax_t{6} << 30);
    }
    struct Case {
        fs::path file;
        std::uintmax_t limit;
        ReadStatus status;
        const char* why;
    };
    // The rows are built in order, so "five" is already a file when "five/under" is tried. That
    // write cannot open anything, and a path below a file has to count as missing.
    const Case cases[] = {
        {dir / "none", 100, ReadStatus::Missing, "does not exist"},
        {dir / "folder", 100, ReadStatus::NotRegular, "is a directory"},
        // A device that never ends and a pipe without a writer: neither may hang the reader.
        {"/dev/zero", 100, ReadStatus::NotRegular, "is not a regular file"},
        {dir / "fifo", 100, ReadStatus::NotRegular, "is not a regular file"},
        {write("five", "12345"), 4, ReadStatus::TooLarge, "is 5 bytes, more than the 4 bytes"},
        {dir / "sparse", kSettingsFileLimit, ReadStatus::TooLarge, "is 6442450944 bytes"},
        {write("five/under", ""), 100, ReadStatus::Missing, "does not exist"},
    };
    for (const Case& c : cases) {
        const FileText r = readFileLimited(c.file, c.limit);
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_NE(r.why.find(c.why), std::string::npos) << c.file << ": " << r.why;
        EXPECT_TRUE(r.text.empty()) << c.file;
        // The message opens with the path, followed by the reason.
        EXPECT_EQ(r.message(c.file).rfind(c.file.string() + ": ", 0), 0u);
    }
}
