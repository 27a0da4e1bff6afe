// The game's page: stored settings from the browser's storage, then the game on the canvas.
//
// The page's address picks the run, as the command line does on the desktop:
//   ?seed=N   the game's random seed
// and on the test-and-bench page only (the shipped page answers none of these):
//   ?autoplay=1   the pilot holds the finger and steers    ?level=N  stored as "LEVEL" first
//   ?bench=N      a scripted benchmark of N frames          ?msaa=0|2|4  antialiasing samples
#include <emscripten.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/RunDirector.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/ui/Widgets.h"
#include "engine/web/WebApp.h"
#include "game/StartGame.h"
#include "game/core/StoredKeys.h"
#include "game/flow/SurfingPlay.h"

namespace {

// What the page's tests learn of an object destroyed in a frame: the frame that asked for it,
// and the middle of the picture in that frame and the next.
struct DestroyProbe {
    std::uint64_t frame = 0;  // 0: not asked yet
    std::vector<nlohmann::json> pixels;
};

// Everything of one page's run; it lives as long as the page.
struct PageRun {
    swell::RunSettings settings;
    std::unique_ptr<swell::RunDirector> director;
    engine::web::WebLoop* loop = nullptr;
    std::string report;   // the last report handed to the page
    int benchFrames = 0;  // > 0: a scripted run whose frame times the page measures
    std::optional<DestroyProbe> probe;
};

// Covers the screen in magenta and asks for its own destroy in its first frame step.
class SelfDestroying : public engine::Behaviour {
public:
    DestroyProbe* probe = nullptr;
    void onFrame() override {
        if (probe->frame != 0) return;
        probe->frame = engine().time().frameCount;
        engine().destroy(gameObject());
    }
};

void addDestroyProbe(PageRun& run) {
    engine::Engine& e = engine::web::engineOf(*run.loop);
    engine::GameObject* canvas = e.find("Canvas");
    if (!canvas) return;
    run.probe.emplace();
    engine::GameObject& cover = e.createObject("DestroyProbe", canvas);
    auto& rect = cover.addComponent<engine::RectTransform>();
    rect.anchorMin = engine::Vec2(0.0f);
    rect.anchorMax = engine::Vec2(1.0f);
    rect.sizeDelta = engine::Vec2(0.0f);
    cover.addComponent<engine::Image>().color = engine::Vec4(1.0f, 0.0f, 1.0f, 1.0f);
    cover.addComponent<SelfDestroying>().probe = &*run.probe;
}

// After each frame: the picture's middle in the frame that destroyed the probe and the next.
void sampleDestroyProbe(PageRun& run) {
    if (!run.probe || run.probe->frame == 0 || run.probe->pixels.size() >= 2) return;
    int w = 0, h = 0;
    engine::web::drawingSize(*run.loop, w, h);
    const auto rgba = engine::web::drawnPixel(*run.loop, w / 2, h / 2);
    run.probe->pixels.push_back({rgba[0], rgba[1], rgba[2]});
}

int queryInt(const char* key, int fallback) {
    return EM_ASM_INT(
        {
            var v = Module.swellSwitch ? Module.swellSwitch(UTF8ToString($0)) : null;
            var n = Number(v);
            return v == null || v.length == 0 || !Number.isInteger(n) || Math.abs(n) > 1e9 ? $1 : n;
        },
        key, fallback);
}

// What the page's tests read beside the headless report: what shows, where to touch, the
// player's surfer, the canvas.
void addPageState(engine::web::WebLoop& loop, nlohmann::json& report) {
    engine::Engine& e = engine::web::engineOf(loop);
    report["held"] = engine::web::isHeld(loop);
    report["paused"] = e.paused();
    const game::SurfingPlay* play = game::SurfingPlay::Instance.get();
    report["race_running"] = play && play->IsGameStart;
    report["level"] = e.settings().getInt(game::stored::kLevel, 1);
    nlohmann::json shown = nlohmann::json::array();
    nlohmann::json buttons = nlohmann::json::object();
    if (engine::GameObject* canvas = e.find("Canvas")) {
        for (engine::GameObject* panel : canvas->children())
            if (panel->activeInHierarchy()) shown.push_back(panel->name());
        const std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
            if (!o.activeInHierarchy()) return;
            if (o.getComponent<engine::Button>()) {
                const engine::Rect r = engine::elementRect(o);
                const engine::Vec2 c = engine::web::referenceToPage(
                    loop, engine::Vec2(r.x + 0.5f * r.w, r.y + 0.5f * r.h));
                buttons[o.name()] = {c.x, c.y};
            }
            for (engine::GameObject* child : o.children()) walk(*child);
        };
        walk(*canvas);
    }
    report["shown"] = shown;
    report["buttons"] = buttons;
    if (engine::GameObject* player = e.find("Player")) {
        const engine::Vec3 p = player->position();
        report["player"] = {{"x", p.x}, {"y", p.y}, {"z", p.z}};
    }
    int w = 0, h = 0;
    engine::web::drawingSize(loop, w, h);
    report["canvas"] = {w, h};
}

}  // namespace

