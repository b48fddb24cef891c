// The game's account manager: bind, log-in, forget and log-out through the SDK connection, and the
// connection's window bookkeeping.
#include "app/GameQLIDManager.h"
#include "ReadyHome.h"
#include "app/HomeScreenHolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DebugOptions.h"
#include "app/LoadingState.h"
#include "app/PlatformFriendList.h"
#include "app/QuillonId.h"
#include "data/KeychainFlags.h"
#include "json/JsonNode.h"
#include "home/PlayerInfo.h"
#include "json/JsonParser.h"
#include "port/keychain/MemoryKeychain.h"
#include "port/keychain/KeychainCache.h"

namespace ql {
namespace {

std::string gameQlidTestBase64(const std::string& in) {
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    if (i + 1 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
    } else if (i + 2 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
    }
    return out;
}

// An account token whose qlid claim is the id.
String gameQlidTestToken(const char* qlid) {
    return String(("h." + gameQlidTestBase64(std::string("{\"sub\":\"") + qlid + "\"}") + ".sig").c_str());
}

bool gameQlidCalled(const std::string& call) {
    for (const std::string& c : QuillonId::calls()) {
        if (c == call) {
            return true;
        }
    }
    return false;
}

// Every stored value and recorded call starts empty, and ends so.
class GameQLIDManagerTest : public ::testing::Test {
protected:
    // The social side on, as configure stores it for such a game; tests of the switch store their own.
    void SetUp() override {
        reset();
        QLIDManager::storeSocialFlag(true);
    }
    void TearDown() override {
        reset();
        QLIDManager::storeSocialFlag(false);
    }
    static void reset() {
        KeychainCache::instance().clear();
        for (const char* name : {QLIDManager::kAccountsEntry, QLIDManager::kCurrentIdEntry, QLIDManager::kCurrentEmailEntry,
                                 QLIDManager::kBoundMarkerEntry, QLIDManager::kPendingLoginEntry,
                                 QLIDManager::kPendingRegistrationEntry}) {
            KeychainCache::instance().cachedKeychainRemove(name);
        }
        QuillonId::clearCalls();
    }
};

// The game's social side follows the flag in the keychain, also the one a previous run stored.
TEST_F(GameQLIDManagerTest, TheSocialSideIsTheStoredFlag) {
    GameQLIDManager manager;
    QLIDManager::storeSocialFlag(false);
    EXPECT_FALSE(manager.isSocialEnabled());
    writeKeychainEntry(String(QLIDManager::kSocialFlagEntry), String("ON")); // any case
    EXPECT_TRUE(manager.isSocialEnabled());
    writeKeychainEntry(String(QLIDManager::kSocialFlagEntry), String("no"));
    EXPECT_FALSE(manager.isSocialEnabled());
    QLIDManager::storeSocialFlag(true);
    EXPECT_TRUE(manager.isSocialEnabled());
    QLIDManager::storeSocialFlag(false);
}

TEST_F(GameQLIDManagerTest, BindNeedsAllThreeValuesAndTellsTheSdkWithoutTheToken) {
    const String token("game-token");
    const String qlidToken = gameQlidTestToken("QL-1");
    const String email("a@example.invalid");
    const struct {
        String token, qlidToken, email;
        bool bound;
    } cases[] = {
        {token, qlidToken, email, true},
        {String(), qlidToken, email, false},
        {token, String(), email, false},
        {token, qlidToken, String(), false},
        {String(), String(), String(), false},
    };
    for (const auto& c : cases) {
        reset();
        GameQLIDManager manager;
        manager.bindAccount(c.token, c.qlidToken, c.email, true);
        EXPECT_EQ(manager.hasCurrentAccount(), c.bound) << c.token.c_str() << "/" << c.email.c_str();
        EXPECT_EQ(manager.accounts.size(), c.bound ? 1u : 0u);
        EXPECT_EQ(gameQlidCalled("accountBindingFailed()"), !c.bound);
        EXPECT_EQ(manager.hasBoundMarker(), c.bound);
        for (const std::string& call : QuillonId::calls()) {
            EXPECT_EQ(call.find("sig"), std::string::npos) << call; // no token text in the record
        }
    }
    reset();
    GameQLIDManager manager;
    manager.bindAccount(token, qlidToken, email, true);
    ASSERT_TRUE(manager.hasCurrentAccount());
    EXPECT_STREQ(manager.currentQlid().c_str(), "QL-1");
    EXPECT_TRUE(manager.currentQlidToken() == qlidToken);
    EXPECT_TRUE(gameQlidCalled("accountBoundWithToken(<" + std::to_string(qlidToken.length()) + " chars>)"));
    EXPECT_EQ(manager.messagesSent, 0); // no game server in this test: nothing queued, nothing claimed
}

TEST_F(GameQLIDManagerTest, LoadForgetAndTheRememberedLimit) {
    GameQLIDManager manager;
    for (int i = 0; i < 52; ++i) {
        const std::string id = "QL-" + std::to_string(i);
        const std::string mail = "p" + std::to_string(i) + "@example.invalid";
        manager.loadAccount(String(mail.c_str()), gameQlidTestToken(id.c_str()), true);
    }
    ASSERT_EQ(manager.accounts.size(), 52u);
    EXPECT_TRUE(manager.accounts[49].rememberMe);  // the 50th
    EXPECT_FALSE(manager.accounts[50].rememberMe); // the 51st and later are not remembered
    EXPECT_FALSE(manager.accounts[51].rememberMe);
    EXPECT_TRUE(gameQlidCalled("closeAllWindows()"));
    EXPECT_STREQ(manager.currentQlid().c_str(), "QL-51");
    EXPECT_EQ(manager.friendsVersion, -1);

    // A log-in again with a known e-mail replaces its token; nothing without a token or an e-mail.
    manager.loadAccount(String("p3@example.invalid"), gameQlidTestToken("QL-3"), true);
    EXPECT_EQ(manager.accounts.size(), 52u);
    EXPECT_STREQ(manager.currentQlid().c_str(), "QL-3");
    manager.loadAccount(String(), gameQlidTestToken("QL-99"), true);
    manager.loadAccount(String("x@example.invalid"), String(), true);
    EXPECT_EQ(manager.accounts.size(), 52u);

    // Forgetting removes one entry; the current one leaves no current account.
    manager.forgetAccount(String("QL-7"), String());
    EXPECT_EQ(manager.accounts.size(), 51u);
    EXPECT_TRUE(manager.hasCurrentAccount());
    manager.forgetAccount(String("QL-3"), String("p3@example.invalid"));
    EXPECT_EQ(manager.accounts.size(), 50u);
    EXPECT_FALSE(manager.hasCurrentAccount());

    // What was saved is what a later run reads.
    GameQLIDManager later;
    later.loadAccounts();
    EXPECT_EQ(later.accounts.size(), 50u);
    EXPECT_EQ(later.findAccount(String("QL-7"), String()), nullptr);
}

TEST_F(GameQLIDManagerTest, LogOutKeepsRememberedAccountsAndServerErrors) {
    const struct {
        bool remember;
        bool forgetFirst;
        size_t kept;
    } logOuts[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    for (const auto& c : logOuts) {
        reset();
        GameQLIDManager manager;
        manager.setGameAccount(String("game-token"), String("app-7"));
        manager.bindAccount(String("game-token"), gameQlidTestToken("QL-1"), String("a@example.invalid"), c.remember);
        manager.setNotificationBadge(true, 4);
        manager.enabled = true;
        manager.setOnline(true); // online with its game token: the log-out takes it offline
        if (c.forgetFirst) {
            manager.logOutAndForget();
        } else {
            manager.logOut();
        }
        EXPECT_FALSE(manager.hasCurrentAccount());
        ASSERT_EQ(manager.accounts.size(), c.kept);
        if (c.kept == 1) {
            EXPECT_STREQ(manager.accounts[0].appAccount.c_str(), "app-7");
        }
        EXPECT_EQ(manager.badgeCount, 0);
        EXPECT_FALSE(manager.badgeImportant);
        EXPECT_TRUE(gameQlidCalled("setOnline(false)"));
        EXPECT_TRUE(manager.gameAccountToken().isEmpty());
        EXPECT_FALSE(manager.loggingOut);
    }

    const struct {
        const char* code;
        size_t kept;
        bool tokenKept;
    } errors[] = {{QLIDManager::kTokenExpiredCode, 1, false}, {QLIDManager::kAccountGoneCode, 0, false}, {"other", 1, true}};
    for (const auto& e : errors) {
        reset();
        GameQLIDManager manager;
        manager.bindAccount(String("t"), gameQlidTestToken("QL-1"), String("a@example.invalid"), true);
        manager.onServerAccountError(String(e.code));
        EXPECT_FALSE(manager.hasCurrentAccount()) << e.code;
        EXPECT_TRUE(manager.hasBoundMarker());
        ASSERT_EQ(manager.accounts.size(), e.kept) << e.code;
        if (e.kept == 1) {
            EXPECT_EQ(manager.accounts[0].qlidToken.isEmpty(), !e.tokenKept) << e.code;
            EXPECT_EQ(manager.accounts[0].error.isEmpty(), e.tokenKept) << e.code;
        }
    }
}

TEST_F(GameQLIDManagerTest, EnvironmentsKeepTheirOwnAccounts) {
    GameQLIDManager manager;
    manager.setEnvironment(String("staging"));
    EXPECT_STREQ(manager.keyPrefix.c_str(), "STAGING.");
    EXPECT_FALSE(manager.productionEnabled);
    manager.bindAccount(String("t"), gameQlidTestToken("QL-1"), String("a@example.invalid"), true);
    manager.setEnvironment(String(QLIDManager::kProductionEnvironment));
    EXPECT_TRUE(manager.productionEnabled);
    EXPECT_TRUE(manager.accounts.empty());
    EXPECT_FALSE(manager.hasCurrentAccount());
    manager.setEnvironment(String("staging"));
    EXPECT_EQ(manager.accounts.size(), 1u);
    EXPECT_TRUE(manager.hasCurrentAccount());
    KeychainCache::instance().cachedKeychainRemove("STAGING." + std::string(QLIDManager::kAccountsEntry));
    KeychainCache::instance().cachedKeychainRemove("STAGING." + std::string(QLIDManager::kCurrentIdEntry));
    KeychainCache::instance().cachedKeychainRemove("STAGING." + std::string(QLIDManager::kBoundMarkerEntry));
}

TEST_F(GameQLIDManagerTest, TheHomesAccountButtonOpensTheWindowAndWaitsForIt) {
    const struct {
        bool enabled;
        bool notice; // configuration value 6 is 1
        bool opened;
        int state;
    } cases[] = {
        {true, false, true, 1},
        {true, true, false, 0},  // the configuration notice applies
        {false, false, false, 0}, // the service is not offered
    };
    QLIDManager* const installed = getQLIDManager();
    for (const auto& c : cases) {
        GameQLIDManager manager;
        manager.enabled = c.enabled;
        setQLIDManager(&manager);
        test::ReadyHome home([&c](HomeSettings& settings, HomeModel&) { settings.addConfigValue(6, c.notice ? 1 : 0); });
        HomeScreenHolder* view = home.mode->controller();
        ASSERT_NE(view, nullptr);
        QuillonId::clearCalls();
        EXPECT_EQ(view->onAccountButton(), c.opened) << c.enabled << c.notice;
        EXPECT_EQ(view->accountViewState, c.state) << c.enabled << c.notice;
        EXPECT_EQ(manager.windowOpens(), c.opened ? 1 : 0);
        EXPECT_EQ(manager.connection->isWindowOpen(), c.opened);
        EXPECT_EQ(gameQlidCalled("presentWindow(, )"), c.opened); // the first view, no link
        setQLIDManager(installed);
    }
}

TEST_F(GameQLIDManagerTest, ConnectionWindowsAndFacadeArguments) {
    GameQLIDManager manager;
    manager.enabled = true;
    NQLIDManager& connection = *manager.connection;
    EXPECT_TRUE(gameQlidCalled("setup()"));
    EXPECT_EQ(connection.nativeConnection()->delegateManager(), &connection);

    manager.deepLink = String("qlgame://shop");
    manager.deepLinkPending = true;
    manager.openWindow(String("login"));
    EXPECT_TRUE(connection.isWindowOpen());
    EXPECT_STREQ(connection.forcedView.c_str(), "login");
    EXPECT_TRUE(gameQlidCalled("presentWindow(login, qlgame://shop)"));
    manager.clearDeeplink();
    EXPECT_FALSE(manager.deepLinkPending);
    connection.reopenWindow(); // the consumed deep link goes as the empty text
    EXPECT_TRUE(gameQlidCalled("presentWindow(login, )"));
    connection.closeAllWindows();
    EXPECT_TRUE(connection.isWindowOpen()); // only the dismissal closes it for the game
    connection.onWindowDismissed();
    EXPECT_FALSE(connection.isWindowOpen());
    EXPECT_TRUE(connection.forcedView.isEmpty());
    QuillonId::clearCalls();
    connection.reopenWindow();
    EXPECT_TRUE(QuillonId::calls().empty());

    connection.presentChat(String("room-1"));
    EXPECT_TRUE(connection.isWindowOpen());
    EXPECT_TRUE(connection.forcedView.isEmpty());
    connection.createFriendRequest(String());
    connection.createFriendRequest(String("QL-2"));
    EXPECT_TRUE(gameQlidCalled("createFriendRequest(nil)"));
    EXPECT_TRUE(gameQlidCalled("createFriendRequest(QL-2)"));

    EXPECT_STREQ(connection.versionString().c_str(), QuillonId::kVersion); // no suffix: the SDK's text
    manager.settingStrings[NQLIDManager::kVersionSuffixKey] = String("ql");
    EXPECT_STREQ(connection.versionString().c_str(), (std::string(QuillonId::kVersion) + "-ql").c_str());
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST_F(GameQLIDManagerTest, DelegateReachesTheManagerOnlyThroughItsConnection) {
    GameQLIDManager manager;
    manager.enabled = true;
    QLIDDelegate& sdk = manager.connection->nativeConnection()->delegate();
    sdk.bindAccountWithToken(String("t"), gameQlidTestToken("QL-1"), String("a@example.invalid"), true);
    manager.accounts.push_back(QLIDAccountEntry{String("QL-2"), String(), String(), String("t2"), String(), true});
    const std::vector<IdAccount> listed = sdk.getAccounts();
    ASSERT_EQ(listed.size(), 1u); // the entry without an e-mail is left out
    const std::optional<IdAccount> current = sdk.getCurrentAccount();
    ASSERT_TRUE(current.has_value());
    EXPECT_STREQ(current->quillonId.c_str(), "QL-1");
    EXPECT_TRUE(current->email.has_value());
    EXPECT_TRUE(current->appAccount.isEmpty());

    // An e-mail-less current account goes to the SDK as nil, its empty texts as empty texts.
    manager.setCurrentAccount(&manager.accounts[1]);
    const std::optional<IdAccount> noMail = sdk.getCurrentAccount();
    ASSERT_TRUE(noMail.has_value());
    EXPECT_FALSE(noMail->email.has_value());
    EXPECT_TRUE(noMail->error.isEmpty());

    const struct {
        const char* stored;
        bool answered;
    } registrations[] = {{"{\"email\":\"n@example.invalid\",\"marketing\":false}", true},
                         {"{\"email\":\"n@example.invalid\"}", false}, // no marketing choice
                         {"{\"marketing\":true}", false},
                         {"nonsense", false}};
    for (const auto& r : registrations) {
        KeychainCache::instance().cachedKeychainWrite(QLIDManager::kPendingRegistrationEntry, r.stored);
        EXPECT_EQ(sdk.getPendingRegistration().has_value(), r.answered) << r.stored;
    }
    sdk.clearPendingRegistration();
    EXPECT_FALSE(sdk.getPendingRegistration().has_value());

    sdk.windowDidDismiss(); // no window open: nothing
    manager.openWindow(String("profile"));
    EXPECT_TRUE(manager.connection->isWindowOpen());
    sdk.windowDidDismiss();
    EXPECT_FALSE(manager.connection->isWindowOpen());

    sdk.setNotificationBadge(true, 3);
    sdk.setChatBadge(5, String("team"));
    sdk.setProfile(String("Me"), String("avatar:1"), 2);
    EXPECT_EQ(manager.badgeCount, 3);
    EXPECT_EQ(manager.chatBadges["team"], 5);
    EXPECT_EQ(manager.supportTier, 2);
    manager.online = true; // the SDK was told the player is online
    sdk.didEnterBackground();
    EXPECT_TRUE(gameQlidCalled("setOnline(false)"));

    manager.settingStrings[QLIDDelegate::kGameKey] = String("ql");
    manager.settingStrings[NQLIDManager::kVersionSuffixKey] = String("b");
    manager.setGameAccount(String("game-token"), String("app"));
    const IdConfiguration config = sdk.getConfig();
    EXPECT_STREQ(config.game.c_str(), "ql");
    EXPECT_STREQ(config.language.c_str(), QLIDDelegate::kDefaultLanguage);
    EXPECT_STREQ(config.gameAccountToken.c_str(), "game-token");

    sdk.forgetAccount(String("QL-1"), String());
    EXPECT_EQ(manager.accounts.size(), 1u);

    // A delegate whose connection is gone answers nothing.
    QLIDDelegate orphan;
    orphan.bindAccountWithToken(String("t"), gameQlidTestToken("QL-3"), String("c@example.invalid"), true);
    EXPECT_EQ(manager.accounts.size(), 1u);
    EXPECT_FALSE(orphan.getCurrentAccount().has_value());
    EXPECT_TRUE(orphan.getConfig().game.isEmpty());
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST_F(GameQLIDManagerTest, FriendsPresenceAndShopState) {
    GameQLIDManager manager;
    manager.enabled = true;
    QLIDDelegate& sdk = manager.connection->nativeConnection()->delegate();
    const std::vector<QLIDFriend> two = {{String("QL-A"), String("Ann"), String("a")}, {String("QL-B"), String("Bo"), String()}};
    const struct {
        bool enabled, social, current;
        std::vector<QLIDFriend> list;
        size_t kept;
        bool dirty, resolved;
    } friendCases[] = {
        {true, true, true, two, 2, false, false},   // sent (no game server here: queued nowhere)
        {true, true, false, two, 2, true, false},   // no current account: waits
        {true, false, true, two, 0, false, false},  // social side off: dropped
        {false, true, true, two, 0, false, false},  // service off: dropped
        {true, true, true, {}, 0, false, true},     // none: resolved without a message
    };
    for (const auto& c : friendCases) {
        reset();
        GameQLIDManager m;
        m.enabled = c.enabled;
        QLIDManager::storeSocialFlag(c.social);
        if (c.current) {
            m.bindAccount(String("t"), gameQlidTestToken("QL-1"), String("a@example.invalid"), true);
        }
        const int version = m.friendsVersion;
        m.connection->nativeConnection()->delegate().friendsChanged(c.list);
        EXPECT_EQ(m.friends.size(), c.kept);
        EXPECT_EQ(m.friendsDirty, c.dirty);
        EXPECT_EQ(m.friendsResolved, c.resolved);
        EXPECT_EQ(m.friendsVersion, version + (c.resolved ? 1 : 0));
    }

    QLIDFriendPresence online{String("QL-A"), String("ios"), String("Playing"), true, String(), {}};
    QLIDFriendPresence gameOnly{String("QL-B"), String(), String(), false, String(), {{"stage", String("3")}}};
    QLIDFriendPresence second = online;
    second.localizedStatus = String("Away");
    sdk.resetPresences({online, gameOnly, second});
    ASSERT_EQ(manager.presences.size(), 2u);
    EXPECT_EQ(manager.presences["QL-A"].size(), 2u); // grouped by qlid, in order
    EXPECT_EQ(manager.presenceVersion, 2);
    const QLIDFriendPresence gone{String("QL-A"), String(), String(), false, String(), {}};
    sdk.updatePresences({gone});
    EXPECT_EQ(manager.presences.count("QL-A"), 0u); // neither a system name nor game data: removed
    EXPECT_EQ(manager.presences.count("QL-B"), 1u);
    EXPECT_EQ(manager.presenceVersion, 3);

    sdk.setShopItems({{String("gems"), 2}}, {{String("d1"), String("gems"), String("QL-A"), String(), String()}},
                     {{String("c1"), String("gems"), String("claim")}});
    EXPECT_EQ(manager.shopInventory.size(), 1u);
    EXPECT_EQ(manager.shopDonations.size(), 1u);
    EXPECT_EQ(manager.shopClaims.size(), 1u);
    sdk.setShopItems({}, {}, {});
    EXPECT_TRUE(manager.shopInventory.empty() && manager.shopDonations.empty() && manager.shopClaims.empty());
    sdk.purchasesReceived({{String("gems"), 3}, {String("coins"), 1}});
    ASSERT_EQ(manager.purchasesQueue.size(), 2u);
    EXPECT_EQ(manager.purchasesQueue.front().quantity, 3);
    manager.clearCurrentAccount();
    EXPECT_TRUE(manager.purchasesQueue.empty());
}


// The friends' entries of an earlier list go when the account service reports no friends at all: nothing
// is asked of the server, and the empty list counts as resolved.
TEST_F(GameQLIDManagerTest, NoFriendsEmptiesTheEntriesOfTheEarlierList) {
    const bool ownList = getPlatformFriendList() == nullptr;
    PlatformFriendList& platform = createPlatformFriendList();
    GameQLIDManager m;
    m.enabled = true;
    m.bindAccount(String("t"), gameQlidTestToken("QL-1"), String("a@example.invalid"), true);
    QLIDDelegate& sdk = m.connection->nativeConnection()->delegate();
    sdk.friendsChanged({{String("QL-A"), String("Ann"), String("a")}});
    std::vector<std::unique_ptr<PlayerInfo>> players;
    auto ann = std::make_unique<PlayerInfo>();
    ann->id = std::make_unique<LongId>(7, 3);
    ann->texts[PlatformFriendList::kPlatformIdText] = std::make_unique<String>("QL-A");
    players.push_back(std::move(ann));
    m.onServerFriendEntries(players);
    ASSERT_EQ(platform.entries().size(), 1u);
    ASSERT_EQ(platform.friendEntries().size(), 1u);

    const int version = m.friendsVersion;
    sdk.friendsChanged({});
    EXPECT_TRUE(platform.entries().empty());
    EXPECT_TRUE(platform.friendEntries().empty());
    EXPECT_TRUE(m.friendsResolved);
    EXPECT_FALSE(m.friendsDirty);
    EXPECT_EQ(m.friendsVersion, version + 1);
    if (ownList) {
        destroyPlatformFriendList();
    }
}

// A manager with the game's settings (the SDK's own connection) and a loading state of its own whose
// keychain lives only for the test.
struct HookFixture {
    explicit HookFixture(const std::string& extra = std::string()) {
        const std::string text = std::string("{\"") + QLIDManager::kSdkConfigKey + "\":\"game\",\"" + QLIDManager::kNativeKey +
                                 "\":true,\"" + QLIDManager::kEnabledKey + "\":false" + extra + "}";
        std::unique_ptr<JsonNode> node(parseJsonStrict(text.c_str(), text.size()));
        manager.applySettings(std::unique_ptr<JsonObject>(node != nullptr ? node.release()->asObject() : nullptr));
        manager.enabled = true;
        manager.loadingOverride = &loading;
        QuillonId::clearCalls();
    }
    // Installed before the loading state below reads its credentials from it.
    struct OwnKeychain {
        OwnKeychain() { setKeychain(&store); }
        ~OwnKeychain() { setKeychain(nullptr); }
        MemoryKeychain store;
    } keychain;
    ConnectionSettings settings;
    ClientVersion version;
    LoadingState loading{settings, version, 2};
    GameQLIDManager manager;
};

// The home data decides whether the player gets the service: the server's flag first, then the bound
// marker, else the settings' player list (a missing list allows everyone; names and the wildcard match
// ignoring case). The game token is kept in every case, the app account only when allowed.
// Resetting the bind state ends the follow-up and writes the slot's credential to the keychain again.
TEST_F(GameQLIDManagerTest, ResettingTheBindStateWritesTheSlotsCredentialAgain) {
    HookFixture fixture;
    GameQLIDManager& manager = fixture.manager;
    manager.bindFollowUp = true;
    fixture.loading.storeCredential(fixture.loading.slotIndex(), String("token"), 7, 9);
    ASSERT_TRUE(fixture.loading.isStoredAccountCurrent());
    fixture.keychain.store.clear(); // the stored entries went away
    KeychainCache::instance().clear();
    EXPECT_FALSE(fixture.loading.isStoredAccountCurrent());
    manager.resetBindState();
    EXPECT_FALSE(manager.bindFollowUp);
    EXPECT_TRUE(fixture.loading.isStoredAccountCurrent());

    // A slot without a credential writes nothing.
    fixture.loading.clearCredential(fixture.loading.slotIndex());
    manager.resetBindState();
    EXPECT_FALSE(fixture.loading.isStoredAccountCurrent());
}

TEST_F(GameQLIDManagerTest, HomeDataKeepsTheGameTokenAndDecidesTheServiceForThePlayer) {
    const std::string list = std::string(",\"") + GameQLIDManager::kServicePlayersKey + "\":";
    const struct {
        const char* name;
        bool flag;
        bool bound;
        std::string settings;
        bool allowed;
    } cases[] = {
        {"no server flag", false, true, "", false},
        {"bound marker", true, true, list + "[\"9-9\"]", true},
        {"no list", true, false, "", true},
        {"named, other case", true, false, list + "[1, \"7-X\", \"12-34A\"]", true},
        {"wildcard", true, false, list + "[\"*\"]", true},
        {"not named", true, false, list + "[\"12-3\", 5]", false},
        {"empty list", true, false, list + "[]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HookFixture fixture(c.settings);
        GameQLIDManager& manager = fixture.manager;
        QLIDManager::storeSocialFlag(true); // as configure stored it
        if (c.bound) {
            manager.writeStored(String(QLIDManager::kBoundMarkerEntry), String(QLIDManager::kBoundMarkerValue));
        }
        manager.onHomeData(String("game-token"), String("credential"), 12, 34, String("12-34a"), c.flag);
        EXPECT_EQ(manager.gameAccountToken(), String("game-token"));
        EXPECT_EQ(manager.serviceAllowed, c.allowed);
        EXPECT_EQ(manager.isReady(), c.allowed);
        EXPECT_EQ(manager.appAccount(), c.allowed ? String("12-34a") : String());
        // The social side is on: an allowed player's profile is asked for.
        EXPECT_EQ(gameQlidCalled("requestProfileInfo()"), c.allowed);
        manager.removeStored(String(QLIDManager::kBoundMarkerEntry));
    }
}

// Without a current service account the home data's game credential is stored for the slot in use; with
// one, or without a credential token, the slot keeps what it holds. The refusal of the game account drops both tokens, the stored
// credential and a bind under way.
TEST_F(GameQLIDManagerTest, HomeDataStoresTheGameCredentialAndARefusalClearsIt) {
    HookFixture fixture;
    GameQLIDManager& manager = fixture.manager;
    manager.onHomeData(String("game-token"), String(), 5, -6, String("5--6"), true);
    EXPECT_FALSE(fixture.loading.getCredential(2).valid);
    manager.onHomeData(String("game-token"), String("credential"), 5, -6, String("5--6"), true);
    const CredentialSlot& slot = fixture.loading.getCredential(2);
    EXPECT_TRUE(slot.valid);
    EXPECT_EQ(slot.token, String("credential"));
    EXPECT_EQ(slot.idHigh, 5);
    EXPECT_EQ(slot.idLow, -6);
    EXPECT_TRUE(fixture.loading.isStoredAccountCurrent());

    manager.bindInProgress = true;
    manager.bindFollowUp = true;
    manager.clearGameAccount();
    EXPECT_TRUE(manager.gameAccountToken().isEmpty());
    EXPECT_TRUE(manager.appAccount().isEmpty());
    EXPECT_FALSE(manager.bindInProgress);
    EXPECT_FALSE(manager.bindFollowUp);
    EXPECT_FALSE(fixture.loading.isStoredAccountCurrent());

    // With a current service account the credential of the slot stays as it is.
    manager.loadAccount(String("a@example.invalid"), gameQlidTestToken("QL-9"), true);
    ASSERT_TRUE(manager.hasCurrentAccount());
    manager.onHomeData(String("other"), String("other-credential"), 7, 8, String("7-8"), true);
    EXPECT_FALSE(fixture.loading.getCredential(2).valid);
}

// Whether a bound account must be restored, for each stored state; developer options or a disabled
// service say no whatever is stored.
TEST_F(GameQLIDManagerTest, AccountRestoreIsNeededOnlyForABoundDeviceWithoutItsAccount) {
    const struct {
        const char* name;
        bool enabled, developer, binding, bound, current, stored, confirmed;
        bool needed;
    } cases[] = {
        {"disabled", false, false, true, true, false, false, false, false},
        {"developer options", true, true, true, true, false, false, false, false},
        {"bind under way", true, false, true, false, false, false, false, true},
        {"never bound", true, false, false, false, false, false, false, false},
        {"account current", true, false, false, true, true, false, false, false},
        {"stored, confirmed", true, false, false, true, false, true, true, false},
        {"stored, not confirmed", true, false, false, true, false, true, false, true},
        {"nothing stored", true, false, false, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HookFixture fixture;
        GameQLIDManager& manager = fixture.manager;
        // Fresh options made under the case's developer switch.
        const bool developerBuild = DebugOptions::developerBuild();
        destroyDebugOptions();
        DebugOptions::setDeveloperBuild(c.developer);
        createDebugOptions();
        DebugOptions::setDeveloperBuild(developerBuild);
        if (c.current) {
            manager.loadAccount(String("a@example.invalid"), gameQlidTestToken("QL-2"), true);
        }
        if (c.bound) {
            manager.writeStored(String(QLIDManager::kBoundMarkerEntry), String(QLIDManager::kBoundMarkerValue));
        } else {
            manager.removeStored(String(QLIDManager::kBoundMarkerEntry));
        }
        if (c.stored) {
            fixture.loading.storeCredential(2, String("credential"), 3, 4);
        }
        if (c.confirmed) {
            EXPECT_TRUE(fixture.loading.confirmStoredAccount());
        }
        manager.enabled = c.enabled;
        manager.bindInProgress = c.binding;
        EXPECT_EQ(manager.needsAccountRestore(), c.needed);
        destroyDebugOptions();
        manager.removeStored(String(QLIDManager::kBoundMarkerEntry));
    }
}

// The game's log-out forgets the slot's game account as well, so the next log-in starts anew.
TEST_F(GameQLIDManagerTest, LogOutForgetsTheSlotsGameAccount) {
    HookFixture fixture;
    fixture.loading.storeCredential(2, String("credential"), 3, 4);
    fixture.manager.loadAccount(String("a@example.invalid"), gameQlidTestToken("QL-3"), false);
    fixture.manager.logOut();
    EXPECT_FALSE(fixture.manager.hasCurrentAccount());
    EXPECT_FALSE(fixture.loading.getCredential(2).valid);
    EXPECT_FALSE(fixture.loading.isStoredAccountCurrent());
}

// A pending deep link goes with one opening only; the profile, chat and invite openings drop it even
// when the service is not ready, and open nothing then. The profile request fails at once while not ready.
TEST_F(GameQLIDManagerTest, OpeningsUseAPendingDeepLinkOnceAndNeedTheService) {
    HookFixture fixture;
    GameQLIDManager& manager = fixture.manager;
    manager.deepLink = String("qlgame://shop");
    manager.deepLinkPending = true;
    manager.openWindow(String());
    EXPECT_TRUE(gameQlidCalled("presentWindow(, qlgame://shop)"));
    QuillonId::clearCalls();
    manager.openWindow(String());
    EXPECT_TRUE(gameQlidCalled("presentWindow(, )"));

    manager.serviceAllowed = false;
    manager.deepLink = String("qlgame://chat");
    manager.deepLinkPending = true;
    QuillonId::clearCalls();
    manager.openPublicProfile(String("QL-5"));
    manager.openChatWindow(String("room"));
    manager.openWindowWithInvite(String("battle"), String("payload"));
    EXPECT_TRUE(manager.deepLink.isEmpty());
    EXPECT_FALSE(manager.deepLinkPending);
    EXPECT_TRUE(QuillonId::calls().empty());
    manager.requestProfileInfoIfReady();
    EXPECT_TRUE(QuillonId::calls().empty());

    manager.serviceAllowed = true;
    manager.openPublicProfile(String("QL-5"));
    manager.openChatWindow(String("room"));
    manager.requestProfileInfoIfReady();
    EXPECT_TRUE(gameQlidCalled("presentPublicProfile(QL-5)"));
    EXPECT_TRUE(gameQlidCalled("presentChat(room)"));
    EXPECT_TRUE(gameQlidCalled("requestProfileInfo()"));
}

} // namespace
} // namespace ql

#include "app/GameInstance.h"
#include "app/SupportService.h"

namespace ql {
namespace {

// An account token (three parts) whose claims object is the JSON text.
String gameQlidClaimsToken(const std::string& claims) { return String(("h." + gameQlidTestBase64(claims) + ".sig").c_str()); }

// The online state the SDK hears: changes only while the service is enabled and ready, online only with a
// game account token; a disabled or unready service takes a stored online state back to offline.
TEST_F(GameQLIDManagerTest, TheOnlineStateFollowsTheGameTokenWhileTheServiceIsReady) {
    const struct {
        const char* name;
        bool enabled, ready, token, stored, ask;
        bool online;
        const char* call; // the facade call, or null for none
    } cases[] = {
        {"goes online with a token", true, true, true, false, true, true, "setOnline(true)"},
        {"no token: offline stays offline", true, true, false, false, true, false, nullptr},
        {"no token: online stays online", true, true, false, true, true, true, nullptr},
        {"asked for the state it has", true, true, true, true, true, true, nullptr},
        {"goes offline", true, true, true, true, false, false, "setOnline(false)"},
        {"not ready: back offline", true, false, true, true, true, false, "setOnline(false)"},
        {"disabled: back offline", false, true, true, true, true, false, "setOnline(false)"},
        {"disabled and offline: nothing", false, true, true, false, true, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HookFixture fixture;
        GameQLIDManager& manager = fixture.manager;
        manager.enabled = c.enabled;
        manager.serviceAllowed = c.ready;
        manager.setGameAccount(c.token ? String("game-token") : String(), String());
        manager.online = c.stored;
        QuillonId::clearCalls();
        manager.setOnline(c.ask);
        EXPECT_EQ(manager.online, c.online);
        if (c.call != nullptr) {
            EXPECT_EQ(QuillonId::calls(), std::vector<std::string>{c.call});
        } else {
            EXPECT_TRUE(QuillonId::calls().empty());
        }
    }
}

// The frame step: a pending deep link opens the window once (the next frames open nothing), the online
// state follows the game token; the purchases step runs it every frame.
TEST_F(GameQLIDManagerTest, TheFrameStepOpensAPendingDeepLinkOnceAndFollowsTheGameToken) {
    HookFixture fixture;
    GameQLIDManager& manager = fixture.manager;
    manager.deepLink = String("qlgame://shop");
    manager.deepLinkPending = true;
    manager.setGameAccount(String("game-token"), String());
    manager.processPurchasesQueue();
    EXPECT_EQ(QuillonId::calls(), (std::vector<std::string>{"presentWindow(, qlgame://shop)", "setOnline(true)"}));
    EXPECT_TRUE(manager.online);
    QuillonId::clearCalls();
    manager.setGameAccount(String(), String());
    manager.update();
    manager.update();
    // Without the token the service goes offline, once; the deep link went with the first opening.
    EXPECT_EQ(QuillonId::calls(), std::vector<std::string>{"setOnline(false)"});
    EXPECT_FALSE(manager.online);
    EXPECT_FALSE(manager.deepLinkPending);
    // The home's notification switch reaches the SDK as well.
    manager.setNotificationsAllowed(true);
    EXPECT_TRUE(manager.notificationsAllowed());
    EXPECT_TRUE(gameQlidCalled("setNotificationsAllowed(true)"));
}

// The preload asks the SDK once per manager: only while enabled and ready, on a recent enough system, with
// the settings' switch on (a missing switch counts as off). A first attempt that stopped at the system's
// version is not tried again.
TEST_F(GameQLIDManagerTest, ThePreloadRunsOnceOnARecentSystemWhenTheSettingsAskForIt) {
    const std::string on = std::string(",\"") + QLIDManager::kPreloadKey + "\":true";
    const std::string off = std::string(",\"") + QLIDManager::kPreloadKey + "\":false";
    const struct {
        const char* name;
        std::string settings;
        const char* system;
        bool ready;
        bool preloaded, asked;
    } cases[] = {
        {"asked for", on, "6.1.0", true, true, true},
        {"same version", on, "3.10", true, true, true},
        {"older system", on, "3.9.2", true, true, false},
        {"switch off", off, "6.1", true, true, false},
        {"no switch", "", "6.1", true, true, false},
        {"not ready", on, "6.1", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HookFixture fixture(c.settings);
        fixture.manager.serviceAllowed = c.ready;
        setSupportSystemVersionForTesting(String(c.system));
        fixture.manager.preload();
        EXPECT_EQ(fixture.manager.preloaded, c.preloaded);
        EXPECT_EQ(gameQlidCalled("preload()"), c.asked);
        setSupportSystemVersionForTesting(String("9.0"));
        QuillonId::clearCalls();
        fixture.manager.preload();
        EXPECT_EQ(gameQlidCalled("preload()"), !c.preloaded && c.ready);
    }
    setSupportSystemVersionForTesting(String());
}

// A pending log-in is kept for the game account it was sent for: after the game account changed it is not
// given back; while the connection's forced view is the registration view no game account is recorded.
TEST_F(GameQLIDManagerTest, APendingLogInBelongsToTheGameAccountItWasSentFor) {
    HookFixture fixture;
    GameQLIDManager& manager = fixture.manager;
    NQLIDManager* connection = manager.connection.get();
    const String first = gameQlidClaimsToken(std::string("{\"") + QLIDManager::kGameAccountClaim + "\":\"G-1\"}");
    const String second = gameQlidClaimsToken(std::string("{\"") + QLIDManager::kGameAccountClaim + "\":\"G-2\"}");
    String email;
    bool remember = false;
    manager.setGameAccount(first, String());
    manager.setPendingLogin(connection, String("a@example.invalid"), true);
    ASSERT_TRUE(manager.getPendingLogin(connection, email, remember));
    EXPECT_STREQ(email.c_str(), "a@example.invalid");
    EXPECT_TRUE(remember);
    manager.setGameAccount(second, String());
    EXPECT_FALSE(manager.getPendingLogin(connection, email, remember));

    connection->forcedView = String("Register");
    manager.setPendingLogin(connection, String("b@example.invalid"), false);
    manager.setGameAccount(first, String()); // the registration view records no game account
    EXPECT_TRUE(manager.getPendingLogin(connection, email, remember));
    connection->forcedView = String();
    EXPECT_FALSE(manager.getPendingLogin(connection, email, remember));
    // A value without the game account member was kept for none: not for this one.
    manager.writeStored(String(QLIDManager::kPendingLoginEntry), String("{\"email\":\"c@example.invalid\",\"remember\":true}"));
    EXPECT_FALSE(manager.getPendingLogin(connection, email, remember));
    manager.clearPendingLogin();
}

// The environment names the SDK's back end and, with the staging tools on outside production, their address.
TEST_F(GameQLIDManagerTest, TheEnvironmentNamesTheBackEndForTheSdk) {
    const std::string tools = std::string(",\"") + QLIDManager::kStagingToolsKey + "\":true";
    const std::string production = std::string(",\"") + QLIDManager::kProductionKey + "\":true";
    const struct {
        const char* name;
        std::string settings;
        bool production;
        const char* backend;
        const char* toolsAddress; // null: not set
    } cases[] = {
        {"staging", "", false, QLIDManager::kStagingBackend, ""},
        {"staging", tools, false, QLIDManager::kStagingBackend, QLIDManager::kStagingToolsAddress},
        {"production", tools, true, QLIDManager::kProductionBackend, ""},
        {"production", "", true, QLIDManager::kProductionBackend, nullptr},
        {"qa", production, true, QLIDManager::kProductionBackend, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + c.settings);
        HookFixture fixture(c.settings);
        GameQLIDManager& manager = fixture.manager;
        manager.setEnvironment(String(c.name));
        EXPECT_EQ(manager.productionEnabled, c.production);
        EXPECT_EQ(manager.settings()->getStringOr(QLIDManager::kBackendKey, String()), String(c.backend));
        EXPECT_EQ(manager.settingStrings[QLIDManager::kBackendKey], String(c.backend));
        EXPECT_EQ(manager.settings()->getString(QLIDManager::kToolsAddressKey) != nullptr, c.toolsAddress != nullptr);
        if (c.toolsAddress != nullptr) {
            EXPECT_EQ(manager.settingStrings[QLIDManager::kToolsAddressKey], String(c.toolsAddress));
        }
    }
}

// Clearing the stored data of an environment removes that environment's values and the device identifier
// only: another environment's values stay.
TEST_F(GameQLIDManagerTest, ClearingStoredDataLeavesOtherEnvironmentsAlone) {
    HookFixture fixture;
    GameQLIDManager& manager = fixture.manager;
    manager.setEnvironment(String("staging"));
    manager.bindAccount(String("t"), gameQlidTestToken("QL-1"), String("a@example.invalid"), true);
    manager.setTutorialComplete();
    manager.setPendingRegistration(String("n@example.invalid"), true);
    manager.setPendingLogin(manager.connection.get(), String("a@example.invalid"), true);
    KeychainCache::instance().cachedKeychainWrite(QLIDManager::kDeviceIdEntry, "ABCDEFGH");
    manager.deepLink = String("qlgame://shop");
    manager.deepLinkPending = true;
    manager.bindInProgress = true;

    manager.clearStoredData(String("production"));
    manager.loadAccounts();
    EXPECT_EQ(manager.accounts.size(), 1u);
    EXPECT_TRUE(manager.hasCurrentAccount());
    EXPECT_TRUE(manager.isTutorialComplete());

    manager.clearStoredData(String("Staging"));
    manager.loadAccounts();
    EXPECT_TRUE(manager.accounts.empty());
    EXPECT_FALSE(manager.hasCurrentAccount());
    EXPECT_FALSE(manager.hasBoundMarker());
    EXPECT_FALSE(manager.isTutorialComplete());
    String email;
    bool flag = false;
    EXPECT_FALSE(manager.getPendingRegistration(email, flag));
    EXPECT_FALSE(manager.getPendingLogin(manager.connection.get(), email, flag));
    EXPECT_FALSE(KeychainCache::instance().cachedKeychainHas(QLIDManager::kDeviceIdEntry));
    EXPECT_TRUE(manager.deepLink.isEmpty());
    EXPECT_FALSE(manager.deepLinkPending);
    EXPECT_FALSE(manager.bindInProgress);
}

// A registration under way, the tutorial's end and the pending log-in are values of the environment: a
// log-in under an environment's prefix removes the pending ones, the tutorial's end stays.
TEST_F(GameQLIDManagerTest, PendingValuesGoWithTheLogInUnderTheEnvironmentsPrefix) {
    HookFixture fixture;
    GameQLIDManager& manager = fixture.manager;
    manager.setEnvironment(String("staging"));
    manager.setTutorialComplete();
    manager.setPendingRegistration(String("n@example.invalid"), false);
    manager.setPendingLogin(manager.connection.get(), String("n@example.invalid"), true);
    EXPECT_TRUE(KeychainCache::instance().cachedKeychainHas(std::string("STAGING.") + QLIDManager::kPendingRegistrationEntry));
    EXPECT_TRUE(KeychainCache::instance().cachedKeychainHas(std::string("STAGING.") + QLIDManager::kTutorialEntry));
    manager.loadAccount(String("n@example.invalid"), gameQlidTestToken("QL-4"), true);
    String email;
    bool flag = false;
    EXPECT_FALSE(manager.getPendingRegistration(email, flag));
    EXPECT_FALSE(manager.getPendingLogin(manager.connection.get(), email, flag));
    EXPECT_TRUE(manager.isTutorialComplete());
    manager.clearStoredData(String("staging"));
}

// The slot's stored game credential after the SDK's bind and after a server account error: the bind drops
// it; the error drops the game account, asks for a bind and reloads the game, removing the credential when
// current and resetting the whole slot otherwise.
TEST_F(GameQLIDManagerTest, BindAndServerErrorsDropTheSlotsGameCredential) {
    {
        HookFixture fixture;
        fixture.loading.storeCredential(2, String("credential"), 3, 4);
        fixture.manager.bindAccount(String("game"), gameQlidTestToken("QL-1"), String("a@example.invalid"), true);
        EXPECT_FALSE(fixture.loading.getCredential(2).valid);
        EXPECT_TRUE(gameQlidCalled("accountBoundWithToken(<" + std::to_string(gameQlidTestToken("QL-1").length()) + " chars>)"));
    }
    for (const bool current : {true, false}) {
        SCOPED_TRACE(current ? "credential current" : "credential changed behind the slot");
        GameInstance game;
        game.start(nullptr);
        HookFixture fixture;
        GameQLIDManager& manager = fixture.manager;
        fixture.loading.storeCredential(2, String("credential"), 3, 4);
        keychainWriteString(LoadingState::kAccountNameKeys[0], "name");
        if (!current) {
            keychainWriteString(std::string("session.idLow.") + LoadingState::getEnvironmentName(2), "99"); // another account's ids behind the slot
        }
        manager.setGameAccount(String("game-token"), String("3-4"));
        manager.onServerAccountError(String(QLIDManager::kTokenExpiredCode));
        EXPECT_TRUE(manager.gameAccountToken().isEmpty());
        EXPECT_TRUE(manager.appAccount().isEmpty());
        EXPECT_TRUE(manager.bindInProgress);
        EXPECT_TRUE(manager.bindFollowUp);
        EXPECT_FALSE(fixture.loading.getCredential(2).valid);
        // Only the slot's reset removes the account's name as well.
        EXPECT_EQ(keychainHasItem(std::string(LoadingState::kAccountNameKeys[0])), current);
        EXPECT_EQ(game.accountSlotValue, current ? 0 : -1); // the game's slot value goes with the slot's reset
        EXPECT_TRUE(game.isReloadRequested());
        keychainDeleteItem(std::string(LoadingState::kAccountNameKeys[0]));
    }
}

// The log-in's account records reach the game manager as the server's account errors: the first keeps the
// account without its token, the second forgets it; a disabled service only notes the record.
TEST_F(GameQLIDManagerTest, TheLogInsAccountRecordsAreTheServersAccountErrors) {
    const struct {
        int record;
        bool enabled;
        size_t kept;
        bool current, binding;
    } cases[] = {
        {QLIDManager::kAccountRecordFirst, true, 1, false, true},
        {QLIDManager::kAccountRecordSecond, true, 0, false, true},
        {QLIDManager::kAccountRecordSecond, false, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        HookFixture fixture;
        GameQLIDManager& manager = fixture.manager;
        manager.bindAccount(String("t"), gameQlidTestToken("QL-1"), String("a@example.invalid"), true);
        manager.enabled = c.enabled;
        manager.onAccountRecord(c.record);
        EXPECT_EQ(manager.lastAccountRecord, c.record);
        ASSERT_EQ(manager.accounts.size(), c.kept);
        EXPECT_EQ(manager.hasCurrentAccount(), c.current);
        EXPECT_EQ(manager.bindInProgress, c.binding);
        if (c.kept == 1 && c.enabled) {
            EXPECT_TRUE(manager.accounts[0].qlidToken.isEmpty());
            EXPECT_STREQ(manager.accounts[0].error.c_str(), QLIDManager::kTokenExpiredCode);
        }
    }
}

// The service's window: the game pauses while it is open when the settings ask for it, the window's name
// is kept once however often it is presented, and the close resumes the game and lets the home's account
// view refresh.
TEST_F(GameQLIDManagerTest, TheWindowPausesTheGameAndKeepsItsNameOnce) {
    for (const bool pause : {true, false}) {
        SCOPED_TRACE(pause ? "paused while open" : "running while open");
        GameInstance game;
        game.start(nullptr);
        HookFixture fixture;
        GameQLIDManager& manager = fixture.manager;
        manager.connection->setup(); // the SDK's dismissals reach this manager
        manager.pauseGameWhileOpen = pause;
        manager.openWindow(String("login"));
        manager.connection->reopenWindow();
        EXPECT_EQ(manager.windowNameCount, 1);
        EXPECT_EQ(game.isPaused(), pause);
        EXPECT_EQ(game.serviceWindowOpen, pause);
        manager.connection->nativeConnection()->delegate().windowDidDismiss();
        EXPECT_EQ(manager.windowNameCount, 0);
        EXPECT_FALSE(game.isPaused());
        EXPECT_FALSE(game.serviceWindowOpen);
        EXPECT_EQ(game.serviceResumeTicks != 0, pause);
        // A second dismissal finds no open window: nothing more is popped.
        manager.connection->nativeConnection()->delegate().windowDidDismiss();
        EXPECT_EQ(manager.windowNameCount, 0);
    }
    // Blocked windows: a pending deep link waits.
    GameInstance game;
    game.start(nullptr);
    HookFixture fixture;
    game.accountWindowsBlocked = true;
    fixture.manager.deepLink = String("qlgame://shop");
    fixture.manager.deepLinkPending = true;
    fixture.manager.update();
    EXPECT_FALSE(gameQlidCalled("presentWindow(, qlgame://shop)"));
    game.accountWindowsBlocked = false;
    fixture.manager.update();
    EXPECT_TRUE(gameQlidCalled("presentWindow(, qlgame://shop)"));
}

} // namespace
} // namespace ql
