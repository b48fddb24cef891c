// Purchases on behalf of home offers and the spending guard: the result command each way a purchase ends
// (at once on the home, or kept in the keychain until a home runs), the server's refusal with and without
// letting the store go, and the spending window that holds a purchase behind its warning.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/PurchaseManager.h"
#include "app/StoredActions.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "home/FieldCommand.h"
#include "home/HomeLogic.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"

namespace ql {
namespace {

constexpr int32_t kStoreOffer = 41; // kind 4, sold as table 2's offer_gems
constexpr int32_t kGameOffer = 42;  // kind 3: not sold for money

class PurchaseOfferTest : public ::testing::Test {
protected:
    void SetUp() override {
        setKeychain(&keychain);
        game.start(nullptr);
        registerAllDataClasses();
        ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
        fresh();
    }
    // A new home with no queued commands and a new manager on a fresh store (an empty queue, transaction
    // ids from local-1) that offers offer_gems.
    void fresh() {
        purchases.reset();
        LocalStore::clearOffers();
        LocalStore::offer({"offer_gems", "0.99 USD", "US", "", ""});
        LocalStore::setPaymentsEnabled(true);
        home = std::make_unique<test::ReadyHome>([](HomeSettings& settings, HomeModel&) {
            for (const auto& [id, kind] : {std::pair{kStoreOffer, 4}, std::pair{kGameOffer, 3}}) {
                auto offer = std::make_unique<RewardBundle>();
                offer->id = id;
                offer->kind = kind;
                offer->sourceRowIndex.set(0);
                settings.bundles.push_back(std::move(offer));
            }
        });
        ASSERT_TRUE(home->mode->isReady());
        purchases = std::make_unique<PurchaseManager>();
        purchases->homeLookup = [this]() { return withHome ? home->mode.get() : nullptr; };
        purchases->parseProductList({String("offer_gems")});
        ASSERT_TRUE(purchases->hasProduct(String("offer_gems")));
    }
    void TearDown() override {
        purchases.reset();
        home.reset();
        DataTables::unloadAll();
        LocalStore::clearOffers();
        LocalStore::setPaymentsEnabled(false);
        setKeychain(nullptr);
    }
    // The purchase-result commands queued on the home: (result, offer id).
    std::vector<std::pair<int32_t, int32_t>> results() const { return test::pendingCommandInts(*home->mode, 531); }
    std::string keptPurchase() {
        std::string value;
        keychain.read(PurchaseManager::kPendingKey, value);
        return value;
    }

