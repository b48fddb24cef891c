/*
 * Opens the question that removes the home's current target, presses ok and reports how many
 * commands that queued. The entry point defers this through the main task queue until the running
 * home has no pending commands, or does it at once when there is no queue.
 */
#include "main/HomeTourRemoveTarget.h"

#include <cstdio>
#include <memory>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/ModelPopupLinks.h"
#include "core/Task.h"
#include "data/GameData.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace {

void removeTargetNow(double requestedAt) {
    // Looked up afresh, because this may run in a later frame, when the home that asked may be
    // gone.
    ql::HomeMode* home = ql::runningHomeMode();
    if (home == nullptr) {
        std::printf("home popups: remove target: the home has gone\n");
        std::fflush(stdout);
        return;
    }
    // Read before the popup opens and is answered, so the printed name is the target being asked
    // about.
    const ql::GameData* target = ql::currentTargetRow(*home);
    ql::RemoveTargetPopup* popup = ql::showCommand565Popup(*home);
    if (popup == nullptr) {
        std::printf("home popups: remove target: no target to remove\n");
        std::fflush(stdout);
        return;
    }
    const ql::TextField* message = popup->messageField();
    std::printf("home popups: remove target question of %s (asked at %.3f s): \"%s\", %s\n",
                target != nullptr ? target->getNameString().c_str() : "none", requestedAt,
                message != nullptr ? message->getText().c_str() : "",
                popup->modelLink().isLinked() ? "following the home" : "not following the home");
    // Taken just before the press, so the difference below counts only what the press queued: 3
    // before and 4 after prints 1.
    const size_t before = home->pendingCount();
    if (popup->okButton() != nullptr) {
        popup->onButtonPressed(*popup->okButton());
    }
    // A popup that is still closing counts as closed.
    std::printf("home popups: remove target ok: %d command(s) queued, the question %s\n",
                static_cast<int>(home->pendingCount() - before),
                popup->isClosed() || popup->isClosing() ? "closed" : "still open");
    std::fflush(stdout);
}

} // namespace

void tourRemoveTarget(ql::HomeMode& home, double seconds) {
    (void)home;
    // The question names the target the home has once the commands queued before it (another target
    // chosen) have run; a removal asked before would name a target that is no longer the current one.
    ql::MainTaskQueue* queue = ql::mainTaskQueue();
    if (queue == nullptr) {
        removeTargetNow(seconds);
        return;
    }
    queue->pushDeferred(
        [] {
            // A home that has gone also counts as ready; the task then runs and prints that,
            // instead of waiting for a queue nobody empties.
            const ql::HomeMode* running = ql::runningHomeMode();
            return running == nullptr || running->pendingCount() == 0;
        },
        std::make_shared<ql::Task>([seconds] { removeTargetNow(seconds); }));
}
