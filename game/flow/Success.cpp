// Winner, numbered places and level numbers on the result panel.
#include "game/flow/Success.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/AudioManager.h"
#include "game/core/GameConfig.h"
#include "game/flow/SurfingPlay.h"
#include "game/race/PlayerManager.h"
#include "game/surfer/Hero.h"

namespace game {

// Plays the success sound and fills in the result panel each time it is enabled. Racers still in
// PlayersRank are appended to PlayersResult in rank order, behind those already there, and the
// index in that list then decides the place shown. The level numbers are written last and need no
// PlayerManager.
void Success::onEnable() {
    AudioManager::playConfigured(engine(), &GameConfig::Success);
    PlayerManager* pm = PlayerManager::Instance.get();
    if (pm) {
        for (const engine::ObjectRef& racer : pm->PlayersRank)
            if (racer)
                if (Hero* hero = racer->getComponent<Hero>())
                    pm->PlayersResult.push_back(hero->ref<Hero>());
        for (size_t i = 0; i < pm->PlayersResult.size(); ++i) {
            // A racer that no longer exists leaves its row untouched, and those behind it do not
            // move up.
            Hero* hero = pm->PlayersResult[i].get();
            if (!hero) continue;
            if (i == 0) {
                if (auto* t = FirstName.get()) t->text = hero->getName();
            } else if (i <= RankNames.size()) {
                // Rows start at second place: i = 1 fills RankNames[0] with "2." and puts the name
                // in the first child's text.
                engine::Text* row = RankNames[i - 1].get();
                if (!row) continue;
                row->text = std::to_string(i + 1) + ".";
                engine::GameObject& rowObject = row->gameObject();
                if (rowObject.childCount() > 0)
                    if (auto* name = rowObject.child(0).getComponent<engine::Text>())
                        name->text = hero->getName();
            }
        }
    }
    // Without a play controller the panel reads levels 1 and 2.
    const int level = SurfingPlay::Instance ? SurfingPlay::Instance->Level() : 1;
    if (auto* t = CurLevel.get()) t->text = std::to_string(level);
    if (auto* t = NextLevel.get()) t->text = std::to_string(level + 1);
}

void Success::registerType(engine::TypeRegistry& types) {
    types.component<Success>(kTypeName)
        .field("FirstName", &Success::FirstName)
        .field("RankNames", &Success::RankNames)
        .field("CurLevel", &Success::CurLevel)
        .field("NextLevel", &Success::NextLevel);
}

}  // namespace game