    MemoryKeychain keychain;
    GameInstance game;
    std::unique_ptr<test::ReadyHome> home;
    std::unique_ptr<PurchaseManager> purchases;
    bool withHome = true;
};

TEST_F(PurchaseOfferTest, EveryWayAnOfferPurchaseEndsReachesTheHome) {
    using Results = std::vector<std::pair<int32_t, int32_t>>;
    enum class End { kCancel, kFail, kServerRefuses, kServerDelivers, kNone };
    const struct {
        const char* what;
        bool proceed;
        int32_t offerId;
        End end;
        Results expected;
        std::vector<std::string> events; // after the lookup's
    } cases[] = {
        {"cancelled at the store", true, kStoreOffer, End::kCancel, {{0, kStoreOffer}},
         {"purchase_requested", "purchase_started", "purchase_cancelled"}},
        {"failed at the store", true, kStoreOffer, End::kFail, {{2, kStoreOffer}},
         {"purchase_requested", "purchase_started", "purchase_failed"}},
        {"refused by the server", true, kStoreOffer, End::kServerRefuses, {{3, kStoreOffer}},
         {"purchase_requested", "purchase_started", "purchase_rejected"}},
        {"delivered: the home's own delivery answers", true, kStoreOffer, End::kServerDelivers, {},
         {"purchase_requested", "purchase_started", "purchase_completed"}},
        {"not a store offer", true, kGameOffer, End::kNone, {{1, kGameOffer}}, {}},
        {"no such offer", true, 77, End::kNone, {{1, 77}}, {}},
        {"the screen did not proceed", false, kStoreOffer, End::kNone, {}, {}},
    };
    for (const auto& c : cases) {
        fresh();
        if (c.end == End::kCancel) {
            LocalStore::cancelNextPurchase();
        } else if (c.end == End::kFail) {
            LocalStore::failNextPurchase(901204);
        }
        purchases->purchaseOffer(c.proceed, c.offerId);
        if (c.end == End::kServerRefuses) {
            purchases->onPurchaseRejected(String("local-1"), 5, true);
        } else if (c.end == End::kServerDelivers) {
            purchases->onPurchaseCompleted(String("offer_gems"), String("local-1"));
        }
        EXPECT_EQ(results(), c.expected) << c.what;
        std::vector<std::string> events{"products_received"};
        events.insert(events.end(), c.events.begin(), c.events.end());
        EXPECT_EQ(purchases->recentActions, events) << c.what;
        EXPECT_FALSE(purchases->isPurchaseBusy()) << c.what;
        EXPECT_EQ(keptPurchase(), "") << c.what;
        EXPECT_FALSE(keychainEntryExists(String(stored_actions::kOfferQueueEntry))) << c.what;
    }
}

TEST_F(PurchaseOfferTest, ResultsWithoutAHomeAreKeptNewestFirstAndDeliveredLateAsCancelled) {
    withHome = false;
    LocalStore::failNextPurchase(901204);
    purchases->purchaseOffer(true, kStoreOffer);
    purchases->purchaseOffer(true, kGameOffer);
    EXPECT_TRUE(results().empty());
    const String entry(stored_actions::kOfferQueueEntry);
    EXPECT_EQ(readKeychainEntry(entry), String("42;41"));
    EXPECT_FALSE(purchases->offerResultsDelivered);

    // The next home receives them one per frame, every one as cancelled.
    StoredActionReplayState replay;
    replayStoredActions(replay, true, home->mode.get());
    replayStoredActions(replay, true, home->mode.get());
    EXPECT_EQ(results(), (std::vector<std::pair<int32_t, int32_t>>{{0, kGameOffer}, {0, kStoreOffer}}));
    EXPECT_FALSE(keychainEntryExists(entry));
}

TEST_F(PurchaseOfferTest, ARefusalWithoutFinishLeavesTheTransactionOpenToBeSentAgain) {
    ASSERT_TRUE(purchases->startPurchase(String("offer_gems"), kStoreOffer));
    EXPECT_TRUE(purchases->isPurchaseBusy());
    String refusal;
    EXPECT_FALSE(purchases->canPurchase(String("offer_gems"), &refusal));
    EXPECT_EQ(refusal, String(PurchaseManager::kPurchaseBusyText));
    purchases->update(); // no connection here: the purchase stays pending

    purchases->onPurchaseRejected(String("local-1"), 5, false);
    EXPECT_EQ(results(), (std::vector<std::pair<int32_t, int32_t>>{{3, kStoreOffer}}));
    EXPECT_EQ(purchases->billing()->openTransactions(), 1u);
    EXPECT_EQ(keptPurchase(), "local-1;offer_gems;local-receipt-1");
    purchases->billing()->checkQueue(); // the store reports it again: sent again
    EXPECT_TRUE(purchases->sendPending);

    purchases->onPurchaseRejected(String("local-1"), 5, true);
    EXPECT_EQ(purchases->billing()->openTransactions(), 0u);
    EXPECT_EQ(keptPurchase(), "");
    EXPECT_FALSE(purchases->isPurchaseBusy());
    EXPECT_TRUE(purchases->canPurchase(String("offer_gems"), &refusal));
    EXPECT_EQ(refusal, String());
}

TEST_F(PurchaseOfferTest, APurchaseCarriesThePriceOfTheLastAnswerOrNoneBeforeIt) {
    ASSERT_TRUE(purchases->startPurchase(String("offer_gems"), 0));
    const BillingProduct product = purchases->billing()->getProduct("offer_gems");
    EXPECT_EQ(product.currencyCode, "USD");
    EXPECT_EQ(product.priceValue, "0.99");
    // A manager whose store has not answered yet sends the purchase without a price.
    PurchaseManager early;
    early.parseProductList({});
    EXPECT_EQ(early.billing()->getProduct("offer_gems").currencyCode, "");
}

TEST_F(PurchaseOfferTest, TheChecksBeforeAPurchaseNameTheirReason) {
    String refusal;
    EXPECT_FALSE(purchases->canPurchase(String("offer_gold"), &refusal)) << "not offered by the store";
    EXPECT_EQ(refusal, String());
    EXPECT_FALSE(purchases->canPurchaseQuietly(String("offer_gold")));
    EXPECT_TRUE(purchases->canPurchaseQuietly(String("offer_gems")));
    LocalStore::setPaymentsEnabled(false);
    EXPECT_FALSE(purchases->canPurchase(String("offer_gems"), &refusal));
    EXPECT_EQ(refusal, String(PurchaseManager::kPaymentsDisabledText));
    EXPECT_FALSE(purchases->canPurchaseQuietly(String("offer_gems")));
    PurchaseManager noStore;
    EXPECT_FALSE(noStore.canPurchase(String("offer_gems"), &refusal));
    EXPECT_EQ(refusal, String(PurchaseManager::kStoreUnavailableText));
}

TEST_F(PurchaseOfferTest, TheGuardsSettingsComeFromTheSettingsTable) {
    // The sample's rows; a manager made without the table keeps the defaults.
    EXPECT_TRUE(purchases->spendingLimitEnabled);
    EXPECT_EQ(purchases->spendingLimit, 3000);
    EXPECT_EQ(purchases->spendingWindowMinutes, 60);
    EXPECT_EQ(purchases->maxLookupRetries, 3);
    EXPECT_TRUE(purchases->resendOnStoreStatus);
    EXPECT_TRUE(purchases->recordNotices);
    EXPECT_TRUE(purchases->autoSend);
    EXPECT_TRUE(purchases->deferredPurchaseBlocks);
    EXPECT_EQ(purchases->deferredPurchaseExpiryHours, 12);
    EXPECT_EQ(purchases->billing()->deferredPurchaseExpiresInSeconds(), 12 * 3600) << "handed to the store";
    DataTables::unloadAll();
    PurchaseManager plain;
    plain.parseProductList({String("offer_gems")});
    EXPECT_EQ(plain.billing()->deferredPurchaseExpiresInSeconds(), PurchaseManager::kDeferredPurchaseExpiryHours * 3600);
    EXPECT_FALSE(plain.spendingLimitEnabled);
    EXPECT_FALSE(plain.resendOnStoreStatus);
    EXPECT_EQ(plain.spendingWindowMinutes, PurchaseManager::kDefaultSpendingWindowMinutes);
}

TEST_F(PurchaseOfferTest, TheRunningSumComesFromTheProductRowsPurchaseValue) {
    // offer_gems is worth 99 in table 2; a product without a row counts 0.
    uint64_t now = 1000;
    purchases->clock = [&now] { return now; };
    EXPECT_EQ(purchases->purchaseValueOf(String("offer_gems")), 99);
    EXPECT_EQ(purchases->purchaseValueOf(String("gems_unknown")), 0);
    purchases->onPurchaseCompleted(String("gems_unknown"), String("t-1"));
    EXPECT_EQ(purchases->windowStart, 1000u);
    EXPECT_EQ(purchases->runningSum, 0);
    now += 60'000;
    purchases->onPurchaseCompleted(String("offer_gems"), String("t-2"));
    EXPECT_EQ(purchases->runningSum, 99);
}

class SpendingGuardTest : public ::testing::Test {
protected:
    SpendingGuardTest() {
        setKeychain(&keychain);
        LocalStore::clearOffers();
        for (const char* id : {"p60", "p30", "p20"}) {
            LocalStore::offer({id, "1 USD", "US", "", ""});
        }
        LocalStore::setPaymentsEnabled(true);
        purchases.clock = [this] { return minute * 60'000 + 1; };
        purchases.purchaseValueLookup = [](const String& id) { return std::atoi(id.c_str() + 1); };
        purchases.spendingLimitEnabled = true;
        purchases.spendingLimit = 100;
        purchases.spendingWindowMinutes = 60;
        purchases.parseProductList({String("p60"), String("p30"), String("p20")});
    }
    ~SpendingGuardTest() override {
        LocalStore::clearOffers();
        LocalStore::setPaymentsEnabled(false);
        setKeychain(nullptr);
    }
    // Starts and, when it starts, completes a purchase at the minute: whether it started.
    bool buyAt(uint64_t at, const char* id) {
        minute = at;
        if (!purchases.startPurchase(String(id), 0)) {
            return false;
        }
        complete(id);
        return true;
    }
    void complete(const char* id) {
        purchases.onPurchaseCompleted(String(id), String(("local-" + std::to_string(++transactions)).c_str()));
    }
    MemoryKeychain keychain;
    PurchaseManager purchases;
    uint64_t minute = 0;
    int transactions = 0;
};

TEST_F(SpendingGuardTest, APurchaseReachingTheLimitInsideTheWindowWaitsForTheWarning) {
    const struct {
        uint64_t minute;
        const char* product;
        bool started;
        int32_t sum;
    } steps[] = {
        {0, "p60", true, 60},
        {20, "p30", true, 90},
        {30, "p20", false, 90}, // 90 + 20 >= 100: the warning instead
        {61, "p20", true, 20},  // the window ran out: a new one opens with this purchase
        {62, "p60", true, 80},
        {63, "p20", false, 80}, // exactly the limit counts
    };
    for (const auto& s : steps) {
        EXPECT_EQ(buyAt(s.minute, s.product), s.started) << "minute " << s.minute;
        EXPECT_EQ(purchases.runningSum, s.sum) << "minute " << s.minute;
        EXPECT_EQ(purchases.spendingWarningShown, !s.started) << "minute " << s.minute;
        if (!s.started) {
            EXPECT_EQ(purchases.billing()->openTransactions(), 0u) << "nothing asked of the store";
            EXPECT_TRUE(purchases.isPurchaseBusy());
            purchases.confirmSpending(false);
            EXPECT_FALSE(purchases.isPurchaseBusy());
            EXPECT_EQ(purchases.billing()->openTransactions(), 0u);
        }
    }
    EXPECT_EQ(purchases.windowStart, 61u * 60'000 + 1);
}

TEST_F(SpendingGuardTest, AConfirmedWarningBuysAndIsNotShownAgain) {
    ASSERT_TRUE(buyAt(0, "p60"));
    ASSERT_TRUE(buyAt(1, "p30"));
    ASSERT_FALSE(buyAt(2, "p20"));
    purchases.confirmSpending(true);
    EXPECT_TRUE(purchases.limitOverride);
    EXPECT_FALSE(purchases.spendingWarningShown);
    ASSERT_EQ(purchases.billing()->openTransactions(), 1u) << "the held purchase goes to the store";
    complete("p20");
    EXPECT_EQ(purchases.runningSum, 20) << "the sum starts again from the confirmed purchase";
    for (uint64_t at : {3u, 4u, 5u}) {
        EXPECT_TRUE(buyAt(at, "p60")) << "no further warning, minute " << at;
    }
    EXPECT_EQ(purchases.runningSum, 200);
    purchases.confirmSpending(true); // no warning is open: nothing happens
    EXPECT_EQ(purchases.billing()->openTransactions(), 0u);
}

} // namespace
} // namespace ql
