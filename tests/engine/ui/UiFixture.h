// A headless engine with the interface modules, and helpers to build interface elements.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

namespace uitest {

using namespace engine;

// Records the pointer events it receives as "down@x,y", "drag@x,y", "up@x,y".
struct Recorder : Behaviour, PointerHandler {
    std::vector<std::string> events;
    std::vector<PointerEvent> raw;
    static std::string at(const char* what, const PointerEvent& e) {
        return std::string(what) + "@" + std::to_string(static_cast<int>(e.position.x)) + "," +
               std::to_string(static_cast<int>(e.position.y));
    }
    void onPointerDown(const PointerEvent& e) override { add("down", e); }
    void onPointerDrag(const PointerEvent& e) override { add("drag", e); }
    void onPointerUp(const PointerEvent& e) override { add("up", e); }
    void add(const char* what, const PointerEvent& e) {
        events.push_back(at(what, e));
        raw.push_back(e);
    }
};

class UiWorld {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    UiWorld() : engine(options()) {
        ui = &engine.addModule(std::make_unique<UiSystem>(engine));
        tweens = &engine.addModule(std::make_unique<Tweens>());
    }

    // An element at (x, y) with size (w, h) on the reference screen, under `parent` if given
    // (then x, y are relative to the parent's top left corner).
    GameObject& element(const std::string& name, const Rect& r, GameObject* parent = nullptr) {
        GameObject& o = engine.createObject(name, parent);
        place(o, r);
        return o;
    }
    // Makes `o` an element at `r` (as above) by giving it a RectTransform.
    static void place(GameObject& o, const Rect& r) {
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = Vec2(0.0f);
        rt.pivot = Vec2(0.0f);
        rt.anchoredPosition = {r.x, r.y};
        rt.sizeDelta = {r.w, r.h};
    }

    void frame() { engine.frame(kDt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void tap(const Vec2& p) {
        ui->pointerDown(0, p);
        ui->pointerUp(0, p);
        frame();
    }

    Engine engine;
    UiSystem* ui = nullptr;
    Tweens* tweens = nullptr;

private:
    static EngineOptions options() {
        EngineOptions o;
        o.captureLog = true;
        return o;
    }
};

}  // namespace uitest
