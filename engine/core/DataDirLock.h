// One process at a time writes a data directory: an advisory lock on DIR/swell.lock, held for
// as long as this object lives. A second game on the same folder reads what is stored and
// plays on with its changes in memory, so neither can lose or tear the other's writes.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class DataDirLock {
public:
    static constexpr const char* kFileName = "swell.lock";

    // Takes the lock without waiting. The folder is made when missing.
    explicit DataDirLock(const std::filesystem::path& dir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Another process holds the lock (or the lock file is a planted symbolic link): this one
    // must write nothing in the folder.
    bool heldElsewhere() const { return mHeldElsewhere; }
    // The lock file could not be opened at all (a read-only folder): nobody can take the lock,
    // and writes there fail on their own.
    bool unavailable() const { return mFd < 0 && !mHeldElsewhere; }
    const std::string& why() const { return mWhy; }

private:
    int mFd = -1;
    bool mHeldElsewhere = false;
    std::string mWhy;
};

}  // namespace engine
