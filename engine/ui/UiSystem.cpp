// Queued pointer, key and text input, and its delivery to the widget under the pointer.
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/ModuleHooks.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {

// The cast to unsigned char matters because tolower is undefined for negative values, which bytes
// above 127 become where char is signed.
std::string lowerCase(std::string_view key) {
    std::string s(key);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Bits, so one byte can hold both. kWidget makes the object itself an element; kRect also makes
// everything below it one.
enum Role : std::uint8_t { kRect = 1, kWidget = 2 };

// Whether a component on an element makes the element catch pointers.
bool catchesPointer(const Component& c) {
    if (!c.isActiveAndEnabled()) return false;
    // A Graphic is decided by its flag alone; the tests below are not reached for it.
    if (auto* g = dynamic_cast<const Graphic*>(&c)) return g->raycastTarget;
    return dynamic_cast<const PointerSurface*>(&c) || dynamic_cast<const PointerHandler*>(&c);
}

bool takesPointer(const GameObject& o) {
    for (const auto& c : o.components())
        if (catchesPointer(*c)) return true;
    return false;
}

// Returns Refs and not pointers because a press keeps this list until its release, and a handler
// may be destroyed in between.
std::vector<Ref<Behaviour>> handlersOn(const GameObject& o) {
    std::vector<Ref<Behaviour>> out;
    for (const auto& c : o.components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (b && dynamic_cast<PointerHandler*>(b) && b->isActiveAndEnabled())
            out.push_back(b->ref<Behaviour>());
    }
    return out;
}

// Runs `call` on each handler of `handlers` that is still there and enabled when its turn comes.
// A handler that throws is logged by the engine and the others still hear the event.
template <class Call>
void sendTo(const std::vector<Ref<Behaviour>>& handlers, Call&& call) {
    for (const auto& h : handlers) {
        Behaviour* b = h.get();
        if (!b || !b->isActiveAndEnabled()) continue;
        if (auto* p = dynamic_cast<PointerHandler*>(b))
            ModuleHooks::guarded(b->engine(), *b, "pointer handler", [&] { call(*p); });
    }
}

}  // namespace

// ---------------------------------------------------------------- queueing

void UiSystem::enqueue(Queued q, bool heard) {
    // The cast below relies on both enums listing their kinds in the same order. Comparing the
    // last one catches a kind added to only one of them.
    static_assert(int(InputNote::Text) == int(Queued::Text), "note kinds follow the queue's");
    // The listener must run before the move below, which empties q.text.
    if (heard && mListener)
        mListener({static_cast<InputNote::Kind>(q.kind), q.pointer, q.position, q.text});
    mQueue.push_back(std::move(q));
}

void UiSystem::pointerDown(int pointerId, const Vec2& position) {
    enqueue({Queued::Down, pointerId, position, {}});
}
void UiSystem::pointerMove(int pointerId, const Vec2& position) {
    enqueue({Queued::Move, pointerId, position, {}});
}
void UiSystem::pointerUp(int pointerId, const Vec2& position) {
    enqueue({Queued::Up, pointerId, position, {}});
}
void UiSystem::keyDown(std::string_view key) {
    enqueue({Queued::KeyDown, 0, Vec2(0.0f), lowerCase(key)});
}
void UiSystem::keyUp(std::string_view key) {
    enqueue({Queued::KeyUp, 0, Vec2(0.0f), lowerCase(key)});
}
void UiSystem::typeText(std::string_view utf8) {
    if (!utf8.empty()) enqueue({Queued::Text, 0, Vec2(0.0f), std::string(utf8)});
}

bool UiSystem::click(std::string_view name) {
    GameObject* o = findButtonObject(name);
    Button* button = o ? o->getComponent<Button>() : nullptr;
    if (!button || !button->interactable || !button->isActiveAndEnabled()) return false;
    // The centre is fixed now, but the queued press looks up its handlers again when it is
    // delivered, so an element that moves over the button before then receives it instead.
    const Vec2 centre = elementRect(*o).center();
    // Only a press that would reach this button counts: one covered by another element is not.
    const auto handlers = handlersAt(centre);
    const bool reaches = std::any_of(handlers.begin(), handlers.end(),
                                     [&](const Ref<Behaviour>& h) { return h.get() == button; });
    if (!reaches) return false;
    // The listener gets the button's name here, and both calls below pass false so that it does
    // not hear the same click again as a press.
    if (mListener) mListener({InputNote::Click, kClickPointer, centre, std::string(name)});
    enqueue({Queued::Down, kClickPointer, centre, {}}, false);
    enqueue({Queued::Up, kClickPointer, centre, {}}, false);
    return true;
}

// ---------------------------------------------------------------- queries

std::uint8_t UiSystem::roleOf(const Component& c) const {
    // typeid on a reference yields the object's actual class. The role depends on that class
    // alone, never on the component's state, so a kept entry needs no refresh.
    const std::type_info* type = &typeid(c);
    if (auto it = mRoles.find(type); it != mRoles.end()) return it->second;
    std::uint8_t role = 0;
    if (dynamic_cast<const RectTransform*>(&c)) role |= kRect | kWidget;
    if (dynamic_cast<const Graphic*>(&c) || dynamic_cast<const PointerSurface*>(&c) ||
        dynamic_cast<const Button*>(&c) || dynamic_cast<const InputField*>(&c))
        role |= kWidget;
    mRoles.emplace(type, role);
    return role;
}

// Disabled widgets still count, so enabling or disabling one does not alter the draw order. Code
// that needs an enabled component checks that itself.
bool UiSystem::isElement(const GameObject& o) const {
    for (const auto& c : o.components())
        if (!c->isDestroyed() && (roleOf(*c) & kWidget)) return true;
    return false;
}

bool UiSystem::hasRect(const GameObject& o) const {
    for (const auto& c : o.components())
        if (!c->isDestroyed() && (roleOf(*c) & kRect)) return true;
    return false;
}

void UiSystem::onComponentAttached(GameObject& o, Component& c) {
    if (!(roleOf(c) & kWidget)) return;
    // An object's components come one after another: most repeats are the last one.
    if (!mWidgetObjects.empty() && mWidgetObjects.back().get() == &o) return;
    mWidgetObjects.push_back(o.ref());
}

const std::vector<GameObject*>& UiSystem::interfaceInDrawOrder() const {
    if (mDrawOrderKept && mDrawOrderVersion == mEngine.hierarchyVersion()) return mDrawOrder;
    if (!mWidgetsSeeded) {
        auto seed = [&](auto&& self, GameObject& o) -> void {
            for (const auto& c : o.components())
                if (roleOf(*c) & kWidget) {
                    mWidgetObjects.push_back(o.ref());
                    break;
                }
            for (GameObject* child : o.children()) self(self, *child);
        };
        for (const SceneRecord& s : mEngine.scenes())
            for (GameObject* root : s.roots) seed(seed, *root);
        mWidgetsSeeded = true;
    }
    // The objects with widgets still there, each once, and every object above them: the walk
    // below goes down only these, and all the way down under a rectangle. What it leaves out
    // holds no element and no rectangle, so it would have added nothing.
    mOnPath.clear();
    std::vector<ObjectRef> still;
    std::unordered_set<const GameObject*> kept;
    for (const ObjectRef& ref : mWidgetObjects) {
        GameObject* o = ref.get();
        if (!o || !kept.insert(o).second) continue;
        still.push_back(ref);
        for (const GameObject* up = o; up && mOnPath.insert(up).second; up = up->parent()) {
        }
    }
    mWidgetObjects.swap(still);
    mDrawOrder.clear();
    auto walk = [&](auto&& self, GameObject& o, bool underRect) -> void {
        if (o.isDestroyed() || !o.activeSelf()) return;
        if (underRect || isElement(o)) mDrawOrder.push_back(&o);
        const bool below = underRect || hasRect(o);
        for (GameObject* c : o.children())
            if (below || mOnPath.count(c)) self(self, *c, below);
    };
    for (const SceneRecord& s : mEngine.scenes())
        for (GameObject* root : s.roots)
            if (mOnPath.count(root)) walk(walk, *root, false);
    mDrawOrderVersion = mEngine.hierarchyVersion();
    mDrawOrderKept = true;
    return mDrawOrder;
}

bool UiSystem::keyHeld(std::string_view key) const { return mHeld.count(lowerCase(key)) > 0; }

bool UiSystem::keyWentDown(std::string_view key) const {
    return mWentDown.count(lowerCase(key)) > 0;
}

GameObject* UiSystem::elementAt(const Vec2& position) const {
    const auto& order = interfaceInDrawOrder();
    // Walked from the back because the last drawn is on top, so the first hit is the one the user
    // sees.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (takesPointer(**it) && elementRect(**it).contains(position)) return *it;
    return nullptr;
}

InputField* UiSystem::focusedField() const {
    const auto& order = interfaceInDrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (auto* f = (*it)->getComponent<InputField>();
            f && f->focused() && f->isActiveAndEnabled())
            return f;
    return nullptr;
}

std::vector<int> UiSystem::pointersDown() const {
    std::vector<int> out;
    // Presses that reached no handler are listed too, in ascending order of id.
    for (const auto& [id, press] : mPresses) out.push_back(id);
    return out;
}

// Only the topmost element and its ancestors are asked. If none has a handler the result is empty,
// and the press does not fall through to elements underneath.
std::vector<Ref<Behaviour>> UiSystem::handlersAt(const Vec2& position) const {
    for (const GameObject* o = elementAt(position); o; o = o->parent()) {
        auto found = handlersOn(*o);
        if (!found.empty()) return found;
    }
    return {};
}

GameObject* UiSystem::findButtonObject(std::string_view name) const {
    const auto& order = interfaceInDrawOrder();
    // Of several buttons with the same name the topmost is returned, whether or not it is
    // interactable; click() tests that afterwards.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if ((*it)->name() == name && (*it)->getComponent<Button>()) return *it;
    return nullptr;
}

// ---------------------------------------------------------------- delivery

void UiSystem::onInput(Engine&) {
    // Keys count as gone down for one input step only, so the set is emptied before this frame's
    // events are delivered.
    mWentDown.clear();
    // Input queued by the handlers themselves waits for the next frame.
    auto queue = std::move(mQueue);
    // A moved-from vector has no guaranteed content, so it is cleared before handlers can queue
    // into it.
    mQueue.clear();
    for (const Queued& q : queue) deliver(q);
}

void UiSystem::deliver(const Queued& q) {
    switch (q.kind) {
        case Queued::Down: deliverDown(q.pointer, q.position); break;
        case Queued::Move: deliverMove(q.pointer, q.position); break;
        case Queued::Up: deliverUp(q.pointer, q.position); break;
        case Queued::KeyDown:
            // A key typed into a focused field is the field's alone: it is never a held key,
            // so letters being typed cannot also set off key shortcuts.
            if (InputField* f = focusedField()) {
                // Held keys repeat, and each repeat removes one more character.
                if (q.text == "backspace") f->backspace();
                // Leaves the case for every key while a field has focus, not just backspace.
                break;
            }
            // insert reports false for a key already held, so a repeating "r" counts as going down
            // once until its release.
            if (mHeld.insert(q.text).second) mWentDown.insert(q.text);
            break;
        // Done even while a field has focus, so a key held since before the focus is still
        // released. It stays in mWentDown, so a tap within one frame is not lost.
        case Queued::KeyUp: mHeld.erase(q.text); break;
        case Queued::Text:
            if (InputField* f = focusedField()) f->typeText(q.text);
            break;
    }
}

void UiSystem::deliverDown(int pointer, const Vec2& position) {
    // A pointer that goes down again without having come up is released first.
    if (auto it = mPresses.find(pointer); it != mPresses.end()) {
        const Vec2 last = it->second.last;  // a copy: the release erases the press
        deliverUp(pointer, last);
    }

    Press press;
    press.handlers = handlersAt(position);
    press.pressPosition = position;
    press.last = position;
    // Copied, not moved, because the handlers in the local press are still needed below. It is
    // stored even when nothing was hit, so the pointer counts as down.
    mPresses[pointer] = press;

    // Pressing anywhere else takes the focus away from a field being typed into.
    for (GameObject* o : interfaceInDrawOrder()) {
        auto* f = o->getComponent<InputField>();
        if (!f || !f->focused()) continue;
        const bool pressed = std::any_of(press.handlers.begin(), press.handlers.end(),
                                         [&](const Ref<Behaviour>& h) { return h.get() == f; });
        if (!pressed) f->blur();
    }

    const PointerEvent e{pointer, position, position, Vec2(0.0f)};
    sendTo(press.handlers, [&](PointerHandler& h) { h.onPointerDown(e); });
}

void UiSystem::deliverMove(int pointer, const Vec2& position) {
    auto it = mPresses.find(pointer);
    // Without a press there is nothing to drag, so plain hovering is dropped, as is a move to the
    // same spot.
    if (it == mPresses.end() || it->second.last == position) return;
    // Built before last is updated, or the movement would be zero. Down at x 100, then moves to
    // 110 and 125, gives steps of 10 and 15, both with the press position at 100.
    const PointerEvent e{pointer, position, it->second.pressPosition, position - it->second.last};
    it->second.last = position;
    const auto handlers = it->second.handlers;
    sendTo(handlers, [&](PointerHandler& h) { h.onPointerDrag(e); });
}

void UiSystem::deliverUp(int pointer, const Vec2& position) {
    auto it = mPresses.find(pointer);
    if (it == mPresses.end()) return;
    const Press press = std::move(it->second);
    // Erased before the handlers run, so to them the pointer is already up. A second up for the
    // same id finds no press and is ignored.
    mPresses.erase(it);
    const PointerEvent e{pointer, position, press.pressPosition, position - press.last};
    sendTo(press.handlers, [&](PointerHandler& h) { h.onPointerUp(e); });
}

}  // namespace engine
