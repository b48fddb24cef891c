// The account service's purchased products on their way into the game (one claim at a time), the
// friends' players the game server names, the in-game friends offered back and the delegate's forwarding.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameQLIDManager.h"
#include "app/PendingClaim.h"
#include "app/PlatformFriendList.h"
#include "app/PurchaseManager.h"
#include "app/QuillonId.h"
#include "home/PayloadRecords.h"
#include "home/PlayerInfo.h"
#include "port/device/AppNotifications.h"
#include "port/keychain/KeychainCache.h"

namespace ql {
namespace {

// A manager whose home takes touches when the test says so.
class ClaimingManager final : public GameQLIDManager {
public:
    bool isHomeInteractive() override { return homeUp; }
    bool homeUp = true;
};

int claimCalls() {
    int n = 0;
    for (const std::string& call : QuillonId::calls()) {
        n += call.rfind("claimShopItem(", 0) == 0 ? 1 : 0;
    }
    return n;
}

class AccountPurchasesTest : public ::testing::Test {
protected:
    void SetUp() override {
        PendingClaim::createHandler(); // the purchase logic's, while it runs
        setClaimCompleter(nullptr);
        setClaimCompletion(nullptr);
        QuillonId::clearCalls();
        KeychainCache::instance().clear();
        QLIDManager::storeSocialFlag(true); // as configure stores it for a game with its social side on
    }
    void TearDown() override {
        QLIDManager::storeSocialFlag(false);
        PendingClaim::releaseHandler();
        setQLIDManager(nullptr);
        QuillonId::clearCalls();
    }
};

// A product of three units is claimed three times, one unit each time the handler is free, and leaves the
// queue with the third claim; the next product waits for its turn.
TEST_F(AccountPurchasesTest, AProductIsClaimedOneUnitEachTimeTheHandlerIsFree) {
    ClaimingManager manager;
    manager.enabled = true;
    manager.purchasesAllowed = true;
    setQLIDManager(&manager);
    manager.connection->nativeConnection()->delegate().purchasesReceived({{String("gems"), 3}, {String("coins"), 1}});
    const struct {
        size_t queued;      // products left after the frame
        int frontQuantity;  // the front product's units then
    } rounds[] = {{2, 2}, {2, 1}, {1, 1}, {0, 0}};
    for (size_t i = 0; i < std::size(rounds); ++i) {
        manager.processPurchasesQueue();
        manager.processPurchasesQueue(); // busy: nothing more this frame or the next
        ASSERT_NE(PendingClaim::current(), nullptr) << i;
        EXPECT_EQ(PendingClaim::current()->productId, i < 3 ? "gems" : "coins") << i;
        EXPECT_EQ(claimCalls(), static_cast<int>(i) + 1) << i; // the SDK is asked for each unit's claim token
        EXPECT_EQ(manager.purchasesQueue.size(), rounds[i].queued) << i;
        if (!manager.purchasesQueue.empty()) {
            EXPECT_EQ(manager.purchasesQueue.front().quantity, rounds[i].frontQuantity) << i;
        }
        EXPECT_TRUE(manager.isClaimHandlerBusy());
        // The SDK gives the token, the game server delivers the item: the handler is free again.
        manager.connection->nativeConnection()->delegate().claimShopItemResult(PendingClaim::current()->productId,
                                                                               String("claim"), String());
        EXPECT_EQ(PendingClaim::current()->claimToken, "claim");
        PendingClaim::onServerAnswer(0, PendingClaim::current()->productId);
        EXPECT_EQ(PendingClaim::current(), nullptr);
    }
    EXPECT_EQ(manager.claimsStarted, 4);
}

// The claim handler lives with the purchase logic: before it starts and after it ends nothing is claimed,
// and its end drops the claim in hand.
TEST_F(AccountPurchasesTest, ClaimsAreTakenUpOnlyWhileThePurchaseLogicHoldsTheHandler) {
    ClaimingManager manager;
    manager.enabled = true;
    manager.purchasesAllowed = true;
    setQLIDManager(&manager);
    manager.connection->nativeConnection()->delegate().purchasesReceived({{String("gems"), 2}});
    PendingClaim::releaseHandler();
    manager.processPurchasesQueue();
    EXPECT_EQ(PendingClaim::current(), nullptr);
    EXPECT_EQ(claimCalls(), 0);
    {
        PurchaseManager purchases;
        EXPECT_TRUE(PendingClaim::hasHandler());
        manager.processPurchasesQueue();
        ASSERT_NE(PendingClaim::current(), nullptr);
        EXPECT_EQ(claimCalls(), 1);
    }
    EXPECT_FALSE(PendingClaim::hasHandler());
    EXPECT_EQ(PendingClaim::current(), nullptr);
    manager.processPurchasesQueue();
    EXPECT_EQ(claimCalls(), 1);
}

// Nothing is claimed without a home that takes touches, while purchases are not allowed or the service
// is not ready; a claim the SDK reported in progress is resumed first, with its known token.
TEST_F(AccountPurchasesTest, ClaimsWaitForTheHomeAndPurchasesAndAClaimInProgressGoesFirst) {
    const struct {
        const char* what;
        bool home, allowed, ready;
        bool claims;
    } gates[] = {
        {"all open", true, true, true, true},
        {"no home", false, true, true, false},
        {"purchases not allowed", true, false, true, false},
        {"service not ready", true, true, false, false},
    };
    for (const auto& g : gates) {
        PendingClaim::drop();
        ClaimingManager manager;
        manager.enabled = true;
        manager.homeUp = g.home;
        manager.purchasesAllowed = g.allowed;
        manager.serviceAllowed = g.ready;
        setQLIDManager(&manager);
        manager.purchasesQueue.push_back({String("gems"), 1});
        manager.processPurchasesQueue();
        EXPECT_EQ(PendingClaim::current() != nullptr, g.claims) << g.what;
        EXPECT_EQ(manager.purchasesQueue.empty(), g.claims) << g.what;
        setQLIDManager(nullptr);
    }
    // No global manager: purchases are not allowed anywhere.
    EXPECT_FALSE(purchasesAllowed());

    PendingClaim::drop();
    QuillonId::clearCalls();
    ClaimingManager manager;
    manager.enabled = true;
    manager.purchasesAllowed = true;
    setQLIDManager(&manager);
    EXPECT_TRUE(purchasesAllowed());
    manager.connection->nativeConnection()->delegate().setShopItems({}, {}, {{String("c1"), String("gold"), String("tok")}});
    manager.purchasesQueue.push_back({String("gems"), 1});
    manager.processPurchasesQueue();
    ASSERT_NE(PendingClaim::current(), nullptr);
    EXPECT_EQ(PendingClaim::current()->productId, "gold");
    EXPECT_EQ(PendingClaim::current()->claimToken, "tok"); // straight to the game server, no SDK call
    EXPECT_EQ(claimCalls(), 0);
    EXPECT_EQ(manager.purchasesQueue.size(), 1u); // nothing more this frame
}

// A claim that fails ends the claim; the unit was already counted off and the next one is tried on a
// later frame. A completion of a claim that is not in hand changes nothing.
TEST_F(AccountPurchasesTest, AFailedClaimEndsAndTheNextUnitIsTriedLater) {
    ClaimingManager manager;
    manager.enabled = false; // the SDK cannot be asked: the claim fails at once
    manager.purchasesAllowed = true;
    setQLIDManager(&manager);
    manager.purchasesQueue.push_back({String("gems"), 2});
    manager.processPurchasesQueue();
    EXPECT_EQ(PendingClaim::current(), nullptr); // failed and ended
    ASSERT_EQ(manager.purchasesQueue.size(), 1u); // the unit is counted off; the next waits for a later frame
    EXPECT_EQ(manager.purchasesQueue.front().quantity, 1);
    EXPECT_EQ(manager.claimsStarted, 1);
    manager.processPurchasesQueue();
    EXPECT_TRUE(manager.purchasesQueue.empty());
    EXPECT_EQ(manager.claimsStarted, 2);
    EXPECT_EQ(claimCalls(), 0);

    manager.enabled = true;
    manager.purchasesQueue.push_back({String("gems"), 1});
    manager.processPurchasesQueue();
    ASSERT_NE(PendingClaim::current(), nullptr);
    QLIDDelegate& sdk = manager.connection->nativeConnection()->delegate();
    sdk.claimShopItemResult(String("other"), String("t"), String()); // another product: reported, ends
    EXPECT_EQ(PendingClaim::current(), nullptr);
    PendingClaim::start(String("gems")).claimToken = String("t1");
    sdk.completeClaimShopItemResult(String("t2"), String()); // not the claim in hand
    ASSERT_NE(PendingClaim::current(), nullptr);
    sdk.completeClaimShopItemResult(String("t1"), String("refused")); // its completion ends it, error or not
    EXPECT_EQ(PendingClaim::current(), nullptr);
}

std::unique_ptr<PlayerInfo> friendPlayer(int low, const char* qlid, const char* gameName) {
    auto player = std::make_unique<PlayerInfo>();
    player->id = std::make_unique<LongId>(7, low);
    if (qlid != nullptr) {
        player->texts[PlatformFriendList::kPlatformIdText] = std::make_unique<String>(qlid);
    }
    player->rowRefs = std::make_unique<NamedRowRefs>();
    player->rowRefs->name = String(gameName);
    return player;
}

// The server's players behind the friends: only players whose qlid names a friend are kept, named and
// pictured by that friend; they are offered back as in-game friends.
TEST_F(AccountPurchasesTest, TheServersPlayersAreKeptOnlyWhenTheyNameAFriend) {
    const bool ownList = getPlatformFriendList() == nullptr;
    PlatformFriendList& platform = createPlatformFriendList();
    GameQLIDManager manager;
    manager.enabled = true;
    manager.friends = {{String("QL-A"), String("Ann"), String("ann.png")}, {String("QL-B"), String("Bo"), String()}};
    std::vector<std::unique_ptr<PlayerInfo>> players;
    players.push_back(friendPlayer(1, "QL-X", "Stranger")); // no such friend: dropped
    players.push_back(nullptr);                             // missing: logged
    players.push_back(friendPlayer(2, nullptr, "NoQlid"));  // without qlid: logged
    players.push_back(friendPlayer(3, "QL-A", "AnnInGame"));
    const int version = manager.friendsVersion;
    manager.onServerFriendEntries(players);
    EXPECT_TRUE(players.empty()); // taken over
    ASSERT_EQ(platform.entries().size(), 1u);
    EXPECT_EQ(platform.entries()[0].platformId, "QL-A");
    EXPECT_EQ(platform.entries()[0].name, "Ann");
    EXPECT_EQ(platform.entries()[0].pictureKey, "ann.png");
    EXPECT_TRUE(manager.friendsResolved);
    EXPECT_EQ(manager.friendsVersion, version + 1);

    const std::vector<IdIngameFriend> offered = manager.connection->nativeConnection()->delegate().getIngameFriends();
    const IdIngameFriend* ann = nullptr;
    for (const IdIngameFriend& each : offered) {
        ann = each.quillonId.has_value() && *each.quillonId == "QL-A" ? &each : ann;
    }
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->username, "Ann");
    EXPECT_EQ(ann->appAccount, "7-3");
    EXPECT_FALSE(ann->isFacebookFriend);

