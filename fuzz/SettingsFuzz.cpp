// Fuzz target: the stored settings file (DATA/settings.json), read as the game reads it at launch.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const fs::path& dir = fuzz::scratch();
    const fs::path file = dir / "settings.json";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename().string().rfind("settings.json.bad", 0) == 0)
            fs::remove_all(entry.path(), ec);
    fs::remove(dir / "settings.json.tmp", ec);
    fuzz::writeFile(file, data, size);

    // Settings only warns; errors stay visible should anything ever log one.
    engine::Log log(engine::LogLevel::Error);
    engine::Settings settings(log, dir);
    const bool setAside = !settings.setAside().empty() && fs::exists(settings.setAside(), ec);
    fuzz::check(settings.canWrite(), "a bad file in a writable folder is moved aside, not kept");
    fuzz::check(setAside != fs::exists(file, ec), "a bad file is moved aside, a good one stays");
    fuzz::check(!setAside || log.count(engine::LogLevel::Warning) > 0,
                "a file set aside is reported");

    // Whatever was read must survive a write and a fresh read, plus the new value.
    constexpr int kProbe = -123457;
    settings.setInt("fuzz probe", kProbe);
    fuzz::check(fs::exists(file, ec) && !fs::exists(dir / "settings.json.tmp", ec),
                "a write leaves the file and no temporary");
    const int warnings = log.count(engine::LogLevel::Warning);
    engine::Settings again(log, dir);
    fuzz::check(again.getInt("fuzz probe", 0) == kProbe, "a written value reads back");
    fuzz::check(log.count(engine::LogLevel::Warning) == warnings,
                "a file the game wrote itself reads back without complaint");
    return 0;
}
