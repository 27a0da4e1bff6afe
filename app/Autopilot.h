// A pilot that plays like a person with one finger: presses start, holds the finger, steers away
// from what lies ahead, lifts and presses again when the surfer capsized or a crash landing
// cancelled the press, and presses next or retry on the end screens.
#pragma once

#include <cstdint>
#include <vector>

#include "app/FlightPlan.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
class Engine;
}  // namespace engine
namespace game {
class Hero;
}

namespace swell {

class Autopilot {
public:
    // The expert steers and times its flights; the novice only holds the finger, pressing again
    // when the press stopped counting or the surfer lies capsized, and never steers.
    enum class Skill { Expert, Novice };
    explicit Autopilot(Skill skill = Skill::Expert) : mSkill(skill) {}

    // Call before every frame; it only queues pointer events and button clicks.
    void beforeFrame(engine::Engine& e);
    int buttonsPressed() const { return mPresses; }

    // How far ahead the way is free: of hazards, and of anything in the way (rivals too).
    struct Free {
        float hazard, any;
    };

    // What the objects the looks meet are, each worked out once a frame: the same object is
    // met by look after look, and finding a bomb above it walks its parents.
    class Kinds {
    public:
        static constexpr unsigned kHazard = 1, kLoose = 2, kRival = 4, kShore = 8;
        unsigned of(const engine::GameObject* o);
        void clear() { mSeen.clear(); }

    private:
        struct Seen {
            const engine::GameObject* object;
            unsigned kinds;
        };
        std::vector<Seen> mSeen;  // a frame meets only a few objects
    };

private:
    enum class Screen { Start, Countdown, Racing, Result, Continue };
    Screen look() const;
    void steer(engine::Engine& e);
    // In the air: hold or lift the finger so that the landing comes within 90 degrees.
    void fly(engine::Engine& e, const game::Hero& hero);

    // How far ahead a board at lane `x` would ride before it met a hazard or a rival.
    Free laneFree(const engine::RayRegion& world, const engine::Vec3& pos, float x);
    static bool capsized(const game::Hero& hero);
    void press(engine::Engine& e, const engine::Vec2& at);
    void lift(engine::Engine& e);

    Skill mSkill;
    Screen mScreen = Screen::Countdown;
    double mScreenSince = 0.0;
    bool mClicked = false;
    bool mFingerDown = false;
    double mPressedAt = 0.0;
    engine::Vec2 mFinger{540.0f, 1400.0f};
    float mTargetX = 0.0f;
    bool mFlying = false;
    std::uint64_t mTakeOffStep = 0;  // the physics step of this flight's take-off
    float mWobble = 1.0f;
    float mSteeredFrom = 0.0f;  // the board's x when the last steering drag went out
    float mSteeredBy = 0.0f;    // and how far that drag moves it
    std::uint64_t mSteeredFrame = 0;
    int mPresses = 0;
    engine::RayRegion mAhead;  // what the looks ahead of a frame can meet
    Kinds mKinds;              // and what they met
    // What in there could stop a look (a hazard, a rival, a shore): a look whose line passes
    // through none of these boxes is free all the way without being cast.
    struct Harm {
        engine::Vec3 lo, hi;
        const engine::GameObject* object;
        const engine::GameObject* bodyObject;
        unsigned kinds;
        bool known;  // classed only when a lane's looks pass near it
    };
    std::vector<engine::RayRegion::Candidate> mCandidates;
    std::vector<Harm> mHarms;
    std::vector<Harm> mLaneHarms;  // those by the lane being looked at
    float mRivalsEnd = 0.0f;       // a rival beginning beyond this is not near enough to count
    void findHarms(const engine::Vec3& pos);
    bool mayStop(const engine::Vec3& from, unsigned kinds) const;
    std::vector<engine::Vec3> mAirRivals;  // rivals in the air ahead this frame
    // The pieces of the course's bombs, found once a race; a burst bomb's loose pieces fly on,
    // and the looks would see them where they are, not where the board meets them.
    std::vector<engine::ObjectRef> mPieces;
    bool mPiecesFound = false;
    struct Block {
        float x, half, at;  // across, half width, and how far along the board meets it
    };
    std::vector<Block> mLoose;           // where loose pieces will meet the board this frame
    std::vector<float> mTakeOffs;        // the course's take-off zones, along it
    std::vector<engine::Vec3> mStalled;  // robots stopped where the next flight passes
    float mNextTakeOff = 1e9f;           // the middle of the next take-off zone, along
    void findPieces(engine::Engine& e);
    void findStalled(const game::Hero& hero);
    void foreseePieces(engine::Engine& e, const game::Hero& hero);
    struct Lane {
        float x;
        Free free;
    };
    std::vector<Lane> mLanes;  // the lanes looked at this frame and how far each is free
    std::vector<float> mWays;  // and how far the board gets on the way to each
    std::vector<float> mOwn;   // and how far each is free where the board will be in it
    FlightLandings mLandings;  // a flight's plans, by steps held: the step each lands at
};

}  // namespace swell
