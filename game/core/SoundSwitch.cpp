// Sound on or off, stored as "SOUND" and applied to everything the engine plays.
#include "game/core/SoundSwitch.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/Show.h"
#include "game/core/StoredKeys.h"

namespace game {

// A missing key reads as 1, so sound starts on. The setting is read afresh on each call, so all
// switches agree on one stored state.
bool SoundSwitch::soundOn(engine::Engine& engine) {
    return engine.settings().getInt(stored::kSound, 1) != 0;
}

// Does nothing when the engine has no audio module; the stored choice is still kept by setSoundOn.
void SoundSwitch::apply(engine::Engine& engine, bool on) {
    if (auto* audio = engine.findModule<engine::AudioSystem>()) audio->setMuted(!on);
}

void SoundSwitch::setSoundOn(engine::Engine& engine, bool on) {
    engine.settings().setInt(stored::kSound, on ? 1 : 0);
    apply(engine, on);
}

// Refreshes this switch's icons only; another switch picks up the new state in its own onEnable or
// toggle.
void SoundSwitch::toggle() {
    setSoundOn(engine(), !soundOn(engine()));
    showIcons();
}

void SoundSwitch::onCreate() { apply(engine(), soundOn(engine())); }

void SoundSwitch::onEnable() { showIcons(); }

void SoundSwitch::showIcons() {
    const bool on = soundOn(engine());
    setShown(OnIcon, on);
    setShown(OffIcon, !on);
}

void SoundSwitch::registerType(engine::TypeRegistry& types) {
    types.component<SoundSwitch>(kTypeName)
        .field("OnIcon", &SoundSwitch::OnIcon)
        .field("OffIcon", &SoundSwitch::OffIcon)
        .operation("toggle", &SoundSwitch::toggle);
}

}  // namespace game
