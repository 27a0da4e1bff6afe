// The player's sound switch: kept in the stored settings and honoured from the first frame.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Engine;
class TypeRegistry;
}  // namespace engine

namespace game {

// A toggle button's behaviour (its Button calls `toggle`), with an icon for each state. The
// stored "SOUND" (stored::kSound) is 0 for off; missing or any other value is on, and it is
// written only when the player presses a switch, so a fresh data directory stores nothing new.
// Every switch applies the stored state when it is created, so the sound is right before the
// first frame.
class SoundSwitch : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "SoundSwitch";

    // Set in the scene: shown while the sound is on, and while it is off.
    engine::ObjectRef OnIcon;
    engine::ObjectRef OffIcon;

    static bool soundOn(engine::Engine& engine);
    // Stores the choice and silences or unsilences everything heard.
    static void setSoundOn(engine::Engine& engine, bool on);

    void toggle();

    void onCreate() override;
    void onEnable() override;

    static void registerType(engine::TypeRegistry& types);

private:
    static void apply(engine::Engine& engine, bool on);
    void showIcons();
};

}  // namespace game
