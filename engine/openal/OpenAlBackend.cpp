// OpenAL Soft playback. Positions convert from the engine's left-handed frame by mirroring z.
#include "engine/openal/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
// Rendering on demand (tests) needs OpenAL Soft's loopback extension; the browser's OpenAL
// has no such header and plays to its speakers only.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#include <AL/efx.h>
#define SWELL_AL_LOOPBACK 1
#else
#define SWELL_AL_LOOPBACK 0
#endif

#include <algorithm>
#include <map>
#include <utility>

#include "engine/audio/Wav.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine::openal {

namespace {

// Limits one-shot sounds alone; sources started through play() are kept in their own map and do
// not count against it.
constexpr int kOneShotVoices = 24;
constexpr float kReferenceDistance = 8.0f;  // full volume within this many units
// Attenuation stops growing here instead of reaching silence. With the clamped inverse model and
// OpenAL's default rolloff of 1, gain is 8 / distance: 0.5 at 16 units, and 8 / 250 = 0.032 from
// here outwards.
constexpr float kMaxDistance = 250.0f;

void toAl(const Vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

}  // namespace

struct OpenAlBackend::Impl {
    explicit Impl(Log& log) : log(log) {}
    Log& log;
    struct BufferKey {
        const SoundClip* clip;
        bool mono;
        bool operator<(const BufferKey& o) const {
            return clip != o.clip ? clip < o.clip : mono < o.mono;
        }
    };
    struct BufferEntry {
        const std::int16_t* data = nullptr;  // identifies the clip's samples as uploaded
        std::size_t count = 0;
        ALuint buffer = 0;
        bool unreadable = false;  // its file could not give its samples: silent, told of once
    };
    struct SourceEntry {
        Ref<AudioSource> owner;
        ALuint source = 0;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    std::map<BufferKey, BufferEntry> buffers;
    std::vector<ALuint> retired;  // buffers of clips that changed; freed at the end
    std::map<const AudioSource*, SourceEntry> sources;
    std::vector<ALuint> voices;
    std::size_t nextVoice = 0;
    std::vector<ALuint> paused;
    int holds = 0;  // pauses asked for and not yet released (a window hold, a game pause)

    ALuint buffer(const SoundClip& clip, bool mono) {
        if (clip.sampleCount() == 0 || clip.channels <= 0 || clip.sampleRate <= 0) return 0;
        mono = mono && clip.channels > 1;  // a mono clip serves both uses with one buffer
        BufferEntry& e = buffers[{&clip, mono}];
        // A clip whose samples wait in its file is known by its count alone.
        const std::int16_t* held = clip.samples.empty() ? nullptr : clip.samples.data();
        if (e.buffer && e.data == held && e.count == clip.sampleCount()) return e.buffer;
        if (e.unreadable && e.data == held && e.count == clip.sampleCount()) return 0;
        // The samples are read from the clip's file only for as long as it takes to hand them
        // over: the device keeps its own copy.
        std::vector<std::int16_t> read;
        std::string error;
        const std::vector<std::int16_t>* samples = loadSamples(clip, read, error);
        if (!samples) {
            e.unreadable = true;
            e.data = held;
            e.count = clip.sampleCount();
            log.error("sound plays silent: " + error);
            return 0;
        }
        e.unreadable = false;
        if (e.buffer) retired.push_back(e.buffer);
        alGenBuffers(1, &e.buffer);
        e.data = held;
        e.count = clip.sampleCount();
        const std::size_t frames = samples->size() / std::size_t(clip.channels);
        if (clip.channels == 1 || (clip.channels == 2 && !mono)) {
            alBufferData(e.buffer, clip.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                         samples->data(),
                         ALsizei(frames * std::size_t(clip.channels) * sizeof(std::int16_t)),
                         clip.sampleRate);
        } else {
            // Positional sound needs one channel: average the channels of each frame.
            std::vector<std::int16_t> down(frames);
            for (std::size_t f = 0; f < frames; ++f) {
                int sum = 0;
                for (int c = 0; c < clip.channels; ++c)
                    sum += (*samples)[f * std::size_t(clip.channels) + std::size_t(c)];
                down[f] = std::int16_t(sum / clip.channels);
            }
            alBufferData(e.buffer, AL_FORMAT_MONO16, down.data(),
                         ALsizei(down.size() * sizeof(std::int16_t)), clip.sampleRate);
        }
        return e.buffer;
    }

