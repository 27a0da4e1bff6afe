// Parses the swell command line with CLI11 and maps it onto engine options.
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "engine/services/ServiceConfig.h"
#include "game/core/StoredKeys.h"

namespace {

// The whole text must be the number: "540px" stops before the end and is refused, as are a leading
// blank or plus sign, an empty text and a value too large for an int.
bool parseWholeInt(std::string_view s, int& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// "540x960" -> 540, 960; both positive.
bool parseSize(const std::string& s, int& w, int& h) {
    // The first 'x' splits, so in "540x960x2" the second part is "960x2" and fails as a number.
    // The width may already be written when the height fails, so `w` and `h` count only on true.
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    if (!parseWholeInt(std::string_view(s).substr(0, x), w)) return false;
    if (!parseWholeInt(std::string_view(s).substr(x + 1), h)) return false;
    return w > 0 && h > 0;
}

// "shot.png@2.5" -> shot.png, 2.5. The last '@' splits, so file names may hold one.
bool parseScreenshot(const std::string& s, ScreenshotRequest& out) {
    const size_t at = s.rfind('@');
    // Refuses a missing file name ("@2.5") and a missing time ("shot.png@"). The second matters
    // because strtod on an empty text stops at its start, which is also its end, and would pass as
    // 0.
    if (at == std::string::npos || at == 0 || at + 1 == s.size()) return false;
    const std::string t = s.substr(at + 1);
    char* end = nullptr;
    const double seconds = std::strtod(t.c_str(), &end);
    // Written as "not at least 0" so that NaN is refused with the negatives; the upper bound
    // refuses infinity. `out` is filled only after every check.
    if (end != t.c_str() + t.size() || !(seconds >= 0.0) || seconds > 1e9) return false;
    out.file = s.substr(0, at);
    out.seconds = seconds;
    return true;
}

// "0.75" -> 0.75: a render scale, 0.5 to 1.0.
bool parseScale(const std::string& s, float& out) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The empty text needs its own test, since strtod would stop at its end having read nothing.
    // The negated range turns NaN away.
    if (s.empty() || end != s.c_str() + s.size() || !(v >= 0.5 && v <= 1.0)) return false;
    out = static_cast<float>(v);
    return true;
}

// Game seconds: finite and not negative. CLI11's own range check lets NaN through (every
// comparison with it is false) and prints the largest double in full.
std::string checkSeconds(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // CLI11 takes an empty string from a check as approval and any other as the error text.
    // "1e999" overflows to infinity and fails here.
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v) || v < 0.0)
        return "must be a number of seconds, 0 or more";
    return {};
}

// A validator without its description, so that --help stays one line per flag.
CLI::Validator quiet(CLI::Validator v) {
    v.description("");
    return v;
}

}  // namespace

// The variables come in as arguments, so the choice depends on nothing else; null and empty both
// count as unset. With no usable XDG path and a home of "/home/u" the result is
// "/home/u/.local/share/swell".
std::filesystem::path defaultDataDir(const char* xdgDataHome, const char* home) {
    // Relative XDG paths are to be ignored, as the base directory rules say.
    if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute())
        return std::filesystem::path(xdgDataHome) / "swell";
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "swell";
    // With neither variable usable the data goes in a directory under the current one.
    return std::filesystem::path("swell-data");
}

