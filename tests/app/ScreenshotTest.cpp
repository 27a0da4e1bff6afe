// Pictures of the whole game in an offscreen window: each screen's panels where the layout puts
// them, water under the race, and a horizon that the world's bend pulls down.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/HeadlessRun.h"
#include "app/WindowRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A third of the 1080 x 1920 layout: big enough to read, small enough to draw quickly.
constexpr int kWidth = 360;
constexpr int kHeight = 640;
constexpr float kLayoutWidth = 1080.0f;
constexpr float kLayoutHeight = 1920.0f;
constexpr int kNoWindow = 2;

// Presses start at 0.2 s; the finger goes down before GO! (it counts from race start) and stays.
const std::string kHoldFromGo = "0.2 click StartButton\n3.6 down 540 1400\n";

std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

fs::path freshDir(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The player's own row of a race in the report (racers are listed in finishing order).
const json& playerOf(const json& race) {
    for (const json& r : race.at("racers"))
        if (r.at("player").get<bool>()) return r;
    throw std::runtime_error("no player in the race");
}

json readJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// ---------------------------------------------------------------------------------------------
// Scenes: object lookup by path, interface rectangles, modified copies of the assets

// The object at `path` ("Stage/Water") in a scene's object list; works on const scenes too.
template <typename Json>
Json* findObject(Json& objects, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (Json& o : objects) {
        if (o.value("name", "") != head) continue;
        if (slash == std::string::npos) return &o;
        if (!o.contains("children")) return nullptr;
        return findObject(o.at("children"), path.substr(slash + 1));
    }
    return nullptr;
}

template <typename Json>
Json& component(Json& object, const std::string& type) {
    for (Json& c : object.at("components"))
        if (c.value("type", "") == type) return c;
    throw std::runtime_error("no " + type + " on " + object.value("name", "?"));
}

// A rectangle in layout pixels (1080 x 1920, y down).
struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    Rect grown(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
    Rect band(float from, float to) const {
        return {x0, y0 + from * height(), x1, y0 + to * height()};
    }
};

// Where the main scene puts the element at `path` (every step a RectTransform), worked out the
// way anchors and pivots place a child inside its parent.
Rect layoutRect(const std::string& path) {
    static const json scene = readJson(fs::path(SWELL_SOURCE_ASSETS) / "scenes" / "main.json");
    Rect r{0, 0, kLayoutWidth, kLayoutHeight};
    std::string walked;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        walked = path.substr(0, slash);
        const json* o = findObject(scene.at("objects"), walked);
        if (!o) throw std::runtime_error("main.json has no " + walked);
        const json& t = component(*o, "RectTransform");
        const float ax0 = r.x0 + t["anchorMin"][0].get<float>() * r.width();
        const float ay0 = r.y0 + t["anchorMin"][1].get<float>() * r.height();
        const float ax1 = r.x0 + t["anchorMax"][0].get<float>() * r.width();
        const float ay1 = r.y0 + t["anchorMax"][1].get<float>() * r.height();
        const float w = ax1 - ax0 + t["sizeDelta"][0].get<float>();
        const float h = ay1 - ay0 + t["sizeDelta"][1].get<float>();
        const float px =
            ax0 + t["pivot"][0].get<float>() * (ax1 - ax0) + t["anchoredPosition"][0].get<float>();
        const float py =
            ay0 + t["pivot"][1].get<float>() * (ay1 - ay0) + t["anchoredPosition"][1].get<float>();
        r.x0 = px - t["pivot"][0].get<float>() * w;
        r.y0 = py - t["pivot"][1].get<float>() * h;
        r.x1 = r.x0 + w;
        r.y1 = r.y0 + h;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return r;
}

// The shipped assets with some scene files changed: every folder but scenes/ is linked, the
// scenes are copied and `edit` changes the named one. One folder per test, as ctest runs them
// side by side.
fs::path assetsWith(const std::string& scene, const std::function<void(json&)>& edit) {
    const fs::path source = SWELL_SOURCE_ASSETS;
    const fs::path root = fs::path(SWELL_BINARY_DIR) / "test-assets" / testName();
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.path().filename() != "scenes")
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(source / "scenes"))
        fs::copy_file(entry.path(), root / "scenes" / entry.path().filename());
    const fs::path file = root / "scenes" / (scene + ".json");
    json data = readJson(file);
    edit(data);
    std::ofstream(file, std::ios::trunc) << data.dump(2) << "\n";
    return root;
}

