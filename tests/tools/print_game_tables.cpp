// Prints the game's tag and layer tables as the game compiles them, for tools/game_tables.py
// --check: the content tools read the headers themselves, and this shows they read them right.
#include <iostream>
#include <nlohmann/json.hpp>

#include "game/core/Layers.h"
#include "game/core/Tags.h"

int main() {
    nlohmann::json out;
    out["tags"] = nlohmann::json::array();
    for (const char* tag : game::tags::kAll) out["tags"].push_back(tag);
    out["layers"] = nlohmann::json::array();
    for (int layer : game::layers::kAll) out["layers"].push_back(layer);
    std::cout << out.dump() << "\n";
}
