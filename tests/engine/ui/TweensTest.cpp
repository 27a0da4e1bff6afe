// Scale and colour tweens: easing, timing on the game clock, overlap and lost targets.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/Routine.h"

using namespace engine;
using uitest::UiWorld;

namespace {

TEST(Tweens, ScaleReachesTargetAtItsDurationAndNotBefore) {
    UiWorld w;
    GameObject& badge = w.engine.createObject("CountDown");
    badge.setLocalScale(Vec3(0.5f));
    w.tweens->scaleTo(badge, Vec3(1.0f), 0.85f);  // 51 frames of 1/60 s
    for (int i = 1; i <= 50; ++i) {
        w.frame();
        ASSERT_LT(badge.localScale().x, 1.0f) << "frame " << i;
        ASSERT_GT(badge.localScale().x, 0.5f) << "frame " << i;
    }
    w.frame();
    EXPECT_EQ(badge.localScale(), Vec3(1.0f));
    EXPECT_EQ(w.tweens->activeCount(), 0);
    w.frame();
    EXPECT_EQ(badge.localScale(), Vec3(1.0f));
}

TEST(Tweens, EaseOutQuadStartsFastAndEndsSlow) {
    UiWorld w;
    GameObject& o = w.engine.createObject("o");
    o.setLocalScale(Vec3(0.0f));
    w.tweens->scaleTo(o, Vec3(2.0f, 4.0f, 1.0f), 1.0f);
    w.frames(15);  // a quarter: 1 - 0.75^2 = 0.4375 of the way
    EXPECT_NEAR(o.localScale().x, 2.0f * 0.4375f, 1e-4f);
    EXPECT_NEAR(o.localScale().y, 4.0f * 0.4375f, 1e-4f);
    w.frames(15);  // half way in time, three quarters of the way
    EXPECT_NEAR(o.localScale().x, 1.5f, 1e-4f);
}

TEST(Tweens, ColourFadesFromItsCurrentValue) {
    UiWorld w;
    auto& image = w.element("badge", {0, 0, 10, 10}).addComponent<Image>();
    image.color = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    w.tweens->colorTo(image, Vec4(1.0f, 1.0f, 1.0f, 0.0f), 0.4f);  // 24 frames
    w.frames(12);
    EXPECT_NEAR(image.color.g, 0.75f, 1e-4f);
    EXPECT_NEAR(image.color.a, 0.25f, 1e-4f);
    w.frames(11);
    EXPECT_GT(image.color.a, 0.0f);
    w.frame();
    EXPECT_EQ(image.color, Vec4(1.0f, 1.0f, 1.0f, 0.0f));
}

// A tween started inside a routine lands in the frame the routine's matching wait ends.
TEST(Tweens, EndsInTheSameFrameAsAWaitOfTheSameLength) {
    struct Script : Behaviour {
        Tweens* tweens = nullptr;
        bool woken = false;
        float scaleWhenWoken = 0.0f;
        float scaleAfterThatFrame = 0.0f;
        Routine run() {
            gameObject().setLocalScale(Vec3(0.5f));
            tweens->scaleTo(gameObject(), Vec3(2.0f), 0.85f);
            co_await wait(0.85f);
            woken = true;
            scaleWhenWoken = gameObject().localScale().x;
        }
        void onAfterFrame() override {
            if (woken && scaleAfterThatFrame == 0.0f)
                scaleAfterThatFrame = gameObject().localScale().x;
        }
    };
    UiWorld w;
    auto& s = w.engine.createObject("s").addComponent<Script>();
    s.tweens = w.tweens;
    w.frames(7);  // start part way through a second
    s.startRoutine(s.run());
    w.frames(60);
    ASSERT_TRUE(s.woken);
    // Routines resume before tweens advance, so the routine still sees the value before last;
    // the tween lands later in that same frame.
    EXPECT_LT(s.scaleWhenWoken, 2.0f);
    EXPECT_GT(s.scaleWhenWoken, 1.99f);
    EXPECT_EQ(s.scaleAfterThatFrame, 2.0f);
}

TEST(Tweens, LaterTweenOnTheSameTargetWinsWhileBothRun) {
    UiWorld w;
    GameObject& o = w.engine.createObject("o");
    o.setLocalScale(Vec3(0.5f));
    w.tweens->scaleTo(o, Vec3(1.0f), 0.85f);
    w.frames(24);  // 0.4 s in, as the countdown's fade starts over the running "GO!" scale
    const float before = o.localScale().x;
    w.tweens->scaleTo(o, Vec3(0.0f), 0.4f);
    EXPECT_EQ(w.tweens->activeCount(), 2);
    w.frame();
    EXPECT_LT(o.localScale().x, before) << "the later tween's value shows";
    w.frames(23);
    EXPECT_EQ(o.localScale(), Vec3(0.0f));
    // The first one then takes over again until its own end, from where it had got to.
    w.frame();
    EXPECT_GT(o.localScale().x, 0.9f);
    w.frames(3);
    EXPECT_EQ(o.localScale(), Vec3(1.0f));
    EXPECT_EQ(w.tweens->activeCount(), 0);
}

TEST(Tweens, DestroyedTargetEndsItsTweenSilently) {
    UiWorld w;
    GameObject& o = w.engine.createObject("o");
    auto& text = w.element("t", {0, 0, 1, 1}).addComponent<Text>();
    w.tweens->scaleTo(o, Vec3(2.0f), 1.0f);
    w.tweens->colorTo(text, Vec4(0.0f), 1.0f);
    w.frames(5);
    w.engine.destroy(o);
    w.engine.destroy(text.gameObject());
    w.frames(2);
    EXPECT_EQ(w.tweens->activeCount(), 0);
    EXPECT_EQ(w.engine.log().count(LogLevel::Warning), 0);
    EXPECT_EQ(w.engine.log().count(LogLevel::Error), 0);
}

TEST(Tweens, ZeroDurationSetsTheTargetInTheNextAnimationStep) {
    UiWorld w;
    GameObject& o = w.engine.createObject("o");
    w.tweens->scaleTo(o, Vec3(3.0f), 0.0f);
    w.frame();
    EXPECT_EQ(o.localScale(), Vec3(3.0f));
}

}  // namespace
