// flock on a file of its own: released by the kernel when the process ends, however it ends.
#include "DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {

DataDirLock::DataDirLock(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = dir / kFileName;
    mFd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (mFd < 0) {
        // A link planted where the lock file goes would let two games write at once (and the
        // open would create whatever it names): the folder is treated as taken.
        mHeldElsewhere = errno == ELOOP;
        mWhy =
            mHeldElsewhere ? std::string("its lock file is a symbolic link") : std::strerror(errno);
        return;
    }
    while (::flock(mFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        mWhy = errno == EWOULDBLOCK ? "another process holds it" : std::strerror(errno);
        mHeldElsewhere = errno == EWOULDBLOCK;
        ::close(mFd);
        mFd = -1;
        return;
    }
}

DataDirLock::~DataDirLock() {
    if (mFd >= 0) ::close(mFd);
}

}  // namespace engine
