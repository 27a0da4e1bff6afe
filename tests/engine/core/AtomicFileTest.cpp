// The one file writer against every kind of thing a path can name: what it writes, what it
// refuses, and the mode, owner, kind and content of the path afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "TestFiles.h"
#include "engine/core/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using testing_files::readFile;

// The mode is set once the stream has closed, so the umask takes no bits from it and a mode such
// as 0444 does not stop the text from being written.
void put(const fs::path& p, const std::string& text, mode_t mode) {
    std::ofstream(p, std::ios::binary) << text;
    ::chmod(p.c_str(), mode);
}

// Uses lstat, so a symbolic link reports its own kind and not that of the file it names.
struct stat statOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st;
}

// Files in `dir` that the writer left behind: anything with a temporary file's suffix.
std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // The suffix may stand anywhere in the name: "out.txt.tmp-aaaaaaaaaaaa" counts as well as
        // "out.txt.tmp".
        if (name.find(".tmp") != std::string::npos || name.find(".part") != std::string::npos)
            out.push_back(name);
    }
    return out;
}

// An id other than root's: the tests give files and folders to it, and a child process becomes it
// to lose root's rights.
constexpr uid_t kNobody = 65534;

// One case of the table below. `setUp` gets a folder of its own, empty so far, and makes whatever
// should stand at `target` before the write.
struct Row {
    const char* name;
    std::function<void(const fs::path& dir, const fs::path& target)> setUp;
    bool written;              // the write succeeds
    const char* errorHas;      // part of the error when it does not
    // Compared only where the path is a regular file or a link that leads somewhere; for the other
    // kinds the empty text is a filler.
    const char* contentAfter;  // what the target reads afterwards (through a link)
    // The folder row also uses S_IFDIR.
    mode_t kindAfter;          // S_IFREG, S_IFLNK, S_IFCHR, S_IFIFO of the path itself
    mode_t modeAfter;          // permission bits of what the path names; 0: not checked
    bool needsRoot = false;
};

