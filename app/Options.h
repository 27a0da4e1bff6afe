// The swell command line: what each flag means and how it turns into engine options.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

// One --screenshot FILE@T: write the frame drawn once game time reaches `seconds` to `file`.
struct ScreenshotRequest {
    std::string file;
    double seconds = 0.0;
};

struct AppOptions {
    bool headless = false;             // no window, no sound device
    std::filesystem::path dataDir;     // stored settings, journals (XDG default)
    std::uint64_t seed = 1;            // the one random generator's seed
    bool seedGiven = false;            // --seed was on the command line
    std::optional<double> maxSeconds;  // stop after this much game time
    std::string logFile;               // also log to this file, every level
    engine::LogLevel logLevel = engine::LogLevel::Warning;  // console level

    // Accepted now, acted on by the game as it grows.
    bool autoplay = false;     // a simple pilot plays
    bool novice = false;       // --autoplay novice: it only holds the finger, never steers
    std::optional<int> races;  // stop after this many races
    std::optional<int> level;  // start at this level
    std::string inputFile;     // replay timed pointer and key events
    std::string recordFile;    // write the run's input as a script that replays it exactly
    std::string reportFile;    // JSON report of the run; "-" is stdout
    std::string dumpScene;     // print the named scene's objects and exit
    bool dumpTypes = false;    // print the registered types as JSON and exit
    std::string editScene;     // run the editor command `editCall` on this scene file
    std::string editCall;      // PATH:Type.Command
    int width = 540;           // window size (portrait)
    int height = 960;
    std::vector<ScreenshotRequest> screenshots;
    std::optional<int> benchFrames;  // run this many frames as fast as possible
    // --analytics KEY=VALUE: the analytics clients' settings, over DIR/analytics.json
    std::vector<std::pair<std::string, std::string>> serviceSettings;
    std::optional<int> msaa;  // antialiasing samples, 0, 2 or 4; stored for later runs
    // --render-scale: the world's share of the window, 0.5 to 1.0, stored for later runs; 0 for
    // "auto", chosen by the game from its frame times.
    std::optional<float> renderScale;
};

// What parsing decided: go on with `options`, or stop at once with `exitCode` after printing
// `message` (help text to stdout when the code is 0, an error to stderr otherwise).
struct ParsedOptions {
    AppOptions options;
    bool exitNow = false;
    int exitCode = 0;
    std::string message;
};

ParsedOptions parseOptions(int argc, const char* const* argv);

// $XDG_DATA_HOME/swell when that is an absolute path, else ~/.local/share/swell; the arguments
// are the two environment values (null when unset). Without either: ./swell-data.
std::filesystem::path defaultDataDir(const char* xdgDataHome, const char* home);
// The same from the process environment.
std::filesystem::path defaultDataDir();

// The antialiasing of this run: --msaa, which is then stored ("MSAA"), else the stored value,
// else -1 (the renderer chooses by its kind).
int msaaSamples(const AppOptions& options, engine::Settings& settings);

// The world's render scale of a window run: fixed (0.5 to 1.0), or 0 to let the game choose it
// from its frame times, starting at `start`. --render-scale decides when given (a number is
// stored as "RENDER_SCALE", in percent); else runs whose pictures or timings must repeat
// (screenshots, benchmarks, replayed input) draw at 1.0, and the others choose, starting from
// the stored percent.
struct RenderScaleChoice {
    float fixed = 1.0f;
    float start = 1.0f;
};
RenderScaleChoice renderScale(const AppOptions& options, engine::Settings& settings);

// The engine's share of the options: seed, data directory and log destinations.
engine::EngineOptions engineOptions(const AppOptions& options);
// The same for commands that only read and print (--dump-scene): no data directory, so that
// what the creation steps store stays in memory and the player's files are left as they are.
engine::EngineOptions readOnlyEngineOptions(const AppOptions& options);
