// Window events that stop and restart the game.
#include "engine/desktop/HoldState.h"

#include <SDL.h>

namespace engine::desktop {

// Keeps minimised and unfocused as two separate flags, so a window restored without regaining the
// focus still counts as held, and an event not listed here changes neither flag.
void HoldState::onWindowEvent(int event) {
    switch (event) {
        case SDL_WINDOWEVENT_MINIMIZED: mMinimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: mMinimised = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: mUnfocused = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: mUnfocused = false; break;
        default: break;
    }
}

}  // namespace engine::desktop
