// Temporary file, sync, rename, folder sync.
#include "AtomicFile.h"

#include <fcntl.h>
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

// Writes all of `text` to `path` and syncs it to disk; false with `why` set on failure.
bool writeSynced(const fs::path& path, std::string_view text, std::string& why) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        // May take only part of the text, so the pointer and the remaining count advance by what
        // was written; an interrupted call is simply repeated.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Read before close(), which may overwrite errno.
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Must come before the rename, or a crash could leave the new name on disk without its
    // contents.
    if (::fsync(fd) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

// Makes a finished rename survive a power cut; failure here loses nothing already written.
void syncDirectory(const fs::path& dir) {
    // A bare file name has an empty parent path, which stands for the current folder.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

fs::path atomicTempFile(const fs::path& file) {
    fs::path tmp = file;
    // Appends to the whole name, so "a.json" gives "a.json.tmp" in the same folder, and the rename
    // stays within one directory.
    tmp += ".tmp";
    return tmp;
}

bool writeFileAtomically(const fs::path& file, std::string_view text, std::string& error,
                         bool stopBeforeRename) {
    const fs::path dir = file.parent_path();
    const fs::path tmp = atomicTempFile(file);
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + quoted(dir) + " (" + ec.message() + ")";
        return false;
    }
    std::string why;
    if (!writeSynced(tmp, text, why)) {
        fs::remove(tmp, ec);
        error = "cannot write " + quoted(tmp) + " (" + why + ")";
        return false;
    }
    // Returns false with `error` untouched and the temporary file left in place.
    if (stopBeforeRename) return false;
    fs::rename(tmp, file, ec);
    if (ec) {
        // Saved first because the remove below reuses `ec`.
        why = ec.message();
        fs::remove(tmp, ec);
        error = "cannot replace " + quoted(file) + " (" + why + ")";
        return false;
    }
    syncDirectory(dir);
    return true;
}

}  // namespace engine
