// Pictures of the five places: each level's sky and water its own, no frame of a flight with a
// flat wall of one colour over the lower screen, and tall phones filled edge to edge.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/HeadlessRun.h"
#include "app/WindowRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kNoWindow = 2;
constexpr int kLevels = 5;

struct Rgb {
    double r = 0, g = 0, b = 0;
    double distance(const Rgb& o) const {
        return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b));
    }
};

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    fs::path file;
    const unsigned char* at(int x, int y) const {
        return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    }
    // Mean colour over the fractions [x0, x1) x [y0, y1) of the picture.
    Rgb mean(double x0, double y0, double x1, double y1) const {
        Rgb sum;
        int n = 0;
        for (int y = int(y0 * height); y < int(y1 * height); ++y)
            for (int x = int(x0 * width); x < int(x1 * width); ++x, ++n) {
                sum.r += at(x, y)[0];
                sum.g += at(x, y)[1];
                sum.b += at(x, y)[2];
            }
        return n ? Rgb{sum.r / n, sum.g / n, sum.b / n} : Rgb{};
    }
};

std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::path(SWELL_BINARY_DIR) / "test-data" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct Run {
    int level = 1;
    std::string script;  // timed input; empty with autoplay
    bool autoplay = false;
    int width = 360, height = 640;
};

swell::RunSettings settingsFor(const Run& run, const fs::path& dir, double seconds) {
    std::ofstream(dir / "input.txt") << run.script;
    swell::RunSettings s;
    s.engine.seed = 1;
    s.engine.dataDir = dir / "data";
    s.engine.consoleLevel = engine::LogLevel::Error;
    s.assetsRoot = SWELL_SOURCE_ASSETS;
    s.level = run.level;
    s.autoplay = run.autoplay;
    if (!run.script.empty()) s.inputFile = (dir / "input.txt").string();
    s.maxSeconds = seconds;
    return s;
}

// The pictures of `run` at game times `times`, drawn in an offscreen window; they stay in the
// build folder for a person to look at. Empty when this build or this machine can make no
// window (a build without one would run the race headless and draw nothing).
std::vector<Shot> shoot(const Run& run, const std::vector<double>& times) {
    if (!swell::windowAvailable()) return {};
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::string name = testName() + "-level-" + std::to_string(run.level) + "-" +
                             std::to_string(run.width) + "x" + std::to_string(run.height);
    const fs::path dir = freshDir(name);
    const fs::path shots = fs::path(SWELL_BINARY_DIR) / "screenshots" / "places";
    fs::create_directories(shots);
    swell::RunSettings s =
        settingsFor(run, dir, *std::max_element(times.begin(), times.end()) + 0.1);
    s.reportPath = (dir / "report.json").string();
    AppOptions options;
    options.width = run.width;
    options.height = run.height;
    options.msaa = 0;
    std::vector<Shot> out(times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        out[i].file = shots / (name + "-" + std::to_string(i) + ".png");
        fs::remove(out[i].file);
        options.screenshots.push_back({out[i].file.string(), times[i]});
    }
    const int code = swell::runWindow(s, options);
    if (code == kNoWindow) return {};
    EXPECT_EQ(code, 0) << name;
    std::ifstream in(s.reportPath);
    EXPECT_EQ(json::parse(in)["log"]["error"], 0) << name << ": the run logged errors";
    for (Shot& p : out) {
        int w = 0, h = 0, channels = 0;
        unsigned char* data = stbi_load(p.file.c_str(), &w, &h, &channels, 3);
        if (!data) {
            ADD_FAILURE() << "no picture at " << p.file;
            continue;
        }
        p.width = w;
        p.height = h;
        p.rgb.assign(data, data + std::size_t(w) * std::size_t(h) * 3);
        stbi_image_free(data);
    }
    return out;
}

