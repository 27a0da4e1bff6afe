// Hierarchy, placement and activation of scene objects.
#include "GameObject.h"

#include <algorithm>

#include "Behaviour.h"
#include "Engine.h"

namespace engine {

bool isAlive(const GameObject* o) { return o && !o->isDestroyed(); }
bool isAlive(const Component* c) { return c && !c->isDestroyed(); }

Engine& Component::engine() const { return mOwner->engine(); }
// False until the owner goes live, so components of an object still being loaded do not count; a
// destroyed owner fails through activeInHierarchy().
bool Component::isActiveAndEnabled() const {
    return !mDestroyed && mOwner && mOwner->isLive() && mOwner->activeInHierarchy() &&
           isEnabledSelf();
}

GameObject::GameObject(Engine& engine, std::uint64_t id, std::string name, SceneId scene)
    : mEngine(&engine), mId(id), mName(std::move(name)), mScene(scene) {
    mStamp = engine.nextStamp();
}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        mEngine->log().warn("layer " + std::to_string(layer) + " refused for \"" + mName +
                            "\": layers are 0..31");
        return;
    }
    if (layer == mLayer) return;
    mLayer = layer;
    if (mWatchersHere > 0)
        for (const auto& c : mComponents)
            if (c->mWatchesObject) c->onObjectChanged(*this, ObjectChange::Layer);
}

// Works from the top down and trusts the parent's flag, so that must be up to date first. If B is
// itself switched off, switching its parent A changes nothing at B and the walk ends there.
void GameObject::refreshActiveInTree() {
    const bool now = mActiveSelf && (!mParent || mParent->mActiveInTree);
    // A subtree whose flag did not change below an unchanged object stays as it is.
    if (now == mActiveInTree) return;
    mActiveInTree = now;
    for (GameObject* c : mChildren) c->refreshActiveInTree();
}

void GameObject::setActive(bool active) {
    if (active == mActiveSelf || mDestroyed) return;
    mEngine->hierarchyChanged();
    // Read before the refresh overwrites the cached flag.
    const bool was = activeInHierarchy();
    mActiveSelf = active;
    refreshActiveInTree();
    if (mLive) mEngine->activeChanged(*this, was);
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    if (parent == mParent || parent == this || mDestroyed) return;
    if (parent && (parent->mDestroyed || parent->mDying)) {
        mEngine->log().warn("\"" + mName + "\" not moved under destroyed \"" + parent->mName +
                            "\"");
        return;
    }
    // With A above B above C, moving A under C climbs C, B, A and stops; a cycle would leave the
    // upward walks without an end.
    for (GameObject* p = parent; p; p = p->mParent)
        if (p == this) return;  // would make a cycle
    mEngine->hierarchyChanged();
    // World placement and activity come from the ancestors, so they must be read while the old
    // parent is still linked.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const bool was = activeInHierarchy();
    // The subtree's watchers leave the old ancestors' counts here and join the new ones below:
    // with 2 watchers, -2 on one chain and +2 on the other. A count left too low would make
    // notifyWatchers() skip branches.
    if (mParent && mWatchersBelow > 0) mParent->countWatchers(-mWatchersBelow);
    if (mParent) {
        auto& sib = mParent->mChildren;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else {
        mEngine->moveToScene(*this, kDetached);  // leaves its scene's root list
    }
    mParent = parent;
    if (parent) {
        parent->mChildren.push_back(this);
        mScene = parent->mScene;
        if (mWatchersBelow > 0) parent->countWatchers(mWatchersBelow);
    } else {
        mEngine->moveToScene(*this, mScene);
    }
    refreshActiveInTree();
    // The setters now work against the new parent. The local scale is kept as it is, so moving
    // from a parent of scale 1 to one of scale 2 doubles the world scale.
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
    }
    touchPlacement(ObjectChange::Reparented);
    if (mLive && was != activeInHierarchy()) mEngine->activeChanged(*this, was);
}

// Takes the first living match at each level and does not go back: if two children are named
// "Stage" and only the second holds "Finishline", the result is null. An empty path gives this
// object.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* c : cur->mChildren)
            if (!c->mDestroyed && c->mName == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->mParent) o = o->mParent;
    return o;
}

