// The result screen: fills itself in with the finishing order each time it is shown.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class Success : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "Success";
    engine::Ref<engine::Text> FirstName;
    std::vector<engine::Ref<engine::Text>> RankNames;
    engine::Ref<engine::Text> CurLevel;
    engine::Ref<engine::Text> NextLevel;

    void onEnable() override;
    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
