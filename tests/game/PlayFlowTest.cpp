// One level from the start screen: countdown, race start, the two endings, next and retry.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "GameWorld.h"
#include "engine/audio/Audio.h"
#include "engine/scene/SceneManager.h"
#include "game/core/AudioManager.h"
#include "game/flow/GameCamera.h"

using namespace testing_world;

namespace {

// Gives null both when CountDown is unset and when no Text lies below it, so a caller needs only
// one check before reading the label.
engine::Text* countdownText(game::SurfingPlay& play) {
    return play.CountDown ? play.CountDown->getComponentInChildren<engine::Text>() : nullptr;
}

TEST(PlayController, FirstLaunchStoresLevelOneAndLoadsItsStage) {
    MainScene m;
    // The fallback of 0 differs from the expected 1, so this passes only if the launch really
    // wrote the setting.
    EXPECT_EQ(m.e().settings().getInt("LEVEL", 0), 1);
    EXPECT_EQ(stageNames(m.e()), std::vector<std::string>{"level-1"});
    EXPECT_NE(m.e().find("Stage/Finishline"), nullptr);
    ASSERT_TRUE(m.play().LowLevel && m.play().HighLevel);
    EXPECT_EQ(m.play().LowLevel->text, "1");
    EXPECT_EQ(m.play().HighLevel->text, "2");
    EXPECT_TRUE(m.play().Logo->activeSelf());
    EXPECT_FALSE(m.play().CountDown->activeSelf());
}

// All times count from the clock as it stands after the frame that delivers the click. The 1e-9 in
// the waiting loops absorbs the rounding of summed frame times; without it a loop could run one
// frame too many and read the next state.
TEST(PlayController, CountdownShowsNumbersWithBeepsAndStartsTheRaceAtThreePointNine) {
    MainScene m;
    game::SurfingPlay& play = m.play();
    engine::AudioSource* source =
        game::AudioManager::Instance->gameObject().getComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(m.ui().click("StartButton"));
    m.e().frame(kFrame);  // the click is delivered in this frame's input step
    const double pressed = m.e().time().time;
    engine::Text* t = countdownText(play);
    ASSERT_NE(t, nullptr);

    struct Moment {
        double at;
        const char* text;
        const char* clip;
    };
    const Moment moments[] = {{0.0, "3", "start_red"},
                              {1.0, "2", "start_red"},
                              {2.0, "1", "start_red"},
                              {3.0, "GO!", "start_green"}};
    // The frame that delivered the click has already played the beep for "3", so the count starts
    // at 1 and the other three moments bring it to 4.
    int beeps = source->playCount();
    EXPECT_EQ(beeps, 1);
    for (const Moment& mo : moments) {
        // For the first moment the offset is 0.0, so no frame runs and "3" is checked at once. For
        // the later ones each frame on the way must still find the race not started.
        while (m.e().time().time + 1e-9 < pressed + mo.at) {
            EXPECT_FALSE(play.IsGameStart);
            m.e().frame(kFrame);
        }
        EXPECT_EQ(t->text, mo.text) << mo.at;
        ASSERT_TRUE(source->clip);
        EXPECT_EQ(source->clip->assetName(), mo.clip) << mo.at;
        EXPECT_FLOAT_EQ(t->fontSize, std::string(mo.text) == "GO!" ? 69.0f : 90.0f);
    }
    EXPECT_EQ(source->playCount(), beeps + 3);
    // "GO!" stays up from 3.0 to 3.9 s, and the race must not start in any frame before that.
    while (m.e().time().time + 1e-9 < pressed + 3.9) {
        EXPECT_FALSE(play.IsGameStart) << m.e().time().time - pressed;
        m.e().frame(kFrame);
    }
    EXPECT_TRUE(play.IsGameStart);
    EXPECT_FALSE(play.CountDown->activeSelf());
    EXPECT_TRUE(play.TouchPad->enabled());
    // Compared in the frame the race starts, because the surfer's z changes once it moves off.
    EXPECT_FLOAT_EQ(play.TotalDistance, m.e().find("Stage/Finishline")->position().z -
                                            play.Player->gameObject().position().z);
}

// A pressed two or three frames before the race would start, or in that very frame (1): the
// next level's stage is still on its way then, so the start waits for it (a few frames), and
// the race has its finish line. Pressed a second earlier, the stage has arrived by 3.9 s and
// the start keeps its time.
TEST(PlayController, ALevelChangedJustBeforeGoStartsTheRaceOnlyOnceItsStageIsThere) {
    const auto assets = assetsWithEveryStage();
    for (const int framesBefore : {60, 3, 2, 1}) {
        SCOPED_TRACE(framesBefore);
        MainScene m(1, assets);
        game::SurfingPlay& play = m.play();
        ASSERT_TRUE(m.ui().click("StartButton"));
        m.e().frame(kFrame);
        const double pressed = m.e().time().time;
        while (m.e().time().time + 1e-9 < pressed + 3.9 - framesBefore * kFrame)
            m.e().frame(kFrame);
        m.ui().keyDown("a");
        m.e().frame(kFrame);
        m.ui().keyUp("a");
        EXPECT_EQ(play.Level(), 2);
        int waited = 0;
        while (!play.IsGameStart && waited < 120) {
            m.e().frame(kFrame);
            ++waited;
        }
        ASSERT_TRUE(play.IsGameStart);
        const double late = m.e().time().time - (pressed + 3.9);
        if (framesBefore >= 60) {
            EXPECT_NEAR(late, 0.0, 1e-6);
        }
        EXPECT_LE(late, 4 * kFrame + 1e-6);
        EXPECT_EQ(stageNames(m.e()), std::vector<std::string>{"level-2"});
        const engine::GameObject* finish = m.e().find("Stage/Finishline");
        ASSERT_NE(finish, nullptr);
        EXPECT_TRUE(std::isfinite(play.TotalDistance));
        EXPECT_EQ(m.e().log().countOf("no finish line"), 0);
    }
}

// A stage file that is there but does not load leaves the course empty, as a missing one does:
// one error line says which file, and the race still runs (it can end by sinking).
TEST(PlayController, AMalformedStageIsOneErrorAndAnEmptyCourse) {
    const auto assets = assetsWithEveryStage();
    std::ofstream(assets / "scenes" / "level-1.json") << "{\"name\": \"level-1\", \"objects\": [";
    MainScene m(1, assets);
    EXPECT_EQ(m.play().missingStage(), "level-1");
    ASSERT_TRUE(m.ui().click("StartButton"));
    runFor(m.e(), 4.5);
    EXPECT_EQ(m.play().races().started, 1);
    EXPECT_EQ(m.e().find("Stage/Finishline"), nullptr);
    EXPECT_EQ(m.e().log().count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(m.e().log().contains("level-1.json"));
}

// Only a string of length zero is replaced. Three blanks are a name like any other and are not
// trimmed.
TEST(PlayController, EmptyNameBecomesGuestAndBlanksAreKept) {
    for (const std::string& typed : {std::string(), std::string("   ")}) {
        MainScene m;
        m.play().NameField->text = typed;
        m.play().onStartClicked();
        EXPECT_EQ(m.player().getName(), typed.empty() ? "Guest" : typed);
    }
}

// Starting from 4 makes three steps cross the wrap: 4 to 5, 5 to 1, 1 to 2. The assets hold every
// stage, so no step falls back to level 1 for lack of one.
TEST(PlayController, LevelIsStoredOnEveryChangeAndWrapsAfterFive) {
    MainScene m(4, assetsWithEveryStage());
    const std::vector<int> expected = {5, 1, 2};
    for (int level : expected) {
        // Taken anew before each step, so the difference below counts the writes of that one call.
        const int changes = m.e().settings().changes();
        m.play().nextLevel();
        EXPECT_EQ(m.play().Level(), level);
        EXPECT_EQ(m.e().settings().getInt("LEVEL", 0), level);
        // One write of the wrapped value: never a 6 on disk between two writes.
        EXPECT_EQ(m.e().settings().changes(), changes + 1) << "to level " << level;
        runFor(m.e(), 0.1);
        EXPECT_EQ(stageNames(m.e()), std::vector<std::string>{"level-" + std::to_string(level)});
    }
    // A missing stage is reported as a warning, so zero warnings means each level found its own.
    EXPECT_EQ(m.e().log().count(engine::LogLevel::Warning), 0);
}

TEST(StageLoader, UnloadsTheOldStageBeforeRequestingTheNext) {
    MainScene m(2, assetsWithEveryStage());
    auto& scenes = engine::sceneManager(m.e());
    // The id is kept before the change, because the old stage's root objects are looked up by it
    // afterwards.
    const engine::SceneId old = scenes.sceneByName("level-2").id;
    m.play().nextLevel();
    // In the same frame the old course is gone from view, and nothing new is requested yet.
    for (engine::GameObject* root : scenes.rootObjects(old)) EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(scenes.pendingLoads(), 0);
    int frames = 0;
    // The limit of 10 frames turns a request that never comes into a failed check instead of an
    // endless loop.
    while (scenes.pendingLoads() == 0 && frames < 10) {
        m.e().frame(kFrame);
        ++frames;
    }
    // At least one frame has to pass between the change of level and the new request; the old
    // stage unloads in that gap.
    EXPECT_GE(frames, 1);
    EXPECT_FALSE(scenes.sceneByName("level-2").valid());
    EXPECT_EQ(scenes.pendingLoads(), 1);
    m.e().frame(kFrame);
    EXPECT_TRUE(scenes.sceneByName("level-3").valid());
}

// Runs overlap when levels change faster than a stage unloads: holding A for a few frames, or
// two nextLevel calls a frame apart. Whatever the overlap, the loader settles on one stage.
TEST(StageLoader, HoldingAForAFewFramesLeavesOnlyTheNewestStage) {
    const auto assets = assetsWithEveryStage();
    // Each held frame moves on one level, so 2 to 8 frames cover short overlaps as well as runs
    // past the wrap after level 5.
    for (int held = 2; held <= 8; ++held) {
        MainScene m(1, assets);
        m.ui().keyDown("a");
        for (int i = 0; i < held; ++i) m.e().frame(kFrame);
        m.ui().keyUp("a");
        runFor(m.e(), 0.5);
        // Starting at level 1: 3 held frames give 4, 4 give 5, 5 wrap to 1, and 8 give 4.
        const int newest = held % 5 + 1;
        EXPECT_EQ(m.play().Level(), newest) << held;
        EXPECT_EQ(stageNames(m.e()), std::vector<std::string>{"level-" + std::to_string(newest)})
            << held << " frames";
    }
}

// The second call comes while the change to level 2 is still under way, so level 2 must not turn
// up beside level 3 or in its place.
TEST(StageLoader, TwoNextLevelCallsAFrameApartLoadOnlyTheNewestStage) {
    MainScene m(1, assetsWithEveryStage());
    m.play().nextLevel();
    m.e().frame(kFrame);
    m.play().nextLevel();
    runFor(m.e(), 0.5);
    EXPECT_EQ(stageNames(m.e()), std::vector<std::string>{"level-3"});
}

TEST(StageLoader, AStageAskedForButNotYetAliveIsDroppedForANewerLevel) {
    MainScene m(1, assetsWithEveryStage());
    auto& scenes = engine::sceneManager(m.e());
    m.play().nextLevel();
    // Runs only until level 2 has been requested, so that the next call meets it as a pending
    // load.
    for (int frames = 0; scenes.pendingLoads() == 0 && frames < 10; ++frames) m.e().frame(kFrame);
    ASSERT_EQ(scenes.pendingLoadNames(), std::vector<std::string>{"level-2"});
    m.play().nextLevel();
    // No frame runs between the call and this check, so nextLevel itself must replace the pending
    // request.
    EXPECT_EQ(scenes.pendingLoadNames(), std::vector<std::string>{"level-3"});
    runFor(m.e(), 0.5);
    EXPECT_EQ(stageNames(m.e()), std::vector<std::string>{"level-3"});
}

// The fallback is also written back: the stored 9 becomes 1, and the single warning shows it was
// reported once.
TEST(PlayController, StoredLevelWithoutAStageIsPlayedAsLevelOne) {
    MainScene m(9);
    EXPECT_EQ(m.play().Level(), 1);
    EXPECT_EQ(m.e().settings().getInt("LEVEL", 0), 1);
    EXPECT_EQ(m.e().log().count(engine::LogLevel::Warning), 1);
    EXPECT_EQ(stageNames(m.e()), std::vector<std::string>{"level-1"});
}

// The first ending wins: once the race is over, a later showContinue changes neither the panels
// nor the touch pad.
TEST(PlayController, SuccessEndsTheRaceOnceAndKeepsTheTouchPad) {
    MainScene m;
    m.play().startGame();
    m.play().showSuccess();
    m.play().showContinue();
    EXPECT_FALSE(m.play().IsGameStart);
    EXPECT_TRUE(m.play().Success->activeSelf());
    EXPECT_FALSE(m.play().Continue->activeSelf());
    EXPECT_TRUE(m.play().TouchPad->enabled());
}

// The same two calls in the opposite order. Here the touch pad goes off, and the later showSuccess
// does not bring it back.
TEST(PlayController, ContinueEndsTheRaceOnceAndDisablesTheTouchPad) {
    MainScene m;
    m.play().startGame();
    m.play().showContinue();
    m.play().showSuccess();
    EXPECT_TRUE(m.play().Continue->activeSelf());
    EXPECT_FALSE(m.play().Success->activeSelf());
    EXPECT_FALSE(m.play().TouchPad->enabled());
}

// A frame runs after the pointer goes down so that the input step has had its chance to deliver
// the touch.
TEST(PlayController, NoTouchesReachTheSurferAfterContinue) {
    MainScene m;
    m.play().startGame();
    m.play().showContinue();
    m.ui().pointerDown(0, {540.0f, 1300.0f});
    m.e().frame(kFrame);
    EXPECT_FALSE(m.player().pressing());
}

TEST(PlayController, RetryKeepsTheStageAndResetsTheCamera) {
    MainScene m;
    // The id is compared and not the name, since a stage loaded again would carry the same name.
    engine::SceneId stage = engine::sceneManager(m.e()).sceneAt(1).id;
    m.play().startGame();
    m.play().showContinue();
    // Takes the surfer far from the start, so the retry has to deal with a camera left behind. No
    // frame runs before the check below, so the retry itself must place the camera.
    m.player().gameObject().setPosition({2.0f, 0.3f, 50.0f});
    m.play().continueThisLevel();
    EXPECT_EQ(engine::sceneManager(m.e()).sceneAt(1).id, stage);
    game::GameCamera& camera = *m.play().GameCamera;
    EXPECT_NEAR(glm::length(camera.gameObject().position() -
                            (m.player().gameObject().position() + camera.offset())),
                0.0f, 1e-4f);
    EXPECT_TRUE(m.play().NameField->gameObject().activeSelf());
    EXPECT_TRUE(m.play().Logo->activeSelf());
}

TEST(PlayController, NextLevelReloadsTheStage) {
    MainScene m;
    m.play().startGame();
    m.play().showSuccess();
    m.play().nextLevel();
    // Level 2 has no stage yet; either way the old stage goes first, then one comes back.
    runFor(m.e(), 0.1);
    EXPECT_EQ(stageNames(m.e()).size(), 1u);
    EXPECT_FALSE(m.play().Success->activeSelf());
}

// The names are ten thousand letters, bytes that are not valid UTF-8, and a name with a zero byte
// inside. The last one is given its length of 3, because otherwise the string would end after "a".
// Five seconds outlast the 3.9 s countdown, so the race is running when the checks are made.
TEST(PlayController, HostileNamesAreKeptAsTypedAndTheRaceGoesOn) {
    // Broken UTF-8 is the drawing's business (it shows replacement marks); the game keeps bytes.
    for (const std::string& name :
         {std::string(10000, 'x'), std::string("\xff\xfe\xc3("), std::string("a\0b", 3)}) {
        MainScene m;
        m.play().NameField->text = name;
        m.play().onStartClicked();
        runFor(m.e(), 5.0);
        EXPECT_EQ(m.player().getName(), name);
        EXPECT_TRUE(m.play().IsGameStart);
        EXPECT_EQ(m.e().log().count(engine::LogLevel::Error), 0);
    }
}

// The letter a is also the key that skips levels, one per frame while held. "banana" has three of
// them, each down for two frames, so without the focus rule the level would move away from 3.
TEST(PlayController, TypingANameWithAnAInItKeepsTheLevel) {
    MainScene m(3, assetsWithEveryStage());
    game::SurfingPlay& play = m.play();
    play.NameField->focus();
    // Each letter as a window sends it: key down with its text, two frames, key up.
    for (char c : std::string("banana")) {
        const std::string letter(1, c);
        m.ui().keyDown(letter);
        m.ui().typeText(letter);
        m.e().frame(kFrame);
        m.e().frame(kFrame);
        m.ui().keyUp(letter);
        m.e().frame(kFrame);
    }
    EXPECT_EQ(play.NameField->text, "banana");
    EXPECT_EQ(play.Level(), 3);
    EXPECT_EQ(m.e().settings().getInt("LEVEL", 0), 3);

    // A held A that was down before the field took the focus skips nothing while it has it.
    play.NameField->blur();
    m.ui().keyDown("a");
    m.e().frame(kFrame);
    EXPECT_EQ(play.Level(), 4);
    play.NameField->focus();
    // Two more frames with the key still down would go from 4 to 5 and on to 1 if the focused
    // field did not hold the skip back.
    m.e().frame(kFrame);
    m.e().frame(kFrame);
    EXPECT_EQ(play.Level(), 4);
    m.ui().keyUp("a");
}

// The name field of the start screen takes what the interface's fonts draw and drops the rest.
TEST(PlayController, NameFieldTakesOnlyWhatTheFontsDraw) {
    MainScene m;
    game::SurfingPlay& play = m.play();
    play.NameField->focus();
    m.ui().typeText("Zo\xC3\xAB \xF0\x9F\x8C\x8A \xD0\x96\xE6\xB5\xB7");
    m.e().frame(kFrame);
    EXPECT_EQ(play.NameField->text, "Zo\xC3\xAB  \xD0\x96");
}

TEST(PlayController, HoldingAAdvancesALevelEveryFrame) {
    MainScene m(3);
    m.ui().keyDown("a");
    m.e().frame(kFrame);
    m.e().frame(kFrame);
    m.e().frame(kFrame);
    // Only a change is checked. A level without a stage falls back to 1, so where three steps end
    // depends on the stages in the assets.
    EXPECT_NE(m.play().Level(), 3);
    m.ui().keyUp("a");
}

TEST(FollowCamera, SnapsToTheFollowedObjectWithNoLag) {
    MainScene m;
    game::GameCamera& camera = *m.play().GameCamera;
    engine::GameObject& target = *camera.FollowObj;
    const engine::Vec3 before = camera.gameObject().position();
    target.setPosition(target.position() + engine::Vec3(1.0f, 2.0f, 3.0f));
    m.e().frame(kFrame);
    const engine::Vec3 moved = camera.gameObject().position() - before;
    // The loose tolerance leaves room for the surfer's own movement in the frame. The strict test
    // is the one further down, which measures the camera against where the target ended up.
    EXPECT_NEAR(moved.x, 1.0f, 0.05f);
    EXPECT_NEAR(moved.y, 2.0f, 0.05f);  // gravity pulls the surfer during the frame
    EXPECT_NEAR(glm::length(camera.gameObject().position() - target.position() - camera.offset()),
                0.0f, 1e-4f);
    // Scaling, turning smoothing off and resetting must together leave the camera exactly offset()
    // away from its target after a single frame.
    camera.ScaleDistance(3.0f);
    camera.SetSmooth(false);
    camera.resetDistance();
    m.e().frame(kFrame);
    EXPECT_NEAR(glm::length(camera.gameObject().position() - target.position() - camera.offset()),
                0.0f, 1e-4f);
}

}  // namespace
