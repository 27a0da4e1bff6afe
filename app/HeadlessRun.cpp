// The headless frame loop.
#include "app/HeadlessRun.h"

#include <iostream>

#include "app/RunDirector.h"
#include "game/GameSession.h"

namespace swell {

RunResult runHeadless(const RunSettings& given) {
    RunSettings s = given;
    s.needsStage = true;
    if (s.maxSeconds <= 0.0 && s.races <= 0) s.maxSeconds = kDefaultHeadlessSeconds;
    RunResult result;
    RunDirector director(s);
    std::string error;
    if (!director.prepare(error)) {
        std::cerr << error << "\n";
        result.exitCode = 2;
        return result;
    }
    auto session = game::startGame(s.engine, s.assetsRoot, s.level);
    if (!session) {
        result.exitCode = 1;
        return result;
    }
    engine::Engine& e = *session;
    do {
        director.beforeFrame(e, kHeadlessFrameTime);
        e.frame(kHeadlessFrameTime);
    } while (!director.afterFrame(e));
    result.exitCode = director.finish(e, &result.report);
    return result;
}

}  // namespace swell
