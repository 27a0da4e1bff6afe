// Builds a running game: an engine with every module and type, the stored level, the main scene.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/Engine.h"

namespace game {

// The assets folder: $SWELL_ASSETS, else the source tree's assets/ the build was made from.
std::filesystem::path defaultAssetsRoot();

// Returns nullptr (after logging why) when the main scene cannot be loaded.
std::unique_ptr<engine::Engine> startGame(engine::EngineOptions options,
                                          const std::filesystem::path& assetsRoot,
                                          std::optional<int> storedLevel = std::nullopt);

}  // namespace game
