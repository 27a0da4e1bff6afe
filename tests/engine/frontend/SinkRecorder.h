// An input sink that writes down each call as text: "down 1 540,960", "key a", "text é".
// Positions are rounded to whole reference pixels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/frontend/PointerTracker.h"

namespace engine::test {

struct SinkRecorder : InputSink {
    std::vector<std::string> calls;
    void note(const char* what, int id, const Vec2& p) {
        calls.push_back(std::string(what) + " " + std::to_string(id) + " " +
                        std::to_string(int(p.x + 0.5f)) + "," + std::to_string(int(p.y + 0.5f)));
    }
    void pointerDown(int id, const Vec2& p) override { note("down", id, p); }
    void pointerMove(int id, const Vec2& p) override { note("move", id, p); }
    void pointerUp(int id, const Vec2& p) override { note("up", id, p); }
    void keyDown(std::string_view k) override { calls.push_back("key " + std::string(k)); }
    void keyUp(std::string_view k) override { calls.push_back("keyup " + std::string(k)); }
    void typeText(std::string_view t) override { calls.push_back("text " + std::string(t)); }
};

}  // namespace engine::test
