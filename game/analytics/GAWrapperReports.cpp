// The catalogue of analytics reports: one operation per report, each one client event.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/services/AnalyticsClients.h"
#include "game/analytics/GAWrapper.h"

namespace game {

using engine::ProgressionStatus;
using engine::ResourceFlow;

namespace {
// Turns game moments into calls on the analytics client. Numbers are formatted by t(), then either
// joined into a colon-separated design event id or passed as separate steps of a progression,
// resource or business event. Design reports go through design() and completed progressions
// through complete(); the start, fail, resource and business reports fetch the client themselves.
// A report is dropped when client() yields nothing, and no copy is kept here for later. The
// literal texts and the order of the steps are what the client receives, so changing either sends
// a different event.
std::string t(std::int32_t v) { return reportText(v); }
std::string t(float v) { return reportText(v); }
}  // namespace

// Fetches the client anew for each event and drops the event without a log line when there is
// none, so the reports that build an id need no check of their own.
void GAWrapper::design(const std::string& eventId) const {
    if (auto ga = client()) ga->addDesignEvent(eventId);
}

// Fixes the status to Complete and hands the steps on in the order given. The order differs
// between reports, some putting the level first and others last, so the call decides the layout,
// not this helper.
void GAWrapper::complete(const std::string& p1, const std::string& p2,
                         const std::string& p3) const {
    if (auto ga = client()) ga->addProgressionEvent(ProgressionStatus::Complete, p1, p2, p3);
}

// --- design events ---

void GAWrapper::HomePageSetVibrate() { design("homepage:set:vibrate"); }
void GAWrapper::HomePageSoundEvent() { design("homepage:set:sound"); }
void GAWrapper::HomePageStartEvent() { design("homePage:start"); }
void GAWrapper::HomePageRatingEvent() { design("homePage:rating"); }
void GAWrapper::SelectSkinEvent(std::int32_t skinId) { design("homePage:shop:" + t(skinId)); }
// The repeat_ prefix and the level form one segment and the second number is a segment of its own.
// If reportText writes plain digits, level 3 and dead 2 give homePage:gamePage:repeat:repeat_3:2.
void GAWrapper::HomePageGamePageLevelRepeatDead(std::int32_t level, std::int32_t dead) {
    design("homePage:gamePage:repeat:repeat_" + t(level) + ":" + t(dead));
}
void GAWrapper::HomePageGamePageLevelObjectDead(std::int32_t level, std::int32_t dead) {
    design("homePage:gamePage:dead:dead_" + t(level) + ":" + t(dead));
}
// The level is the last segment here, so the ids for all levels share the prefix up to revive_ad
// and differ only at the end.
void GAWrapper::HomePageGamePageLevelDeadReviveAd(std::int32_t level) {
    design("homePage:gamePage:dead:revive_ad:" + t(level));
}
void GAWrapper::HomePageGamePageLevelDeadQuitGame(std::int32_t level) {
    design("homePage:gamePage:dead:quit_game:" + t(level));
}
void GAWrapper::HomePageGamePageLevelDeadRestart(std::int32_t level) {
    design("homePage:gamePage:dead:restart:" + t(level));
}
void GAWrapper::HomePageGamePageLevelLevelPassedNextLevel(std::int32_t level) {
    design("homePage:gamePage:level_passed:next_level:" + t(level));
}
void GAWrapper::HomePageGamePageLevelLevelPassedQuitGame(std::int32_t level) {
    design("homePage:gamePage:quit_game:next_level:" + t(level));
}
// From here several ids carry the level as the third segment, before the action, which groups the
// actions under their level. Level 3 and skin 7 give homePage:gamePage:3:new_7.
void GAWrapper::HomePageGamePageLevelNewSkin(std::int32_t level, std::int32_t skin) {
    design("homePage:gamePage:" + t(level) + ":new_" + t(skin));
}
void GAWrapper::HomePageGamePageLevelHalfStair(std::int32_t level) {
    design("homePage:gamePage:" + t(level) + ":half_stair");
}
void GAWrapper::HomePageGamePageLevelDeadStair(std::int32_t level, std::int32_t stair) {
    design("homePage:gamePage:" + t(level) + ":dead_" + t(stair));
}
void GAWrapper::HomePageGamePageLevelDeadAd(std::int32_t level) {
    design("homePage:gamePage:" + t(level) + ":dead:ad");
}
void GAWrapper::HomePageGamePageLevelQuitGame(std::int32_t) {}
void GAWrapper::HomePageSkinPageLevelClickSkin(std::int32_t level, std::int32_t skin) {
    design("homePage:skinPage:" + t(level) + ":click_" + t(skin));
}
void GAWrapper::HomePageSkinPageLevelUseSkin(std::int32_t level, std::int32_t skin) {
    design("homePage:skinPage:" + t(level) + ":use_" + t(skin));
}
void GAWrapper::GamePageLevelClickValue(std::int32_t level, std::int32_t value) {
    design("gamePage:" + t(level) + ":click:" + t(value));
}
void GAWrapper::HomePageRestoreEvent() { design("homePage:set:restore"); }
// The text is joined unchanged as the last part, so each distinct name produces a distinct event
// id.
void GAWrapper::HomePageRenameEvent(const std::string& name) { design("homePage:rename:" + name); }
void GAWrapper::HomePageRemoveAdsEvent() { design("homePage:remove_ads"); }
void GAWrapper::UnlockSkinEvent(std::int32_t) {}
void GAWrapper::HomePageGiftVideoAd() { design("homePage:gift:videoAd"); }
void GAWrapper::HomePageRankEvent() { design("homePage:rank"); }

// --- progression events ---

void GAWrapper::OnProgressionStart(std::int32_t levelNumber) {
    // The steps match those of OnProgressionComplete and OnProgressionFailScore, so the three
    // statuses refer to one progression. Change the texts in all three together, or a start no
    // longer pairs with its end.
    if (auto ga = client())
        ga->addProgressionEvent(ProgressionStatus::Start, "game", "level", t(levelNumber));
}
void GAWrapper::OnProgressionComplete(std::int32_t levelNumber) {
    complete("game", "level", t(levelNumber));
}
void GAWrapper::OnProgressionFailScore(std::int32_t levelNumber) {
    // Carries the level number alone; no score is part of this event.
    if (auto ga = client())
        ga->addProgressionEvent(ProgressionStatus::Fail, "game", "level", t(levelNumber));
}
// The level leads and the value comes last: level 4 with score 120 gives the steps 4, score, 120.
void GAWrapper::CompleteLevelScore(std::int32_t level, std::int32_t score) {
    complete(t(level), "score", t(score));
}
// The percentage is the middle step and the level the last, and the float overload of t() formats
// it.
void GAWrapper::CompleteLevelCompletePercent(std::int32_t level, float percent) {
    complete("complete_percent", t(percent), t(level));
}
void GAWrapper::CompleteLevelSkin(std::int32_t level, std::int32_t skinId) {
    complete(t(level), "skin", t(skinId));
}
void GAWrapper::CompleteLevelBirdGet(std::int32_t level) { complete("bird_get", t(level)); }
void GAWrapper::CompleteLevelBlackBird(std::int32_t level) { complete("black_bird", t(level)); }
// The amount precedes the level, so 15 on level 4 gives gold_get, 15, 4.
void GAWrapper::CompleteLevelGoldGet(std::int32_t level, std::int32_t n) {
    complete("gold_get", t(n), t(level));
}
void GAWrapper::CompleteLevelDead(std::int32_t level, std::int32_t deadtype) {
    // Codes 1, 2 and 3 choose the middle step; any other code leaves the pointer null.
    const char* way = deadtype == 1   ? "drop"
                      : deadtype == 2 ? "black_bird"
                      : deadtype == 3 ? "sting"
                                      : nullptr;
    // The null test keeps an unknown code from being reported, and from being turned into a
    // std::string, which must not be built from a null pointer. Code 3 on level 8 gives dead_way,
    // sting, 8.
    if (way) complete("dead_way", way, t(level));
}
void GAWrapper::CompleteLevelClick(std::int32_t level, std::int32_t clickCount) {
    complete(t(level), "click", t(clickCount));
}
void GAWrapper::FailedContinuePageEvent(std::int32_t eventtype) {
    // Code 1 means videoAd and 2 means skip; any other value ends the method before the client is
    // fetched.
    const char* what = eventtype == 1 ? "videoAd" : eventtype == 2 ? "skip" : nullptr;
    if (!what) return;
    if (auto ga = client())
        ga->addProgressionEvent(ProgressionStatus::Fail, "continuePage", what, {});
}
void GAWrapper::CompleteResultPageLevelEvent(std::int32_t level) {
    complete("resultPage", "level", t(level));
}
// This report and the other dead totals share the first step and are told apart by the second:
// dead_times, dead_levels, drop, black_bird or sting. Unlike CompleteLevelDead, the ones naming a
// cause carry no level.
void GAWrapper::CompleteDeadCountEvent(std::int32_t n) { complete("dead", "dead_times", t(n)); }
void GAWrapper::CompleteDeadLevelEvent(std::int32_t level) {
    complete("dead", "dead_levels", t(level));
}
void GAWrapper::CompleteYelllowBirdEvent(std::int32_t n) { complete("yelllow_bird", t(n)); }
void GAWrapper::CompleteGoldEvent(std::int32_t n) { complete("gold", t(n)); }
void GAWrapper::CompleteDeadDropEvent(std::int32_t n) { complete("dead", "drop", t(n)); }
void GAWrapper::CompleteDeadBlackBirdEvent(std::int32_t n) { complete("dead", "black_bird", t(n)); }
void GAWrapper::CompleteDeadStingEvent(std::int32_t n) { complete("dead", "sting", t(n)); }
void GAWrapper::CompleteLevelPassedEvent(std::int32_t level) { complete("level_passed", t(level)); }
void GAWrapper::CompleteResultPageScoreEvent(std::int32_t score) {
    complete("resultPage", "score", t(score));
}
void GAWrapper::CompleteResultPageBestScoreEvent(std::int32_t score) {
    complete("resultPage", "best", t(score));
}
void GAWrapper::CompleteBuffEvent(std::int32_t n) { complete("buff", t(n)); }
// The level comes before the percentage, the reverse of CompleteLevelCompletePercent, and the
// first step differs too, so the two remain separate events.
void GAWrapper::CompleteResultLevelPercentEvent(std::int32_t level, float percent) {
    complete("percent", t(level), t(percent));
}
void GAWrapper::CompleteTaskCompleteEvent(std::int32_t level) {
    complete("task_complete", "level", t(level));
}

// --- resource events ---

void GAWrapper::TaskCompleteGetSkinEvent(std::int32_t taskId) {
    // Logged before the client is fetched, so the line appears even when no event is sent.
    log().info("TaskCompleteGetSkinEvent");
    // Counts as a gain of exactly one skin, with the task id telling which task gave it.
    if (auto ga = client())
        ga->addResourceEvent(ResourceFlow::Source, "skin", 1.0f, "task_complete", t(taskId));
}
void GAWrapper::ReliveEvent() {
    log().info("ReliveEvent");
    if (auto ga = client())
        ga->addResourceEvent(ResourceFlow::Source, "life", 1.0f, "continue", "videoAd");
}
void GAWrapper::WatchGiftVideoAddGoldEvent(std::int32_t amount) {
    log().info("WatchGiftVideoAddGoldEvent");
    // The amount is converted because the other resource reports also pass a float. A float holds
    // whole numbers exactly up to 16777216; above that the lowest digits can be rounded.
    if (auto ga = client())
        ga->addResourceEvent(ResourceFlow::Source, "gold", static_cast<float>(amount),
                             "double_reward", "videoAd");
}

// --- business events ---

void GAWrapper::NewBusinessEvent(const std::string& currency, std::int32_t amount,
                                 const std::string& itemType, const std::string& productId,
                                 const std::string& cardType, const std::string& receipt,
                                 const std::string& signature) {
    // All seven values pass through unchanged, so the caller must already use the units and
    // formats the client expects.
    if (auto ga = client())
        ga->addBusinessEvent(currency, amount, itemType, productId, cardType, receipt, signature);
}
void GAWrapper::NewBusinessEvent(const std::string&, std::int32_t, const std::string&,
                                 const std::string&, const std::string&, const std::string&) {}

}  // namespace game
