#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "app/NQLIDManager.h"
#include "app/PlatformFriendList.h"
#include "files/PendingSignInTexts.h"
#include "render/TextureSlot.h" // complete: the avatar requests map deletes its slots where it is destroyed

// The manager of the account service: the account SDK's delegate forwards its callbacks to these
// operations and asks its questions through them. This base gives the defaults; the game's concrete
// manager overrides what it needs and always provides the game account token. Main thread only.

namespace ql {

class FieldRecord;
class GameInstance;
class JsonObject;
class PlayerInfo;
class TextureSlot;

namespace qlid {
// Account tokens: three parts joined by the separator, the middle one the Base64 (URL-safe or standard)
// of a JSON object of claims; the qlid of an account is its token's kQlidClaim.
inline constexpr const char kTokenSeparator[] = ".";
inline constexpr const char kQlidClaim[] = "sub";
inline constexpr size_t kMaxTokenBytes = 16 * 1024;
// The stored accounts: at most this many bytes of JSON, this many entries.
inline constexpr size_t kMaxAccountsBytes = 1 << 20;
inline constexpr size_t kMaxAccounts = 256;
// Member keys of an account entry (kept across versions: stored accounts must keep loading).
inline constexpr const char kQlidKey[] = "qlid";
inline constexpr const char kEmailKey[] = "email";
inline constexpr const char kAppAccountKey[] = "app";
inline constexpr const char kTokenKey[] = "token";
inline constexpr const char kNotRememberedKey[] = "forget";
inline constexpr const char kErrorKey[] = "error";
} // namespace qlid

// The claim of a token: the text between the first and the last separator (both after the start),
// decoded as Base64 up to its first character outside the alphabet (a short last group gives the bytes
// it carries), read as a JSON object; the named member when it is a string. The empty text in every
// other case, and for tokens over kMaxTokenBytes.
String tokenClaim(const String& token, const char* claim);

// What the SDK reports about friends and the shop (copied: the SDK's objects may go away after each call).
struct QLIDFriend {
    String qlid;
    String name;
    String avatarImage;
};
struct QLIDFriendPresence {
    String qlid;
    String systemName;
    String localizedStatus;
    bool currentGameOnline = false;
    String currentGameAccount;
    std::map<std::string, String> currentGameData;
};
struct QLIDShopProduct {
    String productId;
    int quantity = 0;
};
struct QLIDShopDonation {
    String itemId;
    String productId;
    String fromQlid;
    String fromName;
    String fromAvatarImage;
};
struct QLIDShopClaimInProgress {
    String itemId;
    String productId;
    String claimToken;
};

struct QLIDConnectedGame {
    String systemName;
};
// A player of the game offered to the SDK as an in-game friend.
struct QLIDIngameFriend {
    String qlid;
    String username;
    String realName;
    String imageUrl;
    String appAccount;
    bool isFacebookFriend = false;
};
// The game's current season as the SDK is configured with it.
// Start and end are seconds since 1970.
struct QLIDSeasonInfo {
    String name;
    int64_t start = 0;
    int64_t end = 0;
    bool passActive = false;
};

// One account the device knows.
struct QLIDAccountEntry {
    String qlid;
    String email;
    String appAccount;
    String qlidToken;
    String error;
    bool rememberMe = true;
};

// The accounts as one JSON object: every entry with an e-mail, in order, under its qlid (or its e-mail
// when it has none); errors only when asked for.
String accountsToJsonText(const std::vector<QLIDAccountEntry>& entries, bool withErrors);
// The stored accounts back: members that are objects, their string members taken; anything else is
// skipped. Nothing for a text over kMaxAccountsBytes or not a JSON object; at most kMaxAccounts entries.
std::vector<QLIDAccountEntry> accountsFromJsonText(const String& text);

class QLIDManager {
public:
    QLIDManager();
    virtual ~QLIDManager();

