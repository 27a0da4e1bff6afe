// Size-checked whole-file reads through one file descriptor, so that the file checked is the
// file read.
#include "FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::string FileText::message(const std::filesystem::path& file) const {
    return file.string() + ": " + why;
}

FileText readFileLimited(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    FileText r;
    // O_NONBLOCK: opening a FIFO with no writer must not wait forever; it is refused below.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // ENOTDIR: a file where a folder of the path should be; there is no such file either.
        r.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
        r.why = r.status == ReadStatus::Missing
                    ? std::string("does not exist")
                    : "cannot be opened (" + std::string(std::strerror(errno)) + ")";
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.why = "cannot be read (" + std::string(std::strerror(errno)) + ")";
        ::close(fd);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = ReadStatus::NotRegular;
        r.why = S_ISDIR(st.st_mode) ? "is a directory, not a file" : "is not a regular file";
        ::close(fd);
        return r;
    }
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > maxBytes) {
        r.status = ReadStatus::TooLarge;
        r.why = "is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
                " bytes allowed";
        ::close(fd);
        return r;
    }
    // The file may grow while it is read: never take more than the limit, whatever it says.
    std::string text(static_cast<size_t>(size), '\0');
    size_t got = 0;
    char extra = 0;
    for (;;) {
        char* into = got < text.size() ? text.data() + got : &extra;
        const size_t want = got < text.size() ? text.size() - got : 1;
        const ssize_t n = ::read(fd, into, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.why = "cannot be read (" + std::string(std::strerror(errno)) + ")";
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        if (into == &extra) {
            if (got + 1 > maxBytes) {
                r.status = ReadStatus::TooLarge;
                r.why = "grew past the " + std::to_string(maxBytes) + " bytes allowed";
                ::close(fd);
                return r;
            }
            text.push_back(extra);
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    r.status = ReadStatus::Ok;
    r.text = std::move(text);
    return r;
}

}  // namespace engine
