// The cue over the touch area when a held finger stops counting, and when it goes.
#include <gtest/gtest.h>

#include <set>

#include "GameWorld.h"
#include "game/flow/TapCue.h"

using namespace testing_world;

namespace {

constexpr int kFinger = 3;
const engine::Vec2 kHold{540.0f, 1400.0f};

struct Race : MainScene {
    engine::GameObject* water = nullptr;
    game::TapCue* cue = nullptr;
    Race() {
        EXPECT_TRUE(ui().click("StartButton"));
        runFor(e(), 4.0);
        EXPECT_TRUE(play().IsGameStart);
        water = &tagged(e(), "Plane", "plan");
        engine::GameObject* o = e().find("Canvas/TapWatch");
        cue = o ? o->getComponent<game::TapCue>() : nullptr;
        if (!cue) throw std::runtime_error("no tap cue in the main scene");
    }
    bool widgetShown() { return cue->Cue && cue->Cue->gameObject().activeInHierarchy(); }
    // Off a wave and down on the water nose first, the finger still on the pad.
    void crashLand() {
        player().Board->setUseGravity(false);
        player().gameObject().setPosition({0.0f, 30.0f, player().gameObject().position().z});
        player().onTriggerEnter(touching(tagged(e(), "Wave", "toolate")));
        e().frame(kFrame);
        player().gameObject().setLocalEulerAngles({-150.0f, 0.0f, 0.0f});
        player().onContactBegin(touching(*water));
    }
};

TEST(TapCue, ACrashLandingWithTheFingerHeldShowsTapUntilTheNextPointerDown) {
    Race r;
    r.ui().pointerDown(kFinger, kHold);
    r.e().frame(kFrame);
    ASSERT_TRUE(r.player().pressing());
    EXPECT_FALSE(r.cue->showing());
    EXPECT_FALSE(r.widgetShown());

    r.crashLand();
    ASSERT_FALSE(r.player().pressing()) << "the crash landing cancels the press";
    r.e().frame(kFrame);
    EXPECT_TRUE(r.cue->showing());
    ASSERT_TRUE(r.widgetShown());
    EXPECT_EQ(r.cue->Cue->text, "TAP!");

    // It pulses while it waits, and lifting the finger does not take it away: the press still
    // does not count.
    std::set<int> sizes;
    for (int i = 0; i < 30; ++i) {
        r.e().frame(kFrame);
        sizes.insert(static_cast<int>(r.cue->Cue->gameObject().localScale().x * 100.0f));
    }
    EXPECT_GE(sizes.size(), 5u);
    r.ui().pointerUp(kFinger, kHold);
    r.e().frame(kFrame);
    EXPECT_TRUE(r.widgetShown());

    // The next pointer down counts again, and the cue goes.
    r.ui().pointerDown(kFinger, kHold);
    r.e().frame(kFrame);
    EXPECT_TRUE(r.player().pressing());
    EXPECT_FALSE(r.cue->showing());
    EXPECT_FALSE(r.widgetShown());
}

TEST(TapCue, NeitherAnIdleFingerNorTheStartScreenShowsIt) {
    MainScene m;
    engine::GameObject* o = m.e().find("Canvas/TapWatch");
    ASSERT_NE(o, nullptr);
    auto* cue = o->getComponent<game::TapCue>();
    ASSERT_NE(cue, nullptr);
    runFor(m.e(), 1.0);
    EXPECT_FALSE(cue->showing()) << "start screen";
    ASSERT_TRUE(m.ui().click("StartButton"));
    runFor(m.e(), 4.0);
    ASSERT_TRUE(m.play().IsGameStart);
    runFor(m.e(), 1.0);
    EXPECT_FALSE(cue->showing()) << "racing, no finger down";
    m.ui().pointerDown(kFinger, kHold);
    runFor(m.e(), 0.5);
    m.ui().pointerUp(kFinger, kHold);
    runFor(m.e(), 0.5);
    EXPECT_FALSE(cue->showing()) << "a press that counted, then lifted";
}

}  // namespace
