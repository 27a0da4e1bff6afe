// Folders and settings for whole runs in the app's tests.
#pragma once

#include <filesystem>
#include <string>

#include "app/HeadlessRun.h"

namespace swell::test {

// An empty folder under the build's test data, named `name`.
inline std::filesystem::path freshDir(const std::string& name) {
    auto dir = std::filesystem::path(SWELL_BINARY_DIR) / "test-data" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A run of the source assets that keeps its stored values in `dir` and logs only errors.
inline RunSettings settingsIn(const std::filesystem::path& dir) {
    RunSettings s;
    s.engine.dataDir = dir;
    s.engine.consoleLevel = engine::LogLevel::Error;
    s.assetsRoot = SWELL_SOURCE_ASSETS;
    return s;
}

}  // namespace swell::test
