// Every game type, registered once.
#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/analytics/Analysis.h"
#include "game/analytics/GAWrapper.h"
#include "game/core/AudioManager.h"
#include "game/core/GameConfig.h"
#include "game/core/SeaSound.h"
#include "game/core/SoundSwitch.h"
#include "game/course/AutoDestroy.h"
#include "game/course/Board.h"
#include "game/course/BombTrigger.h"
#include "game/course/Root.h"
#include "game/course/StageLook.h"
#include "game/course/WaterTile.h"
#include "game/course/WorldCurver.h"
#include "game/flow/BestTime.h"
#include "game/flow/Bumps.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GhostRide.h"
#include "game/flow/GuidePanel.h"
#include "game/flow/NameMemory.h"
#include "game/flow/PauseMenu.h"
#include "game/flow/SpeedUpEffect.h"
#include "game/flow/Success.h"
#include "game/flow/SurfingPlay.h"
#include "game/flow/TapCue.h"
#include "game/flow/TrickPopups.h"
#include "game/race/PlayerManager.h"
#include "game/race/RobotTuning.h"
#include "game/surfer/Hero.h"
#include "game/surfer/TouchPad.h"

namespace game {

// Fills the given type registry with the game's own types by handing it to the static registerType
// of one class after another. Nothing is remembered between calls, so the work belongs to one
// registry: startGame does it once for its engine, and a fuzz target built with the game's types
// repeats it for the fresh engine of each input. In startGame it runs before the main scene is
// loaded, so the types are known by then.
void registerGameTypes(engine::TypeRegistry& types) {
    GameConfig::registerType(types);
    AudioManager::registerType(types);
    SoundSwitch::registerType(types);
    SeaSound::registerType(types);
    Hero::registerType(types);
    TouchPad::registerType(types);
    SurfingPlay::registerType(types);
    GuidePanel::registerType(types);
    GameCamera::registerType(types);
    SpeedUpEffect::registerType(types);
    Success::registerType(types);
    BestTime::registerType(types);
    NameMemory::registerType(types);
    TrickPopups::registerType(types);
    TapCue::registerType(types);
    Bumps::registerType(types);
    PauseMenu::registerType(types);
    GhostRide::registerType(types);
    PlayerManager::registerType(types);
    RobotTuning::registerType(types);
    AutoDestroy::registerType(types);
    BombTrigger::registerType(types);
    Board::registerType(types);
    Root::registerType(types);
    WorldCurver::registerType(types);
    StageLook::registerType(types);
    WaterTile::registerType(types);
    // Analysis passes its kTypeName, the string "Analysis", along with the class, so the
    // registered name is that constant and renaming the C++ class alone would not change it.
    Analysis::registerType(types);
    GAWrapper::registerType(types);
}

}  // namespace game
