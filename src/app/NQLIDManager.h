#pragma once

#include <memory>

#include "app/QLIDDelegate.h"
#include "core/String.h"

// The account manager's connection to the account SDK: one operation per facade call the game makes,
// plus the window bookkeeping. Every facade call goes through here; the SDK's answers come back through the
// manager the connection was made for.

namespace ql {

class QLIDManager;
class NQLIDManager;

// The native side of the connection: the bridge functions to the facade's class methods. Only setup
// reads its connection argument.
class NativeQLIDConnection {
public:
    NativeQLIDConnection() = default;
    virtual ~NativeQLIDConnection();
    NativeQLIDConnection(const NativeQLIDConnection&) = delete;
    NativeQLIDConnection& operator=(const NativeQLIDConnection&) = delete;

    // Hands the SDK its delegate: the connection whose manager receives the callbacks.
    void setup(NQLIDManager* nqlidManager);
    // The connection the SDK's callbacks reach (null before setup and after destruction).
    NQLIDManager* delegateManager() const { return delegate_.nativeManager(); }
    // The object the SDK calls.
    QLIDDelegate& delegate() { return delegate_; }
    static String versionString();

private:
    QLIDDelegate delegate_;
};

class NQLIDManager {
public:
    explicit NQLIDManager(QLIDManager* manager);
    virtual ~NQLIDManager();
    NQLIDManager(const NQLIDManager&) = delete;
    NQLIDManager& operator=(const NQLIDManager&) = delete;

    virtual void setup();
    virtual void accountsChanged() {}
    virtual bool isAvailable() { return true; }
    // The presentations: the window counts as open until the SDK reports it dismissed.
    virtual void presentWindow(const String& view);
    virtual void presentInviteToPlay(const String& type, const String& payload);
    virtual void presentPublicProfile(const String& qlid);
    virtual void presentChat(const String& channelId);
    virtual void loadChat(const String& channelId);
    // Leaves windowOpen as it is: only the dismissal callback closes the window for the game.
    virtual void closeAllWindows(bool flag = false);
    virtual bool isWindowOpen() { return windowOpen; }
    virtual void accountBoundWithToken(const String& qlidToken);
    virtual void accountBindingFailed();
    virtual void accountAlreadyBound();
    virtual void accountsReloaded() {}
    virtual void frameUpdate(bool /*flag*/) {}
    virtual void preload();
    virtual void setOnline(bool online);
    virtual void acquireGuestAccount();
    virtual void requestProfileInfo();
    virtual void reportProfileName(const String& name, const String& qlid);
    virtual void reportProfileImageUrl(const String& url, const String& qlid);
    // An empty qlid reaches the SDK as nil.
    virtual void createFriendRequest(const String& qlid);
    virtual void requestConnectedGames();
    virtual void claimShopItem(const String& productId);
    virtual void completeClaimShopItem(const String& claimToken);
    virtual void showErrorPopup(const String& error);
    virtual void requestImageDataForAvatarString(const String& avatar);
    virtual void handleNotification(const String& payload);
    virtual void setNotificationsAllowed(bool allowed);
    virtual QLIDManager* getManager() { return manager; }
    // The SDK's version, followed by the settings' version suffix when one is configured
    // (kVersionSuffixKey; a missing key is reported and counts as none).
    virtual String versionString();
    static constexpr const char* kVersionSuffixKey = "versionSuffix";

    // Presents the window again on the last forced view with the current deep link, while it is open.
    void reopenWindow();
    // The SDK's window went away.
    void onWindowDismissed();
    NativeQLIDConnection* nativeConnection() { return connection.get(); }
    bool hasNativeQuery() const { return false; }

    unsigned reserved = 0;
    QLIDManager* manager = nullptr;
    std::unique_ptr<NativeQLIDConnection> connection;
    bool windowOpen = false;
    String forcedView;

private:
    void presented();
};

} // namespace ql
