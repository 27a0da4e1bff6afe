// Stored settings: persistence across instances, damaged files, failed writes and crashes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text, so tests that care whether it exists ask
// separately.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Binary mode and the string's own length let NUL bytes through as they are.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fresh directory per test, removed afterwards.
class SettingsFile : public ::testing::Test {
protected:
    // The folder's name holds the process id and the test's name, so tests running side by side do
    // not share one. Parameterised tests have '/' in their names, which would make nested folders
    // and is therefore replaced.
    SettingsFile() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& ch : name)
            if (ch == '/') ch = '-';
        dir = fs::temp_directory_path() /
              ("swell-settings-" + std::to_string(::getpid()) + "-" + name);
        // Clears what an earlier process with the same id may have left.
        fs::remove_all(dir);
        fs::create_directories(dir);
        log.setCapture(true);
    }
    // Settings objects live inside the test bodies and are gone before their folder is removed.
    ~SettingsFile() override { fs::remove_all(dir); }

    fs::path file() const { return dir / "settings.json"; }
    // The bad files kept aside so far, by name.
    std::vector<fs::path> kept() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("settings.json.bad-", 0) == 0)
                out.push_back(entry.path());
        // Directory order is unspecified; sorting makes lists comparable.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Counts over the whole test, since the Settings instances in it share `log`: a total of 1
    // after two launches means that one of them was silent.
    int warnings() const { return log.count(LogLevel::Warning); }
    // Temporary files of settings.json in the folder, of the old fixed name or a unique one.
    int tempFiles() const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            // Adds 1 for a match: the bool converts to an int.
            n += name == "settings.json.tmp" || isTempFileOf(name, "settings.json");
        }
        return n;
    }

    fs::path dir;
    Log log{LogLevel::Error};  // keep the console quiet; the counts and capture still see all
};

}  // namespace

// The inner block ends the first instance, which frees the folder. A second one opened sooner
// would find it in use and add a warning.
TEST_F(SettingsFile, ValuesSurviveIntoASecondInstance) {
    {
        Settings s(log, dir);
        s.setInt("LEVEL", 3);
        s.setInt("NEW", 0);
        s.setInt("LOW", INT_MIN);
        s.setInt("HIGH", INT_MAX);
        s.setInt("GONE", 9);
        s.deleteKey("GONE");
    }
    Settings again(log, dir);
    // The fallbacks differ from the stored values, so a value that was lost cannot pass for one
    // that was read.
    EXPECT_EQ(again.getInt("LEVEL", 1), 3);
    EXPECT_EQ(again.getInt("NEW", 1), 0);
    EXPECT_EQ(again.getInt("LOW", 0), INT_MIN);
    EXPECT_EQ(again.getInt("HIGH", 0), INT_MAX);
    EXPECT_FALSE(again.hasKey("GONE"));
    EXPECT_EQ(again.getInt("MISSING", 42), 42);
    EXPECT_EQ(warnings(), 0);
    EXPECT_EQ(tempFiles(), 0);
}

TEST_F(SettingsFile, TheEngineKeepsItsSettingsInTheDataDirectory) {
    {
        EngineOptions o;
        o.dataDir = dir;
        // The engine has to be gone before the folder is opened again below.
        Engine e(o);
        e.settings().setInt("LEVEL", 4);
    }
    Settings s(log, dir);
    EXPECT_EQ(s.getInt("LEVEL", 1), 4);
}

TEST_F(SettingsFile, AMissingFileGivesDefaultsSilently) {
    Settings s(log, dir);
    EXPECT_EQ(s.getInt("LEVEL", 1), 1);
    EXPECT_FALSE(s.hasKey("LEVEL"));
    EXPECT_EQ(warnings(), 0);
    EXPECT_FALSE(fs::exists(file()));  // reading writes nothing
}

TEST_F(SettingsFile, AMissingDirectoryIsCreatedOnTheFirstWrite) {
    const fs::path deep = dir / "a" / "b";
    Settings s(log, deep);
    // Checked before the first write: a folder that does not exist yet is no reason for a warning.
    EXPECT_EQ(warnings(), 0);
    s.setInt("LEVEL", 2);
    EXPECT_TRUE(fs::is_regular_file(deep / "settings.json"));
    // `s` still holds the folder, so this instance can only read what is on disk.
    EXPECT_EQ(Settings(log, deep).getInt("LEVEL", 1), 2);
}

// Each parameter is the whole text of a settings file.
class DamagedSettings : public SettingsFile, public ::testing::WithParamInterface<const char*> {};

