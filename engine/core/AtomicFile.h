// The one way the game writes a file, whatever the path names.
//
// A regular file, or a path where nothing is yet, is replaced atomically: a temporary file of
// a unique name beside it (created with O_EXCL and O_NOFOLLOW, so nothing planted there is
// ever opened) is written and synced, given the old file's mode and, when run as root, its
// owner, then renamed over the target and the folder synced. A failure or a crash therefore
// leaves the old file or the new one, never part of one, and never a file more readable than
// the one it replaced.
//
// What is not a regular file is never replaced: a device, a pipe or a terminal is written
// through directly and its errors reported. The process's own open files by name
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N) are written through that descriptor,
// whatever it is, so a shell's `>>` is appended to and never replaced. A symbolic link is followed
// and what it names written by these rules, so the link stays. Refused, with a message naming the
// file: a file with more than one hard link (a rename would part it from its other names), a file
// the user may not write or that has no write permission at all, a folder, a socket, a pipe nobody
// reads, and a link to nothing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class FileWriter {
public:
    FileWriter() = default;
    ~FileWriter();  // a writer not committed removes its temporary file
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Gets ready to write `file`: false with `error` ("FILE: why") when the target is
    // refused or its temporary file cannot be made. Missing folders are made. `newMode` is
    // the mode of a file that did not exist (less the umask). The temporary file is named
    // FILE + `tempSuffix` + "-" + random letters.
    bool open(const std::filesystem::path& file, std::string& error, mode_t newMode = 0644,
              std::string_view tempSuffix = ".tmp");
    // Appends; false once any write failed (the first error is kept for commit()).
    bool write(std::string_view text);
    // Puts the file in place (or, written through, closes it). False with `error` when any
    // step failed; the temporary file is removed then and the old file left as it was.
    bool commit(std::string& error);
    // Drops what was written: the temporary file goes, the target is untouched.
    void abandon();

    bool isOpen() const { return mFd >= 0; }
    // True when the target is not a regular file and is written through.
    bool direct() const { return mDirect; }
    // What the writes go to: the temporary file, or the target itself when direct.
    const std::filesystem::path& writingTo() const { return mDirect ? mTarget : mTemp; }
    const std::filesystem::path& target() const { return mTarget; }

    // Test seams: writes fail with "No space left on device" once `bytes` were written; a
    // commit stops after the synced temporary file, as a process that died there would.
    void failWritesAfter(std::size_t bytes) { mFailAfter = bytes; }
    void stopBeforeRename(bool on) { mStopBeforeRename = on; }

private:
    int mFd = -1;
    bool mDirect = false;
    bool mStopBeforeRename = false;
    std::filesystem::path mTarget;
    std::filesystem::path mTemp;
    std::string mFailure;  // the first failed write, said at commit
    std::size_t mWritten = 0;
    std::size_t mFailAfter = static_cast<std::size_t>(-1);
};

// Writes all of `text` to `file` by the rules above. False with `error` ("FILE: why") on
// failure. `stopBeforeRename` is the test seam of FileWriter.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view text,
                         std::string& error, bool stopBeforeRename = false, mode_t newMode = 0644);

// True when `name` is a temporary file that FileWriter made for a file named `base` (the
// file name alone) with `tempSuffix`: for cleaning up after a crash.
bool isTempFileOf(const std::string& name, const std::string& base,
                  std::string_view tempSuffix = ".tmp");

}  // namespace engine
