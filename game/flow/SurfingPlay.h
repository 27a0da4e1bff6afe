// The play controller: level number, start screen, countdown, race start and end, next or retry.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class GameCamera;
class Hero;
class TouchPad;

class SurfingPlay : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "SurfingPlay";
    static engine::Ref<SurfingPlay> Instance;

    // Set in the scene
    engine::Ref<game::GameCamera> GameCamera;
    engine::ObjectRef Continue;
    engine::Ref<engine::Image> LevelProgress;
    engine::Ref<engine::Text> LowLevel;
    engine::Ref<engine::Text> HighLevel;
    engine::ObjectRef Success;
    engine::Ref<Hero> Player;
    engine::ObjectRef Logo;
    engine::Ref<engine::Text> RankSelf;
    engine::Ref<engine::Text> DistanceText;
    engine::ObjectRef SpeedScreenEffect;
    engine::Ref<engine::InputField> NameField;
    engine::ObjectRef CountDown;
    engine::ObjectRef Guide;
    engine::Ref<game::TouchPad> TouchPad;

    bool IsGameStart = false;
    float TotalDistance = 0.0f;

    // Races as the controller starts and ends them. A race may start and end within one frame
    // (a stage lost on its first frame), where the race flag reads false before and after:
    // whoever watches from outside counts these instead.
    struct RaceTally {
        int started = 0;
        int ended = 0;
        int level = 0;           // level of the latest race
        bool finished = false;   // the latest race ended at the finish line, not the continue
        bool restarted = false;  // the latest race was left from the pause card's restart
        double startedAt = 0.0;  // game time of the latest race's start
        double endedAt = 0.0;    // and of its end (the finish, when `finished`)
        int bombsBurst = 0;      // bombs that let go of a piece, over all races so far
    };
    const RaceTally& races() const { return mRaces; }
    // A bomb let go of its first piece (each bomb counts once).
    void countBombBurst() { ++mRaces.bombsBurst; }
    // The stage scene the loader asked for last when there is no such scene or its file did
    // not load; else empty.
    const std::string& missingStage() const { return mMissingStage; }

    // The level number; writing it also stores it as "LEVEL".
    int Level() const { return mLevel; }
    void setLevel(int level);

    // Interface buttons
    void onStartClicked();
    void onGuideStartClicked();
    void nextLevel();
    void continueThisLevel();
    void loadLevel();
    // The level from its start screen again, the stage reloaded: a running countdown is
    // stopped for good, a running race ends as on the continue screen (without it), then the
    // steps of nextLevel run without moving the level on.
    void restartLevel();
    // From the start button's press until the race starts.
    bool countingDown() const;

    // Called by the player's surfer
    void showSuccess();
    void showContinue();
    // Progress bar fill, kept within 0..1 (a NaN reads as 0).
    void setProgress(float fill);

    void initUI();
    void startGame();

    void onCreate() override;
    void onFirstActive() override;
    void onFrame() override;

    static void registerType(engine::TypeRegistry& types);

    // The stage loader: unloads every stage scene one after another, then requests the stage
    // of the current level.
    engine::Routine ResetStageTask();

private:
    // Starts the stage loader as the only run: an older run stops, and a stage it asked for
    // that has not come alive yet is dropped, so exactly the newest level's stage arrives.
    void runStageLoader();
    engine::Routine countDown();
    // nextLevel's steps after the level: the stage reloaded, racers reset, the start screen.
    void reloadToStartScreen();
    // The stage loader is running, or the stage it asked for has not come alive yet.
    bool stageLoading();
    // The progress bar's ends: this level and the next, unwrapped.
    void showLevelNumbers();
    // The level itself when its stage scene exists, else 1 (with a warning).
    int levelWithStage(int level);

    float mStartZ = 0.0f;
    int mLevel = 1;
    RaceTally mRaces;
    std::string mMissingStage;
    engine::RoutineId mStageTask;  // the stage loader's run
    engine::RoutineId mCountDown;  // the countdown's run
};

}  // namespace game
