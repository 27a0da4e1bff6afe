// Input replay, piloting, recording and stopping, shared by every kind of run.
#include "app/RunDirector.h"

#include <iostream>

#include "engine/core/AtomicFile.h"
#include "engine/scene/EngineSetup.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/SurfingPlay.h"

namespace swell {

bool RunDirector::prepare(std::string& error) {
    if (!mSettings.inputFile.empty()) {
        ParseResult parsed = loadInputScript(mSettings.inputFile);
        if (!parsed.error.empty()) {
            error = parsed.error;
            return false;
        }
        mInput.emplace(std::move(parsed.events));
    }
    if (!mSettings.recordFile.empty()) {
        mRecording.emplace();
        if (!mRecording->open(mSettings.recordFile, error)) return false;
    }
    return true;
}

void RunDirector::start(engine::Engine& e) {
    if (mRecording) mRecording->start(e, mSettings.engine.seed);
}

engine::FrameClock::Source RunDirector::frameTimes() {
    if (!mInput) return {};
    return [this](double start, float paced) { return mInput->frameTime(start, paced); };
}

void RunDirector::beforeFrame(engine::Engine& e, float dt) {
    if (mInput) mInput->deliverUntil(e.time().time + dt, engine::ui(e));
    if (mSettings.autoplay) mPilot.beforeFrame(e);
    // Last, so that it hears this frame's replayed and piloted input too.
    if (mRecording) mRecording->beforeFrame(e, dt);
}

bool RunDirector::afterFrame(engine::Engine& e) {
    const int endedBefore = mRecorder.endedRaces();
    mRecorder.afterFrame(e);
    if (mRecorder.endedRaces() != endedBefore) mPressesAtLastEnd = mPilot.buttonsPressed();
    // The scene manager has logged the missing scene as an error: that one line says it all.
    if (const game::SurfingPlay* play = game::SurfingPlay::Instance.get();
        mSettings.needsStage && play && !play->missingStage().empty()) {
        mStageMissing = true;
        return true;
    }
    if (mSettings.maxSeconds > 0.0 && e.time().time + 1e-9 >= mSettings.maxSeconds) return true;
    if (mInput && mInput->ended(e.time().time)) return true;
    if (mSettings.endStalledRaces && mStall.stalled(e, mRecorder.racing(), mSettings.engine.seed))
        return true;
    if (mSettings.races > 0 && mRecorder.endedRaces() >= mSettings.races) {
        // The pilot finishes the last race like a player would: it presses on.
        return !mSettings.autoplay || mPilot.buttonsPressed() > mPressesAtLastEnd;
    }
    return false;
}

int RunDirector::finish(engine::Engine& e, nlohmann::json* reportOut) {
    const int written = writeReport(e, reportOut);
    return mStageMissing ? 1 : written;
}

int RunDirector::writeReport(engine::Engine& e, nlohmann::json* reportOut) {
    if (mInput)
        for (const std::string& miss : mInput->misses())
            e.log().warn("input script: no button \"" + miss + "\" to click");
    std::string error;
    const int code = mRecording && !mRecording->finish(e, error) ? 1 : 0;
    if (code != 0) std::cerr << error << "\n";
    const nlohmann::json report = mRecorder.report(e);
    if (reportOut) *reportOut = report;
    if (mSettings.reportPath.empty()) return code;
    const std::string text = report.dump(2) + "\n";
    if (mSettings.reportPath == "-") {
        std::cout << text << std::flush;
        // A closed pipe or a full disk is as much a lost report as an unwritable file.
        if (!std::cout) {
            std::cerr << "swell: the report could not be written to standard output\n";
            return 1;
        }
        return code;
    }
    // Written whole or not at all: a failed write keeps the last complete report.
    if (!engine::writeFileAtomically(mSettings.reportPath, text, error)) {
        std::cerr << mSettings.reportPath << ": the report could not be written: " << error << "\n";
        return 1;
    }
    return code;
}

}  // namespace swell