// Stamps only this object; descendants see the change through placementStamp(). The stamp comes
// first, so a watcher that asks for it gets the new value.
void GameObject::touchPlacement(ObjectChange what) {
    mStamp = mEngine->nextStamp();
    if (mWatchersBelow > 0) notifyWatchers(*this, what);
}

void GameObject::notifyWatchers(const GameObject& changed, ObjectChange what) {
    if (mWatchersHere > 0)
        for (const auto& c : mComponents)
            if (c->mWatchesObject) c->onObjectChanged(changed, what);
    for (GameObject* k : mChildren)
        if (k->mWatchersBelow > 0) k->notifyWatchers(changed, what);
}

void GameObject::countWatchers(int n) {
    for (GameObject* o = this; o; o = o->mParent) o->mWatchersBelow += n;
}

void GameObject::setLocalPosition(const Vec3& p) {
    mLocalPosition = p;
    touchPlacement(ObjectChange::Moved);
}
void GameObject::setLocalRotation(const Quat& q) {
    mLocalRotation = glm::normalize(q);
    touchPlacement(ObjectChange::Moved);
}
void GameObject::setLocalScale(const Vec3& s) {
    mLocalScale = s;
    touchPlacement(ObjectChange::Scaled);
}

Vec3 GameObject::position() const {
    if (!mParent) return mLocalPosition;
    return Vec3(mParent->localToWorld() * Vec4(mLocalPosition, 1.0f));
}

Quat GameObject::rotation() const {
    if (!mParent) return mLocalRotation;
    return glm::normalize(mParent->rotation() * mLocalRotation);
}

Vec3 GameObject::lossyScale() const {
    if (!mParent) return mLocalScale;
    return mParent->lossyScale() * mLocalScale;
}

Mat4 GameObject::localToWorld() const {
    // A point is scaled, turned, then moved, and only then goes through the parent. Local (1, 0,
    // 0) under an unrotated root at (10, 0, 0) with scale 2 lands at (12, 0, 0).
    Mat4 m = glm::translate(Mat4(1.0f), mLocalPosition) * glm::mat4_cast(mLocalRotation) *
             glm::scale(Mat4(1.0f), mLocalScale);
    if (mParent) m = mParent->localToWorld() * m;
    return m;
}

void GameObject::setPosition(const Vec3& p) {
    if (!mParent) {
        setLocalPosition(p);
        return;
    }
    // The parent's matrix has an inverse only while no ancestor has a zero scale factor.
    setLocalPosition(Vec3(glm::inverse(mParent->localToWorld()) * Vec4(p, 1.0f)));
}

void GameObject::setRotation(const Quat& q) {
    if (!mParent) {
        setLocalRotation(q);
        return;
    }
    setLocalRotation(glm::inverse(mParent->rotation()) * q);
}

void GameObject::rotateLocal(const Vec3& localAxis, float degrees) {
    setLocalRotation(engine::rotateLocal(mLocalRotation, localAxis, degrees));
}

std::uint64_t GameObject::placementStamp() const {
    std::uint64_t s = mStamp;
    // Own stamp 5 under a parent stamped 9 gives 9. Reparenting takes a fresh stamp, so leaving
    // that parent for an older one does not make the result fall.
    for (const GameObject* o = mParent; o; o = o->mParent) s = std::max(s, o->mStamp);
    return s;
}

void GameObject::attach(std::shared_ptr<Component> c) {
    mEngine->hierarchyChanged();
    c->mOwner = this;
    if (const TypeInfo* t = mEngine->types().typeOf(*c)) c->mTypeName = t->name;
    // Counted for the object's life: components are never taken off an object.
    if (c->mWatchesObject) {
        // The flag is read for counting only here, so it must be set before attaching.
        // countWatchers() starts at this object, so its own watchers are in both counts.
        ++mWatchersHere;
        countWatchers(1);
    }
    mComponents.push_back(c);
    if (mDestroyed) {
        // Kept so the caller's reference stays valid, but never run.
        c->mDestroyed = true;
        return;
    }
    // Also reached while a loader is still building the object; componentAdded() follows only for
    // a live one.
    mEngine->componentAttached(*this, *c);
    if (mLive) mEngine->componentAdded(*this, *c);
}

}  // namespace engine
