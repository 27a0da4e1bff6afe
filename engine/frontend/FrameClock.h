// How long each frame lasts, chosen in one place for every kind of run.
//
//   FrameClock clock(FrameClock::Pace::Real);      // clamped real time; Pace::Fixed: 1/60 s
//   clock.setSource([&](double t, float dt) { return script.frameTime(t, dt); });  // replays
//   const float dt = clock.next(nowSeconds, engine.time().time);
//   clock.hold();    // a pause: frames go on with no game time until resume()
#pragma once

#include <functional>

namespace engine {

class FrameClock {
public:
    static constexpr float kFixedStep = 1.0f / 60.0f;
    static constexpr float kMaxFrameTime = 0.1f;

    enum class Pace {
        Real,   // the real time since the last frame, clamped
        Fixed,  // kFixedStep every frame, however long the frame took
    };
    // The frame time for the frame that starts at game time `start`, given the pace's own
    // `paced` time (a script's "frame" lines).
    using Source = std::function<float(double start, float paced)>;

    explicit FrameClock(Pace pace = Pace::Fixed, float maxFrameTime = kMaxFrameTime)
        : mPace(pace), mMaxFrameTime(maxFrameTime) {}

    void setSource(Source source) { mSource = std::move(source); }
    Pace pace() const { return mPace; }
    // Whether frames follow something other than the wall clock (their pictures repeat).
    bool repeatable() const { return mPace == Pace::Fixed || mSource != nullptr; }

    // The length of the frame that starts now. `now` is real seconds on any steady clock the
    // front end reads (only Pace::Real looks at it); `gameTime` is the engine's time.
    float next(double now, double gameTime);

    // Game time stops: every frame lasts 0 until resume(), and the real time in between is
    // not made up afterwards.
    void hold() { mHeld = true; }
    void resume() { mHeld = false; }
    bool held() const { return mHeld; }
    // The next frame is measured afresh, as the first one is (after frames stopped altogether).
    void restart() { mHaveLast = false; }

private:
    Pace mPace;
    float mMaxFrameTime;
    Source mSource;
    bool mHeld = false;
    bool mHaveLast = false;
    double mLast = 0.0;
};

}  // namespace engine
