// Screens of one level and the race's start and end.
#include "game/flow/SurfingPlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/NumberText.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/FontCharacters.h"
#include "engine/ui/UiSystem.h"
#include "game/core/AudioManager.h"
#include "game/core/GameConfig.h"
#include "game/core/Show.h"
#include "game/core/StoredKeys.h"
#include "game/flow/GameCamera.h"
#include "game/race/PlayerManager.h"
#include "game/surfer/Hero.h"
#include "game/surfer/TouchPad.h"

namespace game {

// Takes one level from the start screen through the countdown and the race to the result or
// continue screen, and back. A start click runs the countDown routine, which ends in startGame;
// IsGameStart then stays true until showSuccess, showContinue or restartLevel closes the race, and
// these test the flag first so that a race is counted as ended once. mRaces is the tally other
// behaviours read to follow races. Beside this, runStageLoader keeps one ResetStageTask routine at
// work swapping the stage scene for mLevel, and the countdown waits for it before the race starts.
engine::Ref<SurfingPlay> SurfingPlay::Instance;

namespace {
constexpr int kLevelCount = 5;
const engine::Vec4 kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};
const engine::Vec4 kOpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};
// White with no alpha, so a fade from opaque white changes the opacity and not the tint.
const engine::Vec4 kClearWhite{1.0f, 1.0f, 1.0f, 0.0f};

// The countdown badge and its number: either may be gone after any wait, so each step checks.
class CountdownBadge {
public:
    // Takes the first text found on or under the badge. Without one mText stays empty, and the
    // text calls below do nothing.
    explicit CountdownBadge(engine::GameObject& badge) : mBadge(badge.ref()) {
        if (engine::Text* t = badge.getComponentInChildren<engine::Text>())
            mText = t->ref<engine::Text>();
    }
    void setText(const std::string& s) {
        if (mText) mText->text = s;
    }
    void setFontSize(float size) {
        if (mText) mText->fontSize = size;
    }
    void setScale(const engine::Vec3& scale) {
        if (mBadge) mBadge->setLocalScale(scale);
    }
    void scaleTo(engine::Tweens& tweens, const engine::Vec3& scale, float seconds) {
        if (mBadge) tweens.scaleTo(*mBadge, scale, seconds);
    }
    // Badge and number fade to clear white together.
    void fadeOut(engine::Tweens& tweens, float seconds) {
        if (engine::Image* image = mBadge ? mBadge->getComponent<engine::Image>() : nullptr)
            tweens.colorTo(*image, kClearWhite, seconds);
        if (mText) tweens.colorTo(*mText, kClearWhite, seconds);
    }
    // Opaque again for the next countdown, and hidden.
    void putAway() {
        if (engine::Image* image = mBadge ? mBadge->getComponent<engine::Image>() : nullptr)
            image->color = kOpaqueWhite;
        if (mText) mText->color = kOpaqueWhite;
        if (mBadge) mBadge->setActive(false);
    }

private:
    engine::ObjectRef mBadge;
    engine::Ref<engine::Text> mText;
};

std::string stageName(int level) { return "level-" + std::to_string(level); }
// Only the start of the name is compared, since rfind may match at position 0 alone: "level-3"
// passes, "my-level" does not.
bool isStageName(const std::string& name) { return name.rfind("level", 0) == 0; }
}  // namespace

// Memory and settings change together here, so the next launch opens the level shown last.
void SurfingPlay::setLevel(int level) {
    mLevel = level;
    engine().settings().setInt(stored::kLevel, mLevel);
}

// Level 1 is the fallback and is returned unchecked. A stored 9 without a scene "level-9" gives a
// warning and 1.
int SurfingPlay::levelWithStage(int level) {
    if (level == 1 || engine::sceneManager(engine()).sceneExists(stageName(level))) return level;
    log().warn("no stage scene \"" + stageName(level) + "\" for level " + std::to_string(level) +
               ": playing level 1");
    return 1;
}

void SurfingPlay::setProgress(float fill) {
    // NaN compares false with both bounds, so a clamp made of comparisons could let it through to
    // the bar.
    if (std::isnan(fill)) fill = 0.0f;
    if (auto* bar = LevelProgress.get()) bar->setFillAmount(engine::clampf(fill, 0.0f, 1.0f));
}

void SurfingPlay::onCreate() {
    Instance = ref<SurfingPlay>();
    // The name is drawn with the interface's fonts, so the field takes only what they draw.
    if (engine::InputField* field = NameField.get()) field->accepts = engine::fontDraws;
    if (Hero* player = Player.get()) player->IsPlayer = true;
    // The checked number is stored back, so a level without a stage is replaced in the settings as
    // well and does not return at the next launch.
    setLevel(levelWithStage(engine().settings().getInt(stored::kLevel, 1)));
}

