// Fuzz target: the stored settings file (DATA/settings.json), read as the game reads it at launch.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

// The writer names its temporary FILE.tmp-XXXXXXXXXXXX, a new name each time.
bool leftTemporary(const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename().string().rfind("settings.json.tmp", 0) == 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const fs::path& dir = fuzz::scratch();
    const fs::path file = dir / "settings.json";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename().string().rfind("settings.json.bad", 0) == 0 ||
            entry.path().filename().string().rfind("settings.json.tmp", 0) == 0)
            fs::remove_all(entry.path(), ec);
    fuzz::writeFile(file, data, size);

    // Settings only warns; errors stay visible should anything ever log one.
    engine::Log log(engine::LogLevel::Error);
    // Held in a box so that it lets go of the data directory's lock before the second read:
    // a second holder in the same process is a second game, which only warns and writes nothing.
    auto first = std::make_unique<engine::Settings>(log, dir);
    engine::Settings& settings = *first;
    const bool setAside = !settings.setAside().empty() && fs::exists(settings.setAside(), ec);
    fuzz::check(settings.canWrite(), "a bad file in a writable folder is moved aside, not kept");
    fuzz::check(setAside != fs::exists(file, ec), "a bad file is moved aside, a good one stays");
    fuzz::check(!setAside || log.count(engine::LogLevel::Warning) > 0,
                "a file set aside is reported");

    // Whatever was read must survive a write and a fresh read, plus the new value.
    constexpr int kProbe = -123457;
    settings.setInt("fuzz probe", kProbe);
    fuzz::check(fs::exists(file, ec) && !leftTemporary(dir),
                "a write leaves the file and no temporary");
    const int warnings = log.count(engine::LogLevel::Warning);
    first.reset();
    engine::Settings again(log, dir);
    fuzz::check(again.getInt("fuzz probe", 0) == kProbe, "a written value reads back");
    fuzz::check(log.count(engine::LogLevel::Warning) == warnings,
                "a file the game wrote itself reads back without complaint");
    return 0;
}