    // The social side off: the list is emptied, nothing kept, nothing offered.
    QLIDManager::storeSocialFlag(false);
    players.push_back(friendPlayer(3, "QL-A", "AnnInGame"));
    manager.onServerFriendEntries(players);
    EXPECT_TRUE(platform.entries().empty());
    EXPECT_TRUE(manager.ingameFriends().empty());
    if (ownList) {
        destroyPlatformFriendList();
    }
}

// The delegate's forwarding of the pending log-in, the connected games and the background.
TEST_F(AccountPurchasesTest, TheDelegateKeepsThePendingLogInAndGoesOfflineInTheBackground) {
    GameQLIDManager manager;
    manager.enabled = true;
    QLIDDelegate& sdk = manager.connection->nativeConnection()->delegate();
    EXPECT_FALSE(sdk.getPendingLogin().has_value());
    sdk.setPendingLogin(String("a@example.invalid"), true);
    std::optional<IdLoginDetails> pending = sdk.getPendingLogin();
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->email, std::optional<String>(String("a@example.invalid")));
    EXPECT_TRUE(pending->rememberMe);
    EXPECT_TRUE(pending->loginRequestSent);
    sdk.setPendingLogin(String(), false);
    pending = sdk.getPendingLogin();
    ASSERT_TRUE(pending.has_value());
    EXPECT_FALSE(pending->email.has_value()); // an empty e-mail is handed as nil
    // A stored value without its e-mail string, or not JSON, is no pending log-in.
    for (const char* stored : {R"({"remember":true})", R"({"email":3})", "not json", ""}) {
        manager.writeStored(String(QLIDManager::kPendingLoginEntry), String(stored));
        EXPECT_FALSE(sdk.getPendingLogin().has_value()) << stored;
    }
    manager.writeStored(String(QLIDManager::kPendingLoginEntry), String(R"({"email":"b@example.invalid"})"));
    pending = sdk.getPendingLogin();
    ASSERT_TRUE(pending.has_value());
    EXPECT_FALSE(pending->rememberMe); // an absent choice reads false
    sdk.clearPendingLogin();
    EXPECT_FALSE(sdk.getPendingLogin().has_value());

    sdk.connectedGames({{String("ios")}, {String("android")}});
    ASSERT_EQ(manager.connectedGames.size(), 2u);
    EXPECT_EQ(manager.connectedGames[1].systemName, "android");
    sdk.connectedGamesFailed();
    EXPECT_TRUE(manager.connectedGames.empty());

    manager.online = true;
    EXPECT_GE(postAppNotification(app_notifications::kDidEnterBackground), 1);
    EXPECT_FALSE(manager.online);
}

// Once the connection is gone its delegate hears no more of the background.
TEST_F(AccountPurchasesTest, ADestroyedDelegateIsNoLongerCalled) {
    int before = 0;
    {
        GameQLIDManager manager;
        before = postAppNotification(app_notifications::kDidEnterBackground);
        EXPECT_GE(before, 1);
    }
    EXPECT_EQ(postAppNotification(app_notifications::kDidEnterBackground), before - 1);
}

} // namespace
} // namespace ql