// ---------------------------------------------------------------------------------------------
// Pictures and the colours that tell the panels apart

struct Rgb {
    int r = 0, g = 0, b = 0;
};
using Looks = std::function<bool(const Rgb&)>;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    fs::path file;

    Rgb at(int x, int y) const {
        const unsigned char* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }
    // Share of the pixels inside `r` (layout pixels) that look like `looks`.
    double share(const Rect& r, const Looks& looks) const {
        const float s = float(width) / kLayoutWidth;
        const int x0 = std::clamp(int(r.x0 * s + 0.5f), 0, width);
        const int x1 = std::clamp(int(r.x1 * s + 0.5f), 0, width);
        const int y0 = std::clamp(int(r.y0 * s + 0.5f), 0, height);
        const int y1 = std::clamp(int(r.y1 * s + 0.5f), 0, height);
        int hits = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) hits += looks(at(x, y)) ? 1 : 0;
        return all ? double(hits) / all : 0.0;
    }
};

// The interface palette of the scene tool, and the colours of the world.
bool buttonGreen(const Rgb& c) { return c.g > 170 && c.r < 120 && c.b < 150; }
bool white(const Rgb& c) { return c.r > 235 && c.g > 235 && c.b > 235; }
bool gold(const Rgb& c) { return c.r > 220 && c.g > 170 && c.g < 230 && c.b < 110; }
bool coral(const Rgb& c) { return c.r > 200 && c.g < 120 && c.b < 110; }
bool badgeOrange(const Rgb& c) { return c.r > 150 && c.r - c.g > 70 && c.b < 70; }
bool water(const Rgb& c) { return c.b > 150 && c.b > c.r + 60 && c.b >= c.g; }
bool dimmed(const Rgb& c) { return std::max({c.r, c.g, c.b}) < 150; }

// The first row, from below the top bar down to the middle, where the colour jumps: the sky
// meets the world there. The middle value over columns beside the centre, so that a palm
// tree or the countdown badge does not move it.
int horizonRow(const Picture& p) {
    std::vector<int> rows;
    for (int x = 10; x < p.width - 10; x += 10) {
        if (std::abs(x - p.width / 2) < p.width / 6) continue;
        for (int y = p.height / 8; y < p.height / 2; ++y) {
            const Rgb a = p.at(x, y - 1);
            const Rgb b = p.at(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) {
                rows.push_back(y);
                break;
            }
        }
    }
    if (rows.empty()) return -1;
    std::nth_element(rows.begin(), rows.begin() + rows.size() / 2, rows.end());
    return rows[rows.size() / 2];
}

// ---------------------------------------------------------------------------------------------
// Runs

struct Play {
    std::string script;
    fs::path assets = SWELL_SOURCE_ASSETS;
};

swell::RunSettings settingsFor(const Play& run, const fs::path& dir) {
    std::ofstream(dir / "input.txt") << run.script;
    swell::RunSettings s;
    s.engine.seed = 1;
    s.engine.dataDir = dir / "data";
    s.engine.consoleLevel = engine::LogLevel::Error;
    s.assetsRoot = run.assets;
    s.inputFile = (dir / "input.txt").string();
    return s;
}

// The same run without a window, which steps the same fixed frames: when the race started
// and, if it did within `limit` seconds, when it ended.
struct Timeline {
    double raceStart = -1.0;
    double raceEnd = -1.0;
    json report;
};

Timeline timeline(const Play& run, double limit) {
    const fs::path dir =
        freshDir(fs::path(SWELL_BINARY_DIR) / "test-data" / (testName() + ".probe"));
    swell::RunSettings s = settingsFor(run, dir);
    s.races = 1;
    s.maxSeconds = limit;
    const swell::RunResult r = swell::runHeadless(s);
    EXPECT_EQ(r.exitCode, 0);
    Timeline t;
    t.report = r.report;
    const json& races = r.report["races"];
    if (races.empty()) return t;
    const double now = r.report["game_seconds"].get<double>();
    t.raceStart = now - races[0]["seconds"].get<double>();
    if (races[0]["outcome"] != "unfinished") t.raceEnd = now;
    return t;
}

