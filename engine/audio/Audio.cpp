// Sound sources timed on the game clock, positional one-shots and vibration requests.
#include "engine/audio/Audio.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

// ---------------------------------------------------------------- AudioSource

AudioBackend* AudioSource::backend() const {
    // Looked up on each call rather than kept, so a source uses whichever backend the system holds
    // at that moment. Null means there is no audio system or no backend, and callers then keep
    // only the timing.
    const AudioSystem* system = engine().findModule<AudioSystem>();
    return system ? system->backend() : nullptr;
}

void AudioSource::play() {
    stop();
    if (!isActiveAndEnabled()) {
        log().warn("sound source on \"" + gameObject().name() + "\" is not active: play ignored");
        return;
    }
    if (!clip) return;
    mPlaying = true;
    mStartedAt = engine().time().time;
    // isPlaying() measures this clip and compares it with `clip`, which is how a direct change of
    // `clip` ends the sound.
    mPlayingClip = clip;
    ++mPlayCount;
    if (AudioBackend* b = backend()) b->play(*this);
}

void AudioSource::stop() {
    // A clip that runs out does not clear mPlaying, so a stop after its natural end still reaches
    // the backend; a second stop does not.
    if (!mPlaying) return;
    mPlaying = false;
    if (AudioBackend* b = backend()) b->stop(*this);
}

void AudioSource::setClip(std::shared_ptr<SoundClip> c) {
    stop();
    // Assigned after stop(), so the backend's stop() still sees the source with its old clip.
    clip = std::move(c);
}

bool AudioSource::isPlaying() const {
    if (!mPlaying || !mPlayingClip || clip != mPlayingClip) return false;
    if (loop) return true;
    const double age = engine().time().time - mStartedAt;
    // An age within the tolerance of the clip's length counts as finished, so rounding in summed
    // frame times does not add a frame.
    return age + RoutineScheduler::kTimeTolerance < static_cast<double>(mPlayingClip->length());
}

void AudioSource::onEnable() {
    if (playOnEnable) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

// ---------------------------------------------------------------- AudioSystem

void AudioSystem::playClipAtPoint(const std::shared_ptr<SoundClip>& clip, const Vec3& position,
                                  float volume) {
    if (!clip) return;
    const double now = mEngine ? mEngine->time().time : 0.0;
    // With 64 records held, the oldest goes first, so the count returns to 64 after the push.
    if (mOneShots.size() >= kOneShotsKept) mOneShots.erase(mOneShots.begin());
    mOneShots.push_back({clip->assetName(), position, volume, now});
    if (mBackend) mBackend->playOneShot(*clip, position, volume);
}

void AudioSystem::vibrate() {
    ++mVibrations;
    if (mBackend) mBackend->vibrate();
}

void AudioSystem::setMuted(bool muted) {
    mMuted = muted;
    if (mBackend) mBackend->setMasterGain(muted ? 0.0f : 1.0f);
}

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> b) {
    mBackend = std::move(b);
    if (mBackend && mMuted) mBackend->setMasterGain(0.0f);
}

void AudioSystem::onPauseChanged(Engine& e, bool paused) {
    mEngine = &e;
    if (mBackend) mBackend->setPaused(paused);
}

void AudioSystem::setListener(const Vec3& position, const Quat& rotation) {
    if (mBackend) mBackend->setListener(position, rotation);
}

void AudioSystem::setPaused(bool paused) {
    if (mBackend) mBackend->setPaused(paused);
}

}  // namespace engine
