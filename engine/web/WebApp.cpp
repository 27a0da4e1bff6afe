// The browser loop: HTML5 events into the front end, Engine::frame, which draws in its drawing
// step with the shared renderer.
#include "engine/web/WebApp.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/frontend/FrontEnd.h"
#include "engine/gl/DrawStage.h"
#include "engine/gl/FrameRenderer.h"
#include "engine/gl/Letterbox.h"
#include "engine/openal/OpenAlBackend.h"
#include "engine/ui/KeyNames.h"
#include "engine/ui/Widgets.h"

namespace engine::web {

namespace {

FrameClock clockFor(const WebOptions& o) {
    return FrameClock(o.fixedStep ? FrameClock::Pace::Fixed : FrameClock::Pace::Real,
                      o.maxFrameTime);
}

// The browser's KeyboardEvent.key as the interface names keys.
std::string keyName(const EmscriptenKeyboardEvent& e) {
    const std::string k = e.key;
    const bool right = e.location == DOM_KEY_LOCATION_RIGHT;
    static const std::map<std::string, std::string_view> named = {
        {"Enter", keys::kReturn},     {"Escape", keys::kEscape}, {"Backspace", keys::kBackspace},
        {"Tab", keys::kTab},          {" ", keys::kSpace},       {"ArrowLeft", keys::kLeft},
        {"ArrowRight", keys::kRight}, {"ArrowUp", keys::kUp},    {"ArrowDown", keys::kDown},
        {"Delete", keys::kDelete}};
    if (auto it = named.find(k); it != named.end()) return std::string(it->second);
    if (k == "Shift") return std::string(right ? keys::kRightShift : keys::kLeftShift);
    if (k == "Control") return std::string(right ? keys::kRightCtrl : keys::kLeftCtrl);
    if (k == "Alt") return std::string(right ? keys::kRightAlt : keys::kLeftAlt);
    if (k.size() == 1) {
        const char c = k[0];
        return std::string(1, c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
    return {};
}

}  // namespace

class WebLoop : public gl::DrawSurface {
public:
    WebLoop(std::unique_ptr<Engine> engine, const WebOptions& options)
        : mEngine(std::move(engine)), mOptions(options), mFront(*mEngine, clockFor(options)) {}

    bool open();
    void frame(double nowMs);
    Engine& engine() { return *mEngine; }
    bool held() const { return mFront.held(); }
    Vec2 toPage(const Vec2& reference) const {
        const gl::PixelRect box = gl::letterbox(int(mCssW), int(mCssH));
        const float k = float(box.w) / kReferenceWidth;
        return Vec2(float(box.x) + reference.x * k, float(box.y) + reference.y * k);
    }
    void drawingSize(int& w, int& h) const {
        w = mDrawW;
        h = mDrawH;
    }
    void drawableSize(int& w, int& h) const override { drawingSize(w, h); }
    std::array<std::uint8_t, 4> drawnPixel(int x, int y) {
        emscripten_webgl_make_context_current(mContext);
        return gl::DrawStage::of(*mEngine).renderer()->pixel(x, y, mDrawH);
    }
    void beforeDraw() override { emscripten_webgl_make_context_current(mContext); }
    void afterDraw(gl::FrameRenderer& renderer) override {
        // The page's benchmark reads each frame's work: simulation and drawing, until the GPU
        // has taken the picture.
        if (mOptions.fixedStep) renderer.finish();
    }

    // Events, from the browser's handlers.
    void touch(int type, const EmscriptenTouchEvent& e);
    void mouse(int type, const EmscriptenMouseEvent& e);
    void key(int type, const EmscriptenKeyboardEvent& e);
    void visibility(bool hidden);
    void textEntered(const char* utf8, TextEntry state);

private:
    Vec2 toReference(double cssX, double cssY) const {
        return gl::surfaceToReference(gl::letterbox(int(mCssW), int(mCssH)),
                                      Vec2(float(cssX), float(cssY)));
    }
    void fitCanvas();
    void installSound();
    void updateTextEntry();
    InputField* visibleField();

    std::unique_ptr<Engine> mEngine;
    WebOptions mOptions;
    FrontEnd mFront;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE mContext = 0;
    double mCssW = 1.0, mCssH = 1.0;
    int mDrawW = 1, mDrawH = 1;
    bool mEntryShown = false;
    int mSettingsChanges = 0;  // the settings' writes already copied to the browser's storage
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
    if (mContext <= 0) {
        mEngine->log().error("no WebGL 2 context on " + mOptions.canvas);
        return false;
    }
    emscripten_webgl_make_context_current(mContext);
    gl::DrawStage& stage = gl::DrawStage::of(*mEngine);
    if (!stage.open(*mEngine, {mOptions.shaderFolder,
                               "#version 300 es\nprecision highp float;\nprecision highp int;\n",
                               mOptions.msaaSamples}))
        return false;
    stage.setSurface(this);
    mFront.setBeforeFrame(mOptions.beforeFrame);
    installSound();
    mSettingsChanges = mEngine->settings().changes();
    return true;
}

void WebLoop::installSound() {
    auto* audio = mEngine->findModule<AudioSystem>();
    if (!audio) return;
    // Only the game's one real vibration reaches the phone; the browser has no graded ones.
    auto backend = std::make_unique<openal::OpenAlBackend>(
        mEngine->log(), openal::OpenAlBackend::systemDevice(), false, [] {
            EM_ASM({
                if (navigator.vibrate) navigator.vibrate(200);
            });
        });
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
    if (mFront.held()) return;
    const double workStart = emscripten_get_now();
    fitCanvas();
    mFront.frame(nowMs / 1000.0);
    updateTextEntry();
    // A write to the stored settings goes on to the browser's storage at once. Counted, not
    // read from the file's time: the browser's file system keeps whole seconds, and a best time
    // and the next level are stored within one.
    if (const int changes = mEngine->settings().changes(); changes != mSettingsChanges) {
        mSettingsChanges = changes;
        if (mOptions.settingsWritten) mOptions.settingsWritten();
    }
    if (mOptions.afterFrame) mOptions.afterFrame();
    EM_ASM(
        {
            if (Module.swellFrameDone) Module.swellFrameDone($0);
        },
        emscripten_get_now() - workStart);
}

void WebLoop::touch(int type, const EmscriptenTouchEvent& e) {
    // Browsers start sound only inside a user's gesture.
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
        EM_ASM({
            if (Module.swellResumeAudio) Module.swellResumeAudio();
        });
    PointerTracker& pointers = mFront.pointers();
    for (int i = 0; i < e.numTouches; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        if (!t.isChanged) continue;
        const Vec2 p = toReference(double(t.targetX), double(t.targetY));
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
            pointers.fingerDown(t.identifier, p);
        else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
            pointers.fingerMove(t.identifier, p);
        else
            pointers.fingerUp(t.identifier, p);
    }
}

void WebLoop::mouse(int type, const EmscriptenMouseEvent& e) {
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        EM_ASM({
            if (Module.swellResumeAudio) Module.swellResumeAudio();
        });
    if (e.button != 0) return;
    const Vec2 p = toReference(double(e.targetX), double(e.targetY));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        mFront.pointers().mouseDown(p);
    else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE)
        mFront.pointers().mouseMove(p);
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP)
        mFront.pointers().mouseUp(p);
}

void WebLoop::key(int type, const EmscriptenKeyboardEvent& e) {
    const std::string name = keyName(e);
    if (type == EMSCRIPTEN_EVENT_KEYDOWN)
        mFront.pointers().keyDown(name, e.repeat);
    else
        mFront.pointers().keyUp(name);
}

void WebLoop::visibility(bool hidden) { mFront.setHeld(hidden); }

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

void WebLoop::textEntered(const char* utf8, TextEntry state) {
    InputField* f = visibleField();
    if (!f) return;
    if (state == TextEntry::Focused) {
        f->focus();
        return;
    }
    // The page's input holds the whole text; the game's field follows it within its limit.
    f->setText("");
    f->typeText(utf8);
    if (state == TextEntry::Done) f->blur();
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
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* loop) {
    static_cast<WebLoop*>(loop)->key(type, *e);
    return EM_FALSE;
}
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* loop) {
    static_cast<WebLoop*>(loop)->visibility(e->hidden);
    return EM_FALSE;
}
// The page's own blur (another window or tab took the focus), not an element's inside it: a
// player who looks away comes back to the pause card. The game draws on behind it.
EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* loop) {
    static_cast<WebLoop*>(loop)->engine().requestPause(true);
    return EM_FALSE;
}
EM_BOOL onAnimationFrame(double nowMs, void* loop) {
    static_cast<WebLoop*>(loop)->frame(nowMs);
    return EM_TRUE;  // keep asking for frames
}

}  // namespace

