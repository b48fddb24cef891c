/*
 * Walks one web page through a scripted visit spread over many frames. open() hands the screen's
 * size to the web panel, creates the popup and starts step 1. frame() then polls until the page is
 * up or its time has run out, acts on it and moves to step 2, the neighbouring page, and from
 * there to step 4, which closed() reports as done. The step number doubles as the number of page
 * loads to wait for.
 */
#include "main/ClientWebPopup.h"

#include <cstdio>

#include "app/WebPanel.h"
#include "render/ScreenMetrics.h"
#include "ui/PopupManager.h"

namespace {
constexpr double kClientWebPopupTimeout = 4.0; // seconds a page may take before the run moves on

void clientWebPopupLine(double t, const char* text) {
    std::printf("[%7.3f] web popup: %s\n", t, text);
    std::fflush(stdout);
}
} // namespace

ClientWebPopupRun::ClientWebPopupRun() = default;

ClientWebPopupRun::~ClientWebPopupRun() {
    // The layer was given a plain pointer, so the popup leaves its parent before it is freed.
    if (popup_ != nullptr) {
        popup_->removeFromParent();
    }
}

void ClientWebPopupRun::open(const std::string& url, int screenWidth, int screenHeight, double t) {
    const ql::SafeAreaInsets safe = ql::safeAreaInsets();
    ql::WebPanelScreen screen;
    screen.width = static_cast<float>(screenWidth);
    screen.height = static_cast<float>(screenHeight);
    screen.left = static_cast<float>(safe.left);
    screen.right = static_cast<float>(safe.right);
    screen.top = static_cast<float>(safe.top);
    screen.bottom = static_cast<float>(safe.bottom);
    screen.scale = 1.0f;
    ql::setWebPanelScreen(screen);
    popup_ = std::make_unique<ql::WebPopup>(ql::String(), ql::String(), ql::String(), ql::String(url.c_str()));
    // Without a popup manager the popup has no parent, but frame() still steps it directly.
    if (ql::PopupManager* popups = ql::PopupManager::findInstance()) {
        popups->layer(ql::PopupManager::kLayerCount - 1).addChild(popup_.get());
    }
    step_ = 1;
    stepStart_ = t;
    std::printf("[%7.3f] web popup: %s opened (opened notice %s)\n", t, url.c_str(),
                popup_->openedNoticeSent ? "sent" : "not sent");
    std::fflush(stdout);
}

void ClientWebPopupRun::frame(float dt, double t) {
    if (popup_ == nullptr || step_ == 0 || closed()) {
        return;
    }
    popup_->step(dt);
    ql::OwnWebPanel& panel = *popup_->panel();
    ql::WebView& view = *panel.webView;
    // Failed loads count too: step 1 waits for a total of 1 and step 2 for 2, so the first page's
    // load alone cannot pass for the second's.
    const bool shown = view.isVisible() && !panel.loading && view.loadsCompleted() + view.loadsFailed() >= step_;
    // A page opened at t = 10 and never shown is reported at the first frame with t of 14 or more,
    // and the run goes on.
    if (!shown && t - stepStart_ < kClientWebPopupTimeout) {
        return;
    }
    char line[512];
    std::snprintf(line, sizeof line, "%s %s%s, %zu bytes, at %.0f,%.0f size %.0f x %.0f", view.url().c_str(),
                  shown ? "shown" : "not shown", panel.isVisible() ? "" : " (under another popup)", view.pageText().size(), view.x(), view.y(), view.width(),
                  view.height());
    clientWebPopupLine(t, line);
    stepStart_ = t;
    if (step_ == 1) {
        // The player taps the page's links: its command, then a link of another site.
        view.followLink("qlweb://music/off", ql::WebView::LinkTarget::kMainFrame);
        view.followLink("https://elsewhere.invalid/", ql::WebView::LinkTarget::kMainFrame);
        std::snprintf(line, sizeof line, "music lowered %d, %d outside link(s) handed to the game, %d command(s) ignored",
                      panel.musicLowered, panel.outsideLinks, panel.ignoredCommands);
        clientWebPopupLine(t, line);
        popup_->showRelative(ql::String("help.html"));
        step_ = 2;
    } else {
        panel.hideWebView();
        // The panel belongs to the popup, so its count is read before the reset below.
        std::snprintf(line, sizeof line, "closed, music lowered %d", panel.musicLowered);
        clientWebPopupLine(t, line);
        popup_->removeFromParent();
        popup_.reset();
        step_ = 4;
    }
}
