// Pointer down, drag and up reach the topmost element under the pointer, and only live handlers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "UiFixture.h"

using namespace engine;
using uitest::Recorder;
using uitest::UiWorld;
using Events = std::vector<std::string>;

namespace {

TEST(PointerRouting, DownDragUpReachTheElementUnderThePointer) {
    UiWorld w;
    auto& pad = w.element("pad", {100, 100, 400, 400}).addComponent<Recorder>();
    auto& other = w.element("other", {600, 100, 300, 300}).addComponent<Recorder>();

    // The id is a label chosen by the sender, not an index: 3 works with no pointers 0 to 2 in
    // use.
    w.ui->pointerDown(3, {150, 160});
    EXPECT_TRUE(pad.events.empty()) << "input waits for the frame's input step";
    w.frame();
    w.ui->pointerMove(3, {170, 190});
    // (700, 200) lies inside other, yet other hears nothing. The handler is chosen at the down and
    // keeps the pointer until the up. Both moves fall in one frame and arrive as two drags, in
    // order, not merged into one.
    w.ui->pointerMove(3, {700, 200});  // leaving the element keeps the events coming
    w.frame();
    w.ui->pointerUp(3, {710, 210});
    w.frame();

    EXPECT_EQ(pad.events, (Events{"down@150,160", "drag@170,190", "drag@700,200", "up@710,210"}));
    EXPECT_TRUE(other.events.empty());
    // An ASSERT, because the lines below index into raw, which must hold one entry for each of the
    // four events.
    ASSERT_EQ(pad.raw.size(), 4u);
    EXPECT_EQ(pad.raw[1].pointerId, 3);
    // pressPosition stays at the place of the down throughout the drag.
    EXPECT_EQ(pad.raw[1].pressPosition, Vec2(150, 160));
    // delta is the step from the previous event, not from the press: (170, 190) less (150, 160) is
    // (20, 30). The up is measured from the last drag: (710, 210) less (700, 200) is (10, 10).
    EXPECT_EQ(pad.raw[1].delta, Vec2(20, 30));
    EXPECT_EQ(pad.raw[3].delta, Vec2(10, 10));
}

TEST(PointerRouting, PointerOutsideEveryElementReachesNothing) {
    UiWorld w;
    auto& pad = w.element("pad", {100, 100, 100, 100}).addComponent<Recorder>();
    w.ui->pointerDown(0, {500, 500});
    // The pointer moves onto pad and is released there, but a press that began on nothing stays
    // with nothing.
    w.ui->pointerMove(0, {150, 150});
    w.ui->pointerUp(0, {150, 150});
    w.frame();
    EXPECT_TRUE(pad.events.empty());
}

// Which of two overlapping elements is hit: the one drawn last.
TEST(PointerRouting, TopmostElementWins) {
    struct Case {
        const char* name;
        bool firstIsParent;  // otherwise siblings (or roots)
        // Makes both elements roots by leaving out the Canvas that would hold them.
        bool roots;
    };
    for (const Case c : {Case{"later sibling", false, false},
                         Case{"child over parent", true, false}, Case{"later root", false, true}}) {
        SCOPED_TRACE(c.name);
        UiWorld w;
        GameObject* holder = c.roots ? nullptr : &w.engine.createObject("Canvas");
        // Covers (250, 250) and (50, 50), while second covers the former alone. One point
        // therefore tests the overlap and the other shows that first can still be hit where it is
        // bare.
        GameObject& first = w.element("first", {0, 0, 500, 500}, holder);
        GameObject& second =
            w.element("second", {100, 100, 200, 200}, c.firstIsParent ? &first : holder);
        auto& a = first.addComponent<Recorder>();
        auto& b = second.addComponent<Recorder>();
        w.tap({250, 250});
        // The loser gets nothing, even when it is the parent: events climb to an ancestor only if
        // the element that was hit has no handler.
        EXPECT_TRUE(a.events.empty());
        EXPECT_EQ(b.events, (Events{"down@250,250", "up@250,250"}));
        EXPECT_EQ(w.ui->elementAt({250, 250}), &second);
        EXPECT_EQ(w.ui->elementAt({50, 50}), &first);
    }
}

TEST(PointerRouting, ElementThatTakesNoPointerLetsItThrough) {
    UiWorld w;
    // Made first, so the three elements after it lie on top. Each would take the tap if it were
    // not for its own reason to let it through: a Text, a disabled Image and an inactive object.
    auto& below = w.element("below", {0, 0, 500, 500}).addComponent<Recorder>();
    GameObject& label = w.element("label", {0, 0, 500, 500});
    label.addComponent<Text>();  // text takes no pointer by default
    GameObject& hidden = w.element("hidden", {0, 0, 500, 500});
    hidden.addComponent<Image>().setEnabled(false);
    GameObject& inactive = w.element("inactive", {0, 0, 500, 500});
    inactive.addComponent<Image>();
    inactive.setActive(false);

    w.tap({10, 10});
    EXPECT_EQ(below.events, (Events{"down@10,10", "up@10,10"}));

    // An image with raycastTarget on blocks the pointer, though it handles nothing itself.
    GameObject& cover = w.element("cover", {0, 0, 500, 500});
    cover.addComponent<Image>();
    // Cleared so that the last check speaks of the second tap alone.
    below.events.clear();
    w.tap({10, 10});
    EXPECT_TRUE(below.events.empty());
}

TEST(PointerRouting, DownOnChildWithoutHandlerGoesToNearestAncestorHandler) {
    UiWorld w;
    GameObject& panel = w.element("panel", {0, 0, 500, 500});
    auto& handler = panel.addComponent<Recorder>();
    GameObject& icon = w.element("icon", {10, 10, 100, 100}, &panel);
    // Makes the icon a target for the pointer without giving it anything that handles events.
    icon.addComponent<Image>();
    w.tap({50, 50});
    // elementAt names the element that was hit, not the ancestor whose handler receives the
    // events.
    EXPECT_EQ(w.ui->elementAt({50, 50}), &icon);
    EXPECT_EQ(handler.events, (Events{"down@50,50", "up@50,50"}));
}

TEST(PointerRouting, DownReachesEveryEnabledHandlerOnTheElement) {
    UiWorld w;
    GameObject& e = w.element("e", {0, 0, 100, 100});
    auto& a = e.addComponent<Recorder>();
    auto& b = e.addComponent<Recorder>();
    auto& off = e.addComponent<Recorder>();
    off.setEnabled(false);
    w.tap({5, 5});
    // Two events each, the down and the up: handlers on one object do not take events from one
    // another.
    EXPECT_EQ(a.events.size(), 2u);
    EXPECT_EQ(b.events.size(), 2u);
    EXPECT_TRUE(off.events.empty());
}

TEST(PointerRouting, DisabledElementGetsNothing) {
    UiWorld w;
    GameObject& e = w.element("pad", {0, 0, 100, 100});
    e.addComponent<PointerSurface>();
    auto& pad = e.addComponent<Recorder>();
    // Only the Recorder is switched off, and before the down; the object and its PointerSurface
    // stay on. No part of the press may reach it, the later drag and up included.
    pad.setEnabled(false);
    w.ui->pointerDown(0, {5, 5});
    w.ui->pointerMove(0, {50, 50});
    w.ui->pointerUp(0, {50, 50});
    w.frame();
    EXPECT_TRUE(pad.events.empty());
}

// A finger that is down when its handler is disabled (or its object hidden or destroyed) sends
// no more drags and no up to it.
TEST(PointerRouting, DragAndUpAfterDisableAreNotDelivered) {
    enum class Off { Disable, Deactivate, Destroy };
    for (Off how : {Off::Disable, Off::Deactivate, Off::Destroy}) {
        SCOPED_TRACE(static_cast<int>(how));
        UiWorld w;
        GameObject& e = w.element("pad", {0, 0, 500, 500});
        auto& pad = e.addComponent<Recorder>();
        auto& watcher = w.element("watcher", {0, 0, 500, 500}).addComponent<Recorder>();
        watcher.setEnabled(false);  // beneath, to show the events do not fall through either
        w.ui->pointerDown(0, {10, 10});
        w.frame();
        // A copy, so that anything added after the handler is switched off shows up as a
        // difference.
        const Events seen = pad.events;
        EXPECT_EQ(seen, (Events{"down@10,10"}));

        if (how == Off::Disable) pad.setEnabled(false);
        if (how == Off::Deactivate) e.setActive(false);
        if (how == Off::Destroy) w.engine.destroy(e);
        // The watcher covers the pointer too and is live for the move and the up. It still hears
        // nothing, because a finger already down is not given a new handler.
        watcher.setEnabled(true);
        // Lets a destroy take effect before the pointer moves again.
        w.frame();
        w.ui->pointerMove(0, {60, 60});
        w.ui->pointerUp(0, {60, 60});
        w.frame();
        // After Destroy the pad reference points at a component that is gone, so it must not be
        // read.
        if (how != Off::Destroy) {
            EXPECT_EQ(pad.events, seen);
        }
        EXPECT_TRUE(watcher.events.empty());
    }
}

TEST(PointerRouting, TwoPointersAreTrackedApart) {
    UiWorld w;
    auto& left = w.element("left", {0, 0, 500, 500}).addComponent<Recorder>();
    auto& right = w.element("right", {500, 0, 500, 500}).addComponent<Recorder>();
    w.ui->pointerDown(0, {100, 100});
    w.ui->pointerDown(1, {600, 100});
    // (200, 200) is over left, but pointer 1 went down on right and its drag goes there.
    w.ui->pointerMove(1, {200, 200});
    w.ui->pointerUp(0, {110, 110});
    w.frame();
    // No drag appears before the up, although the pointer had moved: an up at a new position sends
    // just the up.
    EXPECT_EQ(left.events, (Events{"down@100,100", "up@110,110"}));
    EXPECT_EQ(right.events, (Events{"down@600,100", "drag@200,200"}));
    // Pointer 0 was released and pointer 1 was not, so its id alone is left.
    EXPECT_EQ(w.ui->pointersDown(), (std::vector<int>{1}));
}

TEST(PointerRouting, RepeatedDownReleasesThePointerFirst) {
    UiWorld w;
    auto& a = w.element("a", {0, 0, 100, 100}).addComponent<Recorder>();
    auto& b = w.element("b", {200, 0, 100, 100}).addComponent<Recorder>();
    w.ui->pointerDown(0, {10, 10});
    w.ui->pointerDown(0, {210, 10});  // the up was lost
    w.frame();
    // The up that was made for the lost release carries the last known position, (10, 10), not the
    // place of the new press, and it comes before b hears its down.
    EXPECT_EQ(a.events, (Events{"down@10,10", "up@10,10"}));
    EXPECT_EQ(b.events, (Events{"down@210,10"}));
}

// The elements are looked for again after each change to the hierarchy: the press after the
// change reaches the element on top now, not the one that was on top at the first press.
TEST(PointerRouting, PressAfterAHierarchyChangeFindsTheNewTop) {
    struct Scene {
        GameObject& back;   // under the pointer, below front
        GameObject& front;  // on top at the first press
        GameObject& bare;   // a later root, not an element yet
        GameObject& away;   // an element elsewhere, child of the inactive holder
    };
    struct Case {
        const char* name;
        // Makes the change and returns the element that the second tap must reach.
        std::function<GameObject*(UiWorld&, Scene&)> change;  // the element on top after it
    };
    // Contains the tapped point (250, 250). The lambdas below capture it by reference, which holds
    // because they run within this test.
    const Rect under{0, 0, 500, 500};
    const Case cases[] = {
        {"front deactivated",
         [](UiWorld&, Scene& s) {
             s.front.setActive(false);
             return &s.back;
         }},
        {"front destroyed",
         [](UiWorld& w, Scene& s) {
             w.engine.destroyImmediate(s.front);
             return &s.back;
         }},
        {"front moved under an inactive object",
         [](UiWorld&, Scene& s) {
             // The parent of away is the inactive holder, so front goes inactive through its new
             // parent while its own flag is untouched.
             s.front.setParent(s.away.parent(), false);
             return &s.back;
         }},
        {"back moved to the last root",
         [](UiWorld&, Scene& s) {
             // bare is the last root, so as its child back is now drawn after front. Nothing is
             // added or removed here; the order alone changes.
             s.back.setParent(&s.bare, false);
             return &s.back;
         }},
        {"a bare object made an element",
         [&](UiWorld&, Scene& s) {
             // No object is created: bare has been the last root all along, and becoming an
             // element is enough to put it on top.
             UiWorld::place(s.bare, under);
             s.bare.addComponent<Recorder>();
             return &s.bare;
         }},
        {"a new element",
         [&](UiWorld& w, Scene&) {
             GameObject& o = w.element("new", under);
             o.addComponent<Recorder>();
             return &o;
         }},
        {"an element in a new scene",
         [&](UiWorld& w, Scene&) {
             // New objects go into the active scene, so it has to be switched first. A scene made
             // later lies over the earlier one.
             w.engine.setActiveScene(w.engine.createScene("over"));
             GameObject& o = w.element("over", under);
             o.addComponent<Recorder>();
             return &o;
         }},
        {"an element made deep under a world object",
         [&](UiWorld& w, Scene& s) {
             GameObject& world = w.engine.createObject("world", &s.bare);
             // Five plain siblings come before the label and none of them is an element, so the
             // search has to go on past them and down through world.
             for (int i = 0; i < 5; ++i) w.engine.createObject("rock" + std::to_string(i), &world);
             GameObject& o = w.element("label", under, &world);
             o.addComponent<Recorder>();
             return &o;
         }},
        {"an element brought to life after being built",
         [&](UiWorld& w, Scene&) {
             // Building it changes nothing on screen; the element counts from bringToLife on, so
             // that call must also cause a new search.
             GameObject& o = w.engine.createUnborn("late", nullptr, w.engine.activeScene());
             UiWorld::place(o, under);
             o.addComponent<Recorder>();
             w.engine.bringToLife(o);
             return &o;
         }},
        {"a world object holding an element moved under the front",
         [&](UiWorld& w, Scene& s) {
             GameObject& world = w.engine.createObject("world");
             // Measured from the corner of front at (100, 100) once it is moved, the 200 by 200
             // element reaches from 100 to 300 and so contains (250, 250). The object that is
             // moved is no element itself; it only carries one.
             GameObject& o = w.element("inner", {0, 0, 200, 200}, &world);
             o.addComponent<Recorder>();
             world.setParent(&s.front, false);
             return &o;
         }},
        {"an element moved out of an inactive object",
         [](UiWorld&, Scene& s) {
             // Leaving the inactive holder makes away live again, and under the last root it is
             // drawn over front. It was placed at (600, 600), so it must also be moved to where
             // the tap lands.
             s.away.setParent(&s.bare, false);
             s.away.getComponent<RectTransform>()->anchoredPosition = {200, 200};
             return &s.away;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWorld w;
        GameObject& back = w.element("back", under);
        GameObject& front = w.element("front", {100, 100, 300, 300});
        GameObject& holder = w.engine.createObject("holder");
        holder.setActive(false);
        GameObject& away = w.element("away", {600, 600, 100, 100}, &holder);
        // Created last, which the cases that put something under bare rely on to come out on top.
        GameObject& bare = w.engine.createObject("bare");
        Scene s{back, front, bare, away};
        for (GameObject* o : {&back, &front, &away}) o->addComponent<Recorder>();
        // The first tap makes the system look for its elements before the change; without it the
        // second tap would not show that they are looked for again.
        w.tap({250, 250});
        ASSERT_EQ(front.getComponent<Recorder>()->events.size(), 2u);

        // Taken before the change, since one case destroys front and the plain reference would
        // then be dead.
        const ObjectRef frontRef = front.ref();
        GameObject* top = c.change(w, s);
        w.tap({250, 250});
        EXPECT_EQ(w.ui->elementAt({250, 250}), top);
        EXPECT_EQ(top->getComponent<Recorder>()->events.back(), "up@250,250");
        // Empty once front is destroyed. In the other cases front must still have just the two
        // events of the first tap.
        if (GameObject* f = frontRef.get()) {
            EXPECT_EQ(f->getComponent<Recorder>()->events.size(), 2u) << "front heard it";
        }
    }
}

}  // namespace