void SurfingPlay::onFirstActive() {
    if (Hero* player = Player.get()) player->pauseEffect();
    setProgress(0.0f);
    runStageLoader();
    showLevelNumbers();
    setShown(Logo, true);
    setShown(CountDown, false);
}

void SurfingPlay::onFrame() {
    // Development shortcut: holding A skips a level every frame, unless a name is being typed.
    const engine::UiSystem& ui = engine::ui(engine());
    if (ui.keyHeld("a") && !ui.focusedField()) nextLevel();
}

void SurfingPlay::onStartClicked() {
    std::string name = NameField ? NameField->text : std::string();
    if (name.empty()) name = "Guest";
    if (Hero* player = Player.get()) player->setName(name);
    // The handle is kept so that countingDown can tell the pause menu about the countdown and
    // restartLevel can stop it.
    mCountDown = startRoutine(countDown());
}

// Stays true while the routine waits for a late stage after "GO!", so that wait can be paused or
// restarted too.
bool SurfingPlay::countingDown() const { return engine().routines().isRunning(mCountDown); }

// Works during the countdown and during the race. Either is closed first, and then both go back to
// the start screen on the same level with the stage loaded afresh.
void SurfingPlay::restartLevel() {
    if (countingDown()) {
        stopRoutine(mCountDown);
        // The stopped routine never reaches its own putAway, so the badge is hidden and made
        // opaque again here; otherwise it would stay on screen.
        if (engine::GameObject* badge = CountDown.get()) CountdownBadge(*badge).putAway();
    }
    if (IsGameStart) {
        IsGameStart = false;
        mRaces.ended++;
        // With `finished` false the ghost does not keep this run.
        mRaces.finished = false;
        mRaces.restarted = true;
        mRaces.endedAt = engine().time().time;
        if (auto* pad = TouchPad.get()) pad->setEnabled(false);
        if (PlayerManager* pm = PlayerManager::Instance.get()) pm->GameOver();
        if (Hero* player = Player.get()) player->GameOver();
    }
    setShown(Continue, false);
    reloadToStartScreen();
}

void SurfingPlay::onGuideStartClicked() {
    setShown(Guide, false);
    // GuidePanel reads this at creation and hides itself when it is 0, so the guide does not come
    // back at the next launch.
    engine().settings().setInt(stored::kNew, 0);
    onStartClicked();
}

void SurfingPlay::loadLevel() { runStageLoader(); }

// Safe to call while a load is under way, as nextLevel may do on frame after frame: the running
// task is stopped, stage loads it left in the queue are cancelled, and one new task starts.
// Without the cancelling, the stage of a level already passed could still arrive beside the new
// one.
void SurfingPlay::runStageLoader() {
    stopRoutine(mStageTask);
    engine::SceneManager& scenes = engine::sceneManager(engine());
    // Held as a copy, so that cancelling a load cannot disturb the loop over the names.
    const std::vector<std::string> pending = scenes.pendingLoadNames();
    for (const std::string& name : pending)
        if (isStageName(name)) scenes.cancelLoad(name);
    mStageTask = startRoutine(ResetStageTask());
}

void SurfingPlay::initUI() {
    setShown(Continue, false);
    setShown(Success, false);
    setShown(Logo, false);
    setShown(RankSelf, false);
    setProgress(0.0f);
    for (engine::Text* t : {LowLevel.get(), HighLevel.get()})
        if (t) t->color = kOpaqueBlack;
    showLevelNumbers();
}

void SurfingPlay::showLevelNumbers() {
    if (auto* t = LowLevel.get()) t->text = std::to_string(mLevel);
    if (auto* t = HighLevel.get()) t->text = std::to_string(mLevel + 1);
}

