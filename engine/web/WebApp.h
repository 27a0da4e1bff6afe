// The game in a phone's browser: a WebGL 2 canvas, touch, mouse and keys, sound through the
// browser's audio, vibration, pausing with the page, and the frame loop on requestAnimationFrame.
//
//   auto engine = game::startGame(...);
//   engine::web::WebOptions opt;                  // canvas "#canvas", real time clamped to 0.1 s
//   engine::web::startWeb(std::move(engine), opt);  // returns at once; the page drives frames
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Engine;
}

namespace engine::web {

struct WebOptions {
    std::string canvas = "#canvas";         // CSS selector of the canvas to draw in
    std::string textEntry = "#text-entry";  // the page's <input> that takes typed text
    int msaaSamples = 4;
    float maxFrameTime = 0.1f;  // real frame times are clamped to this, as on the desktop
    // Each frame advances exactly 1/60 s of game time (scripted runs and the benchmark page).
    bool fixedStep = false;
    std::filesystem::path shaderFolder;         // empty: the shaders folder of the engine's assets
    std::function<void(float dt)> beforeFrame;  // before each Engine::frame (pilot, replay)
    std::function<void()> afterFrame;           // after each drawn frame
    std::function<void()> settingsWritten;      // the stored settings file changed on disk
};

class WebLoop;

// What the page's text input reports (swell_text_entered's `state`), by these numbers.
enum class TextEntry { Typing = 0, Focused = 1, Done = 2 };

// Makes the WebGL 2 context and starts the frame loop, which keeps `engine` for the life of the
// page. The page reaches the loop through the returned handle (JavaScript holds it as a number;
// there is no global). nullptr (with the reason in the engine's log) when the browser gives no
// WebGL 2 or the renderer cannot be built.
WebLoop* startWeb(std::unique_ptr<Engine> engine, const WebOptions& options);
Engine& engineOf(WebLoop& loop);
bool isHeld(const WebLoop& loop);  // the page is hidden: no frames, no sound
// A point of the reference layout (1080 x 1920, y down) in the page's CSS pixels.
Vec2 referenceToPage(const WebLoop& loop, const Vec2& reference);
// The canvas's drawing size in device pixels.
void drawingSize(const WebLoop& loop, int& w, int& h);
// The colour (RGBA) at (x, y) of the picture drawn this frame, in drawing pixels from the top
// left; for the page's tests, between the frame's end and the browser taking the picture.
std::array<std::uint8_t, 4> drawnPixel(WebLoop& loop, int x, int y);

}  // namespace engine::web
