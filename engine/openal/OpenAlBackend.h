// Sound through OpenAL Soft: one AL source per AudioSource, pooled positional one-shots.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {
class Log;
}

namespace engine::openal {

class OpenAlBackend : public AudioBackend {
public:
    // Opens a device through `openDevice` (an ALCdevice*, as void*, or nullptr). With no device
    // the backend plays nothing and says so once, as a warning in `log`. `loopback` devices
    // render only when render() is called (tests). `onVibrate` serves vibrate().
    OpenAlBackend(Log& log, const std::function<void*()>& openDevice, bool loopback = false,
                  std::function<void()> onVibrate = {});
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    // Openers for the two kinds of device.
    static std::function<void*()> systemDevice();    // the default output
    static std::function<void*()> loopbackDevice();  // 44100 Hz, stereo, 16-bit, on demand
    static constexpr int kLoopbackRate = 44100;

    bool hasDevice() const;
    // Loopback only: mixes the next `frames` stereo frames into `out` (2 * frames samples).
    void render(std::int16_t* out, int frames);
    // Holds every sound while the game is paused; resumes those that were playing.
    void setPaused(bool paused);
    int buffersCached() const;

    void play(AudioSource& source) override;
    void stop(AudioSource& source) override;
    void playOneShot(const SoundClip& clip, const Vec3& position, float volume) override;
    // Also moves the spatial sources to their objects and frees the sources of destroyed ones.
    void setListener(const Vec3& position, const Quat& rotation) override;
    void vibrate() override;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    std::function<void()> mVibrate;
};

}  // namespace engine::openal
