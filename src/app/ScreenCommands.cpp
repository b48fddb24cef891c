/*
 * Hands a button's command to the home and closes the screen whatever the outcome, so a refusal
 * shows only in the return value and the debug log.
 */
#include "app/ScreenCommands.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/Log.h"
#include "home/Command.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"

namespace ql {

bool confirmHomeCommand(Panel& panel, std::unique_ptr<Command> command, HomeMode* home) {
    HomeMode* target = home != nullptr ? home : runningHomeMode();
    // The command is moved only when both it and a home exist. A null command is logged as
    // refused.
    const bool queued = target != nullptr && command != nullptr && target->addCommand(std::move(command));
    if (!queued) {
        debugLog(target == nullptr ? "confirmation: no home for the command" : "confirmation: command refused");
    }
    if (PopupManager* popups = getPopupManager()) {
        popups->refreshTopPopupOnly();
    }
    panel.close();
    return queued;
}

} // namespace ql
