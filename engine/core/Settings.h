// The integer key-value store that persists between launches (DIR/settings.json).
//
// Every write replaces the file atomically (see FileWriter), so a crash leaves either the old
// or the new file, never half of one; a temporary file left by such a crash is removed at the
// next load. The data directory's lock (DataDirLock) is held for the object's life: a second
// process on the folder plays on with its values in memory and writes nothing. A file this
// process may not read (permissions, an I/O error) is left where it is and nothing is written. A
// file that cannot be read, is larger than it could ever be, or is not a JSON object of integers
// gives the defaults, one warning, and is kept under a name of its own (settings.json.bad-TIME, see
// `setAside`) rather than overwritten. A failed write is a warning; the values stay in
// memory and the game goes on. Writes may go to a worker thread (writeBehind), so that the
// frame that changes a value never waits for the disk; the last value is on disk once flush()
// or the destructor returns.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class DataDirLock;
class Log;

class Settings {
public:
    // An empty `dir` keeps values in memory only (tests). Reading happens here, once.
    Settings(Log& log, std::filesystem::path dir = {});
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    int getInt(std::string_view key, int defaultValue) const;
    bool hasKey(std::string_view key) const;
    // Stores the value and rewrites the file atomically; a failed write is a warning.
    void setInt(std::string_view key, int value);
    void deleteKey(std::string_view key);

    // Values set or deleted since the file was read: each is one rewrite of the file, and a
    // kill between two of them leaves the first on disk.
    int changes() const { return mChanges; }

    const std::filesystem::path& file() const { return mFile; }
    // Where this load kept a bad file; empty when none was set aside.
    const std::filesystem::path& setAside() const { return mSetAside; }
    // False when a bad file could not be moved aside: writing would destroy it, so values
    // are then kept in memory only.
    bool canWrite() const { return !mFile.empty() && !mWritesBlocked; }
    // Another process holds the data directory's lock: this one writes nothing there.
    bool lockedOut() const { return mLockedOut; }

    // Test seam: when on, a write stops after the temporary file is written and synced,
    // exactly as if the process died before the rename.
    void simulateCrashBeforeRename(bool on) { mCrashBeforeRename = on; }

    // From now on a write hands the file's new text to a worker and returns; writes that
    // pile up while one is under way collapse into the newest. Problems are logged here, on
    // the caller's thread, at the next write, reportWrites() or flush().
    void writeBehind();
    // Logs the problems of the writes finished so far; never waits.
    void reportWrites();
    // Waits until every value set so far is on disk (or its write failed and was logged).
    void flush();

private:
    struct Writer;
    void load();
    bool save();
    void setAsideBadFile(const std::string& reason);

    Log& mLog;
    std::filesystem::path mFile;
    std::filesystem::path mSetAside;
    std::map<std::string, int, std::less<>> mValues;
    bool mWritesBlocked = false;
    bool mLockedOut = false;
    std::unique_ptr<DataDirLock> mLock;
    bool mCrashBeforeRename = false;
    int mChanges = 0;
    std::unique_ptr<Writer> mWriter;
};

}  // namespace engine
