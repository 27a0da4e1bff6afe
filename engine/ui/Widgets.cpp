// Behaviour of the widgets themselves: fill clamping, text entry and button presses.
#include "engine/ui/Widgets.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Utf8.h"

namespace engine {

// ---------------------------------------------------------------- Image

namespace {
// Keeps widget state consistent as content loads and input arrives. Changes to a field's text end
// in showText, which copies them to the linked Text, while a button arms on pointer down and runs
// its named operation on a matching up. Disabling a widget drops its focus or armed press.
float clampFill(float f) { return std::isnan(f) ? 0.0f : clampf(f, 0.0f, 1.0f); }
}  // namespace

void Image::setFillAmount(float f) { fillAmount = clampFill(f); }

// Loading can set the field without the setter, so the same clamp runs here; NaN becomes 0.
void Image::onCreate() { fillAmount = clampFill(fillAmount); }

// ---------------------------------------------------------------- InputField

void InputField::focus() { mFocused = true; }

void InputField::blur() { mFocused = false; }

int InputField::length() const { return utf8::count(text); }

void InputField::typeText(const std::string& typed) {
    int chars = length();
    for (std::size_t i = 0; i < typed.size();) {
        const utf8::Step s = utf8::decodeAt(typed, i);
        // Malformed input is dropped, one replacement mark's worth at a time.
        const bool control = s.codePoint < 0x20u || s.codePoint == 0x7Fu;
        if (s.valid && !control && (!accepts || accepts(s.codePoint))) {
            // With a limit of 3 and "ab" present, typing "cde" appends only "c". Rejected
            // characters never reach this check, so they use up none of the limit.
            if (characterLimit > 0 && chars >= characterLimit) break;
            text.append(typed, i, s.length);
            ++chars;
        }
        // Skipped input advances too; the loop ends only if each step has a length above zero.
        i += s.length;
    }
    showText();
}

void InputField::backspace() {
    text = utf8::dropLast(text);
    showText();
}

void InputField::setText(std::string t) {
    text = std::move(t);
    showText();
}

void InputField::showText() {
    // Without a linked Text the field still keeps its own text.
    if (Text* shown = textComponent.get()) shown->text = text;
}

void InputField::onPointerDown(const PointerEvent&) { focus(); }

void InputField::onCreate() { showText(); }

void InputField::onDisable() { blur(); }

// ---------------------------------------------------------------- Button

void Button::press() {
    const std::string& who = gameObject().name();
    Behaviour* t = target.get();
    if (!t) {
        log().error("button \"" + who + "\" has no target for operation \"" + operation + "\"");
        return;
    }
    // Operations are found by the target's registered type, so an unregistered type falls through
    // to the error below.
    const TypeInfo* type = engine().types().typeOf(*t);
    if (type) {
        if (auto op = type->operations.find(operation); op != type->operations.end()) {
            op->second(*t);
            return;
        }
    }
    const std::string typeName = type ? type->name : std::string("an unregistered type");
    log().error("button \"" + who + "\": no operation \"" + operation + "\" on " + typeName +
                " of \"" + t->gameObject().name() + "\"");
}

// A down while not interactable leaves it unarmed, so enabling it before the up runs nothing.
void Button::onPointerDown(const PointerEvent&) { mPressed = interactable; }

void Button::onPointerUp(const PointerEvent& e) {
    const bool wasPressed = mPressed;
    // Cleared before press(), so the operation already sees isPressed() as false.
    mPressed = false;
    // A press counts only when the finger comes up over the button it went down on.
    if (wasPressed && interactable && elementRect(gameObject()).contains(e.position)) press();
}

void Button::onDisable() { mPressed = false; }

}  // namespace engine
