// The "Test" handler.
#include "game/core/TestEvent.h"

namespace game {

void TestEvent::Run() { info("test"); }

}  // namespace game
