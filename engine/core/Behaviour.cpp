// Routines, delayed calls and the enabled flag of behaviours.
#include "Behaviour.h"

#include "Engine.h"

namespace engine {

void Behaviour::setEnabled(bool on) {
    if (on == mEnabled) return;
    mEnabled = on;
    if (!isDestroyed() && gameObject().isLive()) engine().enabledChanged(*this);
}

RoutineId Behaviour::startRoutine(Routine r) {
    if (isDestroyed()) return {};
    return engine().routines().start(std::move(r), ref<Behaviour>(), gameObject().id());
}

void Behaviour::stopRoutine(RoutineId id) { engine().routines().stop(id); }
void Behaviour::stopAllRoutines() { engine().routines().stopOwnedBy(this); }

void Behaviour::invoke(std::string_view op, float seconds) { engine().invoke(*this, op, seconds); }

const Time& Behaviour::time() const { return engine().time(); }
Log& Behaviour::log() const { return engine().log(); }

}  // namespace engine