std::filesystem::path defaultDataDir() {
    return defaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

// Many values are parsed into locals and copied to the options only if their flag was given, so a
// flag left out keeps the default from AppOptions. The checks run inside app.parse, which lets the
// copying below rely on well-formed text.
ParsedOptions parseOptions(int argc, const char* const* argv) {
    ParsedOptions result;
    AppOptions& o = result.options;

    CLI::App app{"Swell: a one-finger surfing race.", "swell"};
    app.get_formatter()->column_width(36);

    std::string dataDir;
    std::string logLevel = "warning";
    double maxSeconds = 0.0;
    int races = 0;
    int level = 0;
    std::string size;
    std::vector<std::string> screenshots;
    int benchFrames = 0;
    std::vector<std::string> analytics;
    int msaa = 0;
    std::string renderScale;

    app.add_flag("--headless", o.headless, "Run without a window or sound device");
    auto* dataDirOpt =
        app.add_option("--data-dir", dataDir, "Directory of stored settings and journals")
            ->type_name("DIR");
    // The seed is written straight into the options, so its value cannot tell whether it was
    // given; the kept handle answers that after the parse.
    auto* seedOpt =
        app.add_option("--seed", o.seed, "Seed of the game's random generator")->type_name("S");
    auto* maxOpt = app.add_option("--max-seconds", maxSeconds, "Stop after T seconds of game time")
                       ->type_name("T")
                       ->check(checkSeconds, "");
    app.add_option("--log", o.logFile,
                   "Also write the log, every level, to FILE (rotated at 10 MB)")
        ->type_name("FILE");
    app.add_option("--log-level", logLevel, "Lowest level shown on the console (default warning)")
        ->type_name("info|warning|error")
        ->check(quiet(CLI::IsMember({"info", "warning", "error"})));
    std::string pilot;
    // The value is optional: "--autoplay" alone leaves `pilot` empty and still counts as given,
    // "--autoplay novice" fills it, and another word is a usage error.
    auto* autoplayOpt =
        app.add_option("--autoplay", pilot,
                       "Let a simple pilot hold the finger and steer; a novice only holds the "
                       "finger, pressing again when the press stopped counting, and never steers")
            ->type_name("[novice]")
            ->expected(0, 1)
            ->check(quiet(CLI::IsMember({"novice"})));
    auto* racesOpt = app.add_option("--races", races, "Stop after N races")
                         ->type_name("N")
                         ->check(quiet(CLI::PositiveNumber));
    auto* levelOpt = app.add_option("--level", level, "Start at level N instead of the stored one")
                         ->type_name("N")
                         ->check(quiet(CLI::PositiveNumber));
    app.add_option("--input", o.inputFile, "Replay timed pointer and key events from FILE")
        ->type_name("FILE");
    app.add_option("--record", o.recordFile,
                   "Write the run's pointer, key, typing and click events with their game times "
                   "and the frame times to FILE, as an --input script that replays the run "
                   "exactly")
        ->type_name("FILE");
    app.add_option("--report", o.reportFile,
                   "Write a JSON report of the run to FILE (- for stdout)")
        ->type_name("FILE|-");
    app.add_option("--dump-scene", o.dumpScene, "Print the objects of scene NAME and exit")
        ->type_name("NAME");
    app.add_flag("--dump-types", o.dumpTypes,
                 "Print the registered component and record types as JSON and exit");
    auto* editOpt = app.add_option("--edit", o.editScene,
                                   "Run the --call editor command on scene NAME or FILE.json")
                        ->type_name("SCENE");
    auto* callOpt = app.add_option("--call", o.editCall,
                                   "Editor command, e.g. Stage/Water:WaterTile.ResetWater")
                        ->type_name("PATH:Type.Command");
    // Each needs the other, so giving just one of --edit and --call is a usage error.
    editOpt->needs(callOpt);
    callOpt->needs(editOpt);
    app.add_option("--size", size, "Window size in pixels (default 540x960)")
        ->type_name("WxH")
        ->check(
            [](const std::string& s) {
                // These are thrown away: the check only decides whether the text is accepted, and
                // the size is parsed again once the whole command line has passed.
                int w = 0;
                int h = 0;
                return parseSize(s, w, h) ? std::string() : "expected WxH, e.g. 540x960";
            },
            "");
    // An option that fills a vector would otherwise go on taking the values after it. Held to one
    // value, it is repeated for each further picture.
    app.add_option("--screenshot", screenshots, "Save the frame at T seconds to FILE (repeatable)")
        ->type_name("FILE@T")
        ->allow_extra_args(false)
        ->check(
            [](const std::string& s) {
                ScreenshotRequest r;
                return parseScreenshot(s, r) ? std::string()
                                             : "expected FILE@T with T seconds, e.g. a.png@2.5";
            },
            "");
    // The message names the key at most: the value may be a secret.
    app.add_option("--analytics", analytics,
                   "Set a key of the analytics clients (game_key, collector_url, social_app_id), "
                   "over DIR/analytics.json (repeatable); the signing secret is read only from "
                   "that file or SWELL_ANALYTICS_SECRET")
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false)
        ->check(
            [](const std::string& s) {
                // Only the first '=' splits, so a value may contain more of them. The part before
                // it must match a known key exactly.
                const auto eq = s.find('=');
                if (eq == std::string::npos) return std::string("expected KEY=VALUE");
                const auto& known = engine::ServiceConfig::keyNames();
                if (std::find(known.begin(), known.end(), s.substr(0, eq)) == known.end())
                    return "unknown key \"" + s.substr(0, eq) +
                           "\"; known: game_key, secret_key, collector_url, social_app_id";
                return std::string();
            },
            "");
    auto* benchOpt =
        app.add_option("--bench-frames", benchFrames, "Run N frames as fast as possible")
            ->type_name("N")
            ->check(quiet(CLI::PositiveNumber));
    auto* msaaOpt = app.add_option("--msaa", msaa,
                                   "Antialiasing samples, kept for later runs (default: off on a "
                                   "software rasteriser, 4 otherwise)")
                        ->type_name("0|2|4")
                        ->check(quiet(CLI::IsMember({0, 2, 4})));
    app.add_option("--render-scale", renderScale,
                   "Draw the 3D world at S of the window's size, 0.5 to 1.0, kept for later "
                   "runs (default: chosen by the game to hold 60 frames a second)")
        ->type_name("S|auto")
        ->check(
            [](const std::string& s) {
                float v = 0.0f;
                return s == "auto" || parseScale(s, v) ? std::string()
                                                       : "expected auto or 0.5 to 1.0";
            },
            "");

    try {
        // CLI11 also leaves parse by an exception for --help, with exit code 0, so the handler
        // below serves both help and errors.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The text is caught in streams instead of being printed, so the caller decides where it
        // goes. Help arrives in the first and errors in the second.
        std::ostringstream out;
        std::ostringstream err;
        // On this path the options are only partly filled, since the copying below is skipped; the
        // caller should look at the exit code and message alone.
        result.exitNow = true;
        // Usage errors all exit with 2, whatever CLI11's own code for the kind of error.
        result.exitCode = app.exit(e, out, err) == 0 ? 0 : 2;
        result.message = result.exitCode == 0 ? out.str() : err.str();
        return result;
    }

    o.dataDir = dataDirOpt->count() ? std::filesystem::path(dataDir) : defaultDataDir();
    o.seedGiven = seedOpt->count() > 0;
    if (maxOpt->count()) o.maxSeconds = maxSeconds;
    engine::parseLogLevel(logLevel, o.logLevel);
    o.autoplay = autoplayOpt->count() > 0;
    // "novice" is a refinement of the pilot and is set only together with autoplay.
    o.novice = o.autoplay && pilot == "novice";
    if (racesOpt->count()) o.races = races;
    if (levelOpt->count()) o.level = level;
    // The result can be ignored here and for the screenshots below, because the same functions
    // already accepted these texts as checks.
    if (!size.empty()) parseSize(size, o.width, o.height);
    for (const auto& s : screenshots) {
        ScreenshotRequest r;
        parseScreenshot(s, r);
        o.screenshots.push_back(r);
    }
    if (benchOpt->count()) o.benchFrames = benchFrames;
    for (const auto& a : analytics) {
        // The check made sure that an '=' is there. "game_key=a=b" gives the key "game_key" and
        // the value "a=b", and the pairs keep the order of the command line.
        const auto eq = a.find('=');
        o.serviceSettings.emplace_back(a.substr(0, eq), a.substr(eq + 1));
    }
    // Asked by count and not by value, because 0 is a real choice: antialiasing off.
    if (msaaOpt->count()) o.msaa = msaa;
    if (!renderScale.empty()) {
        float v = 0.0f;
        // "auto" does not parse as a scale and becomes 0, which leaves three cases for renderScale
        // to tell apart: not given, 0 for auto, and a fixed scale from 0.5 to 1.0.
        o.renderScale = parseScale(renderScale, v) ? v : 0.0f;
    }
    return result;
}