#define SKIP_WITHOUT_WINDOW(shots)                                           \
    if (!swell::windowAvailable()) GTEST_SKIP() << "built without a window"; \
    if ((shots).empty()) GTEST_SKIP() << "no GL context here";

// ---------------------------------------------------------------------------------------------

// Where the sky and the water are in every level's countdown frame: the sky between the top bar
// and the horizon, the water beside the surfer, clear of the start line, labels and badge.
constexpr std::array<double, 4> kSky{0.3, 0.12, 0.7, 0.22};
constexpr std::array<double, 4> kWater{0.04, 0.74, 0.3, 0.96};
// Mean colours of two places differ by at least this much (0..255 a channel, straight-line).
constexpr double kPlaceMargin = 40.0;

TEST(Places, EachLevelHasItsOwnSkyAndWater) {
    std::vector<Rgb> sky, water;
    for (int level = 1; level <= kLevels; ++level) {
        const std::vector<Shot> shots = shoot({level, "0.1 click StartButton\n"}, {0.8});
        SKIP_WITHOUT_WINDOW(shots);
        const Shot& p = shots[0];
        ASSERT_FALSE(p.rgb.empty());
        sky.push_back(p.mean(kSky[0], kSky[1], kSky[2], kSky[3]));
        water.push_back(p.mean(kWater[0], kWater[1], kWater[2], kWater[3]));
    }
    for (int a = 0; a < kLevels; ++a)
        for (int b = a + 1; b < kLevels; ++b) {
            EXPECT_GT(sky[a].distance(sky[b]), kPlaceMargin)
                << "the skies of levels " << a + 1 << " and " << b + 1;
            EXPECT_GT(water[a].distance(water[b]), kPlaceMargin)
                << "the water of levels " << a + 1 << " and " << b + 1;
        }
}

// The tallest run of rows in the lower half, as a share of it, in which every row is one colour
// (all but a twentieth of it within 4 of the row's middle value) and the colour stays that of
// the run's first row: a wall seen from inside or from right in front of it.
double flatBandShare(const Shot& p) {
    using Colour = std::array<int, 3>;
    const auto close = [](const Colour& a, const Colour& b) {
        return std::abs(a[0] - b[0]) <= 4 && std::abs(a[1] - b[1]) <= 4 &&
               std::abs(a[2] - b[2]) <= 4;
    };
    const auto pixel = [&](int x, int y) {
        const unsigned char* c = p.at(x, y);
        return Colour{c[0], c[1], c[2]};
    };
    const int half = p.height / 2;
    int best = 0, run = 0;
    Colour first{};
    std::vector<int> channel(std::size_t(p.width));
    for (int y = half; y < p.height; ++y) {
        Colour mid{};
        for (std::size_t c = 0; c < 3; ++c) {
            for (int x = 0; x < p.width; ++x) channel[std::size_t(x)] = pixel(x, y)[c];
            std::nth_element(channel.begin(), channel.begin() + p.width / 2, channel.end());
            mid[c] = channel[std::size_t(p.width / 2)];
        }
        int same = 0;
        for (int x = 0; x < p.width; ++x) same += close(pixel(x, y), mid) ? 1 : 0;
        if (same < p.width * 95 / 100) {
            run = 0;
            continue;
        }
        if (run == 0 || !close(first, mid)) {
            first = mid;
            run = 0;
        }
        best = std::max(best, ++run);
    }
    return double(best) / double(p.height - half);
}

// More than this share of the lower half in one flat band is a mistake on screen.
constexpr double kFlatBandLimit = 0.2;

// The pilot's flights of a level, from a run without a window that steps the same frames.
struct Flight {
    double at = 0.0;  // game seconds at take-off
    double seconds = 0.0;
};

