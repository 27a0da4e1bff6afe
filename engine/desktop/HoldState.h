// When the game holds still: the window is minimised or has lost the focus.
#pragma once

namespace engine::desktop {

class HoldState {
public:
    // Feeds one SDL window event id (SDL_WINDOWEVENT_*).
    void onWindowEvent(int event);
    // Whether frames should stop now. Scripted runs never hold: their pictures must not depend on
    // where the window is or whether anyone looks at it.
    bool held(bool scripted) const { return !scripted && (mMinimised || mUnfocused); }

private:
    bool mMinimised = false;
    bool mUnfocused = false;
};

}  // namespace engine::desktop
