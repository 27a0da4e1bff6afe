// What the player sees for each trick: a short popup over the surfer and a gold counter.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"
#include "game/surfer/Hero.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// Watches the player's race counters once a frame and answers each change: a flight taken off
// with the finger down ("PERFECT!"), full turns landed ("FLIP!", "DOUBLE FLIP!", ...), a crash
// landing, a gold piece (the counter counts up). It only reads the counters.
class TrickPopups : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "TrickPopups";

    // Set in the scene
    engine::Ref<Hero> Player;
    engine::Ref<engine::Text> Popup;      // the popup's text; its object is shown and hidden
    engine::ObjectRef GoldCounter;        // shown while the player races
    engine::Ref<engine::Text> GoldCount;  // the number of gold pieces so far

    // The words for `turns` full turns landed in one flight.
    static std::string flipWords(int turns);

    // Read by tests: the popup's text while it shows, else empty; how many popups so far.
    std::string showing() const;
    int popupCount() const { return mPopups; }

    void onFirstActive() override;
    void onFrame() override;

    static void registerType(engine::TypeRegistry& types);

    static constexpr float kPopupSeconds = 1.1f;  // from popping up to gone

private:
    void answer(const RaceStats& now);
    void pop(const std::string& words, const engine::Vec4& color);
    void animatePopup(float dt);
    void showGold(int gold);
    void animateGold(float dt);

    RaceStats mSeen;          // the counters as last read
    int mRaceSeen = -1;       // the controller's started count when mSeen was cleared
    float mPopupAge = -1.0f;  // seconds since the popup appeared; < 0: none
    engine::Vec4 mPopupColor{1.0f};
    float mGoldPulse = 0.0f;  // seconds left of the counter's bump
    int mPopups = 0;
};

}  // namespace game
