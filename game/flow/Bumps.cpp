// Splashes and the shake, from the player's counters.
#include "game/flow/Bumps.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "game/flow/SurfingPlay.h"

namespace game {

void Bumps::onFrame() {
    const Hero* player = Player.get();
    const SurfingPlay* play = SurfingPlay::Instance.get();
    if (player && play) {
        // A new race clears the surfer's counters: count from nothing with it.
        if (play->races().started != mRaceSeen) {
            mRaceSeen = play->races().started;
            mSeen = RaceStats{};
        }
        const RaceStats& now = player->raceStats();
        if (now.bumps > mSeen.bumps) {
            splash(player->lastBumpAt());
            mShakeLeft = kShakeSeconds;
            mShakeAge = 0.0f;
            const double t = engine().time().time;
            if (t - mLastKnockHeard >= kKnockGapSeconds) {
                mLastKnockHeard = t;
                ++mKnocksHeard;
                if (engine::AudioSource* s = KnockSound.get()) s->play();
            }
        }
        if (now.crashLandings > mSeen.crashLandings) {
            splash(player->gameObject().position());
            if (engine::AudioSource* s = SplashSound.get()) s->play();
        }
        mSeen = now;
    }
    const float dt = engine().time().deltaTime;
    engine::Camera* view = View.get();
    if (!view) return;
    if (mShakeLeft <= 0.0f) {
        view->drawOffset = engine::Vec3(0.0f);
        return;
    }
    mShakeAge += dt;
    mShakeLeft = std::max(0.0f, mShakeLeft - dt);
    // A quick rattle that dies away: two unrelated rates across and up, so it never traces a
    // line, and no random draw (the race's generator is left alone).
    const float fade = mShakeLeft / kShakeSeconds;
    view->drawOffset =
        kShakeUnits * fade *
        engine::Vec3(std::sin(mShakeAge * 71.0f), std::sin(mShakeAge * 53.0f + 1.3f), 0.0f);
}

void Bumps::onDisable() {
    if (engine::Camera* view = View.get()) view->drawOffset = engine::Vec3(0.0f);
    mShakeLeft = 0.0f;
}

void Bumps::splash(const engine::Vec3& at) {
    ++mSplashes;
    engine::ParticleEffect* p = Splash.get();
    if (!p) return;
    p->gameObject().setPosition(at);
    p->stop();
    p->play();
}

void Bumps::registerType(engine::TypeRegistry& types) {
    types.component<Bumps>(kTypeName)
        .field("Player", &Bumps::Player)
        .field("View", &Bumps::View)
        .field("Splash", &Bumps::Splash)
        .field("KnockSound", &Bumps::KnockSound)
        .field("SplashSound", &Bumps::SplashSound);
}

}  // namespace game