    // ---- start-up configuration ----
    // The service's settings as the program ships them: a JSON object under the keys below.
    static const char* const kSettingsText;
    static constexpr const char* kSdkConfigKey = "sdkConfig";       // the SDK's configuration name (required)
    static constexpr const char* kNativeKey = "native";             // true: the SDK's own connection, else the web pages
    static constexpr const char* kEnabledKey = "enabled";           // the service is used at all
    static constexpr const char* kDeviceIdKey = "deviceId";         // written by applySettings
    static constexpr const char* kSdkEnvironmentKey = "sdkEnvironment";
    static constexpr const char* kTestModeKey = "testMode";
    static constexpr const char* kPromptRegionsKey = "promptRegions";   // allow list of the account prompt
    static constexpr const char* kPromptKey = "prompt";                 // the prompt switch, as configured
    static constexpr const char* kStagingToolsKey = "stagingTools";     // the service's staging tools
    static constexpr const char* kSocialRegionsKey = "socialRegions";   // allow lists of the social side
    static constexpr const char* kSocialGamesKey = "socialGames";
    static constexpr const char* kSeveralAccountsKey = "severalAccounts";
    // The keychain entry whose value the region lists are tested with (empty when missing), and the game's
    // own name in the games list.
    static constexpr const char* kRegionEntry = "account.region";
    static constexpr const char* kGameName = "ql";
    // The crash reports' tag for the SDK's version.
    static constexpr const char* kVersionTag = "qlid_version";
    // The environment names of the loading state's slots 0 to 4, and the name of any other slot.
    static const char* environmentNameOf(int slot);
    static constexpr const char* kDefaultEnvironmentName = "production";

    // Configures the service from kSettingsText for the loading state's slot (called once at start-up,
    // after the manager exists): the prompt, staging-tools, social and several-accounts switches, then
    // applySettings.
    void configure(int environmentSlot);
    // Takes the settings over: the connection of their kind (the SDK's or the web pages), `enabled`, and
    // while enabled the device identifier, the environment, the test switch, the connection's setup and
    // the version tag of the crash reports. Null is taken as an empty object.
    void applySettings(std::unique_ptr<JsonObject> settings);
    // The shipped settings with the service switched off ("enabled" false): the manager exists, nothing is
    // set up and no prompt is asked for (a build or a run without the account service).
    void applySwitchedOffSettings();
    // The settings in use (null before applySettings).
    const JsonObject* settings() const { return settings_.get(); }
    // Whether the settings hold an array under key with a string member equal to kAllowAll or value.
    static bool listAllows(const JsonObject& settings, const char* key, const String& value);
    // Not the settings' test switch: the service runs against its real back end.
    bool liveService = false;
    // The staging-tools switch as configured.
    bool stagingTools = false;

