// Race outcomes, orders and racer states, as seen from outside the game.
#include "app/RaceRecorder.h"

#include <algorithm>
#include <cmath>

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
                               {"speed", body ? glm::length(body->velocity()) : 0.0f},
                               {"flights", h->raceStats().flights},
                               {"flips", h->raceStats().flips},
                               {"crash_landings", h->raceStats().crashLandings},
                               {"crashes", h->raceStats().crashes},
                               {"gold", h->raceStats().gold},
                               {"bombs", h->raceStats().bombs}});
    }
    race.player = {{"name", player ? player->getName() : std::string()}, {"place", place}};
    if (player && place > 0)
        for (const char* key : {"flights", "flips", "crash_landings", "crashes", "gold", "bombs"})
            race.player[key] = race.racers[static_cast<size_t>(place - 1)][key];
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
    if (mEnded < static_cast<int>(mRaces.size()))
        watchFlight(mRaces.back(), now, e.time().fixedDeltaTime);
    for (; mEnded < tally.ended && mEnded < static_cast<int>(mRaces.size()); ++mEnded) {
        Race& race = mRaces[static_cast<size_t>(mEnded)];
        race.seconds = now - race.start;
        race.outcome = tally.finished ? "success" : "continue";
        snapshot(race);
    }
    mRacing = mEnded < static_cast<int>(mRaces.size());
    if (mRacing) mRaces.back().seconds = now - mRaces.back().start;
}

void RaceRecorder::watchFlight(Race& race, double now, float step) {
    game::SurfingPlay* play = game::SurfingPlay::Instance.get();
    const game::Hero* hero = play ? play->Player.get() : nullptr;
    if (!hero) return;
    const bool flying = hero->inFlight();
    const engine::GameObject& o = hero->gameObject();
    const engine::Vec3 fwd = o.forward();
    const float pitch = glm::degrees(std::atan2(fwd.y, fwd.z));
    if (flying && !mWasFlying) {
        const engine::Rigidbody* body = hero->Board.get();
        mTakeOffAt = now;
        race.flights.push_back({{"z", o.position().z},
                                {"speed", body ? glm::length(body->velocity()) : 0.0f},
                                {"pitch", pitch},
                                {"rate", hero->RotateSpeed}});
    }
    if (!flying && mWasFlying && !race.flights.empty()) {
        // Off the course by the unsigned angle, as the landing judges it.
        race.flights.back()["steps"] = static_cast<int>(std::lround((now - mTakeOffAt) / step));
        race.flights.back()["landing"] =
            glm::degrees(std::acos(std::clamp(glm::dot(fwd, hero->planDir()), -1.0f, 1.0f)));
    }
    mWasFlying = flying;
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
                         {"racers", r.racers},
                         {"player_flights", r.flights}});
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
