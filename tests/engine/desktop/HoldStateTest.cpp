// The game holds while minimised or unfocused, resumes after, and never holds a scripted run.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/desktop/HoldState.h"

namespace engine::desktop {
namespace {

TEST(HoldState, FollowsMinimiseAndFocus) {
    struct Case {
        std::vector<int> events;
        bool held;
    };
    const Case cases[] = {
        {{}, false},
        {{SDL_WINDOWEVENT_MINIMIZED}, true},
        {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, false},
        {{SDL_WINDOWEVENT_FOCUS_LOST}, true},
        {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, false},
        // Both reasons must be gone before the game goes on.
        {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_RESTORED}, true},
        {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_RESTORED,
          SDL_WINDOWEVENT_FOCUS_GAINED},
         false},
        {{SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_RESIZED}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        HoldState h;
        for (int e : cases[i].events) h.onWindowEvent(e);
        EXPECT_EQ(h.held(false), cases[i].held) << "case " << i;
        EXPECT_FALSE(h.held(true)) << "case " << i;
    }
}

}  // namespace
}  // namespace engine::desktop
