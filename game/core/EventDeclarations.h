// Handler declarations on classes and listener declarations on methods, collected in tables.
//
// C++ cannot scan a program's classes, so a class or method takes part by being declared here,
// once, at start-up (before the first manager is made for handlers, before Register for
// listeners). The rules of a declaration:
//   - it names exactly one event;
//   - a class has at most one handler declaration and a method at most one listener
//     declaration (a repeat is refused and ignored);
//   - it is not inherited: a class derived from a declared handler class is no handler, and a
//     derived class's own listener rows come first, then those of the bases it names with
//     `inherits`, less the private ones and less any method it declares again itself;
//   - a handler class is made through its public parameterless constructor (checked when the
//     declaration is compiled);
//   - a listener method takes at most one parameter (a `const Payload&`); a method with more is
//     recorded and then skipped by Register.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "game/core/Event.h"

namespace game {

class EventDelegate;
class EventOneParamDelegate;

// One row of the handler table.
struct HandlerDeclaration {
    std::string type;       // the event name
    std::string className;  // for log lines
    std::type_index cls = typeid(void);
    // A new object of the class; nullptr (the object made and dropped) when it is no IEvent.
    std::function<std::shared_ptr<IEvent>()> make;
};

class GEventAttribute {
public:
    explicit GEventAttribute(std::string type) : mType(std::move(type)) {}
    const std::string& Type() const { return mType; }

    // Declares class C as the handler of `type`; false (and nothing changes) when C already
    // has a declaration.
    template <class C>
    static bool declare(const std::string& className, const std::string& type) {
        static_assert(std::is_default_constructible_v<C>,
                      "a handler class needs a public parameterless constructor");
        HandlerDeclaration row;
        row.type = type;
        row.className = className;
        row.cls = typeid(C);
        row.make = []() -> std::shared_ptr<IEvent> {
            if constexpr (std::is_base_of_v<IEvent, C>) {
                return std::make_shared<C>();
            } else {
                C made;
                (void)made;
                return nullptr;
            }
        };
        return add(std::move(row));
    }

    // Every handler declaration in declaration order, the game's own first.
    static const std::vector<HandlerDeclaration>& table();

private:
    static bool add(HandlerDeclaration row);
    std::string mType;
};

// One row of the listener table: a method of one class declared for one event name.
struct ListenerDeclaration {
    std::type_index cls = typeid(void);
    std::string className;
    std::string methodName;
    std::string type;
    int paramCount = 0;
    bool isPrivate = false;
    // Calls the method on the object at `self` (the declaring class's own address).
    std::function<void(void* self)> call0;
    std::function<void(void* self, const Payload&)> call1;
};

enum class Visibility { Public, Private };

class GEventMethodAttribute {
public:
    explicit GEventMethodAttribute(std::string type) : mType(std::move(type)) {}
    const std::string& Type() const { return mType; }

    // Declares `method` of class C as a listener of `type`. Call it where the method is
    // accessible (a private method from inside its class); say Visibility::Private for one.
    template <auto method>
    static bool declare(const std::string& className, const std::string& methodName,
                        const std::string& type, Visibility visibility = Visibility::Public) {
        ListenerDeclaration row;
        row.className = className;
        row.methodName = methodName;
        row.type = type;
        row.isPrivate = visibility == Visibility::Private;
        bind(row, method);
        return add(std::move(row));
    }

    // Lets objects of Derived take the non-private listener rows of Base after their own.
    template <class Derived, class Base>
    static void inherits() {
        static_assert(std::is_base_of_v<Base, Derived>);
        addBase(typeid(Derived), typeid(Base), [](void* self) -> void* {
            return static_cast<Base*>(static_cast<Derived*>(self));
        });
    }

    // The rows that apply to an object of class `cls`, own rows first, each with the function
    // that turns the object's own address into the declaring class's address.
    struct Applicable {
        const ListenerDeclaration* row = nullptr;
        std::function<void*(void*)> toDeclaring;
    };
    static std::vector<Applicable> rowsFor(std::type_index cls);

private:
    template <class C>
    static void bind(ListenerDeclaration& row, void (C::*m)()) {
        row.cls = typeid(C);
        row.paramCount = 0;
        row.call0 = [m](void* self) { (static_cast<C*>(self)->*m)(); };
    }
    template <class C>
    static void bind(ListenerDeclaration& row, void (C::*m)(const Payload&)) {
        row.cls = typeid(C);
        row.paramCount = 1;
        row.call1 = [m](void* self, const Payload& a) { (static_cast<C*>(self)->*m)(a); };
    }
    // Any other signature: recorded with its parameter count so that Register can skip it.
    template <class C, class R, class... Args>
    static void bind(ListenerDeclaration& row, R (C::*)(Args...)) {
        row.cls = typeid(C);
        row.paramCount = static_cast<int>(sizeof...(Args));
        static_assert(sizeof...(Args) >= 2,
                      "a listener returns nothing and takes nothing or one const Payload&");
    }

    static bool add(ListenerDeclaration row);
    static void addBase(std::type_index derived, std::type_index base,
                        std::function<void*(void*)> toBase);
    std::string mType;
};

// Fills the game's own handler table (TestEvent for "Test"); runs once, before any other
// declaration is added and before the first manager is made.
void declareGameHandlers();

}  // namespace game