    // Asked when the SDK is configured; no default.
    virtual String gameAccountToken() = 0;
    // Asked before opening the account window and before changing the online state.
    virtual bool isReady() { return true; }
    virtual bool isPersonalisedOffersEnabled() { return false; }
    virtual bool isWindowAllowed() { return true; }
    virtual String gameAccountNickname() { return String(); }
    virtual bool isHomeStageBelowTwo() { return false; }
    virtual bool isSfxEnabled() { return false; }
    // The game's app-account text kept with a remembered account at log-out.
    virtual String appAccount() { return String(); }
    virtual bool isYoungPlayer() { return false; }
    virtual bool isSelfHelpPortalAvailable() { return false; }
    virtual void openSelfHelpPortal() {}
    // What the game adds once the SDK bound a new account / logged a player in (the base: nothing).
    virtual void bindStep(const String& /*token*/, const String& /*qlidToken*/, const String& /*email*/,
                          bool /*remember*/) {}
    virtual void loadStep(const String& /*email*/, const String& /*qlidToken*/, bool /*remember*/) {}
    virtual void onAccountForgotten(const String& /*email*/) {}
    // Keeps (remembered) or forgets the current account, then leaves it: no current account, badges
    // cleared, offline, pending values removed, windows closed.
    virtual void logOut();
    virtual void sendCurrentTokenMessage() {}
    virtual void playSound(const String& /*name*/) {}
    // The game server accepted the bind: the SDK is told (with a current account) or the bind failed.
    virtual void accountBound(const String& qlidToken);
    // Forgets the account stored as current, then tells the SDK.
    virtual void bindingFailed();
    virtual void accountAlreadyBound();
    virtual void onAccountsChanged();
    // Keeps no memory of the current account after log-out.
    virtual void logOutAndForget();
    // A server error about the account: kTokenExpiredCode empties the current entry's token and records
    // the error, kAccountGoneCode forgets the entry; either way the device is marked as bound and has
    // no current account afterwards.
    static constexpr const char* kTokenExpiredCode = "token_expired";
    static constexpr const char* kAccountGoneCode = "account_deleted";
    virtual void onServerAccountError(const String& code);
    // Removes every value the service keeps for the environment (under that environment's prefix, not
    // necessarily the current one) and the device identifier; the deep link goes too.
    virtual void clearStoredData(const String& environmentName);
    // The prefix of the stored values of an environment: kKeyPrefixFormat of the upper-cased name.
    static constexpr const char* kKeyPrefixFormat = "%s.";
    static String keyPrefixOf(const String& environmentName);
    // Appends the products, in order, to the queue of products waiting to be claimed.
    virtual void onPurchasesReceived(const std::vector<QLIDShopProduct>& products);
    virtual void onFriends(const std::vector<QLIDFriend>& /*friends*/) {}
    virtual void onFriendsChanged(const std::vector<QLIDFriend>& list) { onFriends(list); }
    // Friends' presence: records with a system name or game data replace their friend's records (grouped
    // by qlid, in order); a record with neither removes the friend's presence. The reset starts empty.
    void mergePresences(const std::vector<QLIDFriendPresence>& records);
    void resetPresences(const std::vector<QLIDFriendPresence>& records);
    void setShopItems(const std::vector<QLIDShopProduct>& inventory, const std::vector<QLIDShopDonation>& donations,
                      const std::vector<QLIDShopClaimInProgress>& claims);
    virtual void setNotificationBadge(bool important, int count) {
        badgeImportant = important;
        badgeCount = count;
    }
    virtual void setChatBadge(int count, const String& channel) { chatBadges[std::string(channel.view())] = count; }
    virtual void onWindowOpened() {}
    // The SDK's window went away (the design's onWindowClosed).
    virtual void onWindowDismissed() {}
    virtual void onProfileInfoFailed() {}
    virtual void onProfileInfoFailedDone() {}
    // The SDK's other reports: a guest account's result (an empty error: acquired), the games connected to
    // the account, invitations to play and their failures.
    virtual void onAcquireGuestAccountResult(const String& /*error*/) {}
    virtual void onConnectedGames(const std::vector<QLIDConnectedGame>& games) { connectedGames = games; }
    virtual void onConnectedGamesFailed() { connectedGames.clear(); }
    virtual void onInvitedToPlay(const std::vector<String>& /*qlids*/) {}
    virtual void onInviteToPlayFailed(const std::vector<String>& /*qlids*/) {}
    virtual void onInviteToPlayRejected(const String& /*qlid*/) {}
    // The players the game offers the SDK as in-game friends (the base: none).
    virtual std::vector<QLIDIngameFriend> ingameFriends() { return {}; }
    // The game server's players behind the friends (list kind 6, the answer to the friend-ids message;
    // taken over). The base hands them to the platform friend list as they are.
    virtual void onServerFriendEntries(std::vector<std::unique_ptr<PlayerInfo>>& players);
    // The game's current season as other game code records it (nothing records one yet: all empty).
    static QLIDSeasonInfo& currentSeason();
    virtual QLIDSeasonInfo seasonInfo() { return currentSeason(); }
    std::vector<QLIDConnectedGame> connectedGames;
    // A log-in the SDK sent and waits for (kPendingLoginEntry: a JSON object of the e-mail, the remember
    // choice and the game account it was sent for). The game account is the kGameAccountClaim of the game
    // account token, or the empty text while the connection's forced view is kClaimFreeView (ignoring
    // case). getPendingLogin is false when there is none, it holds no e-mail string, or its game account is
    // not the one computed now (the player changed game accounts since); a missing remember choice reads false.
    static constexpr const char* kGameAccountClaim = pending_sign_in_texts::kAccountIdClaim;
    static constexpr const char* kClaimFreeView = "register";
    void setPendingLogin(NQLIDManager* connection, const String& email, bool rememberMe);
    bool getPendingLogin(NQLIDManager* connection, String& email, bool& rememberMe);
    // The game account a pending log-in is kept for, as the connection stands now.
    String pendingLoginClaim(NQLIDManager* connection);
    void clearPendingLogin();
    // The SDK's answers to a claim of a shop item and to its completion (the game's claim takes them).
    virtual void onClaimShopItemResult(const String& /*productId*/, const String& /*claimToken*/, const String& /*error*/) {}
    virtual void onCompleteClaimShopItemResult(const String& /*claimToken*/, const String& /*error*/) {}
    // Per frame: the purchased products waiting in purchasesQueue are claimed one unit at a time.
    virtual void processPurchasesQueue() {}
    // Purchases may be claimed now: the allowed flag and isReady.
    virtual bool arePurchasesAllowed() { return false; }

