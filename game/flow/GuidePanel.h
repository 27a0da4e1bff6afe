// The first-run guide: shown at launch only while the stored "NEW" is not 0.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class GuidePanel : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "GuidePanel";

    void onCreate() override;

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
