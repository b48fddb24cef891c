#pragma once

#include <functional>
#include <memory>

#include "app/NQLIDManager.h"
#include "core/String.h"

// The account service as web pages inside the game: the connection's window frames one WebAccountPage;
// the page asks the game for things by bridge addresses (WebAccountPage::handleCommand) and the game
// answers through the script functions the page named. Main thread only.

namespace ql {

class IHttpTransport;
class WebAccountPage;
class WebQLIDManager;

// The window around the account page. Each frame it decides whether the page is on screen: shown 0.2 s
// after a load ended without failure, hidden again when the page failed or a new load has run for more
// than 2 s; while the page is neither shown nor failed the loading indicator is up, while it failed the
// failure view.
class WebAccountWindow {
public:
    static constexpr float kShowDelay = 0.2f;
    static constexpr float kHideAfterLoading = 2.0f;
    // The window slides up into its frame when opened and back down below it when closed.
    static constexpr float kOpenSeconds = 0.3f;
    static constexpr float kCloseSeconds = 0.3f;

    WebAccountWindow(WebQLIDManager* owner, int x, int y, int width, int height,
                     std::unique_ptr<IHttpTransport> transport = nullptr);
    ~WebAccountWindow();
    WebAccountWindow(const WebAccountWindow&) = delete;
    WebAccountWindow& operator=(const WebAccountWindow&) = delete;

    WebAccountPage& page() { return *page_; }
    void open();
    void close();
    bool isOpen() const { return open_; }
    // The frame step (dt in seconds): the page's load completes here.
    void update(float dt);
    bool loadingIndicatorShown() const { return open_ && page_shownState() == 0; }
    bool failureViewShown() const { return open_ && page_shownState() == 1; }
    bool backControlShown() const { return backShown_; }
    // While opening or closing the window (and the page with it) is moved down by offsetY pixels:
    // the frame's bottom edge (y + height) at the start of an opening and at the end of a closing.
    bool isSliding() const { return motion_ != Motion::kNone; }
    float offsetY() const;

private:
    // 0: neither shown nor failed, 1: failed, 2: shown.
    int page_shownState() const;
    void showPage();
    void hidePage();
    float slideDistance() const;

    enum class Motion { kNone, kOpening, kClosing };
    std::unique_ptr<WebAccountPage> page_;
    Motion motion_ = Motion::kNone;
    // 0: in its frame, 1: slid out below it.
    float slide_ = 1.0f;
    bool open_ = false;
    bool backShown_ = false;
    float sinceLoadEnded_ = 0.0f;
};

class WebQLIDManager final : public NQLIDManager {
public:
    // The page the account page waits on while the window is closed: a page of the bundle's web folder.
    static constexpr const char* kParkedPage = "account_parked.html";
    static String parkedAddress();
    // The texts the page's callbacks get.
    static constexpr const char* kBoundReply = "bound";
    static constexpr const char* kBindFailedError = "bind_failed";
    static constexpr const char* kAlreadyBoundError = "already_bound";
    static constexpr const char* kReloadedReply = "reloaded";

    explicit WebQLIDManager(QLIDManager* manager);
    ~WebQLIDManager() override;

    void setup() override {}
    bool isAvailable() override { return true; }
    void presentWindow(const String& view) override;
    void closeAllWindows(bool flag = false) override;
    bool isWindowOpen() override;
    void preload() override;
    void accountBoundWithToken(const String& qlidToken) override;
    void accountBindingFailed() override;
    void accountAlreadyBound() override;
    void accountsReloaded() override;
    // The native calls a web connection does not have: nothing.
    void presentInviteToPlay(const String&, const String&) override {}
    void presentPublicProfile(const String&) override {}
    void presentChat(const String&) override {}
    void loadChat(const String&) override {}
    void setOnline(bool) override {}
    void acquireGuestAccount() override {}
    void requestProfileInfo() override {}
    void reportProfileName(const String&, const String&) override {}
    void reportProfileImageUrl(const String&, const String&) override {}
    void createFriendRequest(const String&) override {}
    void requestConnectedGames() override {}
    void claimShopItem(const String&) override {}
    void completeClaimShopItem(const String&) override {}
    void showErrorPopup(const String&) override {}
    void requestImageDataForAvatarString(const String&) override {}
    void handleNotification(const String&) override {}
    void setNotificationsAllowed(bool) override {}
    String versionString() override { return String("web"); }

    // The frame step of the window (dt in seconds); nothing before the window exists.
    void update(float dt);
    WebAccountWindow* window() { return window_.get(); }
    // The rectangle (pixels) the window is made with, and the transport its page loads through (tests).
    void setFrame(int x, int y, int width, int height);
    void setTransportFactory(std::function<std::unique_ptr<IHttpTransport>()> factory) { transports_ = std::move(factory); }
    // The account address of the manager's settings (WebAccountPage::kAccountUrlKey).
    String accountAddress() const;

private:
    WebAccountWindow& ensureWindow();
    std::unique_ptr<WebAccountWindow> window_;
    std::function<std::unique_ptr<IHttpTransport>()> transports_;
    int frameX_ = 0, frameY_ = 0, frameWidth_ = 640, frameHeight_ = 960;
};

} // namespace ql
