// Purchases on behalf of home offers and the spending guard: the result command each way a purchase ends
// (at once on the home, or kept in the keychain until a home runs), the server's refusal with and without
// letting the store go, and the spending window that holds a purchase behind its warning.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CurrentPopups.h"
#include "AppFixtures.h"
#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/PurchaseManager.h"
#include "app/SpendingWarningPopup.h"
#include "app/StoredActions.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "home/FieldCommand.h"
#include "home/HomeLogic.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "ui/InputField.h"
#include "ui/PopupManager.h"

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
    // ids from local-1) that offers the sample's store products (offer_gems, gems_small, gems_large).
    void fresh() {
        purchases.reset();
        LocalStore::clearOffers();
        LocalStore::offer({"offer_gems", "0.99 USD", "US", "", ""});
        LocalStore::offer({"gems_small", "0.99 USD", "US", "", ""});
        LocalStore::offer({"gems_large", "9.99 USD", "US", "", ""});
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
        purchases->start();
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
    LocalStore::holdLookups(true);
    PurchaseManager early;
    early.start();
    EXPECT_TRUE(early.isLookupRunning());
    EXPECT_EQ(early.billing()->getProduct("offer_gems").currencyCode, "");
    LocalStore::holdLookups(false);
    LocalStore::answerHeldLookups();
    EXPECT_EQ(early.billing()->getProduct("offer_gems").currencyCode, "USD");
}

