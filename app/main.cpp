// Entry point of the swell executable.
#include <cmath>
#include <cstdio>

#include "app/Options.h"
#include "engine/core/Engine.h"

int main(int argc, char** argv) {
    const ParsedOptions parsed = parseOptions(argc, argv);
    if (parsed.exitNow) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    const AppOptions& options = parsed.options;
    engine::Engine e(engineOptions(options));

    // Fixed 1/60 s frames until the game brings its own loop; without a window there is
    // nothing to close, so a run without --max-seconds stops after 10 s.
    constexpr double kFrame = 1.0 / 60.0;
    const double seconds = options.maxSeconds.value_or(10.0);
    const long frames = std::lround(seconds / kFrame);
    for (long i = 0; i < frames; ++i) e.frame(static_cast<float>(kFrame));
    return 0;
}
