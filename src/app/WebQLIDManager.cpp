#include "app/WebQLIDManager.h"

#include <filesystem>
#include <system_error>

#include "app/QLIDManager.h"
#include "app/WebAccountPage.h"
#include "core/Log.h"
#include "port/http/HttpTransport.h"
#include "port/web/WebView.h"

namespace ql {

WebAccountWindow::WebAccountWindow(WebQLIDManager* owner, int x, int y, int width, int height,
                                   std::unique_ptr<IHttpTransport> transport)
    : page_(std::make_unique<WebAccountPage>(owner, x, y, width, height, std::move(transport))) {}

WebAccountWindow::~WebAccountWindow() = default;

void WebAccountWindow::open() {
    open_ = true;
    sinceLoadEnded_ = 0.0f;
}

void WebAccountWindow::close() {
    open_ = false;
    hidePage();
}

int WebAccountWindow::page_shownState() const {
    if (page_->failed) {
        return 1;
    }
    return page_->shown ? 2 : 0;
}

void WebAccountWindow::showPage() {
    WebAccountPage& page = *page_;
    if (page.webView() != nullptr) {
        page.webView()->show(static_cast<float>(page.frameX), static_cast<float>(page.frameY),
                             static_cast<float>(page.frameWidth), static_cast<float>(page.frameHeight), 1.0f);
    }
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
    if (!open_) {
        backShown_ = false;
        return;
    }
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

WebQLIDManager::~WebQLIDManager() { window_.reset(); }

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
    window_->close();
    window_->page().load(parkedAddress(), String());
    windowOpen = false;
    if (manager != nullptr) {
        manager->onWindowDismissed();
    }
}

bool WebQLIDManager::isWindowOpen() { return window_ != nullptr && window_->isOpen(); }

void WebQLIDManager::preload() { ensureWindow().page().load(accountAddress(), String()); }

void WebQLIDManager::accountBoundWithToken(const String& /*qlidToken*/) {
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
