// The program-wide tables of handler and listener declarations.
#include "game/core/EventDeclarations.h"

#include <algorithm>
#include <deque>
#include <map>

#include "game/core/TestEvent.h"

namespace game {

namespace {

// Holds the declaration tables that the event manager reads: handler rows, listener rows and links
// from a class to its bases. Each table is a function-local static, built on first use, so
// declarations made during static initialisation in other source files find it ready. Adding
// refuses repeats, and rowsFor combines listener rows and base links into the list that applies to
// one object.
std::vector<HandlerDeclaration>& handlerRows() {
    static std::vector<HandlerDeclaration> rows;
    return rows;
}

// A deque: rows never move, because a row's address is the identity of its method.
std::deque<ListenerDeclaration>& listenerRows() {
    static std::deque<ListenerDeclaration> rows;
    return rows;
}

// toBase converts an address because a base subobject need not start where the derived object
// does.
struct BaseLink {
    std::type_index base;
    std::function<void*(void*)> toBase;
};

std::map<std::type_index, std::vector<BaseLink>>& baseLinks() {
    static std::map<std::type_index, std::vector<BaseLink>> links;
    return links;
}

bool addHandlerRow(HandlerDeclaration row) {
    auto& rows = handlerRows();
    // The class alone is the key, so a second row for it is refused even under another event name.
    if (std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.cls == row.cls; }))
        return false;
    rows.push_back(std::move(row));
    return true;
}

}  // namespace

void declareGameHandlers() {
    // The static initialiser runs once. It calls addHandlerRow directly because
    // GEventAttribute::add would call back into this function while the static is still being
    // initialised.
    static const bool declared = addHandlerRow([] {
        HandlerDeclaration row;
        row.type = EventName::Test;
        row.className = "TestEvent";
        row.cls = typeid(TestEvent);
        row.make = [] { return std::make_shared<TestEvent>(); };
        return row;
    }());
    (void)declared;
}

const std::vector<HandlerDeclaration>& GEventAttribute::table() {
    declareGameHandlers();
    return handlerRows();
}

bool GEventAttribute::add(HandlerDeclaration row) {
    declareGameHandlers();
    return addHandlerRow(std::move(row));
}

bool GEventMethodAttribute::add(ListenerDeclaration row) {
    auto& rows = listenerRows();
    for (const auto& r : rows)
        if (r.cls == row.cls && r.methodName == row.methodName) return false;
    rows.push_back(std::move(row));
    return true;
}

void GEventMethodAttribute::addBase(std::type_index derived, std::type_index base,
                                    std::function<void*(void*)> toBase) {
    auto& links = baseLinks()[derived];
    for (const auto& l : links)
        if (l.base == base) return;
    links.push_back({base, std::move(toBase)});
}

std::vector<GEventMethodAttribute::Applicable> GEventMethodAttribute::rowsFor(std::type_index cls) {
    std::vector<Applicable> out;
    std::vector<std::string> seenMethods;
    auto identity = [](void* p) { return p; };
    // Own rows (any visibility), then each named base's non-private rows, depth first, each
    // method name taken once: the nearest declaration hides the ones above it.
    std::function<void(std::type_index, std::function<void*(void*)>, bool)> walk =
        [&](std::type_index c, std::function<void*(void*)> toC, bool own) {
            std::vector<std::string> here;
            for (const auto& r : listenerRows()) {
                if (r.cls != c) continue;
                if (std::find(seenMethods.begin(), seenMethods.end(), r.methodName) !=
                    seenMethods.end())
                    continue;
                // Noted before the private test, so a base's private method yields no row yet
                // still hides a method of that name further up.
                here.push_back(r.methodName);
                if (!own && r.isPrivate) continue;
                out.push_back({&r, toC});
            }
            seenMethods.insert(seenMethods.end(), here.begin(), here.end());
            auto it = baseLinks().find(c);
            if (it == baseLinks().end()) return;
            for (const auto& link : it->second) {
                // Chains the conversions, first from the object to class c and then to its base,
                // so each row gets the address its method expects.
                auto up = [toC, toBase = link.toBase](void* p) { return toBase(toC(p)); };
                walk(link.base, up, false);
            }
        };
    walk(cls, identity, true);
    return out;
}

}  // namespace game
