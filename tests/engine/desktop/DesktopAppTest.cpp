// Whole runs of the desktop loop: screenshots at game times, their failures, benchmark frames.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/AtomicFile.h"
#include "engine/desktop/DesktopApp.h"
#include "engine/gl/TestScene.h"
#include "engine/ui/Widgets.h"

namespace engine::test {
namespace {

using desktop::DesktopOptions;
using desktop::runDesktop;

DesktopOptions scripted() {
    DesktopOptions o;
    o.hidden = true;
    o.sound = false;
    o.fixedStep = true;
    o.shaderFolder = sourceShaders().folder();
    o.msaaSamples = 4;  // the pictures are compared as they were drawn with it
    return o;
}

constexpr int kNoWindow = 2;

TEST(DesktopRun, ScreenshotIsWrittenAtItsGameTime) {
    TestScene scene;
    const std::string file = screenshotPath("run_at_half_second");
    std::filesystem::remove(file);
    DesktopOptions o = scripted();
    o.screenshots = {{file, 0.5}};
    const int rc = runDesktop(*scene.engine, o);
    if (rc == kNoWindow) GTEST_SKIP() << "no GL context here";
    ASSERT_EQ(rc, 0);
    // The run ends with the frame that took the last picture: the first at or after 0.5 s.
    EXPECT_GE(scene.engine->time().time, 0.5 - 1e-6);
    EXPECT_LT(scene.engine->time().time, 0.5 + 1.0 / 60.0);
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(data, nullptr) << file;
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    // Bottom centre shows the water: blue well above red.
    const unsigned char* p = data + (std::size_t(h - 10) * std::size_t(w) + std::size_t(w / 2)) * 3;
    EXPECT_GT(int(p[2]), int(p[0]) + 80);
    stbi_image_free(data);
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
        EXPECT_FALSE(isTempFileOf(entry.path().filename().string(),
                                  std::filesystem::path(file).filename().string()))
            << entry.path();
}

TEST(DesktopRun, ScreenshotThatCannotBeWrittenFailsTheRun) {
    TestScene scene;
    DesktopOptions o = scripted();
    const std::string blocker = screenshotPath("not_a_folder");
    { std::ofstream(blocker) << "x"; }  // a file where the folder would have to be
    o.screenshots = {{blocker + "/shot.png", 0.1}};
    const int rc = runDesktop(*scene.engine, o);
    if (rc == kNoWindow) GTEST_SKIP() << "no GL context here";
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(scene.engine->log().count(LogLevel::Error), 1);
}

TEST(DesktopRun, ScreenshotNeverReachedFailsTheRun) {
    TestScene scene;
    DesktopOptions o = scripted();
    o.screenshots = {{screenshotPath("never"), 5.0}};
    int frames = 0;
    const int rc = runDesktop(*scene.engine, o, [&] { return ++frames >= 3; });
    if (rc == kNoWindow) GTEST_SKIP() << "no GL context here";
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(scene.engine->log().contains("not taken"));
}

TEST(DesktopRun, BenchmarkRunsItsFramesAndSplitsTheTime) {
    TestScene scene;
    DesktopOptions o = scripted();
    desktop::FrameStats stats;
    o.benchFrames = 12;
    o.benchResult = &stats;
    std::vector<float> steps;
    const int rc = runDesktop(*scene.engine, o, {}, [&](float dt) { steps.push_back(dt); });
    if (rc == kNoWindow) GTEST_SKIP() << "no GL context here";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(stats.frames, 12);
    ASSERT_EQ(steps.size(), 12u);
    for (float dt : steps) EXPECT_FLOAT_EQ(dt, 1.0f / 60.0f);
    EXPECT_GT(stats.drawMs, 0.0);
    EXPECT_GE(stats.simulationMs, 0.0);
    EXPECT_GE(stats.frameMs, stats.drawMs);
}

// Covers the screen; asks for its own destroy in the frame step of the first frame at `at`.
struct Cover : Behaviour {
    double at = 0.0;
    void onFrame() override {
        if (engine().time().time + 1e-9 >= at) engine().destroy(gameObject());
    }
};

// The RGB of the middle pixel of a PNG; false when it cannot be read.
bool middleOf(const std::string& file, std::vector<unsigned char>& rgb) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 3);
    if (!data) return false;
    const unsigned char* p = data + (std::size_t(h / 2) * std::size_t(w) + std::size_t(w / 2)) * 3;
    rgb.assign(p, p + 3);
    stbi_image_free(data);
    return true;
}

TEST(DesktopRun, AnObjectDestroyedInAFrameIsDrawnInThatFrame) {
    // Drawing is the frame's ninth step; the destroys asked for in the frame come after it.
    TestScene scene;
    GameObject& cover = scene.engine->createObject("Cover");
    auto& rect = cover.addComponent<RectTransform>();
    rect.anchorMin = Vec2(0.0f);
    rect.anchorMax = Vec2(1.0f);
    rect.sizeDelta = Vec2(0.0f);
    cover.addComponent<Image>().color = Vec4(1.0f, 0.0f, 1.0f, 1.0f);
    cover.addComponent<Cover>().at = 0.5;
    const std::string inFrame = screenshotPath("destroyed_in_its_frame");
    const std::string after = screenshotPath("destroyed_next_frame");
    DesktopOptions o = scripted();
    o.screenshots = {{inFrame, 0.5}, {after, 0.51}};
    const int rc = runDesktop(*scene.engine, o);
    if (rc == kNoWindow) GTEST_SKIP() << "no GL context here";
    ASSERT_EQ(rc, 0);
    std::vector<unsigned char> then, next;
    ASSERT_TRUE(middleOf(inFrame, then));
    ASSERT_TRUE(middleOf(after, next));
    EXPECT_EQ(then, (std::vector<unsigned char>{255, 0, 255}));
    EXPECT_NE(next, then);
}

}  // namespace
}  // namespace engine::test