// The damaged text must move, byte for byte, to the path that setAside returns, leaving no
// settings.json behind. A write then makes a new file, and the last launch reads it without a
// second warning.
TEST_P(DamagedSettings, GiveDefaultsOneWarningAndAreKeptAsBad) {
    const std::string damaged = GetParam();
    writeFile(file(), damaged);
    fs::path bad;
    {
        Settings s(log, dir);
        EXPECT_EQ(s.getInt("LEVEL", 1), 1);
        EXPECT_FALSE(s.hasKey("LEVEL"));
        EXPECT_EQ(warnings(), 1);
        bad = s.setAside();
        EXPECT_EQ(kept(), std::vector<fs::path>{bad});
        EXPECT_TRUE(log.contains("kept as \"" + bad.string() + "\""));
        EXPECT_EQ(readFile(bad), damaged);
        EXPECT_FALSE(fs::exists(file()));
        // The next write starts a fresh file and leaves the kept one alone.
        s.setInt("LEVEL", 2);
    }
    EXPECT_EQ(readFile(bad), damaged);
    EXPECT_EQ(Settings(log, dir).getInt("LEVEL", 1), 2);
    EXPECT_EQ(warnings(), 1);
}

// Values have to be integers: 3.0, true and null are damage just as cut-off JSON is. One bad value
// condemns the whole file, as in the row where LEVEL is fine and NEW is a list. Integers that are
// merely too large are treated more gently, key by key, in a later test.
INSTANTIATE_TEST_SUITE_P(Contents, DamagedSettings,
                         ::testing::Values("", "{\"LEVEL\": 3", "not json at all", "[1, 2]", "7",
                                           "\"LEVEL\"", "{\"LEVEL\": \"3\"}", "{\"LEVEL\": 2.5}",
                                           "{\"LEVEL\": 3.0}", "{\"LEVEL\": true}",
                                           "{\"LEVEL\": null}", "{\"LEVEL\": 3, \"NEW\": [0]}",
                                           "{\"LEVEL\": {\"value\": 3}}", "{\"LEVEL\": 1e400}"));

// Valid JSON and then a NUL and garbage: no file the game wrote looks like that.
TEST_F(SettingsFile, ANulByteAfterTheObjectMakesTheFileCorrupt) {
    // The length is given because the text would otherwise end at the first NUL. The 20 bytes are
    // the object (11), the NUL, "garbage" (7) and the literal's own terminator.
    writeFile(file(), std::string("{\"LEVEL\":3}\0garbage", 20));
    Settings s(log, dir);
    EXPECT_FALSE(s.hasKey("LEVEL"));
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(log.contains("NUL byte"));
    EXPECT_EQ(kept(), std::vector<fs::path>{s.setAside()});
}

// A file this user may not read is not a damaged one: it stays where it is, untouched, the
// game plays on defaults and writes nothing over it.
TEST_F(SettingsFile, AnUnreadableFileIsLeftAloneAndNothingIsWritten) {
    const std::string stored = "{\n  \"LEVEL\": 4\n}\n";
    writeFile(file(), stored);
    ::chmod(file().c_str(), 0);
    const bool root = ::geteuid() == 0;
    // Root reads files whatever their mode, so under root the child becomes another user. Owning
    // the folder, that user could rename or replace the file, which makes leaving it alone a real
    // choice.
    if (root) (void)!::chown(dir.c_str(), 65534, 65534);  // theirs to write, the file not to read
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && ::setuid(65534) != 0) ::_exit(3);
        // The child's counts never reach the parent's memory, so it keeps its own log and judges
        // the result itself.
        Log own(LogLevel::Error);
        own.setCapture(true);
        Settings s(own, dir);
        const bool defaults = !s.hasKey("LEVEL") && !s.canWrite();
        // Neither write may reach the disk or add to the single warning given at loading.
        s.setInt("LEVEL", 1);
        s.setInt("NEW", 0);
        const bool once = own.count(LogLevel::Warning) == 1 && own.contains("left as it is") &&
                          s.setAside().empty();
        ::_exit(defaults && once ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::chmod(file().c_str(), 0644);
    // The mode was restored just before, so that a parent without root can read the file too.
    EXPECT_EQ(readFile(file()), stored);
    EXPECT_TRUE(kept().empty());
    EXPECT_EQ(tempFiles(), 0);
}

TEST_F(SettingsFile, AFileThatIsADirectoryIsSetAsideLikeADamagedOne) {
    // The entry inside shows that the folder is moved whole, with its contents.
    fs::create_directories(file() / "inner");
    Settings s(log, dir);
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(fs::is_directory(s.setAside() / "inner"));
    s.setInt("LEVEL", 5);
    EXPECT_EQ(Settings(log, dir).getInt("LEVEL", 1), 5);
}

