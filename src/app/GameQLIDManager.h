#pragma once

#include "app/QLIDManager.h"

// The game's account manager: the one instance the client makes when the account service is in use. It
// talks to the SDK through its connection (the facade), sends the bind to the game server and resets the
// game's account state when the player logs in anew or logs out.

namespace ql {

class FriendEntry;
class LoadingState;

class GameQLIDManager : public QLIDManager {
public:
    // Makes the connection to the SDK and hands the SDK its delegate.
    GameQLIDManager();

    String gameAccountToken() override { return gameAccountToken_; }
    bool isReady() override { return serviceAllowed; }
    bool isHomeStageBelowTwo() override { return homeStageBelowTwo; }
    bool isPersonalisedOffersEnabled() override { return true; }
    String appAccount() override { return appAccountText; }
    // Not while the game blocks the service's windows, nor while the game loads or its transition overlay
    // runs (mode kinds 2 and 3).
    bool isWindowAllowed() override;
    // The name of the home's player (empty outside the home).
    String gameAccountNickname() override;
    // The player's sound setting: on unless its sound volume is 0.
    bool isSfxEnabled() override;
    // The social switch as configure stored it.
    // The social flag as the keychain holds it (configure stores it; a run before that reads the last one).
    bool isSocialEnabled() override { return isSocialFlagStored(); }
    // The home's configuration value 15 is 3.
    bool isYoungPlayer() override;
    // The page's one sound (kWindowSound, ignoring case): the click, played once at normal speed.
    static constexpr const char* kWindowSound = "click";
    static constexpr const char* kWindowSoundFile = "sounds/click.wav";
    void playSound(const String& name) override;
    int soundsPlayed = 0;
    // The SDK is told as the base does, then the slot's stored game credential goes (the server keeps the
    // game account with the service's account now).
    void accountBound(const String& qlidToken) override;
    // After the base: the game account is dropped, a bind follows, the slot's stored game credential goes
    // (or the whole slot when it is not current), and the game reloads.
    void onServerAccountError(const String& code) override;
    void clearStoredData(const String& environmentName) override;
    // The service's window: the game pauses while it is open (pauseGameWhileOpen), the crash reports get
    // breadcrumbs, and the window's name is kept on a stack of at most kWindowStackSize names (not pushed
    // again while on top).
    void onWindowOpened() override;
    void onWindowDismissed() override;
    static constexpr int kWindowStackSize = 3;
    static constexpr const char* kWindowName = "account_window";
    static constexpr const char* kWindowBreadcrumbCategory = "account";
    String windowNames[kWindowStackSize];
    int windowNameCount = 0;
    // The account-bind message to the game server with both tokens, then the SDK is told.
    void bindStep(const String& token, const String& qlidToken, const String& email, bool remember) override;
    // Drops the game-side account state and reloads the game under the new account.
    void loadStep(const String& email, const String& qlidToken, bool remember) override;
    void logOut() override;
    // The account-token message with the current account's token.
    void sendCurrentTokenMessage() override;
    // The account-load message (10118) with the account token, once the game is logged in with its stored
    // credential and is between actions (a finished battle, or a home that takes touches, has its player
    // and no commands waiting); the stored credential of the slot in use is then removed (the server names
    // the account to load). False when nothing was sent.
    static constexpr int kAccountLoadType = 10118;
    static constexpr int kFinishedBattleState = 5;
    bool sendAccountLoadMessage(const String& accountToken);
    // Whether the account-load message would go out now: the stored credential is current, the game is
    // logged in and between actions (a home command still waiting for its tick keeps it back).
    bool canSendAccountLoadMessage();
    // The SDK's friend list: kept while the service and its social side are on, then sent to the game
    // server (the friend-ids message) so that it names the players behind them.
    void onFriends(const std::vector<QLIDFriend>& list) override;
    // Sends the friend-ids message when the list changed (enabled, with a current account); an empty list
    // sends nothing, empties the friend entries and counts as resolved.
    void sendFriendIds();
    // The friend entries (the platform friend list) are emptied; nothing is dirty or resolved any more.
    void clearFriendEntries();
    void onGameSwitches(bool pauseWhileOpen, bool purchases) override {
        pauseGameWhileOpen = pauseWhileOpen;
        purchasesAllowed = purchases;
    }
    static constexpr int kFriendIdsType = 10517;
    static constexpr int kAccountBindType = 10636;
    static constexpr int kAccountTokenType = 11736;

