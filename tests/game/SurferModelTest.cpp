// The surfer's record: rank labels, reset, game over, effects, capsize recovery, touch pad.
#include <gtest/gtest.h>

#include "GameWorld.h"

using namespace testing_world;

namespace {

// One rank with what should appear for it. The label is the joined text a robot shows, such as
// "2nd", while the suffix stands alone because the player's widget keeps number and ending in
// separate texts.
struct RankCase {
    int rank;
    const char* label;
    const char* suffix;
    bool crown;
};

class RankLabel : public ::testing::TestWithParam<RankCase> {};

TEST_P(RankLabel, RobotsAndThePlayerShowTheirPlace) {
    const RankCase r = GetParam();
    for (bool isPlayer : {false, true}) {
        FlatCourse c(0.0f, isPlayer);
        engine::Engine& e = c.e();
        engine::GameObject& rankObject = e.createObject("Rank", &c.hero->gameObject());
        auto& label = rankObject.addComponent<engine::TextLabel>();
        // A marker value: finding it unchanged after SetRank proves that the player's branch never
        // writes this label.
        label.text = "scene";
        engine::GameObject& crown = e.createObject("crown", &c.hero->gameObject());
        c.hero->Rank = label.ref<engine::TextLabel>();
        c.hero->crown = crown.ref();
        engine::GameObject& widget = e.createObject("RankSelf");
        auto& number = widget.addComponent<engine::Text>();
        // The suffix text is assigned to no field. SetRank gets only the number through RankSelf,
        // so it has to reach the suffix through the widget's hierarchy, and moving or renaming
        // these objects can break that.
        engine::GameObject& suffixRow = e.createObject("Suffix", &widget);
        engine::GameObject& suffixText = e.createObject("Label", &suffixRow);
        auto& suffix = suffixText.addComponent<engine::Text>();
        // Starts hidden, so the player's check shows that SetRank turned it on and the robot's
        // that it was left alone.
        widget.setActive(false);
        c.play->RankSelf = number.ref<engine::Text>();

        c.hero->SetRank(r.rank);
        EXPECT_TRUE(rankObject.activeSelf());
        EXPECT_EQ(crown.activeSelf(), r.crown);
        if (isPlayer) {
            EXPECT_EQ(label.text, "scene");
            EXPECT_TRUE(widget.activeSelf());
            EXPECT_EQ(number.text, std::to_string(r.rank));
            EXPECT_EQ(suffix.text, r.suffix);
        } else {
            EXPECT_EQ(label.text, r.label);
            EXPECT_FALSE(widget.activeSelf());
        }
    }
}

// Only 1, 2 and 3 expect an ending of their own; the other rows, 0 included, expect "th". The
// crown goes with rank 1 alone.
INSTANTIATE_TEST_SUITE_P(
    Hero, RankLabel,
    ::testing::Values(RankCase{1, "1st", "st", true}, RankCase{2, "2nd", "nd", false},
                      RankCase{3, "3rd", "rd", false}, RankCase{4, "4th", "th", false},
                      RankCase{11, "11th", "th", false}, RankCase{12, "12th", "th", false},
                      RankCase{13, "13th", "th", false}, RankCase{21, "21th", "th", false},
                      RankCase{0, "0th", "th", false}));

TEST(Hero, SecondRankHidesTheCrownAgain) {
    FlatCourse c(0.0f, false);
    engine::GameObject& crown = c.e().createObject("crown", &c.hero->gameObject());
    c.hero->crown = crown.ref();
    c.hero->SetRank(1);
    EXPECT_TRUE(crown.activeSelf());
    // Follows rank 1 on the same surfer, so SetRank must switch the crown off, not merely leave it
    // unset.
    c.hero->SetRank(2);
    EXPECT_FALSE(crown.activeSelf());
}

// The pause neither cancels the pending show nor brings it forward: the effects are still hidden
// at 0.3 + 0.25 = 0.55 s and visible by 0.65 s.
TEST(Hero, PlayEffectShowsTheEffectsLaterEvenAfterAPause) {
    FlatCourse c;
    engine::Engine& e = c.e();
    engine::ParticleEffect* effects[3];
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& o = e.createObject("p" + std::to_string(i + 1), &c.hero->gameObject());
        effects[i] = &o.addComponent<engine::ParticleEffect>();
        o.setActive(false);
    }
    c.hero->p1 = effects[0]->ref<engine::ParticleEffect>();
    c.hero->p2 = effects[1]->ref<engine::ParticleEffect>();
    c.hero->p3 = effects[2]->ref<engine::ParticleEffect>();
    c.hero->playEffect();
    runFor(e, 0.3);
    c.hero->pauseEffect();
    runFor(e, 0.25);
    for (auto* p : effects) EXPECT_FALSE(p->gameObject().activeSelf());
    runFor(e, 0.1);
    for (auto* p : effects) EXPECT_TRUE(p->gameObject().activeSelf());
}

TEST(Hero, ResetRestoresTheStartingPoseAndGameOverStops) {
    FlatCourse c;
    engine::GameObject& g = c.hero->gameObject();
    // Read before the surfer is moved, as the pose that Reset must return to.
    const engine::Vec3 origin = c.hero->originPos();
    g.setPosition({3.0f, 0.3f, 40.0f});
    g.setLocalEulerAngles({0.0f, 30.0f, 0.0f});
    c.body->setVelocity({0.0f, 0.0f, 12.0f});
    c.hero->ReachFinishLine = true;
    // Called and checked before Reset, so the zero velocity can only be GameOver's doing.
    c.hero->GameOver();
    EXPECT_NEAR(glm::length(c.body->velocity()), 0.0f, 1e-5f);
    c.hero->Reset();
    EXPECT_FALSE(c.hero->ReachFinishLine);
    EXPECT_NEAR(glm::length(g.position() - origin), 0.0f, 1e-4f);
    EXPECT_NEAR(engine::angleBetween(g.forward(), engine::kWorldForward), 0.0f, 1e-3f);
}

