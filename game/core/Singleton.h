// One lazily created instance per type, made only by Create.
#pragma once

#include <memory>

namespace game {

// A holder, not a function-local static, so that making the instance is one explicit call: the
// event manager's constructor is private and Create is the only place a manager is made.
template <class T>
class Singleton {
public:
    Singleton() = delete;

    // Makes a new T (its constructor may be private if T befriends Singleton<T>) and keeps it,
    // replacing whatever was kept. If construction throws, the kept instance stays.
    static void Create() {
        std::shared_ptr<T> made(new T());
        _instance = std::move(made);
    }
    // The kept instance, or nullptr; never creates one.
    static std::shared_ptr<T> Instance() { return _instance; }
    // Forgets the instance; whoever still holds it keeps using it.
    static void Destroy() { _instance.reset(); }

private:
    static inline std::shared_ptr<T> _instance;
};

}  // namespace game