    // The home data: the game account token, whether the service may be used by this player (the bound
    // marker, or the settings' list kServicePlayersKey naming the player or kAllowAll, ignoring case; no
    // list allows everyone), the game credentials (a token and its ids) stored for the current slot while
    // no account is current, then the player's id text as the app account and, with the social side on, the profile request.
    static constexpr const char* kServicePlayersKey = "service_players";
    void onHomeData(const String& gameToken, const String& credentialsToken, int32_t idHigh, int32_t idLow,
                    const String& playerIdText, bool serviceFlag) override;
    // The server refused the game account: tokens dropped, the stored game credentials removed when current.
    void clearGameAccount() override;
    // The log-in's account records are the server's account errors: the first one says the account's token
    // expired (kTokenExpiredCode), the second that the account is gone (kAccountGoneCode).
    void onAccountRecord(int record) override;
    // Whether a bound account has to be restored (asked at start and every frame).
    bool needsAccountRestore();
    // Ends a bind's follow-up: bindFollowUp is cleared, and the loading state selects its slot again and,
    // when the slot holds a credential, writes it again (its token and both ids) to the keychain.
    void resetBindState();
    // The loading state whose account slots hold the game credentials (the running session's unless set).
    LoadingState* loadingOverride = nullptr;
    LoadingState* accountLoading();

    // What the home data delivers.
    void setGameAccount(const String& token, const String& appAccount) {
        gameAccountToken_ = token;
        appAccountText = appAccount;
    }

    // ---- purchased products ----
    // Per frame: the manager's update first; then nothing without a home that takes touches, while the claim handler (PendingClaim) is
    // busy or purchases are not allowed; a claim in progress the SDK reported is resumed first; then the
    // front product of the queue is claimed one unit at a time, at most one claim a frame (a product whose
    // offer row of table 2 is flagged leaves the queue unclaimed).
    void processPurchasesQueue() override;
    bool arePurchasesAllowed() override { return purchasesAllowed && isReady(); }
    // A claim of the product starts (one in hand is reported and replaced): with a claim token the SDK
    // already gave for it, straight to the game server; otherwise the SDK is asked (claimPurchasedProduct).
    void startClaim(const String& productId);
    // The first claim in progress the SDK reported is started again; false when there is none.
    bool resumeClaimInProgress();
    // Asks the SDK for the product's claim token while enabled and ready; otherwise the claim fails at
    // once with kClaimUnavailableError.
    static constexpr const char* kClaimUnavailableError = "The account service is not available.";
    void claimPurchasedProduct(const String& productId);
    // Whether a claim is in hand (while purchases are allowed).
    bool isClaimHandlerBusy();
    void onClaimShopItemResult(const String& productId, const String& claimToken, const String& error) override;
    void onCompleteClaimShopItemResult(const String& claimToken, const String& error) override;
    int claimsStarted = 0;
    // A home is current and takes touches.
    virtual bool isHomeInteractive();

    // ---- friends ----
    // The server's players behind the friends: the platform friend list (friendEntries) is emptied; while
    // the service and its social side are on, each player with a qlid (its sixth text) that names one of
    // `friends` is kept, named and pictured by that friend; the others are dropped. The entries are resolved.
    void onServerFriendEntries(std::vector<std::unique_ptr<PlayerInfo>>& players) override;
    // The merged player list of every friend source, as in-game friends (rebuilt at every ask).
    std::vector<QLIDIngameFriend> ingameFriends() override;
    void rebuildIngameFriends(const std::vector<const FriendEntry*>& players);
    std::vector<QLIDIngameFriend> ingameFriendList;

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
    bool purchasesAllowed = false; // the game allows claims (the client sets it once the home is up)
    bool loggingOut = false;
    // Messages this manager handed to the game server (bind and token), for the client's log.
    int messagesSent = 0;

private:
    // The game-side account state after a new log-in or a log-out: the friends (matched entries, list and
    // in-game records) and the game account go, the counts force a rebuild, the slot's game account is reset.
    void resetGameAccount();
    String gameAccountToken_;
};

} // namespace ql
