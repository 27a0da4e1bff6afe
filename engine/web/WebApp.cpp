// The browser loop: HTML5 events in, Engine::frame, the shared renderer out.
#include "engine/web/WebApp.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/gl/FrameRenderer.h"
#include "engine/gl/Gl.h"
#include "engine/gl/Letterbox.h"
#include "engine/openal/OpenAlBackend.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

namespace engine::web {

namespace {

// Drives the engine from the browser. startWeb builds a WebLoop, opens its WebGL context, renderer
// and sound, and only then registers handlers that carry the loop's address. Input events go
// straight to the UiSystem in reference coordinates, between frames, while each animation frame
// sizes the canvas, advances the engine, draws, and then syncs the listener, the page's text input
// and the settings notice. Hiding the page stops frames, pauses sound and releases held pointers.
// Pointer mapping and text input placement share the CSS size that the last fitCanvas measured.
constexpr float kFixedStep = 1.0f / 60.0f;
constexpr int kMousePointer = 0;  // fingers get 1, 2, ... while they are down, as on the desktop

// The browser's KeyboardEvent.key as the interface names keys (the desktop's lower-case names).
std::string keyName(const EmscriptenKeyboardEvent& e) {
    const std::string k = e.key;
    // Names missing here go on to the modifier and single character rules below.
    static const std::map<std::string, std::string> named = {
        {"Enter", "return"},   {"Escape", "escape"},  {"Backspace", "backspace"}, {"Tab", "tab"},
        {" ", "space"},        {"ArrowLeft", "left"}, {"ArrowRight", "right"},    {"ArrowUp", "up"},
        {"ArrowDown", "down"}, {"Delete", "delete"}};
    if (auto it = named.find(k); it != named.end()) return it->second;
    if (k == "Shift" || k == "Control" || k == "Alt")
        return std::string(e.location == DOM_KEY_LOCATION_RIGHT ? "right " : "left ") +
               (k == "Control" ? "ctrl"
                : k == "Shift" ? "shift"
                               : "alt");
    // Only one-byte keys pass. "A" and "a" both give "a", so a release matches its press even if
    // Shift changed in between. "F5" or an accented letter, two bytes in UTF-8, gives an empty
    // name, which key() ignores.
    if (k.size() == 1) {
        const char c = k[0];
        return std::string(1, c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
    return {};
}

}  // namespace

// Its address is both the user data of the browser callbacks and the page's handle, so it must
// stay put while they are registered.
class WebLoop {
public:
    WebLoop(std::unique_ptr<Engine> engine, const WebOptions& options)
        : mEngine(std::move(engine)), mOptions(options) {}

    bool open();
    void frame(double nowMs);
    Engine& engine() { return *mEngine; }
    bool held() const { return mHeld; }
    // Inverse of toReference. One scale serves both axes, which relies on the letterbox keeping
    // the reference shape: a box 540 wide gives k = 0.5, so (200, 400) lands 100 right of and 200
    // below the box's corner.
    Vec2 toPage(const Vec2& reference) const {
        const gl::PixelRect box = gl::letterbox(int(mCssW), int(mCssH));
        const float k = float(box.w) / kReferenceWidth;
        return Vec2(float(box.x) + reference.x * k, float(box.y) + reference.y * k);
    }
    void drawingSize(int& w, int& h) const {
        w = mDrawW;
        h = mDrawH;
    }

    // Events, from the browser's handlers.
    void touch(int type, const EmscriptenTouchEvent& e);
    void mouse(int type, const EmscriptenMouseEvent& e);
    void key(int type, const EmscriptenKeyboardEvent& e);
    void visibility(bool hidden);
    // The page's text input: typing (state 0), focused (1) or left (2).
    static constexpr int kEntryTyping = 0, kEntryFocused = 1, kEntryDone = 2;
    void textEntered(const char* utf8, int state);

private:
    UiSystem* ui() { return mEngine->findModule<UiSystem>(); }
    Vec2 toReference(double cssX, double cssY) const {
        return gl::surfaceToReference(gl::letterbox(int(mCssW), int(mCssH)),
                                      Vec2(float(cssX), float(cssY)));
    }
    int fingerPointer(long id, bool create);
    void releaseAll();
    void fitCanvas();
    void installSound();
    void updateTextEntry();
    InputField* visibleField();

    std::unique_ptr<Engine> mEngine;
    WebOptions mOptions;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE mContext = 0;
    std::unique_ptr<gl::FrameRenderer> mRenderer;
    openal::OpenAlBackend* mSound = nullptr;  // owned by the engine's AudioSystem
    // CSS size for pointers and page layout, device pixels for drawing; the two differ by the
    // device pixel ratio.
    double mCssW = 1.0, mCssH = 1.0;
    int mDrawW = 1, mDrawH = 1;
    // Negative means there is no previous frame to measure from.
    double mLastMs = -1.0;
    bool mHeld = false;
    bool mMouseDown = false;
    // Kept so that releaseAll can end a press where the pointer was last seen.
    Vec2 mMouseLast{0.0f};
    struct Finger {
        int pointer = 0;
        Vec2 last{0.0f};
    };
    // Keyed by the browser's touch identifier; the value holds the small pointer number the
    // interface sees.
    std::map<long, Finger> mFingers;
    bool mEntryShown = false;
    // Write time last seen, compared after each frame to notice a save.
    std::filesystem::file_time_type mSettingsStamp{};
};

bool WebLoop::open() {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = false;
    a.depth = false;  // the renderer draws into its own target with depth
    a.stencil = false;
    a.antialias = false;  // ... and resolves its own samples
    a.preserveDrawingBuffer = false;
    mContext = emscripten_webgl_create_context(mOptions.canvas.c_str(), &a);
    // Emscripten reports failure as a zero or negative handle.
    if (mContext <= 0) {
        mEngine->log().error("no WebGL 2 context on " + mOptions.canvas);
        return false;
    }
    emscripten_webgl_make_context_current(mContext);
    const gl::ShaderLibrary shaders(mOptions.shaderFolder.empty()
                                        ? gl::FrameRenderer::shaderFolder(*mEngine)
                                        : mOptions.shaderFolder);
    // The version line has to come first in a shader, and GLSL ES fragment shaders have no default
    // float precision, so the prefix supplies both.
    mRenderer = std::make_unique<gl::FrameRenderer>(
        shaders, "#version 300 es\nprecision highp float;\nprecision highp int;\n",
        mOptions.msaaSamples);
    if (!mRenderer->ok()) {
        mEngine->log().error("renderer: " + mRenderer->error());
        return false;
    }
    // A missing font costs only the text, so opening goes on.
    if (!mRenderer->fonts().available(gl::FontFace::Regular))
        mEngine->log().warn("interface text is not drawn: " + mRenderer->fonts().missingReason());
    mEngine->log().info(std::string("drawing with ") +
                        reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                        reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    installSound();
    const auto& settingsFile = mEngine->settings().file();
    std::error_code ec;
    // Takes the starting stamp, so a file that already exists is not reported as written on the
    // first frame. The error code form does not throw when the file is absent, and a file created
    // later then shows as a change.
    if (!settingsFile.empty()) mSettingsStamp = std::filesystem::last_write_time(settingsFile, ec);
    return true;
}

void WebLoop::installSound() {
    auto* audio = mEngine->findModule<AudioSystem>();
    // mSound stays null here, which visibility() allows for.
    if (!audio) return;
    // Only the game's one real vibration reaches the phone; the browser has no graded ones.
    auto backend = std::make_unique<openal::OpenAlBackend>(
        mEngine->log(), openal::OpenAlBackend::systemDevice(), false, [] {
            EM_ASM({
                if (navigator.vibrate) navigator.vibrate(200);
            });
        });
    // Taken before the move, which leaves `backend` empty.
    mSound = backend.get();
    audio->setBackend(std::move(backend));
}

void WebLoop::fitCanvas() {
    emscripten_get_element_css_size(mOptions.canvas.c_str(), &mCssW, &mCssH);
    mCssW = std::max(mCssW, 1.0);
    mCssH = std::max(mCssH, 1.0);
    // Drawn at the screen's own pixels, so a phone's picture is as sharp as its display.
    const double ratio = emscripten_get_device_pixel_ratio();
    // Rounded to the nearest pixel: 393 CSS pixels at a ratio of 2.75 make 1080.75, so 1081. The
    // lower bound keeps a collapsed canvas from getting a zero size.
    const int w = std::max(1, int(mCssW * ratio + 0.5));
    const int h = std::max(1, int(mCssH * ratio + 0.5));
    // Setting a canvas's size clears it even when the size is the same, so it is done only on a
    // change.
    if (w != mDrawW || h != mDrawH) {
        emscripten_set_canvas_element_size(mOptions.canvas.c_str(), w, h);
        mDrawW = w;
        mDrawH = h;
    }
}

void WebLoop::frame(double nowMs) {
    if (mHeld) {
        mLastMs = -1.0;  // the hidden time is not game time
        return;
    }
    // The first frame, and the first one after the page was hidden, count as 1/60 s.
    const float real = mLastMs < 0.0 ? kFixedStep : float((nowMs - mLastMs) / 1000.0);
    mLastMs = nowMs;
    // With a limit of 0.1, a stall of 400 ms advances the game by 0.1 s, and a clock that steps
    // back advances it by 0.
    const float dt =
        mOptions.fixedStep ? kFixedStep : std::clamp(real, 0.0f, mOptions.maxFrameTime);
    const double workStart = emscripten_get_now();
    fitCanvas();
    if (mOptions.beforeFrame) mOptions.beforeFrame(dt);
    mEngine->frame(dt);
    emscripten_webgl_make_context_current(mContext);
    mRenderer->draw(*mEngine, mDrawW, mDrawH);
    // Set after the draw, because the camera is read from the renderer, and skipped when it found
    // none.
    if (auto* audio = mEngine->findModule<AudioSystem>(); audio && mRenderer->camera().found)
        audio->setListener(mRenderer->camera().position, mRenderer->camera().rotation);
    updateTextEntry();
    // A write to the stored settings goes on to the browser's storage at once.
    const auto& settingsFile = mEngine->settings().file();
    std::error_code ec;
    const auto stamp = settingsFile.empty() ? std::filesystem::file_time_type{}
                                            : std::filesystem::last_write_time(settingsFile, ec);
    // A failed read keeps the old stamp and tries again next frame. With no settings file both
    // stamps stay at their default, so nothing is reported.
    if (!ec && stamp != mSettingsStamp) {
        mSettingsStamp = stamp;
        if (mOptions.settingsWritten) mOptions.settingsWritten();
    }
    if (mOptions.afterFrame) mOptions.afterFrame();
    // The page's benchmark reads each frame's work: simulation and drawing, until the GPU has
    // taken the picture.
    if (mOptions.fixedStep) glFinish();
    EM_ASM(
        {
            if (Module.swellFrameDone) Module.swellFrameDone($0);
        },
        emscripten_get_now() - workStart);
}

// Gives the lowest free number: with 1 and 2 down, lifting 1 lets the next finger be 1 again.
// Without `create`, a finger whose start was not seen yields -1, which touch() skips.
int WebLoop::fingerPointer(long id, bool create) {
    if (auto it = mFingers.find(id); it != mFingers.end()) return it->second.pointer;
    if (!create) return -1;
    int pointer = 1;
    while (std::any_of(mFingers.begin(), mFingers.end(),
                       [&](const auto& f) { return f.second.pointer == pointer; }))
        ++pointer;
    mFingers[id].pointer = pointer;
    return pointer;
}

void WebLoop::touch(int type, const EmscriptenTouchEvent& e) {
    // Browsers start sound only inside a user's gesture.
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
        EM_ASM({
            if (Module.swellResumeAudio) Module.swellResumeAudio();
        });
    UiSystem* sink = ui();
    for (int i = 0; i < e.numTouches; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        // The list also holds fingers that did not cause this event.
        if (!t.isChanged) continue;
        const Vec2 p = toReference(double(t.targetX), double(t.targetY));
        const int id = fingerPointer(t.identifier, type == EMSCRIPTEN_EVENT_TOUCHSTART);
        if (id < 0 || !sink) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            mFingers[t.identifier].last = p;
            sink->pointerDown(id, p);
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            mFingers[t.identifier].last = p;
            sink->pointerMove(id, p);
        } else {
            // Touch end and touch cancel both come here. The entry goes first, which frees its
            // number; `id` was read before that.
            mFingers.erase(t.identifier);
            sink->pointerUp(id, p);
        }
    }
}

void WebLoop::mouse(int type, const EmscriptenMouseEvent& e) {
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        EM_ASM({
            if (Module.swellResumeAudio) Module.swellResumeAudio();
        });
    UiSystem* sink = ui();
    // Browsers report button 0 for moves as well, so this turns away only presses and releases of
    // the other buttons.
    if (!sink || e.button != 0) return;
    const Vec2 p = toReference(double(e.targetX), double(e.targetY));
    // mMouseDown pairs each down with one up. Moves without a press are not passed on, so the
    // interface gets no hover.
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && !mMouseDown) {
        mMouseDown = true;
        mMouseLast = p;
        sink->pointerDown(kMousePointer, p);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && mMouseDown) {
        mMouseLast = p;
        sink->pointerMove(kMousePointer, p);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && mMouseDown) {
        mMouseDown = false;
        mMouseLast = p;
        sink->pointerUp(kMousePointer, p);
    }
}

void WebLoop::key(int type, const EmscriptenKeyboardEvent& e) {
    UiSystem* sink = ui();
    const std::string name = keyName(e);
    // Held keys repeat only where repeating means something: deleting text.
    if (!sink || name.empty() || (e.repeat && name != "backspace")) return;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN)
        sink->keyDown(name);
    else
        sink->keyUp(name);
}

void WebLoop::releaseAll() {
    UiSystem* sink = ui();
    if (mMouseDown && sink) sink->pointerUp(kMousePointer, mMouseLast);
    mMouseDown = false;
    // The map is emptied before the calls, so anything they trigger finds no finger still down.
    // The clear() is needed because a moved-from map has no guaranteed contents.
    auto fingers = std::move(mFingers);
    mFingers.clear();
    if (sink)
        for (const auto& [id, f] : fingers) sink->pointerUp(f.pointer, f.last);
}

void WebLoop::visibility(bool hidden) {
    // A repeated notice of the same state must not release or pause twice.
    if (hidden == mHeld) return;
    mHeld = hidden;
    if (mSound) mSound->setPaused(hidden);
    if (hidden) releaseAll();
}

void WebLoop::updateTextEntry() {
    // A phone shows its keyboard only for a focused text input of the page, so the game's
    // field is covered by one: the player taps the real input and types into it.
    InputField* field = visibleField();
    // mEntryShown limits the hide call to the first frame without a field.
    if (!field) {
        if (mEntryShown)
            EM_ASM({
                if (Module.swellHideEntry) Module.swellHideEntry();
            });
        mEntryShown = false;
        return;
    }
    const Rect r = elementRect(field->gameObject());
    const gl::PixelRect box = gl::letterbox(int(mCssW), int(mCssH));
    const double k = double(box.w) / double(kReferenceWidth);
    // Sent on every frame with a field, so the page's input follows layout changes, resizes and
    // text set by the game. The text pointer only has to last for this call, since UTF8ToString
    // makes a JavaScript string of it.
    EM_ASM(
        {
            if (Module.swellPlaceEntry) Module.swellPlaceEntry($0, $1, $2, $3, UTF8ToString($4));
        },
        box.x + r.x * k, box.y + r.y * k, r.w * k, r.h * k, field->text.c_str());
    mEntryShown = true;
}

// Searched afresh on each use, so no pointer to a field outlives its scene. The lambda is held in
// a std::function because it calls itself.
InputField* WebLoop::visibleField() {
    // The first active field of the loaded scenes, in scene and child order.
    const std::function<InputField*(GameObject&)> find = [&](GameObject& o) -> InputField* {
        // An inactive object hides its whole subtree.
        if (!o.activeInHierarchy()) return nullptr;
        // A disabled field does not end the search; its children are still tried.
        if (auto* f = o.getComponent<InputField>(); f && f->enabled()) return f;
        for (GameObject* c : o.children())
            if (InputField* f = find(*c)) return f;
        return nullptr;
    };
    for (const SceneRecord& s : mEngine->scenes())
        for (GameObject* root : s.roots)
            if (InputField* f = find(*root)) return f;
    return nullptr;
}

void WebLoop::textEntered(const char* utf8, int state) {
    InputField* f = visibleField();
    if (!f) return;
    // Gaining focus leaves the field's text as it is.
    if (state == kEntryFocused) {
        f->focus();
        return;
    }
    // The page's input holds the whole text; the game's field follows it within its limit.
    f->setText("");
    // setText does not apply the limit, so the text goes in through typeText, which also drops
    // control characters. With a limit of 8, "ABCDEFGHIJ" becomes "ABCDEFGH".
    f->typeText(utf8);
    // Leaving the input delivers its final text too, so the field is updated before it loses
    // focus.
    if (state == kEntryDone) f->blur();
}

namespace {

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* loop) {
    static_cast<WebLoop*>(loop)->touch(type, *e);
    return EM_TRUE;  // no emulated mouse events after a touch
}
EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* loop) {
    static_cast<WebLoop*>(loop)->mouse(type, *e);
    return EM_FALSE;
}
// Returning false keeps the browser's default action, which the page's own text input needs to
// receive typing.
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* loop) {
    static_cast<WebLoop*>(loop)->key(type, *e);
    return EM_FALSE;
}
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* loop) {
    static_cast<WebLoop*>(loop)->visibility(e->hidden);
    return EM_FALSE;
}
EM_BOOL onAnimationFrame(double nowMs, void* loop) {
    static_cast<WebLoop*>(loop)->frame(nowMs);
    return EM_TRUE;  // keep asking for frames
}

}  // namespace

