// Configuration access, the sound player and the singleton holder.
#include <gtest/gtest.h>

#include "GameWorld.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Resources.h"
#include "game/core/AudioManager.h"
#include "game/core/GameConfig.h"
#include "game/core/Singleton.h"

using namespace testing_world;

namespace {

// The same object is handed out while the asset stays loaded. Unloading ends that object, and the
// next request loads a new one, so a pointer kept across an unload must be asked for again.
TEST(Config, LoadsOnceAndAgainAfterTheAssetIsGone) {
    MainScene m;
    auto first = game::MyGame::Config(m.e());
    ASSERT_TRUE(first);
    EXPECT_EQ(game::MyGame::Config(m.e()), first);
    // The fields the game reads are filled.
    EXPECT_TRUE(first->DeadEffect);
    for (auto clip :
         {&game::GameConfig::StartGreen, &game::GameConfig::StartRed, &game::GameConfig::Gold,
          &game::GameConfig::WaveNormal, &game::GameConfig::WavePerfect, &game::GameConfig::Flydown,
          &game::GameConfig::Success, &game::GameConfig::AgainstWood})
        EXPECT_TRUE((*first).*clip) << "a clip the game plays is missing from the configuration";
    // A clip can be set and still hold no sound, so one of them is measured as well.
    EXPECT_GT(first->StartRed->length(), 0.05f);
    engine::resources(m.e()).unload(game::GameConfig::kAssetType, "GameConfig");
    EXPECT_FALSE(first->alive());
    auto second = game::MyGame::Config(m.e());
    ASSERT_TRUE(second);
    // The test still holds the first object, so the new one cannot sit at the same address and the
    // comparison proves a real reload.
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->alive());
}

TEST(Config, TheGameStaticsReadEmptyOnceTheirEngineEnds) {
    // Declared outside the block, so that it outlives the engine: the memory stays valid and
    // alive() can still be asked.
    std::shared_ptr<game::GameConfig> first;
    {
        MainScene m;
        first = game::MyGame::Config(m.e());
        ASSERT_TRUE(first);
        ASSERT_TRUE(game::SurfingPlay::Instance && game::AudioManager::Instance);
    }
    EXPECT_FALSE(first->alive());
    EXPECT_FALSE(game::SurfingPlay::Instance);
    EXPECT_FALSE(game::AudioManager::Instance);
    // A later engine without assets has no configuration, rather than the first one's.
    engine::Engine bare(quietOptions());
    engine::installEngine(bare, std::string(SWELL_BINARY_DIR) + "/no-assets");
    game::registerGameTypes(bare.types());
    EXPECT_EQ(game::MyGame::Config(bare), nullptr);
}

// Without a configuration every sound asks for it again: the error is said once per engine,
// and each new engine says it once more.
TEST(Config, AConfigurationThatDoesNotLoadIsOneErrorHoweverOftenItIsAskedFor) {
    for (int engineNumber = 0; engineNumber < 2; ++engineNumber) {
        // Built inside the loop, so each pass ends with its engine destroyed and the next starts
        // with an empty log.
        engine::Engine bare(quietOptions());
        engine::installEngine(bare, std::string(SWELL_BINARY_DIR) + "/no-assets");
        game::registerGameTypes(bare.types());
        for (int i = 0; i < 25; ++i) EXPECT_EQ(game::MyGame::Config(bare), nullptr);
        EXPECT_EQ(bare.log().count(engine::LogLevel::Error), 1) << engineNumber;
        EXPECT_EQ(bare.log().countOf("GameConfig"), 1) << engineNumber;
    }
}

TEST(SoundPlayer, TheNewestEffectCutsOffThePlayingOne) {
    MainScene m;
    auto cfg = game::MyGame::Config(m.e());
    auto& source = *game::AudioManager::Instance->gameObject().getComponent<engine::AudioSource>();
    game::AudioManager::Instance->playEffect(cfg->Success);
    // The manager plays through one source, so the second clip takes the place of the first
    // without waiting for it to end.
    game::AudioManager::Instance->playEffect(cfg->Gold);
    EXPECT_EQ(source.clip, cfg->Gold);
    EXPECT_TRUE(source.isPlaying());
    // Playing the same clip again restarts it from the beginning.
    runFor(m.e(), 0.05);
    // The clock has moved 0.05 s since the first start, so only a real restart makes the start
    // time equal to the present one.
    game::AudioManager::Instance->playEffect(cfg->Gold);
    EXPECT_DOUBLE_EQ(source.startedAt(), m.e().time().time);
}

TEST(SoundPlayer, OneShotsPlayBesideTheEffect) {
    MainScene m;
    auto cfg = game::MyGame::Config(m.e());
    game::AudioManager::Instance->playEffect(cfg->StartRed);
    engine::audio(m.e()).playClipAtPoint(cfg->WaveNormal, {1.0f, 2.0f, 3.0f});
    game::AudioManager::Instance->playEffect(cfg->StartGreen);
    // Two effects and one clip at a point were played, yet the list holds one entry: effects go
    // through the manager's source and are not recorded here.
    ASSERT_EQ(engine::audio(m.e()).oneShots().size(), 1u);
    EXPECT_EQ(engine::audio(m.e()).oneShots()[0].clip, cfg->WaveNormal->assetName());
}

TEST(Vibrator, GradedPulsesDoNothingAndVibrateCounts) {
    MainScene m;
    game::Vibrator::VibratorLight();
    game::Vibrator::VibratorMedium();
    game::Vibrator::VibratorHeavy();
    game::Vibrator::ImpactLight();
    EXPECT_EQ(engine::audio(m.e()).vibrationCount(), 0);
    game::Vibrator::Vibrate(m.e());
    EXPECT_EQ(engine::audio(m.e()).vibrationCount(), 1);
}

// Local to this file, so nothing else can have filled its singleton before the test's first check.
struct Counter {
    int value = 0;
};

TEST(Singleton, CreateReplacesAndDestroyForgets) {
    using S = game::Singleton<Counter>;
    EXPECT_EQ(S::Instance(), nullptr);
    S::Create();
    auto first = S::Instance();
    ASSERT_NE(first, nullptr);
    // The first object is still held here, so a new address proves that Create made another one.
    S::Create();
    EXPECT_NE(S::Instance(), first);
    auto held = S::Instance();
    held->value = 3;
    S::Destroy();
    EXPECT_EQ(S::Instance(), nullptr);
    // Whoever holds it keeps it, and the holder no longer shares it.
    EXPECT_EQ(held->value, 3);
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
