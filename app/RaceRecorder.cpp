// Race outcomes, orders and the whole field's standings, as seen from outside the game.
#include "app/RaceRecorder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/EventJournal.h"
#include "engine/services/JournalState.h"
#include "engine/services/PlatformServices.h"
#include "game/core/StoredKeys.h"
#include "game/flow/SurfingPlay.h"
#include "game/race/PlayerManager.h"

namespace swell {

// Snapshots the line-up: each ranked object with a Hero becomes a Racer in rank order. Later
// frames update these entries and add none, so a racer missing here can enter neither the places
// nor the report.
void RaceRecorder::begin(Race& race, double now) {
    race.start = now;
    game::PlayerManager* pm = game::PlayerManager::Instance.get();
    game::SurfingPlay* play = game::SurfingPlay::Instance.get();
    std::vector<engine::GameObject*> field;
    if (pm)
        for (const auto& o : pm->PlayersRank)
            if (o) field.push_back(o.get());
    // The player's surfer goes to the front only when the ranking doesn't already hold the same
    // object; without the search it would be entered twice and take two places.
    if (play && play->Player &&
        std::find(field.begin(), field.end(), &play->Player->gameObject()) == field.end())
        field.insert(field.begin(), &play->Player->gameObject());
    for (engine::GameObject* o : field) {
        game::Hero* hero = o->getComponent<game::Hero>();
        if (!hero) continue;
        Racer r;
        r.hero = hero->ref<game::Hero>();
        r.object = o->name();
        r.name = hero->getName();
        r.player = hero->IsPlayer;
        r.position = o->position();
        // Driving counts are reported as atEnd minus atStart, since the surfer's own tally may not
        // begin at zero: 12 lane changes here and 15 at the end give 3. Starting both equal makes
        // a racer that is never followed report 0.
        r.atStart = r.atEnd = hero->driving();
        race.field.push_back(std::move(r));
    }
}

// Works on changes: this frame's flight state is compared with mWasFlying, so a take-off appends
// one entry and the landing completes that same entry. A flight still in the air when the race
// ends keeps its entry without "steps" and "landing".
void RaceRecorder::watchFlight(Race& race, double now, float step) {
    game::SurfingPlay* play = game::SurfingPlay::Instance.get();
    const game::Hero* hero = play ? play->Player.get() : nullptr;
    if (!hero) return;
    const bool flying = hero->inFlight();
    const engine::GameObject& o = hero->gameObject();
    const engine::Vec3 fwd = o.forward();
    // The angle in the vertical y-z plane, positive with the nose up. atan2 keeps the whole turn,
    // so a surfer tipped past vertical reads above 90: y 0.5 with z 0.866 gives 30 degrees, with z
    // -0.866 it gives 150.
    const float pitch = glm::degrees(std::atan2(fwd.y, fwd.z));
    if (flying && !mWasFlying) {
        const engine::Rigidbody* body = hero->Board.get();
        mTakeOffAt = now;
        race.flights.push_back({{"at", now},
                                {"z", o.position().z},
                                {"speed", body ? glm::length(body->velocity()) : 0.0f},
                                {"pitch", pitch},
                                {"rate", hero->RotateSpeed}});
    }
    // mWasFlying outlives a race, so the first frame of the next one can see a landing whose
    // take-off belongs to the race before; the list is then empty and there is no entry to
    // complete. The duration is counted in fixed steps, rounded because the quotient is rarely
    // exact: 0.5 s at a step of 0.02 s gives 25.
    if (!flying && mWasFlying && !race.flights.empty()) {
        // Off the course by the unsigned angle, as the landing judges it.
        race.flights.back()["steps"] = static_cast<int>(std::lround((now - mTakeOffAt) / step));
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN; the clamp prevents that.
        race.flights.back()["landing"] =
            glm::degrees(std::acos(std::clamp(glm::dot(fwd, hero->planDir()), -1.0f, 1.0f)));
    }
    mWasFlying = flying;
}

// Overwrites each racer's standing with the current one until it finishes, so the values left at
// the end are the last ones seen on the course.
void RaceRecorder::follow(Race& race, double now, bool running) {
    for (Racer& r : race.field) {
        game::Hero* hero = r.hero.get();
        // A finished racer is frozen at its finishing frame, and one whose Hero is gone keeps the
        // values last read from it.
        if (!hero || r.finishSeconds) continue;
        // The robots are back on the grid once the race has ended: their last standing is the
        // one of the frame before. The player's surfer stays where it ended.
        const bool onCourse = running || hero->IsPlayer;
        // Tested before the ordinary update so that the finish time is set once, in the first
        // frame that shows the flag. Speed isn't read in this branch: it remains that of the frame
        // before.
        if (hero->ReachFinishLine && onCourse) {
            r.finishSeconds = now - race.start;
            r.position = hero->gameObject().position();
            r.atEnd = hero->driving();
            r.stats = hero->raceStats();
            continue;
        }
        if (!onCourse) continue;
        r.name = hero->getName();
        r.position = hero->gameObject().position();
        r.atEnd = hero->driving();
        r.stats = hero->raceStats();
        // The race's end stops the player's surfer at once; its speed is that of the frame
        // before, like the robots'.
        if (running)
            if (const engine::Rigidbody* body = hero->Board.get())
                r.speed = glm::length(body->velocity());
    }
}

// Merges three lists by rank of authority: the results first, then the live ranking, then the
// field as it lined up. A name already placed is skipped, so results [b], ranking [a, b] and field
// [a, b, c] give b, a, c.
std::vector<std::string> RaceRecorder::finishingOrder(const Race& race) {
    std::vector<std::string> order;
    auto add = [&](const game::Hero* hero) {
        if (!hero) return;
        const std::string& name = hero->gameObject().name();
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    };
    if (game::PlayerManager* pm = game::PlayerManager::Instance.get()) {
        for (const auto& h : pm->PlayersResult) add(h.get());
        for (const auto& o : pm->PlayersRank)
            if (o) add(o->getComponent<game::Hero>());
    }
    for (const Racer& r : race.field) add(r.hero.get());
    return order;
}

// Walks race.order rather than the field, so the order must be filled in first; a racer absent
// from it is left out. If the player isn't found, the summary keeps an empty name and place 0.
nlohmann::json RaceRecorder::describe(const Race& race) {
    nlohmann::json order = nlohmann::json::array();
    nlohmann::json racers = nlohmann::json::array();
    nlohmann::json player = {{"name", ""}, {"place", 0}};
    int place = 0;
    for (const std::string& object : race.order) {
        auto it = std::find_if(race.field.begin(), race.field.end(),
                               [&](const Racer& r) { return r.object == object; });
        // Skipped before the place is counted, so an ordered object that isn't in the field leaves
        // no gap: the next racer takes its place number.
        if (it == race.field.end()) continue;
        const Racer& r = *it;
        ++place;
        order.push_back(r.name);
        if (r.player) player = {{"name", r.name}, {"place", place}};
        racers.push_back({{"name", r.name},
                          {"object", r.object},
                          {"player", r.player},
                          {"place", place},
                          {"finished", r.finishSeconds.has_value()},
                          {"finish_seconds", r.finishSeconds ? nlohmann::json(*r.finishSeconds)
                                                             : nlohmann::json(nullptr)},
                          {"x", r.position.x},
                          {"y", r.position.y},
                          {"z", r.position.z},
                          {"speed", r.speed},
                          {"lane_changes", r.atEnd.laneChanges - r.atStart.laneChanges},
                          {"escapes", r.atEnd.escapes - r.atStart.escapes},
                          {"nudges", r.atEnd.nudges - r.atStart.nudges},
                          {"recoveries", r.atEnd.recoveries - r.atStart.recoveries},
                          {"flights", r.stats.flights},
                          {"flips", r.stats.flips},
                          {"crash_landings", r.stats.crashLandings},
                          {"crashes", r.stats.crashes},
                          {"gold", r.stats.gold},
                          {"bombs", r.stats.bombs}});
        if (r.player)
            for (const char* key :
                 {"flights", "flips", "crash_landings", "crashes", "gold", "bombs"})
                player[key] = racers.back()[key];
    }
    nlohmann::json described = {{"level", race.level},
                                {"outcome", race.outcome},
                                {"seconds", race.seconds},
                                {"order", order},
                                {"player", player},
                                {"racers", racers},
                                {"player_flights", race.flights}};
    described["bombs_burst"] = race.bombsBurst;
    return described;
}

namespace {

// The analytics events dropped so far, by cause; null when none were.
nlohmann::json analyticsDrops(engine::Engine& e) {
    engine::PlatformServices* services = engine::platformServices(e);
    if (!services) return nullptr;
    const engine::EventJournal& journal = services->journal();
    engine::JournalState s;
    if (!journal.file().empty())
        s = engine::loadJournalState(journal.file().parent_path() / engine::kJournalStateFileName);
    // A journal kept in memory (or a state that could not be written) counts this run's.
    s.overCap = std::max(s.overCap, journal.droppedOverCap());
    // The larger of the stored and the live count is taken, not their sum, so drops present in
    // both aren't counted twice: 5 stored and 2 live give 5, while 0 stored and 2 live give 2.
    s.unwritten = std::max(s.unwritten, journal.droppedUnwritten());
    if (s.dropped() == 0) return nullptr;
    return {{"quarantined", s.quarantined}, {"over_cap", s.overCap}, {"unwritten", s.unwritten}};
}

}  // namespace

// Opens newly started races, follows the flight, closes ended races, then updates the one still
// on. That order lets a race that starts and ends within one frame be recorded whole.
void RaceRecorder::afterFrame(engine::Engine& e) {
    game::SurfingPlay* play = game::SurfingPlay::Instance.get();
    if (!play) return;
    const double now = e.time().time;
    // The controller's own counts, not its race flag: a race that started and ended within
    // this frame never shows on the flag, and a run waiting for N races would wait forever.
    const game::SurfingPlay::RaceTally& tally = play->races();
    // Adds one Race per start not yet seen, so mRaces.size() equals mStarted after the loop, and
    // mEnded is the index of the oldest race still open.
    for (; mStarted < tally.started; ++mStarted) {
        Race r;
        r.level = tally.level;
        r.bombsAtStart = tally.bombsBurst;
        begin(r, now);
        mRaces.push_back(std::move(r));
    }
    // Runs before the closing loop so that a landing in the race's last frame is still recorded.
    if (mEnded < static_cast<int>(mRaces.size()))
        watchFlight(mRaces.back(), now, e.time().fixedDeltaTime);
    // The second bound keeps the index inside mRaces even if the controller counts more ends than
    // starts seen here.
    for (; mEnded < tally.ended && mEnded < static_cast<int>(mRaces.size()); ++mEnded) {
        Race& race = mRaces[static_cast<size_t>(mEnded)];
        race.seconds = now - race.start;
        race.bombsBurst = tally.bombsBurst - race.bombsAtStart;
        follow(race, now, false);
        race.order = finishingOrder(race);
        // Finished outranks restarted when both are set; "continue" means neither was.
        race.outcome = tally.finished ? "success" : tally.restarted ? "restarted" : "continue";
    }
    mRacing = mEnded < static_cast<int>(mRaces.size());
    if (!mRacing) return;
    Race& race = mRaces.back();
    race.seconds = now - race.start;
    // The controller's count runs on across races, so the start value is taken off: 7 at the start
    // and 9 now give 2.
    race.bombsBurst = tally.bombsBurst - race.bombsAtStart;
    follow(race, now, true);
    // The order of a race still on is read only by the report: it is taken there, from the
    // same standings the last frame left.
}

nlohmann::json RaceRecorder::report(engine::Engine& e) const {
    nlohmann::json races = nlohmann::json::array();
    for (size_t i = 0; i < mRaces.size(); ++i) {
        if (static_cast<int>(i) < mEnded) {
            races.push_back(describe(mRaces[i]));
        } else {
            // Works on a copy because report is const: the order is worked out for the report
            // alone and the recorded race stays open, with its outcome still "unfinished".
            Race running = mRaces[i];
            running.order = finishingOrder(running);
            races.push_back(describe(running));
        }
    }
    nlohmann::json scenes = nlohmann::json::array();
    const engine::SceneManager& manager = engine::sceneManager(e);
    for (int i = 0; i < manager.sceneCount(); ++i) scenes.push_back(manager.sceneAt(i).name);
    engine::Log& log = e.log();
    nlohmann::json out = {{"races", races},
                          {"scenes", scenes},
                          {"stored_level", e.settings().getInt(game::stored::kLevel, 1)},
                          {"frames", e.time().frameCount},
                          {"game_seconds", e.time().time},
                          {"log",
                           {{"info", log.count(engine::LogLevel::Info)},
                            {"warning", log.count(engine::LogLevel::Warning)},
                            {"error", log.count(engine::LogLevel::Error)}}}};
    // Analytics events ever dropped, said only when there are any, so that the report of an
    // ordinary run stays as it was.
    if (const auto drops = analyticsDrops(e); !drops.is_null()) out["analytics_dropped"] = drops;
    return out;
}

}  // namespace swell