// Runs 3 * 1.0 + 0.4 + 0.5 = 3.9 seconds of game time from "3" to the start of the race, or longer
// when the stage is late. The waits give other code time to act, which is why the steps go through
// CountdownBadge and its checks.
engine::Routine SurfingPlay::countDown() {
    setShown(NameField, false);
    initUI();
    engine::GameObject* badgeObject = CountDown.get();
    if (!badgeObject) co_return;
    badgeObject->setActive(true);
    CountdownBadge badge(*badgeObject);
    engine::Tweens& tweens = engine::tweens(engine());
    // The last countdown left the number at the smaller size of "GO!".
    badge.setFontSize(90.0f);
    badge.setScale(engine::Vec3(0.5f));
    for (int count = 3; count >= 1; --count) {
        AudioManager::playConfigured(engine(), &GameConfig::StartRed);
        badge.setText(std::to_string(count));
        // Growing takes 0.85 of the 1 second waited, so the tween is over before the scale is set
        // back for the next number.
        badge.scaleTo(tweens, engine::Vec3(1.0f), 0.85f);
        co_await engine::wait(1.0f);
        badge.setScale(engine::Vec3(0.5f));
    }

    AudioManager::playConfigured(engine(), &GameConfig::StartGreen);
    badge.setText("GO!");
    badge.setFontSize(69.0f);
    badge.scaleTo(tweens, engine::Vec3(2.0f, 2.0f, 1.0f), 0.85f);
    // The fade starts while "GO!" is still growing: 0.4 of its 0.85 seconds have passed.
    co_await engine::wait(0.4f);

    badge.fadeOut(tweens, 0.4f);
    // Longer than the fade, and 0.4 + 0.5 = 0.9 also outlasts the growth of 0.85, so no tween is
    // left to overwrite the colours putAway restores.
    co_await engine::wait(0.5f);

    badge.putAway();
    // A level changed just before now (A pressed near "GO!") has its stage still on the way:
    // the race waits for it rather than start on a course with no finish line.
    while (stageLoading()) co_await engine::nextFrame();
    startGame();
}

// Both places are asked because the task can end just after it has requested a load, with the
// stage still in the scene manager's queue.
bool SurfingPlay::stageLoading() {
    if (engine().routines().isRunning(mStageTask)) return true;
    for (const std::string& name : engine::sceneManager(engine()).pendingLoadNames())
        if (isStageName(name)) return true;
    return false;
}

void SurfingPlay::startGame() {
    IsGameStart = true;
    // Bumps compares this count with the one it saw last to notice a new race, so it must rise at
    // each start.
    mRaces.started++;
    mRaces.level = mLevel;
    mRaces.finished = false;
    mRaces.restarted = false;
    mRaces.startedAt = engine().time().time;
    if (auto* pad = TouchPad.get()) pad->setEnabled(true);
    Hero* player = Player.get();
    // The course runs along z. A surfer at 10 and a finish line at 510 give a TotalDistance of
    // 500.
    mStartZ = player ? player->gameObject().position().z : 0.0f;
    engine::GameObject* finish = engine().find("Stage/Finishline");
    if (finish) {
        const float finishZ = finish->position().z;
        TotalDistance = finishZ - mStartZ;
        if (auto* t = DistanceText.get())
            t->text = engine::shortestText(TotalDistance) + "|||" + engine::shortestText(finishZ);
    } else {
        // Without a finish line the race cannot be measured; it can still end by sinking. A
        // stage that did not load has said so already: one error line is enough.
        if (mMissingStage.empty())
            log().error("no finish line at \"Stage/Finishline\" in the loaded stage");
        // A finite distance divided by infinity is 0, where a total of 0 would mean dividing by
        // zero.
        TotalDistance = std::numeric_limits<float>::infinity();
    }
    if (PlayerManager* pm = PlayerManager::Instance.get()) pm->GameStart();
    if (player) player->playEffect();
}

// A second call for the same race returns at once, so the tally and the GameOver calls happen
// once.
void SurfingPlay::showSuccess() {
    if (!IsGameStart) return;
    IsGameStart = false;
    mRaces.ended++;
    mRaces.finished = true;
    mRaces.endedAt = engine().time().time;
    if (PlayerManager* pm = PlayerManager::Instance.get()) pm->GameOver();
    if (Hero* player = Player.get()) player->GameOver();
    // Shown last: the result panel's behaviours fill themselves in when enabled, and they read the
    // race just closed, so the tally has to be complete by then.
    setShown(Success, true);
}

// Closes a race that did not reach the finish. The level and its loaded stage stay as they are for
// continueThisLevel.
void SurfingPlay::showContinue() {
    if (!IsGameStart) return;
    IsGameStart = false;
    mRaces.ended++;
    mRaces.finished = false;
    mRaces.startedAt = engine().time().time;
    if (auto* pad = TouchPad.get()) pad->setEnabled(false);
    setShown(Continue, true);
    if (PlayerManager* pm = PlayerManager::Instance.get()) pm->GameOver();
    if (Hero* player = Player.get()) player->GameOver();
}

void SurfingPlay::nextLevel() {
    // Wrapped first, then stored once: a kill between two writes once left level 6 on disk.
    const int next = mLevel + 1;
    // After level 5, next is 6 and 6 - 5 = 1, so the levels go round.
    setLevel(next > kLevelCount ? next - kLevelCount : next);
    reloadToStartScreen();
}

