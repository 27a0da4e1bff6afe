// Diff of touching collider pairs between steps, read from Bullet's persistent manifolds.
#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsImpl.h"

namespace engine {

void ContactTracker::collect(btDispatcher& dispatcher) {
    mCurrent.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            ColliderState* ca = PhysicsImpl::colliderOf(m->getBody0(), pt.m_index0);
            ColliderState* cb = PhysicsImpl::colliderOf(m->getBody1(), pt.m_index1);
            if (!ca || !cb || ca == cb) continue;
            Touch t;
            t.point = bt::toVec(pt.getPositionWorldOnB());
            t.normal = bt::toVec(pt.m_normalWorldOnB);  // points from body1 towards body0
            if (ca->serial > cb->serial) {
                std::swap(ca, cb);
                t.normal = -t.normal;
            }
            t.key = {ca->serial, cb->serial, ca->trigger || cb->trigger};
            t.a = ca;
            t.b = cb;
            mCurrent.push_back(t);
        }
    }
    // Several points (and, for compounds, several manifolds) may stand for one pair; the
    // first in manifold order gives the reported point. stable_sort keeps that order.
    std::stable_sort(mCurrent.begin(), mCurrent.end(),
                     [](const Touch& x, const Touch& y) { return x.key < y.key; });
    mCurrent.erase(std::unique(mCurrent.begin(), mCurrent.end(),
                               [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                   mCurrent.end());
}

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
    std::swap(mPrevious, mCurrent);
    mCurrent.clear();

    std::vector<PhysicsEvent> out;
    out.reserve(began.size() + ended.size());
    for (auto type : {PhysicsEvent::Type::TriggerEnter, PhysicsEvent::Type::TriggerExit,
                      PhysicsEvent::Type::ContactBegin, PhysicsEvent::Type::ContactEnd}) {
        for (auto& e : began)
            if (e.type == type) out.push_back(e);
        for (auto& e : ended)
            if (e.type == type) out.push_back(e);
    }
    return out;
}

void ContactTracker::forget(std::uint64_t serial) {
    std::erase_if(mPrevious,
                  [&](const Touch& t) { return t.key.a == serial || t.key.b == serial; });
}

bool ContactTracker::touching(std::uint64_t a, std::uint64_t b) const {
    if (a > b) std::swap(a, b);
    for (const auto& t : mPrevious)
        if (t.key.a == a && t.key.b == b) return true;
    return false;
}

}  // namespace engine
