// Choosing how to write a path, then writing it that way.
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Carries out the replacement as a chain of steps in which each one must succeed before the next
// starts, with the rename as the point where the new text takes effect. Failures up to and
// including the rename come back as text built from the system's reason; the folder sync after it
// reports nothing, since the new file is already in place.
std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

std::string errnoText(int e) { return std::strerror(e); }

// Twelve letters from the system's random source: no two processes pick the same name, and
// none can be guessed and planted ahead. getentropy, not getrandom: the browser build's C
// library has only the first.
std::string randomLetters() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[12] = {};
    if (::getentropy(bytes, sizeof bytes) != 0) {
        // Never expected; the O_EXCL open below still refuses any name already taken.
        const auto seed = static_cast<unsigned>(::getpid()) * 2654435761u;
        for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> i);
    }
    std::string out;
    for (unsigned char b : bytes) out.push_back(kLetters[b % (sizeof kLetters - 1)]);
    return out;
}

// Makes a finished rename survive a power cut; failure here loses nothing already written.
void syncDirectory(const fs::path& dir) {
    // A bare file name has an empty parent path, which stands for the current folder.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The descriptor a path names when it is one of the process's own open files by name
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N); -1 for any other path.
int ownDescriptor(const fs::path& file) {
    const std::string s = file.string();
    if (s == "/dev/stdout") return 1;
    if (s == "/dev/stderr") return 2;
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (s.size() <= prefix.size() || s.size() > prefix.size() + 9 ||
            s.compare(0, prefix.size(), prefix) != 0 ||
            s.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        return std::stoi(s.substr(prefix.size()));
    }
    return -1;
}

