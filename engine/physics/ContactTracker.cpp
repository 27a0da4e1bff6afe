// Diff of touching collider pairs between steps, read from Bullet's persistent manifolds, and
// the delivery of what changed to the behaviours on both sides.
#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/ModuleHooks.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// Reduces Bullet's contact points to one Touch per collider pair, finds what changed since the
// step before and calls the behaviours' hooks for it. A step runs collect(), diff() and
// deliverEvents() in that order. collect() fills mCurrent sorted by key, and diff() walks it
// beside mPrevious and then makes it the new mPrevious. The Touch entries hold plain state
// pointers, so a collider that leaves must go through forget() before the next diff().
void ContactTracker::collect(btDispatcher& dispatcher) {
    mCurrent.clear();
    mRaw.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            // A point on the same child shapes as the one before stands for the same pair,
            // which was taken or refused then.
            if (p > 0 && pt.m_index0 == m->getContactPoint(p - 1).m_index0 &&
                pt.m_index1 == m->getContactPoint(p - 1).m_index1)
                continue;
            // The point's index picks the collider among the several that a body may carry.
            ColliderState* ca = PhysicsImpl::colliderOf(m->getBody0(), pt.m_index0);
            ColliderState* cb = PhysicsImpl::colliderOf(m->getBody1(), pt.m_index1);
            if (!ca || !cb || ca == cb) continue;
            Touch t;
            t.point = bt::toVec(pt.getPositionWorldOnB());
            t.normal = bt::toVec(pt.m_normalWorldOnB);  // points from body1 towards body0
            // Keys hold the smaller serial first, so a pair gets the same key whichever way Bullet
            // orders it. Serials 7 and 3 become (3, 7), and the normal flips to keep pointing from
            // b towards a.
            if (ca->serial > cb->serial) {
                std::swap(ca, cb);
                t.normal = -t.normal;
            }
            t.key = {ca->serial, cb->serial, ca->trigger || cb->trigger};
            t.a = ca;
            t.b = cb;
            // The points of one manifold follow each other; only a pair's first one counts.
            if (!mRaw.empty() && mRaw.back().key == t.key) continue;
            mRaw.push_back(t);
        }
    }
    // Most steps touch the same pairs in the same manifold order as the step before: the
    // order found then still holds, and the sort is skipped.
    const bool sameAsBefore =
        mRaw.size() == mRawKeys.size() &&
        std::equal(mRaw.begin(), mRaw.end(), mRawKeys.begin(),
                   [](const Touch& t, const PairKey& k) { return t.key == k; });
    if (!sameAsBefore) sortRaw();
    mCurrent.reserve(mOrder.size());
    for (const std::uint32_t i : mOrder) mCurrent.push_back(mRaw[i]);
}

void ContactTracker::sortRaw() {
    // Kept in manifold order, not sorted, because collect() compares them with mRaw position by
    // position.
    mRawKeys.clear();
    for (const Touch& t : mRaw) mRawKeys.push_back(t.key);
    mOrder.resize(mRaw.size());
    for (std::uint32_t i = 0; i < mOrder.size(); ++i) mOrder[i] = i;
    // Several points (and, for compounds, several manifolds) may stand for one pair; the
    // first in manifold order gives the reported point. stable_sort keeps that order.
    std::stable_sort(mOrder.begin(), mOrder.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return mRawKeys[x] < mRawKeys[y]; });
    // Keys K2, K1, K2 start as order 0, 1, 2, sort to 1, 0, 2 and end as 1, 0: the second K2 point
    // is dropped.
    mOrder.erase(
        std::unique(mOrder.begin(), mOrder.end(),
                    [&](std::uint32_t x, std::uint32_t y) { return mRawKeys[x] == mRawKeys[y]; }),
        mOrder.end());
}

