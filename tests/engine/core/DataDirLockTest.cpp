// Three processes on one data directory: the lock holder writes, a second game plays on in
// memory, a reader polls the file. Nothing the holder wrote is lost, nobody reads half a file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "TestFiles.h"
#include "engine/core/DataDirLock.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWrites = 300;

int waitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status)
                             : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

TEST(DataDirLock, TheHolderLosesNoWriteAndNoReaderSeesAnEmptyOrPartialFile) {
    const fs::path dir = testing_files::freshTestDir();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);

    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        engine::Log log(engine::LogLevel::Error);
        engine::Settings s(log, dir);
        s.setInt("LEVEL", 0);
        (void)!::write(ready[1], "x", 1);
        for (int i = 1; i <= kWrites; ++i) s.setInt("LEVEL", i);
        ::_exit(s.lockedOut() || log.count(engine::LogLevel::Warning) != 0 ? 1 : 0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    const pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        engine::Log log(engine::LogLevel::Error);
        log.setCapture(true);
        engine::Settings s(log, dir);
        for (int i = 1; i <= kWrites; ++i) s.setInt("LEVEL", 100000 + i);
        s.flush();
        const bool inMemory = s.getInt("LEVEL", 0) == 100000 + kWrites;
        const bool saidOnce =
            log.countOf("another game is using") == 1 && log.count(engine::LogLevel::Warning) == 1;
        ::_exit(s.lockedOut() && inMemory && saidOnce ? 0 : 1);
    }

    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        int last = -1;
        for (long reads = 0; last < kWrites; ++reads) {
            const engine::FileText t = engine::readFileLimited(dir / "settings.json", 1 << 20);
            if (!t.ok()) ::_exit(2);
            const auto doc = nlohmann::json::parse(t.text, nullptr, false);
            if (!doc.is_object() || !doc.contains("LEVEL") || !doc["LEVEL"].is_number_integer())
                ::_exit(3);  // empty or partial
            const int level = doc["LEVEL"].get<int>();
            if (level < last || level > kWrites) ::_exit(4);  // went back, or the other's value
            last = level;
        }
        ::_exit(0);
    }

    EXPECT_EQ(waitFor(holder), 0);
    EXPECT_EQ(waitFor(second), 0);
    EXPECT_EQ(waitFor(reader), 0);

    // The holder is gone, so its lock is: the next launch reads every last write and may write.
    engine::Log log(engine::LogLevel::Error);
    engine::Settings after(log, dir);
    EXPECT_FALSE(after.lockedOut());
    EXPECT_EQ(after.getInt("LEVEL", -1), kWrites);
    after.setInt("LEVEL", 7);
    EXPECT_EQ(engine::Settings(log, dir).getInt("LEVEL", -1), 7);  // read only: the lock is ours
}

TEST(DataDirLock, ASecondLockOnTheFolderIsRefusedUntilTheFirstGoes) {
    const fs::path dir = testing_files::freshTestDir();
    auto first = std::make_unique<engine::DataDirLock>(dir);
    EXPECT_FALSE(first->heldElsewhere());
    EXPECT_TRUE(engine::DataDirLock(dir).heldElsewhere());
    first.reset();
    EXPECT_FALSE(engine::DataDirLock(dir).heldElsewhere());
}

// A symbolic link planted as the lock file is never followed: the folder counts as taken, the
// file it names is not made, and nothing is written.
TEST(DataDirLock, APlantedLinkAsTheLockFileIsNotFollowedAndNothingIsWritten) {
    const fs::path dir = testing_files::freshTestDir();
    fs::create_symlink(dir / "elsewhere", dir / engine::DataDirLock::kFileName);
    engine::Log log(engine::LogLevel::Error);
    log.setCapture(true);
    engine::Settings s(log, dir);
    EXPECT_TRUE(s.lockedOut());
    s.setInt("LEVEL", 3);
    s.flush();
    EXPECT_EQ(s.getInt("LEVEL", 0), 3);
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    EXPECT_FALSE(fs::exists(dir / "settings.json"));
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains("cannot be locked (its lock file is a symbolic link)"));
}

}  // namespace
