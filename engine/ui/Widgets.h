// Interface widgets laid out in a 1080 x 1920 reference screen (origin top left, y down).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Sprite;

inline constexpr float kReferenceWidth = 1080.0f;
inline constexpr float kReferenceHeight = 1920.0f;

struct Rect {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;  // reference pixels, top left corner
    bool contains(const Vec2& p) const {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

// The full reference screen of 9:16.
inline constexpr Rect kScreenRect{0.0f, 0.0f, kReferenceWidth, kReferenceHeight};
class Engine;
// The whole screen as the interface lays it out now: 1080 wide, 1920 or (on a taller screen)
// more tall.
Rect screenRect(const Engine& engine);

// Placement of an interface element inside its parent element (or the screen).
class RectTransform : public Component {
public:
    static constexpr const char* kTypeName = "RectTransform";
    Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent, (0,0) = top left
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f};  // pivot offset from the anchor point, pixels, y down
    Vec2 sizeDelta{100.0f, 100.0f};
    // The element's rectangle on the reference screen, with the local scales of it and its
    // parent elements applied about their pivots.
    Rect screenRect() const;
};

// The rectangle of `object` on the reference screen: its RectTransform's, or, for an object
// without one, the rectangle of its parent element (the full screen at the top).
Rect elementRect(const GameObject& object);

struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0.0f};       // reference pixels
    Vec2 pressPosition{0.0f};  // where this pointer went down
    Vec2 delta{0.0f};          // since the previous event of this pointer
};

// Implemented by behaviours that want pointer events on their element.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerDrag(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
};

class Graphic : public Behaviour {
public:
    Vec4 color{1.0f};
    bool raycastTarget = true;  // takes pointer input
};

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

class Text : public Graphic {
public:
    static constexpr const char* kTypeName = "Text";
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 40.0f;  // reference pixels
    int alignment = static_cast<int>(TextAlign::Center);
    bool bold = false;
    // A ring of this many reference pixels round every letter, so the text reads over any
    // background; 0 for none (light bold text then gets its soft drop shadow).
    float outline = 0.0f;
    Vec4 outlineColor{0.05f, 0.07f, 0.14f, 1.0f};
};

class Image : public Graphic {
public:
    static constexpr const char* kTypeName = "Image";
    std::shared_ptr<Sprite> sprite;
    bool filled = false;      // draws only fillAmount of its width, from the left
    float fillAmount = 1.0f;  // kept within 0..1 by setFillAmount and at load
    float cornerRadius = 0.0f;
    void setFillAmount(float f);
    void onCreate() override;  // clamps a loaded fillAmount
};

class InputField : public Behaviour, public PointerHandler {
public:
    static constexpr const char* kTypeName = "InputField";
    std::string text;
    int characterLimit = 0;  // 0: no limit; counted in characters, not bytes
    std::string placeholder;
    Ref<Text> textComponent;
    // When set, typing keeps only the characters it accepts (as it drops controls).
    bool (*accepts)(char32_t) = nullptr;

    bool focused() const { return mFocused; }
    void focus();
    void blur();
    void setText(std::string t);             // replaces the text (not cut to the limit)
    void typeText(const std::string& utf8);  // appends within the limit
    void backspace();                        // removes the last character drawn
    int length() const;                      // in characters drawn (see utf8::decode)
    void onPointerDown(const PointerEvent&) override;
    void onCreate() override;  // shows the loaded text
    void onDisable() override;

private:
    void showText();

    bool mFocused = false;
};

// A press on the element (down and up inside it) calls `operation` on `target`.
class Button : public Behaviour, public PointerHandler {
public:
    static constexpr const char* kTypeName = "Button";
    Ref<Behaviour> target;
    std::string operation;
    bool interactable = true;

    void press();  // runs the bound operation now
    bool isPressed() const { return mPressed; }
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onDisable() override;

private:
    bool mPressed = false;
};

// A full-screen (or any) surface that takes pointer input for the behaviours beside it.
class PointerSurface : public Behaviour {
public:
    static constexpr const char* kTypeName = "PointerSurface";
};

}  // namespace engine
