#include "app/NQLIDManager.h"

#include "app/QLIDManager.h"
#include "app/QuillonId.h"

namespace ql {

NativeQLIDConnection::~NativeQLIDConnection() {
    // The SDK may still hold the delegate: it reaches no manager from now on.
    delegate_.setNativeManager(nullptr);
}

void NativeQLIDConnection::setup(NQLIDManager* nqlidManager) {
    delegate_.setNativeManager(nqlidManager);
    QuillonId::setup();
}

String NativeQLIDConnection::versionString() { return QuillonId::versionString(); }

NQLIDManager::NQLIDManager(QLIDManager* owner)
    : manager(owner), connection(std::make_unique<NativeQLIDConnection>()) {}

NQLIDManager::~NQLIDManager() {
    connection.reset();
    manager = nullptr;
    windowOpen = false;
    forcedView = String();
}

void NQLIDManager::setup() { connection->setup(this); }

void NQLIDManager::presented() {
    if (manager != nullptr) {
        manager->onWindowOpened();
    }
}

void NQLIDManager::presentWindow(const String& view) {
    windowOpen = true;
    forcedView = view;
    QuillonId::presentWindow(view, manager != nullptr ? manager->deepLink : String());
    presented();
}

void NQLIDManager::presentInviteToPlay(const String& type, const String& payload) {
    windowOpen = true;
    forcedView = String();
    QuillonId::presentInviteToPlay(type, payload);
    presented();
}

void NQLIDManager::presentPublicProfile(const String& qlid) {
    windowOpen = true;
    forcedView = String();
    QuillonId::presentPublicProfile(qlid);
    presented();
}

void NQLIDManager::presentChat(const String& channelId) {
    windowOpen = true;
    forcedView = String();
    QuillonId::presentChat(channelId);
    presented();
}

void NQLIDManager::reopenWindow() {
    if (!windowOpen) {
        return;
    }
    QuillonId::presentWindow(forcedView, manager != nullptr ? manager->deepLink : String());
    presented();
}

void NQLIDManager::onWindowDismissed() {
    windowOpen = false;
    forcedView = String();
}

void NQLIDManager::loadChat(const String& channelId) { QuillonId::loadChat(channelId); }
void NQLIDManager::closeAllWindows(bool /*flag*/) { QuillonId::closeAllWindows(); }
void NQLIDManager::accountBoundWithToken(const String& qlidToken) { QuillonId::accountBoundWithToken(qlidToken); }
void NQLIDManager::accountBindingFailed() { QuillonId::accountBindingFailed(); }
void NQLIDManager::accountAlreadyBound() { QuillonId::accountAlreadyBound(); }
void NQLIDManager::preload() { QuillonId::preload(); }
void NQLIDManager::setOnline(bool online) { QuillonId::setOnline(online); }
void NQLIDManager::acquireGuestAccount() { QuillonId::acquireGuestAccount(); }
void NQLIDManager::requestProfileInfo() { QuillonId::requestProfileInfo(); }
void NQLIDManager::reportProfileName(const String& name, const String& qlid) { QuillonId::reportProfileName(name, qlid); }
void NQLIDManager::reportProfileImageUrl(const String& url, const String& qlid) {
    QuillonId::reportProfileImageUrl(url, qlid);
}
void NQLIDManager::createFriendRequest(const String& qlid) {
    QuillonId::createFriendRequest(qlid.isEmpty() ? nullptr : &qlid);
}
void NQLIDManager::requestConnectedGames() { QuillonId::requestConnectedGames(); }
void NQLIDManager::claimShopItem(const String& productId) { QuillonId::claimShopItem(productId); }
void NQLIDManager::completeClaimShopItem(const String& claimToken) { QuillonId::completeClaimShopItem(claimToken); }
void NQLIDManager::showErrorPopup(const String& error) { QuillonId::showErrorPopup(error); }
void NQLIDManager::requestImageDataForAvatarString(const String& avatar) {
    QuillonId::requestImageDataForAvatarString(avatar);
}
void NQLIDManager::handleNotification(const String& payload) { QuillonId::handleNotification(payload); }
void NQLIDManager::setNotificationsAllowed(bool allowed) { QuillonId::setNotificationsAllowed(allowed); }

String NQLIDManager::versionString() {
    const String version = NativeQLIDConnection::versionString();
    const String suffix = manager != nullptr ? manager->requiredSetting(kVersionSuffixKey) : String();
    return suffix.isEmpty() ? version : String::format("%s-%s", version.c_str(), suffix.c_str());
}

} // namespace ql
