// The sound switch as the sound device hears it: stored values, the start screen's button.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "game/ComfortsWorld.h"
#include "game/core/SoundSwitch.h"

#if SWELL_HAVE_DESKTOP
#include "engine/openal/OpenAlBackend.h"
#endif

using namespace testing_world;

namespace {

#if SWELL_HAVE_DESKTOP

using engine::openal::OpenAlBackend;

// The game on OpenAL's loopback device, which mixes only when asked: what it renders is what
// a speaker would play. Below kQuiet is the dither noise of silence.
constexpr double kQuiet = 5.0;

struct Heard {
    std::unique_ptr<engine::Engine> engine;
    OpenAlBackend* device = nullptr;
    explicit Heard(const std::filesystem::path& dir) {
        engine = game::startGame(Launch::optionsFor(dir), SWELL_SOURCE_ASSETS);
        if (!engine) throw std::runtime_error("main scene failed to load");
        // Installed after the scene has loaded and before its first frame, as a window run does.
        auto b = std::make_unique<OpenAlBackend>(e().log(), OpenAlBackend::loopbackDevice(), true);
        device = b.get();
        engine::audio(e()).setBackend(std::move(b));
        frame();
        frame();
    }
    engine::Engine& e() { return *engine; }
    engine::UiSystem& ui() { return engine::ui(*engine); }
    void frame() { engine->frame(kFrame); }
    // RMS of the next `seconds` the device plays.
    double listen(float seconds) {
        const int frames = int(seconds * OpenAlBackend::kLoopbackRate);
        std::vector<std::int16_t> buf(std::size_t(frames) * 2);
        device->render(buf.data(), frames);
        double sum = 0.0;
        for (std::int16_t v : buf) sum += double(v) * v;
        return std::sqrt(sum / double(buf.size()));
    }
};

std::filesystem::path storing(const char* settings) {
    const std::filesystem::path dir = testing_files::freshTestDir();
    if (settings) std::ofstream(dir / "settings.json") << settings;
    return dir;
}

TEST(SoundSwitch, StoredValuesDecideWhatIsHeardFromTheFirstFrame) {
    struct Case {
        const char* settings;  // the stored settings file, or none
        bool heard;
    };
    const Case cases[] = {{nullptr, true},
                          {R"({"SOUND": 1})", true},
                          {R"({"SOUND": 0})", false},
                          {R"({"SOUND": 7})", true},
                          {R"({"SOUND": -1})", true}};
    for (const Case& c : cases) {
        Heard h(storing(c.settings));
        if (!h.device->hasDevice()) GTEST_SKIP() << "no OpenAL loopback device";
        const double sea = h.listen(0.3f);
        ASSERT_TRUE(h.ui().click("StartButton"));
        h.frame();  // the countdown's first beep
        const double beep = h.listen(0.2f);
        const char* what = c.settings ? c.settings : "nothing stored";
        EXPECT_EQ(sea > kQuiet, c.heard) << what << ": sea " << sea;
        EXPECT_EQ(beep > kQuiet, c.heard) << what << ": beep " << beep;
        EXPECT_FALSE(h.e().settings().hasKey("SOUND") && !c.settings) << "stored only by a press";
    }
}

TEST(SoundSwitch, TheStartScreenButtonSilencesAndRestoresAndIsKept) {
    const std::filesystem::path dir = storing(nullptr);
    {
        Heard h(dir);
        if (!h.device->hasDevice()) GTEST_SKIP() << "no OpenAL loopback device";
        EXPECT_GT(h.listen(0.2f), kQuiet);
        auto* button = h.e().find("Canvas/Logo/SoundButton");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(h.e().find("Canvas/Logo/SoundButton/On"));
        ASSERT_TRUE(h.ui().click("SoundButton"));
        h.frame();
        h.listen(0.05f);  // the mixer takes the change at its next update
        EXPECT_LT(h.listen(0.2f), kQuiet);
        EXPECT_EQ(h.e().find("Canvas/Logo/SoundButton/On"), nullptr);
        EXPECT_NE(h.e().find("Canvas/Logo/SoundButton/Off"), nullptr);
        h.e().settings().flush();
    }
    {
        Heard h(dir);
        EXPECT_LT(h.listen(0.2f), kQuiet) << "off at the next launch too";
        EXPECT_NE(h.e().find("Canvas/Logo/SoundButton/Off"), nullptr);
        ASSERT_TRUE(h.ui().click("SoundButton"));
        h.frame();
        h.listen(0.05f);
        EXPECT_GT(h.listen(0.2f), kQuiet) << "the looping sea is heard again where it is";
        EXPECT_EQ(h.e().settings().getInt("SOUND", -5), 1);
    }
}

#endif

}  // namespace