// Both lists are sorted by key, so one merge pass finds the differences. Previous (1,2), (1,3)
// against current (1,3), (2,4) ends (1,2), begins (2,4) and reports nothing for (1,3). The trigger
// flag is part of the key, so a pair whose flag changed ends as one kind and begins as the other.
std::vector<PhysicsEvent> ContactTracker::diff() {
    std::vector<PhysicsEvent> began;
    std::vector<PhysicsEvent> ended;
    auto event = [](const Touch& t, bool begin) {
        PhysicsEvent e;
        e.key = t.key;
        if (t.key.trigger)
            e.type = begin ? PhysicsEvent::Type::TriggerEnter : PhysicsEvent::Type::TriggerExit;
        else
            e.type = begin ? PhysicsEvent::Type::ContactBegin : PhysicsEvent::Type::ContactEnd;
        // Events carry Refs rather than pointers, since a callback may destroy a collider that a
        // later event names.
        e.a = t.a->owner->ref<Collider>();
        e.b = t.b->owner->ref<Collider>();
        e.point = t.point;
        e.normal = t.normal;
        return e;
    };
    size_t i = 0;
    size_t j = 0;
    while (i < mPrevious.size() || j < mCurrent.size()) {
        if (j == mCurrent.size() || (i < mPrevious.size() && mPrevious[i].key < mCurrent[j].key)) {
            ended.push_back(event(mPrevious[i++], false));
        } else if (i == mPrevious.size() || mCurrent[j].key < mPrevious[i].key) {
            began.push_back(event(mCurrent[j++], true));
        } else {
            ++i;
            ++j;
        }
    }
    // Swapping keeps the storage of both vectors for the next step.
    std::swap(mPrevious, mCurrent);
    mCurrent.clear();

    std::vector<PhysicsEvent> out;
    out.reserve(began.size() + ended.size());
    // One pass per type groups the events, and within a type they stay in pair order.
    for (auto type : {PhysicsEvent::Type::TriggerEnter, PhysicsEvent::Type::TriggerExit,
                      PhysicsEvent::Type::ContactBegin, PhysicsEvent::Type::ContactEnd}) {
        for (auto& e : began)
            if (e.type == type) out.push_back(e);
        for (auto& e : ended)
            if (e.type == type) out.push_back(e);
    }
    return out;
}

// Erasing keeps mPrevious sorted, as diff() needs. mCurrent needs no pass because diff() leaves it
// empty.
void ContactTracker::forget(std::uint64_t serial) {
    std::erase_if(mPrevious,
                  [&](const Touch& t) { return t.key.a == serial || t.key.b == serial; });
}

// Answers from mPrevious, which holds the latest step once diff() has run. Trigger pairs count
// too.
bool ContactTracker::touching(std::uint64_t a, std::uint64_t b) const {
    if (a > b) std::swap(a, b);
    for (const auto& t : mPrevious)
        if (t.key.a == a && t.key.b == b) return true;
    return false;
}

// ---------------------------------------------------------------- delivery

namespace {

// A static collider has no body, so its own object stands in.
GameObject& bodyObjectOf(Collider& c) {
    const ColliderState* s = c.state();
    return s && s->body ? s->body->owner->gameObject() : c.gameObject();
}

bool inSimulation(const Ref<Collider>& r) {
    const Collider* c = r.get();
    return c && c->state() && c->state()->registered;
}

void call(Behaviour& b, PhysicsEvent::Type type, const Contact& c) {
    switch (type) {
        case PhysicsEvent::Type::TriggerEnter: b.onTriggerEnter(c); break;
        case PhysicsEvent::Type::TriggerExit: b.onTriggerExit(c); break;
        case PhysicsEvent::Type::ContactBegin: b.onContactBegin(c); break;
        case PhysicsEvent::Type::ContactEnd: b.onContactEnd(c); break;
    }
}

}  // namespace

void deliverEvents(Engine& engine, const std::vector<PhysicsEvent>& events) {
    for (const PhysicsEvent& e : events) {
        // Asked again before each hook, because an earlier one may have disabled or destroyed
        // either collider.
        auto live = [&] { return inSimulation(e.a) && inSimulation(e.b); };
        if (!live()) continue;
        Collider& ca = *e.a.get();
        Collider& cb = *e.b.get();
        // Handles: a callback may destroy any of these before the next delivery.
        const ObjectRef objs[2] = {ca.gameObject().ref(), cb.gameObject().ref()};
        const ObjectRef bodies[2] = {bodyObjectOf(ca).ref(), bodyObjectOf(cb).ref()};
        for (int side = 0; side < 2; ++side) {
            const int other = 1 - side;
            const ObjectRef targets[2] = {objs[side], bodies[side]};
            // A collider sitting on its body's own object is told once, not twice.
            const int count = targets[1].get() == targets[0].get() ? 1 : 2;
            for (int t = 0; t < count; ++t) {
                if (!live()) break;
                GameObject* target = targets[t].get();
                Contact c;
                // Pointers are looked up afresh for each target, as the previous target's hooks
                // may have destroyed an object.
                c.self = objs[side].get();
                c.other = objs[other].get();
                c.otherBody = bodies[other].get();
                c.point = e.point;
                // For either side the normal points from the other collider towards self.
                c.normal = side == 0 ? e.normal : -e.normal;
                if (!target || !c.self || !c.other || !c.otherBody) continue;
                ModuleHooks::forEachBehaviour(engine, *target, [&](Behaviour& b) {
                    if (live()) call(b, e.type, c);
                });
            }
        }
    }
}

}  // namespace engine
