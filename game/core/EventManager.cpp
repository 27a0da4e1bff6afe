// Registration and delivery of the event bus.
#include "game/core/EventManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>

#include "engine/core/Engine.h"
#include "game/core/GameConfig.h"

namespace game {

// Delivers named events first to handler objects built from the declaration table, then to methods
// of registered objects. Init builds the handlers, registerObject adds listener records, and
// deliver walks copies of both lists so that callbacks may change the tables. Records are shared
// with those copies, and the mRemoved flag tells a running walk that a record has been withdrawn.
// The listener table is static, so it is shared by all managers and emptied whenever one runs
// Init. Failures are logged through BusLog, which holds lines until an engine log is attached.
std::map<std::string, EventManager::ListenerList, std::less<>> EventManager::listeners;
std::shared_ptr<EventManager> MyGame::eventManager;

std::string readableTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates the name with malloc, hence the free below; on failure the raw type
    // name is used instead.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && name) ? name : type.name();
    std::free(name);
    return out;
}

// --- BusLog ---------------------------------------------------------------------------------

void BusLog::attach(engine::Log* log) {
    mLog = log;
    if (!mLog) return;
    // Held lines go out in the order they were written, then are cleared so that a later attach
    // does not repeat them.
    for (const auto& line : mHeld) mLog->write(line.level, line.text);
    mHeld.clear();
}

void BusLog::detach(const engine::Log* log) {
    // The comparison matters when another engine's log has been attached since: the old engine's
    // teardown must not cut off the new log.
    if (mLog == log) mLog = nullptr;
}

// With no log attached, lines are held up to kMaxHeld; further ones are dropped, so the earliest
// survive.
void BusLog::write(engine::LogLevel level, std::string_view text) {
    if (mLog)
        mLog->write(level, text);
    else if (mHeld.size() < kMaxHeld)
        mHeld.push_back({level, std::string(text)});
}

void IEvent::info(std::string_view text) const {
    // The weak link means a handler that outlives the log writes nothing and does not keep the log
    // alive.
    if (auto log = mLog.lock()) log->write(engine::LogLevel::Info, text);
}

void IEvent::warn(std::string_view text) const {
    if (auto log = mLog.lock()) log->write(engine::LogLevel::Warning, text);
}

namespace {

// Lets every bus attached to an engine's log stop writing to it when that engine is torn down
// (the engine frees its modules before its log).
class BusLogLinks : public engine::EngineModule {
public:
    explicit BusLogLinks(engine::Log* log) : mLog(log) {}
    ~BusLogLinks() override {
        for (const auto& weak : mBuses)
            if (auto bus = weak.lock()) bus->detach(mLog);
    }
    void add(const std::shared_ptr<BusLog>& bus) {
        // MyGame::EventManager attaches on each call, so a bus already listed must not be added
        // again.
        for (const auto& weak : mBuses)
            if (weak.lock() == bus) return;
        mBuses.push_back(bus);
    }

private:
    engine::Log* mLog;
    std::vector<std::weak_ptr<BusLog>> mBuses;
};

}  // namespace

// --- EventListener --------------------------------------------------------------------------

bool EventListener::IsEqual(const EventListener& l, int paramNum) const {
    if (!(obj == l.obj) || type != l.type) return false;
    auto same = [](const auto& a, const auto& b) {
        // Two missing delegates count as equal and one missing as different; only when both exist
        // are they compared by value.
        if (!a || !b) return !a && !b;
        return *a == *b;
    };
    if (paramNum == 1) return same(funcOneParamDelegate, l.funcOneParamDelegate);
    if (paramNum == 0) return same(funcDelegate, l.funcDelegate);
    return false;
}

// --- EventManager ---------------------------------------------------------------------------

EventManager::EventManager() { Init(); }

void EventManager::attachLog(engine::Engine& engine) {
    auto* links = engine.findModule<BusLogLinks>();
    // One links module serves the whole engine, created on the first attach and reused afterwards.
    if (!links) links = &engine.addModule(std::make_unique<BusLogLinks>(&engine.log()));
    links->add(mLog);
    mLog->attach(&engine.log());
}

void EventManager::Init() {
    // A deliver in progress compares this number with the one it started with and stops calling
    // handlers that have been replaced.
    ++mGeneration;
    allEvents.clear();
    for (auto& [name, list] : listeners)
        for (auto& record : list) record->mRemoved = true;
    listeners.clear();
    for (const HandlerDeclaration& row : GEventAttribute::table()) {
        // A constructor that throws ends Init here and reaches whoever made the manager.
        std::shared_ptr<IEvent> handler = row.make();
        if (handler)
            RegisterEvent(row.type, std::move(handler), row.className);
        else
            mLog->write(engine::LogLevel::Error, row.className + " 没有继承IEvent");
    }
}

void EventManager::RegisterEvent(const std::string& eventType, std::shared_ptr<IEvent> e,
                                 const std::string& className) {
    auto& list = allEvents[eventType];
    // The same object is registered once per event name, though it may appear under several names.
    for (const auto& slot : list)
        if (slot.handler == e) return;
    e->mLog = mLog;
    list.push_back({std::move(e), className});
}

