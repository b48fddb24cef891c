#pragma once

#include "app/QLIDManager.h"

// The game's account manager: the one instance the client makes when the account service is in use. It
// talks to the SDK through its connection (the facade), sends the bind to the game server and resets the
// game's account state when the player logs in anew or logs out.

namespace ql {

class GameQLIDManager : public QLIDManager {
public:
    // Makes the connection to the SDK and hands the SDK its delegate.
    GameQLIDManager();

    String gameAccountToken() override { return gameAccountToken_; }
    bool isReady() override { return serviceAllowed; }
    bool isHomeStageBelowTwo() override { return homeStageBelowTwo; }
    bool isPersonalisedOffersEnabled() override { return true; }
    String appAccount() override { return appAccountText; }
    // Not while the game blocks windows, nor in a battle or the map editor.
    bool isWindowAllowed() override;
    // The account-bind message to the game server with both tokens, then the SDK is told.
    void bindStep(const String& token, const String& qlidToken, const String& email, bool remember) override;
    // Drops the game-side account state and reloads the game under the new account.
    void loadStep(const String& email, const String& qlidToken, bool remember) override;
    void logOut() override;
    // The account-token message with the current account's token.
    void sendCurrentTokenMessage() override;
    // The SDK's friend list: kept while the service and its social side are on, then sent to the game
    // server (the friend-ids message) so that it names the players behind them.
    void onFriends(const std::vector<QLIDFriend>& list) override;
    // Sends the friend-ids message when the list changed (enabled, with a current account); an empty list
    // sends nothing and counts as resolved.
    void sendFriendIds();
    // Whether the social side is on (the keychain's social switch); tests and the client may set it.
    bool socialEnabled = true;
    static constexpr int kFriendIdsType = 10517;
    static constexpr int kAccountBindType = 10636;
    static constexpr int kAccountTokenType = 11736;

    // What the home data delivers.
    void setGameAccount(const String& token, const String& appAccount) {
        gameAccountToken_ = token;
        appAccountText = appAccount;
    }

    std::vector<QLIDFriend> friends;
    int friendsVersion = 0;
    bool bindInProgress = false;
    bool bindFollowUp = false;
    bool serviceAllowed = true;
    bool pauseGameWhileOpen = false;
    bool homeStageBelowTwo = false;
    String appAccountText;
    bool friendsDirty = false;
    bool friendsResolved = false;
    int ingameSourceCounts[4] = {0, 0, 0, 0};
    bool purchasesAllowed = false;
    bool loggingOut = false;
    // Messages this manager handed to the game server (bind and token), for the client's log.
    int messagesSent = 0;

private:
    // The game-side account state after a new log-in or a log-out, then the game reloads.
    void resetGameAccount();
    String gameAccountToken_;
};

} // namespace ql
