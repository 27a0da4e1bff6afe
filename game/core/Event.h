// Event names, payloads and the handler bases of the event bus.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace game {

class BusLog;

// Event names are plain texts compared exactly; these are the ones the game knows.
struct EventName {
    static constexpr const char* None = "None";
    static constexpr const char* Test = "Test";
};

// The readable name of a C++ type, for failure descriptions.
std::string readableTypeName(const std::type_info& type);

// A reference to any object sent with an event; default-constructed it is "none".
class Payload {
public:
    Payload() = default;
    Payload(std::nullptr_t) {}
    template <class T>
    Payload(std::shared_ptr<T> object) : mObject(object) {
        // Throwing the pointer lets a catch clause do the derived-to-base conversion, so a
        // handler of a base class accepts every object of a class derived from it. A const
        // object converts as its own class too: handlers take a T* whatever the sender held.
        using Plain = std::remove_cv_t<T>;
        if (object) mThrowSelf = [raw = const_cast<Plain*>(object.get())] { throw raw; };
        if (object) mTypeName = readableTypeName(typeid(*object));
    }

    bool empty() const { return !mObject; }
    const void* address() const { return mObject.get(); }
    const std::string& typeName() const { return mTypeName; }

    // The object as a T (its own class or a public base of it); nullptr when there is none.
    // Throws std::invalid_argument when the object is not a T.
    template <class T>
    T* as() const {
        if (!mObject) return nullptr;
        try {
            mThrowSelf();
        } catch (T* t) {
            return t;
        } catch (...) {
        }
        throw std::invalid_argument("the payload, a " + mTypeName + ", is not a " +
                                    readableTypeName(typeid(T)));
    }

private:
    std::shared_ptr<const void> mObject;
    std::function<void()> mThrowSelf;
    std::string mTypeName;
};

// The failure of a handler sent the kind of event it does not take.
class NotImplementedError : public std::logic_error {
public:
    explicit NotImplementedError(const std::string& what)
        : std::logic_error("not implemented: " + what) {}
};

// The handler interface: one object per declared handler class, kept by the manager.
class IEvent {
public:
    virtual ~IEvent() = default;
    virtual void Handle() = 0;
    virtual void Handle(const Payload& a) = 0;

protected:
    // The log of the manager that holds this handler (lines are kept until one is attached).
    void info(std::string_view text) const;
    void warn(std::string_view text) const;

private:
    friend class EventManager;
    std::weak_ptr<BusLog> mLog;
};

// Handlers of events with a payload of type A; AEvent<> takes none.
template <class A = void>
class AEvent : public IEvent {
public:
    void Handle() final {
        throw NotImplementedError("this handler takes a payload; none was sent");
    }
    void Handle(const Payload& a) final { Run(a.as<A>()); }

protected:
    AEvent() = default;
    // `a` is nullptr when the payload was none; it is valid for the call only.
    virtual void Run(A* a) = 0;
};

template <>
class AEvent<void> : public IEvent {
public:
    void Handle() final { Run(); }
    void Handle(const Payload&) final {
        throw NotImplementedError("this handler takes no payload; one was sent");
    }

protected:
    AEvent() = default;
    virtual void Run() = 0;
};

// Base of event payloads; any object may serve, these are the game's.
class EventData {
public:
    virtual ~EventData() = default;
};

class RechargeEventData : public EventData {
public:
    std::string identifier;
};

}  // namespace game
