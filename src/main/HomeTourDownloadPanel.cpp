/*
 * Runs a web panel through loading, showing, a share link, an outside link and a swipe, and prints
 * what it counted. The panel follows a temporary shape on the main stage and is driven here by its
 * own update calls, not by the game's frames. The panel screen setting is global, so it is saved,
 * replaced with the stage's measures and put back at the end. The home screen is looked up
 * separately to read the action the swipe left there.
 */
#include "main/HomeTourDownloadPanel.h"

#include <string>

#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/ModeManager.h"
#include "app/WebPanel.h"
#include "main/HomeTourLine.h"
#include "port/web/WebView.h"
#include "ui/Stage.h"

namespace {

// Walks from the running game to its home screen and gives null as soon as a link is missing. The
// cast is unchecked and relies on the manager's home mode being a HomeMode.
const ql::HomeScreen* currentHomeScreen() {
    ql::GameInstance* game = ql::GameInstance::current();
    ql::ModeManager* modes = game != nullptr ? game->modeManager() : nullptr;
    const auto* home = modes != nullptr ? static_cast<const ql::HomeMode*>(modes->currentHomeMode()) : nullptr;
    const ql::HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    return holder != nullptr ? holder->homeScreen.get() : nullptr;
}

} // namespace

void runHomeTourDownloadPanel(double seconds) {
    ql::Stage* stage = ql::mainStage();
    if (stage == nullptr) {
        printHomeTourLine(seconds, "download panel: no stage");
        return;
    }
    const ql::WebPanelScreen screenBefore = ql::webPanelScreen();
    ql::WebPanelScreen screen;
    screen.scale = stage->scale();
    screen.left = stage->insetLeft();
    screen.right = stage->insetRight();
    screen.top = stage->insetTop();
    screen.bottom = stage->insetBottom();
    // Usable size is in stage units and is scaled, while the insets are added as they are: 500
    // units at scale 2 with insets of 10 and 10 give 1020.
    screen.width = stage->usableWidth() * screen.scale + screen.left + screen.right;
    screen.height = stage->usableHeight() * screen.scale + screen.top + screen.bottom;
    ql::setWebPanelScreen(screen);

    // Lives on this function's stack, so it must leave the stage before the function returns.
    ql::Shape anchor;
    ql::ShapeItem box;
    box.rect = {0, 0, 240, 160};
    anchor.setItems({box});
    anchor.setPosition(20, 20);
    stage->root().addChild(&anchor);
    // The results are declared outside the panel's block because they are printed after the panel
    // is gone.
    bool loaded = false;
    bool shown = false;
    bool covered = false;
    bool reported = false;
    int shared = 0;
    int outside = 0;
    bool swiped = false;
    int homeAction = -1;
    std::string homeActionText;
    {
        ql::SharedWebPanel panel(&anchor);
        // A page of the bundle's web folder: the only local pages a panel loads.
        const std::string page = ql::WebView::webFolder() + "/help.html";
        panel.loadPage(ql::String(page.c_str()));
        // Waits for at most 40 updates of 0.05, or 2 seconds of panel time, and stops early once
        // the page shows.
        for (int frame = 0; frame < 40 && !shown; ++frame) {
            panel.update(0.05f);
            // A completed load alone is not enough: the panel must also have left its loading
            // state.
            loaded = panel.webView->loadsCompleted() > 0 && !panel.loading;
            shown = loaded && panel.webView->isVisible();
        }
        // A popup of the walk above the panel keeps the view hidden.
        covered = !panel.isVisible();
        reported = panel.firstFinishReports > 0;
        // The player taps the page's share button, then a link to another site.
        panel.webView->followLink("qlweb://share?text=Come%20and%20play", ql::WebView::LinkTarget::kMainFrame);
        panel.webView->followLink("https://elsewhere.invalid/", ql::WebView::LinkTarget::kMainFrame);
        shared = panel.pageOwner.sharedTexts;
        outside = panel.outsideLinks;
        // A right swipe across the page (the view's report: the page may sit under the walk's popup) asks
        // the home screen for its open action.
        panel.swipedRight();
        // Exactly one swipe must have been counted; a second report would read as not heard.
        swiped = panel.swipesHome == 1;
        if (const ql::HomeScreen* home = currentHomeScreen()) {
            homeAction = home->lastOpenAction;
            // Copied into a string of its own, so the print does not depend on the home screen's
            // text staying unchanged.
            homeActionText = home->lastOpenText.c_str();
        }
    }
    // Comes after the block's end, so the panel is destroyed while its anchor is still on the
    // stage.
    stage->root().removeChild(&anchor);
    ql::setWebPanelScreen(screenBefore);
    printHomeTourLine(seconds,
                      "download panel: the help page loaded %s, shown %s%s, first page reported %s, %d text(s) shared, %d outside "
                      "link(s) handed to the game, shared view kept %s, a right swipe %s (home screen action %d '%s')",
                      loaded ? "yes" : "no", shown ? "yes" : "no", covered ? " (under a popup)" : "", reported ? "yes" : "no", shared, outside,
                      ql::hasSharedDownloadWebView() ? "yes" : "no", swiped ? "heard" : "not heard", homeAction,
                      homeActionText.c_str());
}
