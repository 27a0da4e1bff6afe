// The popups over the surfer and the gold counter, as a race hands out tricks.
#include <gtest/gtest.h>

#include "GameWorld.h"
#include "game/flow/TrickPopups.h"

using namespace testing_world;

namespace {

game::TrickPopups& popups(engine::Engine& e) {
    engine::GameObject* o = e.find("Canvas/Tricks");
    if (!o || !o->getComponent<game::TrickPopups>()) throw std::runtime_error("no trick popups");
    return *o->getComponent<game::TrickPopups>();
}

// The player's surfer in a race, lifted off the course so that only the test ends a flight.
struct Race : MainScene {
    engine::GameObject* water = nullptr;
    Race() {
        EXPECT_TRUE(ui().click("StartButton"));
        runFor(e(), 4.0);
        EXPECT_TRUE(play().IsGameStart);
        water = &tagged(e(), "Plane", "plan");
    }
    void takeOff(bool fingerDown) {
        if (fingerDown) player().touchDown(at(540, 1200));
        player().Board->setUseGravity(false);
        player().gameObject().setPosition({0.0f, 30.0f, player().gameObject().position().z});
        player().onTriggerEnter(touching(tagged(e(), "Wave", "toolate")));
    }
    // Spins with the finger down until `turns` full turns are made, then comes down upright.
    void spinAndLand(int turns) {
        player().touchDown(at(540, 1200));
        while (player().flightSpin() < 360.0f * turns) e().frame(kFrame);
        player().touchUp(at(540, 1200));
        player().gameObject().setLocalEulerAngles({0.0f, 0.0f, 0.0f});
        player().onContactBegin(touching(*water));
    }
};

TEST(TrickPopups, FlipWordsCountTheTurnsOfOneFlight) {
    const std::pair<int, const char*> cases[] = {
        {1, "FLIP!"}, {2, "DOUBLE FLIP!"}, {3, "TRIPLE FLIP!"}, {5, "5 FLIPS!"}};
    for (const auto& [turns, words] : cases) EXPECT_EQ(game::TrickPopups::flipWords(turns), words);
}

TEST(TrickPopups, EachTrickPopsUpInTheFrameAfterItAndGoesAgain) {
    Race r;
    game::TrickPopups& p = popups(r.e());
    const game::RaceStats before = r.player().raceStats();
    EXPECT_EQ(p.showing(), "");

    // A perfect take-off: the finger is down as the wave throws the surfer up.
    r.takeOff(true);
    r.e().frame(kFrame);
    EXPECT_EQ(p.showing(), "PERFECT!");
    r.spinAndLand(1);
    EXPECT_EQ(p.showing(), "PERFECT!") << "the landing is seen in the next frame";
    r.e().frame(kFrame);
    EXPECT_EQ(p.showing(), "FLIP!");
    runFor(r.e(), game::TrickPopups::kPopupSeconds - 2 * kFrame);
    EXPECT_EQ(p.showing(), "FLIP!");
    runFor(r.e(), 3 * kFrame);
    EXPECT_EQ(p.showing(), "");

    // Off the wave with the finger up: no praise, then two turns in one flight.
    r.player().touchUp(at(540, 1200));
    r.takeOff(false);
    r.e().frame(kFrame);
    EXPECT_EQ(p.showing(), "");
    r.spinAndLand(2);
    r.e().frame(kFrame);
    EXPECT_EQ(p.showing(), "DOUBLE FLIP!");
    EXPECT_EQ(p.popupCount(), 3);

    // Nose down at the landing: a crash, whatever turns came before.
    r.takeOff(false);
    r.e().frame(kFrame);
    r.player().gameObject().setLocalEulerAngles({-150.0f, 0.0f, 0.0f});
    r.player().onContactBegin(touching(*r.water));
    r.e().frame(kFrame);
    EXPECT_EQ(p.showing(), "WIPEOUT!");

    // The popups only read the counters the surfer keeps.
    const game::RaceStats after = r.player().raceStats();
    EXPECT_EQ(after.flights - before.flights, 3);
    EXPECT_EQ(after.flips - before.flips, 3);
    EXPECT_EQ(after.perfectTakeOffs - before.perfectTakeOffs, 1);
    EXPECT_EQ(after.crashLandings - before.crashLandings, 1);
}

TEST(TrickPopups, GoldCounterCountsEachPieceAndShowsOnlyInTheRace) {
    MainScene m;
    game::TrickPopups& p = popups(m.e());
    ASSERT_TRUE(p.GoldCounter && p.GoldCount);
    EXPECT_FALSE(p.GoldCounter->activeSelf()) << "not on the start screen";
    ASSERT_TRUE(m.ui().click("StartButton"));
    runFor(m.e(), 4.0);
    EXPECT_TRUE(p.GoldCounter->activeSelf());
    EXPECT_EQ(p.GoldCount->text, "0");
    const int gold = m.player().raceStats().gold;
    for (int piece = 1; piece <= 2; ++piece) {
        m.player().onTriggerEnter(touching(tagged(m.e(), "Gold", "gold")));
        EXPECT_EQ(p.GoldCount->text, std::to_string(piece - 1)) << "seen in the next frame";
        m.e().frame(kFrame);
        EXPECT_EQ(p.GoldCount->text, std::to_string(gold + piece));
        EXPECT_GT(p.GoldCounter->localScale().x, 1.0f) << "each piece bumps the counter";
        runFor(m.e(), 0.5);
        EXPECT_FLOAT_EQ(p.GoldCounter->localScale().x, 1.0f);
    }
    m.play().showContinue();
    m.e().frame(kFrame);
    EXPECT_FALSE(p.GoldCounter->activeSelf());
    ASSERT_TRUE(m.ui().click("ContinueButton"));
    runFor(m.e(), 0.1);
    ASSERT_TRUE(m.ui().click("StartButton"));
    runFor(m.e(), 4.0);
    EXPECT_EQ(p.GoldCount->text, "0") << "a new race counts from nothing";
}

}  // namespace