extern "C" {

// Called by the page once the stored settings are back from the browser's storage.
EMSCRIPTEN_KEEPALIVE PageRun* swell_start() {
    auto* run = new PageRun();
    swell::RunSettings& s = run->settings;
    s.assetsRoot = "/assets";
    s.engine.dataDir = "/data";
    s.engine.seed = std::uint64_t(queryInt("seed", 1));
    s.autoplay = queryInt("autoplay", 0) != 0;
    if (const int level = queryInt("level", 0); level > 0) s.level = level;
    run->benchFrames = queryInt("bench", 0);
    if (run->benchFrames > 0) s.autoplay = true;
    run->director = std::make_unique<swell::RunDirector>(s);
    std::string error;
    if (!run->director->prepare(error)) {
        EM_ASM({ err('[error] ' + UTF8ToString($0)); }, error.c_str());
        return nullptr;
    }
    auto engine = game::startGame(s.engine, s.assetsRoot, s.level);
    if (!engine) return nullptr;
    engine::web::WebOptions o;
    // Only the benchmark steps fixed frames; a piloted race runs on real, clamped time.
    o.fixedStep = run->benchFrames > 0;
    // The desktop's --msaa, so that both draw the same samples when they are compared.
    if (const int msaa = queryInt("msaa", o.msaaSamples); msaa == 0 || msaa == 2 || msaa == 4)
        o.msaaSamples = msaa;
    o.beforeFrame = [run](float dt) {
        run->director->beforeFrame(engine::web::engineOf(*run->loop), dt);
    };
    o.afterFrame = [run] {
        run->director->afterFrame(engine::web::engineOf(*run->loop));
        sampleDestroyProbe(*run);
    };
    // Each write of the stored settings is copied to the browser's storage before the next.
    o.settingsWritten = [] {
        EM_ASM({
            Module.swellSyncing = (Module.swellSyncing || 0) + 1;
            FS.syncfs(
                false, function(err) {
                    Module.swellSyncing -= 1;
                    if (err) console.error('storage: ' + err);
                });
        });
    };
    run->loop = engine::web::startWeb(std::move(engine), o);
    return run->loop ? run : nullptr;
}

// The same JSON report as the headless runner's, as text owned by the run.
EMSCRIPTEN_KEEPALIVE const char* swell_report(PageRun* run) {
    if (!run || !run->loop) return "{}";
    nlohmann::json report;
    run->director->finish(engine::web::engineOf(*run->loop), &report);
    addPageState(*run->loop, report);
    if (run->probe)
        report["destroy_probe"] = {{"frame", run->probe->frame}, {"pixels", run->probe->pixels}};
    run->report = report.dump();
    return run->report.c_str();
}

// For the page's tests: an object covering the screen that is destroyed in its first frame;
// the report's "destroy_probe" then says what that frame and the next drew.
EMSCRIPTEN_KEEPALIVE void swell_add_destroy_probe(PageRun* run) {
    if (run && run->loop && !run->probe) addDestroyProbe(*run);
}

EMSCRIPTEN_KEEPALIVE engine::web::WebLoop* swell_loop(PageRun* run) {
    return run ? run->loop : nullptr;
}

}  // extern "C"

int main() {
    // The stored settings live in the browser's IndexedDB; the game starts once they are read.
    EM_ASM({
        FS.mkdir('/data');
        FS.mount(IDBFS, {}, '/data');
        FS.syncfs(
            true, function(err) {
                if (err) console.error('storage: ' + err);
                Module.swellRun = Module._swell_start();
                Module.swellLoop = Module._swell_loop(Module.swellRun);
                if (Module.swellStarted) Module.swellStarted(Module.swellRun != 0);
            });
    });
    return 0;
}
