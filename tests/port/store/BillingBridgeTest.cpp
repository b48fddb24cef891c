/*
 * Drives a Billing object against LocalStore and compares the listener calls that come out of it.
 * The fixture puts two products on offer, EventLog turns a listener call into one line of text,
 * and a test takes the lines after a step and compares them, so a missing, extra or misordered
 * call shows up. LocalStore and the default PaymentQueue are reached through static functions and
 * are not owned by a Billing. Tests expect their first transaction to be local-1, so tests run in
 * one process rely on the numbering starting over between them.
 */
#include "port/store/Billing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "core/LongId.h"

#include <functional>
#include <utility>

namespace ql {
namespace {

// Every listener call as one line, in the order they came.
struct EventLog final : IBillingListener {
    // Writes the count and then the ids in array order, as in "products 2 gems gold", so a change
    // in the order of the answer fails a test as well.
    void onProductsReceived(int count, const BillingProduct* products) override {
        std::string line = "products " + std::to_string(count);
        for (int i = 0; i < count; ++i) {
            line += " " + products[i].productId;
        }
        // Logged before the hook runs, so lines the hook causes come after this one.
        events.push_back(line);
        if (onProducts) {
            // The hook is moved into a local first: it stays alive in this frame even if the call
            // leads to onProducts being set or cleared.
            auto again = std::move(onProducts);
            again();
        }
    }
    void onProductsRequestFailed(const String& message, long code) override {
        events.push_back("lookup failed " + std::to_string(code) + " " + message.c_str());
    }
    void onPurchaseSucceeded(const String& transactionId, const String& originalId, const String& productId,
                             const uint8_t* receipt, int length) override {
        // The brackets hold the original id, empty for a plain purchase: "paid gems local-1 []
        // local-receipt-1". The receipt is built from pointer and length because it may contain
        // zero bytes.
        events.push_back(std::string("paid ") + productId.c_str() + " " + transactionId.c_str() + " [" +
                         originalId.c_str() + "] " + std::string(reinterpret_cast<const char*>(receipt), length));
    }
    void onPurchaseCancelled(const String& productId) override {
        events.push_back(std::string("cancelled ") + productId.c_str());
    }
    void onPurchaseFailed(const String& productId, const String& message, long code) override {
        events.push_back(std::string("failed ") + productId.c_str() + " " + std::to_string(code) + " " + message.c_str());
    }
    void onPurchaseDeferred(const String& productId, bool expired) override {
        events.push_back(std::string("deferred ") + productId.c_str() + (expired ? " expired" : " pending"));
    }
    void onPurchaseNotice(const String& productId, int value) override {
        events.push_back(std::string("notice ") + productId.c_str() + " " + std::to_string(value));
    }
    void onReceipt(const SharedByteBuffer& receipt) override {
        events.push_back("receipt " + std::string(reinterpret_cast<const char*>(receipt.data()), receipt.length()));
    }
    // Hands over the lines and leaves the list empty, so an expectation covers just what happened
    // since the previous take.
    std::vector<std::string> take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
    // Optional hook run from inside a products answer, for tests that call back into Billing from
    // there.
    std::function<void()> onProducts;
};

// A store with two products and a Billing that reports to the log. gems is offered before gold,
// and the expected answers depend on that order.
class BillingBridgeTest : public ::testing::Test {
protected:
    BillingBridgeTest() {
        LocalStore::clearOffers();
        LocalStore::offer({"gems", "4.99 USD", "US", "Gems", "$"});
        LocalStore::offer({"gold", "119 JPY", "JP", "", ""});
        LocalStore::setPaymentsEnabled(true);
        billing.setListener(&log);
    }
    ~BillingBridgeTest() override {
        // Runs before the members are destroyed, so the store is put back while billing still
        // exists.
        LocalStore::clearOffers();
        LocalStore::setPaymentsEnabled(false);
    }
    // Adds the ids and starts one lookup. Unless the store holds lookups, the answer is already in
    // the log when this returns, which is why tests read it without waiting.
    void lookUp(std::initializer_list<const char*> ids) {
        for (const char* id : ids) {
            billing.addProductId(id, false);
        }
        billing.lookup();
    }
    // Must stay above billing: members are destroyed in reverse order, so the listener outlives
    // the Billing that was given its address.
    EventLog log;
    Billing billing;
};

TEST_F(BillingBridgeTest, ALookupAsksForTheIdsAddedSinceTheLastOneAndAnswersInTheStoresOrder) {
    EXPECT_EQ(billing.getCountryCode(), String()) << "no answer yet";
    // Asked as gold, gems, gone but answered as gems gold. gold therefore comes last, and its JP
    // is the country code expected below.
    lookUp({"gold", "gems", "gone"});
    EXPECT_EQ(log.take(), std::vector<std::string>{"products 2 gems gold"}) << "unknown ids are left out";
    EXPECT_EQ(billing.getCountryCode(), String("JP")) << "the last product's price locale";
    EXPECT_EQ(billing.getDelegate()->collectedProductIds(), 0u) << "the set is consumed";
    billing.lookup(); // nothing added since: an empty answer, still told
    EXPECT_EQ(log.take(), std::vector<std::string>{"products 0"});
    EXPECT_EQ(billing.getProduct("gems").productId, "") << "the empty answer replaced the last one";
    EXPECT_FALSE(billing.isLookupRunning());

    // One failure with code 7. The failed lookup must also clear the running flag.
    LocalStore::failNextLookups(1, 7);
    lookUp({"gems"});
    EXPECT_EQ(log.take(), std::vector<std::string>{"lookup failed 7 The store could not be reached."});
    EXPECT_FALSE(billing.isLookupRunning());
}

// Holding keeps the first lookup open. Without it lookUp would return already answered and the
// second call would have nothing to cancel.
TEST_F(BillingBridgeTest, ASecondLookupWhileOneRunsCancelsTheFirst) {
    LocalStore::holdLookups(true);
    lookUp({"gems"});
    EXPECT_TRUE(billing.isLookupRunning());
    lookUp({"gold"});
    LocalStore::holdLookups(false);
    LocalStore::answerHeldLookups();
    EXPECT_EQ(log.take(), std::vector<std::string>{"products 1 gold"}) << "only the second answers";
    EXPECT_FALSE(billing.isLookupRunning());
}

// A paid transaction stays in the queue until finished by id and comes back at every queue check; a
// cancelled or failed one is finished by the bridge; an id the last answer did not hold buys nothing.
TEST_F(BillingBridgeTest, PaymentsEndAsTheStoreSaysAndOnlyPaidOnesStayOpen) {
    lookUp({"gems", "gold"});
    log.take();
    // The rows share one queue, so the paid row has to empty it again at its end, or the cancelled
    // row would count 1 transaction where it expects 0.
    const struct {
        const char* what;
        std::function<void()> setUp;
        const char* id;
        std::vector<std::string> told;
        size_t queued;
        int debugLines;
    } cases[] = {
        {"paid", [] {}, "gems", {"paid gems local-1 [] local-receipt-1"}, 1, 0},
        {"cancelled", [] { LocalStore::cancelNextPurchase(); }, "gold", {"cancelled gold"}, 0, 0},
        {"failed", [] { LocalStore::failNextPurchase(901204); }, "gold",
         {"failed gold 901204 The payment could not be completed."}, 0, 1},
        {"not in the last answer", [] {}, "gone", {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        // The counter runs on through the rows, so only the difference across buy says what this
        // purchase logged.
        const int debugLines = getDebugLogCount();
        billing.buy(c.id);
        EXPECT_EQ(log.take(), c.told);
        EXPECT_EQ(getDebugLogCount() - debugLines, c.debugLines);
        EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), c.queued);
        if (c.queued > 0) {
            billing.checkQueue();
            // Two checks with one open transaction give two lines, since being told does not
            // finish it.
            billing.checkQueue();
            EXPECT_EQ(log.take().size(), 2u) << "told again at each check";
            billing.finishTransaction("local-9"); // no such transaction: a log line only
            EXPECT_TRUE(billing.hasQueuedTransactions());
            billing.finishTransaction("local-1");
            EXPECT_FALSE(billing.hasQueuedTransactions());
        }
    }
}

// The device's owner may set the receipt file of the next paid purchase, any bytes; the one after writes
// the usual receipt again.
TEST_F(BillingBridgeTest, TheNextPaidPurchaseMayWriteAReceiptSetForIt) {
    lookUp({"gems"});
    log.take();
    // The length is given because a string built from the bare literal would stop at the zero byte
    // and hold "a;b" only.
    const std::string receipt("a;b\0c", 5);
    LocalStore::setNextReceipt(receipt);
    billing.buy("gems");
    EXPECT_EQ(log.take(), std::vector<std::string>{"paid gems local-1 [] " + receipt});
    billing.finishTransaction("local-1");
    billing.buy("gems");
    EXPECT_EQ(log.take(), std::vector<std::string>{"paid gems local-2 [] local-receipt-2"});
}

// The user name is set before buy and read from the queued transaction, not from the log, as no
// listener call carries it. The literal pins the digest itself: another way of computing it fails
// here even if the account stays hidden.
TEST_F(BillingBridgeTest, EveryPaymentCarriesTheDigestOfTheAccountNotTheAccount) {
    lookUp({"gems"});
    billing.setApplicationUsername(LongId(0, 42));
    billing.buy("gems");
    const std::vector<PaymentTransactionPtr> queued = PaymentQueue::defaultQueue().transactions();
    // Ends the test here on an empty queue, as the next line reads the first element.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->applicationUsername, "a1d0c6e83f027327d8461063f4ac58a6");
}

// A dropped event is not kept for later. The open transaction in the queue is what brings it back,
// so setting a listener tells nothing by itself and checkQueue does.
TEST_F(BillingBridgeTest, WithoutAListenerEventsAreDroppedAndAPaidOneComesBackAtTheNextCheck) {
    lookUp({"gems"});
    log.take();
    billing.setListener(nullptr);
    billing.buy("gems");
    billing.setListener(&log);
    EXPECT_TRUE(log.events.empty());
    billing.checkQueue();
    EXPECT_EQ(log.take(), std::vector<std::string>{"paid gems local-1 [] local-receipt-1"});
    // An empty answer runs the queue check too, after the answer itself.
    billing.lookup();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"products 0", "paid gems local-1 [] local-receipt-1"}));
}