    // Where the picture of a key goes: the holder receives a new slot (its previous slot is destroyed).
    // A null holder stops delivery for the key.
    void setImageHolder(const String& key, std::unique_ptr<TextureSlot>* holder);
    // An RGBA8 picture received for a key becomes a 64 x 64 thumbnail texture of its centred square. A byte
    // count other than width x height x 4 is reported and gives the holder a slot without texture.
    void onImageLoaded(const uint8_t* pixels, uint64_t byteCount, int width, int height, const String& key);

    // Start-up state. `enabled`: the service is in use; `promptFlag`: the player is asked to log in before
    // loading (the account prompt); `openAtStart`: the window opens as soon as the prompt is up;
    // `pendingViewText`: the view a deep link asked for.
    bool enabled = false;
    bool promptFlag = false;
    // The home's flag: set as the home screen is entered (the home model's value 33 is 0).
    void setHomeFlag(bool value) { homeFlag = value; }
    bool homeFlag = false;
    // The player is new (the home data's progress stage below 2).
    bool newPlayer = false;
    bool openAtStart = false;
    String pendingViewText;
    // Whether the game starts with the account prompt (enabled and asked to).
    bool needsAccountPrompt() const { return enabled && promptFlag; }
    // The language of the service's window: "JP" and "CN" map to "ja" and "zh-Hans"; anything else as is.
    void setLanguage(const String& code);
    const String& language() const { return language_; }
    // Opens the account window on the view (empty: its start view). Nothing while disabled; the
    // readiness test is asked unless the view is kDirectView. A non-empty view clears the pending deep link.
    void openWindow(const String& viewName);
    static constexpr const char* kDirectView = "direct";
    // The other openings drop a pending deep link first, then open only while enabled and ready.
    void openPublicProfile(const String& qlid);
    void openChatWindow(const String& channelId);
    void openWindowWithInvite(const String& type, const String& payload);
    // Asks the SDK for the player's profile while enabled and ready; otherwise the profile answer fails.
    void requestProfileInfoIfReady();
    int profileInfoRequests = 0;
    // Once a frame (from processPurchasesQueue): a pending deep link opens the window when windows are
    // allowed, the online state follows the game account token, then the connection's frame step.
    void update();
    // Asks the SDK to preload its window, once per process: while enabled and ready, on a system of at
    // least kPreloadSystemVersion, when the settings' kPreloadKey says so (a missing key is reported and
    // counts as no).
    static constexpr const char* kPreloadKey = "preload";
    static constexpr const char* kPreloadSystemVersion = "3.10";
    void preload();
    bool preloaded = false;
    // The server's home data for the service (the game manager keeps the game account from it).
    virtual void onHomeData(const String& /*gameToken*/, const String& /*credentialsToken*/, int32_t /*idHigh*/,
                            int32_t /*idLow*/, const String& /*playerIdText*/, bool /*serviceFlag*/) {}
    // The server refused the game account (the log-in's code 24): the game manager drops it.
    virtual void clearGameAccount() {}
    int windowOpens() const { return windowOpens_; }
    // Whether the service may show its notifications now (the home allows them while it runs); the SDK is told.
    void setNotificationsAllowed(bool allowed) {
        notificationsAllowed_ = allowed;
        if (connection != nullptr) {
            connection->setNotificationsAllowed(allowed);
        }
    }
    bool notificationsAllowed() const { return notificationsAllowed_; }
    // What the game server's log-in results hand over: a refusal names one of two fixed account records
    // (kAccountRecordFirst for code 22, kAccountRecordSecond for codes 23 and 25); an accepted log-in
    // brings the account data as text (only while the service is enabled).
    static constexpr int kAccountRecordFirst = 1;
    static constexpr int kAccountRecordSecond = 2;
    virtual void onAccountRecord(int record) {
        lastAccountRecord = record;
        ++accountRecords;
    }
    virtual void onAccountData(const String& text) { accountData = text; }
    // The accepted log-in's account for the service: the account data (decompressed), the pass token, the
    // account id, the account name and the log-in's flag B. A token is a credential: never logged.
    virtual void onLoginAccount(const String& data, const String& token, const LongId& accountId, const String& name,
                                bool flag) {
        onAccountData(data);
        loginToken = token;
        loginAccountId = accountId;
        loginName = name;
        accountFlag = flag;
    }
    String loginToken;
    LongId loginAccountId;
    String loginName;
    // A log-in refused with code 24 (the account was removed): the service forgets the game account's
    // texts it was handed.
    virtual void clearGameAccountTexts() {
        accountData = String();
        ++gameAccountTextClears;
    }
    int gameAccountTextClears = 0;
    // The game's start reports itself to the service once, after the mode manager exists and before the
    // first mode is chosen. What the report holds is the service's own; the base sends nothing.
    virtual void reportStartup() {}
    // The game restarts (run first by the restart while the service is enabled): what the service was
    // handed for the running game goes (the server's account data, the home flag); the next log-in and
    // home hand it again. Its own accounts and a pending log-in stay.
    virtual void prepareForRestart() {
        accountData = String();
        homeFlag = false;
        ++restartPreparations;
    }
    int restartPreparations = 0;
    // The accepted log-in's flag B (true until a log-in says otherwise).
    bool accountFlag = true;
    // The game server's value for the service (a non-zero one), or its word that there is none.
    virtual void onAccountValue(int64_t value) { lastAccountValue = value; }
    virtual void onAccountValueCleared() {
        lastAccountValue = 0;
        ++accountValueClears;
    }
    int64_t lastAccountValue = 0;
    int accountValueClears = 0;
    // The game server's second answer for the service (25165): a text when it went well, else the
    // server's non-zero value.
    virtual void onSecondAnswer(const String& text) {
        lastSecondAnswer = text;
        ++secondAnswers;
    }
    virtual void onSecondAnswerFailed(int32_t value) {
        lastSecondAnswerFailure = value;
        ++secondAnswerFailures;
    }
    String lastSecondAnswer;
    int secondAnswers = 0;
    int32_t lastSecondAnswerFailure = 0;
    int secondAnswerFailures = 0;
    // The text the game server relays to the service in compressed form (29900), decoded: kept for the
    // service only while it is enabled and accepts such texts (true when it was taken).
    bool onServerText(const String& text);
    virtual bool acceptsServerBlock() const { return true; }
    String lastServerText;
    int serverBlocks = 0;
    // The server's account offers: whether the service takes one itself (then nothing else happens), and
    // the offer meant for the service (28689).
    virtual bool takesAccountOffer(int32_t /*type*/, const FieldRecord& /*offer*/) { return false; }
    virtual void onAccountOffer(const FieldRecord& /*offer*/) { ++accountOffers; }
    int accountOffers = 0;
    int lastAccountRecord = 0;
    int accountRecords = 0;
    String accountData;

