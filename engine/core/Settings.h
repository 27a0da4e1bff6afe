// The integer key-value store that persists between launches (DIR/settings.json).
//
// Every write replaces the file atomically: DIR/settings.json.tmp is written and synced, then
// renamed over settings.json, so a crash leaves either the old or the new file, never half of
// one. A leftover .tmp from such a crash is removed at the next load. A file that cannot be
// read or is not a JSON object of integers gives the defaults, one warning, and is kept as
// settings.json.bad rather than overwritten. A failed write is a warning; the values stay in
// memory and the game goes on.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Log;

class Settings {
public:
    // An empty `dir` keeps values in memory only (tests). Reading happens here, once.
    Settings(Log& log, std::filesystem::path dir = {});

    int getInt(std::string_view key, int defaultValue) const;
    bool hasKey(std::string_view key) const;
    // Stores the value and rewrites the file atomically; a failed write is a warning.
    void setInt(std::string_view key, int value);
    void deleteKey(std::string_view key);

    const std::filesystem::path& file() const { return mFile; }
    // False when a bad file could not be moved aside: writing would destroy it, so values
    // are then kept in memory only.
    bool canWrite() const { return !mFile.empty() && !mWritesBlocked; }

    // Test seam: when on, a write stops after the temporary file is written and synced,
    // exactly as if the process died before the rename.
    void simulateCrashBeforeRename(bool on) { mCrashBeforeRename = on; }

private:
    void load();
    bool save();
    void setAsideBadFile(const std::string& reason);

    Log& mLog;
    std::filesystem::path mFile;
    std::map<std::string, int, std::less<>> mValues;
    bool mWritesBlocked = false;
    bool mCrashBeforeRename = false;
};

}  // namespace engine