// Plays `run` in an offscreen window and returns the frame drawn at game time `seconds`; the
// picture stays in the build folder for a person to look at. The run must log no error;
// `report` receives its report. Returns an empty picture when this machine can make no window.
Picture shoot(const Play& run, double seconds, const std::string& name, json* report = nullptr) {
    // Offscreen even where a display exists: the same pixels, and no window pops up.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const fs::path dir = freshDir(fs::path(SWELL_BINARY_DIR) / "test-data" / testName());
    const fs::path shots = fs::path(SWELL_BINARY_DIR) / "screenshots" / "game";
    fs::create_directories(shots);
    Picture p;
    p.file = shots / (name + ".png");
    fs::remove(p.file);

    swell::RunSettings s = settingsFor(run, dir);
    s.reportPath = (dir / "report.json").string();
    AppOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.msaa = 4;  // the pictures are compared as they were drawn with it
    options.screenshots.push_back({p.file.string(), seconds});
    const int code = swell::runWindow(s, options);
    if (code == kNoWindow) return p;
    EXPECT_EQ(code, 0) << name;
    const json written = readJson(s.reportPath);
    EXPECT_EQ(written["log"]["error"], 0) << name << ": the run logged errors";
    if (report) *report = written;

    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(p.file.c_str(), &w, &h, &channels, 3);
    if (!data) {
        ADD_FAILURE() << "no picture at " << p.file;
        return p;
    }
    p.width = w;
    p.height = h;
    p.rgb.assign(data, data + std::size_t(w) * std::size_t(h) * 3);
    stbi_image_free(data);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    return p;
}

#define SHOOT_OR_SKIP(picture, ...)                                          \
    if (!swell::windowAvailable()) GTEST_SKIP() << "built without a window"; \
    const Picture picture = shoot(__VA_ARGS__);                              \
    if (picture.rgb.empty()) GTEST_SKIP() << "no GL context here";

// ---------------------------------------------------------------------------------------------

TEST(GameScreens, StartScreenShowsStartButtonNameFieldAndGuideButNoCountdown) {
    SHOOT_OR_SKIP(p, Play{""}, 0.3, "start");
    const Rect start = layoutRect("Canvas/Logo/StartButton");
    EXPECT_GT(p.share(start.band(0.1f, 0.9f), buttonGreen), 0.6) << p.file;
    // Nothing of its green spills past its edges (the darker shadow below does not count).
    for (const Rect& beside : {Rect{start.x0 - 40, start.y0 - 40, start.x1 + 40, start.y0 - 10},
                               Rect{start.x0 - 40, start.y0, start.x0 - 10, start.y1},
                               Rect{start.x1 + 10, start.y0, start.x1 + 40, start.y1}})
        EXPECT_LT(p.share(beside, buttonGreen), 0.02) << p.file;
    // A fresh data folder is a first launch: the guide card is up, with the name field in it.
    EXPECT_GT(p.share(layoutRect("Canvas/Logo/Guide/Card"), white), 0.5) << p.file;
    EXPECT_GT(p.share(layoutRect("Canvas/Logo/Guide/NameSlot"), white), 0.55) << p.file;
    EXPECT_LT(p.share(layoutRect("Canvas/NameField"), white), 0.1) << "moved into the card";
    EXPECT_GT(p.share(layoutRect("Canvas/LevelProgress/LowBadge").grown(-20.0f), white), 0.5);
    EXPECT_GT(p.share(layoutRect("Canvas/LevelProgress/HighBadge").grown(-20.0f), gold), 0.5);
    // The upper middle of the countdown badge, clear of its digit: no badge here yet.
    const Rect badge = layoutRect("Canvas/CountDown");
    const Rect badgeTop{badge.x0 + 80, badge.y0 + 70, badge.x1 - 80, badge.y0 + 130};
    EXPECT_LT(p.share(badgeTop, badgeOrange), 0.02) << p.file;
}