TEST(FileWriter, EveryKindOfTargetIsWrittenOrRefusedAsItShouldBe) {
    const fs::path base = testing_files::freshTestDir();
    // Fixes the umask so that the expected modes do not depend on the caller's: a device node made
    // with 0666 comes out as 0666 & ~022 = 0644. The old mask is put back at the end.
    const mode_t mask = ::umask(022);
    const bool root = ::geteuid() == 0;
    const std::vector<Row> rows = {
        {"regular", [](auto&, auto& t) { put(t, "old", 0644); }, true, "", "new", S_IFREG, 0644},
        {"missing", [](auto&, auto&) {}, true, "", "new", S_IFREG, 0644},
        {"read-only", [](auto&, auto& t) { put(t, "old", 0444); }, false, "is read-only", "old",
         S_IFREG, 0444},
        {"mode 0640, owned by another user",
         [root](auto&, auto& t) {
             // 0640 differs from the 0644 that a new file gets in the "missing" row, so a
             // replacement that failed to take over the old mode would show. Without root the
             // owner stays the same and the row tests the mode alone.
             put(t, "old", 0640);
             if (root) (void)!::chown(t.c_str(), kNobody, kNobody);
         },
         true, "", "new", S_IFREG, 0640},
        {"mode 0600", [](auto&, auto& t) { put(t, "old", 0600); }, true, "", "new", S_IFREG, 0600},
        {"symlink to a regular file",
         [](auto& d, auto& t) {
             // The link text is relative and so resolves inside the row's folder. Afterwards the
             // path must still be a link, while content and mode 0640 are read from "real" through
             // it.
             put(d / "real", "old", 0640);
             fs::create_symlink("real", t);
         },
         true, "", "new", S_IFLNK, 0640},
        {"symlink to nothing", [](auto&, auto& t) { fs::create_symlink("nowhere", t); }, false,
         "symbolic link to nothing", "", S_IFLNK, 0},
        {"hard link",
         [](auto& d, auto& t) {
             // Two names share one inode. Renaming a new file over one of them would part the two,
             // so the write is refused and both must still read "old".
             put(t, "old", 0644);
             fs::create_hard_link(t, d / "other-name");
         },
         false, "has 2 hard links", "old", S_IFREG, 0644},
        {"FIFO nobody reads", [](auto&, auto& t) { ::mkfifo(t.c_str(), 0600); }, false,
         "a pipe that nobody reads", "", S_IFIFO, 0600},
        {"null device made here",
         [](auto&, auto& t) { ::mknod(t.c_str(), S_IFCHR | 0666, makedev(1, 3)); }, true, "", "",
         S_IFCHR, 0644, true},
        {"full device made here",
         [](auto&, auto& t) { ::mknod(t.c_str(), S_IFCHR | 0666, makedev(1, 7)); }, false,
         "No space left on device", "", S_IFCHR, 0644, true},
        {"planted temporary symlinks",
         [](auto& d, auto& t) {
             // Links stand at names a temporary file might use, all leading to "victim". A writer
             // that opened one of them and followed it would change the victim's text, which is
             // checked after the write.
             put(t, "old", 0644);
             put(d / "victim", "victim", 0644);
             for (const char* s : {".tmp", ".part", ".tmp-aaaaaaaaaaaa"})
                 fs::create_symlink(d / "victim", t.string() + s);
         },
         true, "", "new", S_IFREG, 0644},
        {"folder", [](auto&, auto& t) { fs::create_directory(t); }, false, "is a folder", "",
         S_IFDIR, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && !root) continue;  // only root may make device nodes
        // The row's index names its folder, "0" for the first. The subtraction works only because
        // `row` is a reference into the vector; a copy would have an unrelated address.
        const fs::path dir = base / std::to_string(&row - rows.data());
        fs::create_directories(dir);
        const fs::path target = dir / "out.txt";
        row.setUp(dir, target);
        std::string error;
        EXPECT_EQ(engine::writeFileAtomically(target, "new", error), row.written) << error;
        if (!row.written) {
            EXPECT_NE(error.find(row.errorHas), std::string::npos) << error;
            // A refusal has to name the path as well as the reason.
            EXPECT_NE(error.find(target.string()), std::string::npos) << error;
        }
        const struct stat st = statOf(target);
        EXPECT_EQ(st.st_mode & S_IFMT, row.kindAfter);
        // Zero marks the rows with no mode to compare: the link to nothing, where stat would fail,
        // and the folder.
        if (row.modeAfter != 0) {
            // stat follows a link where statOf does not, so `st` describes the path itself and
            // `named` the file it leads to.
            struct stat named {};
            ::stat(target.c_str(), &named);
            EXPECT_EQ(named.st_mode & 07777, row.modeAfter);
            // The row is found by its name, so that text has to keep "another user" for the owner
            // to be checked.
            if (std::string(row.name).find("another user") != std::string::npos && root) {
                EXPECT_EQ(named.st_uid, kNobody);
            }
        }
        // Pipes and devices are not opened here: opening a FIFO to read would block with no
        // writer. fs::exists follows links, which leaves out the link to nothing.
        if ((row.kindAfter == S_IFREG || row.kindAfter == S_IFLNK) && fs::exists(target)) {
            EXPECT_EQ(readFile(target), row.contentAfter);
        }
        if (fs::exists(dir / "victim")) {
            EXPECT_EQ(readFile(dir / "victim"), "victim");
        }
        if (fs::exists(dir / "other-name")) {
            EXPECT_EQ(readFile(dir / "other-name"), "old");
        }
        // The planted links match the suffixes too and may stay; anything else that matches was
        // left by the writer.
        for (const auto& name : leftovers(dir))
            if (!fs::is_symlink(dir / name)) ADD_FAILURE() << "left behind: " << name;
    }
    ::umask(mask);
}

