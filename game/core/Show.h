// Showing and hiding scene objects through handles that may be empty.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace game {

inline void setShown(const engine::ObjectRef& o, bool shown) {
    if (engine::GameObject* g = o.get()) g->setActive(shown);
}

// The object that carries the component.
template <class C>
void setShown(const engine::Ref<C>& c, bool shown) {
    if (C* p = c.get()) p->gameObject().setActive(shown);
}

}  // namespace game