    // A sound that is not spatial is pinned to the listener: relative to it, at offset zero, it
    // keeps its level wherever the listener goes. Both settings are written each time because the
    // same source may have been placed the other way before.
    static void place(ALuint s, bool spatial, const Vec3& where) {
        ALfloat p[3];
        toAl(where, p);
        alSourcei(s, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
        if (spatial)
            alSourcefv(s, AL_POSITION, p);
        else
            alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(s, AL_REFERENCE_DISTANCE, kReferenceDistance);
        alSourcef(s, AL_MAX_DISTANCE, kMaxDistance);
    }

    // Finds a voice for a one-shot in three steps: create one while under the limit, else reuse an
    // idle one, else take over a busy one. Returns 0 only when no voice could be created at all.
    ALuint voice() {
        if (voices.size() < std::size_t(kOneShotVoices)) {
            ALuint s = 0;
            alGenSources(1, &s);
            // On failure the search goes on among the voices that already exist, so a device with
            // fewer sources just gets a smaller pool.
            if (alGetError() == AL_NO_ERROR) {
                voices.push_back(s);
                return s;
            }
        }
        if (voices.empty()) return 0;
        for (ALuint s : voices) {
            ALint state = 0;
            alGetSourcei(s, AL_SOURCE_STATE, &state);
            // A paused voice counts as busy, since setPaused() may be holding its sound to resume
            // later.
            if (state != AL_PLAYING && state != AL_PAUSED) return s;
        }
        // Every voice is busy: cut off the one started longest ago.
        const ALuint s = voices[nextVoice % voices.size()];
        ++nextVoice;
        // OpenAL rejects a new buffer on a source that is playing or paused, so it is stopped
        // before the caller sets one.
        alSourceStop(s);
        return s;
    }
};

std::function<void*()> OpenAlBackend::systemDevice() {
    return [] { return static_cast<void*>(alcOpenDevice(nullptr)); };
}

std::function<void*()> OpenAlBackend::loopbackDevice() {
    return []() -> void* {
#if SWELL_AL_LOOPBACK
        // Extension functions are looked up by name at run time. If the library lacks this one,
        // the null device makes the backend run silent.
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        return open ? static_cast<void*>(open(nullptr)) : nullptr;
#else
        return nullptr;
#endif
    };
}

// The moved-from object is left with null handles, so only one destructor closes the device.
OpenAlBackend::Output::Output(Output&& o) noexcept
    : mDevice(std::exchange(o.mDevice, nullptr)),
      mContext(std::exchange(o.mContext, nullptr)),
      mLoopback(o.mLoopback) {}

OpenAlBackend::Output& OpenAlBackend::Output::operator=(Output&& o) noexcept {
    if (this != &o) {
        // The handles held so far move into a local, whose destructor closes them at the end of
        // this block.
        Output old(std::move(*this));
        mDevice = std::exchange(o.mDevice, nullptr);
        mContext = std::exchange(o.mContext, nullptr);
        mLoopback = o.mLoopback;
    }
    return *this;
}

OpenAlBackend::Output::~Output() {
    // The context goes first: a device cannot be closed while it still has contexts.
    if (mContext) alcDestroyContext(static_cast<ALCcontext*>(mContext));
    if (mDevice) alcCloseDevice(static_cast<ALCdevice*>(mDevice));
}

// Gives back either both handles or neither, so a null device or context in the result means that
// opening failed.
OpenAlBackend::Output OpenAlBackend::openOutput(const std::function<void*()>& openDevice,
                                                bool loopback) {
    Output out;
    out.mLoopback = loopback;
    auto* device = openDevice ? static_cast<ALCdevice*>(openDevice()) : nullptr;
    if (!device) return out;
#if SWELL_AL_LOOPBACK
    // No effect sends: nothing here uses them, and OpenAL Soft 1.19 keeps room for every send
    // in each of the 256 voices it makes per context (0.7 MiB of the 8.7 its context takes).
    const ALCint attrs[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    // Pairs of name and value, ended by a zero. Stereo 16-bit matches the two std::int16_t per
    // frame that render() writes.
    const ALCint loopbackAttrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                    ALC_STEREO_SOFT,
                                    ALC_FORMAT_TYPE_SOFT,
                                    ALC_SHORT_SOFT,
                                    ALC_FREQUENCY,
                                    kLoopbackRate,
                                    ALC_MAX_AUXILIARY_SENDS,
                                    0,
                                    0};
    ALCcontext* context = alcCreateContext(device, loopback ? loopbackAttrs : attrs);
#else
    ALCcontext* context = alcCreateContext(device, nullptr);
#endif
    if (!context) {
        // The result does not own the device yet, so its destructor would not close it.
        alcCloseDevice(device);
        return out;
    }
    out.mDevice = device;
    out.mContext = context;
    return out;
}

OpenAlBackend::OpenAlBackend(Log& log, Output output, std::function<void()> onVibrate)
    : mImpl(std::make_unique<Impl>(log)), mVibrate(std::move(onVibrate)) {
    Impl& m = *mImpl;
    m.loopback = output.mLoopback;
    // Current for the whole process in OpenAL Soft, so the thread that opened it does not matter.
    if (output.mContext && alcMakeContextCurrent(static_cast<ALCcontext*>(output.mContext))) {
        m.device = static_cast<ALCdevice*>(std::exchange(output.mDevice, nullptr));
        m.context = static_cast<ALCcontext*>(std::exchange(output.mContext, nullptr));
    }
    if (!m.device) {
        log.warn("no sound device could be opened: running silent");
        return;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
}

OpenAlBackend::OpenAlBackend(Log& log, const std::function<void*()>& openDevice, bool loopback,
                             std::function<void()> onVibrate)
    : OpenAlBackend(log, openOutput(openDevice, loopback), std::move(onVibrate)) {}

// Sources are deleted before buffers, because an attached buffer cannot be deleted, and the
// context is released from current use before it is destroyed.
OpenAlBackend::~OpenAlBackend() {
    Impl& m = *mImpl;
    if (!m.device) return;
    alcMakeContextCurrent(m.context);
    for (auto& [key, s] : m.sources) {
        alSourceStop(s.source);
        alDeleteSources(1, &s.source);
    }
    for (ALuint v : m.voices) {
        alSourceStop(v);
        alDeleteSources(1, &v);
    }
    for (auto& [key, b] : m.buffers) alDeleteBuffers(1, &b.buffer);
    for (ALuint b : m.retired) alDeleteBuffers(1, &b);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m.context);
    alcCloseDevice(m.device);
}

bool OpenAlBackend::hasDevice() const { return mImpl->device != nullptr; }

// A clip uploaded both as stereo and as mono counts twice; retired buffers are not counted.
int OpenAlBackend::buffersCached() const { return int(mImpl->buffers.size()); }

// `out` must have room for frames * 2 samples. Without a loopback device it is filled with
// silence.
void OpenAlBackend::render(std::int16_t* out, int frames) {
    Impl& m = *mImpl;
    if (!m.device || !m.loopback) {
        std::fill(out, out + std::size_t(frames) * 2, std::int16_t(0));
        return;
    }
#if SWELL_AL_LOOPBACK
    auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(m.device, "alcRenderSamplesSOFT"));
    if (renderSamples) renderSamples(m.device, out, frames);
#endif
}

void OpenAlBackend::setPaused(bool pause) {
    Impl& m = *mImpl;
    if (!m.device) return;
    // The window's hold and the game's pause come and go on their own: the sound goes on only
    // once neither holds it.
    m.holds = std::max(0, m.holds + (pause ? 1 : -1));
    if (pause && m.holds != 1) return;
    if (!pause && m.holds != 0) return;
    if (pause) {
        auto hold = [&](ALuint s) {
            ALint state = 0;
            alGetSourcei(s, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) {
                alSourcePause(s);
                m.paused.push_back(s);
            }
        };
        for (auto& [key, s] : m.sources) hold(s.source);
        for (ALuint v : m.voices) hold(v);
    } else {
        for (ALuint s : m.paused) alSourcePlay(s);
        m.paused.clear();
    }
}

void OpenAlBackend::setMasterGain(float gain) {
    if (!mImpl->device) return;
    alListenerf(AL_GAIN, std::max(0.0f, gain));
}

void OpenAlBackend::play(AudioSource& source) {
    Impl& m = *mImpl;
    if (!m.device || !source.clip) return;
    Impl::SourceEntry& e = m.sources[&source];
    if (!e.source || !e.owner) {
        if (e.source) alDeleteSources(1, &e.source);  // a new source at a recycled address
        e.source = 0;
        alGenSources(1, &e.source);
        if (alGetError() != AL_NO_ERROR) {
            // Takes out the entry that the lookup above inserted, so the map keeps no entry
            // without a source.
            m.sources.erase(&source);
            return;
        }
        e.owner = source.ref<AudioSource>();
    }
    // A spatial source asks for the mono buffer, as OpenAL positions single-channel sound only.
    const ALuint buffer = m.buffer(*source.clip, source.spatial);
    if (!buffer) return;
    // Playing again restarts the clip from its start.
    alSourceStop(e.source);
    alSourcei(e.source, AL_BUFFER, ALint(buffer));
    // OpenAL rejects a negative gain and would keep the previous one, so negative volumes become
    // 0.
    alSourcef(e.source, AL_GAIN, std::max(0.0f, source.volume));
    alSourcei(e.source, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
    Impl::place(e.source, source.spatial, source.gameObject().position());
    alSourcePlay(e.source);
}

void OpenAlBackend::stop(AudioSource& source) {
    Impl& m = *mImpl;
    if (!m.device) return;
    // The entry and its OpenAL source stay for the next play().
    if (auto it = m.sources.find(&source); it != m.sources.end()) alSourceStop(it->second.source);
}

void OpenAlBackend::playOneShot(const SoundClip& clip, const Vec3& position, float volume) {
    Impl& m = *mImpl;
    if (!m.device) return;
    const ALuint buffer = m.buffer(clip, true);
    // A voice is sought only when there is something to play, so an empty clip does not cut off
    // another sound.
    const ALuint v = buffer ? m.voice() : 0;
    if (!v) return;
    alSourcei(v, AL_BUFFER, ALint(buffer));
    alSourcef(v, AL_GAIN, std::max(0.0f, volume));
    alSourcei(v, AL_LOOPING, AL_FALSE);
    Impl::place(v, true, position);
    alSourcePlay(v);
}

// Also does the regular upkeep of the sources: it releases those whose owner is gone and moves the
// spatial ones to their objects. One-shots are left where they were started.
void OpenAlBackend::setListener(const Vec3& position, const Quat& rotation) {
    Impl& m = *mImpl;
    if (!m.device) return;
    ALfloat p[3], f[3], u[3];
    toAl(position, p);
    // Forward is +z in the engine and becomes -z here: with no rotation the listener faces (0, 0,
    // -1) with (0, 1, 0) up, which is OpenAL's default.
    toAl(rotation * Vec3(0, 0, 1), f);
    toAl(rotation * Vec3(0, 1, 0), u);
    const ALfloat orientation[6] = {f[0], f[1], f[2], u[0], u[1], u[2]};
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, orientation);
    for (auto it = m.sources.begin(); it != m.sources.end();) {
        AudioSource* s = it->second.owner.get();
        if (!s) {
            alSourceStop(it->second.source);
            alDeleteSources(1, &it->second.source);
            // erase() returns the next entry, so the loop must skip its own increment.
            it = m.sources.erase(it);
            continue;
        }
        // A clip swapped under a playing source ends it, as the model says.
        if (s->playingClip() != s->clip) alSourceStop(it->second.source);
        if (s->spatial) {
            ALfloat sp[3];
            toAl(s->gameObject().position(), sp);
            alSourcefv(it->second.source, AL_POSITION, sp);
        }
        ++it;
    }
}

void OpenAlBackend::vibrate() {
    if (mVibrate) mVibrate();
}

}  // namespace engine::openal
