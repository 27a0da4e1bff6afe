// The pause card and what opens and closes it.
#include "game/flow/PauseMenu.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/EngineSetup.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Show.h"
#include "game/flow/SurfingPlay.h"

namespace game {

bool PauseMenu::somethingToPause() {
    const SurfingPlay* play = SurfingPlay::Instance.get();
    return play && (play->IsGameStart || play->countingDown());
}

void PauseMenu::onCreate() {
    engine::Ref<PauseMenu> self = ref<PauseMenu>();
    engine().setPauseHandler([self](bool pause) {
        if (PauseMenu* menu = self.get()) pause ? menu->pause() : menu->resume();
    });
}

void PauseMenu::onDestroy() { engine().setPauseHandler({}); }

void PauseMenu::onFirstActive() {
    setShown(Card, false);
    setShown(PauseButton, false);
}

void PauseMenu::onFrame() {
    const engine::UiSystem& ui = engine::ui(engine());
    if (ui.keyWentDown("escape") || ui.keyWentDown("p")) {
        if (engine().paused())
            resume();
        else
            pause();
    }
}

void PauseMenu::onAfterFrame() {
    // After the surfers' own after-frame steps, where a race ends at the finish line: the
    // result card is never drawn with the button over it.
    setShown(PauseButton, !engine().paused() && somethingToPause());
}

void PauseMenu::pause() {
    // On the start and result screens nothing runs that a pause would hold.
    if (engine().paused() || !somethingToPause()) return;
    setShown(PauseButton, false);
    setShown(Card, true);
    engine().setPaused(true);
}

void PauseMenu::resume() {
    if (!engine().paused()) return;
    setShown(Card, false);
    engine().setPaused(false);
}

void PauseMenu::restart() {
    resume();
    if (SurfingPlay* play = SurfingPlay::Instance.get()) play->restartLevel();
}

void PauseMenu::registerType(engine::TypeRegistry& types) {
    types.component<PauseMenu>(kTypeName)
        .field("PauseButton", &PauseMenu::PauseButton)
        .field("Card", &PauseMenu::Card)
        .operation("pause", &PauseMenu::pause)
        .operation("resume", &PauseMenu::resume)
        .operation("restart", &PauseMenu::restart);
}

}  // namespace game
