// Sound clips, sound sources, positional one-shots and haptics: the data the game writes into.
// Playing for real is the desktop front end's job, through AudioBackend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineModule.h"
#include "engine/core/Math.h"

namespace engine {

class SoundClip : public Asset {
public:
    static constexpr const char* kAssetType = "SoundClip";
    int sampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;  // interleaved
    // A clip read from a file leaves its samples there until a sound device reads them (see
    // loadSamples in Wav.h): `samples` is empty and this says how many there are.
    std::size_t samplesInFile = 0;
    std::size_t sampleCount() const { return samples.empty() ? samplesInFile : samples.size(); }
    float length() const {  // seconds
        return sampleRate > 0 && channels > 0
                   ? static_cast<float>(sampleCount()) / static_cast<float>(sampleRate * channels)
                   : 0.0f;
    }
};

class AudioSource;

// What a real sound device does with the model's requests.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play(AudioSource& source) = 0;
    virtual void stop(AudioSource& source) = 0;
    virtual void playOneShot(const SoundClip& clip, const Vec3& position, float volume) = 0;
    virtual void setListener(const Vec3& position, const Quat& rotation) = 0;
    virtual void vibrate() = 0;
    // Scales everything heard: 0 silences every sound, 1 plays them as they are.
    virtual void setMasterGain(float /*gain*/) {}
    // Holds every sound where it is (the player cannot see the game, or it is paused), or lets
    // it go on.
    virtual void setPaused(bool paused) = 0;
};

class AudioSource : public Behaviour {
public:
    static constexpr const char* kTypeName = "AudioSource";
    std::shared_ptr<SoundClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnEnable = false;
    bool spatial = false;

    // From the start of `clip`, cutting off what was playing. Without a clip, or on a source
    // that is not active and enabled, it only stops.
    void play();
    void stop();
    void setClip(std::shared_ptr<SoundClip> c);  // stops what was playing, then sets `clip`
    // True from play() until the clip's length has passed in game time (always, if looping).
    // Assigning another clip to `clip` directly also ends it.
    bool isPlaying() const;
    double startedAt() const { return mStartedAt; }
    int playCount() const { return mPlayCount; }
    // The clip that play() started (kept even if `clip` was changed since).
    const std::shared_ptr<SoundClip>& playingClip() const { return mPlayingClip; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    AudioBackend* backend() const;

    bool mPlaying = false;
    double mStartedAt = 0.0;
    int mPlayCount = 0;
    std::shared_ptr<SoundClip> mPlayingClip;
};

struct OneShotRecord {
    std::string clip;
    Vec3 position{0.0f};
    float volume = 1.0f;
    double time = 0.0;
};

class AudioSystem : public EngineModule {
public:
    // Plays a clip once at a world position, beside every other sound.
    void playClipAtPoint(const std::shared_ptr<SoundClip>& clip, const Vec3& position,
                         float volume = 1.0f);
    void vibrate();  // one default device vibration
    // Where the listener (the camera) is; the drawing step sets it from the camera it drew with.
    void setListener(const Vec3& position, const Quat& rotation);
    void setPaused(bool paused);
    // The most recent one-shots (at most kOneShotsKept), oldest first, for whoever checks what
    // was played; a long run keeps no more.
    static constexpr std::size_t kOneShotsKept = 64;
    const std::vector<OneShotRecord>& oneShots() const { return mOneShots; }
    int vibrationCount() const { return mVibrations; }

    // Muted, the backend still plays every request, all of it silenced: sources keep their
    // timing, so turning the sound back on lets a looping sound be heard where it is.
    void setMuted(bool muted);
    bool muted() const { return mMuted; }

    // A backend set here is silenced at once while the system is muted.
    void setBackend(std::unique_ptr<AudioBackend> b);
    AudioBackend* backend() const { return mBackend.get(); }
    // The engine whose clock stamps the one-shot records; also picked up at each frame.
    void bind(Engine& e) { mEngine = &e; }
    void onFrameBegin(Engine& e) override { mEngine = &e; }
    // The engine's pause holds every sound at the backend.
    void onPauseChanged(Engine& e, bool paused) override;

private:
    Engine* mEngine = nullptr;
    std::unique_ptr<AudioBackend> mBackend;
    std::vector<OneShotRecord> mOneShots;
    int mVibrations = 0;
    bool mMuted = false;
};

}  // namespace engine
