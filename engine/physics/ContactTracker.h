// Which pairs of colliders touch after each step, and what changed since the step before.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class btDispatcher;

namespace engine {

class Collider;
class Engine;
struct ColliderState;

// A pair of colliders by serial (a < b); a trigger pair reports enter and exit instead of
// contact begin and end.
struct PairKey {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    bool trigger = false;
    auto operator<=>(const PairKey&) const = default;
};

struct PhysicsEvent {
    enum class Type { TriggerEnter, TriggerExit, ContactBegin, ContactEnd };
    Type type = Type::ContactBegin;
    PairKey key;
    Ref<Collider> a;  // the collider with the smaller serial
    Ref<Collider> b;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // from b towards a
};

class ContactTracker {
public:
    // Reads the touching pairs from the dispatcher's manifolds (at least one contact each).
    void collect(btDispatcher& dispatcher);
    // Begin/end and enter/exit events since the last diff, in delivery order: trigger enters,
    // trigger exits, contact begins, contact ends, each sorted by pair.
    std::vector<PhysicsEvent> diff();
    // A collider left the simulation: its pairs are dropped without end events.
    void forget(std::uint64_t serial);
    bool touching(std::uint64_t a, std::uint64_t b) const;
    std::size_t pairCount() const { return mPrevious.size(); }

private:
    struct Touch {
        PairKey key;
        ColliderState* a = nullptr;
        ColliderState* b = nullptr;
        Vec3 point{0.0f};
        Vec3 normal{0.0f};
    };
    // Finds the order of mRaw by pair, keeping the first point of each pair.
    void sortRaw();

    std::vector<Touch> mPrevious;  // sorted by key
    std::vector<Touch> mCurrent;
    std::vector<Touch> mRaw;            // this step's points in manifold order
    std::vector<PairKey> mRawKeys;      // their pairs when the order was last found
    std::vector<std::uint32_t> mOrder;  // indices into mRaw: sorted, one per pair
};

// Calls the contact and trigger hooks of the behaviours on both sides, event by event; an event
// whose colliders a callback took out of the simulation is skipped from then on.
void deliverEvents(Engine& engine, const std::vector<PhysicsEvent>& events);

}  // namespace engine
