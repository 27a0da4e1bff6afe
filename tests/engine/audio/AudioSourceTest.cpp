// Sound sources timed on the game clock, one-shots and vibration, with and without a device.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"

using namespace engine;

namespace {

// At 60 frames a second a clip of 0.5 s lasts 30 frames and one of 0.2 s lasts 12; the frame
// counts in the tests follow from this.
constexpr float kDt = 1.0f / 60.0f;

// The samples are all silence, as the tests look only at name and length. The buffer holds frames
// times channels: 0.5 s in stereo is 22050 frames, so 44100 samples.
std::shared_ptr<SoundClip> clipOf(const std::string& name, float seconds, int channels = 1) {
    auto c = std::make_shared<SoundClip>();
    c->setAssetName(name);
    c->sampleRate = 44100;
    c->channels = channels;
    c->samples.assign(static_cast<size_t>(seconds * 44100.0f) * static_cast<size_t>(channels), 0);
    return c;
}

// Writes down what the model asks a device to do.
struct FakeDevice : AudioBackend {
    // Not owned, and every override writes through it unchecked, so it must be set before the
    // device is used.
    std::vector<std::string>* calls = nullptr;
    void play(AudioSource& s) override { calls->push_back("play " + s.clip->assetName()); }
    void stop(AudioSource&) override { calls->push_back("stop"); }
    void playOneShot(const SoundClip& c, const Vec3&, float) override {
        calls->push_back("oneshot " + c.assetName());
    }
    // Tests compare the call list whole, so a listener update during a frame would show up as an
    // extra entry and fail them.
    void setListener(const Vec3&, const Quat&) override { calls->push_back("listener"); }
    void vibrate() override { calls->push_back("vibrate"); }
    void setPaused(bool paused) override { calls->push_back(paused ? "pause" : "resume"); }
};

// Without the system no AudioSystem is added: system stays null and calls stays empty, while the
// source can still be played.
struct SoundWorld {
    explicit SoundWorld(bool withSystem = true) {
        if (withSystem) {
            system = &engine.addModule(std::make_unique<AudioSystem>());
            auto device = std::make_unique<FakeDevice>();
            // Set before the move, because afterwards the system owns the device.
            device->calls = &calls;
            system->setBackend(std::move(device));
        }
        source = &engine.createObject("AudioManager").addComponent<AudioSource>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kDt);
    }
    std::vector<std::string> calls;  // first: the engine's teardown still reports to the device
    // Members are destroyed in reverse order, so the engine goes while calls is still alive.
    Engine engine;
    AudioSystem* system = nullptr;
    AudioSource* source = nullptr;
};

// The same timing must hold without a device, so the end of a sound cannot depend on one reporting
// it.
TEST(SoundSource, PlaysForTheClipsLengthOfGameTime) {
    for (bool withSystem : {true, false}) {
        SCOPED_TRACE(withSystem ? "with a device" : "model only");
        SoundWorld w(withSystem);
        // Starting at frame 3 tells time since play() from time since launch: counted from launch,
        // the clip would end after 27 more frames and fail the check at 29.
        w.frames(3);
        w.source->clip = clipOf("start_red", 0.5f);  // 30 frames
        EXPECT_FALSE(w.source->isPlaying());
        w.source->play();
        EXPECT_TRUE(w.source->isPlaying());
        w.frames(29);
        EXPECT_TRUE(w.source->isPlaying());
        w.frames(1);
        EXPECT_FALSE(w.source->isPlaying());
    }
}

// The clip holds 44100 samples for two channels; dividing them by the rate alone would give 1 s
// instead of 0.5 s.
TEST(SoundSource, StereoLengthCountsFramesNotSamples) {
    EXPECT_NEAR(clipOf("s", 0.5f, 2)->length(), 0.5f, 1e-6f);
}

TEST(SoundSource, PlayingAgainRestartsFromTheStart) {
    SoundWorld w;
    w.source->clip = clipOf("gold", 0.5f);
    w.source->play();
    // The first start would run out at frame 30, the second, made at frame 20, at frame 50. Frame
    // 49 must therefore still be playing. The device is told to stop before the second play.
    w.frames(20);
    w.source->play();
    EXPECT_EQ(w.source->playCount(), 2);
    w.frames(29);
    EXPECT_TRUE(w.source->isPlaying()) << "timed from the second start";
    w.frames(1);
    EXPECT_FALSE(w.source->isPlaying());
    EXPECT_EQ(w.calls, (std::vector<std::string>{"play gold", "stop", "play gold"}));
}

