// The event bus: handler objects per event name, listener records of registered objects.
//
// Send walks a snapshot of each list, so a handler or listener may Register, Unregister or
// Init while it runs: records removed meanwhile are skipped, records added meanwhile wait for
// the next Send, and handler objects stay alive until the walk is over. After an Init during
// the walk the old handler objects are no longer called. A listener whose owner is gone (freed,
// or an engine component already destroyed) is skipped with one error line instead of being
// called.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "game/core/Event.h"
#include "game/core/EventDeclarations.h"
#include "game/core/Singleton.h"

namespace engine {
class Engine;
}

namespace game {

// Where the bus writes its lines: an engine's log once one is attached; until then the lines
// are kept (up to a limit) and written when it comes.
class BusLog {
public:
    void attach(engine::Log* log);
    void detach(const engine::Log* log);  // only if it is the attached one
    void write(engine::LogLevel level, std::string_view text);

private:
    static constexpr size_t kMaxHeld = 256;
    engine::Log* mLog = nullptr;
    std::vector<engine::LogLine> mHeld;
};

// Who registered: a weak reference (the bus keeps nothing alive) and the object's address,
// which tells apart objects that share one owner.
struct EventOwner {
    std::weak_ptr<void> ref;
    const void* address = nullptr;
    bool operator==(const EventOwner& o) const {
        return address == o.address && !ref.owner_before(o.ref) && !o.ref.owner_before(ref);
    }
};

// A callable bound to one object and one of its methods. Two are equal when bound to the same
// object and the same method.
class EventDelegate {
public:
    EventDelegate(EventOwner owner, const void* method, std::function<void()> call)
        : mOwner(std::move(owner)), mMethod(method), mCall(std::move(call)) {}
    void operator()() const { mCall(); }
    bool operator==(const EventDelegate& o) const {
        return mOwner == o.mOwner && mMethod == o.mMethod;
    }

private:
    EventOwner mOwner;
    const void* mMethod = nullptr;
    std::function<void()> mCall;
};

class EventOneParamDelegate {
public:
    EventOneParamDelegate(EventOwner owner, const void* method,
                          std::function<void(const Payload&)> call)
        : mOwner(std::move(owner)), mMethod(method), mCall(std::move(call)) {}
    void operator()(const Payload& eventData) const { mCall(eventData); }
    bool operator==(const EventOneParamDelegate& o) const {
        return mOwner == o.mOwner && mMethod == o.mMethod;
    }

private:
    EventOwner mOwner;
    const void* mMethod = nullptr;
    std::function<void(const Payload&)> mCall;
};

// One listener record.
class EventListener {
public:
    EventOwner obj;  // the registered object (not kept alive by the record)
    std::string type;
    std::shared_ptr<EventDelegate> funcDelegate;
    std::shared_ptr<EventOneParamDelegate> funcOneParamDelegate;

    // Same owner, same event name, and equal handlers of the kind `paramNum` (0 or 1) names.
    bool IsEqual(const EventListener& l, int paramNum) const;

private:
    friend class EventManager;
    std::string mWho;                  // "Class::method", for log lines
    std::function<bool()> mOwnerLive;  // false once the owner is freed or destroyed
    bool mRemoved = false;
    bool mReportedGone = false;
};

class EventManager {
public:
    // Clears this manager's handlers and every manager's listener records, then makes one new
    // object of each declared handler class.
    void Init();
    // Adds a record per declared listener method of obj's class (see EventDeclarations.h).
    template <class T>
    void Register(const std::shared_ptr<T>& obj) {
        if (!obj) return;
        registerObject(ownerOf(obj), mostDerived(obj), dynamicType(*obj), liveness(obj));
    }
    // Removes every record owned by obj from every list; the lists themselves stay.
    template <class T>
    void Unregister(const std::shared_ptr<T>& obj) {
        if (obj) unregisterOwner(ownerOf(obj));
    }
    void Send(const std::string& type);
    void Send(const std::string& type, const Payload& a);

    // Points the bus's lines at this engine's log, until that engine goes.
    void attachLog(engine::Engine& engine);

    // What the tables hold, for tests and diagnostics.
    size_t handlerCount(const std::string& type) const;
    size_t listenerCount(const std::string& type) const;
    bool hasListenerList(const std::string& type) const;

private:
    friend class Singleton<EventManager>;
    EventManager();

    struct HandlerSlot {
        std::shared_ptr<IEvent> handler;
        std::string className;
    };
    using ListenerList = std::vector<std::shared_ptr<EventListener>>;

    void RegisterEvent(const std::string& eventType, std::shared_ptr<IEvent> e,
                       const std::string& className);
    void registerObject(const EventOwner& owner, void* self, std::type_index cls,
                        std::function<bool()> live);
    void unregisterOwner(const EventOwner& owner);
    void deliver(const std::string& type, const Payload* a);
    void fail(const std::string& type, const std::string& who, std::string_view what);

    template <class T>
    static EventOwner ownerOf(const std::shared_ptr<T>& obj) {
        return {std::weak_ptr<void>(std::shared_ptr<void>(obj, mostDerived(obj))),
                mostDerived(obj)};
    }
    template <class T>
    static void* mostDerived(const std::shared_ptr<T>& obj) {
        using Plain = std::remove_cv_t<T>;
        auto* p = const_cast<Plain*>(obj.get());
        if constexpr (std::is_polymorphic_v<Plain>)
            return dynamic_cast<void*>(p);
        else
            return p;
    }
    template <class T>
    static std::type_index dynamicType(const T& obj) {
        return typeid(obj);
    }
    template <class T>
    static std::function<bool()> liveness(const std::shared_ptr<T>& obj) {
        std::weak_ptr<T> weak = obj;
        if constexpr (std::is_base_of_v<engine::Component, T>)
            return [weak] {
                auto s = weak.lock();
                return s && engine::isAlive(s.get());
            };
        else
            return [weak] { return !weak.expired(); };
    }

    std::map<std::string, std::vector<HandlerSlot>, std::less<>> allEvents;
    std::shared_ptr<BusLog> mLog = std::make_shared<BusLog>();
    std::uint64_t mGeneration = 0;  // counts Init runs, so a walk sees that it was replaced

    // Program-wide: one table shared by every manager.
    static std::map<std::string, ListenerList, std::less<>> listeners;
};

}  // namespace game