WebLoop* startWeb(std::unique_ptr<Engine> engine, const WebOptions& options) {
    // The loop lives as long as the page: the browser calls it until the tab goes.
    auto owned = std::make_unique<WebLoop>(std::move(engine), options);
    if (!owned->open()) return nullptr;
    WebLoop* loop = owned.release();
    const char* canvas = options.canvas.c_str();
    emscripten_set_touchstart_callback(canvas, loop, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(canvas, loop, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(canvas, loop, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(canvas, loop, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(canvas, loop, EM_TRUE, onMouse);
    // Moves and releases anywhere on the page, so a drag that leaves the canvas still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(loop, EM_TRUE, onVisibility);
    // Not in the capture phase, which would hear the name field's blur too.
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_FALSE, onBlur);
    EmscriptenVisibilityChangeEvent v;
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

std::array<std::uint8_t, 4> drawnPixel(WebLoop& loop, int x, int y) {
    return loop.drawnPixel(x, y);
}

}  // namespace engine::web

// The page's calls into the loop, by the handle startWeb gave it.
extern "C" {
EMSCRIPTEN_KEEPALIVE void swell_text_entered(engine::web::WebLoop* loop, const char* utf8,
                                             int state) {
    if (loop && state >= 0 && state <= int(engine::web::TextEntry::Done))
        loop->textEntered(utf8, engine::web::TextEntry(state));
}
// A portal's script pausing (1) or resuming (0) the game: the same card as the pause button.
EMSCRIPTEN_KEEPALIVE void swell_pause(engine::web::WebLoop* loop, int pause) {
    if (loop) loop->engine().requestPause(pause != 0);
}
// 1 while the game is paused.
EMSCRIPTEN_KEEPALIVE int swell_paused(engine::web::WebLoop* loop) {
    return loop && loop->engine().paused() ? 1 : 0;
}
}
