// Loading and caching of the configuration record.
#include "game/core/GameConfig.h"

#include "engine/core/Engine.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/Resources.h"

namespace game {

// Hands out the configuration record, fetched from the engine's resources, and maps the asset's
// field names to members. Config keeps only a weak reference between calls, so callers share one
// record while it lives and cause a new Load once it is gone.
std::weak_ptr<GameConfig> MyGame::gameConfig;

// The cast gives nullptr when nothing was loaded or the asset is of another class.
std::shared_ptr<GameConfig> GameConfig::Load(engine::Engine& engine) {
    // Asked for at every sound: a record that does not load is said once, not at each.
    return std::dynamic_pointer_cast<GameConfig>(
        engine::resources(engine).loadTypedSayingOnce(kAssetType, "GameConfig"));
}

std::shared_ptr<GameConfig> MyGame::Config(engine::Engine& engine) {
    std::shared_ptr<GameConfig> config = gameConfig.lock();
    // A successful lock is not enough: another holder can keep the object in memory after its
    // asset was unloaded.
    if (!engine::assetExists(config)) {
        config = GameConfig::Load(engine);
        // A failed load leaves the reference empty, so the next call tries again.
        gameConfig = config;
    }
    return config;
}

void GameConfig::registerType(engine::TypeRegistry& types) {
    // The texts are the names used in the asset data, so renaming a member must leave its text
    // unchanged.
    types.record<GameConfig>(kAssetType)
        .field("VideoCoinChancePerDay", &GameConfig::VideoCoinChancePerDay)
        .field("TipboxPrefab", &GameConfig::TipboxPrefab)
        .field("TipboxShowTime", &GameConfig::TipboxShowTime)
        .field("tailEffect", &GameConfig::tailEffect)
        .field("GoldEffect", &GameConfig::GoldEffect)
        .field("LeftMoveEffect", &GameConfig::LeftMoveEffect)
        .field("RightMoveEffect", &GameConfig::RightMoveEffect)
        .field("DeadEffect", &GameConfig::DeadEffect)
        .field("SpeedUpRayEffect", &GameConfig::SpeedUpRayEffect)
        .field("BombEffect", &GameConfig::BombEffect)
        .field("StartGreen", &GameConfig::StartGreen)
        .field("StartRed", &GameConfig::StartRed)
        .field("Gold", &GameConfig::Gold)
        .field("WaveNormal", &GameConfig::WaveNormal)
        .field("WavePerfect", &GameConfig::WavePerfect)
        .field("Flydown", &GameConfig::Flydown)
        .field("Success", &GameConfig::Success)
        .field("AgainstWood", &GameConfig::AgainstWood)
        .field("AgainstBounce", &GameConfig::AgainstBounce)
        .field("Dead", &GameConfig::Dead);
}

}  // namespace game
