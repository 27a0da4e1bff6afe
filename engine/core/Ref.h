// Handles to engine-owned objects and components that read empty once their target is gone.
#pragma once

#include <memory>

namespace engine {

class GameObject;
class Component;

// True while the object behind a handle is alive (not destroyed, not yet freed).
bool isAlive(const GameObject* object);
bool isAlive(const Component* component);

// A non-owning handle to an engine object (a GameObject or a component).
// It reads empty as soon as the target is destroyed, even before the memory goes.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : mPtr(p) {}
    template <class U>
    Ref(const Ref<U>& other) : mPtr(other.weak()) {}

    // The target, or nullptr once it has been destroyed.
    T* get() const {
        T* p = mPtr.lock().get();
        return (p && isAlive(p)) ? p : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

    void reset() { mPtr.reset(); }
    const std::weak_ptr<T>& weak() const { return mPtr; }

private:
    std::weak_ptr<T> mPtr;
};

template <class T, class U>
Ref<T> refCast(const Ref<U>& r) {
    return Ref<T>(std::dynamic_pointer_cast<T>(r.weak().lock()));
}

using ObjectRef = Ref<GameObject>;

}  // namespace engine
