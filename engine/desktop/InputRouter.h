// SDL's mouse, touch, key and text events handed to the front end's pointer tracker.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/gl/Letterbox.h"

union SDL_Event;

namespace engine {
class PointerTracker;
}

namespace engine::desktop {

// The key's name as the interface knows it (engine/ui/KeyNames.h): SDL's name in lower case
// ("a", "escape", "return", "backspace", "left shift"); empty for keys without a name.
std::string keyName(std::int32_t sdlKeycode);

class InputRouter {
public:
    // The window's size in the units of its events (needed to undo the letterbox).
    void setWindowSize(int w, int h);
    // Routes one event. True when it asks the app to quit (the window closed).
    bool route(const SDL_Event& e, PointerTracker& pointers);

private:
    Vec2 toReference(float windowX, float windowY) const;

    int mWindowW = 0, mWindowH = 0;
    gl::PixelRect mBox;
};

}  // namespace engine::desktop
