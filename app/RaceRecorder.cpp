// Race outcomes, orders and racer states, as seen from outside the game.
#include "app/RaceRecorder.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Services.h"
#include "game/flow/SurfingPlay.h"
#include "game/race/PlayerManager.h"
#include "game/surfer/Hero.h"

namespace swell {

void RaceRecorder::snapshot(Race& race) {
    race.order = nlohmann::json::array();
    race.racers = nlohmann::json::array();
    std::vector<game::Hero*> heroes;
    if (game::PlayerManager* pm = game::PlayerManager::Instance.get()) {
        for (const auto& h : pm->PlayersResult)
            if (game::Hero* hero = h.get()) heroes.push_back(hero);
        for (const auto& o : pm->PlayersRank)
            if (o)
                if (auto* hero = o->getComponent<game::Hero>();
                    hero && std::find(heroes.begin(), heroes.end(), hero) == heroes.end())
                    heroes.push_back(hero);
    }
    game::SurfingPlay* play = game::SurfingPlay::Instance.get();
    game::Hero* player = play ? play->Player.get() : nullptr;
    if (player && std::find(heroes.begin(), heroes.end(), player) == heroes.end())
        heroes.push_back(player);
    int place = 0;
    for (size_t i = 0; i < heroes.size(); ++i) {
        game::Hero* h = heroes[i];
        race.order.push_back(h->getName());
        if (h == player) place = static_cast<int>(i) + 1;
        const engine::Vec3 p = h->gameObject().position();
        const engine::Rigidbody* body = h->Board.get();
        race.racers.push_back({{"name", h->getName()},
                               {"player", h->IsPlayer},
                               {"finished", h->ReachFinishLine},
                               {"x", p.x},
                               {"y", p.y},
                               {"z", p.z},
                               {"speed", body ? glm::length(body->velocity()) : 0.0f}});
    }
    race.player = {{"name", player ? player->getName() : std::string()}, {"place", place}};
}

void RaceRecorder::afterFrame(engine::Engine& e) {
    game::SurfingPlay* play = game::SurfingPlay::Instance.get();
    if (!play) return;
    const double now = e.time().time;
    // The controller's own counts, not its race flag: a race that started and ended within
    // this frame never shows on the flag, and a run waiting for N races would wait forever.
    const game::SurfingPlay::RaceTally& tally = play->races();
    for (; mStarted < tally.started; ++mStarted) {
        Race r;
        r.level = tally.level;
        r.start = now;
        mRaces.push_back(std::move(r));
    }
    for (; mEnded < tally.ended && mEnded < static_cast<int>(mRaces.size()); ++mEnded) {
        Race& race = mRaces[static_cast<size_t>(mEnded)];
        race.seconds = now - race.start;
        race.outcome = tally.finished ? "success" : "continue";
        snapshot(race);
    }
    mRacing = mEnded < static_cast<int>(mRaces.size());
    if (mRacing) mRaces.back().seconds = now - mRaces.back().start;
}

nlohmann::json RaceRecorder::report(engine::Engine& e) const {
    nlohmann::json races = nlohmann::json::array();
    for (size_t i = 0; i < mRaces.size(); ++i) {
        Race r = mRaces[i];
        if (mRacing && i + 1 == mRaces.size()) snapshot(r);
        races.push_back({{"level", r.level},
                         {"outcome", r.outcome},
                         {"seconds", r.seconds},
                         {"order", r.order},
                         {"player", r.player},
                         {"racers", r.racers}});
    }
    nlohmann::json scenes = nlohmann::json::array();
    const engine::SceneManager& manager = engine::sceneManager(e);
    for (int i = 0; i < manager.sceneCount(); ++i) scenes.push_back(manager.sceneAt(i).name);
    engine::Log& log = e.log();
    return {{"races", races},
            {"scenes", scenes},
            {"stored_level", e.settings().getInt("LEVEL", 1)},
            {"frames", e.time().frameCount},
            {"game_seconds", e.time().time},
            {"log",
             {{"info", log.count(engine::LogLevel::Info)},
              {"warning", log.count(engine::LogLevel::Warning)},
              {"error", log.count(engine::LogLevel::Error)}}}};
}

}  // namespace swell
