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
// Engine objects live and die on the game's thread only, so a handle read there need not take
// a share of its target to know it is still there: asking whether any share is left is enough,
// and costs no atomic write (handles are read many times a frame).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : mPtr(p), mRaw(p.get()) {}
    template <class U>
    Ref(const Ref<U>& other) : mPtr(other.mPtr), mRaw(other.mRaw) {}

    // The target, or nullptr once it has been destroyed.
    T* get() const { return (mRaw && !mPtr.expired() && isAlive(mRaw)) ? mRaw : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

    void reset() {
        mPtr.reset();
        mRaw = nullptr;
    }
    const std::weak_ptr<T>& weak() const { return mPtr; }

private:
    template <class U>
    friend class Ref;
    std::weak_ptr<T> mPtr;
    T* mRaw = nullptr;  // what mPtr points at; read only while mPtr has not expired
};

template <class T, class U>
Ref<T> refCast(const Ref<U>& r) {
    return Ref<T>(std::dynamic_pointer_cast<T>(r.weak().lock()));
}

using ObjectRef = Ref<GameObject>;

}  // namespace engine
