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
    // A device with its context, opened and not yet taken by a backend. Opening starts the
    // mixer and takes milliseconds, so a window run does it on another thread meanwhile.
    class Output {
    public:
        Output() = default;
        Output(Output&& o) noexcept;
        Output& operator=(Output&& o) noexcept;
        ~Output();  // closes what no backend took
        bool opened() const { return mDevice != nullptr; }

    private:
        friend class OpenAlBackend;
        void* mDevice = nullptr;   // ALCdevice*
        void* mContext = nullptr;  // ALCcontext*
        bool mLoopback = false;
    };

    // Opens a device through `openDevice` (an ALCdevice*, as void*, or nullptr) and makes its
    // context. It touches nothing of the engine's, so any thread may call it. `loopback`
    // devices render only when render() is called (tests).
    static Output openOutput(const std::function<void*()>& openDevice, bool loopback = false);

    // Plays through `output`; with none it plays nothing and says so once, as a warning in
    // `log`. `onVibrate` serves vibrate().
    OpenAlBackend(Log& log, Output output, std::function<void()> onVibrate = {});
    // The same, opening the device here.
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
    int buffersCached() const;

    void play(AudioSource& source) override;
    void stop(AudioSource& source) override;
    void playOneShot(const SoundClip& clip, const Vec3& position, float volume) override;
    // Also moves the spatial sources to their objects and frees the sources of destroyed ones.
    void setListener(const Vec3& position, const Quat& rotation) override;
    void vibrate() override;
    void setMasterGain(float gain) override;
    // Holds every sound; resumes those that were playing once every hold asked for has been
    // released (a hidden window's and a paused game's are counted apart).
    void setPaused(bool paused) override;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    std::function<void()> mVibrate;
};

}  // namespace engine::openal
