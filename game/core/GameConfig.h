// The game configuration record "GameConfig" and its lazily loaded access point.
#pragma once

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Asset.h"
#include "engine/scene/Prefab.h"

namespace engine {
class Engine;
class TypeRegistry;
}  // namespace engine

namespace game {

using engine::Prefab;
using engine::SoundClip;

class GameConfig : public engine::Asset {
public:
    static constexpr const char* kAssetType = "GameConfig";

    // --- 基本配置 ---
    int VideoCoinChancePerDay = 50;
    // --- Tipbox ---
    std::shared_ptr<Prefab> TipboxPrefab;
    float TipboxShowTime = 1.0f;
    std::shared_ptr<Prefab> tailEffect;
    std::shared_ptr<Prefab> GoldEffect;
    std::shared_ptr<Prefab> LeftMoveEffect;
    std::shared_ptr<Prefab> RightMoveEffect;
    std::shared_ptr<Prefab> DeadEffect;
    std::shared_ptr<Prefab> SpeedUpRayEffect;
    std::shared_ptr<Prefab> BombEffect;
    std::shared_ptr<SoundClip> StartGreen;
    std::shared_ptr<SoundClip> StartRed;
    std::shared_ptr<SoundClip> Gold;
    std::shared_ptr<SoundClip> WaveNormal;
    std::shared_ptr<SoundClip> WavePerfect;
    std::shared_ptr<SoundClip> Flydown;
    std::shared_ptr<SoundClip> Success;
    std::shared_ptr<SoundClip> AgainstWood;
    std::shared_ptr<SoundClip> AgainstBounce;
    std::shared_ptr<SoundClip> Dead;

    // Asks the resources for "GameConfig" every time; nullptr when there is none.
    static std::shared_ptr<GameConfig> Load(engine::Engine& engine);
    static void registerType(engine::TypeRegistry& types);
};

class EventManager;

// Static access to the configuration, loaded on first use and again once the loaded asset
// reports gone (unloaded, or its engine ended), and to the event bus.
class MyGame {
public:
    static std::shared_ptr<GameConfig> Config(engine::Engine& engine);
    // The event manager, made through Singleton on first use and kept from then on, whatever
    // Singleton holds later; its log lines go to `engine`'s log.
    static std::shared_ptr<game::EventManager> EventManager(engine::Engine& engine);

private:
    // The engine's resources own the asset; this only refers to it, so it reads empty once
    // they let it go and never carries one engine's configuration into the next.
    static std::weak_ptr<GameConfig> gameConfig;
    static std::shared_ptr<game::EventManager> eventManager;
};

}  // namespace game