TEST(GameScreens, CountdownShowsTheBadgeAtTwoInItsPlaceAndHidesTheStartScreen) {
    const Play run{kHoldFromGo};
    const Timeline t = timeline(run, 8.0);
    ASSERT_GT(t.raceStart, 3.9);
    // "2" shows 1 s after the press and has grown to full size 0.85 s later; "1" follows at 2 s.
    const double two = t.raceStart - 3.9 + 1.9;
    SHOOT_OR_SKIP(p, run, two, "countdown-2");
    const Rect badge = layoutRect("Canvas/CountDown");
    const Rect badgeTop{badge.x0 + 80, badge.y0 + 70, badge.x1 - 80, badge.y0 + 130};
    EXPECT_GT(p.share(badgeTop, badgeOrange), 0.9) << p.file;
    // The white rim closes the disc, and outside its square no badge colour shows.
    EXPECT_GT(p.share(Rect{badge.x0 + 140, badge.y0 + 2, badge.x1 - 140, badge.y0 + 14}, white),
              0.5)
        << p.file;
    for (const Rect& beside : {Rect{badge.x0 - 90, badge.y0 + 100, badge.x0 - 10, badge.y1 - 100},
                               Rect{badge.x1 + 10, badge.y0 + 100, badge.x1 + 90, badge.y1 - 100}})
        EXPECT_LT(p.share(beside, badgeOrange), 0.02) << p.file;
    // The digit is drawn in white in the badge's middle.
    const Rect digit{badge.x0 + 110, badge.y0 + 100, badge.x1 - 110, badge.y1 - 100};
    const double digitInk = p.share(digit, white);
    EXPECT_GT(digitInk, 0.1) << p.file;
    EXPECT_LT(digitInk, 0.8) << p.file;
    // The start screen has gone.
    EXPECT_LT(p.share(layoutRect("Canvas/Logo/StartButton"), buttonGreen), 0.02) << p.file;
    EXPECT_LT(p.share(layoutRect("Canvas/NameField"), white), 0.1) << p.file;
}

TEST(GameScreens, RaceShowsWaterFillingTheLowerHalfAndTheProgressFilling) {
    const Play run{kHoldFromGo};
    const Timeline t = timeline(run, 8.0);
    ASSERT_GT(t.raceStart, 3.9);
    json report;
    SHOOT_OR_SKIP(p, run, t.raceStart + 2.5, "race", &report);
    const Rect lower{0, kLayoutHeight / 2, kLayoutWidth, kLayoutHeight};
    EXPECT_GT(p.share(lower, water), 0.6) << p.file;
    const json& racer = playerOf(report["races"][0]);
    EXPECT_GT(racer["z"].get<double>(), 10.0);
    EXPECT_LT(std::abs(racer["x"].get<double>()), 0.5);
    // The bar fills from its left end; its right end is still empty this early.
    const Rect fill = layoutRect("Canvas/LevelProgress/Fill");
    const Looks barGreen = [](const Rgb& c) {
        return c.g > 180 && c.r > 80 && c.r < 160 && c.b < 110;
    };
    EXPECT_GT(p.share(Rect{fill.x0 + 2, fill.y0 + 6, fill.x0 + 20, fill.y1 - 6}, barGreen), 0.8)
        << p.file;
    EXPECT_LT(p.share(Rect{fill.x1 - 40, fill.y0 + 6, fill.x1 - 2, fill.y1 - 6}, barGreen), 0.05)
        << p.file;
    EXPECT_LT(p.share(layoutRect("Canvas/CountDown"), badgeOrange), 0.02) << p.file;
}

// A short course for the finish: the finish line 40 m out instead of 300.
void finishAtForty(json& stage) {
    json* line = findObject(stage["objects"], "Stage/Finishline");
    ASSERT_NE(line, nullptr);
    (*line)["position"][2] = 40.0;
}

TEST(GameScreens, FinishShowsTheResultCardWithTheWinnerAndTheNextButton) {
    const Play run{kHoldFromGo, assetsWith("level-1", finishAtForty)};
    const Timeline t = timeline(run, 30.0);
    ASSERT_GT(t.raceEnd, 0.0);
    ASSERT_EQ(t.report["races"][0]["outcome"], "success");
    json report;
    SHOOT_OR_SKIP(p, run, t.raceEnd + 0.5, "result", &report);
    EXPECT_EQ(report["races"][0]["outcome"], "success");
    const Rect card = layoutRect("Canvas/Success/Card");
    // The card's own margins, left and right of its rows, are plain white.
    EXPECT_GT(p.share(Rect{card.x0 + 8, card.y0 + 150, card.x0 + 50, card.y1 - 150}, white), 0.95)
        << p.file;
    EXPECT_GT(p.share(Rect{card.x1 - 50, card.y0 + 150, card.x1 - 8, card.y1 - 150}, white), 0.95)
        << p.file;
    EXPECT_GT(p.share(layoutRect("Canvas/Success/Winner").grown(-30.0f), gold), 0.5) << p.file;
    EXPECT_GT(p.share(layoutRect("Canvas/Success/NextButton").band(0.1f, 0.9f), buttonGreen), 0.6)
        << p.file;
    // The rest of the screen lies under the dim.
    EXPECT_GT(p.share(Rect{0, 400, card.x0 - 10, 1600}, dimmed), 0.95) << p.file;
    EXPECT_GT(p.share(Rect{card.x1 + 10, 400, kLayoutWidth, 1600}, dimmed), 0.95) << p.file;
}

