// The frames a front end runs: clocked, prepared by its hook, held while the game is hidden.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/frontend/FrontEnd.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// Keeps only the pause calls; playing, stopping and the rest do nothing. `pauses` is not owned and
// is used without a null check, so it must be set before the first setPaused.
struct PauseLog : AudioBackend {
    std::vector<bool>* pauses = nullptr;
    void play(AudioSource&) override {}
    void stop(AudioSource&) override {}
    void playOneShot(const SoundClip&, const Vec3&, float) override {}
    void setListener(const Vec3&, const Quat&) override {}
    void vibrate() override {}
    void setPaused(bool paused) override { pauses->push_back(paused); }
};

// An engine with just an interface and a recording sound backend. The engine takes over both
// modules, so `ui` is a plain pointer that is valid only as long as `engine`.
struct Game {
    Engine engine;
    UiSystem* ui = &engine.addModule(std::make_unique<UiSystem>(engine));
    std::vector<bool> pauses;
    Game() {
        auto& audio = engine.addModule(std::make_unique<AudioSystem>());
        auto log = std::make_unique<PauseLog>();
        // Set before the move below, which leaves `log` empty.
        log->pauses = &pauses;
        audio.setBackend(std::move(log));
    }
};

TEST(FrontEnd, EachFrameLastsWhatTheClockSaysAndTheHookHearsIt) {
    Game g;
    FrontEnd front(g.engine, FrameClock(FrameClock::Pace::Real));
    std::vector<float> heard;
    front.setBeforeFrame([&](float dt) { heard.push_back(dt); });
    for (double now : {2.0, 2.02, 2.07, 4.0}) EXPECT_TRUE(front.frame(now));
    EXPECT_EQ(g.engine.time().frameCount, 4u);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_FLOAT_EQ(heard[1], 0.02f);
    // The real gap is 4.0 - 2.07 = 1.93 s, cut down to the longest frame allowed.
    EXPECT_FLOAT_EQ(heard[3], FrameClock::kMaxFrameTime);
    EXPECT_NEAR(g.engine.time().time, heard[0] + heard[1] + heard[2] + heard[3], 1e-6);
}

TEST(FrontEnd, AHiddenGameLiftsItsPointersPausesItsSoundAndRunsNoFrames) {
    Game g;
    FrontEnd front(g.engine, FrameClock(FrameClock::Pace::Real));
    front.frame(1.0);
    front.pointers().mouseDown({100, 100});
    front.pointers().fingerDown(8, {200, 200});
    // The presses reach the interface with this frame, as ids 0 for the mouse and 1 for the
    // finger.
    front.frame(1.02);
    EXPECT_EQ(g.ui->pointersDown(), (std::vector<int>{0, 1}));
    const double before = g.engine.time().time;

    front.setHeld(true);
    front.setHeld(true);  // once is enough
    // A hidden game's frame returns false and leaves the frame count at 2.
    EXPECT_FALSE(front.frame(1.04));
    EXPECT_FALSE(front.frame(30.0));
    EXPECT_EQ(g.engine.time().frameCount, 2u);
    front.setHeld(false);
    EXPECT_TRUE(front.frame(31.0));
    // The lifts reach the interface in the first frame back; the hidden half minute was no game
    // time.
    EXPECT_TRUE(g.ui->pointersDown().empty());
    EXPECT_EQ(front.pointers().pointersDown(), 0);
    // The first frame back is measured afresh, so it lasts one fixed step and not the 29.98 s
    // since the frame at 1.02.
    EXPECT_FLOAT_EQ(float(g.engine.time().time - before), FrameClock::kFixedStep);
    EXPECT_EQ(g.pauses, (std::vector<bool>{true, false}));
}

TEST(FrontEnd, AHiddenGameAsksItsGameToPauseAndLeavesTheResumeToThePlayer) {
    Game g;
    std::vector<bool> asked;
    g.engine.setPauseHandler([&](bool pause) { asked.push_back(pause); });
    FrontEnd front(g.engine, FrameClock(FrameClock::Pace::Fixed));
    front.frame(0.0);
    front.setHeld(true);
    front.setHeld(false);
    EXPECT_TRUE(front.frame(0.0));
    // Hiding asks once with true; coming back must not ask with false, or the game would go on
    // before the player is ready.
    EXPECT_EQ(asked, (std::vector<bool>{true}));
}

TEST(FrontEnd, AHeldClockDrawsFramesWithoutGameTime) {
    // What a pause does: the frames go on (and draw), the game's time stands.
    Game g;
    FrontEnd front(g.engine, FrameClock(FrameClock::Pace::Fixed));
    front.frame(0.0);
    front.clock().hold();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(front.frame(0.0));
    // One frame before the hold and five during it make 6, yet the time below is still that of the
    // first alone.
    EXPECT_EQ(g.engine.time().frameCount, 6u);
    EXPECT_FLOAT_EQ(float(g.engine.time().time), FrameClock::kFixedStep);
    front.clock().resume();
    front.frame(0.0);
    EXPECT_FLOAT_EQ(float(g.engine.time().time), 2 * FrameClock::kFixedStep);
    EXPECT_TRUE(g.pauses.empty());  // a held clock is no hidden game
}

}  // namespace
}  // namespace engine