    // The device's identifier for the service: 8 characters of kDeviceIdAlphabet, drawn once from the
    // system's cryptographic random source and kept in the keychain (kDeviceIdEntry); later runs read
    // the same one. A stored value of another form is replaced. Empty only when no random source answers
    // (reported; nothing is stored then).
    static constexpr const char* kDeviceIdEntry = "account.device";
    static constexpr int kDeviceIdLength = 8;
    static constexpr const char kDeviceIdAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const String& ensureDeviceId();
    const String& deviceId() const { return deviceId_; }
    // A new identifier (empty when no random source answers).
    static String makeDeviceId();
    static bool isDeviceIdForm(const String& text);

    // Whether the texts (a settings array) hold the wildcard kAllowAll or the value.
    static constexpr const char* kAllowAll = "*";
    static bool listAllows(const std::vector<String>& allowed, const String& value);
    // The social switch kept in the keychain: set (kSocialFlagEntry holds kSocialFlagValue) or removed.
    static constexpr const char* kSocialFlagEntry = "account.social";
    static constexpr const char* kSocialFlagValue = "on";
    static void storeSocialFlag(bool on);
    // Whether the keychain holds the social switch as set (its value compared ignoring case).
    static bool isSocialFlagStored();
    // Whether the social side of the service is used (the base: always).
    virtual bool isSocialEnabled() { return true; }
    // The social switch as configure decided it (after storeSocialFlag).
    virtual void onSocialSwitch(bool /*on*/) {}
    // The game's switches of the settings as configure read them: the game pauses while the service's
    // window is open (kPauseWhileOpenKey) and purchased products may be claimed (kPurchasesKey); both
    // default to off.
    static constexpr const char* kPauseWhileOpenKey = "pauseWhileOpen";
    static constexpr const char* kPurchasesKey = "purchases";
    virtual void onGameSwitches(bool /*pauseWhileOpen*/, bool /*purchases*/) {}
    // Compares the environment with the one the device last ran with (kEnvironmentEntry) and records it:
    // true when a different one was recorded before (the account state then belongs to the other
    // environment), false on a first run or the same environment.
    static constexpr const char* kEnvironmentEntry = "account.environment";
    static bool checkEnvironmentChange(const String& environment);
    // The start-up check of the game: the environment is kDeveloperEnvironment with the developer options
    // on, kServiceEnvironment while the global manager is enabled, kPlainEnvironment otherwise. When the
    // recorded one differs, the game's account state is reset and the game restarts, and with developer
    // options the flag kEnvironmentResetFlag is written. True when it reset.
    static constexpr const char* kDeveloperEnvironment = "developer";
    static constexpr const char* kServiceEnvironment = "service";
    static constexpr const char* kPlainEnvironment = "plain";
    static constexpr const char* kEnvironmentResetFlag = "account.environment_reset";
    static bool checkEnvironmentChange(GameInstance& game);

