// The headless frame loop.
#include "app/HeadlessRun.h"

#include <iostream>

#include "app/RunDirector.h"
#include "engine/frontend/FrontEnd.h"
#include "game/StartGame.h"

namespace swell {

namespace {

// No one sees a headless run's pause card, and a script's events come by game time, which a
// pause stops: once a paused frame has delivered every event then due, none can come to end
// the pause, and the run would never end. It goes on as if resumed.
void resumeAStrandedPause(engine::Engine& e, int& pausedFrames) {
    pausedFrames = e.paused() ? pausedFrames + 1 : 0;
    if (pausedFrames < 2) return;
    e.log().warn("the game was paused with nothing left to resume it: resumed");
    e.requestPause(false);
    pausedFrames = 0;
}

}  // namespace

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
    int pausedFrames = 0;
    do {
        front.frame(0.0);
        resumeAStrandedPause(e, pausedFrames);
    } while (!director.afterFrame(e));
    result.exitCode = director.finish(e, &result.report);
    return result;
}

}  // namespace swell