TEST_F(SettingsFile, EachBadFileIsKeptUnderItsOwnName) {
    // Two bad launches within one second: the second must not replace the first one kept.
    const std::vector<std::string> damaged{"{\"LEVEL\": 3", "[\"second\"]", "third"};
    // Holds the paths in launch order, so each can be matched with its text by index; the sorted
    // list from kept() need not have that order.
    std::vector<fs::path> aside;
    for (const std::string& text : damaged) {
        writeFile(file(), text);
        // Ends with each round, which frees the folder for the next launch.
        Settings s(log, dir);
        aside.push_back(s.setAside());
        EXPECT_TRUE(log.contains("kept as \"" + aside.back().string() + "\""));
    }
    ASSERT_EQ(kept().size(), damaged.size());
    for (size_t i = 0; i < damaged.size(); ++i) EXPECT_EQ(readFile(aside[i]), damaged[i]);
    EXPECT_EQ(warnings(), 3);
}

TEST_F(SettingsFile, AHugeFileIsSetAsideUnread) {
    // Sparse: 6 GB long, nothing on disk. Reading it whole would take the memory with it.
    {
        std::ofstream out(file(), std::ios::binary);
        out << "{\"LEVEL\": 3}";
    }
    // 6 << 30 is 6442450944 bytes, too many for 32 bits, hence the wide type. Growing the file
    // fills it with zeros that take no disk blocks where the file system supports holes.
    fs::resize_file(file(), std::uintmax_t{6} << 30);
    Settings s(log, dir);
    EXPECT_EQ(s.getInt("LEVEL", 1), 1);
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(log.contains("more than the"));
    ASSERT_FALSE(s.setAside().empty());
    // The full length survives, so the file was neither cut nor partly copied.
    EXPECT_EQ(fs::file_size(s.setAside()), std::uintmax_t{6} << 30);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SettingsFile, ABadFileThatCannotBeSetAsideIsNeverOverwritten) {
    // A folder path so long that settings.json fits under the system's path limit but no
    // longer name beside it does: every rename fails (ENAMETOOLONG).
    fs::path deep = dir;
    // With Linux's PATH_MAX of 4096, which counts the final NUL, this is 4096 - 1 - 14 - 4 = 4077.
    // The settings path is then 4091 characters long and fits within 4095, but adding ".bad-"
    // alone makes it 4096.
    const size_t target = PATH_MAX - 1 - std::string("/settings.json").size() - 4;
    while (deep.string().size() + 201 < target) deep /= std::string(200, 'd');
    // Fills up to exactly `target`; the 1 is for the slash. The loop stops with at most 201
    // characters to go, so this name has at most 200 and stays below the usual limit of 255.
    deep /= std::string(target - deep.string().size() - 1, 'e');
    fs::create_directories(deep);
    writeFile(deep / "settings.json", "not json");
    Settings s(log, deep);
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(log.contains("could not be kept aside"));
    // With the bad file still in its place, writing is off for this instance, as a write would
    // destroy the only copy.
    EXPECT_FALSE(s.canWrite());
    EXPECT_TRUE(s.setAside().empty());
    s.setInt("LEVEL", 5);
    EXPECT_EQ(s.getInt("LEVEL", 1), 5);  // kept in memory for this run
    EXPECT_EQ(readFile(deep / "settings.json"), "not json");
    EXPECT_EQ(warnings(), 1);
}

// The limits themselves are accepted and the values just past them refused. 4294967296 is 2^32,
// which would turn into 0 if cut to 32 bits; -2147483649 is one below INT_MIN. LEVEL, LOW and HUGE
// give one warning each, while the file stays in place and its other keys count.
TEST_F(SettingsFile, ValuesOutsideThe32BitRangeAreRefusedKeyByKey) {
    writeFile(file(),
              "{\"LEVEL\": 4294967296, \"NEW\": 0, \"LOW\": -2147483649, \"TOP\": 2147483647,"
              " \"HUGE\": 123456789012345678901234567890, \"BOTTOM\": -2147483648}");
    Settings s(log, dir);
    EXPECT_EQ(s.getInt("LEVEL", 1), 1);
    EXPECT_EQ(s.getInt("LOW", 7), 7);
    EXPECT_EQ(s.getInt("HUGE", 7), 7);
    EXPECT_EQ(s.getInt("NEW", 1), 0);
    EXPECT_EQ(s.getInt("TOP", 0), INT_MAX);
    EXPECT_EQ(s.getInt("BOTTOM", 0), INT_MIN);
    EXPECT_EQ(warnings(), 3);
    EXPECT_EQ(log.countOf("outside the 32-bit"), 3);
    EXPECT_TRUE(log.contains("\"LEVEL\""));
    EXPECT_TRUE(kept().empty());
}