// The store is asked for the purchasable rows of table 2 (offer_gems, gems_small, gems_large) when the
// manager starts at the first log-in: a purchase can begin before the server's product list comes, and
// that list asks the store for nothing.
TEST_F(PurchaseOfferTest, TheStoreIsAskedForTheTablesProductsAtTheFirstLogIn) {
    purchases.reset();
    LocalStore::offer({"gems_extra", "4.99 USD", "US", "", ""});
    PurchaseManager started;
    started.homeLookup = [this]() { return home->mode.get(); };
    EXPECT_EQ(started.billing(), nullptr);
    started.onLoginAccepted(String("store"), String("7-1"));
    const std::vector<String> sold{String("offer_gems"), String("gems_small"), String("gems_large")};
    EXPECT_EQ(started.storeProductIds(), sold);
    EXPECT_EQ(started.expectedProductCount(), 3u);
    EXPECT_EQ(started.products.size(), 3u);
    EXPECT_TRUE(started.hasProduct(String("offer_gems")));
    EXPECT_EQ(started.billing()->getProduct("offer_gems").priceValue, "0.99");
    String refusal;
    EXPECT_TRUE(started.canPurchase(String("offer_gems"), &refusal)) << refusal.c_str();
    started.purchaseOffer(true, kStoreOffer);
    EXPECT_EQ(started.billing()->openTransactions(), 1u) << "paid before any product list of the server";
    EXPECT_TRUE(results().empty());
    started.onPurchaseCompleted(String("offer_gems"), String("local-1"));

    // The server's list is kept as texts; its count of lookups starts again, and none is asked.
    EXPECT_EQ(started.requestCount, 1);
    started.setServerTexts({String("gems_extra"), String("offer_gems")});
    EXPECT_EQ(started.storeProductIds(), sold);
    EXPECT_FALSE(started.hasProduct(String("gems_extra")));
    EXPECT_EQ(started.requestCount, 0) << "a complete answer is not asked again";

    // Without table 2 nothing is asked for.
    DataTables::unloadAll();
    EXPECT_EQ(started.storeProductIds(), std::vector<String>{});
    EXPECT_FALSE(started.retryLookup());
    PurchaseManager tableless;
    tableless.start();
    EXPECT_EQ(tableless.requestCount, 0);
    EXPECT_TRUE(tableless.products.empty());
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
    plain.start();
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

// The spending guard over a store of three products of table 2 worth their number (p60 is worth 60), a
// limit of 100 in a window of 60 minutes, and a popup manager for the warning.
class SpendingGuardTest : public ::testing::Test {
protected:
    SpendingGuardTest() {
        setKeychain(&keychain);
        test::loadStoreProductRows({{"p60", 60}, {"p30", 30}, {"p20", 20}});
        ownPopups = PopupManager::findInstance() == nullptr;
        if (ownPopups) {
            PopupManager::createInstance();
        }
        fresh();
    }
    ~SpendingGuardTest() override {
        purchases.reset();
        popups->closeAll();
        popups->update(1.0f);
        if (ownPopups) {
            PopupManager::destroyInstance();
        }
        LocalStore::clearOffers();
        LocalStore::setPaymentsEnabled(false);
        DataTables::unloadAll();
        setKeychain(nullptr);
    }
    // A new manager on a fresh store (transaction ids from local-1), at minute 0.
    void fresh() {
        purchases.reset();
        keychain.clear();
        LocalStore::clearOffers();
        for (const char* id : {"p60", "p30", "p20"}) {
            LocalStore::offer({id, "1 USD", "US", std::string("Pack ") + id, ""});
        }
        LocalStore::setPaymentsEnabled(true);
        minute = 0;
        transactions = 0;
        purchases = std::make_unique<PurchaseManager>();
        purchases->clock = [this] { return minute * 60'000 + 1; };
        purchases->spendingLimitEnabled = true;
        purchases->spendingLimit = 100;
        purchases->spendingWindowMinutes = 60;
        purchases->start();
    }
    // Asks for a purchase at the minute; when its payment went to the store, completes it. Whether it was
    // paid (false: held by the warning or refused).
    bool buyAt(uint64_t at, const char* id, int32_t offerId = 0) {
        minute = at;
        const size_t open = purchases->billing()->openTransactions();
        purchases->startPurchase(String(id), offerId);
        if (purchases->billing()->openTransactions() == open) {
            return false;
        }
        complete(id);
        return true;
    }
    void complete(const char* id) {
        purchases->onPurchaseCompleted(String(id), String(("local-" + std::to_string(++transactions)).c_str()));
    }
    // The open spending warning, or null.
    SpendingWarningPopup* warning() const {
        Popup* popup = popups->findPopupByType(SpendingWarningPopup::kKind);
        return popup != nullptr && popup->isOpenOrIdle() ? dynamic_cast<SpendingWarningPopup*>(popup) : nullptr;
    }
    // The player types the text and presses the warning's confirm button.
    void confirmWith(const char* typed) {
        SpendingWarningPopup* open = warning();
        ASSERT_NE(open, nullptr);
        ASSERT_NE(open->entry(), nullptr);
        open->entry()->setText(String(typed));
        open->onActionButton(open->confirmButton(), SpendingWarningPopup::kConfirmId);
        popups->update(1.0f);
    }
    MemoryKeychain keychain;
    // Found anew at each use: a home that ends deletes the manager.
    test::CurrentPopups popups;
    bool ownPopups = false;
    std::unique_ptr<PurchaseManager> purchases;
    uint64_t minute = 0;
    int transactions = 0;
};

TEST_F(SpendingGuardTest, APurchaseReachingTheLimitInsideTheWindowWaitsForTheWarning) {
    const struct {
        uint64_t minute;
        const char* product;
        bool paid;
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
        EXPECT_EQ(buyAt(s.minute, s.product), s.paid) << "minute " << s.minute;
        EXPECT_EQ(purchases->runningSum, s.sum) << "minute " << s.minute;
        SpendingWarningPopup* open = warning();
        EXPECT_EQ(open != nullptr, !s.paid) << "minute " << s.minute;
        if (open != nullptr) {
            EXPECT_EQ(open->windowStart(), purchases->windowStart) << "minute " << s.minute;
            EXPECT_EQ(purchases->billing()->openTransactions(), 0u) << "nothing asked of the store";
            confirmWith("no"); // not the confirmation text: the purchase is dropped
            EXPECT_EQ(warning(), nullptr);
            EXPECT_FALSE(purchases->isPurchaseBusy()) << "minute " << s.minute;
            EXPECT_EQ(purchases->billing()->openTransactions(), 0u);
        }
    }
    EXPECT_EQ(purchases->windowStart, 61u * 60'000 + 1);
}

TEST_F(SpendingGuardTest, AConfirmedWarningBuysAndIsNotShownAgain) {
    ASSERT_TRUE(buyAt(0, "p60"));
    ASSERT_TRUE(buyAt(1, "p30"));
    ASSERT_FALSE(buyAt(2, "p20"));
    confirmWith("BUY");
    EXPECT_TRUE(purchases->limitOverride);
    EXPECT_FALSE(purchases->spendingWarningShown);
    ASSERT_EQ(purchases->billing()->openTransactions(), 1u) << "the held purchase goes to the store";
    complete("p20");
    EXPECT_EQ(purchases->runningSum, 20) << "the sum starts again from the confirmed purchase";
    for (uint64_t at : {3u, 4u, 5u}) {
        EXPECT_TRUE(buyAt(at, "p60")) << "no further warning, minute " << at;
        EXPECT_EQ(warning(), nullptr);
    }
    EXPECT_EQ(purchases->runningSum, 200);
    purchases->confirmSpending(true); // no warning is open: nothing happens
    EXPECT_EQ(purchases->billing()->openTransactions(), 0u);
}

// Every way the warning closes answers it once: only the confirm button with the confirmation text typed
// (in any ASCII case) buys; every other way drops the purchase. The warning holds the product only: no
// answer reports an offer result, the held product id is emptied, and the store takes the next purchase.
TEST_F(SpendingGuardTest, TheWarningsAnswerStartsOrDropsThePurchaseAndNeverLocksTheStore) {
    enum class Close { kConfirm, kCloseButton, kShade, kManagerGone };
    const struct {
        const char* what;
        const char* typed;
        Close how;
        bool bought;
    } cases[] = {
        {"typed and confirmed", "BUY", Close::kConfirm, true},
        {"typed in another case", "bUy", Close::kConfirm, true},
        {"confirmed without the text", "", Close::kConfirm, false},
        {"confirmed with part of the text", "BU", Close::kConfirm, false},
        {"confirmed with more than the text", "BUY!", Close::kConfirm, false},
        {"typed, then closed", "BUY", Close::kCloseButton, false},
        {"typed, then tapped outside", "BUY", Close::kShade, false},
        {"the popups went first", "BUY", Close::kManagerGone, false},
    };
    constexpr int32_t kOffer = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        ASSERT_TRUE(buyAt(0, "p60"));
        minute = 5;
        PurchaseManager& manager = *purchases;
        ASSERT_TRUE(manager.startPurchase(String("p60"), kOffer)) << "held by the warning";
        ASSERT_TRUE(manager.spendingWarningShown);
        SpendingWarningPopup* open = warning();
        ASSERT_NE(open, nullptr);
        String refusal;
        EXPECT_FALSE(manager.canPurchase(String("p30"), &refusal)) << "the warning's purchase comes first";
        EXPECT_FALSE(manager.startPurchase(String("p30"), 0));
        open->entry()->setText(String(c.typed));
        switch (c.how) {
        case Close::kConfirm:
            open->onActionButton(open->confirmButton(), SpendingWarningPopup::kConfirmId);
            break;
        case Close::kCloseButton:
            open->close();
            break;
        case Close::kShade:
            EXPECT_TRUE(popups->closeTopPopupFromShade());
            break;
        case Close::kManagerGone:
            PopupManager::destroyInstance();
            PopupManager::createInstance();
            break;
        }
        popups->update(1.0f);
        EXPECT_EQ(warning(), nullptr);
        EXPECT_FALSE(manager.spendingWarningShown);
        EXPECT_EQ(manager.currentProductId, String());
        EXPECT_EQ(manager.billing()->openTransactions(), c.bought ? 1u : 0u);
        EXPECT_EQ(manager.limitOverride, c.bought);
        // No result for the offer (no home here: a result would have been kept for the next one).
        EXPECT_EQ(manager.lastOfferResult, -1);
        EXPECT_FALSE(keychainEntryExists(String(stored_actions::kOfferQueueEntry)));
        if (c.bought) {
            manager.onPurchaseCompleted(String("p60"), String("local-2"));
        }
        EXPECT_FALSE(manager.isPurchaseBusy());
        EXPECT_TRUE(manager.canPurchase(String("p30"), &refusal)) << refusal.c_str();
    }
}

// The warning has a popup kind of its own: it is shown while a popup of the kind the home's offer popup
// and the track popup share (142) is open.
TEST_F(SpendingGuardTest, TheWarningIsShownOverTheHomesOtherPopups) {
    constexpr int kOfferPopupKind = 142;
    ASSERT_TRUE(buyAt(0, "p60"));
    ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(kOfferPopupKind)));
    minute = 1;
    EXPECT_TRUE(purchases->startPurchase(String("p60"), 0));
    ASSERT_NE(warning(), nullptr);
    EXPECT_NE(popups->findPopupByType(kOfferPopupKind), nullptr) << "the other popup stays open";
    confirmWith("BUY");
    EXPECT_EQ(purchases->billing()->openTransactions(), 1u);
}

