// The cue that tells a player whose held finger no longer counts (a crash landing cancelled the
// press) what to do: "TAP!" pulses on the touch area until the next pointer down.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class Hero;
class TouchPad;

class TapCue : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "TapCue";

    // Set in the scene
    engine::Ref<Hero> Player;
    engine::Ref<TouchPad> Pad;
    engine::Ref<engine::Text> Cue;  // its object is shown and hidden

    // Read by tests: the cue is up.
    bool showing() const { return mShowing; }

    void onFirstActive() override;
    void onFrame() override;

    static void registerType(engine::TypeRegistry& types);

    static constexpr float kPulsesPerSecond = 2.0f;

private:
    void show(bool on);

    bool mShowing = false;
    float mAge = 0.0f;  // seconds since the cue came up
};

}  // namespace game
