#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/String.h"

// The account SDK's facade: one class method per call the game makes. Until the SDK itself is linked in,
// this stand-in only records the calls (for the client's log and the tests) and hands window requests to a
// listener. Account tokens are never recorded: a token argument shows as its length only.

namespace ql {

class QuillonId {
public:
    static void setup();
    static void presentWindow(const String& view, const String& deepLink);
    static void presentInviteToPlay(const String& type, const String& payload);
    static void presentPublicProfile(const String& qlid);
    static void presentChat(const String& channelId);
    static void loadChat(const String& channelId);
    static void closeAllWindows();
    static void accountBoundWithToken(const String& qlidToken);
    static void accountBindingFailed();
    static void accountAlreadyBound();
    static void preload();
    static void setOnline(bool online);
    static void acquireGuestAccount();
    static void requestProfileInfo();
    static void reportProfileName(const String& name, const String& qlid);
    static void reportProfileImageUrl(const String& url, const String& qlid);
    // A null qlid is the SDK's nil (no account named).
    static void createFriendRequest(const String* qlid);
    static void requestConnectedGames();
    static void claimShopItem(const String& productId);
    static void completeClaimShopItem(const String& claimToken);
    static void showErrorPopup(const String& error);
    static void requestImageDataForAvatarString(const String& avatar);
    static void handleNotification(const String& payload);
    static void setNotificationsAllowed(bool allowed);
    // The SDK's version text.
    static String versionString();
    static constexpr const char* kVersion = "1.0.0";

    // The calls so far, one text each: the method's name and its arguments ("presentWindow(login, )").
    static const std::vector<std::string>& calls();
    static void clearCalls();
    // Told of every presentation (the view; empty for the other windows). Null: nobody is told.
    static void setWindowListener(std::function<void(const String& view)> listener);
};

} // namespace ql
