// Popups for flips, perfect take-offs and crash landings, and the gold counter.
#include "game/flow/TrickPopups.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Tweens.h"
#include "game/core/Show.h"
#include "game/flow/SurfingPlay.h"

namespace game {

namespace {
// Turns changes in the surfer's race counters into short text popups and a gold count. Each frame
// the counters are compared with the copy kept from the last frame, and every rise picks a popup
// or bumps the gold display. Popup and bump then run on their own timers, which advance even when
// the player or the controller is absent. A changed count of started races resets the copy before
// the comparison.
const engine::Vec4 kFlipColor{1.0f, 0.85f, 0.25f, 1.0f};
const engine::Vec4 kPerfectColor{0.45f, 0.95f, 0.45f, 1.0f};
const engine::Vec4 kCrashColor{1.0f, 0.45f, 0.4f, 1.0f};
constexpr float kGrowSeconds = 0.18f;  // the popup swells to full size
constexpr float kFadeSeconds = 0.35f;  // and fades at the end of its time
constexpr float kGoldPulseSeconds = 0.25f;
}  // namespace

std::string TrickPopups::flipWords(int turns) {
    switch (turns) {
        case 1: return "FLIP!";
        case 2: return "DOUBLE FLIP!";
        case 3: return "TRIPLE FLIP!";
        default: return std::to_string(turns) + " FLIPS!";
    }
}

std::string TrickPopups::showing() const {
    const engine::Text* t = Popup.get();
    return t && mPopupAge >= 0.0f && t->gameObject().activeSelf() ? t->text : std::string();
}

void TrickPopups::onFirstActive() {
    setShown(Popup, false);
    setShown(GoldCounter, false);
}

// The reset must come before answer, or the old race's totals would be compared with the new
// race's counters. Since mRaceSeen starts at -1, the first frame with both references set also
// resets and writes a gold count of 0.
void TrickPopups::onFrame() {
    const Hero* player = Player.get();
    const SurfingPlay* play = SurfingPlay::Instance.get();
    if (player && play) {
        // A new race clears the surfer's counters: start counting from nothing with it.
        if (play->races().started != mRaceSeen) {
            mRaceSeen = play->races().started;
            mSeen = RaceStats{};
            showGold(0);
        }
        answer(player->raceStats());
        setShown(GoldCounter, play->IsGameStart);
    }
    animatePopup(engine().time().deltaTime);
    animateGold(engine().time().deltaTime);
}

// There is one popup text, so a later pop in the same call replaces an earlier one: a wipeout or
// flip hides "PERFECT!". Flips are answered by difference: 3 seen and 5 now gives "DOUBLE FLIP!".
void TrickPopups::answer(const RaceStats& now) {
    if (now.perfectTakeOffs > mSeen.perfectTakeOffs) pop("PERFECT!", kPerfectColor);
    // A crash landing says so, whatever the turns made before it.
    if (now.crashLandings > mSeen.crashLandings)
        pop("WIPEOUT!", kCrashColor);
    else if (now.flips > mSeen.flips)
        pop(flipWords(now.flips - mSeen.flips), kFlipColor);
    if (now.gold != mSeen.gold) showGold(now.gold);
    mSeen = now;
}

void TrickPopups::pop(const std::string& words, const engine::Vec4& color) {
    engine::Text* t = Popup.get();
    if (!t) return;
    t->text = words;
    mPopupColor = color;
    mPopupAge = 0.0f;
    ++mPopups;
    t->gameObject().setActive(true);
    // A zero step applies the starting half scale and full alpha at once, so the faded look of the
    // previous popup does not carry over.
    animatePopup(0.0f);
}

void TrickPopups::animatePopup(float dt) {
    engine::Text* t = Popup.get();
    if (!t || mPopupAge < 0.0f) return;
    mPopupAge += dt;
    if (mPopupAge >= kPopupSeconds) {
        mPopupAge = -1.0f;
        t->gameObject().setActive(false);
        return;
    }
    const float grow = std::min(1.0f, mPopupAge / kGrowSeconds);
    t->gameObject().setLocalScale(engine::Vec3(0.5f + 0.5f * engine::Tweens::easeOutQuad(grow)));
    // Stays at 1 until the last 0.35 s: at age 0.925 of 1.1 s, 0.175 / 0.35 gives half alpha.
    const float fade = std::clamp((kPopupSeconds - mPopupAge) / kFadeSeconds, 0.0f, 1.0f);
    t->color = {mPopupColor.r, mPopupColor.g, mPopupColor.b, mPopupColor.a * fade};
}

void TrickPopups::showGold(int gold) {
    if (engine::Text* t = GoldCount.get()) t->text = std::to_string(gold);
    // A reset to 0 gives no bump.
    mGoldPulse = gold > 0 ? kGoldPulseSeconds : 0.0f;
    animateGold(0.0f);
}

void TrickPopups::animateGold(float dt) {
    mGoldPulse = std::max(0.0f, mGoldPulse - dt);
    // Each piece bumps the counter up in size, and it settles back.
    if (engine::GameObject* counter = GoldCounter.get())
        counter->setLocalScale(engine::Vec3(1.0f + 0.3f * mGoldPulse / kGoldPulseSeconds));
}

void TrickPopups::registerType(engine::TypeRegistry& types) {
    types.component<TrickPopups>(kTypeName)
        .field("Player", &TrickPopups::Player)
        .field("Popup", &TrickPopups::Popup)
        .field("GoldCounter", &TrickPopups::GoldCounter)
        .field("GoldCount", &TrickPopups::GoldCount);
}

}  // namespace game
