// A racer, the player's or a robot's: its record, lifecycle, effects, labels, steering and push.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Widgets.h"

namespace engine {
struct RaycastHit;
class TypeRegistry;
class Material;
}  // namespace engine

namespace game {

class SurfingPlay;
using engine::GameObject;
using engine::ObjectRef;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

// What one racer did in the current race; read by the run's report.
struct RaceStats {
    int flights = 0;          // take-offs from a wave
    int perfectTakeOffs = 0;  // take-offs with the player's finger down
    int flips = 0;            // full turns made in the air
    int crashLandings = 0;    // flights that came down more than 90 degrees off the course
    int crashes = 0;          // crashes onto the shore (the crash effect shown)
    int gold = 0;             // gold pieces picked up
    int bombs = 0;            // bombs set off
    int bumps = 0;            // runs into a rock, a bomb's piece or a rival (for the look only)
};

class Hero : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "Hero";

    // Set in the scene
    Ref<engine::Rigidbody> Board;
    float MaxForce = 10.0f;           // the push's upper bound, an acceleration in units/s²
    float MinForce = 0.1f;            // the push's lower bound, an acceleration in units/s²
    float AccelerationForce = 0.05f;  // the push's change per physics step, units/s² a step
    float AISpeedAdd = 5.0f;          // units/s a robot may go beyond MaxForwardSpeed
    float RotateSpeed = 5.0f;  // degrees per physics step in flight; carries over between flights
    float MaxRotateSpeed = 15.0f;   // what RotateSpeed eases towards, degrees per physics step
    float MaxForwardSpeed = 33.0f;  // no push above this speed, units/s
    Ref<engine::ParticleEffect> p1, p2, p3;
    ObjectRef LeftMoveEffect, RightMoveEffect;
    Ref<engine::Animator> BodyAnimation;
    Ref<engine::SkinnedMeshRenderer> Render;
    Ref<engine::SkinnedMeshRenderer> HairRender;
    Ref<engine::MeshRenderer> BoardRender;
    ObjectRef FlagName;
    Ref<engine::SpriteRenderer> Flag;
    Ref<engine::TextLabel> Name;
    Ref<engine::TextLabel> Rank;
    ObjectRef crown;

    // Set by the play controller and the race manager
    bool IsPlayer = false;
    bool ReachFinishLine = false;

    // Called by other parts of the game
    const std::string& getName() const { return mName; }
    void setName(const std::string& name);
    void SetColorAndName(const std::shared_ptr<engine::Material>& board,
                         const std::shared_ptr<engine::Material>& body,
                         const std::shared_ptr<engine::Material>& hair, const std::string& name,
                         int flag);
    void SetRank(int rank);
    void hideRank();
    void Reset();
    void GameOver();
    void playEffect();
    void pauseEffect();
    void touchDown(const engine::PointerEvent& e);
    void touchDrag(const engine::PointerEvent& e);
    void touchUp(const engine::PointerEvent& e);
    void moveLeftRight(float deltaX);
    // A robot starts looking for its way ahead; the player's surfer never does.
    void startSearchRoad();

    // Engine steps
    void onFirstActive() override;
    void onEnable() override;
    void onDisable() override;
    void onPhysicsStep() override;
    void onAfterFrame() override;
    void onContactBegin(const engine::Contact& c) override;
    void onContactEnd(const engine::Contact& c) override;
    void onTriggerEnter(const engine::Contact& c) override;

    // Read by tests and the report
    float force() const { return mForce; }
    bool pressing() const { return mPressing; }
    bool inFlight() const { return mCanFlip; }
    bool canAddForceForward() const { return mCanAddForceForward; }
    const Vec3& planDir() const { return mPlanDir; }
    const Vec3& originPos() const { return mOriginPos; }
    const RaceStats& raceStats() const { return mStats; }
    float flightSpin() const { return mFlightSpin; }  // degrees turned since the take-off
    void countBomb() { ++mStats.bombs; }
    const Vec3& lastBumpAt() const { return mLastBumpAt; }  // where the latest bump touched
    // What a robot's driving has done so far; counts only grow.
    struct DrivingTally {
        int probes = 0;         // looks ahead by the road search
        int searches = 0;       // obstacles met by the road search
        int laneChanges = 0;    // glides started towards a clear lane
        int toMinusX = 0;       // of those, lanes found on the -x side
        int edgeSearches = 0;   // searches begun with no +x lane within the band
        int blockedGlides = 0;  // glides given up because the robot came no closer
        int escapes = 0;        // obstacle escapes started by a bump
        int nudges = 0;         // random sideways steps after no progress
        int recoveries = 0;     // rightings and sidesteps of a robot stuck for many tests
    };
    const DrivingTally& driving() const { return mDriving; }

    static void registerType(engine::TypeRegistry& types);

private:
    void delayPlay();
    void ResetHero();
    void showLeftMoveEffect();
    void showRightMoveEffect();
    void showMoveEffect(GameObject* effect);
    bool isHighFromPlan() const;
    void setSpeedUpEffectVisible(bool visible);
    // The physics step, as its three cases: no race or finished, finger down, finger up.
    void writeDiagnostic(SurfingPlay& play);
    void brake();
    void stepFingerDown(float speed, float height);
    void stepFingerUp(float speed, float height);
    void flyWithFingerDown();
    void flyWithFingerUp();
    void push();
    // Which way the body leans; the animator's "direction" takes these values.
    enum class Lean { Straight = 0, Left = 1, Right = 2 };
    void setDirection(Lean lean);
    void stopBody();
    float turnedAway() const;  // degrees between the course direction and the nose
    engine::Routine resumeForward();
    void showContinue();
    // Flight
    void takeOff();
    void land();
    void leaveWater();
    // Hazards
    engine::Routine checkDead();
    void showDeadEffect();
    // From 1 above the surfer, 2 down, against the shore's layer only.
    bool castShoreRay(engine::RaycastHit& hit) const;
    bool overShore() const;
    void shove(GameObject& rival);
    void bump(const engine::Contact& c);
    void pickUpGold(GameObject& piece);
    // Robots' driving (game/race/HeroDriving.cpp)
    engine::Routine chossseRightRoad();
    engine::Routine avoidAdvance(float x);
    engine::Routine avoidObstacle();
    // A robot that has made no progress for many tests in a row: righted when capsized on the
    // water or standing on its tail, else moved once into the nearest lane clear ahead. False
    // when none of these could be done.
    bool recover();
    bool raceRunning() const;

    float mForce = 10.0f;  // the push along the nose, an acceleration in units/s²
    bool mPressing = false;
    bool mCanFlip = false;
    bool mCanAddForceForward = true;
    Vec2 mStartPos{0.0f};
    Vec3 mOriginPos{0.0f};
    Vec3 mOriginAngles{0.0f};
    Vec3 mPlanDir{0.0f};
    std::string mName;
    RaceStats mStats;          // cleared by Reset
    float mFlightSpin = 0.0f;  // degrees turned in the air since the take-off
    Vec3 mLastBumpAt{0.0f};
    DrivingTally mDriving;
};

// The x of each lane the road search probes beside a surfer at `x`, nearest first: the +x side
// (side > 0) or the -x side, in steps of 2 within the band's search bounds.
std::vector<float> laneCandidates(float x, int side);

}  // namespace game