// The warning names the product (the store's title, else its id) and its price, and what to type.
TEST_F(SpendingGuardTest, TheWarningNamesTheProductItsPriceAndTheConfirmationText) {
    ASSERT_TRUE(buyAt(0, "p60"));
    ASSERT_FALSE(buyAt(1, "p60"));
    SpendingWarningPopup* open = warning();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->productName(), String("Pack p60"));
    EXPECT_NE(std::string(open->message().c_str()).find("Pack p60 (1 USD)"), std::string::npos) << open->message().c_str();
    EXPECT_EQ(open->confirmationText(), String(SpendingWarningPopup::kConfirmationText));
    EXPECT_NE(std::string(open->hint().c_str()).find(SpendingWarningPopup::kConfirmationText), std::string::npos);
    EXPECT_FALSE(open->isConfirmationTyped());
    open->entry()->setText(String("buy"));
    EXPECT_TRUE(open->isConfirmationTyped());
    SpendingWarningPopup untitled(0, String(), BillingProduct{}, nullptr);
    EXPECT_EQ(untitled.productName(), String(""));
    BillingProduct bare;
    bare.productId = "p20";
    EXPECT_EQ(SpendingWarningPopup(0, String(), bare, nullptr).productName(), String("p20"));
}

// Without a popup manager there is nothing to ask with: the purchase is not held and nothing stays busy.
TEST_F(SpendingGuardTest, WithoutAPopupManagerTheWarningHoldsNothing) {
    ASSERT_TRUE(buyAt(0, "p60"));
    popups->closeAll();
    popups->update(1.0f);
    PopupManager::destroyInstance();
    minute = 1;
    EXPECT_FALSE(purchases->startPurchase(String("p60"), 0));
    EXPECT_FALSE(purchases->spendingWarningShown);
    EXPECT_FALSE(purchases->isPurchaseBusy());
    EXPECT_EQ(purchases->billing()->openTransactions(), 0u);
    PopupManager::createInstance();
    EXPECT_TRUE(purchases->startPurchase(String("p60"), 0));
    EXPECT_NE(warning(), nullptr);
}

// A warning still open when its purchase manager goes answers nobody.
TEST_F(SpendingGuardTest, AWarningOutlivingItsManagerAnswersNobody) {
    ASSERT_TRUE(buyAt(0, "p60"));
    ASSERT_FALSE(buyAt(1, "p60"));
    ASSERT_NE(warning(), nullptr);
    purchases.reset();
    confirmWith("BUY");
    EXPECT_EQ(warning(), nullptr);
}

} // namespace
} // namespace ql
