// The game-analytics back-end: starts its client, keeps the remote value "LevelTest", and
// carries the catalogue of reports that callers may send.
//
// Each report hands its identifier or progression parts to the client exactly as built here;
// the client's own rules for identifiers apply after that (an identifier built from a
// player's name may break them, and the client then drops it). Numbers are written the same on
// every device: integers in decimal with a leading minus, floats in the general form with at
// most 7 significant digits and a "." whatever the locale.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class GameAnalyticsClient;
class TypeRegistry;
}  // namespace engine

namespace game {

// The text forms of numbers in identifiers and parts.
std::string reportText(std::int32_t value);
std::string reportText(float value);

class GAWrapper : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "GAWrapper";
    static engine::Ref<GAWrapper> Instance;
    // The remote value "LevelTest" as an integer (0 until read, and when it does not parse).
    static std::int32_t StageGenRule;

    void onCreate() override;
    void onDestroy() override;

    // --- design events ---
    void HomePageSetVibrate();
    void HomePageSoundEvent();
    void HomePageStartEvent();
    void HomePageRatingEvent();
    void SelectSkinEvent(std::int32_t skinId);
    void HomePageGamePageLevelRepeatDead(std::int32_t level, std::int32_t dead);
    void HomePageGamePageLevelObjectDead(std::int32_t level, std::int32_t dead);
    void HomePageGamePageLevelDeadReviveAd(std::int32_t level);
    void HomePageGamePageLevelDeadQuitGame(std::int32_t level);
    void HomePageGamePageLevelDeadRestart(std::int32_t level);
    void HomePageGamePageLevelLevelPassedNextLevel(std::int32_t level);
    void HomePageGamePageLevelLevelPassedQuitGame(std::int32_t level);
    void HomePageGamePageLevelNewSkin(std::int32_t level, std::int32_t skin);
    void HomePageGamePageLevelHalfStair(std::int32_t level);
    void HomePageGamePageLevelDeadStair(std::int32_t level, std::int32_t stair);
    void HomePageGamePageLevelDeadAd(std::int32_t level);
    void HomePageGamePageLevelQuitGame(std::int32_t level);  // sends nothing
    void HomePageSkinPageLevelClickSkin(std::int32_t level, std::int32_t skin);
    void HomePageSkinPageLevelUseSkin(std::int32_t level, std::int32_t skin);
    void GamePageLevelClickValue(std::int32_t level, std::int32_t value);
    void HomePageRestoreEvent();
    void HomePageRenameEvent(const std::string& name);
    void HomePageRemoveAdsEvent();
    void UnlockSkinEvent(std::int32_t skinId);  // sends nothing
    void HomePageGiftVideoAd();
    void HomePageRankEvent();

    // --- progression events ---
    void OnProgressionStart(std::int32_t levelNumber);
    void OnProgressionComplete(std::int32_t levelNumber);
    void OnProgressionFailScore(std::int32_t levelNumber);
    void CompleteLevelScore(std::int32_t level, std::int32_t score);
    void CompleteLevelCompletePercent(std::int32_t level, float percent);
    void CompleteLevelSkin(std::int32_t level, std::int32_t skinId);
    void CompleteLevelBirdGet(std::int32_t level);
    void CompleteLevelBlackBird(std::int32_t level);
    void CompleteLevelGoldGet(std::int32_t level, std::int32_t n);
    void CompleteLevelDead(std::int32_t level, std::int32_t deadtype);  // 1, 2, 3; else nothing
    void CompleteLevelClick(std::int32_t level, std::int32_t clickCount);
    void FailedContinuePageEvent(std::int32_t eventtype);  // 1, 2; else nothing
    void CompleteResultPageLevelEvent(std::int32_t level);
    void CompleteDeadCountEvent(std::int32_t n);
    void CompleteDeadLevelEvent(std::int32_t level);
    void CompleteYelllowBirdEvent(std::int32_t n);
    void CompleteGoldEvent(std::int32_t n);
    void CompleteDeadDropEvent(std::int32_t n);
    void CompleteDeadBlackBirdEvent(std::int32_t n);
    void CompleteDeadStingEvent(std::int32_t n);
    void CompleteLevelPassedEvent(std::int32_t level);
    void CompleteResultPageScoreEvent(std::int32_t score);
    void CompleteResultPageBestScoreEvent(std::int32_t score);
    void CompleteBuffEvent(std::int32_t n);
    void CompleteResultLevelPercentEvent(std::int32_t level, float percent);
    void CompleteTaskCompleteEvent(std::int32_t level);

    // --- resource events (each writes its name to the log first) ---
    void TaskCompleteGetSkinEvent(std::int32_t taskId);
    void ReliveEvent();
    void WatchGiftVideoAddGoldEvent(std::int32_t amount);

    // --- business events ---
    void NewBusinessEvent(const std::string& currency, std::int32_t amount,
                          const std::string& itemType, const std::string& productId,
                          const std::string& cardType, const std::string& receipt,
                          const std::string& signature);
    void NewBusinessEvent(const std::string& currency, std::int32_t amount,
                          const std::string& itemType, const std::string& productId,
                          const std::string& cardType, const std::string& receipt);  // nothing

    static void registerType(engine::TypeRegistry& types);

private:
    static void onCommandCenterUpdate();
    std::shared_ptr<engine::GameAnalyticsClient> client() const;
    void design(const std::string& eventId) const;
    void complete(const std::string& p1, const std::string& p2, const std::string& p3 = {}) const;

    int mSubscription = 0;
};

}  // namespace game
