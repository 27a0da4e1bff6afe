// A knock's splash and shake, and the splash of a crash landing: drawn only, the race unchanged.
#include <gtest/gtest.h>

#include "GameWorld.h"
#include "game/course/BombTrigger.h"
#include "game/flow/Bumps.h"

using namespace testing_world;

namespace {

struct Race : MainScene {
    game::Bumps* bumps = nullptr;
    engine::Camera* view = nullptr;
    Race() {
        EXPECT_TRUE(ui().click("StartButton"));
        runFor(e(), 4.0);
        EXPECT_TRUE(play().IsGameStart);
        engine::GameObject* o = e().find("Bumps");
        bumps = o ? o->getComponent<game::Bumps>() : nullptr;
        if (!bumps || !bumps->View || !bumps->Splash) throw std::runtime_error("no bumps");
        view = bumps->View.get();
    }
    engine::Vec3 cameraAt() { return view->gameObject().position(); }
};

// The camera's own position frame by frame, and the player's, over a short stretch of a race;
// with `knock`, the player runs into it in the first frame. One game at a time: the controller
// is a single instance.
struct Stretch {
    std::vector<engine::Vec3> camera;
    engine::Vec3 player{0.0f};
};

Stretch race(const char* knock, int& splashes, bool& shook, engine::Vec3& splashAt,
             engine::Vec3& touchedAt) {
    Race r;
    if (knock) {
        engine::GameObject* other = nullptr;
        if (std::string(knock) == "rock") {
            other = &tagged(r.e(), "Rock", "zhangai");
        } else if (std::string(knock) == "rival") {
            other = &tagged(r.e(), "Rival", "enemy");
        } else {
            engine::GameObject& bomb = r.e().createObject("Bomb");
            bomb.addComponent<game::BombTrigger>();
            other = &r.e().createObject("Stave", &bomb);
        }
        engine::Contact c = touching(*other);
        c.point = r.player().gameObject().position() + engine::Vec3(0.3f, 0.2f, 1.1f);
        touchedAt = c.point;
        r.player().onContactBegin(c);
    }
    Stretch out;
    shook = false;
    for (int i = 0; i < 30; ++i) {
        r.e().frame(kFrame);
        if (i == 0) splashAt = r.bumps->Splash->gameObject().position();
        shook = shook || glm::length(r.view->drawOffset) > 0.0f;
        out.camera.push_back(r.cameraAt());
    }
    EXPECT_EQ(r.bumps->shakeLeft(), 0.0f) << "the shake is short";
    EXPECT_EQ(r.view->drawOffset, engine::Vec3(0.0f));
    splashes = r.bumps->splashes();
    out.player = r.player().gameObject().position();
    return out;
}

TEST(Bumps, ARockABombPieceOrARivalSplashesWhereItTouchedAndShakesOnlyTheDrawing) {
    int splashes = 0;
    bool shook = false;
    engine::Vec3 splashAt{0.0f}, touchedAt{0.0f};
    const Stretch calm = race(nullptr, splashes, shook, splashAt, touchedAt);
    EXPECT_EQ(splashes, 0);
    EXPECT_FALSE(shook);
    for (const char* what : {"rock", "bomb piece", "rival"}) {
        const Stretch knocked = race(what, splashes, shook, splashAt, touchedAt);
        EXPECT_EQ(splashes, 1) << what;
        EXPECT_EQ(splashAt, touchedAt) << what;
        EXPECT_TRUE(shook) << what;
        // The camera's own position is the follow camera's, knock or none; so is the race.
        EXPECT_EQ(knocked.camera, calm.camera) << what;
        EXPECT_EQ(knocked.player, calm.player) << what;
    }
}

TEST(Bumps, ACrashLandingSplashesAtTheSurferWithoutAShake) {
    Race r;
    engine::GameObject& water = tagged(r.e(), "Plane", "plan");
    r.player().Board->setUseGravity(false);
    r.player().gameObject().setPosition({0.0f, 30.0f, r.player().gameObject().position().z});
    r.player().onTriggerEnter(touching(tagged(r.e(), "Wave", "toolate")));
    r.e().frame(kFrame);
    r.player().gameObject().setLocalEulerAngles({-150.0f, 0.0f, 0.0f});
    r.player().onContactBegin(touching(water));
    const engine::Vec3 at = r.player().gameObject().position();
    r.e().frame(kFrame);
    EXPECT_EQ(r.player().raceStats().crashLandings, 1);
    EXPECT_EQ(r.bumps->splashes(), 1);
    EXPECT_LT(glm::distance(r.bumps->Splash->gameObject().position(), at), 1.0f);
    EXPECT_EQ(r.bumps->shakeLeft(), 0.0f);
}

}  // namespace