// Calls are posted, not nested. The inner lookup returns first, so "asked" is logged before
// "products 1 gold". Were the inner answer told in place, those two lines would be swapped.
TEST_F(BillingBridgeTest, ListenerCallsRunAfterTheStoresCallbackInTheOrderPosted) {
    lookUp({"gems"});
    log.take();
    // A listener that looks the products up again from inside its answer: that answer comes after the
    // first has been told, not in the middle of it.
    log.onProducts = [this] {
        log.events.push_back("asks again");
        lookUp({"gold"});
        log.events.push_back("asked");
    };
    lookUp({"gems"});
    EXPECT_EQ(log.take(), (std::vector<std::string>{"products 1 gems", "asks again", "asked", "products 1 gold"}));
}

// A Billing observes the queue as soon as it is built. A purchase made while it does not observe
// waits in the queue, and adding the observer again delivers it without a checkQueue.
TEST_F(BillingBridgeTest, TheObserverHearsTheQueueFromItsCreationUntilRemovedAndWaitingOnesWhenAddedAgain) {
    lookUp({"gems"});
    log.take();
    EXPECT_TRUE(PaymentQueue::defaultQueue().isObserving(billing.getDelegate()));
    billing.removeTransactionObserver();
    billing.buy("gems");
    EXPECT_TRUE(log.events.empty()) << "not observing";
    billing.addTransactionObserver();
    EXPECT_EQ(log.take(), std::vector<std::string>{"paid gems local-1 [] local-receipt-1"});
    {
        // A second Billing has a delegate of its own that observes too. Its coming and going must
        // leave the unfinished local-1 in the queue.
        Billing other;
        EXPECT_TRUE(PaymentQueue::defaultQueue().isObserving(other.getDelegate()));
    }
    EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), 1u);
}

