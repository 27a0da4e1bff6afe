// A knock's splash and shake, and the splash of a crash landing: drawn only, the race unchanged.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "GameWorld.h"
#include "engine/audio/Audio.h"
#include "game/core/SoundSwitch.h"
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

// Takes the player off a wave and brings it down on its back onto the water.
void crashLand(Race& r) {
    engine::GameObject& water = tagged(r.e(), "Plane", "plan");
    r.player().Board->setUseGravity(false);
    r.player().gameObject().setPosition({0.0f, 30.0f, r.player().gameObject().position().z});
    r.player().onTriggerEnter(touching(tagged(r.e(), "Wave", "toolate")));
    r.e().frame(kFrame);
    r.player().gameObject().setLocalEulerAngles({-150.0f, 0.0f, 0.0f});
    r.player().onContactBegin(touching(water));
}

TEST(Bumps, ACrashLandingSplashesAtTheSurferWithoutAShake) {
    Race r;
    crashLand(r);
    const engine::Vec3 at = r.player().gameObject().position();
    r.e().frame(kFrame);
    EXPECT_EQ(r.player().raceStats().crashLandings, 1);
    EXPECT_EQ(r.bumps->splashes(), 1);
    EXPECT_LT(glm::distance(r.bumps->Splash->gameObject().position(), at), 1.0f);
    EXPECT_EQ(r.bumps->shakeLeft(), 0.0f);
}

// A sound device that notes each clip it is asked to play and how loud everything was then.
struct Heard : engine::AudioBackend {
    struct Play {
        std::string clip;
        float gain;
    };
    std::vector<Play>* plays;
    float gain = 1.0f;
    explicit Heard(std::vector<Play>* p) : plays(p) {}
    void play(engine::AudioSource& s) override {
        if (s.clip) plays->push_back({s.clip->assetName(), gain});
    }
    void stop(engine::AudioSource&) override {}
    void playOneShot(const engine::SoundClip& c, const engine::Vec3&, float) override {
        plays->push_back({c.assetName(), gain});
    }
    void setListener(const engine::Vec3&, const engine::Quat&) override {}
    void vibrate() override {}
    void setMasterGain(float g) override { gain = g; }
    void setPaused(bool) override {}
};

std::vector<Heard::Play> named(const std::vector<Heard::Play>& plays, const char* clip) {
    std::vector<Heard::Play> out;
    for (const Heard::Play& p : plays)
        if (p.clip == clip) out.push_back(p);
    return out;
}

TEST(Bumps, EachKnockIsHeardOnceContactsCloserThanTheGapOnlySplashAndTheSwitchSilencesThem) {
    for (bool soundOn : {true, false}) {
        Race r;
        std::vector<Heard::Play> plays;
        engine::audio(r.e()).setBackend(std::make_unique<Heard>(&plays));
        game::SoundSwitch::setSoundOn(r.e(), soundOn);
        engine::GameObject& rock = tagged(r.e(), "Rock", "zhangai");
        // Contact on frames 0, 3 and 5 (a scrape along the rock), then again half a second on.
        const std::set<int> knocks = {0, 3, 5, 35};
        for (int i = 0; i < 40; ++i) {
            if (knocks.count(i)) r.player().onContactBegin(touching(rock));
            r.e().frame(kFrame);
        }
        const char* what = soundOn ? "sound on" : "sound off";
        EXPECT_EQ(r.bumps->splashes(), 4) << what;
        const auto heard = named(plays, "bump");
        ASSERT_EQ(heard.size(), 2u) << what << ": the first knock and the one after the gap";
        for (const Heard::Play& p : heard) EXPECT_EQ(p.gain, soundOn ? 1.0f : 0.0f) << what;
        EXPECT_TRUE(named(plays, "splash").empty()) << what << ": a knock is no crash landing";
    }
}

TEST(Bumps, ACrashLandingIsHeardAsASplash) {
    Race r;
    std::vector<Heard::Play> plays;
    engine::audio(r.e()).setBackend(std::make_unique<Heard>(&plays));
    crashLand(r);
    r.e().frame(kFrame);
    ASSERT_EQ(r.player().raceStats().crashLandings, 1);
    EXPECT_EQ(named(plays, "splash").size(), 1u);
    EXPECT_TRUE(named(plays, "bump").empty());
}

}  // namespace
