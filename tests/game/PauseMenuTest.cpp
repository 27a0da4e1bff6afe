// Pause through the frame loop: what stands still, what goes on the same afterwards, restart.
#include <gtest/gtest.h>

#include <cmath>

#include "GameWorld.h"
#include "engine/audio/Audio.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/PauseMenu.h"
#include "game/race/PlayerManager.h"

using namespace testing_world;

namespace {

const engine::Vec2 kOnThePad{540.0f, 1500.0f};

// A sound device that only notes what it is asked.
struct HeldSound : engine::AudioBackend {
    bool* paused;
    explicit HeldSound(bool* p) : paused(p) {}
    void play(engine::AudioSource&) override {}
    void stop(engine::AudioSource&) override {}
    void playOneShot(const engine::SoundClip&, const engine::Vec3&, float) override {}
    void setListener(const engine::Vec3&, const engine::Quat&) override {}
    void vibrate() override {}
    void setPaused(bool p) override { *paused = p; }
};

struct Snapshot {
    double time;
    std::uint64_t frames;
    std::uint64_t steps;
    std::vector<engine::Vec3> positions;  // the player's, then each robot's
    int invokes;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(MainScene& m) {
    Snapshot s{m.e().time().time,
               m.e().time().frameCount,
               m.e().time().fixedStepCount,
               {},
               m.e().pendingInvokes()};
    s.positions.push_back(m.player().gameObject().position());
    for (const auto& racer : game::PlayerManager::Instance->PlayersRank)
        if (racer) s.positions.push_back(racer->position());
    return s;
}

// A race with the finger held on the touch pad from its start, `seconds` in.
void raceFor(MainScene& m, double seconds) {
    EXPECT_TRUE(m.ui().click("StartButton"));
    runFor(m.e(), 4.0);
    EXPECT_TRUE(m.play().IsGameStart);
    m.ui().pointerDown(0, kOnThePad);
    runFor(m.e(), seconds);
}

void press(MainScene& m, const char* button) {
    ASSERT_TRUE(m.ui().click(button)) << button;
    m.e().frame(kFrame);
}

struct Outcome {
    Snapshot end;
    bool racing;
    int flights;
};

// A race 2 s in, then the frame that takes the pause press (a plain frame when not pausing),
// then 3 s more. The game's singletons allow one world at a time, so the two races run apart.
Outcome raceWithAPause(bool pausing) {
    MainScene m;
    bool soundHeld = false;
    engine::audio(m.e()).setBackend(std::make_unique<HeldSound>(&soundHeld));
    raceFor(m, 2.0);
    if (!pausing) {
        m.e().frame(kFrame);
    } else {
        press(m, "PauseButton");
        EXPECT_TRUE(m.e().paused());
        EXPECT_TRUE(soundHeld);
        const Snapshot held = snapshot(m);
        for (int i = 0; i < 180; ++i) m.e().frame(kFrame);
        EXPECT_EQ(snapshot(m), held) << "time, steps, positions and delayed calls stand still";
        EXPECT_TRUE(m.play().IsGameStart);
        press(m, "ResumeButton");
        EXPECT_FALSE(m.e().paused());
        EXPECT_FALSE(soundHeld);
        EXPECT_EQ(snapshot(m), held) << "the resume press is the last paused frame";
    }
    runFor(m.e(), 3.0);
    return {snapshot(m), m.play().IsGameStart, m.player().raceStats().flights};
}

TEST(Pause, FreezesTheRaceAndResumeGoesOnFromTheSameStep) {
    const Outcome plain = raceWithAPause(false);
    const Outcome paused = raceWithAPause(true);
    // Step for step the same race as the one never paused.
    EXPECT_EQ(paused.end, plain.end);
    EXPECT_EQ(paused.racing, plain.racing);
    EXPECT_EQ(paused.flights, plain.flights);
}

// The game time at which the race starts after a press of the start button at 0.5 s, with or
// without a pause of 120 frames 1.2 s into the countdown.
double raceStartWithACountdownPause(bool pausing) {
    MainScene m;
    runFor(m.e(), 0.5 - m.e().time().time);
    EXPECT_TRUE(m.ui().click("StartButton"));
    runFor(m.e(), 1.2);
    if (!pausing) {
        m.e().frame(kFrame);
    } else {
        press(m, "PauseButton");
        engine::GameObject& badge = *m.play().CountDown;
        const engine::Vec3 scale = badge.localScale();
        const std::string count = badge.getComponentInChildren<engine::Text>()->text;
        for (int i = 0; i < 120; ++i) m.e().frame(kFrame);
        EXPECT_EQ(badge.localScale(), scale) << "the badge's tween stands still";
        EXPECT_EQ(badge.getComponentInChildren<engine::Text>()->text, count);
        EXPECT_FALSE(m.play().IsGameStart);
        press(m, "ResumeButton");
    }
    for (int i = 0; i < 600 && !m.play().IsGameStart; ++i) m.e().frame(kFrame);
    EXPECT_TRUE(m.play().IsGameStart);
    return m.play().races().startedAt;
}

TEST(Pause, HoldsTheCountdownWhichGoesOnWhereItWas) {
    EXPECT_EQ(raceStartWithACountdownPause(true), raceStartWithACountdownPause(false));
}

TEST(Pause, EscapePAndTheFrontEndsRequestPauseIntoTheSameCard) {
    MainScene m;
    raceFor(m, 0.5);
    game::PauseMenu& menu = *m.e().find("Canvas/Pause")->getComponent<game::PauseMenu>();
    EXPECT_TRUE(menu.PauseButton->activeSelf());
    for (const char* key : {"escape", "p"}) {
        m.ui().keyDown(key);
        m.e().frame(kFrame);
        EXPECT_TRUE(m.e().paused()) << key;
        EXPECT_TRUE(menu.Card->activeSelf()) << key;
        EXPECT_FALSE(menu.PauseButton->activeSelf()) << key;
        m.ui().keyUp(key);
        m.ui().keyDown(key);
        m.e().frame(kFrame);
        EXPECT_FALSE(m.e().paused()) << key << " again resumes";
        m.ui().keyUp(key);
        m.e().frame(kFrame);
    }
    m.e().requestPause(true);  // a window that lost focus, a hidden page, a portal's script
    EXPECT_TRUE(m.e().paused());
    EXPECT_TRUE(menu.Card->activeSelf());
    m.e().requestPause(false);
    EXPECT_FALSE(m.e().paused());
    EXPECT_FALSE(menu.Card->activeSelf());
}

TEST(Pause, TheButtonShowsOnlyWhileACountdownOrARaceRuns) {
    for (const bool finished : {true, false}) {
        MainScene m;
        engine::GameObject& button =
            *m.e().find("Canvas/Pause")->getComponent<game::PauseMenu>()->PauseButton;
        EXPECT_FALSE(button.activeSelf());
        EXPECT_TRUE(m.ui().click("StartButton"));
        m.e().frame(kFrame);
        EXPECT_TRUE(button.activeSelf()) << "counting down";
        runFor(m.e(), 4.0);
        EXPECT_TRUE(button.activeSelf()) << "racing";
        // The finish line just behind the surfer: its after-frame step ends the race in the
        // next frame, after the frame steps.
        if (finished)
            m.play().TotalDistance = 0.01f;
        else
            m.play().showContinue();
        m.e().frame(kFrame);
        EXPECT_NE(m.play().races().finished, !finished);
        EXPECT_FALSE(button.activeSelf()) << (finished ? "result card" : "continue card");
        runFor(m.e(), 3.0);
        EXPECT_FALSE(button.activeSelf()) << (finished ? "result card" : "continue card");
    }
}

TEST(Pause, NothingPausesOnTheStartScreen) {
    MainScene m;
    m.e().requestPause(true);
    m.ui().keyDown("escape");
    m.e().frame(kFrame);
    EXPECT_FALSE(m.e().paused());
    EXPECT_FALSE(m.e().find("Canvas/Pause/PauseButton"));
}

TEST(Pause, APauseButtonPressNeverChangesTheSurfersPressState) {
    for (const bool held : {false, true}) {
        MainScene m;
        EXPECT_TRUE(m.ui().click("StartButton"));
        runFor(m.e(), 4.0);
        if (held) m.ui().pointerDown(0, kOnThePad);
        m.e().frame(kFrame);
        EXPECT_EQ(m.player().pressing(), held);
        press(m, "PauseButton");
        EXPECT_EQ(m.player().pressing(), held) << held;
        for (int i = 0; i < 30; ++i) m.e().frame(kFrame);  // paused: no game time passes
        press(m, "ResumeButton");
        EXPECT_EQ(m.player().pressing(), held) << held;
        m.e().frame(kFrame);
        EXPECT_EQ(m.player().pressing(), held) << held;
    }
}

TEST(Pause, RestartLeavesOneStageTheSurfersOnTheirStartAndNoRaceStartingByItself) {
    struct When {
        const char* what;
        double afterPress;  // seconds from the start button's press
    };
    for (const When w : {When{"mid-countdown", 1.5}, When{"mid-race", 7.0}}) {
        MainScene m;
        EXPECT_TRUE(m.ui().click("StartButton"));
        runFor(m.e(), w.afterPress);
        press(m, "PauseButton");
        ASSERT_TRUE(m.e().paused()) << w.what;
        const int started = m.play().races().started;
        press(m, "RestartButton");
        EXPECT_FALSE(m.e().paused()) << w.what;
        runFor(m.e(), 6.0);
        EXPECT_EQ(stageNames(m.e()), std::vector<std::string>{"level-1"}) << w.what;
        EXPECT_EQ(m.e().settings().getInt("LEVEL", 0), 1) << w.what;
        EXPECT_FALSE(m.play().IsGameStart) << w.what;
        EXPECT_EQ(m.play().races().started, started) << w.what << ": no race started by itself";
        EXPECT_FALSE(m.play().CountDown->activeSelf()) << w.what;
        EXPECT_TRUE(m.play().Logo->activeSelf()) << w.what;
        EXPECT_TRUE(m.play().NameField->gameObject().activeSelf()) << w.what;
        EXPECT_LT(glm::distance(m.player().gameObject().position(), m.player().originPos()), 0.5f)
            << w.what;
        // The robots stand in their start boxes again (robot k: x within 10 m of the middle,
        // z from 4 + 5k to 6 + 5k).
        const auto& robots = game::PlayerManager::Instance->robots();
        EXPECT_FALSE(robots.empty()) << w.what;
        for (size_t k = 0; k < robots.size(); ++k) {
            const engine::Vec3 at = robots[k]->position();
            const float k5 = 5.0f * static_cast<float>(k);
            EXPECT_LE(std::abs(at.x), 10.5f) << w.what << " robot " << k;
            EXPECT_GE(at.z, 3.5f + k5) << w.what << " robot " << k;
            EXPECT_LE(at.z, 6.5f + k5) << w.what << " robot " << k;
        }
        // And the level plays again from its start screen.
        EXPECT_TRUE(m.ui().click("StartButton"));
        runFor(m.e(), 4.0);
        EXPECT_TRUE(m.play().IsGameStart) << w.what;
    }
}

}  // namespace