// Shared by nextLevel and restartLevel. The level must be set before the call, because the stage
// task takes its number from mLevel.
void SurfingPlay::reloadToStartScreen() {
    runStageLoader();
    setShown(Success, false);
    setProgress(0.0f);
    setShown(NameField, true);
    setShown(Logo, true);
    if (Hero* player = Player.get()) player->Reset();
    if (PlayerManager* pm = PlayerManager::Instance.get()) pm->Reset();
}

// Returns to the start screen without runStageLoader, so the stage already loaded is raced again.
void SurfingPlay::continueThisLevel() {
    setShown(Continue, false);
    setProgress(0.0f);
    setShown(NameField, true);
    setShown(Logo, true);
    if (Hero* player = Player.get()) player->Reset();
    if (PlayerManager* pm = PlayerManager::Instance.get()) pm->Reset();
    // Comes after the surfer's Reset because the camera takes its place from the object it
    // follows.
    if (auto* camera = GameCamera.get()) camera->Reset();
}

// Unloads the old stages one after another, then loads the stage of mLevel and waits until it has
// left the queue. It may be stopped at any of its waits, and the next task then starts by
// collecting whatever stages are still loaded.
engine::Routine SurfingPlay::ResetStageTask() {
    engine::SceneManager& scenes = engine::sceneManager(engine());
    // The handles are gathered first, since unloading a scene while counting through the scene
    // indexes could skip one.
    std::vector<engine::SceneHandle> stages;
    for (int i = 0; i < scenes.sceneCount(); ++i) {
        engine::SceneHandle s = scenes.sceneAt(i);
        if (isStageName(s.name)) stages.push_back(s);
    }
    for (const engine::SceneHandle& stage : stages) {
        // Hides the old course at once, while the unloading may take several frames.
        for (engine::GameObject* root : scenes.rootObjects(stage.id)) root->setActive(false);
        std::shared_ptr<engine::AsyncOperation> op = scenes.unloadSceneAsync(stage.id);
        while (op && !op->isDone) co_await engine::nextFrame();
        op.reset();
    }
    // The level may have changed while the old stages went; the newest number wins.
    if (const int playable = levelWithStage(mLevel); playable != mLevel) setLevel(playable);
    const std::string stage = stageName(mLevel);
    // startGame reads this to avoid a second error about the absent finish line. levelWithStage
    // leaves only level 1 unchecked, so here it is set when even "level-1" has no scene.
    mMissingStage = scenes.sceneExists(stage) ? std::string() : stage;
    scenes.loadSceneAdditive(stage);
    // No stage will come, so there is nothing to wait for, and the countdown is not held up.
    if (!mMissingStage.empty()) co_return;
    // A file that is there but does not load (malformed) leaves the course as empty as a
    // missing one, and is treated alike: the scene manager has logged why.
    const auto waiting = [&] {
        const auto& pending = scenes.pendingLoadNames();
        return std::find(pending.begin(), pending.end(), stage) != pending.end();
    };
    while (waiting()) co_await engine::nextFrame();
    // A load that has left the queue without a valid scene has failed.
    if (!scenes.sceneByName(stage).valid()) mMissingStage = stage;
}

void SurfingPlay::registerType(engine::TypeRegistry& types) {
    // Scene fields and buttons are bound by these names. restartLevel is not among them: the pause
    // card reaches it through PauseMenu::restart, which resumes the engine first.
    types.component<SurfingPlay>(kTypeName)
        .field("GameCamera", &SurfingPlay::GameCamera)
        .field("Continue", &SurfingPlay::Continue)
        .field("LevelProgress", &SurfingPlay::LevelProgress)
        .field("LowLevel", &SurfingPlay::LowLevel)
        .field("HighLevel", &SurfingPlay::HighLevel)
        .field("Success", &SurfingPlay::Success)
        .field("Player", &SurfingPlay::Player)
        .field("Logo", &SurfingPlay::Logo)
        .field("RankSelf", &SurfingPlay::RankSelf)
        .field("DistanceText", &SurfingPlay::DistanceText)
        .field("SpeedScreenEffect", &SurfingPlay::SpeedScreenEffect)
        .field("NameField", &SurfingPlay::NameField)
        .field("CountDown", &SurfingPlay::CountDown)
        .field("Guide", &SurfingPlay::Guide)
        .field("TouchPad", &SurfingPlay::TouchPad)
        .operation("onStartClicked", &SurfingPlay::onStartClicked)
        .operation("onGuideStartClicked", &SurfingPlay::onGuideStartClicked)
        .operation("nextLevel", &SurfingPlay::nextLevel)
        .operation("continueThisLevel", &SurfingPlay::continueThisLevel)
        .operation("loadLevel", &SurfingPlay::loadLevel);
}

}  // namespace game
