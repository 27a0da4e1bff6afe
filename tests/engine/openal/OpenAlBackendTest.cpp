// Sound through OpenAL Soft's loopback device: what plays, where it is heard, and silence.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Wav.h"
#include "engine/core/Engine.h"
#include "engine/openal/OpenAlBackend.h"

namespace engine::openal {
namespace {

// A mono clip: `loudSeconds` of a 440 Hz tone, then silence up to `totalSeconds`.
std::shared_ptr<SoundClip> tone(float loudSeconds, float totalSeconds, int rate = 44100) {
    auto c = std::make_shared<SoundClip>();
    c->sampleRate = rate;
    c->channels = 1;
    const int n = int(totalSeconds * float(rate));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(rate);
        const float v = t < loudSeconds ? 0.6f * std::sin(6.2831853f * 440.0f * t) : 0.0f;
        c->samples.push_back(std::int16_t(v * 32767.0f));
    }
    return c;
}

// The mixer applies a change at its next update, a few milliseconds of sound later; below
// kQuiet is the dither noise of silence.
constexpr float kMixerLatency = 0.03f;
constexpr double kQuiet = 5.0;

struct Level {
    double left = 0.0, right = 0.0;
    double both() const { return left + right; }
};

class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        engine.log().setCapture(true);
        audio = &engine.addModule(std::make_unique<AudioSystem>());
        audio->bind(engine);
        // Opened on another thread, as a window run opens its device while the window opens.
        auto output = std::async(std::launch::async, [] {
                          return OpenAlBackend::openOutput(OpenAlBackend::loopbackDevice(), true);
                      }).get();
        auto b =
            std::make_unique<OpenAlBackend>(engine.log(), std::move(output), [this] { ++rumbles; });
        backend = b.get();
        if (!backend->hasDevice()) GTEST_SKIP() << "no OpenAL loopback device";
        audio->setBackend(std::move(b));
        audio->setListener(Vec3(0.0f), Quat(1, 0, 0, 0));
        player = &engine.createObject("Player").addComponent<AudioSource>();
        engine.frame(0.02f);
    }
    // RMS of each channel over the next `seconds`.
    Level listen(float seconds) {
        const int frames = int(seconds * OpenAlBackend::kLoopbackRate);
        std::vector<std::int16_t> buf(std::size_t(frames) * 2);
        backend->render(buf.data(), frames);
        Level l;
        for (int i = 0; i < frames; ++i) {
            l.left += double(buf[std::size_t(i) * 2]) * buf[std::size_t(i) * 2];
            l.right += double(buf[std::size_t(i) * 2 + 1]) * buf[std::size_t(i) * 2 + 1];
        }
        l.left = std::sqrt(l.left / frames);
        l.right = std::sqrt(l.right / frames);
        return l;
    }
    Engine engine;
    AudioSystem* audio = nullptr;
    OpenAlBackend* backend = nullptr;
    AudioSource* player = nullptr;
    int rumbles = 0;
};

TEST_F(Sound, SourcePlaysUntilStopped) {
    player->clip = tone(1.0f, 1.0f);
    EXPECT_LT(listen(0.05f).both(), kQuiet);
    player->play();
    EXPECT_GT(listen(0.1f).both(), 2000.0);
    player->stop();
    listen(kMixerLatency);
    EXPECT_LT(listen(0.05f).both(), kQuiet);
}

TEST_F(Sound, PlayingAgainRestartsFromTheStart) {
    player->clip = tone(0.1f, 1.0f);  // loud only at its start
    player->play();
    listen(0.2f);
    EXPECT_LT(listen(0.1f).both(), kQuiet);  // past the loud part
    player->play();
    EXPECT_GT(listen(0.05f).both(), 2000.0);
}

// The generated sounds are written at half the device's rate: each clip lasts as long as its
// file says, whatever its rate, neither hurried nor dragged.
TEST_F(Sound, AClipLastsItsOwnLengthAtAnyRate) {
    for (const int rate : {44100, 22050, 11025}) {
        player->clip = tone(0.3f, 1.0f, rate);
        player->play();
        listen(0.2f);
        EXPECT_GT(listen(0.08f).both(), 2000.0) << rate << " Hz: still sounding near its end";
        listen(0.05f + kMixerLatency);
        EXPECT_LT(listen(0.1f).both(), kQuiet) << rate << " Hz: over when it should be";
        player->stop();
        listen(kMixerLatency);
    }
}

