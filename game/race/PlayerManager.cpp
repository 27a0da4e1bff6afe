// Robots on the grid, dressed before each race, and the ranking passes during it.
#include "game/race/PlayerManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Resources.h"
#include "game/core/Tags.h"
#include "game/flow/SurfingPlay.h"
#include "game/surfer/Hero.h"

namespace game {

// Fills the start grid with robots and keeps the order of the race. The robots are created once,
// at first activation, and the same objects are dressed again for later races. GameStart lists the
// player and the robots in PlayersRank and starts two routines: one sets the robots off, the other
// runs sortPlayers at intervals. A pass moves racers at the finish from PlayersRank to
// PlayersResult, so a place is the number of finishers plus the position among the rest. GameOver
// switches the robots off, so Reset has to run before the next GameStart.
engine::Ref<PlayerManager> PlayerManager::Instance;

namespace {
constexpr float kRobotStartDelay = 0.5f;
constexpr float kFirstRanking = 1.0f;
constexpr float kRankingInterval = 0.5f;
constexpr int kFlagCount = 13;

Hero* heroOf(const engine::ObjectRef& o) {
    engine::GameObject* g = o.get();
    return g ? g->getComponent<Hero>() : nullptr;
}
}  // namespace

std::vector<std::string> splitNames(const std::string& text) {
    // Starting with one empty piece means that even an empty text yields a name, and a separator
    // at the end adds an empty one: "A\tB\n" gives "A", "B" and "".
    std::vector<std::string> names(1);
    for (char c : text) {
        if (c == '\t' || c == '\n')
            names.emplace_back();
        else
            names.back().push_back(c);
    }
    return names;
}

void PlayerManager::onCreate() { Instance = ref<PlayerManager>(); }

void PlayerManager::onFirstActive() {
    // Reset comes last because it needs both: without robots it stops after resetPos, without
    // names it logs an error and dresses nobody.
    loadNames();
    createEnemys();
    Reset();
}

void PlayerManager::loadNames() {
    if (NameLib) Names = splitNames(NameLib->text);
}

void PlayerManager::createEnemys() {
    if (!PlayerPrefab) {
        if (PlayerNum > 0) log().error("race manager has no robot template");
        return;
    }
    for (int k = 1; k <= PlayerNum; ++k) {
        engine::GameObject* robot = engine::instantiate(engine(), *PlayerPrefab);
        if (!robot) return;
        robot->setName("enemy_" + std::to_string(k));
        robot->setTag(tags::kEnemy);
        if (Hero* hero = robot->getComponent<Hero>()) hero->IsPlayer = false;
        mRobots.push_back(robot->ref());
    }
}

void PlayerManager::resetPos() {
    for (int i = 0; i < PlayerNum && i < static_cast<int>(mRobots.size()); ++i) {
        // Each robot has a row of its own, so no two start on the same spot: index 0 draws z from
        // 4 to 6, index 1 from 9 to 11, index 2 from 14 to 16.
        const int z = engine().random().range(4 + 5 * i, 6 + 5 * i);
        const int x = engine().random().range(-10, 10);
        engine::GameObject* robot = mRobots[static_cast<size_t>(i)].get();
        if (!robot) continue;
        robot->setPosition({static_cast<float>(x), 0.0f, static_cast<float>(z)});
        if (Hero* hero = robot->getComponent<Hero>()) hero->pauseEffect();
    }
}

void PlayerManager::Reset() {
    resetPos();
    if (mRobots.empty()) return;
    if (Names.empty() || BoardsMaterial.empty() || HerosMaterial.size() < BoardsMaterial.size() ||
        HairsMaterial.size() < BoardsMaterial.size()) {
        log().error("race manager needs at least one name and three matching material lists");
        return;
    }
    size_t idx = 0;
    size_t j = static_cast<size_t>(engine().random().range(0, static_cast<int>(Names.size())));
    for (const engine::ObjectRef& robot : mRobots) {
        Hero* hero = heroOf(robot);
        if (!hero) continue;
        hero->Reset();
        // Board, body and hair share one index, so looks come as fixed sets, handed out in turn.
        // Names run on from a random start and wrap: with 5 names and a start of 4, three robots
        // get names 4, 0 and 1.
        idx = idx % BoardsMaterial.size();
        j = j % Names.size();
        hero->SetColorAndName(BoardsMaterial[idx], HerosMaterial[idx], HairsMaterial[idx], Names[j],
                              engine().random().range(0, kFlagCount));
        robot->setActive(true);
        ++idx;
        ++j;
    }
}

void PlayerManager::GameStart() {
    // A finisher left over from the last race would push every place down by one, as sortPlayers
    // adds the size of this list.
    PlayersResult.clear();
    PlayersRank.clear();
    if (Player) PlayersRank.push_back(Player);
    for (const auto& robot : mRobots) PlayersRank.push_back(robot);
    startRoutine(AiRace());
    startRoutine(rank());
}

void PlayerManager::GameOver() {
    // The last pass has to come before resetPos, which would destroy the finishing order, and
    // before hideRank, since SetRank shows the label again.
    sortPlayers();
    stopAllRoutines();
    for (const auto& robot : mRobots) {
        if (Hero* hero = heroOf(robot)) {
            hero->pauseEffect();
            hero->hideRank();
        }
        if (engine::GameObject* g = robot.get()) g->setActive(false);
    }
    resetPos();
}

engine::Routine PlayerManager::AiRace() {
    co_await engine::wait(kRobotStartDelay);
    for (const auto& robot : mRobots)
        if (Hero* hero = heroOf(robot)) {
            hero->playEffect();
            hero->startSearchRoad();
        }
}

engine::Routine PlayerManager::rank() {
    co_await engine::wait(kFirstRanking);
    while (true) {
        SurfingPlay* play = SurfingPlay::Instance.get();
        // The flag is first read 1 s after GameStart, then every 0.5 s. Once it is found down the
        // routine ends, and only another GameStart brings the ranking back.
        if (!play || !play->IsGameStart) co_return;
        sortPlayers();
        co_await engine::wait(kRankingInterval);
    }
}

// A greater z is ahead: 30 against 20 gives -1. A NaN gives 0 against any z, so it would seem
// equal to racers that differ from each other.
int PlayerManager::compareRank(const engine::GameObject& a, const engine::GameObject& b) {
    const float za = a.position().z;
    const float zb = b.position().z;
    if (za > zb) return -1;
    if (za < zb) return 1;
    return 0;
}

void PlayerManager::sortPlayers() {
    // Racers whose object is gone can neither be ranked nor finish.
    std::erase_if(PlayersRank, [](const engine::ObjectRef& r) { return !r; });
    // A racer whose z is not a number sorts last: comparing it as it stands would break the
    // sort's ordering rule.
    std::sort(PlayersRank.begin(), PlayersRank.end(),
              [](const engine::ObjectRef& a, const engine::ObjectRef& b) {
                  const bool lostA = std::isnan(a->position().z);
                  const bool lostB = std::isnan(b->position().z);
                  if (lostA || lostB) return !lostA;
                  return compareRank(*a, *b) < 0;
              });
    size_t i = 0;
    while (i < PlayersRank.size()) {
        Hero* hero = heroOf(PlayersRank[i]);
        if (!hero) {
            ++i;
            continue;
        }
        // When a finisher leaves the list, i stays and the results grow by one, so the next racer
        // still gets the next place. With no results yet and three racers, the first of them
        // finished, the places are 0+0+1, 1+0+1 and 1+1+1.
        hero->SetRank(static_cast<int>(PlayersResult.size() + i + 1));
        if (hero->ReachFinishLine) {
            PlayersResult.push_back(hero->ref<Hero>());
            PlayersRank.erase(PlayersRank.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Stops at the first broken rule and writes field and why only then. Without robots no look or
// name is needed, so an empty setup passes.
bool PlayerManager::checkConfiguration(const PlayerManager& pm, std::string& field,
                                       std::string& why) {
    if (pm.PlayerNum <= 0) return true;
    const std::string roster = " (PlayerNum is " + std::to_string(pm.PlayerNum) + ")";
    if (!pm.PlayerPrefab) {
        field = "PlayerPrefab";
        why = "the robots need a template" + roster;
        return false;
    }
    const size_t looks = pm.BoardsMaterial.size();
    if (looks == 0) {
        field = "BoardsMaterial";
        why = "every look needs a board material: give at least one" + roster;
        return false;
    }
    const std::pair<const char*, const std::vector<std::shared_ptr<engine::Material>>*> lists[] = {
        {"BoardsMaterial", &pm.BoardsMaterial},
        {"HerosMaterial", &pm.HerosMaterial},
        {"HairsMaterial", &pm.HairsMaterial}};
    // The board list cannot be too short here; it takes part so that its empty items are found
    // too. Three boards with two hair materials fail on HairsMaterial.
    for (const auto& [name, list] : lists) {
        if (list->size() < looks) {
            field = name;
            why = std::to_string(list->size()) + " materials for " + std::to_string(looks) +
                  " board materials: every look needs one";
            return false;
        }
        for (size_t i = 0; i < list->size(); ++i)
            if (!(*list)[i]) {
                field = name;
                why = "item " + std::to_string(i) + " is empty";
                return false;
            }
    }
    // A name list passes even if its text is empty, because splitNames returns at least one piece.
    if (!pm.NameLib && pm.Names.empty()) {
        field = "NameLib";
        why = "the robots need names: give a name list" + roster;
        return false;
    }
    return true;
}

void PlayerManager::registerType(engine::TypeRegistry& types) {
    types.component<PlayerManager>(kTypeName)
        .field("PlayerPrefab", &PlayerManager::PlayerPrefab)
        .field("Player", &PlayerManager::Player)
        .field("PlayerNum", &PlayerManager::PlayerNum)
        .field("BoardsMaterial", &PlayerManager::BoardsMaterial)
        .field("HerosMaterial", &PlayerManager::HerosMaterial)
        .field("HairsMaterial", &PlayerManager::HairsMaterial)
        .field("NameLib", &PlayerManager::NameLib)
        .field("Names", &PlayerManager::Names)
        .check(&PlayerManager::checkConfiguration)
        .operation("GameStart", &PlayerManager::GameStart)
        .operation("GameOver", &PlayerManager::GameOver)
        .operation("Reset", &PlayerManager::Reset);
}

}  // namespace game
