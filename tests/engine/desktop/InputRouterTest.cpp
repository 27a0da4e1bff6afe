// Routing of SDL events: mouse and touch once each, keys by name, text, releases.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/desktop/InputRouter.h"
#include "engine/frontend/PointerTracker.h"
#include "engine/frontend/SinkRecorder.h"
#include "engine/ui/KeyNames.h"

namespace engine::desktop {
namespace {

using Recorder = engine::test::SinkRecorder;

// The event starts all zero, so anything not set here stays 0. The default `which` of 0 counts as
// a real mouse; SDL_TOUCH_MOUSEID marks the copy SDL makes from a touch. Positions are window
// pixels, not reference pixels.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Unlike the mouse, a finger's position is a fraction of the window, 0 to 1 on each axis, as SDL
// reports touches. The default touch id differs from SDL_MOUSE_TOUCHID, so the finger counts as a
// real one.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Only the keycode is filled in, so the router has to name the key from `sym`; a nonzero `repeat`
// marks an auto-repeat.
SDL_Event key(Uint32 type, SDL_Keycode sym, int repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = Uint8(repeat);
    return e;
}

SDL_Event windowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

class Routing : public ::testing::Test {
protected:
    // The 1080x1920 reference picture fits this window at half size, which leaves a bar of 270
    // pixels on each side. A window point therefore maps to ((x - 270) * 2, y * 2).
    void SetUp() override { router.setWindowSize(1080, 960); }  // letterboxed: 540 wide
    // The result is true when the event ends the run, as closing the window does.
    bool send(const SDL_Event& e) { return router.route(e, pointers); }
    InputRouter router;
    Recorder rec;
    // Built from `rec`, so it has to stay declared after it: members are constructed in
    // declaration order.
    PointerTracker pointers{rec};
};

// The points are the picture's top left corner, its centre and its bottom right corner: x 270, 540
// and 810 become 0, 540 and 1080.
TEST_F(Routing, MousePressDragReleaseInReferencePixels) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 270, 0));
    send(mouseMotion(540, 480));
    send(mouseButton(SDL_MOUSEBUTTONUP, 810, 960));
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"down 0 0,0", "move 0 540,960", "up 0 1080,1920"}));
}

TEST_F(Routing, SyntheticCopiesAreDropped) {
    // SDL's mouse made from a touch, and touch made from the mouse, never reach the game.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 540, 480, SDL_TOUCH_MOUSEID));
    send(mouseMotion(560, 480, SDL_TOUCH_MOUSEID));
    send(mouseButton(SDL_MOUSEBUTTONUP, 560, 480, SDL_TOUCH_MOUSEID));
    send(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    send(finger(SDL_FINGERUP, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    EXPECT_TRUE(rec.calls.empty());
    // The tracker is checked as well as the calls, so a copy may not leave a pointer held down
    // either.
    EXPECT_EQ(pointers.pointersDown(), 0);
}

// SDL's ids 100 and 200 become 1 and 2 in the order the fingers land, and 0 stays the mouse's.
// Fractions go through the same letterbox: 0.25 of 1080 is pixel 270, the picture's left edge, and
// 0.75 is 810, its right edge.
TEST_F(Routing, FingersGetTheirOwnPointerIds) {
    send(finger(SDL_FINGERDOWN, 100, 0.5f, 0.5f));  // window centre
    send(finger(SDL_FINGERDOWN, 200, 0.25f, 0.0f));
    send(finger(SDL_FINGERMOTION, 100, 0.75f, 1.0f));
    send(finger(SDL_FINGERUP, 100, 0.75f, 1.0f));
    send(finger(SDL_FINGERUP, 200, 0.25f, 0.0f));
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"down 1 540,960", "down 2 0,0", "move 1 1080,1920",
                                        "up 1 1080,1920", "up 2 0,0"}));
}

TEST_F(Routing, LeavingTheWindowLiftsTheMouse) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 540, 480));
    send(mouseMotion(700, 480));
    // The leave event carries no position, so the lift uses the last one known: (700 - 270) * 2 =
    // 860. The release that follows must not add a second "up".
    send(windowEvent(SDL_WINDOWEVENT_LEAVE));
    send(mouseButton(SDL_MOUSEBUTTONUP, 1000, 480));  // released outside: already up
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"down 0 540,960", "move 0 860,960", "up 0 860,960"}));
}

// No release is sent for either pointer; the focus event alone has to produce both lifts, each
// where its pointer was last seen. The mouse's comes first, then the finger's.
TEST_F(Routing, LosingFocusLiftsEveryPointer) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 540, 480));
    send(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_EQ(pointers.pointersDown(), 0);
    EXPECT_EQ(rec.calls.size(), 4u);
    EXPECT_EQ(rec.calls[2], "up 0 540,960");
    EXPECT_EQ(rec.calls[3], "up 1 540,960");
}

TEST_F(Routing, KeysByLowerCaseNameTextAndQuit) {
    send(key(SDL_KEYDOWN, SDLK_a));
    send(key(SDL_KEYDOWN, SDLK_a, 1));  // auto-repeat of a letter: ignored
    send(key(SDL_KEYUP, SDLK_a));
    send(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    send(key(SDL_KEYDOWN, SDLK_BACKSPACE, 1));  // repeats delete further
    send(key(SDL_KEYDOWN, SDLK_RETURN));
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    // The text lies in a fixed array inside the event, so the copy is bounded by that array's size
    // and always terminated.
    SDL_strlcpy(t.text.text, "é", sizeof t.text.text);
    send(t);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"key a", "keyup a", "key backspace",
                                                   "key backspace", "key return", "text é"}));
    // Escape is the game's (it pauses); only closing the window ends the run.
    EXPECT_FALSE(send(key(SDL_KEYDOWN, SDLK_ESCAPE)));
    // Escape returned false above but must still arrive as an ordinary key.
    EXPECT_EQ(rec.calls.back(), "key escape");
    EXPECT_TRUE(send(windowEvent(SDL_WINDOWEVENT_CLOSE)));
}

TEST(KeyNames, SdlNamesTheKeysAsTheInterfaceDoes) {
    // The browser's table maps to the same constants; a change on either side shows here.
    const std::pair<SDL_Keycode, std::string_view> named[] = {{SDLK_RETURN, keys::kReturn},
                                                              {SDLK_ESCAPE, keys::kEscape},
                                                              {SDLK_BACKSPACE, keys::kBackspace},
                                                              {SDLK_DELETE, keys::kDelete},
                                                              {SDLK_TAB, keys::kTab},
                                                              {SDLK_SPACE, keys::kSpace},
                                                              {SDLK_LEFT, keys::kLeft},
                                                              {SDLK_RIGHT, keys::kRight},
                                                              {SDLK_UP, keys::kUp},
                                                              {SDLK_DOWN, keys::kDown},
                                                              {SDLK_LSHIFT, keys::kLeftShift},
                                                              {SDLK_RSHIFT, keys::kRightShift},
                                                              {SDLK_LCTRL, keys::kLeftCtrl},
                                                              {SDLK_RCTRL, keys::kRightCtrl},
                                                              {SDLK_LALT, keys::kLeftAlt},
                                                              {SDLK_RALT, keys::kRightAlt},
                                                              {SDLK_a, "a"},
                                                              {SDLK_7, "7"}};
    // Letters and digits have no constant in the table, so the last two rows spell out their
    // names.
    for (const auto& [code, name] : named) EXPECT_EQ(keyName(code), name);
}

}  // namespace
}  // namespace engine::desktop