void EventManager::registerObject(const EventOwner& owner, void* self, std::type_index cls,
                                  std::function<bool()> live) {
    for (const auto& applicable : GEventMethodAttribute::rowsFor(cls)) {
        const ListenerDeclaration& row = *applicable.row;
        // Methods with more than one parameter have no callable bound, so they are skipped.
        if (row.paramCount > 1) continue;
        // The bound call casts this pointer to the declaring class, so it must be that class's
        // address and not simply self.
        void* target = applicable.toDeclaring(self);
        auto record = std::make_shared<EventListener>();
        record->obj = owner;
        record->type = row.type;
        record->mWho = row.className + "::" + row.methodName;
        record->mOwnerLive = live;
        if (row.paramCount == 0)
            record->funcDelegate = std::make_shared<EventDelegate>(
                owner, &row, [call = row.call0, target] { call(target); });
        else
            record->funcOneParamDelegate = std::make_shared<EventOneParamDelegate>(
                owner, &row, [call = row.call1, target](const Payload& a) { call(target, a); });
        auto& list = listeners[row.type];
        bool known = false;
        // Registering an object again adds nothing when owner, event name and delegate all match
        // an existing record.
        for (const auto& existing : list)
            if (existing->IsEqual(*record, row.paramCount)) known = true;
        if (!known) list.push_back(std::move(record));
    }
}

void EventManager::unregisterOwner(const EventOwner& owner) {
    for (auto& [name, list] : listeners) {
        std::erase_if(list, [&](const std::shared_ptr<EventListener>& record) {
            if (!(record->obj == owner)) return false;
            // Set before the record leaves the table, so a deliver already walking a copy skips
            // it.
            record->mRemoved = true;
            return true;
        });
    }
}

// The null pointer means no payload was sent. An empty Payload passed to the other overload still
// counts as one and reaches the one-parameter methods.
void EventManager::Send(const std::string& type) { deliver(type, nullptr); }

void EventManager::Send(const std::string& type, const Payload& a) { deliver(type, &a); }

void EventManager::fail(const std::string& type, const std::string& who, std::string_view what) {
    mLog->write(engine::LogLevel::Error,
                "event \"" + type + "\": " + who + " failed: " + std::string(what));
}

void EventManager::deliver(const std::string& type, const Payload* a) {
    // Copies: whatever a handler or listener does to the tables, this walk stays sound and
    // every handler it calls stays alive until it returns.
    const std::uint64_t generation = mGeneration;
    std::vector<HandlerSlot> handlers;
    if (auto it = allEvents.find(type); it != allEvents.end()) handlers = it->second;
    for (const auto& slot : handlers) {
        if (generation != mGeneration) break;  // Init replaced these handlers
        if (!slot.handler) continue;
        try {
            if (a)
                slot.handler->Handle(*a);
            else
                slot.handler->Handle();
        } catch (const std::exception& e) {
            fail(type, "handler " + slot.className, e.what());
        } catch (...) {
            fail(type, "handler " + slot.className, "unknown exception");
        }
    }

    // Copied only after the handlers have run, so a listener registered by a handler gets this
    // event, while one registered by a listener waits for the next Send.
    ListenerList records;
    if (auto it = listeners.find(type); it != listeners.end()) records = it->second;
    for (const auto& record : records) {
        if (record->mRemoved) continue;
        // Checked before the call because the record holds a raw target address that is unusable
        // once its owner is gone.
        if (!record->mOwnerLive()) {
            if (!record->mReportedGone) {
                // The flag limits the error to one line per record, however often the event is
                // sent.
                record->mReportedGone = true;
                mLog->write(engine::LogLevel::Error,
                            "event \"" + type + "\": listener " + record->mWho +
                                " skipped: its object is gone without Unregister");
            }
            continue;
        }
        const std::string who = "listener " + record->mWho;
        try {
            if (a) {
                if (!record->funcOneParamDelegate)
                    throw NotImplementedError("it takes no payload; one was sent");
                (*record->funcOneParamDelegate)(*a);
            } else {
                if (!record->funcDelegate)
                    throw NotImplementedError("it takes a payload; none was sent");
                (*record->funcDelegate)();
            }
        } catch (const std::exception& e) {
            // The exception ends here, so one failing listener does not keep the event from the
            // rest.
            fail(type, who, e.what());
        } catch (...) {
            fail(type, who, "unknown exception");
        }
    }
}

size_t EventManager::handlerCount(const std::string& type) const {
    auto it = allEvents.find(type);
    return it == allEvents.end() ? 0 : it->second.size();
}

size_t EventManager::listenerCount(const std::string& type) const {
    auto it = listeners.find(type);
    return it == listeners.end() ? 0 : it->second.size();
}

// Not the same as a count above zero: unregisterOwner empties a list but leaves its entry, so this
// can be true while listenerCount gives 0.
bool EventManager::hasListenerList(const std::string& type) const {
    return listeners.find(type) != listeners.end();
}

std::shared_ptr<EventManager> MyGame::EventManager(engine::Engine& engine) {
    if (!eventManager) {
        Singleton<game::EventManager>::Create();
        eventManager = Singleton<game::EventManager>::Instance();
    }
    // Runs on every call, not just the first, so the shared manager writes to the log of the
    // engine that asked last.
    eventManager->attachLog(engine);
    return eventManager;
}

}  // namespace game
