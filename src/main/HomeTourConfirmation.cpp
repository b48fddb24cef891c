/*
 * Opens a question popup and confirms it with an empty home command, then prints whether the
 * command was accepted and how the popup reacted. The pending count is compared across the call,
 * so the print shows the queue's own growth beside the returned result.
 */
#include "main/HomeTourConfirmation.h"

#include <memory>

#include "app/HomeMode.h"
#include "app/ScreenCommands.h"
#include "home/HomeCommands.h"
#include "main/HomeTourLine.h"
#include "main/HomeTourPopup.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"

void runHomeTourConfirmation(ql::HomeMode& home, double seconds) {
    ql::Popup* popup = openHomeTourPopup(
        std::make_unique<ql::Popup>(ql::popup_parts::kQuestionKind, ql::String(ql::popup_parts::kQuestionExport)));
    if (popup == nullptr) {
        printHomeTourLine(seconds, "confirmation: popup not opened");
        return;
    }
    // Must be read before the confirmation, which may add to the count.
    const size_t before = home.pendingCount();
    const bool queued = ql::confirmHomeCommand(*popup, std::make_unique<ql::EmptyCommand>(), &home);
    printHomeTourLine(seconds, "confirmation: command %s (%zu more pending), popup %s", queued ? "queued" : "refused",
                      home.pendingCount() - before, popup->isClosing() || popup->isClosed() ? "closing" : "open");
}
