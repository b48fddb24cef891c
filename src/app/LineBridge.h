#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "app/AccountBridge.h"
#include "app/LineKitCalls.h"
#include "ui/Popup.h"

// The LINE account manager (one global instance, made by the game's start with its two configuration
// texts, which come from the game's settings: none is built in). Enabled by start when the device's
// language or the game's country is Japanese; it reaches the LINE game kit through a LineKitBridge and
// the line* calls (LineKitCalls.h), made anew the first time it needs the kit after each start; start
// restores an earlier session (token refresh, check, profile). Log-in, binding (14203) and friends as the
// Kakao bridge, with account-choice popup mode 102. Main thread only.

namespace ql {

namespace line {
inline constexpr int32_t kBindType = 14203;
// The SDK friends' ids, sent once.
inline constexpr int32_t kFriendIdsType = 10516;
inline constexpr int32_t kBoundType = 24206;       // the server bound the account
inline constexpr int32_t kBindRefusedType = 24216; // the server did not bind the account
inline constexpr int kChoicePopupMode = 102;
// The log-out question: confirmed, the bridge logs out and the server is told (14214, no body).
inline constexpr int kLogoutPopupKind = engine_popup_kinds::kLineLogout;
inline constexpr int32_t kLoggedOutType = 14214;
// The most friends one request of the LINE service returns (asked from position 0).
inline constexpr size_t kFriendsPageSize = 500;
inline constexpr const char kEnabledCode[] = "ja";
// The options the kit's link handler gets: the source application, and its open mode.
inline constexpr const char kOpenSourceKey[] = "source_application";
inline constexpr const char kOpenModeKey[] = "open_mode";
inline constexpr const char kOpenModeValue[] = "game";
} // namespace line

class LineBridge final : public AccountBridge {
public:
    LineBridge(const String& configA, const String& configB);
    ~LineBridge() override;

    // Feature on (started for a Japanese device or country), the SDK connection made and the current
    // home's configuration value 15 not set (isHomeConfigValue15Set: the server turns the LINE lists off).
    bool isActive() const override;
    void start(const String& language, const String& country);
    void login();
    void logout();
    // The server bound the account (24206): while active, the service client is made once from the two
    // settings, the reported account becomes the confirmed one and its friends are asked for.
    void requestFriends();
    bool hasServiceClient() const { return hasServiceClient_; }
    const std::pair<String, String>& serviceClientConfig() const { return serviceClientConfig_; }
    // The kit bridge of this start (null before the bridge needed the kit).
    LineKitBridge* kitBridge() const { return sdkHandle.get(); }
    int32_t kitBridgesMade() const { return kitBridgesMade_; }

    // The kit's answers (through the LineKitBridge's completions): a log-in asks for the profile with its
    // token; the profile is the reported account (bound as the Kakao bridge binds); friends fill the list.
    void lineLoginAnswered(bool succeeded, int code, const String& token);
    void lineProfileAnswered(const String& id, const String& name, const String& pictureUrl, const String& token);
    void lineFriendsAnswered(const std::vector<SocialFriendRecord>& friends);

    String configA;
    String configB;
    // The LINE bridge's own flag bytes beside loggedIn and changed (read by the screens that show LINE
    // state); flagD is the one after changed, cleared with the list.
    bool flagA = false;
    bool flagB = false;
    bool flagC = false;
    bool flagD = false;
    // The accepted log-in's text for the LINE account (empty when the log-in gave none).
    String serverText;

private:
    void reset() override;
    void clearListFlags() override { flagD = false; }
    void askSdkFriends() override;
    // The kit bridge (the SDK connection sdkHandle holds), made and the kit initialised the first time after
    // start.
    LineKitBridge& kit();
    bool enabled_ = false;
    bool started_ = false;
    bool kitNeeded_ = true;
    std::shared_ptr<LineKitBridge> sdkHandle;
    int32_t kitBridgesMade_ = 0;
    bool hasServiceClient_ = false;
    std::pair<String, String> serviceClientConfig_;
};

// The log-out question (kind 104) over a bridge that outlives it: its confirm button (id 1) logs the bridge
// out and then sends 14214; every button closes it.
class LineLogoutPopup final : public Popup {
public:
    explicit LineLogoutPopup(LineBridge& bridge);
    void onActionButton(Button* button, int id) override;
    // The confirm button's action; true when 14214 went out.
    bool confirmLogout();
    bool hasConfirmed() const { return confirmed_; }

private:
    LineBridge& bridge_;
    bool confirmed_ = false;
};

LineBridge* getLineBridge();
LineBridge& createLineBridge(const String& configA, const String& configB);
void destroyLineBridge();

} // namespace ql
