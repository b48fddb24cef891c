#include "app/PurchaseManager.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"

#include "AppFixtures.h"
#include "app/ClientSession.h"
#include "app/LoadingState.h"
#include "net/CatalogueMessage.h"

#include <gtest/gtest.h>

#include "core/Log.h"
#include "core/LongId.h"
#include "core/Md5.h"
#include "port/keychain/FileKeychain.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"

namespace ql {
namespace {

// Table 2 sells gems_small and gems_large; the store offers both.
class PurchaseManagerTest : public ::testing::Test {
protected:
    PurchaseManagerTest() {
        destroyPurchaseManager(); // each test starts from a manager of its own, whatever ran before it
        DataTables::unloadAll();  // and from the product rows it loads, not an earlier test's tables
        setKeychain(&keychain);
        test::loadStoreProductRows({{"gems_small", 99}, {"gems_large", 999}});
        LocalStore::clearOffers();
        LocalStore::offer({"gems_small", "0.99 USD", "US", "", ""});
        LocalStore::offer({"gems_large", "119 JPY", "JP", "", ""});
        LocalStore::setPaymentsEnabled(true);
    }
    ~PurchaseManagerTest() override {
        destroyPurchaseManager();
        LocalStore::clearOffers();
        LocalStore::setPaymentsEnabled(false);
        DataTables::unloadAll();
        setKeychain(nullptr);
    }
    std::string kept() {
        std::string value;
        keychain.read(PurchaseManager::kPendingKey, value);
        return value;
    }
    MemoryKeychain keychain;
};

TEST_F(PurchaseManagerTest, APurchaseIsKeptUntilTheServerDeliversIt) {
    PurchaseManager purchases;
    EXPECT_FALSE(purchases.canMakePayments()); // no store before the log-in or the product list
    purchases.onLoginAccepted(String("store"), String("7-1"));
    ASSERT_NE(purchases.billing(), nullptr);
    EXPECT_EQ(purchases.billing()->accountId(), "7-1");
    EXPECT_EQ(purchases.billing()->getListener(), &purchases);
    ASSERT_NE(purchases.billing()->getDelegate(), nullptr);

    // The log-in asked the store for table 2's products.
    ASSERT_EQ(purchases.products.size(), 2u);
    EXPECT_EQ(purchases.billing()->getCountryCode(), "JP"); // the last product's price locale
    EXPECT_EQ(purchases.requestCount, 1);

    EXPECT_FALSE(purchases.buy(String("gone"))); // not offered by the store
    ASSERT_TRUE(purchases.buy(String("gems_small")));
    EXPECT_EQ(kept(), "local-1;gems_small;local-receipt-1");
    EXPECT_TRUE(purchases.sendPending);
    EXPECT_FALSE(purchases.buy(String("gems_large"))); // one purchase at a time
    purchases.update(); // no connection: still pending
    EXPECT_TRUE(purchases.sendPending);
    EXPECT_EQ(purchases.billing()->openTransactions(), 1u);

    // A delivery of another transaction changes nothing kept.
    purchases.onPurchaseCompleted(String("gems_small"), String("local-9"));
    EXPECT_EQ(kept(), "local-1;gems_small;local-receipt-1");
    purchases.onPurchaseCompleted(String("gems_small"), String("local-1"));
    EXPECT_EQ(kept(), "");
    EXPECT_FALSE(purchases.sendPending);
    EXPECT_EQ(purchases.billing()->openTransactions(), 0u);
    EXPECT_EQ(purchases.purchasesCompleted, 2);
}

// Each delivery answer names the product and the transaction; 20173 carries them after a value and a
// text of its own.
TEST_F(PurchaseManagerTest, EveryDeliveryAnswerCompletesThePurchaseItNames) {
    struct Case {
        int32_t type;
        const char* product;     // the field that holds the product
        const char* transaction; // the field that holds the transaction
    };
    const Case cases[] = {{20151, "textA", "textB"}, {20152, "textA", "textB"}, {20154, "textA", "textB"},
                          {20157, "textA", "textB"}, {20173, "textB", "textC"}};
    createPurchaseManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PurchaseManager* purchases = getPurchaseManager();
        ASSERT_NE(purchases, nullptr);
        purchases->lastCompletedProduct = String();
        purchases->lastCompletedTransaction = String();
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        session.loading().state = LoadingState::kLoggedIn;
        auto delivered = makeCatalogueMessage(c.type);
        ASSERT_NE(delivered, nullptr);
        for (const char* field : {"textA", "textB", "textC"}) {
            if (delivered->fields().indexOf(field) >= 0) {
                delivered->fields().setText(field, String("unrelated"));
            }
        }
        delivered->fields().setText(c.product, String("gems_large"));
        delivered->fields().setText(c.transaction, String("t-8"));
        session.onMessage(MessagePtr(delivered.release()));
        EXPECT_STREQ(purchases->lastCompletedProduct.c_str(), "gems_large");
        EXPECT_STREQ(purchases->lastCompletedTransaction.c_str(), "t-8");
    }
    destroyPurchaseManager();
}

// The server's product list (20523) is kept as texts and starts the lookup count again: the store is asked
// for table 2's products only, at the start, and a list arriving again and again neither asks again nor
// keeps a purchase waiting.
TEST_F(PurchaseManagerTest, TheServersProductListIsKeptAsTextsOnly) {
    LocalStore::offer({"gems_extra", "4.99 USD", "US", "", ""});
    PurchaseManager& purchases = createPurchaseManager();
    purchases.onLoginAccepted(String("store"), String("7-1"));
    ASSERT_EQ(purchases.products.size(), 2u);
    ASSERT_EQ(purchases.requestCount, 1);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    const std::vector<String> texts{String("gems_small"), String("gems_extra"), String("not;an;id")};
    LocalStore::holdLookups(true); // a lookup asked now would still be running below
    for (int i = 0; i < 3; ++i) {
        auto list = makeCatalogueMessage(PurchaseManager::kProductListType);
        ASSERT_NE(list, nullptr);
        list->fields().at("texts").present = true;
        for (const String& text : texts) {
            list->fields().append("texts").setText("text", text);
        }
        session.onMessage(MessagePtr(list.release()));
    }
    LocalStore::holdLookups(false);
    EXPECT_EQ(purchases.serverTexts, texts);
    EXPECT_EQ(purchases.requestCount, 0) << "the count starts again; no lookup for the server's list";
    EXPECT_FALSE(purchases.isLookupRunning());
    EXPECT_EQ(purchases.storeProductIds(), (std::vector<String>{String("gems_small"), String("gems_large")}));
    EXPECT_EQ(purchases.expectedProductCount(), 2u);
    EXPECT_FALSE(purchases.hasProduct(String("gems_extra")));
    EXPECT_TRUE(purchases.startPurchase(String("gems_small"), 0)) << "not refused as store busy";
    EXPECT_EQ(purchases.recentActions, (std::vector<std::string>{"products_received", "purchase_started"}));
    LocalStore::answerHeldLookups();
    destroyPurchaseManager();
}

// A product row the home asks about is looked up only while no lookup answered it: the rows missing are
// asked for, nothing when every row is known (or none is given).
TEST_F(PurchaseManagerTest, OnlyProductRowsWithoutAStoreRecordAreLookedUp) {
    // The store does not offer the third product when the game starts: the start's lookup misses it.
    DataTables::unloadAll();
    test::loadStoreProductRows({{"gems_small", 99}, {"gems_large", 999}, {"gems_extra", 499}});
    PurchaseManager& purchases = createPurchaseManager();
    purchases.onLoginAccepted(String("store"), String("7-1"));
    ASSERT_FALSE(purchases.hasProduct(String("gems_extra")));
    LocalStore::offer({"gems_extra", "4.99 USD", "US", "", ""});
    DataTable* table = DataTables::getTable(2);
    ASSERT_NE(table, nullptr);
    const GameData& known = *table->findByNameSilent(String("gems_small"));
    const GameData& missing = *table->findByNameSilent(String("gems_extra"));
    const struct {
        const char* what;
        std::vector<const GameData*> rows;
        int asked;
    } cases[] = {{"nothing", {}, 0},
                 {"no row", {nullptr}, 0},
                 {"a known row", {&known}, 0},
                 {"a known and a missing row", {&known, &missing}, 1},
                 {"the missing row, now known", {&missing}, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(purchases.requestMissingProducts(c.rows), c.asked) << c.what;
    }
    EXPECT_TRUE(purchases.hasProduct(String("gems_extra"))); // the lookup's answer brought it
    EXPECT_TRUE(purchases.hasProduct(String("gems_small")));  // and kept what was known
    destroyPurchaseManager();
}

// A row the store does not sell is asked for once the start's retries are used up: the answer brings
// nothing new, and the products already known stay buyable.
TEST_F(PurchaseManagerTest, AskingForAProductTheStoreLacksKeepsTheKnownProducts) {
    DataTables::unloadAll();
    test::loadStoreProductRows({{"gems_small", 99}, {"gems_large", 999}, {"gems_extra", 499}});
    LocalStore::clearOffers();
    LocalStore::offer({"gems_small", "0.99 USD", "US", "", ""});
    LocalStore::offer({"gems_large", "9.99 USD", "US", "", ""});
    PurchaseManager& purchases = createPurchaseManager();
    purchases.onLoginAccepted(String("store"), String("7-1"));
    ASSERT_TRUE(purchases.hasProduct(String("gems_small")));
    ASSERT_TRUE(purchases.hasProduct(String("gems_large")));
    const GameData* missing = DataTables::getTable(2)->findByNameSilent(String("gems_extra"));
    ASSERT_NE(missing, nullptr);
    // Asked twice: the first answer's retries use up the count, the second answer is the last word.
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(purchases.requestMissingProducts({missing}), 1) << ask;
        EXPECT_FALSE(purchases.hasProduct(String("gems_extra"))) << ask;
        EXPECT_TRUE(purchases.hasProduct(String("gems_small"))) << ask;
        EXPECT_TRUE(purchases.hasProduct(String("gems_large"))) << ask;
    }
    destroyPurchaseManager();
}

TEST_F(PurchaseManagerTest, IncompleteOrFailedLookupsAreAskedAgainAFewTimes) {
    struct Case {
        const char* what;
        std::vector<const char*> offered; // by the store, of table 2's gems_small and gems_large
        int failing;
        int32_t requests;
        size_t products;
        bool failed;
    };
    const std::vector<Case> cases = {
        {"complete at once", {"gems_small", "gems_large"}, 0, 1, 2, false},
        {"one never offered: three more", {"gems_small"}, 0, 4, 1, false},
        {"two failures, then the answer", {"gems_small", "gems_large"}, 2, 3, 2, false},
        {"the store cannot be reached", {"gems_small", "gems_large"}, 10, 4, 0, true},
    };
    for (const Case& c : cases) {
        LocalStore::clearOffers();
        for (const char* id : c.offered) {
            LocalStore::offer({id, "0.99 USD", "US", "", ""});
        }
        PurchaseManager purchases;
        LocalStore::failNextLookups(c.failing, 7);
        purchases.start();
        EXPECT_EQ(purchases.expectedProductCount(), 2u) << c.what;
        EXPECT_EQ(purchases.requestCount, c.requests) << c.what;
        EXPECT_EQ(purchases.products.size(), c.products) << c.what;
        EXPECT_EQ(purchases.productsFailed, c.failed) << c.what;
        EXPECT_EQ(purchases.lastProductsError, c.failed ? 7 : 0) << c.what;
        // Opening the shop starts the count again when something is still missing.
        const int32_t before = purchases.requestCount;
        EXPECT_EQ(purchases.retryLookup(), c.products < 2) << c.what;
        EXPECT_EQ(purchases.requestCount > before, c.products < 2) << c.what;
        LocalStore::failNextLookups(0, 0);
    }
}

TEST_F(PurchaseManagerTest, ADeferredPaymentBlocksPurchasesUntilItExpires) {
    int64_t clock = 1000;
    LocalStore::setClock([&clock] { return clock; });
    PurchaseManager purchases;
    purchases.start();
    ASSERT_NE(purchases.billing(), nullptr);
    EXPECT_EQ(purchases.billing()->deferredPurchaseExpiresInSeconds(), 24 * 3600);
    LocalStore::deferNextPurchase();
    ASSERT_TRUE(purchases.buy(String("gems_small")));
    EXPECT_EQ(purchases.purchasesDeferred, 0) << "the payment update tells nothing of a deferred payment";
    EXPECT_TRUE(purchases.isPurchaseBusy()) << "the store's queue holds it";
    EXPECT_EQ(kept(), ""); // nothing paid: nothing kept
    EXPECT_FALSE(purchases.buy(String("gems_large"))) << "refused while the payment waits";
    struct Step {
        int64_t seconds;
        bool waiting;
    };
    // The queue check gives it up only once more than a day has passed since the payment.
    for (const Step& step : {Step{24 * 3600, true}, Step{1, false}}) {
        clock += step.seconds;
        purchases.billing()->checkQueue();
        EXPECT_EQ(purchases.billing()->deferredPurchases(), step.waiting ? 1u : 0u) << clock;
        EXPECT_EQ(purchases.isPurchaseBusy(), step.waiting) << clock;
    }
    EXPECT_EQ(purchases.recentActions.back(), "deferred_expired");
    ASSERT_TRUE(purchases.buy(String("gems_large"))); // given up: the shop is open again
    EXPECT_EQ(kept(), "local-1;gems_large;local-receipt-1");
}

// Deferred payments that never expire are told as pending at every queue check and stay in the queue;
// an approval turns them into purchases like any other.
TEST_F(PurchaseManagerTest, ADeferredPaymentThatNeverExpiresIsToldAtEveryCheckUntilApproved) {
    PurchaseManager purchases;
    purchases.start();
    purchases.billing()->setDeferredPurchaseExpiresInSeconds(0);
    LocalStore::deferNextPurchase();
    ASSERT_TRUE(purchases.buy(String("gems_small")));
    for (int check = 1; check <= 2; ++check) {
        purchases.billing()->checkQueue();
        EXPECT_EQ(purchases.purchasesDeferred, check);
        EXPECT_TRUE(purchases.purchaseDeferred);
        EXPECT_EQ(purchases.billing()->deferredPurchases(), 1u);
    }
    LocalStore::approveDeferredPayments();
    EXPECT_EQ(kept(), "local-1;gems_small;local-receipt-1");
    EXPECT_EQ(purchases.billing()->deferredPurchases(), 0u);
    EXPECT_EQ(purchases.billing()->openTransactions(), 1u) << "paid: open until the server delivers it";
}

TEST_F(PurchaseManagerTest, CancelledFailedAndRefusedPurchases) {
    PurchaseManager purchases;
    purchases.start();
    LocalStore::cancelNextPurchase();
    EXPECT_TRUE(purchases.buy(String("gems_small")));
    LocalStore::failNextPurchase(901204);
    EXPECT_TRUE(purchases.buy(String("gems_small")));
    EXPECT_EQ(purchases.purchasesCancelled, 1);
    EXPECT_EQ(purchases.purchasesFailed, 1);
    EXPECT_EQ(kept(), "");
    LocalStore::setPaymentsEnabled(false);
    EXPECT_FALSE(purchases.buy(String("gems_small")));
}

TEST_F(PurchaseManagerTest, AKeptPurchaseIsResumedOnceLoggedIn) {
    keychain.write(PurchaseManager::kPendingKey, "t-5;gems_large;receipt");
    PurchaseManager purchases;
    purchases.resumeStoredRecords(false);
    EXPECT_FALSE(purchases.resumed);
    purchases.resumeStoredRecords(true); // no connection: the record stays until a delivery
    EXPECT_TRUE(purchases.resumed);
    EXPECT_EQ(kept(), "t-5;gems_large;receipt");
    purchases.onPurchaseCompleted(String("gems_large"), String("t-5"));
    EXPECT_EQ(kept(), "");

    keychain.write(PurchaseManager::kPendingKey, "broken");
    PurchaseManager again;
    const int errors = getErrorCount();
    again.resumeStoredRecords(true);
    EXPECT_EQ(getErrorCount(), errors + 1);
    EXPECT_EQ(kept(), ""); // unreadable: dropped
}

// A restart lets go of the store's observer only while purchases are sent on their own; the next log-in
// observes again.
TEST_F(PurchaseManagerTest, ARestartStopsObservingTheStoreUntilTheNextLogIn) {
    for (const bool autoSend : {true, false}) {
        SCOPED_TRACE(autoSend);
        PurchaseManager purchases;
        purchases.autoSend = autoSend;
        purchases.stopObserving(); // no store yet: nothing to let go of
        purchases.onLoginAccepted(String("store"), String("7-1"));
        ASSERT_NE(purchases.billing(), nullptr);
        const PaymentTransactionObserver* observer = purchases.billing()->getDelegate();
        EXPECT_TRUE(PaymentQueue::defaultQueue().isObserving(observer));
        purchases.stopObserving();
        EXPECT_EQ(PaymentQueue::defaultQueue().isObserving(observer), !autoSend);
        purchases.onLoginAccepted(String("store"), String("7-1"));
        EXPECT_TRUE(PaymentQueue::defaultQueue().isObserving(observer));
    }
}

TEST_F(PurchaseManagerTest, StoreNoticesAreRecordedAsOutcomesWhenAsked) {
    const struct {
        bool record;
        int32_t value;
        const char* outcomes; // kept afterwards, "" for none
    } cases[] = {
        {true, 3, "gems_small"},
        {true, 0, ""},
        {false, 3, ""},
    };
    for (const auto& c : cases) {
        keychain.remove(PurchaseManager::kOutcomesKey);
        LocalStore::clearOffers(); // a fresh store: the last case's purchase is not in its queue
        LocalStore::offer({"gems_small", "0.99 USD", "US", "", ""});
        LocalStore::offer({"gems_large", "119 JPY", "JP", "", ""});
        PurchaseManager purchases;
        purchases.recordNotices = c.record;
        purchases.start();
        purchases.outcomesReported = true;
        LocalStore::noticeNextPurchase(c.value);
        ASSERT_TRUE(purchases.buy(String("gems_small")));
        std::string kept;
        keychain.read(PurchaseManager::kOutcomesKey, kept);
        EXPECT_EQ(kept, c.outcomes) << c.record << " " << c.value;
        EXPECT_EQ(purchases.outcomesReported, std::string(c.outcomes).empty()) << "armed by a recorded notice";
        EXPECT_EQ(purchases.recentActions.back(), "purchase_notice");
    }
}

// Every outcome is kept, whatever its product id holds, and reported as its own text: the plain list while
// it tells its ids apart, the framed list once an id is empty or holds the separator.
TEST_F(PurchaseManagerTest, EveryOutcomeIsKeptAndReportedAsItsProductId) {
    const std::string longId(300, 'g');
    std::vector<std::string> twelve;
    for (int i = 1; i <= 11; ++i) {
        twelve.push_back(std::to_string(i));
    }
    twelve.push_back("a;b");
    const struct {
        const char* what;
        std::vector<std::string> added; // oldest first
        std::string kept;
        std::vector<std::string> texts;
    } cases[] = {
        {"plain ids", {"gems", "gold"}, "gold;gems", {"gold", "gems"}},
        {"an id over 256 bytes", {"gems", longId}, longId + ";gems", {longId, "gems"}},
        {"an id with the separator", {"gems", "a;b"}, ";3:a;b4:gems", {"a;b", "gems"}},
        {"then a plain one", {"a;b", "gems"}, ";4:gems3:a;b", {"gems", "a;b"}},
        {"an empty id", {"gems", ""}, ";0:4:gems", {"", "gems"}},
        {"an empty id alone", {""}, ";0:", {""}},
        {"twelve ids: ten, then the rest framed", twelve, "",
         {"a;b", "11", "10", "9", "8", "7", "6", "5", "4", "3", ";1:21:1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        keychain.remove(PurchaseManager::kOutcomesKey);
        PurchaseManager purchases;
        for (const std::string& id : c.added) {
            purchases.outcomesReported = true;
            purchases.addOutcome(id);
            EXPECT_FALSE(purchases.outcomesReported) << "armed";
        }
        std::string kept;
        ASSERT_TRUE(keychain.read(PurchaseManager::kOutcomesKey, kept));
        if (!c.kept.empty()) {
            EXPECT_EQ(kept, c.kept);
        }
        std::vector<std::string> texts;
        for (const String& text : outcomeListTexts(kept)) {
            texts.emplace_back(text.c_str(), static_cast<size_t>(text.length()));
        }
        EXPECT_EQ(texts, c.texts);
    }
}

TEST_F(PurchaseManagerTest, ASentPurchaseIsSentAgainOnlyWhileItIsInHandAndNotPending) {
    PurchaseManager purchases;
    EXPECT_FALSE(purchases.resendPurchase()) << "nothing in hand";
    purchases.start();
    ASSERT_TRUE(purchases.buy(String("gems_small")));
    EXPECT_FALSE(purchases.resendPurchase()) << "still pending: the next frame sends it";
    purchases.sendPending = false; // as after a send the server did not answer
    EXPECT_TRUE(purchases.resendPurchase());
    EXPECT_TRUE(purchases.sendPending) << "no connection here: pending until it goes";
    purchases.onPurchaseCompleted(String("gems_small"), String("local-1"));
    EXPECT_FALSE(purchases.resendPurchase());
}

TEST_F(PurchaseManagerTest, TheStoreCountryComparesIgnoringCase) {
    PurchaseManager purchases;
    EXPECT_EQ(purchases.getCountryCode(), String());
    EXPECT_EQ(purchases.getProductEntry(String("gems_small")).productId, "");
    purchases.start();
    ASSERT_EQ(purchases.getCountryCode(), String("JP")) << "gems_large's price locale answers last";
    const struct {
        const char* code;
        bool same;
    } cases[] = {{"JP", true}, {"jp", true}, {"US", false}, {"", false}, {"JPN", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(purchases.isStoreCountry(String(c.code)), c.same) << c.code;
    }
    EXPECT_EQ(purchases.getProductEntry(String("gems_large")).priceValue, "119");
}

// The purchase-error notice is the store's message in a native alert; a payment that goes through later
// closes it, and so does the manager's end.
TEST_F(PurchaseManagerTest, AFailedPaymentShowsTheStoresMessageUntilALaterOneGoesThrough) {
    const auto notices = [] {
        int count = 0;
        for (const auto& alert : openAlerts()) {
            count += alert->title == PurchaseManager::kPurchaseErrorTitle ? 1 : 0;
        }
        return count;
    };
    const int before = notices();
    {
        PurchaseManager purchases;
        purchases.start();
        LocalStore::failNextPurchase(901204);
        ASSERT_TRUE(purchases.buy(String("gems_small")));
        EXPECT_TRUE(purchases.isPurchaseErrorShown());
        ASSERT_EQ(notices(), before + 1);
        EXPECT_EQ(openAlerts().back()->message, String("The payment could not be completed. (901204)"));
        ASSERT_TRUE(purchases.buy(String("gems_small")));
        EXPECT_FALSE(purchases.isPurchaseErrorShown());
        EXPECT_EQ(notices(), 0) << "every open alert is closed";
        purchases.onPurchaseCompleted(String("gems_small"), String("local-1"));
        LocalStore::failNextPurchase(901204);
        ASSERT_TRUE(purchases.buy(String("gems_small")));
        EXPECT_EQ(notices(), 1);
    }
    EXPECT_EQ(notices(), 0) << "the manager's end closes its notice";
}

TEST_F(PurchaseManagerTest, APurchaseWaitsWhileTheStoreStillLooksProductsUp) {
    PurchaseManager purchases;
    purchases.start();
    LocalStore::holdLookups(true);
    purchases.billing()->lookup();
    EXPECT_TRUE(purchases.isLookupRunning());
    EXPECT_FALSE(purchases.startPurchase(String("gems_small"), 0));
    EXPECT_EQ(purchases.recentActions.back(), "store_busy");
    EXPECT_EQ(purchases.billing()->openTransactions(), 0u) << "nothing asked of the store";
    LocalStore::holdLookups(false);
    LocalStore::answerHeldLookups();
    EXPECT_FALSE(purchases.isLookupRunning());
    EXPECT_TRUE(purchases.startPurchase(String("gems_small"), 0));
    EXPECT_EQ(purchases.billing()->openTransactions(), 1u);
}

// A receipt whose bytes hold the plain record's separator is kept in the framed record; the purchase is
// taken in hand and sent, and the store keeps its transaction open until the delivery.
TEST_F(PurchaseManagerTest, AReceiptThePlainRecordCannotHoldIsKeptFramed) {
    PurchaseManager purchases;
    purchases.start();
    const uint8_t receipt[] = {'a', ';', 'b', 0, 0xff};
    const int errors = getErrorCount();
    purchases.onPurchaseSucceeded(String("t-3"), String(), String("gems_small"), receipt, sizeof receipt);
    EXPECT_EQ(getErrorCount(), errors);
    EXPECT_EQ(kept(), std::string(";3:t-310:gems_small5:a;b\0\xff", 26));
    StorePurchase read;
    ASSERT_TRUE(parsePurchaseRecord(kept(), read));
    EXPECT_EQ(read.receipt, std::string(reinterpret_cast<const char*>(receipt), sizeof receipt));
    EXPECT_TRUE(purchases.sendPending) << "no connection here: pending until it goes";
    EXPECT_TRUE(purchases.isPurchaseBusy());
    purchases.onPurchaseCompleted(String("gems_small"), String("t-3"));
    EXPECT_FALSE(purchases.isPurchaseBusy());
    EXPECT_EQ(kept(), "");
}

TEST_F(PurchaseManagerTest, TheStoreStatusNamesTheFirstThingThatHoldsPurchasesBack) {
    enum class State { kPaymentsDisabled, kLookupRunning, kSentNotAnswered, kIncomplete };
    const struct {
        State state;
        const char* status;
        bool resent;       // the purchase in hand went again
        bool askedAgain;   // a lookup was started
    } cases[] = {
        {State::kPaymentsDisabled, "payments_disabled", false, false},
        {State::kLookupRunning, "lookup_running", true, false},
        {State::kSentNotAnswered, "busy", true, false},
        {State::kIncomplete, "ready", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        LocalStore::clearOffers();
        LocalStore::offer({"gems_small", "0.99 USD", "US", "", ""});
        if (c.state != State::kIncomplete) { // else gems_large of table 2 is missing from the answer
            LocalStore::offer({"gems_large", "119 JPY", "JP", "", ""});
        }
        LocalStore::setPaymentsEnabled(true);
        PurchaseManager purchases;
        purchases.resendOnStoreStatus = true;
        purchases.start();
        if (c.state != State::kIncomplete) { // a purchase in hand, sent, not answered
            ASSERT_TRUE(purchases.buy(String("gems_small")));
            purchases.sendPending = false; // as after a send the server did not answer
        }
        if (c.state == State::kLookupRunning) {
            LocalStore::holdLookups(true);
            purchases.billing()->lookup();
        }
        LocalStore::setPaymentsEnabled(c.state != State::kPaymentsDisabled);
        const int32_t requests = purchases.requestCount;
        purchases.reportStoreStatus();
        EXPECT_EQ(purchases.lastStoreStatus, c.status);
        EXPECT_EQ(purchases.sendPending, c.resent);
        EXPECT_EQ(purchases.requestCount > requests, c.askedAgain);
        LocalStore::holdLookups(false);
    }
}

// A purchase manager whose messages go to the test peer on 127.0.0.1, which delivers every purchase it
// receives (20151) unless it is of kPeerRefusedProduct.
class PurchasePeerTest : public ::testing::Test, protected test::PeerSession {
protected:
    void SetUp() override {
        openPeerSession();
        LocalStore::clearOffers();
        LocalStore::setPaymentsEnabled(true);
    }
    void TearDown() override {
        LocalStore::clearOffers();
        LocalStore::setPaymentsEnabled(false);
        DataTables::unloadAll();
        closePeerSession();
    }
    std::string readKept() {
        std::string value;
        keychain.read(PurchaseManager::kPendingKey, value);
        return value;
    }
    // The peer's deliveries handed to the manager, until one came or the time ran out.
    bool deliverTo(PurchaseManager& purchases) {
        return test::appWaitUntil([&] {
            MessagePtr message;
            while (connection.popIncoming(message)) {
                if (message->messageType() == kPurchaseDeliveredType) {
                    const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
                    purchases.onPurchaseCompleted(fields.at("textA").text, fields.at("textB").text);
                    return true;
                }
            }
            return false;
        });
    }
};

// A paid purchase reaches the server whatever its product id and receipt hold, and its delivery lets the
// store go: nothing stays busy and nothing stays kept.
TEST_F(PurchasePeerTest, EveryPaidPurchaseReachesTheServerAndIsLetGoOnItsDelivery) {
    const struct {
        const char* what;
        std::string product;
        size_t receiptBytes;
    } cases[] = {
        {"a receipt over 64 KiB", "gems_large", 100 * 1024},
        {"a product id with the record's separator", "gems;large", 15},
        {"a product id over 256 bytes", std::string(300, 'g'), 15},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LocalStore::clearOffers();
        LocalStore::setPaymentsEnabled(true);
        LocalStore::offer({c.product, "9.99 USD", "US", "", ""});
        test::loadStoreProductRows({{c.product, 999}});
        PurchaseManager purchases;
        purchases.start();
        ASSERT_TRUE(purchases.hasProduct(String(c.product.c_str())));
        LocalStore::setNextReceipt(std::string(c.receiptBytes, 'r'));
        const int errors = getErrorCount();
        ASSERT_TRUE(purchases.buy(String(c.product.c_str())));
        EXPECT_EQ(getErrorCount(), errors) << "taken in hand and kept";
        StorePurchase read;
        ASSERT_TRUE(parsePurchaseRecord(readKept(), read));
        EXPECT_EQ(read.productId, c.product);
        EXPECT_EQ(read.receipt.size(), c.receiptBytes);
        EXPECT_EQ(purchases.purchasesSent, 1);
        ASSERT_TRUE(peer.waitFor([&](const PeerStats& st) { return st.purchases.size() > sent; }, 3000));
        EXPECT_EQ(peer.stats().purchases[sent], c.product + " local-1 USD 9.99 " + std::to_string(c.receiptBytes));
        ++sent;
        ASSERT_TRUE(deliverTo(purchases));
        EXPECT_EQ(purchases.billing()->openTransactions(), 0u);
        EXPECT_FALSE(purchases.isPurchaseBusy());
        EXPECT_EQ(readKept(), "");
    }
}

// A paid purchase whose receipt is far larger than a usual keychain value is kept in the program's file
// keychain: after a restart before the server answered, the new manager hands it over again, whole.
TEST_F(PurchasePeerTest, APaidPurchaseWithALargeReceiptOutlivesARestart) {
    test::TempDir dir;
    const std::string path = dir.file("keychain");
    std::string receipt(100 * 1024, 'r');
    receipt[7] = ';';
    receipt[9] = '\0';
    LocalStore::offer({"gems_large", "9.99 USD", "US", "", ""});
    test::loadStoreProductRows({{"gems_large", 999}});
    {
        // The first run: the store takes the payment while the connection is down, then the program ends.
        FileKeychain store(path);
        setKeychain(&store);
        MessageManager::setGlobal(nullptr);
        PurchaseManager purchases;
        purchases.start();
        LocalStore::setNextReceipt(receipt);
        const int errors = getErrorCount();
        ASSERT_TRUE(purchases.buy(String("gems_large")));
        EXPECT_EQ(getErrorCount(), errors) << store.lastError();
        EXPECT_TRUE(purchases.sendPending);
        EXPECT_EQ(purchases.purchasesSent, 0);
    }
    // The next run: a new keychain over the same file, a new manager, once logged in.
    FileKeychain again(path);
    setKeychain(&again);
    MessageManager::setGlobal(&manager);
    std::string value;
    ASSERT_TRUE(again.read(PurchaseManager::kPendingKey, value));
    StorePurchase read;
    ASSERT_TRUE(parsePurchaseRecord(value, read));
    EXPECT_EQ(read.transactionId, "local-1");
    EXPECT_EQ(read.productId, "gems_large");
    EXPECT_EQ(read.receipt, receipt);
    PurchaseManager restarted;
    restarted.resumeStoredRecords(true);
    EXPECT_TRUE(restarted.isPurchaseBusy());
    ASSERT_TRUE(peer.waitFor([](const PeerStats& st) { return !st.purchases.empty(); }, 3000));
    EXPECT_EQ(peer.stats().purchases[0], "gems_large local-1   " + std::to_string(receipt.size()));
    ASSERT_TRUE(deliverTo(restarted));
    EXPECT_FALSE(restarted.isPurchaseBusy());
    EXPECT_FALSE(FileKeychain(path).contains(PurchaseManager::kPendingKey)) << "let go of once delivered";
    setKeychain(&keychain);
}

TEST(PurchaseRecord, Parsing) {
    const std::string longId(PurchaseManager::kMaxIdBytes + 1, 'x');
    const struct {
        std::string text;
        bool ok;
    } cases[] = {
        {"t;p;r", true},           {"t;p;", true},  {"t;p", false},         {";p;r", false},
        {"t;;r", false},           {"t;p;r;x", false}, {longId + ";p;r", false},
        {"t;p;" + std::string(PurchaseManager::kMaxReceiptBytes + 1, 'r'), false},
        // The framed form: each part by its length, nothing before or after.
        {";1:t1:p1:r", true},      {";1:t1:p0:", true},    {";1:t1:p", false},  {";1:t1:p1:rx", false},
        {";1:t1:p9:r", false},     {";:t1:p1:r", false},   {";1t1:p1:r", false}, {";01:t1:p1:r", true},
        {";12345678901:t1:p1:r", false},                   {";18446744073709551617:t1:p1:r", false},
    };
    for (const auto& c : cases) {
        StorePurchase read;
        EXPECT_EQ(parsePurchaseRecord(c.text, read), c.ok) << c.text.substr(0, 20);
        if (c.ok) {
            EXPECT_EQ(read.transactionId, "t");
            EXPECT_EQ(read.productId, "p");
        }
    }
}

// Every purchase the store completes can be kept: the plain record while it holds the purchase (what
// earlier builds wrote and read), the framed one for the rest, read back as it was.
TEST(PurchaseRecord, EveryPurchaseIsKeptAndReadBackAsItWas) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    const struct {
        StorePurchase purchase;
        bool plain;
    } cases[] = {
        {{"gems", "local-1", "", "receipt"}, true},
        {{"gems", "local-1", "", ""}, true},
        {{"gems;x", "local-1", "", "r"}, false},
        {{"gems", "t;1", "", "r"}, false},
        {{std::string(PurchaseManager::kMaxIdBytes + 1, 'p'), "local-1", "", "r"}, false},
        {{"gems", "local-1", "", std::string(PurchaseManager::kMaxReceiptBytes + 1, 'r')}, false},
        {{"gems", "local-1", "", bytes}, false},
        {{"", "local-1", "", "r"}, false},
    };
    for (const auto& c : cases) {
        const std::string text = encodePurchaseRecord(c.purchase);
        SCOPED_TRACE(text.substr(0, 24));
        EXPECT_EQ(text[0] != ';', c.plain);
        StorePurchase read;
        ASSERT_TRUE(parsePurchaseRecord(text, read));
        EXPECT_EQ(read.productId, c.purchase.productId);
        EXPECT_EQ(read.transactionId, c.purchase.transactionId);
        EXPECT_EQ(read.receipt, c.purchase.receipt);
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(BillingProductTest, RecordsOfTheLastAnswerOnlyAndEmptyForAnyOtherId) {
    const struct {
        StoreProduct product;
        BillingProduct expected;
    } cases[] = {
        {{"gems", "4.99 USD", "US", "Gems", "$"}, {"gems", "4.99 USD", "4.99 USD", "Gems", "USD", "$", "4.99", ""}},
        {{"gold", "119 JPY", "JP", "", ""}, {"gold", "119 JPY", "119 JPY", "", "JPY", "JPY", "119", ""}},
        {{"odd", "12", "", "", ""}, {"odd", "12", "12", "", "", "", "12", ""}},
    };
    for (const auto& c : cases) {
        const BillingProduct got = makeBillingProduct(c.product);
        const auto fields = [](const BillingProduct& p) {
            return std::vector<std::string>{p.productId,    p.priceWithCurrencyCode, p.localizedPrice, p.title,
                                            p.currencyCode, p.currencySymbol,        p.priceValue,     p.reserved};
        };
        EXPECT_EQ(fields(got), fields(c.expected)) << c.product.id;
    }

    LocalStore::clearOffers();
    LocalStore::offer({"gems", "4.99 USD", "US", "", ""});
    LocalStore::offer({"gold", "119 JPY", "JP", "", ""});
    Billing billing;
    EXPECT_EQ(billing.getProduct("gems").productId, "") << "before any answer";
    billing.addProductId("gems", false);
    billing.addProductId("gold", false);
    billing.lookup();
    EXPECT_EQ(billing.getProduct("gold").priceValue, "119");
    billing.addProductId("gems", false);
    billing.lookup(); // a new answer replaces the last one
    EXPECT_EQ(billing.getProduct("gems").currencyCode, "USD");
    EXPECT_EQ(billing.getProduct("gold").productId, "");
    LocalStore::clearOffers();
}

TEST(BillingTest, TheApplicationUsernameIsTheDigestOfTheSignedAccountId) {
    const struct {
        int32_t high;
        int32_t low;
        const char* text;
    } cases[] = {
        {0, 42, "42"},
        {1, 0, "4294967296"},
        {0, -1, "4294967295"}, // the low word is unsigned
        {-1, 5, "-4294967291"},
    };
    for (const auto& c : cases) {
        Billing billing;
        billing.setApplicationUsername(LongId(c.high, c.low));
        EXPECT_EQ(billing.applicationUsername(), md5Hex(c.text)) << c.text;
        EXPECT_EQ(billing.applicationUsername().size(), 32u);
    }
    Billing billing;
    billing.setApplicationUsername(LongId(0, 42));
    EXPECT_EQ(billing.applicationUsername(), "a1d0c6e83f027327d8461063f4ac58a6"); // MD5 of "42"
}

struct ReceiptLog final : IBillingListener {
    void onProductsReceived(int, const BillingProduct*) override {}
    void onProductsRequestFailed(const String&, long) override {}
    void onPurchaseSucceeded(const String&, const String&, const String&, const uint8_t*, int) override {}
    void onPurchaseCancelled(const String&) override {}
    void onPurchaseFailed(const String&, const String&, long) override {}
    void onPurchaseDeferred(const String&, bool) override {}
    void onPurchaseNotice(const String&, int) override {}
    void onReceipt(const SharedByteBuffer& receipt) override {
        receipts.emplace_back(reinterpret_cast<const char*>(receipt.data()), static_cast<size_t>(receipt.length()));
    }
    std::vector<std::string> receipts;
};

TEST(BillingTest, AReceiptOnTheDeviceIsHandedOverAtOnceOtherwiseTheStoreIsAsked) {
    LocalStore::clearOffers();
    LocalStore::offer({"gems", "4.99 USD", "US", "", ""});
    LocalStore::setPaymentsEnabled(true);
    ReceiptLog log;
    Billing billing;
    billing.setListener(&log);
    billing.requestReceipt(); // none on the device, none at the store: the refresh fails quietly
    EXPECT_TRUE(log.receipts.empty());
    EXPECT_FALSE(billing.getDelegate()->isReceiptRefreshRunning());
    EXPECT_FALSE(billing.hasQueuedTransactions());
    billing.addProductId("gems", false);
    billing.lookup();
    billing.buy("gems");
    EXPECT_TRUE(billing.hasQueuedTransactions()) << "paid, not finished";
    billing.requestReceipt();
    EXPECT_EQ(log.receipts, std::vector<std::string>{"local-receipt-1"});
    billing.finishTransaction("local-1");
    EXPECT_FALSE(billing.hasQueuedTransactions());
    LocalStore::setPaymentsEnabled(false);
    LocalStore::clearOffers();
}

} // namespace
} // namespace ql