TEST_F(SettingsFile, ACrashBetweenTheTemporaryWriteAndTheRenameKeepsTheLastFile) {
    {
        Settings s(log, dir);
        s.setInt("LEVEL", 2);
        // From here a write stops after its temporary file is complete, so the value 3 exists only
        // there and settings.json still holds 2.
        s.simulateCrashBeforeRename(true);
        s.setInt("LEVEL", 3);
        EXPECT_EQ(tempFiles(), 1);
    }
    Settings after(log, dir);
    EXPECT_EQ(after.getInt("LEVEL", 1), 2);
    // Opening the folder removes the stray temporary file without reading a value from it and
    // without a warning.
    EXPECT_EQ(tempFiles(), 0);
    EXPECT_EQ(warnings(), 0);
    after.setInt("LEVEL", 4);
    EXPECT_EQ(Settings(log, dir).getInt("LEVEL", 1), 4);
}

TEST_F(SettingsFile, AStaleHalfWrittenTemporaryFileIsIgnored) {
    // Carries the fixed name, with no unique ending, to show that such a file is cleared away as
    // well.
    writeFile(dir / "settings.json.tmp", "{\"LEVEL\": 9");
    Settings s(log, dir);
    EXPECT_EQ(s.getInt("LEVEL", 1), 1);
    EXPECT_EQ(warnings(), 0);
    EXPECT_EQ(tempFiles(), 0);
}

TEST_F(SettingsFile, AFailedWriteIsAWarningAndTheValueStaysInMemory) {
    // A regular file where the directory should be: nothing can be created below it.
    const fs::path blocked = dir / "blocked";
    writeFile(blocked, "x");
    // No folder can be made below a regular file. Opening and writing together may give only one
    // warning.
    Settings s(log, blocked / "swell");
    s.setInt("LEVEL", 3);
    EXPECT_EQ(s.getInt("LEVEL", 1), 3);
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(log.contains("kept for this run only"));
    EXPECT_EQ(readFile(blocked), "x");
}

TEST_F(SettingsFile, WritesLeaveOnlyTheFinishedFile) {
    Settings s(log, dir);
    for (int i = 0; i < 5; ++i) s.setInt("LEVEL", i);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // The lock file is expected, as `s` is still alive; a temporary name in the list would mean
    // that a write did not clean up.
    EXPECT_EQ(names, (std::vector<std::string>{"settings.json", "swell.lock"}));
}

TEST_F(SettingsFile, WritesBehindReachTheDiskWithTheNewestValueByFlush) {
    Settings s(log, dir);
    // From here on a value need not be on disk when setInt returns; flush is the point after which
    // it must be.
    s.writeBehind();
    for (int i = 0; i < 50; ++i) s.setInt("LEVEL", i);
    // The key was never stored; deleting it must not disturb the writes around it.
    s.deleteKey("GONE");
    s.setInt("NEW", 0);
    s.flush();
    // Read while `s` still holds the folder: the reader plays on in memory and says so.
    Settings again(log, dir);
    EXPECT_EQ(again.getInt("LEVEL", -1), 49);
    EXPECT_EQ(again.getInt("NEW", -1), 0);
    EXPECT_EQ(tempFiles(), 0);
    // The one warning is about the folder being in use, so the 50 quick writes gave none.
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(log.contains("another game is using"));
}

TEST_F(SettingsFile, AnEngineWritingBehindHasTheLastValueOnDiskWhenItGoes) {
    {
        EngineOptions o;
        o.dataDir = dir;
        Engine e(o);
        e.settings().setInt("LEVEL", 2);
        e.frame(0.02f);
        // No frame and no flush follow, so only the engine's own end can bring the 5 to disk in
        // place of the 2.
        e.settings().setInt("LEVEL", 5);  // the frame that ends the run
    }
    Settings s(log, dir);
    EXPECT_EQ(s.getInt("LEVEL", 1), 5);
}

TEST_F(SettingsFile, AFailedWriteBehindIsWarnedOnTheCallersThread) {
    const fs::path blocked = dir / "blocked";
    writeFile(blocked, "x");
    Settings s(log, blocked / "swell");
    s.writeBehind();
    s.setInt("LEVEL", 3);
    // Once flush returns, the failure must already be in the log, so the count below needs no
    // waiting.
    s.flush();
    EXPECT_EQ(s.getInt("LEVEL", 1), 3);
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(log.contains("kept for this run only"));
    EXPECT_EQ(readFile(blocked), "x");
}

// Having no folder is a normal way to run: canWrite is false, as after a failure, yet nothing is
// warned about.
TEST(SettingsInMemory, WithoutADirectoryNothingTouchesTheDisk) {
    Log log{LogLevel::Error};
    Settings s(log);
    s.setInt("LEVEL", 2);
    EXPECT_EQ(s.getInt("LEVEL", 1), 2);
    EXPECT_TRUE(s.file().empty());
    EXPECT_FALSE(s.canWrite());
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
}
