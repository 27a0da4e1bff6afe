// The headless frame loop.
#include "app/HeadlessRun.h"

#include <iostream>

#include "app/RunDirector.h"
#include "engine/frontend/FrontEnd.h"
#include "game/StartGame.h"

namespace swell {

RunResult runHeadless(const RunSettings& given) {
    RunSettings s = given;
    s.needsStage = true;
    s.endStalledRaces = s.autoplay && s.inputFile.empty();
    RunResult result;
    RunDirector director(s);
    std::string error;
    if (!director.prepare(error)) {
        std::cerr << error << "\n";
        result.exitCode = 2;
        return result;
    }
    // A recorded run ends where its recording does, however long it was.
    if (s.maxSeconds <= 0.0 && s.races <= 0 && !director.scriptEnds())
        s.maxSeconds = kDefaultHeadlessSeconds;
    auto session = game::startGame(s.engine, s.assetsRoot, s.level);
    if (!session) {
        result.exitCode = 1;
        return result;
    }
    engine::Engine& e = *session;
    director.start(e);
    engine::FrontEnd front(e, engine::FrameClock(engine::FrameClock::Pace::Fixed));
    front.clock().setSource(director.frameTimes());
    front.setBeforeFrame([&](float dt) { director.beforeFrame(e, dt); });
    // Fixed or scripted frames never read the real clock.
    do front.frame(0.0);
    while (!director.afterFrame(e));
    result.exitCode = director.finish(e, &result.report);
    return result;
}

}  // namespace swell
