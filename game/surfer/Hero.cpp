// The surfer's record and lifecycle: start steps, reset, game over, effects, name, flag and rank.
#include "game/surfer/Hero.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/Resources.h"
#include "game/core/Show.h"
#include "game/flow/SurfingPlay.h"

namespace game {

// Records the surfer's starting pose and turns its race state into what is seen on screen. The
// pose taken on first activation is what Reset returns to and what turnedAway measures against, so
// the surfer must already face down the course by then. IsPlayer splits the paths: the player's
// rank goes to the play controller's widgets, a robot's to its own label. References to parts are
// tested before use, so a surfer lacking one skips that step.
void Hero::onFirstActive() {
    GameObject& self = gameObject();
    mOriginAngles = self.localEulerAngles();
    mOriginPos = self.position();
    mPlanDir = self.forward();
    mForce = MaxForce;
    if (IsPlayer) setShown(FlagName, false);
    if (SurfingPlay* play = SurfingPlay::Instance.get()) play->setEnabled(true);
    setShown(LeftMoveEffect, false);
    setShown(RightMoveEffect, false);
    if (auto* animator = self.getComponent<engine::Animator>())
        BodyAnimation = animator->ref<engine::Animator>();
    setDirection(Lean::Straight);
    setShown(Rank, false);
    setShown(crown, false);
}

// Velocity is cleared on both edges, so a surfer switched off at speed does not carry that motion
// into its next activation.
void Hero::onEnable() { stopBody(); }
void Hero::onDisable() { stopBody(); }

void Hero::stopBody() {
    if (auto* body = Board.get()) body->setVelocity(Vec3(0.0f));
}

void Hero::setDirection(Lean lean) {
    // The body leans into a turn.
    constexpr float kLeanDegrees = 14.0f;
    if (auto* a = BodyAnimation.get()) {
        a->setInteger("direction", int(lean));
        // Left rolls the body by +14 degrees and right by -14; straight writes 0, which also
        // undoes an earlier lean.
        a->roll = lean == Lean::Left ? kLeanDegrees : lean == Lean::Right ? -kLeanDegrees : 0.0f;
    }
}

// Compares whole directions, so pitch counts as well as yaw, and the result runs from 0 to 180
// without telling the side: on a level course, a nose straight up and a nose hard left both give
// 90.
float Hero::turnedAway() const { return engine::angleBetween(mPlanDir, gameObject().forward()); }

void Hero::setName(const std::string& name) {
    mName = name;
    if (auto* label = Name.get()) label->text = name;
}

void Hero::SetColorAndName(const std::shared_ptr<engine::Material>& board,
                           const std::shared_ptr<engine::Material>& body,
                           const std::shared_ptr<engine::Material>& hair, const std::string& name,
                           int flag) {
    // The body renderer's slots 1 and 2 keep their material objects and take over only the
    // properties, while the hair and board renderers below are handed the given material itself.
    if (auto* r = Render.get()) {
        if (auto own = r->material(1); own && body) own->copyPropertiesFrom(*body);
        if (auto own = r->material(2); own && hair) own->copyPropertiesFrom(*hair);
    }
    if (auto* r = HairRender.get()) r->setSharedMaterial(0, hair);
    if (auto* r = BoardRender.get()) r->setSharedMaterial(0, board);
    setName(name);
    if (auto* f = Flag.get())
        f->sprite =
            engine::resources(engine()).load<engine::Sprite>("flag/" + std::to_string(flag));
}

void Hero::SetRank(int rank) {
    // Hidden first so that a racer falling from 1st to 2nd loses the crown; case 1 shows it again.
    setShown(crown, false);
    setShown(Rank, true);
    std::string text;
    std::string suffix;
    switch (rank) {
        case 1:
            text = "1st";
            suffix = "st";
            setShown(crown, true);
            break;
        case 2:
            text = "2nd";
            suffix = "nd";
            break;
        case 3:
            text = "3rd";
            suffix = "rd";
            break;
        default:
            text = std::to_string(rank) + "th";
            suffix = "th";
            break;
    }
    if (!IsPlayer) {
        if (auto* label = Rank.get()) label->text = text;
        return;
    }
    // The player's rank is split over two texts: for 2, RankSelf shows "2" and the text under its
    // first child shows "nd".
    SurfingPlay* play = SurfingPlay::Instance.get();
    engine::Text* rankSelf = play ? play->RankSelf.get() : nullptr;
    if (!rankSelf) return;
    rankSelf->gameObject().setActive(true);
    rankSelf->text = std::to_string(rank);
    GameObject& widget = rankSelf->gameObject();
    if (widget.childCount() > 0)
        if (auto* s = widget.child(0).getComponentInChildren<engine::Text>()) s->text = suffix;
}

void Hero::hideRank() { setShown(Rank, false); }

// A robot gets its angles back here but not its position; only the player returns to mOriginPos.
// RotateSpeed and mForce keep their values from the previous race.
void Hero::Reset() {
    mStats = RaceStats();
    gameObject().setLocalEulerAngles(mOriginAngles);
    ReachFinishLine = false;
    if (IsPlayer) gameObject().setPosition(mOriginPos);
    pauseEffect();
}

// Ends a flight without going through land, so turns made since the take-off are not added to the
// flips.
void Hero::GameOver() {
    mPressing = false;
    mCanFlip = false;
    stopBody();
    setDirection(Lean::Straight);
    pauseEffect();
    if (IsPlayer)
        if (SurfingPlay* play = SurfingPlay::Instance.get()) setShown(play->RankSelf, false);
}

void Hero::playEffect() { invoke(&Hero::delayPlay, 0.6f); }

void Hero::delayPlay() {
    setShown(p1, true);
    setShown(p2, true);
    setShown(p3, true);
}

void Hero::pauseEffect() {
    setShown(p2, false);
    setShown(p3, false);
}

void Hero::ResetHero() {
    // A surfer in flight passes through such angles while spinning, so it is left alone; on the
    // water, 120 degrees is righted and 95 is not.
    if (turnedAway() > 100.0f && !mCanFlip) gameObject().setLocalEulerAngles(mOriginAngles);
}

void Hero::showMoveEffect(GameObject* effect) {
    if (!effect) return;
    effect->setActive(true);
    if (auto* p = effect->getComponent<engine::ParticleEffect>()) p->play(false);
    for (GameObject* child : effect->children())
        if (auto* p = child->getComponent<engine::ParticleEffect>()) p->play(false);
}

void Hero::showLeftMoveEffect() { showMoveEffect(LeftMoveEffect.get()); }
void Hero::showRightMoveEffect() { showMoveEffect(RightMoveEffect.get()); }

void Hero::showContinue() {
    if (SurfingPlay* play = SurfingPlay::Instance.get()) play->showContinue();
}

void Hero::registerType(engine::TypeRegistry& types) {
    // BodyAnimation is not among the fields because onFirstActive finds it on the surfer's own
    // object.
    types.component<Hero>(kTypeName)
        .field("Board", &Hero::Board)
        .field("MaxForce", &Hero::MaxForce)
        .field("MinForce", &Hero::MinForce)
        .field("AccelerationForce", &Hero::AccelerationForce)
        .field("AISpeedAdd", &Hero::AISpeedAdd)
        .field("RotateSpeed", &Hero::RotateSpeed)
        .field("MaxRotateSpeed", &Hero::MaxRotateSpeed)
        .field("MaxForwardSpeed", &Hero::MaxForwardSpeed)
        .field("p1", &Hero::p1)
        .field("p2", &Hero::p2)
        .field("p3", &Hero::p3)
        .field("LeftMoveEffect", &Hero::LeftMoveEffect)
        .field("RightMoveEffect", &Hero::RightMoveEffect)
        .field("Render", &Hero::Render)
        .field("HairRender", &Hero::HairRender)
        .field("BoardRender", &Hero::BoardRender)
        .field("FlagName", &Hero::FlagName)
        .field("Flag", &Hero::Flag)
        .field("Name", &Hero::Name)
        .field("Rank", &Hero::Rank)
        .field("crown", &Hero::crown)
        .operation("delayPlay", &Hero::delayPlay)
        .operation("ResetHero", &Hero::ResetHero)
        .operation("showContinue", &Hero::showContinue);
}

}  // namespace game
