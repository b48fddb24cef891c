/*
 * Drives the popup's own web view through two page loads and a step back, then asks for another
 * step after closing. Each load is pumped here by hand, so a page has settled before the next
 * action looks at the history.
 */
#include "main/HomeTourWebBack.h"

#include <string>

#include "app/WebContentPopup.h"
#include "main/HomeTourLine.h"
#include "port/web/WebView.h"
#include "ui/Button.h"

namespace {

// Loads a page of the web folder and waits for it (a few pumps: the folder's pages are local).
bool webBackLoad(ql::WebView& view, const std::string& page) {
    if (!view.loadUrl(ql::WebView::webFolder() + page)) {
        return false;
    }
    // Bounded, so a page that never finishes counts as not loaded instead of hanging the walk.
    for (int i = 0; i < 50 && view.isLoading(); ++i) {
        view.pump();
    }
    return !view.isLoading() && view.loadsFailed() == 0;
}

// Keeps what follows the last slash: "web/help.html" gives "help.html", and a string without a
// slash comes back whole.
std::string webBackPageName(const std::string& url) {
    const size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

} // namespace

void runHomeTourWebBack(double seconds) {
    ql::WebContentPopup popup(ql::web_content::kPopupKind, {0});
    ql::WebView& view = *popup.webPanel();
    ql::Button back;
    int loaded = 0;
    loaded += webBackLoad(view, "/help.html") ? 1 : 0;
    loaded += webBackLoad(view, "/account_parked.html") ? 1 : 0;
    const bool couldGoBack = popup.canGoBack();
    popup.onBackButton(back);
    for (int i = 0; i < 50 && view.isLoading(); ++i) {
        view.pump();
    }
    const std::string shown = webBackPageName(view.url());
    const bool atFirst = !popup.canGoBack();
    // Puts a page behind the current one again, so the refusal after close() comes from closing
    // and not from an empty history.
    webBackLoad(view, "/account_parked.html");
    popup.close();
    const bool afterClose = popup.goBack();
    printHomeTourLine(seconds, "web content back: %d of 2 pages shown, back %s, %d step(s) to %s, %s at the first page, %s once closed",
                      loaded, couldGoBack ? "offered" : "not offered", popup.backSteps, shown.c_str(),
                      atFirst ? "no step" : "a step", afterClose ? "a step" : "none");
}
