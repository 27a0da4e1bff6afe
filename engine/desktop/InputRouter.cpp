// Event translation. SDL makes mouse events out of touches and touches out of the mouse; only
// the originals are routed, so one press never arrives twice.
#include "engine/desktop/InputRouter.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace engine::desktop {

std::string keyName(std::int32_t sdlKeycode) {
    std::string name = SDL_GetKeyName(SDL_Keycode(sdlKeycode));
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

void InputRouter::setWindowSize(int w, int h) {
    mWindowW = w;
    mWindowH = h;
    mBox = gl::letterbox(w, h);
}

Vec2 InputRouter::toReference(float x, float y) const {
    return surfaceToReference(mBox, Vec2(x, y));
}

int InputRouter::fingerPointer(std::int64_t finger, bool create) {
    if (auto it = mFingers.find(finger); it != mFingers.end()) return it->second.pointer;
    if (!create) return -1;
    // The smallest id not held by another finger, so a lone finger is always pointer 1.
    int id = 1;
    const auto taken = [&](int p) {
        return std::any_of(mFingers.begin(), mFingers.end(),
                           [&](const auto& f) { return f.second.pointer == p; });
    };
    while (taken(id)) ++id;
    mFingers[finger].pointer = id;
    return id;
}

bool InputRouter::route(const SDL_Event& e, InputSink& sink) {
    switch (e.type) {
        case SDL_QUIT: return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                setWindowSize(e.window.data1, e.window.data2);
            if (e.window.event == SDL_WINDOWEVENT_LEAVE && mMouseDown) {
                mMouseDown = false;
                sink.pointerUp(kMousePointer, mMouseLast);
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll(sink);
            return false;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            mMouseLast = toReference(float(e.button.x), float(e.button.y));
            if (!mMouseDown) {
                mMouseDown = true;
                sink.pointerDown(kMousePointer, mMouseLast);
            }
            return false;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mMouseDown) return false;
            mMouseLast = toReference(float(e.motion.x), float(e.motion.y));
            sink.pointerMove(kMousePointer, mMouseLast);
            return false;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mMouseDown)
                return false;
            mMouseDown = false;
            mMouseLast = toReference(float(e.button.x), float(e.button.y));
            sink.pointerUp(kMousePointer, mMouseLast);
            return false;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            // Finger positions come as fractions of the window.
            const Vec2 p =
                toReference(e.tfinger.x * float(mWindowW), e.tfinger.y * float(mWindowH));
            const int id = fingerPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) return false;  // a finger that went down before we were watching
            if (e.type == SDL_FINGERDOWN) {
                mFingers[e.tfinger.fingerId].last = p;
                sink.pointerDown(id, p);
            } else if (e.type == SDL_FINGERMOTION) {
                mFingers[e.tfinger.fingerId].last = p;
                sink.pointerMove(id, p);
            } else {
                mFingers.erase(e.tfinger.fingerId);
                sink.pointerUp(id, p);
            }
            return false;
        }
        case SDL_KEYDOWN: {
            const std::string name = keyName(e.key.keysym.sym);
            // Held keys repeat only where repeating means something: deleting text.
            if (name.empty() || (e.key.repeat && name != "backspace")) return false;
            sink.keyDown(name);
            return false;
        }
        case SDL_KEYUP: {
            const std::string name = keyName(e.key.keysym.sym);
            if (!name.empty()) sink.keyUp(name);
            return false;
        }
        case SDL_TEXTINPUT: sink.typeText(e.text.text); return false;
        default: return false;
    }
}

void InputRouter::releaseAll(InputSink& sink) {
    if (mMouseDown) {
        mMouseDown = false;
        sink.pointerUp(kMousePointer, mMouseLast);
    }
    auto fingers = std::move(mFingers);
    mFingers.clear();
    for (const auto& [f, s] : fingers) sink.pointerUp(s.pointer, s.last);
}

}  // namespace engine::desktop
