// For the engine's own modules (physics, interface), not for game code: calling game hooks from
// outside the frame's steps with the same safety the frame gives its own steps.
#pragma once

#include <utility>

#include "engine/core/Engine.h"

namespace engine {

class ModuleHooks {
public:
    // Runs `fn` as the hook named `step` of `c`; an exception it throws is logged as an error
    // naming the component and its object, and the caller goes on.
    template <class Fn>
    static void guarded(Engine& engine, Component& c, const char* step, Fn&& fn) {
        engine.guarded(c, step, std::forward<Fn>(fn));
    }

    // Runs a contact or trigger hook on every started, enabled behaviour of `target`, safely.
    template <class Fn>
    static void forEachBehaviour(Engine& engine, GameObject& target, Fn&& fn) {
        auto comps = target.components();  // copy: callbacks may add or remove components
        for (auto& c : comps) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (b && !b->isDestroyed() && b->hasStarted() && b->isActiveAndEnabled())
                engine.guarded(*b, "callback", [&] { fn(*b); });
        }
    }
};

}  // namespace engine
