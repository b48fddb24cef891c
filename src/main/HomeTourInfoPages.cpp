/*
 * Opens the info pages popup, presses its buttons and prints the page seen after each, the help
 * link and the tip; a second step prints how often the home's screen name was reported. The
 * manager owns the popup and the step works through a borrowed pointer. The page texts are copies
 * taken between presses, and everything asked of the popup about help and tip is read before it is
 * closed.
 */
#include "main/HomeTourInfoPages.h"

#include <memory>
#include <string>

#include "app/AccountInfo.h"
#include "app/EventTracker.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/InfoPagesPopup.h"
#include "main/HomeTourLine.h"
#include "ui/DisplayObject.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"
#include "ui/TextBubble.h"
#include "ui/TransientPopup.h"

namespace {

// The pages the popup shows, as "page N" per visible page view.
std::string infoPagesShown(const ql::InfoPagesPopup& popup) {
    // Goes through every page instead of stopping at the first visible one, so two pages left
    // visible at once show up as "0+2".
    std::string shown;
    for (int i = 0; i < ql::InfoPagesPopup::kPageCount; ++i) {
        const ql::Sprite* view = popup.pageView(i);
        if (view != nullptr && view->isVisible()) {
            shown += (shown.empty() ? "" : "+") + std::to_string(i);
        }
    }
    return shown.empty() ? "none" : shown;
}

} // namespace

void runHomeTourInfoPages(double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    if (popups == nullptr) {
        printHomeTourLine(seconds, "info pages: no popup manager");
        return;
    }
    auto made = std::make_unique<ql::InfoPagesPopup>(ql::String("info_pages"));
    // Taken before the move below; from then on the manager owns the popup.
    ql::InfoPagesPopup* pages = made.get();
    if (!popups->showPopup(std::move(made), true)) {
        printHomeTourLine(seconds, "info pages not opened");
        return;
    }
    const std::string first = infoPagesShown(*pages);
    // Pressed while on the first page, so this tries the step back past the start; the next press
    // then tries the step forward from wherever that led.
    pages->press(ql::InfoPagesPopup::kPreviousButton);
    const std::string back = infoPagesShown(*pages);
    pages->press(ql::InfoPagesPopup::kNextButton);
    const std::string forward = infoPagesShown(*pages);
    pages->press(ql::InfoPagesPopup::kHelpButton);
    pages->press(ql::InfoPagesPopup::kTipButton);
    const ql::TransientPopup* tip = pages->lastTip();
    std::string tipText = "none";
    // A tip that is missing or isn't a text bubble stays as the plain word none. A bubble's text
    // is put in quotes, so an empty one prints as "" and can be told apart.
    if (tip != nullptr) {
        if (const ql::TextBubble* bubble = dynamic_cast<const ql::TextBubble*>(tip)) {
            tipText = std::string("\"") + (bubble->textField() != nullptr ? bubble->textField()->getText().c_str() : "")
                      + "\"";
        }
    }
    // Asking and opening are read separately: the button can be pressed without a page being
    // opened.
    const int helpAsked = pages->helpRequests();
    const bool helpOpened = pages->helpOpened();
    const ql::AccountInfo* info = ql::AccountInfo::get();
    // The link is built again here from the account settings and the popup's help text, for
    // printing only. It stays empty unless the help page opened and the settings exist.
    const std::string helpLink =
        helpOpened && info != nullptr
            ? ql::buildHelpLink(info->settings.helpLinkTemplate, ql::InfoPagesPopup::kHelpMode, pages->helpText()).c_str()
            : "";
    pages->close();
    // Either state will do, since close() may only start the closing.
    const bool closed = pages->isClosing() || pages->isClosed();
    printHomeTourLine(seconds,
                      "info pages: showing page %s, previous shows page %s, next shows page %s; help page asked %d "
                      "time(s), opened %s%s; tip %s; closed %s",
                      first.c_str(), back.c_str(), forward.c_str(), helpAsked, helpOpened ? "yes: " : "no",
                      helpLink.c_str(),
                      tipText.c_str(), closed ? "yes" : "no");
}

// Only reads: the reports were counted when the home was entered, and nothing is sent here.
void runHomeTourScreenReport(double seconds) {
    const ql::HomeMode* home = ql::runningHomeMode();
    const ql::HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    const ql::EventTracker* tracker = ql::getEventTracker();
    if (holder == nullptr || tracker == nullptr) {
        // When both are missing, the home controller is the one named.
        printHomeTourLine(seconds, "screen report: no %s", holder == nullptr ? "home controller" : "event tracker");
        return;
    }
    printHomeTourLine(seconds, "screen report: \"%s\" reported %d time(s) on entering, to the %s tracker",
                      ql::event_tracker::kHomeScreenName, holder->screenReportsSent,
                      tracker->isActive() ? "active" : "inactive (tracking off)");
}
