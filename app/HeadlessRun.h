// A whole run without a display: fixed frames (or a script's own), scripted or piloted input,
// a report.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Engine.h"

namespace swell {

struct RunSettings {
    engine::EngineOptions engine;
    std::filesystem::path assetsRoot;
    std::optional<int> level;  // stored as "LEVEL" before launch
    std::string inputFile;     // timed events to replay
    bool autoplay = false;
    bool novice = false;      // the pilot plays as a novice: holds on, never steers
    int races = 0;            // end after this many races; 0: no limit
    double maxSeconds = 0.0;  // end after this much game time; 0: no limit
    std::string reportPath;   // "-" for standard output; empty for none
    // A run without a player (headless) ends as soon as the stage scene turns out missing:
    // racing on no course would only sink, race after race, for ever.
    bool needsStage = false;
    std::string recordFile;  // write the run's input here as a script that replays it
    // A piloted headless run ends a race in which the player stopped getting anywhere: such a
    // race would otherwise last for ever. Scripted and windowed runs race on as they are told.
    bool endStalledRaces = false;
};

struct RunResult {
    int exitCode = 0;
    nlohmann::json report;
};

// Without --races or --max-seconds a headless run stops after this much game time.
inline constexpr double kDefaultHeadlessSeconds = 120.0;

RunResult runHeadless(const RunSettings& settings);

}  // namespace swell
