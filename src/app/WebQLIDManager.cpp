/*
 * Runs the account page in a sliding window and passes the game's answers to the page's script.
 * The manager makes the window on first need and keeps it until its own end, so closing parks the
 * page on a bundle page instead of destroying it. Opening and closing set a direction; the frame
 * step then pumps the view, moves the slide and decides whether the page is visible. The view
 * animates its frame by itself while slide_ follows the same move, so both must be given the same
 * distance and time.
 */
#include "app/WebQLIDManager.h"

#include <filesystem>
#include <system_error>

#include "app/QLIDManager.h"
#include "app/WebAccountPage.h"
#include "core/Log.h"
#include "port/http/HttpTransport.h"
#include "port/web/WebView.h"

namespace ql {

namespace {
// Frame steps that add up to the slide's time end it, whatever the rounding of their sum.
constexpr float kSlideSnap = 1e-4f;
} // namespace

WebAccountWindow::WebAccountWindow(WebQLIDManager* owner, int x, int y, int width, int height,
                                   std::unique_ptr<IHttpTransport> transport)
    : page_(std::make_unique<WebAccountPage>(owner, x, y, width, height, std::move(transport))) {}

// Defined here because the header only forward-declares WebAccountPage, and the unique_ptr needs
// the complete type to delete it.
WebAccountWindow::~WebAccountWindow() = default;

void WebAccountWindow::open() {
    open_ = true;
    sinceLoadEnded_ = 0.0f;
    // A window still closing turns round from where it is.
    motion_ = slide_ > 0.0f ? Motion::kOpening : Motion::kNone;
    // The time given is the share of the slide still to go: reopened at slide_ 0.5, the view
    // starts half the distance down and gets 0.5 * 0.3 = 0.15 s, just what update needs to bring
    // slide_ to 0.
    if (page_->shown && page_->webView() != nullptr) {
        // Also stops a slide-out that would hide the view.
        page_->webView()->animateFrame(false, static_cast<float>(page_->frameX),
                                       static_cast<float>(page_->frameY) + offsetY(), static_cast<float>(page_->frameX),
                                       static_cast<float>(page_->frameY), static_cast<float>(page_->frameWidth),
                                       static_cast<float>(page_->frameHeight), slide_ * kOpenSeconds);
    }
}

void WebAccountWindow::close() {
    open_ = false;
    if (!page_->shown || page_->webView() == nullptr) {
        // Nothing on screen to move: the window is out at once.
        hidePage();
        motion_ = Motion::kNone;
        slide_ = 1.0f;
        return;
    }
    // The page stays shown while it moves; update hides it once slide_ reaches 1. Closed at slide_
    // 0.4, it has 0.6 * 0.3 = 0.18 s left.
    motion_ = Motion::kClosing;
    WebAccountPage& page = *page_;
    page.webView()->animateFrame(true, static_cast<float>(page.frameX), static_cast<float>(page.frameY) + offsetY(),
                                 static_cast<float>(page.frameX), static_cast<float>(page.frameY) + slideDistance(),
                                 static_cast<float>(page.frameWidth), static_cast<float>(page.frameHeight),
                                 (1.0f - slide_) * kCloseSeconds);
}

// A frame at y 100 with height 860 moves by 960 and so ends at y 1060, below its own bottom edge
// at 960.
float WebAccountWindow::slideDistance() const { return static_cast<float>(page_->frameY + page_->frameHeight); }

float WebAccountWindow::offsetY() const { return slide_ * slideDistance(); }

// Failure is tested first, so a failed page counts as failed even before update has hidden it.
int WebAccountWindow::page_shownState() const {
    if (page_->failed) {
        return 1;
    }
    return page_->shown ? 2 : 0;
}

void WebAccountWindow::showPage() {
    WebAccountPage& page = *page_;
    if (page.webView() != nullptr) {
        const float x = static_cast<float>(page.frameX);
        const float y = static_cast<float>(page.frameY);
        page.webView()->show(x, y + offsetY(), static_cast<float>(page.frameWidth), static_cast<float>(page.frameHeight),
                             1.0f);
        if (motion_ == Motion::kOpening) {
            // Shown while the window still slides in: the page rides along for the rest of the way.
            page.webView()->animateFrame(false, x, y + offsetY(), x, y, static_cast<float>(page.frameWidth),
                                         static_cast<float>(page.frameHeight), slide_ * kOpenSeconds);
        }
    }
    // Set even without a view, otherwise update would come back here on each frame.
    page.shown = true;
}

void WebAccountWindow::hidePage() {
    if (page_->webView() != nullptr) {
        page_->webView()->hide();
    }
    page_->shown = false;
}

void WebAccountWindow::update(float dt) {
    WebAccountPage& page = *page_;
    // The view goes first because a load can end in here; the timers and the visibility test below
    // then work with this frame's state.
    if (page.webView() != nullptr) {
        page.webView()->advanceTime(dt);
        page.webView()->pump();
    }
    if (page.loading) {
        page.loadingTime += dt;
        sinceLoadEnded_ = 0.0f;
    } else {
        sinceLoadEnded_ += dt;
    }
    const float step = dt > 0.0f ? dt : 0.0f;
    if (motion_ == Motion::kOpening) {
        slide_ -= step / kOpenSeconds;
        if (slide_ <= kSlideSnap) {
            slide_ = 0.0f;
            motion_ = Motion::kNone;
        }
    } else if (motion_ == Motion::kClosing) {
        slide_ += step / kCloseSeconds;
        if (slide_ >= 1.0f - kSlideSnap) {
            // The view hid itself at the end of its move.
            slide_ = 1.0f;
            motion_ = Motion::kNone;
            hidePage();
        }
    }
    // Once closed, visibility is left to the slide: the parked page's load cannot hide the page
    // halfway or bring it back. A preloaded page stays hidden for the same reason.
    if (!open_) {
        backShown_ = false;
        return;
    }
    // The old page stays up during a short load: one of 1.5 s replaces it in place, one of 3 s
    // hides it after 2 s and shows the new page 0.2 s after the end.
    if (page.failed || (page.loading && page.loadingTime > kHideAfterLoading)) {
        if (page.shown) {
            hidePage();
        }
    } else if (!page.loading && !page.shown && sinceLoadEnded_ >= kShowDelay) {
        showPage();
    }
    backShown_ = page.backEnabled && page.shown && page.webView() != nullptr && page.webView()->canGoBack();
}

WebQLIDManager::WebQLIDManager(QLIDManager* owner) : NQLIDManager(owner) {}

// The page was given this manager as its owner, so the window goes while the manager's other
// members still exist.
WebQLIDManager::~WebQLIDManager() { window_.reset(); }

// Read when the window is made; a window that already exists keeps its rectangle.
void WebQLIDManager::setFrame(int x, int y, int width, int height) {
    frameX_ = x;
    frameY_ = y;
    frameWidth_ = width;
    frameHeight_ = height;
}

String WebQLIDManager::accountAddress() const {
    if (manager == nullptr) {
        return String();
    }
    const auto it = manager->settingStrings.find(WebAccountPage::kAccountUrlKey);
    if (it == manager->settingStrings.end()) {
        debugLog("account pages: no account address in the settings");
        return String();
    }
    return it->second;
}

// Gives an absolute file path, or the empty text when there is no web folder or its path cannot be
// resolved.
String WebQLIDManager::parkedAddress() {
    if (WebView::webFolder().empty()) {
        return String();
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(WebView::webFolder(), error);
    if (error) {
        return String();
    }
    return String((folder / kParkedPage).string().c_str());
}

WebAccountWindow& WebQLIDManager::ensureWindow() {
    if (window_ == nullptr) {
        window_ = std::make_unique<WebAccountWindow>(this, frameX_, frameY_, frameWidth_, frameHeight_,
                                                     transports_ ? transports_() : nullptr);
    }
    return *window_;
}

void WebQLIDManager::presentWindow(const String& view) {
    WebAccountWindow& window = ensureWindow();
    // The load comes before open, and the owner is told last, when windowOpen is already set.
    window.page().load(accountAddress(), view);
    window.open();
    windowOpen = true;
    if (manager != nullptr) {
        manager->onWindowOpened();
    }
}

void WebQLIDManager::closeAllWindows(bool /*flag*/) {
    if (window_ == nullptr) {
        return;
    }
    // Closing first clears open_ before the parked page starts to load, so update does not judge
    // the outgoing page by that load.
    window_->close();
    window_->page().load(parkedAddress(), String());
    windowOpen = false;
    if (manager != nullptr) {
        manager->onWindowDismissed();
    }
}

bool WebQLIDManager::isWindowOpen() { return window_ != nullptr && window_->isOpen(); }

// Makes the window if needed but does not open it, so the page loads out of sight.
void WebQLIDManager::preload() { ensureWindow().page().load(accountAddress(), String()); }

void WebQLIDManager::accountBoundWithToken(const String& /*qlidToken*/) {
    // Without a window there is no page to answer, and the reply is dropped; the other replies
    // below do the same.
    if (window_ != nullptr) {
        // The page knows the token already: it gets only the word that the bind went through.
        window_->page().callWithString(window_->page().callbackName, String(kBoundReply));
    }
}

void WebQLIDManager::accountBindingFailed() {
    if (window_ != nullptr) {
        window_->page().callWithText(window_->page().callbackName, String(kBindFailedError));
    }
}

void WebQLIDManager::accountAlreadyBound() {
    if (window_ != nullptr) {
        window_->page().callWithText(window_->page().callbackName, String(kAlreadyBoundError));
    }
}

void WebQLIDManager::accountsReloaded() {
    if (window_ != nullptr) {
        window_->page().callWithText(window_->page().reloadCallbackName, String(kReloadedReply));
    }
}

void WebQLIDManager::update(float dt) {
    if (window_ != nullptr) {
        window_->update(dt);
    }
}

} // namespace ql
