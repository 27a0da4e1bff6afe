// Pause: a button in the top corner while a countdown or race runs, Escape or P, and a card
// with Resume, Restart level and the sound switch.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// Pausing holds the whole engine (Engine::setPaused): game time, physics, routines, delayed
// calls, tweens and every sound stand still until Resume. This behaviour's frame step runs
// while paused, for the keys. It also takes the front ends' requests (focus lost, a page
// hidden, a portal's script), so those pause into the same card.
class PauseMenu : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "PauseMenu";

    // Set in the scene
    engine::ObjectRef PauseButton;  // shown while there is something to pause
    engine::ObjectRef Card;         // the pause card

    // Interface buttons
    void pause();
    void resume();
    void restart();  // resumes, then the play controller's restartLevel

    // A countdown or a race is running: what a pause would hold.
    static bool somethingToPause();

    void onCreate() override;
    void onDestroy() override;
    void onFirstActive() override;
    void onFrame() override;
    void onAfterFrame() override;
    bool runsWhilePaused() const override { return true; }

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