// A scale given as a number wins and is stored. Otherwise the game adjusts it from the stored
// starting point, except in runs meant to repeat, which keep the defaults of RenderScaleChoice.
RenderScaleChoice renderScale(const AppOptions& options, engine::Settings& settings) {
    RenderScaleChoice choice;
    if (options.renderScale && *options.renderScale > 0.0f) {
        choice.fixed = *options.renderScale;
        // Stored in whole percent, 0.75 as 75. Rounding keeps a product that lands just under a
        // whole number from being stored one lower.
        settings.setInt(game::stored::kRenderScale,
                        static_cast<int>(std::lround(choice.fixed * 100.0f)));
        return choice;
    }
    const bool repeatable =
        !options.screenshots.empty() || options.benchFrames || !options.inputFile.empty();
    // Screenshots, benchmarks and replays must not depend on what an earlier run stored, so this
    // returns before the setting is read. An explicit "auto" is still honoured.
    if (repeatable && !options.renderScale) return choice;
    choice.fixed = 0.0f;
    const int stored = settings.getInt(game::stored::kRenderScale, 100);
    // A stored 80 starts at 0.8. A value outside 50 to 100 starts at full size, as does a missing
    // one through the default of 100.
    choice.start = stored >= 50 && stored <= 100 ? float(stored) / 100.0f : 1.0f;
    return choice;
}

int msaaSamples(const AppOptions& options, engine::Settings& settings) {
    // Tests whether the option is present, not its value, so "--msaa 0" is also stored and
    // returned.
    if (options.msaa) {
        settings.setInt(game::stored::kMsaa, *options.msaa);
        return *options.msaa;
    }
    const int stored = settings.getInt(game::stored::kMsaa, -1);
    // Anything but 0, 2 or 4 is treated like a missing setting. The result -1 means that nobody
    // has chosen, which is different from 0, off.
    return stored == 0 || stored == 2 || stored == 4 ? stored : -1;
}

engine::EngineOptions engineOptions(const AppOptions& options) {
    engine::EngineOptions e;
    e.seed = options.seed;
    e.dataDir = options.dataDir;
    e.consoleLevel = options.logLevel;
    e.logFile = options.logFile;
    // The file gets its own level, so a console limited to errors does not thin out the log file.
    e.logFileLevel = engine::LogLevel::Info;
    e.serviceSettings = options.serviceSettings;
    return e;
}

// Built on engineOptions, so a setting added there applies here too. Only the data directory
// differs: it is cleared even if --data-dir was given.
engine::EngineOptions readOnlyEngineOptions(const AppOptions& options) {
    engine::EngineOptions e = engineOptions(options);
    e.dataDir.clear();
    return e;
}
