// The headless frame loop and its stop conditions.
#include "app/HeadlessRun.h"

#include <fstream>
#include <iostream>

#include "app/Autopilot.h"
#include "app/GameSession.h"
#include "app/InputScript.h"
#include "app/RaceRecorder.h"
#include "engine/scene/Services.h"
#include "engine/ui/UiSystem.h"

namespace swell {

RunResult runHeadless(const RunSettings& s) {
    RunResult result;
    std::optional<InputPlayer> player;
    if (!s.inputFile.empty()) {
        ParseResult parsed = loadInputScript(s.inputFile);
        if (!parsed.error.empty()) {
            std::cerr << parsed.error << "\n";
            result.exitCode = 2;
            return result;
        }
        player.emplace(std::move(parsed.events));
    }
    auto game = startGame(s.engine, s.assetsRoot, s.level);
    if (!game) {
        result.exitCode = 1;
        return result;
    }
    engine::Engine& e = *game;
    Autopilot pilot;
    RaceRecorder recorder;
    double limit = s.maxSeconds;
    if (limit <= 0.0 && s.races <= 0) limit = kDefaultHeadlessSeconds;
    int pressesAtLastEnd = -1;

    while (true) {
        const double next = e.time().time + kHeadlessFrameTime;
        if (player) player->deliverUntil(next, engine::ui(e));
        if (s.autoplay) pilot.beforeFrame(e);
        e.frame(kHeadlessFrameTime);
        const int endedBefore = recorder.endedRaces();
        recorder.afterFrame(e);
        if (recorder.endedRaces() != endedBefore) pressesAtLastEnd = pilot.buttonsPressed();
        if (limit > 0.0 && e.time().time + 1e-9 >= limit) break;
        if (s.races > 0 && recorder.endedRaces() >= s.races) {
            // The pilot finishes the last race like a player would: it presses on.
            if (!s.autoplay || pilot.buttonsPressed() > pressesAtLastEnd) break;
        }
    }
    if (player)
        for (const std::string& miss : player->misses())
            e.log().warn("input script: no button \"" + miss + "\" to click");
    result.report = recorder.report(e);
    if (!s.reportPath.empty()) {
        const std::string text = result.report.dump(2) + "\n";
        if (s.reportPath == "-") {
            std::cout << text;
        } else {
            std::ofstream out(s.reportPath, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out) {
                std::cerr << s.reportPath << ": the report could not be written\n";
                result.exitCode = 1;
            }
        }
    }
    return result;
}

}  // namespace swell