// Before the stored version restore asks the queue: the products come back as restored transactions
// naming their purchase, finished at once and not told. From it on the receipt is refreshed instead, and
// that refresh tells nothing either: the next receipt request finds it.
TEST_F(BillingBridgeTest, RestoreGoesThroughTheQueueOnOldSystemsAndTheReceiptOtherwise) {
    lookUp({"gems"});
    billing.buy("gems");
    // Finished before the restore, so a transaction still queued afterwards could only be a
    // restored one.
    billing.finishTransaction("local-1");
    log.take();

    LocalStore::setSystemVersion("6.1");
    billing.restore();
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(billing.hasQueuedTransactions()) << "restored ones are finished at once";
    // Finishing takes a transaction out of the queue but not out of the delegate's count.
    EXPECT_EQ(billing.getDelegate()->knownTransactions(), 2u) << "local-1 and its restored local-2";

    // The second restore relies on the version set above being back at its default after this
    // call.
    LocalStore::clearOffers();
    LocalStore::setStoreReceipt("receipt-from-the-store");
    billing.restore(); // the default system version is the newer one
    EXPECT_TRUE(log.events.empty());
    billing.requestReceipt();
    EXPECT_EQ(log.take(), std::vector<std::string>{"receipt receipt-from-the-store"});
}

