// Tiles laid end to end from their meshes' own lengths, and the checks that stop a bad layout.
#include "game/course/WaterTile.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/LogText.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderers.h"
#include "engine/scene/FieldValues.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneLoader.h"

namespace game {

namespace {
// The mesh a template's root carries, as the tile made from it will hold it.
std::shared_ptr<engine::Mesh> meshOf(const engine::GameObject& tile) {
    auto* renderer = tile.getComponent<engine::MeshRenderer>();
    return renderer ? renderer->mesh : nullptr;
}

}  // namespace

std::string WaterTile::where(size_t index) const {
    const auto c = static_cast<unsigned char>(WaterCfg[index]);
    char shown[8];
    if (c >= 0x20 && c < 0x7f)
        std::snprintf(shown, sizeof shown, "%c", c);
    else
        std::snprintf(shown, sizeof shown, "\\x%02x", c);
    // The field comes from a course file: escaped and cut, a huge one cannot flood the log.
    return engine::hierarchyPath(gameObject()) + ": WaterTile.WaterCfg \"" +
           engine::logText(WaterCfg) + "\", character " + std::to_string(index) + " ('" + shown +
           "')";
}

int WaterTile::templateAt(size_t index, std::string& error) const {
    const char c = WaterCfg[index];
    if (c < '0' || c > '9') {
        error = where(index) + ": not a decimal digit";
        return 0;
    }
    const int n = c - '0';
    if (n == 0) {
        error = where(index) + ": templates are counted from 1";
        return 0;
    }
    if (static_cast<size_t>(n) > WaterPrefabs.size()) {
        error = where(index) + ": there are only " + std::to_string(WaterPrefabs.size()) +
                " water templates";
        return 0;
    }
    if (!WaterPrefabs[static_cast<size_t>(n - 1)]) {
        error = where(index) + ": water template " + std::to_string(n) + " is empty";
        return 0;
    }
    return n;
}

void WaterTile::ClearWater() {
    // The list is complete before anything goes, so removing cannot skip a child.
    const std::vector<engine::GameObject*> children = gameObject().children();
    for (engine::GameObject* child : children) {
        if (engine().options().editing)
            engine().destroyImmediate(*child);
        else
            engine().destroy(*child);
    }
}

std::string WaterTile::resetWaterReporting() {
    ClearWater();
    float offset = 0.0f;
    for (size_t i = 0; i < WaterCfg.size(); ++i) {
        std::string error;
        const int n = templateAt(i, error);
        if (n == 0) return error;
        engine::SceneLoader loader(engine());
        const engine::Prefab& prefab = *WaterPrefabs[static_cast<size_t>(n - 1)];
        engine::GameObject* tile =
            loader.instantiate(prefab, &gameObject(), gameObject().scene(), error);
        if (!tile) return where(i) + ": " + error;
        const auto mesh = meshOf(*tile);
        if (!mesh) return where(i) + ": water template " + std::to_string(n) + " has no mesh";
        // The mesh's own extent: a tile's scale does not stretch the row.
        const float h = mesh->bounds().extents.z;
        if (i > 0) offset += h;
        tile->setLocalPosition({0.0f, 0.0f, offset});
        tile->setName("Water_" + std::to_string(n) + "_(" + std::to_string(i) + ")");
        offset += h;
    }
    return {};
}

void WaterTile::ResetWater() {
    if (const std::string error = resetWaterReporting(); !error.empty()) log().error(error);
}

std::string WaterTile::checkWaterCfg() {
    // Each template is tried once, made whole in a scratch scene that is gone again at once,
    // so that the check sees the mesh exactly as a laid tile would hold it.
    std::vector<int> hasMesh(WaterPrefabs.size(), -1);
    for (size_t i = 0; i < WaterCfg.size(); ++i) {
        std::string error;
        const int n = templateAt(i, error);
        if (n == 0) return error;
        int& known = hasMesh[static_cast<size_t>(n - 1)];
        if (known < 0) {
            const engine::SceneId scratch = engine().createScene("water-check");
            engine::SceneLoader loader(engine());
            engine::GameObject* probe = loader.instantiate(
                *WaterPrefabs[static_cast<size_t>(n - 1)], nullptr, scratch, error);
            known = probe && meshOf(*probe) ? 1 : 0;
            engine().destroyScene(scratch);
            if (!probe) return where(i) + ": " + error;
        }
        if (!known) return where(i) + ": water template " + std::to_string(n) + " has no mesh";
    }
    return {};
}

void WaterTile::registerType(engine::TypeRegistry& types) {
    types.component<WaterTile>(kTypeName)
        .field("WaterPrefabs", &WaterTile::WaterPrefabs)
        .field("WaterCfg", &WaterTile::WaterCfg)
        .operation("ResetWater", &WaterTile::ResetWater)
        .operation("ClearWater", &WaterTile::ClearWater);
}

}  // namespace game