// The window's hold (focus lost) and the game's pause (its card) come and go on their own:
// the sound goes on only once neither holds it, whichever ends first.
TEST_F(Sound, AGamePauseAndAWindowHoldEachKeepTheSoundHeld) {
    player->clip = tone(30.0f, 30.0f);
    player->play();
    EXPECT_GT(listen(0.05f).both(), 2000.0);
    for (const bool gameResumesFirst : {true, false}) {
        engine.setPaused(true);
        backend->setPaused(true);
        listen(kMixerLatency);
        EXPECT_LT(listen(0.05f).both(), kQuiet);
        if (gameResumesFirst)
            engine.setPaused(false);
        else
            backend->setPaused(false);
        listen(kMixerLatency);
        EXPECT_LT(listen(0.05f).both(), kQuiet) << "one still holds it";
        if (gameResumesFirst)
            backend->setPaused(false);
        else
            engine.setPaused(false);
        listen(kMixerLatency);
        EXPECT_GT(listen(0.05f).both(), 2000.0) << "neither holds it";
    }
}

TEST_F(Sound, OneShotIsHeardFromItsSide) {
    const auto clip = tone(0.5f, 0.5f);
    struct Case {
        Vec3 at;
        bool rightLouder;
    };
    // The listener faces +z with +x to its right, as the engine's camera does.
    for (const Case& c : {Case{{20.0f, 0.0f, 0.0f}, true}, Case{{-20.0f, 0.0f, 0.0f}, false}}) {
        audio->playClipAtPoint(clip, c.at, 1.0f);
        const Level l = listen(0.2f);
        EXPECT_GT(l.both(), 100.0);
        EXPECT_EQ(l.right > l.left * 1.5, c.rightLouder) << c.at.x;
        EXPECT_EQ(l.left > l.right * 1.5, !c.rightLouder) << c.at.x;
        listen(0.4f);  // let it end
    }
}

TEST_F(Sound, OneBufferPerClip) {
    player->clip = tone(0.2f, 0.2f);
    for (int i = 0; i < 3; ++i) player->play();
    audio->playClipAtPoint(player->clip, Vec3(0.0f), 1.0f);
    EXPECT_EQ(backend->buffersCached(), 1);
}

// A clip read from its file holds no samples: the device reads them from the file once.
TEST_F(Sound, AClipReadFromItsFilePlays) {
    const auto made = tone(1.0f, 1.0f);
    const auto file = std::filesystem::temp_directory_path() /
                      ("swell-tone-" +
                       std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".wav");
    {
        const auto u32 = [](std::ofstream& o, std::uint32_t v) {
            o.write(reinterpret_cast<const char*>(&v), 4);
        };
        const auto u16 = [](std::ofstream& o, std::uint16_t v) {
            o.write(reinterpret_cast<const char*>(&v), 2);
        };
        std::ofstream o(file, std::ios::binary);
        const auto bytes = std::uint32_t(made->samples.size() * 2);
        o.write("RIFF", 4), u32(o, 36 + bytes), o.write("WAVEfmt ", 8), u32(o, 16), u16(o, 1),
            u16(o, 1), u32(o, 44100), u32(o, 88200), u16(o, 2), u16(o, 16), o.write("data", 4),
            u32(o, bytes);
        o.write(reinterpret_cast<const char*>(made->samples.data()), std::streamsize(bytes));
    }
    std::string error;
    auto clip = readWav(file, error);
    ASSERT_TRUE(clip) << error;
    ASSERT_TRUE(clip->samples.empty());
    player->clip = clip;
    player->play();
    EXPECT_GT(listen(0.1f).both(), 2000.0);
    player->play();
    EXPECT_EQ(backend->buffersCached(), 1);

    // Gone before its first play: silent, and told of once with the file's name.
    auto lost = readWav(file, error);
    ASSERT_TRUE(lost) << error;
    std::filesystem::remove(file);
    const std::size_t before = engine.log().captured().size();
    player->stop();
    player->clip = lost;
    for (int i = 0; i < 3; ++i) player->play();
    listen(kMixerLatency);
    EXPECT_LT(listen(0.1f).both(), kQuiet);
    const auto& lines = engine.log().captured();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().text.find(file.filename().string()), std::string::npos)
        << lines.back().text;
}

TEST_F(Sound, VibrationGoesToTheHaptics) {
    audio->vibrate();
    EXPECT_EQ(rumbles, 1);
}

TEST(SoundDevice, NoDeviceRunsSilentWithOneWarning) {
    Engine engine;
    engine.log().setCapture(true);
    auto& audio = engine.addModule(std::make_unique<AudioSystem>());
    audio.bind(engine);
    audio.setBackend(std::make_unique<OpenAlBackend>(engine.log(), [] { return nullptr; }));
    auto& src = engine.createObject("Player").addComponent<AudioSource>();
    src.clip = tone(0.1f, 0.1f);
    src.play();
    audio.playClipAtPoint(src.clip, Vec3(1.0f), 1.0f);
    audio.setListener(Vec3(0.0f), Quat(1, 0, 0, 0));
    engine.frame(0.02f);
    EXPECT_EQ(engine.log().count(LogLevel::Warning), 1);
    EXPECT_TRUE(engine.log().contains("running silent"));
}

}  // namespace
}  // namespace engine::openal
