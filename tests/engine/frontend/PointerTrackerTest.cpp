// Pointers of every front end: ids per finger, last positions, lifting all, repeating keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frontend/PointerTracker.h"
#include "engine/frontend/SinkRecorder.h"
#include "engine/ui/KeyNames.h"

namespace engine {
namespace {

using Recorder = test::SinkRecorder;
using Calls = std::vector<std::string>;

TEST(PointerTracker, EachFingerHoldsTheSmallestFreeIdUntilItLifts) {
    Recorder rec;
    PointerTracker p(rec);
    p.fingerDown(900, {10, 10});
    p.fingerDown(42, {20, 20});
    p.fingerUp(900, {11, 11});
    p.fingerDown(7, {30, 30});  // takes the freed 1
    p.fingerMove(42, {21, 21});
    p.fingerMove(5, {0, 0});  // went down before anyone watched
    p.fingerUp(5, {0, 0});
    EXPECT_EQ(rec.calls, (Calls{"down 1 10,10", "down 2 20,20", "up 1 11,11", "down 1 30,30",
                                "move 2 21,21"}));
    EXPECT_EQ(p.pointersDown(), 2);
}

TEST(PointerTracker, TheMouseIsPointerZeroAndMovesOnlyWhileDown) {
    Recorder rec;
    PointerTracker p(rec);
    p.mouseMove({1, 1});
    p.mouseUp({1, 1});
    p.mouseDown({5, 5});
    p.mouseDown({6, 6});  // already down: no second press
    p.mouseMove({7, 7});
    p.mouseLeft();  // up where it was last
    p.mouseUp({9, 9});
    EXPECT_EQ(rec.calls, (Calls{"down 0 5,5", "move 0 7,7", "up 0 7,7"}));
}

TEST(PointerTracker, ReleaseAllLiftsEveryPointerWhereItWasLast) {
    Recorder rec;
    PointerTracker p(rec);
    p.mouseDown({1, 1});
    p.fingerDown(3, {2, 2});
    p.fingerMove(3, {4, 4});
    p.releaseAll();
    p.releaseAll();  // nothing is down any more
    EXPECT_EQ(rec.calls, (Calls{"down 0 1,1", "down 1 2,2", "move 1 4,4", "up 0 1,1", "up 1 4,4"}));
    EXPECT_EQ(p.pointersDown(), 0);
}

TEST(PointerTracker, OnlyRepeatingKeysPassTheirAutoRepeat) {
    Recorder rec;
    PointerTracker p(rec);
    p.keyDown("a", false);
    p.keyDown("a", true);
    p.keyDown(keys::kBackspace, false);
    p.keyDown(keys::kBackspace, true);
    p.keyDown(keys::kReturn, true);
    p.keyDown("", false);  // a key without a name
    p.keyUp("a");
    p.typeText("é");
    EXPECT_EQ(rec.calls, (Calls{"key a", "key backspace", "key backspace", "keyup a", "text é"}));
}

}  // namespace
}  // namespace engine