// Unlike the player, a robot stays where it is on Reset: z remains 40 instead of going back to the
// origin.
TEST(Hero, RobotResetKeepsItsPosition) {
    FlatCourse c(0.0f, false);
    engine::GameObject& g = c.hero->gameObject();
    g.setPosition({3.0f, 0.3f, 40.0f});
    c.hero->Reset();
    EXPECT_NEAR(g.position().z, 40.0f, 1e-4f);
}

TEST(Hero, EnablingOrDisablingStopsTheBody) {
    FlatCourse c;
    c.body->setVelocity({0.0f, 0.0f, 9.0f});
    c.hero->setEnabled(false);
    EXPECT_NEAR(glm::length(c.body->velocity()), 0.0f, 1e-5f);
    // Disabling has already zeroed the velocity. Without setting it again, the last check would
    // pass even if enabling did nothing.
    c.body->setVelocity({0.0f, 0.0f, 9.0f});
    c.hero->setEnabled(true);
    EXPECT_NEAR(glm::length(c.body->velocity()), 0.0f, 1e-5f);
}

TEST(Hero, CapsizeRecoveryRightsTheSurferOnlyOnTheWater) {
    FlatCourse c;
    engine::GameObject& g = c.hero->gameObject();
    // With rotation frozen, contacts cannot turn the body, so the swing from 120 degrees back to
    // forward has to come from the surfer's own recovery.
    c.body->setFreezeRotation(true, true, true);
    g.setLocalEulerAngles({0.0f, 120.0f, 0.0f});
    c.physicsStep();
    c.hero->touchDown(at(0.0f, 0.0f));
    runFor(c.e(), 0.35);
    EXPECT_LT(engine::angleBetween(g.forward(), engine::kWorldForward), 1.0f);
}

TEST(TouchPad, ForwardsDragsOnlyBeyondTwentyPixels) {
    struct Step {
        float x, y;
        bool forwarded;
    };
    // Distance is measured from the last forwarded point, not the last drag. In the final row 30
    // is forwarded and becomes the reference, 45 is only 15 away and is held back, and 51 is 21
    // away and passes.
    const std::vector<std::vector<Step>> cases = {
        {{20.0f, 0.0f, false}, {20.01f, 0.0f, true}},
        {{0.0f, 20.0f, false}, {0.0f, 20.01f, true}},
        {{12.0f, 16.0f, false}},  // exactly 20 diagonally
        {{15.0f, 0.0f, false}, {30.0f, 0.0f, true}, {45.0f, 0.0f, false}, {51.0f, 0.0f, true}},
    };
    for (const auto& steps : cases) {
        // A new course for each row, so neither the surfer's position nor an old drag reference
        // carries over.
        FlatCourse c;
        engine::GameObject& pad = c.e().createObject("TouchPad");
        auto& touchPad = pad.addComponent<game::TouchPad>();
        touchPad.MainPlayer = c.hero->ref<game::Hero>();
        // A forwarded drag of more than 10 px across moves the surfer; keep it on the water
        // and watch the drag reference through the surfer's x instead.
        touchPad.onPointerDown(at(500.0f, 500.0f));
        float expectedX = c.hero->gameObject().position().x;
        float reference = 500.0f;
        for (const Step& s : steps) {
            touchPad.onPointerDrag(at(500.0f + s.x, 500.0f + s.y));
            c.physicsStep();
            // Two thresholds apply: the pad's 20 px in any direction, then the surfer's 10 px
            // across. The vertical drag of 20.01 passes the first but leaves x unchanged.
            if (s.forwarded && std::fabs(500.0f + s.x - reference) > 10.0f) {
                // Each pixel across is worth 0.025 units. In the final row, 30 px adds 0.75 and
                // the next 21 px adds 0.525, ending at 1.275.
                expectedX += (500.0f + s.x - reference) * 0.025f;
                reference = 500.0f + s.x;
            }
            EXPECT_NEAR(c.hero->gameObject().position().x, expectedX, 1e-3f) << s.x << "," << s.y;
        }
    }
}

TEST(TouchPad, PointerDownAlwaysResetsTheReference) {
    FlatCourse c;
    engine::GameObject& pad = c.e().createObject("TouchPad");
    auto& touchPad = pad.addComponent<game::TouchPad>();
    touchPad.MainPlayer = c.hero->ref<game::Hero>();
    touchPad.onPointerDown(at(500.0f, 500.0f));
    touchPad.onPointerDrag(at(515.0f, 500.0f));  // not forwarded
    touchPad.onPointerUp(at(515.0f, 500.0f));
    // Had the reference stayed at 500, the drag to 115 would count as 385 px and be forwarded.
    touchPad.onPointerDown(at(100.0f, 500.0f));
    touchPad.onPointerDrag(at(115.0f, 500.0f));  // 15 from the new reference: not forwarded
    c.physicsStep();
    EXPECT_NEAR(c.hero->gameObject().position().x, 0.0f, 1e-3f);
    EXPECT_FALSE(c.hero->inFlight());
}

}  // namespace
