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

    // Eleven of the twenty fields are read by nothing in this game. They stay: the shipped
    // configuration sets every one, the asset reader refuses a field it does not know, and the
    // editor shows them under the two headings below.

    // --- 基本配置 ---
    // Chance of the daily coin-for-a-video offer; this game makes no such offer.
    int VideoCoinChancePerDay = 50;
    // --- Tipbox ---
    // Template of the tip box; this game shows no tips.
    std::shared_ptr<Prefab> TipboxPrefab;
    // Seconds a tip box would stay on screen.
    float TipboxShowTime = 1.0f;
    // Trail template behind a surfer; the surfers carry their own trails.
    std::shared_ptr<Prefab> tailEffect;
    // Sparkle template for a gold pick-up; the piece plays its own animation instead.
    std::shared_ptr<Prefab> GoldEffect;
    // Steering effect templates; the surfer carries its own left and right effects.
    std::shared_ptr<Prefab> LeftMoveEffect;
    std::shared_ptr<Prefab> RightMoveEffect;
    // Made as a child of a surfer when it crashes, so the splash rides with the wreck.
    std::shared_ptr<Prefab> DeadEffect;
    // Speed-up template; the speed-up look is the play screen's own SpeedScreenEffect.
    std::shared_ptr<Prefab> SpeedUpRayEffect;
    // Explosion template; a bomb scatters its pieces by physics alone.
    std::shared_ptr<Prefab> BombEffect;
    // The countdown's "GO!" beep, through the sound player.
    std::shared_ptr<SoundClip> StartGreen;
    // The countdown's beep for each number, through the sound player.
    std::shared_ptr<SoundClip> StartRed;
    // A surfer picking up a gold piece, through the sound player.
    std::shared_ptr<SoundClip> Gold;
    // The player riding into a wave's good zone with the finger down, at the surfer.
    std::shared_ptr<SoundClip> WaveNormal;
    // The player taking off from a wave with the finger down, at the surfer.
    std::shared_ptr<SoundClip> WavePerfect;
    // The player's surfer coming down onto the water, through the sound player.
    std::shared_ptr<SoundClip> Flydown;
    // The result card coming up, through the sound player.
    std::shared_ptr<SoundClip> Success;
    // A bomb set off by the player, at the bomb.
    std::shared_ptr<SoundClip> AgainstWood;
    // A bounce-off sound; no contact in this game plays it.
    std::shared_ptr<SoundClip> AgainstBounce;
    // A crash sound; the crash shows DeadEffect and plays nothing.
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