    // The accounts the device knows, kept in the keychain (kAccountsEntry) as accountsToJsonText.
    static constexpr const char* kAccountsEntry = "account.accounts";
    std::vector<QLIDAccountEntry> accounts;
    // Reads the stored accounts (entries without an e-mail are dropped); an absent or unreadable value
    // leaves none.
    void loadAccounts();
    void saveAccounts();
    // Gives entries without a qlid their token's qlid claim; saves when one got one.
    void fillMissingQlids();

    // The account settings kept beside the accounts: the tutorial's end (the JSON text true) and a
    // registration under way (a JSON object of the e-mail and the marketing choice).
    static constexpr const char* kTutorialEntry = "account.tutorial";
    static constexpr const char* kPendingRegistrationEntry = "account.registration";
    // Both are stored values of the environment (under keyPrefix), as the accounts are.
    void setTutorialComplete();
    // True only when the stored text is the JSON boolean true.
    bool isTutorialComplete();
    void setPendingRegistration(const String& email, bool acceptMarketing);
    // The stored registration; false (nothing changed) when there is none or it is not an object with a
    // string e-mail and a boolean marketing choice.
    bool getPendingRegistration(String& email, bool& acceptMarketing);
    void clearPendingRegistration();

    // The SDK reported a newly bound account: it becomes the current one (remembered while the list
    // holds at most kMaxRememberedAccounts), is saved and the game's bindStep runs. Any empty argument
    // fails the bind.
    static constexpr size_t kMaxRememberedAccounts = 50;
    void bindAccount(const String& token, const String& qlidToken, const String& email, bool remember);
    // The SDK logged a player in: as a bind, then pending values removed, windows closed and the game's
    // loadStep. Nothing without a token or without an e-mail.
    void loadAccount(const String& email, const String& qlidToken, bool remember);
    // Removes the first entry with the qlid or the e-mail (only one); clears the current account when it
    // was that one.
    void forgetAccount(const String& qlid, const String& email);
    // The first entry whose qlid equals a non-empty qlid or whose e-mail equals a non-empty e-mail.
    QLIDAccountEntry* findAccount(const String& qlid, const String& email);
    QLIDAccountEntry* findCurrentAccount();
    bool hasCurrentAccount() { return findCurrentAccount() != nullptr; }
    String currentQlid();
    String currentQlidToken();
    // Null removes the current account; an entry becomes current by its qlid and marks the device bound.
    void setCurrentAccount(const QLIDAccountEntry* entry);
    void clearCurrentAccount();
    // Values kept in the keychain under keyPrefix + name (the empty text when absent).
    String readStored(const String& name);
    void writeStored(const String& name, const String& value);
    void removeStored(const String& name);
    bool hasStored(const String& name);
    bool hasBoundMarker() { return hasStored(String(kBoundMarkerEntry)); }
    void clearPendingValues();
    static constexpr const char* kCurrentIdEntry = "account.current";
    static constexpr const char* kCurrentEmailEntry = "account.current_email";
    static constexpr const char* kBoundMarkerEntry = "account.bound";
    static constexpr const char* kBoundMarkerValue = "1";
    static constexpr const char* kPendingLoginEntry = pending_sign_in_texts::kRecordName;
    // Closes the SDK's windows; the pending values go too unless kept.
    void closeWindows(bool keepPending);
    void clearDeeplink() {
        deepLink = String();
        deepLinkPending = !deepLink.isEmpty();
    }
    // Switches the service environment: the stored values move under its prefix ("PRODUCTION." for
    // "production") and the accounts of that environment are read. The back end follows: production for
    // kProductionEnvironment or with the settings' kProductionKey, and the settings' kBackendKey (with
    // kToolsAddressKey while the staging tools are on) name it for the SDK.
    static constexpr const char* kProductionEnvironment = "production";
    static constexpr const char* kProductionKey = "productionBackend";
    static constexpr const char* kBackendKey = "backend";
    static constexpr const char* kToolsAddressKey = "toolsAddress";
    static constexpr const char* kStagingBackend = "staging";
    static constexpr const char* kProductionBackend = "production";
    static constexpr const char* kStagingToolsAddress = "https://tools.staging.quillon.invalid/";
    void setEnvironment(const String& name);
    // A string setting of the service; a required one that is missing is reported and reads empty.
    String requiredSetting(const char* key);
    std::map<std::string, String> settingStrings;
    // While enabled and ready the SDK is told of a change (online only with a game account token);
    // otherwise a stored online state goes offline.
    void setOnline(bool on);

