// Opens the window front end; without one this build runs headless only.
#include "app/WindowRun.h"

#include <cmath>
#include <future>
#include <iostream>

#include "app/RunDirector.h"
#include "game/StartGame.h"
#include "game/core/StoredKeys.h"

#ifdef SWELL_HAVE_DESKTOP
#include "engine/desktop/DesktopApp.h"
#endif

namespace swell {

#ifndef SWELL_HAVE_DESKTOP
bool windowAvailable() { return false; }
int runWindow(const RunSettings& run, const AppOptions&) { return runHeadless(run).exitCode; }
#else
bool windowAvailable() { return true; }

int runWindow(const RunSettings& run, const AppOptions& options) {
    RunDirector director(run);
    std::string error;
    if (!director.prepare(error)) {
        std::cerr << error << "\n";
        return 2;
    }
    engine::desktop::DesktopOptions opt;
    opt.width = options.width;
    opt.height = options.height;
    for (const auto& shot : options.screenshots)
        opt.screenshots.emplace_back(shot.file, shot.seconds);
    opt.benchFrames = options.benchFrames.value_or(0);
    // Scripted and piloted runs step fixed frames, so their pictures repeat exactly; a script's
    // own frame times (a recording's) win, so that it replays here as it does headless.
    opt.fixedStep = !opt.screenshots.empty() || !run.inputFile.empty() || run.autoplay;
    opt.frameTimes = director.frameTimes();

    // The game starts on a worker while the window, its GL context and the sound device open
    // here: the graphics driver's start is the longest step before the first frame, and the
    // game's needs neither the window nor anything this thread touches until it is joined.
    auto starting = std::async(std::launch::async, [&] {
        auto session = game::startGame(run.engine, run.assetsRoot, run.level);
        if (session) director.start(*session);
        return session;
    });
    engine::desktop::DesktopStart window(opt);
    const auto session = starting.get();
    if (!session) return 1;
    engine::Engine& e = *session;
    opt.msaaSamples = msaaSamples(options, e.settings());
    const RenderScaleChoice scale = renderScale(options, e.settings());
    opt.renderScale = scale.fixed;
    opt.startRenderScale = scale.start;
    // The game's own choice is kept for the next launch; a benchmark's is not.
    if (!options.benchFrames)
        opt.renderScaleChosen = [&e](float chosen) {
            e.settings().setInt(game::stored::kRenderScale,
                                static_cast<int>(std::lround(chosen * 100.0f)));
        };
    bool done = false;
    const int code = engine::desktop::runDesktop(
        e, opt, window, [&] { return done = done || director.afterFrame(e); },
        [&](float dt) { director.beforeFrame(e, dt); });
    const int reportCode = director.finish(e);
    return code != 0 ? code : reportCode;
}
#endif

}  // namespace swell