WebLoop* startWeb(std::unique_ptr<Engine> engine, const WebOptions& options) {
    // The loop lives as long as the page: the browser calls it until the tab goes.
    auto* loop = new WebLoop(std::move(engine), options);
    if (!loop->open()) return nullptr;
    // Handlers are registered only once open() has succeeded, so none can reach a loop without a
    // renderer.
    const char* canvas = options.canvas.c_str();
    emscripten_set_touchstart_callback(canvas, loop, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(canvas, loop, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(canvas, loop, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(canvas, loop, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(canvas, loop, EM_TRUE, onMouse);
    // Moves and releases anywhere on the page, so a drag that leaves the canvas still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_TRUE, onMouse);
    // On the canvas alone, a release outside it would be missed and mMouseDown would stay set.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(loop, EM_TRUE, onVisibility);
    EmscriptenVisibilityChangeEvent v;
    // A page opened in a background tab gets no change event for its initial state, so the state
    // is asked for once here.
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden)
        loop->visibility(true);
    emscripten_request_animation_frame_loop(onAnimationFrame, loop);
    return loop;
}

// Free functions let callers use the loop while the header only forward declares WebLoop.
Engine& engineOf(WebLoop& loop) { return loop.engine(); }
Vec2 referenceToPage(const WebLoop& loop, const Vec2& reference) { return loop.toPage(reference); }
void drawingSize(const WebLoop& loop, int& w, int& h) { loop.drawingSize(w, h); }
bool isHeld(const WebLoop& loop) { return loop.held(); }

}  // namespace engine::web

// The page's calls into the loop, by the handle startWeb gave it.
extern "C" {
// The attribute keeps the function exported although no C++ code calls it, and C linkage gives it
// a plain name for JavaScript. The handle is null when startWeb failed, and the call then does
// nothing.
EMSCRIPTEN_KEEPALIVE void swell_text_entered(engine::web::WebLoop* loop, const char* utf8,
                                             int state) {
    if (loop) loop->textEntered(utf8, state);
}
}