    // The connection to the SDK (null: windows go to presentWindow, nothing reaches an SDK).
    std::unique_ptr<NQLIDManager> connection;
    String environment;
    String keyPrefix;
    bool productionEnabled = false;
    bool online = false;
    String deepLink;
    bool deepLinkPending = false;
    bool badgeImportant = false;
    int badgeCount = 0;
    std::map<std::string, int> chatBadges;
    std::deque<QLIDShopProduct> purchasesQueue;
    int presenceVersion = 0;
    std::map<std::string, std::vector<QLIDFriendPresence>> presences;
    std::vector<QLIDShopProduct> shopInventory;
    std::vector<QLIDShopDonation> shopDonations;
    std::vector<QLIDShopClaimInProgress> shopClaims;
    String playerRegion;
    bool ingameFriendsEnabled = true;
    String profileName;
    String profileAvatar;
    int supportTier = 1;

    // Avatars: a text names a picture the service delivers (onImageLoaded with the text as key). The first
    // request of a text makes its holder and asks the connection; later ones only look it up.
    void requestAvatar(const String& avatar);
    // The avatar text of the player: the manager's own (profileAvatar) for currentPlayerId, else the one
    // of the platform friend with that id; requested when not empty. Empty when none is known.
    String avatarForPlayer(const LongId& playerId);
    // The picture of a requested avatar (a slot, with a texture once it arrived); null when never asked for.
    const TextureSlot* findAvatarImage(const String& avatar) const;
    bool hasAvatarRequest(const String& avatar) const { return avatarRequests_.count(std::string(avatar.view())) != 0; }
    // A notification's payload for the service (taken over): handed on while the service is in use and
    // ready; a missing one is reported.
    void handleNotificationPayload(std::unique_ptr<String> payload);
    int notificationsHandled = 0;
    bool isServiceAvailable() { return enabled && isReady(); }
    bool isWindowOpen() { return connection != nullptr && connection->isWindowOpen(); }
    // The platform friend entry with the player id; null when none.
    const PlatformFriendList::Entry* findFriendEntry(const LongId& playerId) const;
    // More than one known account while the account switch is offered.
    bool severalAccountsEnabled = false;
    bool hasSeveralAccounts() const { return severalAccountsEnabled && accounts.size() > 1; }
    // The service's own name for a player without a chosen one.
    static constexpr const char* kUnnamedPlayerName = "QLID Player";
    static bool isUnnamedPlayerName(const String& text) { return text == kUnnamedPlayerName; }
    // The first friend (by qlid, in order) whose presence says the friend is in this game now; empty when none.
    String firstLinkedFriend() const;
    // The environment setting: "prod" and "stage" name "production" and "staging", anything else as is;
    // kept in the settings under kEnvironmentSettingKey.
    static constexpr const char* kEnvironmentSettingKey = "environment";
    void setEnvironmentSetting(const String& name);
    // The player the game is logged in as (the home sets it).
    LongId currentPlayerId;