TEST(SoundSource, NewClipCutsOffTheOldOne) {
    SoundWorld w;
    w.source->clip = clipOf("start_red", 1.0f);
    w.source->play();
    w.frames(10);
    // The sound player's way: stop if playing, set the clip, play.
    if (w.source->isPlaying()) w.source->stop();
    w.source->clip = clipOf("start_green", 0.2f);
    w.source->play();
    EXPECT_EQ(w.source->playingClip()->assetName(), "start_green");
    // 12 frames are the 0.2 s of start_green; timed by start_red, the source would play on until
    // frame 60.
    w.frames(12);
    EXPECT_FALSE(w.source->isPlaying()) << "the short clip has ended; the long one is gone";
    EXPECT_EQ(w.calls, (std::vector<std::string>{"play start_red", "stop", "play start_green"}));

    w.source->play();
    // Unlike assigning the clip field, setClip is expected to stop a playing source by itself and
    // to tell the device.
    w.source->setClip(clipOf("success", 1.0f));
    EXPECT_FALSE(w.source->isPlaying());
    EXPECT_EQ(w.calls.back(), "stop");
}

TEST(SoundSource, LoopingPlaysUntilStopped) {
    SoundWorld w;
    w.source->clip = clipOf("wind", 0.1f);
    w.source->loop = true;
    w.source->play();
    // 100 frames are about 1.67 s, more than sixteen times the clip's 0.1 s.
    w.frames(100);
    EXPECT_TRUE(w.source->isPlaying());
    w.source->stop();
    EXPECT_FALSE(w.source->isPlaying());
}

TEST(SoundSource, NothingPlaysWithoutAClipOrWhileDisabled) {
    SoundWorld w;
    w.source->play();
    EXPECT_FALSE(w.source->isPlaying());
    w.source->clip = clipOf("gold", 1.0f);
    // Disabling a source that is not playing must not send a stop either, since the call list has
    // to stay empty.
    w.source->setEnabled(false);
    w.source->play();
    EXPECT_FALSE(w.source->isPlaying());
    EXPECT_TRUE(w.calls.empty());
}

TEST(SoundSource, PlayOnEnableAndStopOnDisableOrDestroy) {
    SoundWorld w;
    // The object is brought to life only once clip and playOnEnable are set, so that its first
    // enabling finds both.
    GameObject& o = w.engine.createUnborn("music", nullptr, -1);
    auto& s = o.addComponent<AudioSource>();
    s.clip = clipOf("theme", 10.0f);
    s.playOnEnable = true;
    w.engine.bringToLife(o);
    EXPECT_TRUE(s.isPlaying());
    o.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    o.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    w.engine.destroy(o);
    // The frame runs before the log is read, so a destroy carried out during the frame is counted
    // too.
    w.frames(1);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"play theme", "stop", "play theme", "stop"}));
}

TEST(OneShots, AreRecordedAndForwarded) {
    SoundWorld w;
    // 30 frames bring the game clock to 0.5 s, the time the record must carry.
    w.frames(30);
    w.system->playClipAtPoint(clipOf("against_wood", 0.3f), {1, 2, 3}, 0.5f);
    w.system->playClipAtPoint(nullptr, {0, 0, 0});  // a missing clip plays nothing
    ASSERT_EQ(w.system->oneShots().size(), 1u);
    const OneShotRecord& r = w.system->oneShots()[0];
    EXPECT_EQ(r.clip, "against_wood");
    EXPECT_EQ(r.position, Vec3(1, 2, 3));
    EXPECT_EQ(r.volume, 0.5f);
    EXPECT_NEAR(r.time, 0.5, 1e-6);
    w.system->vibrate();
    EXPECT_EQ(w.system->vibrationCount(), 1);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"oneshot against_wood", "vibrate"}));
}

TEST(OneShots, OnlyTheMostRecentAreKept) {
    // A long run plays thousands; the record must not grow with them.
    SoundWorld w;
    const auto clip = clipOf("wave", 0.2f);
    // The x position carries the index, so the ends of the record show which shots were kept. With
    // a limit of 100, for example, they would be 900 and 999.
    for (int i = 0; i < 1000; ++i) w.system->playClipAtPoint(clip, {float(i), 0, 0});
    ASSERT_EQ(w.system->oneShots().size(), AudioSystem::kOneShotsKept);
    EXPECT_EQ(w.system->oneShots().front().position.x, float(1000 - AudioSystem::kOneShotsKept));
    EXPECT_EQ(w.system->oneShots().back().position.x, 999.0f);
    w.system->setPaused(true);
    w.system->setPaused(false);
    // 1000 one-shots, one pause and one resume: trimming the record must not hold anything back
    // from the device.
    EXPECT_EQ(w.calls.size(), 1002u);  // every one reached the device, then the pause
    EXPECT_EQ(w.calls.back(), "resume");
}

TEST(OneShots, DoNotStopTheSoundSource) {
    SoundWorld w;
    w.source->clip = clipOf("gold", 1.0f);
    w.source->play();
    w.system->playClipAtPoint(clipOf("wave", 0.2f), {0, 0, 0});
    EXPECT_TRUE(w.source->isPlaying());
}

}  // namespace
