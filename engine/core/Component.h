// Base of everything attached to a GameObject: engine parts (bodies, widgets) and game behaviours.
#pragma once

#include <memory>
#include <string>

#include "Ref.h"
#include "Reflected.h"

namespace engine {

class Engine;
class GameObject;

// What changed on an object, for components that follow their objects (see watchesObject).
enum class ObjectChange {
    Moved,       // position or rotation of the object or an ancestor
    Scaled,      // scale of the object or an ancestor
    Reparented,  // the object or an ancestor changed parents
    Layer,       // the object's own layer
};

class Component : public Reflected, public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;

    GameObject& gameObject() const { return *mOwner; }  // valid for the component's whole life
    Engine& engine() const;
    // The registered type name ("Rigidbody", "Hero"); empty for unregistered types.
    const std::string& typeName() const { return mTypeName; }

    // Engine components are always enabled; behaviours override with their own flag.
    virtual bool isEnabledSelf() const { return true; }
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return mDestroyed; }

    template <class T>
    Ref<T> ref() {
        return Ref<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
    }

protected:
    // Lifecycle of engine components; behaviours add their own steps on top.
    virtual void onCreate() {}   // creation step: the object came alive and active
    virtual void onEnable() {}   // became active and enabled
    virtual void onDisable() {}  // stopped being active and enabled
    virtual void onDestroy() {}  // about to be freed
    // Called on a component whose type asks for it (mWatchesObject, set in its constructor)
    // when its object changes, or an ancestor's placement does: `changed` is the object that
    // was written. Lets a component keep derived state without looking every frame.
    virtual void onObjectChanged(const GameObject& changed, ObjectChange what) {
        (void)changed;
        (void)what;
    }
    bool mWatchesObject = false;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* mOwner = nullptr;
    std::string mTypeName;
    bool mAttached = false;
    bool mEnabledState = false;  // what onEnable / onDisable last reported
    bool mDestroyed = false;
};

}  // namespace engine
