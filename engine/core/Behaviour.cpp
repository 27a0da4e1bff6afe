// Routines, delayed calls and the enabled flag of behaviours.
#include "Behaviour.h"

#include "Engine.h"
#include "TypeRegistry.h"

namespace engine {

// Forwards a behaviour's requests to the engine that owns the clock, the routines and the delayed
// calls; the behaviour itself stores only its enabled flag, and the engine hears of a change only
// while the object is live.
void Behaviour::setEnabled(bool on) {
    if (on == mEnabled) return;
    mEnabled = on;
    if (!isDestroyed() && gameObject().isLive()) engine().enabledChanged(*this);
}

RoutineId Behaviour::startRoutine(Routine r) {
    if (isDestroyed()) return {};
    // Passes a reference to this behaviour and its object's id as the routine's owner;
    // stopAllRoutines() later finds routines by that owner.
    return engine().routines().start(std::move(r), ref<Behaviour>(), gameObject().id());
}

void Behaviour::stopRoutine(RoutineId id) { engine().routines().stop(id); }
void Behaviour::stopAllRoutines() { engine().routines().stopOwnedBy(this); }

void Behaviour::invoke(std::string_view op, float seconds) { engine().invoke(*this, op, seconds); }

void Behaviour::invokeMember(const std::any& op, float seconds) {
    const TypeInfo* type = engine().types().typeOf(*this);
    // Turns the member pointer back into its registered name, so both forms of invoke() end in the
    // same engine call. An unregistered type and an unregistered member both give null.
    const std::string* name = type ? type->operationNameOf(op) : nullptr;
    if (!name) {
        log().error("delayed call of an operation that " +
                    (type ? "\"" + type->name + "\"" : std::string("an unregistered type")) +
                    " does not register, on \"" + gameObject().name() + "\"");
        return;
    }
    engine().invoke(*this, *name, seconds);
}

const Time& Behaviour::time() const { return engine().time(); }
Log& Behaviour::log() const { return engine().log(); }

}  // namespace engine