std::vector<Flight> flightsOf(int level) {
    const fs::path dir = freshDir(testName() + "-level-" + std::to_string(level) + ".probe");
    swell::RunSettings s = settingsFor({level, "", true}, dir, 120.0);
    s.races = 1;
    const swell::RunResult r = swell::runHeadless(s);
    EXPECT_EQ(r.exitCode, 0);
    std::vector<Flight> out;
    if (r.report["races"].empty()) return out;
    for (const json& f : r.report["races"][0]["player_flights"])
        if (f.contains("steps"))
            out.push_back({f["at"].get<double>(), f["steps"].get<int>() / 50.0});
    return out;
}

class TakeOff : public ::testing::TestWithParam<int> {};

TEST_P(TakeOff, NoFrameOfAFlightHasAFlatWallOverTheLowerScreen) {
    const int level = GetParam();
    const std::vector<Flight> flights = flightsOf(level);
    ASSERT_FALSE(flights.empty()) << "the pilot took no wave on level " << level;
    // Take-off, the top of the flight and the landing of every wave, and a frame just after.
    std::vector<double> times;
    for (const Flight& f : flights)
        for (double at : {f.at, f.at + f.seconds / 2, f.at + f.seconds, f.at + f.seconds + 0.3})
            times.push_back(at);
    const std::vector<Shot> shots = shoot({level, "", true, 180, 320}, times);
    SKIP_WITHOUT_WINDOW(shots);
    for (const Shot& p : shots) {
        ASSERT_FALSE(p.rgb.empty()) << p.file;
        EXPECT_LT(flatBandShare(p), kFlatBandLimit) << p.file;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, TakeOff, ::testing::Range(1, kLevels + 1));

// ---------------------------------------------------------------------------------------------
// Tall screens

// The colour round a letterboxed picture (engine/gl/FrameRenderer.cpp).
bool barColour(const unsigned char* c) {
    return std::abs(c[0] - 15) <= 2 && std::abs(c[1] - 20) <= 2 && std::abs(c[2] - 28) <= 2;
}

// The first row from the top, in the column through the middle of the level badge on the left
// of the progress bar, that is the badge's white.
int badgeTop(const Shot& p, double referenceX) {
    const int x = int(referenceX * p.width / 1080.0);
    for (int y = 0; y < p.height / 4; ++y) {
        const unsigned char* c = p.at(x, y);
        if (c[0] > 235 && c[1] > 235 && c[2] > 235) return y;
    }
    return -1;
}

TEST(Places, TallPhonesAreFilledEdgeToEdgeWithTheInterfaceAnchored) {
    // 9:16, 19.5:9 and 20:9, upright. The level badge hangs 88 reference pixels under the top
    // edge (a 104 pixel disc centred at 140), on every screen.
    const struct { int w, h; } screens[] = {{1080, 1920}, {1170, 2532}, {1440, 3200}};
    for (const auto& screen : screens) {
        const std::vector<Shot> shots =
            shoot({1, "0.1 click StartButton\n", false, screen.w, screen.h}, {0.8});
        SKIP_WITHOUT_WINDOW(shots);
        const Shot& p = shots[0];
        ASSERT_EQ(p.width, screen.w);
        ASSERT_EQ(p.height, screen.h);
        int barRows = 0;
        for (int y = 0; y < p.height; ++y) {
            bool bar = true;
            for (int x = 0; x < p.width && bar; x += 7) bar = barColour(p.at(x, y));
            barRows += bar ? 1 : 0;
        }
        EXPECT_EQ(barRows, 0) << p.file;
        const double k = p.width / 1080.0;
        const int top = badgeTop(p, 540.0 - 340.0);
        ASSERT_GE(top, 0) << p.file;
        EXPECT_NEAR(top, 88.0 * k, 0.02 * p.height) << p.file;
        // The sky still shows above the water: the view grew taller, it did not zoom in.
        // start line, 11.6 ahead of the camera's surfer, stays in the lower half.
        EXPECT_GT(p.mean(0.3, 0.12, 0.7, 0.2).b, 150.0) << p.file;
    }
}

}  // namespace
