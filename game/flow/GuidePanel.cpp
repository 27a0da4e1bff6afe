// Hides the guide at creation once the player has dismissed it (the play controller stores
// "NEW"), and lends it the name field while it shows.
#include "game/flow/GuidePanel.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/StoredKeys.h"

namespace game {

void GuidePanel::onCreate() {
    if (engine().settings().getInt(stored::kNew, 1) == 0) gameObject().setActive(false);
}

GuidePanel::Placement GuidePanel::placementOf(const engine::RectTransform& r) {
    return {r.anchorMin, r.anchorMax, r.pivot, r.anchoredPosition, r.sizeDelta};
}

void GuidePanel::place(engine::RectTransform& r, const Placement& p) {
    r.anchorMin = p.anchorMin;
    r.anchorMax = p.anchorMax;
    r.pivot = p.pivot;
    r.anchoredPosition = p.anchoredPosition;
    r.sizeDelta = p.sizeDelta;
}

void GuidePanel::onEnable() {
    engine::RectTransform* field = NameField.get();
    const engine::RectTransform* slot = NameSlot.get();
    if (!field || !slot || mMoved) return;
    mHome = placementOf(*field);
    place(*field, placementOf(*slot));
    mMoved = true;
}

void GuidePanel::onDisable() {
    engine::RectTransform* field = NameField.get();
    if (!field || !mMoved) return;
    place(*field, mHome);
    mMoved = false;
}

void GuidePanel::registerType(engine::TypeRegistry& types) {
    types.component<GuidePanel>(kTypeName)
        .field("NameField", &GuidePanel::NameField)
        .field("NameSlot", &GuidePanel::NameSlot);
}

}  // namespace game