    // Per frame (dt in seconds) and the refresh of the state after start-up.
    virtual void perFrameStep(float /*dt*/) {}
    virtual void refreshState() {}

protected:
    // Shows the window (the SDK's own); the base shows nothing.
    virtual void presentWindow(const String& /*viewName*/) {}

private:
    // The entry for a bound or logged-in account (the known one by qlid or e-mail, or a new one) gets the
    // new token and no error, becomes current and is saved; whether it is remembered (not beyond
    // kMaxRememberedAccounts entries).
    bool takeCurrentAccount(const String& qlidToken, const String& email, bool remember);
    bool notificationsAllowed_ = false;
    String deviceId_;
    String language_;
    int windowOpens_ = 0;
    std::map<std::string, std::unique_ptr<TextureSlot>*> imageHolders_;
    std::map<std::string, std::unique_ptr<std::unique_ptr<TextureSlot>>> avatarRequests_;
    std::unique_ptr<JsonObject> settings_;
};

// A manager without an SDK (the headless client and tests): no game token; a window request is handed to
// the listener, if any, which can only report it.
class LocalQLIDManager final : public QLIDManager {
public:
    String gameAccountToken() override { return String(); }
    void setWindowListener(std::function<void(const String& viewName)> listener) { listener_ = std::move(listener); }
    void perFrameStep(float dt) override { frameTime += dt; }
    void refreshState() override { ++refreshes; }
    float frameTime = 0.0f;
    int refreshes = 0;

protected:
    void presentWindow(const String& viewName) override {
        if (listener_) {
            listener_(viewName);
        }
    }

private:
    std::function<void(const String&)> listener_;
};

// The game's account-service manager (null when the service is not used). Not owned.
QLIDManager* getQLIDManager();
void setQLIDManager(QLIDManager* manager);
// arePurchasesAllowed of the global manager; false without one.
bool purchasesAllowed();
// The account service's feature is on: always while the developer options are on, otherwise while the
// global manager exists, is enabled and the device has had a bound account.
bool isAccountServiceFeatureOn();
// Whether the account service may be shown to the player: never with the developer options on, otherwise
// while the global manager is enabled and ready.
bool isServiceFeatureAvailable();

} // namespace ql
