// Pointer ids and last positions for every front end.
#include "engine/frontend/PointerTracker.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/KeyNames.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// Turns a platform's mouse, finger and key events into numbered pointer calls and key names on an
// InputSink. PointerTracker remembers which pointers are down and where each was last, and drops
// moves and lifts that have no matching press. It updates that state before it calls the sink.
// UiInput is the sink that looks the UiSystem up afresh for each call, so it holds no pointer to
// the module.
void UiInput::pointerDown(int id, const Vec2& p) {
    if (auto* ui = mEngine.findModule<UiSystem>()) ui->pointerDown(id, p);
}
void UiInput::pointerMove(int id, const Vec2& p) {
    if (auto* ui = mEngine.findModule<UiSystem>()) ui->pointerMove(id, p);
}
void UiInput::pointerUp(int id, const Vec2& p) {
    if (auto* ui = mEngine.findModule<UiSystem>()) ui->pointerUp(id, p);
}
void UiInput::keyDown(std::string_view k) {
    if (auto* ui = mEngine.findModule<UiSystem>()) ui->keyDown(k);
}
void UiInput::keyUp(std::string_view k) {
    if (auto* ui = mEngine.findModule<UiSystem>()) ui->keyUp(k);
}
void UiInput::typeText(std::string_view t) {
    if (auto* ui = mEngine.findModule<UiSystem>()) ui->typeText(t);
}

void PointerTracker::mouseDown(const Vec2& p) {
    // Kept even when the button already counts as down, so a repeated press sends nothing but
    // still moves the place where mouseLeft() would lift it.
    mMouseLast = p;
    if (mMouseDown) return;
    mMouseDown = true;
    mSink.pointerDown(kMousePointer, p);
}

void PointerTracker::mouseMove(const Vec2& p) {
    if (!mMouseDown) return;
    mMouseLast = p;
    mSink.pointerMove(kMousePointer, p);
}

void PointerTracker::mouseUp(const Vec2& p) {
    if (!mMouseDown) return;
    mMouseDown = false;
    mMouseLast = p;
    mSink.pointerUp(kMousePointer, p);
}

void PointerTracker::mouseLeft() {
    if (!mMouseDown) return;
    mMouseDown = false;
    mSink.pointerUp(kMousePointer, mMouseLast);
}

int PointerTracker::fingerPointer(std::int64_t finger, bool create) {
    if (auto it = mFingers.find(finger); it != mFingers.end()) return it->second.pointer;
    // -1 tells fingerMove and fingerUp that this finger has no press on record, and they then send
    // nothing.
    if (!create) return -1;
    // The smallest id not held by another finger, so a lone finger is always pointer 1.
    int id = 1;
    const auto taken = [&](int p) {
        return std::any_of(mFingers.begin(), mFingers.end(),
                           [&](const auto& f) { return f.second.pointer == p; });
    };
    while (taken(id)) ++id;
    // With fingers on pointers 1 and 2, lifting the first frees 1, and the next finger down gets 1
    // while the other keeps 2.
    mFingers[finger].pointer = id;
    return id;
}

void PointerTracker::fingerDown(std::int64_t finger, const Vec2& p) {
    const int id = fingerPointer(finger, true);
    mFingers[finger].last = p;
    mSink.pointerDown(id, p);
}

void PointerTracker::fingerMove(std::int64_t finger, const Vec2& p) {
    const int id = fingerPointer(finger, false);
    if (id < 0) return;
    mFingers[finger].last = p;
    mSink.pointerMove(id, p);
}

void PointerTracker::fingerUp(std::int64_t finger, const Vec2& p) {
    const int id = fingerPointer(finger, false);
    if (id < 0) return;
    // The id was read beforehand, since erasing the entry frees it for the next finger.
    mFingers.erase(finger);
    mSink.pointerUp(id, p);
}

void PointerTracker::keyDown(std::string_view name, bool repeat) {
    if (name.empty() || (repeat && !keys::repeats(name))) return;
    mSink.keyDown(name);
}

void PointerTracker::keyUp(std::string_view name) {
    if (!name.empty()) mSink.keyUp(name);
}

void PointerTracker::typeText(std::string_view utf8) {
    if (!utf8.empty()) mSink.typeText(utf8);
}

void PointerTracker::releaseAll() {
    mouseLeft();
    auto fingers = std::move(mFingers);
    // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly. The
    // loop below walks the local copy, which calls from the sink back into the tracker cannot
    // change.
    mFingers.clear();
    for (const auto& [f, s] : fingers) mSink.pointerUp(s.pointer, s.last);
}

}  // namespace engine
