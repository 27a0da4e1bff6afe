// A scene object: name, tag, layer, activation, hierarchy, placement and its components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Component.h"
#include "Math.h"
#include "Ref.h"

namespace engine {

class Engine;
using SceneId = int;
// Scene ids are 1 and up. Where a scene is asked for, kNoScene means none: the active one, for
// a new object. kDetached takes a root out of every scene's root list.
inline constexpr SceneId kNoScene = -1;
inline constexpr SceneId kDetached = -2;

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    // Identity
    const std::string& name() const { return mName; }
    void setName(std::string name) { mName = std::move(name); }
    const std::string& tag() const { return mTag; }
    void setTag(std::string tag) { mTag = std::move(tag); }
    bool compareTag(std::string_view tag) const { return mTag == tag; }
    int layer() const { return mLayer; }
    void setLayer(int layer);                 // 0..31; out-of-range values are refused
    std::uint64_t id() const { return mId; }  // unique for the engine's life
    SceneId scene() const { return mScene; }
    Engine& engine() const { return *mEngine; }
    ObjectRef ref() { return ObjectRef(shared_from_this()); }
    // The template this object's tree was created from ("" for objects written out in full).
    const std::string& templateName() const { return mTemplateName; }
    void setTemplateName(std::string name) { mTemplateName = std::move(name); }

    // Activation
    bool activeSelf() const { return mActiveSelf; }
    // This object and every ancestor active; kept up to date as flags and parents change, so
    // asking costs nothing.
    bool activeInHierarchy() const { return mActiveInTree && !mDestroyed; }
    void setActive(bool active);
    bool isDestroyed() const { return mDestroyed; }
    bool isLive() const { return mLive; }  // false while a loader is still building it

    // Hierarchy (children in order)
    GameObject* parent() const { return mParent; }
    int childCount() const { return static_cast<int>(mChildren.size()); }
    GameObject& child(int index) const { return *mChildren.at(static_cast<size_t>(index)); }
    const std::vector<GameObject*>& children() const { return mChildren; }
    // Re-parents keeping the world placement (keepWorld) or the local placement.
    void setParent(GameObject* parent, bool keepWorld = true);
    // A direct child by name, or a path of names below this object ("Stage/Finishline").
    GameObject* find(std::string_view path) const;
    GameObject* root();

    // Placement, local to the parent
    const Vec3& localPosition() const { return mLocalPosition; }
    const Quat& localRotation() const { return mLocalRotation; }
    const Vec3& localScale() const { return mLocalScale; }
    Vec3 localEulerAngles() const { return eulerFromQuat(mLocalRotation); }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

    // Placement in the world
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    Vec3 lossyScale() const;
    Mat4 localToWorld() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    Vec3 forward() const { return forwardOf(rotation()); }
    Vec3 up() const { return upOf(rotation()); }
    Vec3 right() const { return rightOf(rotation()); }
    void rotateLocal(const Vec3& localAxis, float degrees);
    // Grows whenever this object's or an ancestor's placement changes; lets the physics
    // world notice a moved object without being told.
    std::uint64_t placementStamp() const;

    // Components
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& r = *c;
        attach(std::move(c));
        return r;
    }
    void addComponent(std::shared_ptr<Component> c) { attach(std::move(c)); }
    template <class T>
    T* getComponent() const {
        for (const auto& c : mComponents)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren() const {  // this object first, then depth first
        if (auto* t = getComponent<T>()) return t;
        for (auto* ch : mChildren)
            if (auto* t = ch->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->mParent)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : mComponents)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
        return out;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return mComponents; }

    GameObject(Engine& engine, std::uint64_t id, std::string name, SceneId scene);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

private:
    friend class Engine;
    void attach(std::shared_ptr<Component> c);
    void touchPlacement(ObjectChange what);
    // Tells the watching components in this subtree that `changed` changed.
    void notifyWatchers(const GameObject& changed, ObjectChange what);
    // Adds n watching components to this object's and every ancestor's subtree count.
    void countWatchers(int n);
    // Recomputes the cached hierarchy flag of this object and its subtree from the parent's.
    void refreshActiveInTree();

    Engine* mEngine = nullptr;
    std::uint64_t mId = 0;
    std::string mName;
    std::string mTag = "Untagged";
    std::string mTemplateName;
    int mLayer = 0;
    SceneId mScene = 0;
    bool mActiveSelf = true;
    bool mActiveInTree = true;  // mActiveSelf of this object and of every ancestor
    bool mLive = false;
    bool mDestroyed = false;
    bool mDying = false;  // inside its destroy hooks
    GameObject* mParent = nullptr;
    std::vector<GameObject*> mChildren;
    Vec3 mLocalPosition{0.0f};
    Quat mLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 mLocalScale{1.0f};
    std::uint64_t mStamp = 0;
    std::vector<std::shared_ptr<Component>> mComponents;
    // Components that watch this object, here and in the whole subtree: a placement write
    // walks only the branches that have some.
    int mWatchersHere = 0;
    int mWatchersBelow = 0;
};

}  // namespace engine
