// What a run does around the game's frames, windowed or not: replayed input, the pilot, the race
// record, the stop conditions and the report.
#pragma once

#include <optional>

#include "app/Autopilot.h"
#include "app/HeadlessRun.h"
#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "app/RaceRecorder.h"
#include "app/StallWatch.h"
#include "engine/frontend/FrameClock.h"

namespace swell {

class RunDirector {
public:
    explicit RunDirector(const RunSettings& settings)
        : mSettings(settings),
          mPilot(settings.novice ? Autopilot::Skill::Novice : Autopilot::Skill::Expert) {}

    // Reads the input script and opens the recording; false (with the message in `error`)
    // when either cannot be done.
    bool prepare(std::string& error);
    // Once the game is loaded, before its first frame: the recording starts hearing input.
    void start(engine::Engine& e);
    // True when the input script says where the run ends.
    bool scriptEnds() const { return mInput && mInput->hasEnd(); }
    // Each frame's time as the input script has it, for the front end's clock; empty without
    // a script.
    engine::FrameClock::Source frameTimes();
    void beforeFrame(engine::Engine& e, float dt);
    // True once the run should end.
    bool afterFrame(engine::Engine& e);
    // Logs what went unused and writes the report; returns the run's exit code (1 also when a
    // headless run stopped for want of a stage).
    int finish(engine::Engine& e, nlohmann::json* reportOut = nullptr);
    int endedRaces() const { return mRecorder.endedRaces(); }

private:
    // Logs what went unused and writes the report; 0, or 1 when the report could not be written.
    int writeReport(engine::Engine& e, nlohmann::json* reportOut);

    const RunSettings& mSettings;
    std::optional<InputPlayer> mInput;
    std::optional<InputRecorder> mRecording;
    Autopilot mPilot;
    RaceRecorder mRecorder;
    StallWatch mStall;
    int mPressesAtLastEnd = -1;
    bool mStageMissing = false;
};

}  // namespace swell
