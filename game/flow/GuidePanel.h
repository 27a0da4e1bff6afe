// The first-run guide: shown at launch only while the stored "NEW" is not 0.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// While the guide shows, the name field sits in the guide's card above its button (at
// `NameSlot`), so that a newcomer sees it before pressing the button; it goes back to its own
// place when the guide hides.
class GuidePanel : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "GuidePanel";

    // Set in the scene; either may be left out, and the field then stays where it is.
    engine::Ref<engine::RectTransform> NameField;
    engine::Ref<engine::RectTransform> NameSlot;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    static void registerType(engine::TypeRegistry& types);

private:
    struct Placement {
        engine::Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    };
    static Placement placementOf(const engine::RectTransform& r);
    static void place(engine::RectTransform& r, const Placement& p);

    Placement mHome{};  // the field's own place in the scene
    bool mMoved = false;
};

}  // namespace game
