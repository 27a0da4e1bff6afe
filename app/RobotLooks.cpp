/*
 * Builds a JSON list of the robots' looks by asking the engine for numbered objects in turn and
 * reading the renderers of each one's Hero. A missing sprite or material becomes an empty string,
 * while a body without a second material gets no colour entry. Nothing is kept between calls.
 */
#include "app/RobotLooks.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "game/surfer/Hero.h"

namespace swell {

namespace {

std::string materialName(const engine::MeshRenderer* r, int slot) {
    if (!r || slot >= r->materialCount() || !r->sharedMaterials[slot]) return "";
    return r->sharedMaterials[slot]->assetName();
}

}  // namespace

nlohmann::json describeRobots(engine::Engine& e) {
    nlohmann::json robots = nlohmann::json::array();
    // Stops at the first number without a Hero, so the numbering must have no gaps: with enemy_1,
    // enemy_2 and enemy_4, two are listed.
    for (int k = 1;; ++k) {
        const std::string object = "enemy_" + std::to_string(k);
        engine::GameObject* robot = e.find(object);
        const game::Hero* hero = robot ? robot->getComponent<game::Hero>() : nullptr;
        if (!hero) break;
        nlohmann::json one = {{"object", object}, {"name", hero->getName()}};
        const engine::SpriteRenderer* flag = hero->Flag.get();
        one["flag"] = flag && flag->sprite ? flag->sprite->assetName() : "";
        one["board"] = materialName(hero->BoardRender.get(), 0);
        one["hair"] = materialName(hero->HairRender.get(), 0);
        const engine::SkinnedMeshRenderer* body = hero->Render.get();
        if (body && body->materialCount() > 1 && body->sharedMaterials[1]) {
            const engine::Vec4 c = body->sharedMaterials[1]->color;
            one["body"] = {c.r, c.g, c.b, c.a};
        }
        robots.push_back(one);
    }
    return robots;
}

}  // namespace swell
