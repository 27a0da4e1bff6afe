// Progress is the farthest point the player has reached along +z in this race.
#include "app/StallWatch.h"

#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "game/flow/SurfingPlay.h"
#include "game/surfer/Hero.h"

namespace swell {

bool StallWatch::stalled(engine::Engine& e, bool racing, std::uint64_t seed) {
    const game::SurfingPlay* play = game::SurfingPlay::Instance.get();
    const game::Hero* hero = play ? play->Player.get() : nullptr;
    const double now = e.time().time;
    if (!racing || !hero || hero->ReachFinishLine) {
        // Forgets the old mark, so the next race starts from its own position and time.
        mWatching = false;
        return false;
    }
    const engine::Vec3 pos = hero->gameObject().position();
    // The mark moves only by whole steps of progress: from z 10, reaching 10.9 leaves the clock
    // running, while 11 restarts it. Slow creeping still counts once it adds up.
    if (!mWatching || pos.z >= mFarthest + kProgress) {
        mWatching = true;
        mFarthest = pos.z;
        mSince = now;
        return false;
    }
    if (now - mSince < kPatience) return false;
    char where[96];
    std::snprintf(where, sizeof where, "x %.2f, y %.2f, z %.2f", pos.x, pos.y, pos.z);
    e.log().warn("autoplay: the player has made no progress for 30 s on level " +
                 std::to_string(play->races().level) + " with seed " + std::to_string(seed) +
                 " (at " + where + "): the race ends unfinished");
    // Keeps the warning to one per stall: a further call would begin a fresh 30 s.
    mWatching = false;
    return true;
}

}  // namespace swell