bool noWriteBits(const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

FileWriter::~FileWriter() { abandon(); }

bool FileWriter::open(const fs::path& file, std::string& error, mode_t newMode,
                      std::string_view tempSuffix) {
    abandon();
    mTarget = file;
    mDirect = false;
    mFailure.clear();
    mWritten = 0;
    auto refuse = [&](const std::string& why) {
        error = quoted(file) + ": " + why;
        return false;
    };

    // Standard output by name is written through the descriptor itself, so that what the
    // shell set up (a pipe, `>`, `>>`) is honoured exactly: a file there is appended to where
    // it stands, never replaced.
    if (const int own = ownDescriptor(file); own >= 0) {
        mFd = ::fcntl(own, F_DUPFD_CLOEXEC, 3);
        if (mFd < 0) return refuse("is not open (" + errnoText(errno) + ")");
        mDirect = true;
        return true;
    }

    struct stat st {};
    bool exists = ::lstat(file.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return refuse("cannot be looked at (" + errnoText(errno) + ")");
    if (exists && S_ISLNK(st.st_mode)) {
        // The link is the user's own choice of name: what it names is written, the link stays.
        std::error_code ec;
        const fs::path resolved = fs::canonical(file, ec);
        if (!ec) {
            mTarget = resolved;
            if (::lstat(mTarget.c_str(), &st) != 0)
                return refuse("cannot be looked at (" + errnoText(errno) + ")");
        } else if (::stat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
            return refuse("is a symbolic link to nothing that can be written");
        }
        // Else a link only the kernel resolves (another process's pipe): opened as named.
    }

    if (exists && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return refuse("is a folder");
        if (S_ISSOCK(st.st_mode)) return refuse("is a socket");
        // A pipe with nobody reading would block the game forever: refused at once.
        const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (S_ISFIFO(st.st_mode) ? O_NONBLOCK : 0);
        mFd = ::open(mTarget.c_str(), flags);
        if (mFd < 0)
            return refuse(errno == ENXIO ? "is a pipe that nobody reads"
                                         : "cannot be written (" + errnoText(errno) + ")");
        if (S_ISFIFO(st.st_mode)) ::fcntl(mFd, F_SETFL, ::fcntl(mFd, F_GETFL) & ~O_NONBLOCK);
        mDirect = true;
        return true;
    }

    if (exists) {
        if (st.st_nlink > 1)
            return refuse("has " + std::to_string(st.st_nlink) +
                          " hard links, and replacing it would part it from the others; "
                          "it is left as it is");
        if (::access(mTarget.c_str(), W_OK) != 0)
            return refuse("may not be written (" + errnoText(errno) + ")");
        if (noWriteBits(st)) return refuse("is read-only");
    }

    const fs::path dir = mTarget.parent_path();
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    if (ec) return refuse("its folder cannot be made (" + ec.message() + ")");
    for (int attempt = 0; attempt < 100 && mFd < 0; ++attempt) {
        fs::path temp = mTarget;
        temp += std::string(tempSuffix) + "-" + randomLetters();
        mFd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     exists ? 0600 : newMode);
        if (mFd >= 0)
            mTemp = temp;
        else if (errno != EEXIST)
            return refuse("cannot write " + quoted(temp) + " (" + errnoText(errno) + ")");
    }
    if (mFd < 0) return refuse("no free name for a temporary file beside it");
    if (exists) {
        // Owner first: changing it clears the set-id bits that the mode then puts back.
        if (::geteuid() == 0) (void)!::fchown(mFd, st.st_uid, st.st_gid);
        if (::fchmod(mFd, st.st_mode & 07777) != 0) {
            const int e = errno;
            abandon();
            return refuse("its mode cannot be kept (" + errnoText(e) + ")");
        }
    }
    return true;
}

bool FileWriter::write(std::string_view text) {
    if (mFd < 0) {
        if (mFailure.empty()) mFailure = "it is not open";
        return false;
    }
    if (!mFailure.empty()) return false;
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        size_t chunk = left;
        if (mWritten + chunk > mFailAfter) chunk = mFailAfter - mWritten;
        const ssize_t n = chunk == 0 ? -1 : ::write(mFd, p, chunk);
        if (chunk == 0) errno = ENOSPC;
        if (n < 0) {
            if (errno == EINTR) continue;
            mFailure = "cannot write " + quoted(writingTo()) + " (" + errnoText(errno) + ")";
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
        mWritten += static_cast<size_t>(n);
    }
    return true;
}

bool FileWriter::commit(std::string& error) {
    auto fail = [&](const std::string& why) {
        error = why;
        abandon();
        return false;
    };
    if (mFd < 0) return fail(quoted(mTarget) + ": it is not open");
    if (!mFailure.empty()) return fail(mFailure);
    if (mDirect) {
        const int fd = mFd;
        mFd = -1;
        if (::close(fd) != 0)
            return fail("cannot write " + quoted(mTarget) + " (" + errnoText(errno) + ")");
        return true;
    }
    if (::fsync(mFd) != 0)
        return fail("cannot write " + quoted(mTemp) + " (" + errnoText(errno) + ")");
    const int fd = mFd;
    mFd = -1;
    if (::close(fd) != 0)
        return fail("cannot write " + quoted(mTemp) + " (" + errnoText(errno) + ")");
    if (mStopBeforeRename) {
        mTemp.clear();  // left behind, as by a process that died here
        error.clear();
        return false;
    }
    if (::rename(mTemp.c_str(), mTarget.c_str()) != 0)
        return fail("cannot replace " + quoted(mTarget) + " (" + errnoText(errno) + ")");
    mTemp.clear();
    syncDirectory(mTarget.parent_path());
    return true;
}

void FileWriter::abandon() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
    if (!mTemp.empty()) ::unlink(mTemp.c_str());
    mTemp.clear();
}

bool writeFileAtomically(const fs::path& file, std::string_view text, std::string& error,
                         bool stopBeforeRename, mode_t newMode) {
    FileWriter w;
    if (!w.open(file, error, newMode)) return false;
    w.stopBeforeRename(stopBeforeRename);
    w.write(text);
    return w.commit(error);
}

bool isTempFileOf(const std::string& name, const std::string& base, std::string_view tempSuffix) {
    const std::string prefix = base + std::string(tempSuffix) + "-";
    return name.size() == prefix.size() + 12 && name.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace engine
