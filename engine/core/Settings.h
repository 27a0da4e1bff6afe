// The integer key-value store that persists between launches (DIR/settings.json).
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

private:
    void load();
    bool save();

    Log& mLog;
    std::filesystem::path mFile;
    std::map<std::string, int, std::less<>> mValues;
};

}  // namespace engine