// The first request finds no receipt on either side. The second must still work, so a refresh that
// brought nothing may not leave the running flag set.
TEST_F(BillingBridgeTest, AReceiptMissingOnTheDeviceIsRefreshedFromTheStore) {
    billing.requestReceipt();
    EXPECT_TRUE(log.events.empty()) << "the store has none either: a log line only";
    LocalStore::setStoreReceipt("refreshed");
    billing.requestReceipt();
    EXPECT_EQ(log.take(), std::vector<std::string>{"receipt refreshed"});
    EXPECT_FALSE(billing.getDelegate()->isReceiptRefreshRunning());
}

// Built by hand and given straight to the delegate, as purchases made through LocalStore come with
// an id. The transaction must be neither told nor counted as known.
TEST_F(BillingBridgeTest, APaidOrRestoredTransactionWithoutIdentifierIsIgnored) {
    for (const PaymentTransactionState state : {PaymentTransactionState::Purchased, PaymentTransactionState::Restored}) {
        auto transaction = std::make_shared<PaymentTransaction>();
        transaction->transactionState = state;
        transaction->productIdentifier = "gems";
        billing.getDelegate()->paymentQueueUpdatedTransactions(PaymentQueue::defaultQueue(), {transaction});
        EXPECT_TRUE(log.events.empty());
        EXPECT_EQ(billing.getDelegate()->knownTransactions(), 0u);
    }
}

// The storefront uses three letters, JPN, while the country code of a product in this store has
// two, JP; the two are not interchangeable.
TEST_F(BillingBridgeTest, TheStoreFrontIsEmptyUntilTheQueueHasOne) {
    EXPECT_EQ(getStorefrontCountryCode(), String());
    EXPECT_EQ(getStorefrontIdentifier(), String());
    LocalStore::setStorefront("JPN", "143462");
    EXPECT_EQ(getStorefrontCountryCode(), String("JPN"));
    EXPECT_EQ(getStorefrontIdentifier(), String("143462"));
}

// An empty buffer reports a null pointer, not an address with length 0, so callers can test
// either. A copy points at the same bytes as its source.
TEST(SharedByteBufferTest, CopiesShareTheBytesAndAnEmptyOneHasNone) {
    const SharedByteBuffer none(std::vector<uint8_t>{});
    EXPECT_FALSE(none.hasData());
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(none.data(), nullptr);
    const SharedByteBuffer bytes(std::vector<uint8_t>{1, 2, 3});
    const SharedByteBuffer copy = bytes; // NOLINT: the copy is the point
    EXPECT_TRUE(copy.sharesWith(bytes));
    EXPECT_EQ(copy.data(), bytes.data());
    EXPECT_EQ(copy.length(), 3);
}

} // namespace
} // namespace ql