// 100000 bytes are more than the 65536 a Linux pipe holds by default, so the writer has to carry
// on while the reader drains it.
TEST(FileWriter, AFifoWithAReaderGetsEveryByteAndStaysAFifo) {
    const fs::path fifo = testing_files::freshTestDir() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    // Opening the FIFO blocks this thread until a writer opens the other end, and the read ends
    // when that writer closes. `got` belongs to the thread until join.
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        got.assign(std::istreambuf_iterator<char>(in), {});
    });
    // The reader opens in its own time: retry until it is there (bounded).
    std::string error;
    bool ok = false;
    // A try made before the reader has opened fails as in the "FIFO nobody reads" row. 2000 tries
    // with 5 ms between them give the reader about ten seconds.
    for (int i = 0; i < 2000 && !ok; ++i) {
        ok = engine::writeFileAtomically(fifo, std::string(100000, 'x'), error);
        if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(got, std::string(100000, 'x'));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Standard output and the other open descriptors by name: written through the descriptor as
// it stands (a pipe gets the bytes; a file opened for appending is appended to, in place).
TEST(FileWriter, TheProcessOwnDescriptorsAreWrittenThroughAsTheyStand) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    std::string error;
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        EXPECT_TRUE(engine::writeFileAtomically(prefix + std::to_string(p[1]), "through", error))
            << error;
        // Zeroed and longer than the 7 bytes of "through", so the text ends in a NUL. Reading also
        // empties the pipe for the next spelling of the path.
        char got[16] = {};
        EXPECT_EQ(::read(p[0], got, sizeof got), 7);
        EXPECT_EQ(std::string(got), "through");
    }
    ::close(p[0]);
    ::close(p[1]);

    const fs::path dir = testing_files::freshTestDir();
    const fs::path log = dir / "all.json";
    put(log, "head\n", 0640);
    // A file replaced by a rename would have another inode; the same number afterwards shows that
    // the bytes went into this very file.
    const ino_t inode = statOf(log).st_ino;
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(engine::writeFileAtomically("/dev/fd/" + std::to_string(fd), "tail\n", error))
        << error;
    ::close(fd);
    EXPECT_EQ(readFile(log), "head\ntail\n");
    EXPECT_EQ(statOf(log).st_ino, inode);
    EXPECT_TRUE(leftovers(dir).empty());

    // The number has to be one that this process does not have open.
    EXPECT_FALSE(engine::writeFileAtomically("/dev/fd/987", "x", error));
    EXPECT_NE(error.find("is not open"), std::string::npos) << error;
}

TEST(FileWriter, AFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const fs::path dir = testing_files::freshTestDir();
    const fs::path target = dir / "report.json";
    put(target, "old report", 0640);
    engine::FileWriter w;
    std::string error;
    ASSERT_TRUE(w.open(target, error)) << error;
    // Only 5 bytes fit, so the longer text below fails part way. write only returns false; the
    // reason comes out through commit, which must then leave the target alone.
    w.failWritesAfter(5);
    EXPECT_FALSE(w.write("a new report, longer than the disk has room for"));
    EXPECT_FALSE(w.commit(error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    // The error names the temporary file, since that is where the room ran out.
    EXPECT_NE(error.find("report.json.tmp-"), std::string::npos) << error;
    EXPECT_EQ(readFile(target), "old report");
    EXPECT_EQ(statOf(target).st_mode & 07777, 0640u);
    EXPECT_TRUE(leftovers(dir).empty());
}

// A file another user owns in a folder this user may write: refused, not replaced.
TEST(FileWriter, AFileTheUserMayNotWriteIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user";
    const fs::path dir = testing_files::freshTestDir();
    const fs::path target = dir / "theirs.txt";
    // Others may read this file but not write it. As the folder becomes theirs, a rename over the
    // file would succeed, so only a look at the file itself can lead to the refusal.
    put(target, "theirs", 0644);
    (void)!::chown(dir.c_str(), kNobody, kNobody);  // the folder is theirs to write, the file not
    // Giving up root cannot be undone, so it happens in a child. The child reports by exit code: 0
    // for the expected refusal, 1 for another outcome, 3 when the user could not be changed. _exit
    // keeps it from running the parent's test cleanup.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setuid(kNobody) != 0) ::_exit(3);
        std::string error;
        const bool ok = engine::writeFileAtomically(target, "mine", error);
        ::_exit(!ok && error.find("may not be written (Permission denied)") != std::string::npos
                    ? 0
                    : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(target), "theirs");
}

}  // namespace
