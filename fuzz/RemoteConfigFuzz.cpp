// Fuzz target: the remote configuration file (DATA/remote-config.json) as the local analytics
// client reads it at start-up and on a later look.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/EventJournal.h"
#include "engine/services/LocalClients.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

// Writes the input as the configuration file, starts an analytics client on it and compares the
// client's state with a direct parse of the same bytes. It then moves the clock on by hand and
// ticks once, to see that an unchanged file stays silent. The scratch folder is shared by all
// inputs of the process, and each input overwrites the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const fs::path& dir = fuzz::scratch();
    const fs::path file = dir / engine::LocalGameAnalytics::kRemoteConfigFile;
    fuzz::writeFile(file, data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);

    engine::Log log(engine::LogLevel::Error);
    engine::Time time;
    engine::EventJournal journal(log, dir / engine::EventJournal::kFileName);
    engine::LocalGameAnalytics ga({&log, &journal, &time}, file);
    ga.initialize();

    const auto parsed = engine::parseRemoteConfig(text);
    // An input of exactly kMaxRemoteConfigBytes still fits; one byte more must leave the client
    // not ready, even if the text itself parses.
    const bool fits = size <= engine::kMaxRemoteConfigBytes;
    const bool good = fits && parsed.problem.empty();
    fuzz::note(parsed.problem);
    fuzz::check(ga.isRemoteConfigsReady() == good, "ready exactly when the file is good");
    fuzz::check(good || parsed.values.empty(), "a refused text yields no values");
    fuzz::check(good == (log.count(engine::LogLevel::Warning) == 0),
                "a refused file is reported, a good one is not");
    // The fallback differs from the value by its "?", so a lookup that misses the key cannot pass.
    if (good)
        for (const auto& [key, value] : parsed.values)
            fuzz::check(ga.getRemoteConfigsValueAsString(key, value + "?") == value,
                        "every value reads back", key);

    // Looked at again unchanged a second later: nothing new, nothing told.
    int told = 0;
    ga.onRemoteConfigsUpdated([&] { ++told; });
    // A refused file has already been warned about at start-up, so the later count is compared
    // with this one, not with zero.
    const int warnings = log.count(engine::LogLevel::Warning);
    time.time += 1.5;
    ++time.frameCount;
    ga.tick();
    fuzz::check(told == 0 && log.count(engine::LogLevel::Warning) == warnings,
                "an unchanged file is neither announced nor reported again");
    return 0;
}