// Water only from z -20 to 40: a held finger carries the surfer off its end, where it sinks.
void waterEndsAtForty(json& stage) {
    json* waterObject = findObject(stage["objects"], "Stage/Water");
    ASSERT_NE(waterObject, nullptr);
    const double z0 = -20.0, z1 = 40.0;
    (*waterObject)["position"][2] = (z0 + z1) / 2;
    json& slab = component(*waterObject, "BoxCollider");
    slab["size"][2] = z1 - z0;
    slab["center"][2] = 0.0;
    // The tiles would still show the water going on.
    waterObject->erase("children");
}

TEST(GameScreens, SinkingShowsTheContinueCardWithItsRetryButton) {
    const Play run{kHoldFromGo, assetsWith("level-1", waterEndsAtForty)};
    const Timeline t = timeline(run, 30.0);
    ASSERT_GT(t.raceEnd, 0.0);
    ASSERT_EQ(t.report["races"][0]["outcome"], "continue");
    json report;
    SHOOT_OR_SKIP(p, run, t.raceEnd + 0.5, "continue", &report);
    const json& race = report["races"][0];
    EXPECT_EQ(race["outcome"], "continue");
    EXPECT_LT(playerOf(race)["y"].get<double>(), -5.0);
    EXPECT_GT(playerOf(race)["z"].get<double>(), 40.0);
    const Rect card = layoutRect("Canvas/Continue/Card");
    EXPECT_GT(p.share(Rect{card.x0 + 8, card.y0 + 150, card.x0 + 50, card.y1 - 150}, white), 0.95)
        << p.file;
    EXPECT_GT(p.share(Rect{card.x1 - 50, card.y0 + 150, card.x1 - 8, card.y1 - 150}, white), 0.95)
        << p.file;
    EXPECT_GT(p.share(layoutRect("Canvas/Continue/Header"), coral), 0.05) << p.file;
    EXPECT_GT(p.share(layoutRect("Canvas/Continue/ContinueButton").band(0.1f, 0.9f), buttonGreen),
              0.6)
        << p.file;
    EXPECT_GT(p.share(Rect{0, 300, card.x0 - 10, 1700}, dimmed), 0.95) << p.file;
    EXPECT_GT(p.share(Rect{0, card.y1 + 40, kLayoutWidth, 1900}, dimmed), 0.95) << p.file;
    // Not the result screen.
    EXPECT_LT(p.share(layoutRect("Canvas/Success/Winner"), gold), 0.02) << p.file;
}

void flatWorld(json& main) {
    json* curver = findObject(main["objects"], "Main Camera/WorldCurver");
    ASSERT_NE(curver, nullptr);
    component(*curver, "WorldCurver")["curveStrength"] = 0.0;
}

TEST(GameScreens, TheBendPullsTheHorizonDown) {
    // Early in the countdown the start screen is gone and the whole horizon is in view.
    const std::string script = "0.1 click StartButton\n";
    SHOOT_OR_SKIP(curved, Play{script}, 0.7, "horizon-curved");
    const Picture flat = shoot(Play{script, assetsWith("main", flatWorld)}, 0.7, "horizon-flat");
    ASSERT_FALSE(flat.rgb.empty());
    const int bent = horizonRow(curved);
    const int level = horizonRow(flat);
    ASSERT_GT(level, 0) << flat.file;
    ASSERT_GT(bent, 0) << curved.file;
    // The bend drops the far water out of sight: the sky reaches well further down.
    EXPECT_GT(bent, level + curved.height / 24) << curved.file << " vs " << flat.file;
}

}  // namespace
