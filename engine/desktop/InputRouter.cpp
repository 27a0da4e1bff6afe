// Event translation. SDL makes mouse events out of touches and touches out of the mouse; only
// the originals are routed, so one press never arrives twice.
#include "engine/desktop/InputRouter.h"

#include <SDL.h>

#include <cctype>

#include "engine/frontend/PointerTracker.h"
#include "engine/ui/KeyNames.h"

namespace engine::desktop {

// Lowercases SDL's own name for the key, so "Left Shift" becomes "left shift". The cast to
// unsigned char matters because names can hold UTF-8 bytes, and std::tolower is undefined for
// negative values.
std::string keyName(std::int32_t sdlKeycode) {
    std::string name = SDL_GetKeyName(SDL_Keycode(sdlKeycode));
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Must run before pointer events are routed: until then the size is 0 by 0, and every finger
// fraction would scale to the same point. The box is kept in window units, matching mouse
// coordinates, not framebuffer pixels.
void InputRouter::setWindowSize(int w, int h) {
    mWindowW = w;
    mWindowH = h;
    mBox = gl::letterbox(w, h);
}

Vec2 InputRouter::toReference(float x, float y) const {
    return surfaceToReference(mBox, Vec2(x, y));
}

bool InputRouter::route(const SDL_Event& e, PointerTracker& pointers) {
    switch (e.type) {
        case SDL_QUIT: return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return true;
            // SDL sends this for resizes by the user and by the program alike, so the letterbox
            // follows both.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                setWindowSize(e.window.data1, e.window.data2);
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) pointers.mouseLeft();
            // The release of a held key or button may go to another window, which would leave it
            // stuck down.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pointers.releaseAll();
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Other buttons are dropped on press and release alike, so the tracker gets no
            // unmatched half.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            const Vec2 p = toReference(float(e.button.x), float(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN)
                pointers.mouseDown(p);
            else
                pointers.mouseUp(p);
            return false;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            pointers.mouseMove(toReference(float(e.motion.x), float(e.motion.y)));
            return false;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // In a 540 by 960 window, a touch at (0.5, 0.25) becomes (270, 240) before the
            // letterbox is undone.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            // Finger positions come as fractions of the window.
            const Vec2 p =
                toReference(e.tfinger.x * float(mWindowW), e.tfinger.y * float(mWindowH));
            if (e.type == SDL_FINGERDOWN)
                pointers.fingerDown(e.tfinger.fingerId, p);
            else if (e.type == SDL_FINGERMOTION)
                pointers.fingerMove(e.tfinger.fingerId, p);
            else
                pointers.fingerUp(e.tfinger.fingerId, p);
            return false;
        }
        case SDL_KEYDOWN: {
            const std::string name = keyName(e.key.keysym.sym);
            // Auto-repeats are passed on, flagged, rather than dropped.
            pointers.keyDown(name, e.key.repeat != 0);
            return false;
        }
        case SDL_KEYUP: pointers.keyUp(keyName(e.key.keysym.sym)); return false;
        // Typed characters come from here, since key names lose case and layout composition.
        case SDL_TEXTINPUT: pointers.typeText(e.text.text); return false;
        default: return false;
    }
}

}  // namespace engine::desktop
