// Rumble through SDL's haptic subsystem.
#include "engine/desktop/SdlHaptics.h"

#include <SDL.h>

namespace engine::desktop {

namespace {
// Holds on to one rumble-capable device from construction to destruction and plays a fixed effect
// on it, closing the device before its subsystem.
constexpr float kStrength = 0.6f;
constexpr Uint32 kMilliseconds = 200;
}  // namespace

SdlHaptics::SdlHaptics() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    mSubsystem = true;
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            mHaptic = h;
            return;
        }
        // A device that cannot rumble is closed before the next is tried, so mHaptic is the one
        // handle left to close.
        SDL_HapticClose(h);
    }
}

SdlHaptics::~SdlHaptics() {
    if (mHaptic) SDL_HapticClose(mHaptic);
    if (mSubsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHaptics::rumble() {
    if (mHaptic) SDL_HapticRumblePlay(mHaptic, kStrength, kMilliseconds);
}

}  // namespace engine::desktop
