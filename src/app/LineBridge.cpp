/*
 * Runs the LINE account's log-in, log-out and friends requests for the single global bridge.
 * Requests go out through kit(), which makes the connection handle on demand, and the kit's
 * answers come back later to the lineLoginAnswered, lineProfileAnswered and lineFriendsAnswered
 * methods. The handle points back at the bridge, and that pointer is cleared before the handle is
 * let go, so late answers find no owner. login, logout and requestFriends do nothing unless start
 * has enabled the bridge and isActive holds.
 */
#include "app/LineBridge.h"

#include <memory>

#include "app/HomeMode.h"
#include "app/KakaoBridge.h"
#include "core/Log.h"
#include "core/LocalizedText.h"
#include "net/CatalogueMessage.h"
#include "ui/PopupParts.h"

namespace ql {

namespace {

std::unique_ptr<LineBridge>& lineHolder() {
    static std::unique_ptr<LineBridge> bridge;
    return bridge;
}

} // namespace

LineBridge* getLineBridge() { return lineHolder().get(); }

LineBridge& createLineBridge(const String& configA, const String& configB) {
    // A second call returns the existing bridge and ignores its two texts; new ones take effect
    // only after destroyLineBridge.
    if (lineHolder() == nullptr) {
        lineHolder() = std::make_unique<LineBridge>(configA, configB);
    }
    return *lineHolder();
}

void destroyLineBridge() { lineHolder().reset(); }

LineBridge::LineBridge(const String& a, const String& b) : AccountBridge(line::kBindType, line::kFriendIdsType, line::kChoicePopupMode, kFriendListLine) {
    // reset empties configA and configB, so the texts must be assigned after it.
    reset();
    configA = a;
    configB = b;
}

LineBridge::~LineBridge() {
    if (sdkHandle != nullptr) {
        // A completion that is running may hold the handle for a moment longer, so releasing it
        // alone would not cut the way back to this object.
        sdkHandle->owner = nullptr;
        sdkHandle.reset();
    }
    clearList();
    reset();
}

void LineBridge::reset() {
    AccountBridge::reset();
    configA = String();
    configB = String();
    accountId = String();
    boundId = String();
    serverText = String();
    if (sdkHandle != nullptr) {
        sdkHandle->owner = nullptr;
        sdkHandle.reset();
    }
    friendRecords.clear();
    entries.clear();
    flagA = flagB = flagC = flagD = false;
}

bool LineBridge::isActive() const { return enabled_ && started_ && !isHomeConfigValue15Set(); }

LineKitBridge& LineBridge::kit() {
    // start sets kitNeeded_, so the first use after each start replaces the handle; later uses
    // share it.
    if (kitNeeded_ || sdkHandle == nullptr) {
        if (sdkHandle != nullptr) {
            sdkHandle->owner = nullptr; // its answers still on their way reach nobody
        }
        // The handle must live in a shared_ptr: the kit calls take weak_from_this, which would be
        // empty otherwise and every answer would be lost.
        sdkHandle = std::make_shared<LineKitBridge>();
        sdkHandle->owner = this;
        ++kitBridgesMade_;
        kitNeeded_ = false;
        lineInit(*sdkHandle, configA, configB);
    }
    return *sdkHandle;
}

void LineBridge::start(const String& language, const String& country) {
    // Either condition is enough: an English device with country "JP" is enabled. A later start
    // that matches neither turns the bridge inactive, although started_ stays true.
    enabled_ = languageCode(language) == line::kEnabledCode || country == "JP";
    if (enabled_) {
        started_ = true;
        kitNeeded_ = true;
        // An earlier session comes back through the token refresh (nothing when the kit has none).
        lineRefreshToken(kit());
    }
}

void LineBridge::askSdkFriends() { lineGetFriends(kit()); }

void LineBridge::logout() {
    if (isActive()) {
        lineLogout(kit());
        // Set at once, without waiting for the kit's answer.
        loggedIn = false;
    }
}

namespace {

String logoutPopupExport() {
    registerPopupParts(); // the parts are registered before the popup's clip is made from them
    return String(popup_parts::kQuestionExport);
}

} // namespace

LineLogoutPopup::LineLogoutPopup(LineBridge& bridge) : Popup(line::kLogoutPopupKind, logoutPopupExport()), bridge_(bridge) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    setPopupTexts(*this, localizedTextOr("TID_LINE_LOGOUT_TITLE", "LINE"),
                  localizedTextOr("TID_LINE_LOGOUT_TEXT", "Log out of LINE?"));
    addButtonWithId("ok_btn", 1);
    addButtonWithId("cancel_btn", 0);
}

void LineLogoutPopup::onActionButton(Button*, int id) {
    // A second press while the popup is closing is ignored.
    if (isClosing() || isClosed()) {
        return;
    }
    if (id == 1) {
        confirmLogout();
    }
    close();
}

bool LineLogoutPopup::confirmLogout() {
    if (confirmed_) {
        return false;
    }
    // Set before anything is sent, so a repeated call returns false without another message. The
    // message goes out even when logout did nothing because the bridge is inactive.
    confirmed_ = true;
    bridge_.logout();
    return sendCatalogueMessage(line::kLoggedOutType);
}

void LineBridge::lineLoginAnswered(bool succeeded, int code, const String& token) {
    if (!succeeded) {
        debugLog(String::format("LINE: the log-in ended with code %d", code));
        return;
    }
    // The existing handle is used instead of kit(), so an answer never creates a new connection.
    if (sdkHandle != nullptr) {
        lineGetProfile(*sdkHandle, token);
    }
}

void LineBridge::lineProfileAnswered(const String& id, const String& name, const String& pictureUrl, const String& token) {
    if (sdkHandle != nullptr) {
        sdkHandle->loggingIn = false;
    }
    onLogin(std::string(id.view()), std::string(name.view()), std::string(pictureUrl.view()), std::string(token.view()));
}

void LineBridge::lineFriendsAnswered(const std::vector<SocialFriendRecord>& friends) { onFriends(friends); }

void LineBridge::login() {
    if (!isActive()) {
        return;
    }
    // The old account's state goes before the request, so a failed log-in leaves the list empty
    // and loggedIn false.
    accountName = String();
    loggedIn = false;
    clearList();
    lineLogin(kit());
}

void LineBridge::requestFriends() {
    if (!isActive()) {
        return;
    }
    if (!hasServiceClient_) {
        // Made once, from the two stored settings; the friends pages go through it.
        hasServiceClient_ = true;
        // Copied on the first active call only; later changes to configA or configB do not reach
        // it.
        serviceClientConfig_ = {configA, configB};
    }
    confirmAccount();
    clearList();
    lineGetFriends(kit());
}

} // namespace ql
