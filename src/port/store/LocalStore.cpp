/*
 * Plays the device's store in memory: it answers product and receipt requests, runs the payment
 * queue and lets its user choose the outcome of the next lookups and payments. Everything lives in
 * one StoreState behind one mutex, which requests, queue and the LocalStore settings share.
 * Answers normally come on the caller's thread, inside start() or addPayment, unless requests are
 * held for answerHeldLookups. The mutex is not recursive and callbacks come back into the store,
 * so each method releases it before it calls a delegate, an observer or the clock.
 */
#include "port/store/LocalStore.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

namespace ql {

namespace {

// A product the store does not sell was paid for (a payment names any id).
constexpr int64_t kStoreProductNotSold = 5;

// The mutex guards all the other fields. The fields named next describe a coming purchase and are
// used up by it, while offers, history and receipts last until they are replaced or cleared.
struct StoreState {
    // Mutable so that isObserving can lock it through a const reference.
    mutable std::mutex mutex;
    std::vector<StoreProduct> offers;
    bool paymentsEnabled = false;
    // Zero means no failure is set.
    int32_t nextFailure = 0;
    bool nextCancelled = false;
    bool nextDeferred = false;
    bool nextNoticed = false;
    int32_t nextNotice = 0;
    int failingLookups = 0;
    int32_t lookupFailure = 0;
    // Counts product requests as they start, held ones included.
    int lookups = 0;
    bool holdLookups = false;
    // Owns the waiting requests, so one survives here even when its starter keeps no pointer to
    // it.
    std::vector<StoreRequestPtr> held;
    std::vector<PaymentTransactionPtr> queue;
    // Plain pointers without ownership: an observer has to remove itself before it is destroyed.
    std::vector<PaymentTransactionObserver*> observers;
    // Copies taken when a purchase is paid, so finishing a transaction does not remove it from
    // what a restore finds.
    std::vector<PaymentTransaction> history; // every purchase of this device
    uint32_t transactions = 0;
    std::string receipt;      // the receipt file on the device
    std::string storeReceipt; // what a refresh finds at the store
    std::string nextReceipt;  // the receipt file the next paid purchase writes (empty: the usual one)
    std::function<int64_t()> clock;
    std::string systemVersion = "17.0";
    std::string storefrontCountry;
    std::string storefrontId;
    std::map<std::string, int64_t> defaults;
};

// Created on first use, so code that runs during static initialisation finds it ready.
StoreState& state() {
    static StoreState s;
    return s;
}

// Counts up before use, so the first id is "local-1". Purchases and restores share the counter;
// the caller must hold the mutex.
std::string nextTransactionId(StoreState& s) { return "local-" + std::to_string(++s.transactions); }

// The receipt file after a paid purchase: the one set for it, else "local-receipt-<transactions>".
void writeReceipt(StoreState& s) {
    s.receipt = s.nextReceipt.empty() ? "local-receipt-" + std::to_string(s.transactions) : std::move(s.nextReceipt);
    // A moved-from string has unspecified contents; clearing it makes sure the next purchase gets
    // the usual receipt again.
    s.nextReceipt.clear();
}

} // namespace

// Requests must be owned by a shared pointer, because start() and answer() call
// shared_from_this().
std::shared_ptr<StoreRequest> StoreRequest::productsRequest(std::vector<std::string> productIdentifiers) {
    return std::make_shared<StoreRequest>(Kind::Products, std::move(productIdentifiers));
}

std::shared_ptr<StoreRequest> StoreRequest::receiptRefreshRequest() {
    return std::make_shared<StoreRequest>(Kind::ReceiptRefresh, std::vector<std::string>());
}

void StoreRequest::start() {
    {
        // The inner block releases the mutex before answer(), which locks it again and would
        // otherwise deadlock.
        StoreState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (kind_ == Kind::Products) {
            ++s.lookups;
        }
        // The kind is not tested, so receipt refreshes are held back as well.
        if (s.holdLookups) {
            s.held.push_back(shared_from_this());
            return;
        }
    }
    answer();
}

// Only sets a flag: a held request stays in the list, and answer() returns early when its turn
// comes.
void StoreRequest::cancel() { cancelled_ = true; }

void StoreRequest::answer() {
    if (cancelled_ || answered_) {
        return;
    }
    // Set before the delegate is called, so a second answer() from inside a callback does nothing.
    answered_ = true;
    const std::shared_ptr<StoreRequest> self = shared_from_this(); // alive while its delegate hears it
    StoreState& s = state();
    if (kind_ == Kind::ReceiptRefresh) {
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            // With nothing at the store, the receipt on the device stays and still counts as
            // found; the request fails only when both are empty.
            if (!s.storeReceipt.empty()) {
                s.receipt = s.storeReceipt;
            }
            found = !s.receipt.empty();
        }
        if (delegate_ == nullptr) {
            return;
        }
        if (found) {
            delegate_->requestDidFinish(*this);
        } else {
            delegate_->requestDidFailWithError(*this, {100, kStoreErrorDomain, "The store has no receipt for this device."});
        }
        return;
    }
    std::vector<StoreProduct> found;
    std::vector<std::string> invalid;
    int32_t failure = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Failures are used up when a request is answered, not when it starts, so a request
        // cancelled while held does not consume one.
        if (s.failingLookups > 0) {
            --s.failingLookups;
            failure = s.lookupFailure;
        }
        // The products come in the order they were offered, not the order asked for; an id offered
        // twice appears twice.
        for (const StoreProduct& product : s.offers) {
            if (std::find(ids_.begin(), ids_.end(), product.id) != ids_.end()) {
                found.push_back(product);
            }
        }
        for (const std::string& id : ids_) {
            if (std::none_of(found.begin(), found.end(), [&](const StoreProduct& p) { return p.id == id; })) {
                invalid.push_back(id);
            }
        }
    }
    if (delegate_ == nullptr) {
        return;
    }
    // A failure wins over whatever was found: the delegate hears only the error, with no products
    // and no requestDidFinish.
    if (failure != 0) {
        delegate_->requestDidFailWithError(*this, {failure, kStoreErrorDomain, "The store could not be reached."});
        return;
    }
    delegate_->productsRequestDidReceiveResponse(*this, found, invalid);
    // Tested again because the delegate may have cancelled the request or detached itself while it
    // handled the response.
    if (!cancelled_ && delegate_ != nullptr) {
        delegate_->requestDidFinish(*this);
    }
}

PaymentQueue& PaymentQueue::defaultQueue() {
    static PaymentQueue queue;
    return queue;
}

bool PaymentQueue::canMakePayments() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().paymentsEnabled;
}

void PaymentQueue::addTransactionObserver(PaymentTransactionObserver* observer) {
    std::vector<PaymentTransactionPtr> waiting;
    {
        StoreState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // A null or already registered observer is ignored, and the latter is not told the waiting
        // transactions a second time.
        if (observer == nullptr || std::find(s.observers.begin(), s.observers.end(), observer) != s.observers.end()) {
            return;
        }
        s.observers.push_back(observer);
        for (const PaymentTransactionPtr& t : s.queue) {
            // A payment still in progress is skipped; its outcome reaches the new observer through
            // tell().
            if (t->transactionState != PaymentTransactionState::Purchasing) {
                waiting.push_back(t);
            }
        }
    }
    // A new observer hears the unfinished transactions at once.
    if (!waiting.empty()) {
        // Called after the lock is released, since the observer may finish transactions or read
        // the queue from inside this call.
        observer->paymentQueueUpdatedTransactions(*this, waiting);
    }
}

void PaymentQueue::removeTransactionObserver(PaymentTransactionObserver* observer) {
    StoreState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.observers.erase(std::remove(s.observers.begin(), s.observers.end(), observer), s.observers.end());
}

bool PaymentQueue::isObserving(const PaymentTransactionObserver* observer) const {
    const StoreState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return std::find(s.observers.begin(), s.observers.end(), observer) != s.observers.end();
}

// Walks a copy of the list, so observers may add or remove themselves during the calls. One added
// meanwhile is not in the copy, but addTransactionObserver has already told it the waiting
// transactions. The caller must not hold the mutex.
void PaymentQueue::tell(const std::vector<PaymentTransactionPtr>& changed) {
    std::vector<PaymentTransactionObserver*> observers;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        observers = state().observers;
    }
    for (PaymentTransactionObserver* observer : observers) {
        if (isObserving(observer)) { // an earlier observer may have removed it
            observer->paymentQueueUpdatedTransactions(*this, changed);
        }
    }
}

// Observers are told twice about the same transaction object: once when it enters the queue and
// once with its outcome. Both calls happen before this returns.
void PaymentQueue::addPayment(const std::string& productIdentifier, const std::string& applicationUsername) {
    StoreState& s = state();
    auto transaction = std::make_shared<PaymentTransaction>();
    transaction->productIdentifier = productIdentifier;
    transaction->applicationUsername = applicationUsername;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.queue.push_back(transaction);
    }
    tell({transaction});
    // Read before locking, because now() takes the same mutex.
    const int64_t at = LocalStore::now();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        const bool sold = std::any_of(s.offers.begin(), s.offers.end(),
                                      [&](const StoreProduct& p) { return p.id == productIdentifier; });
        transaction->transactionDate = at;
        // The first matching case wins: cancelled, then the set failure, then not sold, then
        // deferred, then paid. A product that is not offered therefore fails even when the next
        // payment was meant to be deferred.
        if (s.nextCancelled) {
            transaction->transactionState = PaymentTransactionState::Failed;
            transaction->error = {kStorePaymentCancelled, kStoreErrorDomain, "The payment was cancelled."};
        } else if (s.nextFailure != 0) {
            transaction->transactionState = PaymentTransactionState::Failed;
            transaction->error = {s.nextFailure, kStoreErrorDomain, "The payment could not be completed."};
        } else if (!sold) {
            transaction->transactionState = PaymentTransactionState::Failed;
            transaction->error = {kStoreProductNotSold, kStoreErrorDomain, "The product is not sold here."};
        } else if (s.nextDeferred) {
            // No id, receipt or history entry yet; approveDeferredPayments supplies them.
            transaction->transactionState = PaymentTransactionState::Deferred;
        } else {
            transaction->transactionState = PaymentTransactionState::Purchased;
            transaction->transactionIdentifier = nextTransactionId(s);
            writeReceipt(s);
            // The notice is used up only by a paid purchase; one that fails or is deferred leaves
            // it for a later payment.
            if (s.nextNoticed) {
                transaction->noticed = true;
                transaction->notice = s.nextNotice;
                s.nextNoticed = false;
            }
            s.history.push_back(*transaction);
        }
        // Cleared whichever case applied: with both a cancel and a failure set, this payment is
        // cancelled and the failure is spent too.
        s.nextCancelled = false;
        s.nextFailure = 0;
        s.nextDeferred = false;
    }
    tell({transaction});
}

// Finds the transaction by object identity, not by its id. Returns false when it has already left
// the queue or its payment is still in progress.
bool PaymentQueue::finishTransaction(const PaymentTransactionPtr& transaction) {
    StoreState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = std::find(s.queue.begin(), s.queue.end(), transaction);
    if (it == s.queue.end() || transaction->transactionState == PaymentTransactionState::Purchasing) {
        return false;
    }
    s.queue.erase(it);
    return true;
}

// Queues a new transaction for each past purchase, with its own id and a link to the first: a
// purchase "local-1" may come back as "local-2" with the original id "local-1". Restored entries
// do not join the history, so restoring twice does not multiply them.
void PaymentQueue::restoreCompletedTransactions() {
    std::vector<PaymentTransactionPtr> restored;
    const int64_t at = LocalStore::now();
    {
        StoreState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        for (const PaymentTransaction& bought : s.history) {
            auto transaction = std::make_shared<PaymentTransaction>();
            transaction->transactionIdentifier = nextTransactionId(s);
            transaction->transactionState = PaymentTransactionState::Restored;
            transaction->productIdentifier = bought.productIdentifier;
            transaction->applicationUsername = bought.applicationUsername;
            transaction->originalTransactionIdentifier = bought.transactionIdentifier;
            transaction->transactionDate = at;
            s.queue.push_back(transaction);
            restored.push_back(transaction);
        }
    }
    if (!restored.empty()) {
        tell(restored);
    }
}

// The list is a copy but its transactions are shared, so a later change of state shows through it.
std::vector<PaymentTransactionPtr> PaymentQueue::transactions() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().queue;
}

std::string PaymentQueue::storefrontCountryCode() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().storefrontCountry;
}

std::string PaymentQueue::storefrontIdentifier() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().storefrontId;
}

void LocalStore::offer(const StoreProduct& product) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().offers.push_back(product);
}

// Resets far more than the offers: queue, history, ids, receipts, defaults, clock and storefront
// start afresh. Held requests are dropped without an answer. Observers, the payments switch and
// the lookup count stay as they are.
void LocalStore::clearOffers() {
    StoreState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.offers.clear();
    s.nextFailure = 0;
    s.nextCancelled = false;
    s.nextDeferred = false;
    s.nextNoticed = false;
    s.failingLookups = 0;
    s.holdLookups = false;
    s.held.clear();
    s.queue.clear();
    s.history.clear();
    s.transactions = 0;
    s.receipt.clear();
    s.storeReceipt.clear();
    s.nextReceipt.clear();
    s.defaults.clear();
    s.clock = nullptr;
    s.systemVersion = "17.0";
    s.storefrontCountry.clear();
    s.storefrontId.clear();
}

void LocalStore::setPaymentsEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().paymentsEnabled = enabled;
}

void LocalStore::failNextPurchase(int32_t code) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().nextFailure = code;
}

void LocalStore::cancelNextPurchase() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().nextCancelled = true;
}

// Zero is a notice value like the others, so a separate flag records that one is set.
void LocalStore::noticeNextPurchase(int32_t value) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().nextNoticed = true;
    state().nextNotice = value;
}

void LocalStore::deferNextPurchase() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().nextDeferred = true;
}

// Turns the deferred transactions into paid ones in place, so pointers held elsewhere see the
// change. Each approval rewrites the receipt: if two become "local-3" and "local-4",
// "local-receipt-4" remains. Observers hear them together in one call.
void LocalStore::approveDeferredPayments() {
    std::vector<PaymentTransactionPtr> approved;
    {
        StoreState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        for (const PaymentTransactionPtr& t : s.queue) {
            if (t->transactionState == PaymentTransactionState::Deferred) {
                t->transactionState = PaymentTransactionState::Purchased;
                t->transactionIdentifier = nextTransactionId(s);
                writeReceipt(s);
                s.history.push_back(*t);
                approved.push_back(t);
            }
        }
    }
    if (!approved.empty()) {
        PaymentQueue::defaultQueue().tell(approved);
    }
}

void LocalStore::failNextLookups(int count, int32_t code) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().failingLookups = count > 0 ? count : 0;
    // Zero would read as success in answer(), so it becomes 1.
    state().lookupFailure = code != 0 ? code : 1;
}

int LocalStore::lookupsAsked() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().lookups;
}

// Turning this off affects only requests started later; those already held wait for
// answerHeldLookups.
void LocalStore::holdLookups(bool hold) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().holdLookups = hold;
}

void LocalStore::answerHeldLookups() {
    std::vector<StoreRequestPtr> held;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // Taking the list out lets the callbacks start new requests without disturbing the loop.
        // If holding is still on, those wait for the next call.
        held.swap(state().held);
    }
    for (const StoreRequestPtr& request : held) {
        request->answer();
    }
}

std::vector<uint8_t> LocalStore::appStoreReceipt() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return std::vector<uint8_t>(state().receipt.begin(), state().receipt.end());
}

void LocalStore::setNextReceipt(const std::string& receipt) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().nextReceipt = receipt;
}

void LocalStore::setStoreReceipt(const std::string& receipt) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().storeReceipt = receipt;
}

void LocalStore::setClock(std::function<int64_t()> clock) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().clock = std::move(clock);
}

// The clock is copied out and called without the lock, so it may itself use the store.
int64_t LocalStore::now() {
    std::function<int64_t()> clock;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        clock = state().clock;
    }
    if (clock) {
        return clock();
    }
    using namespace std::chrono;
    // The steady clock counts from an arbitrary point and does not go backwards, so these seconds
    // serve for differences, not as a calendar date.
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

void LocalStore::setSystemVersion(const std::string& version) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().systemVersion = version;
}

std::string LocalStore::systemVersion() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().systemVersion;
}

void LocalStore::setStorefront(const std::string& countryCode, const std::string& identifier) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().storefrontCountry = countryCode;
    state().storefrontId = identifier;
}

void LocalStore::setDefaultsDate(const std::string& key, int64_t seconds) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().defaults[key] = seconds;
}

// For an unknown key the output is left untouched, so the caller must test the result or set a
// value first.
bool LocalStore::defaultsDate(const std::string& key, int64_t& seconds) {
    std::lock_guard<std::mutex> lock(state().mutex);
    const auto it = state().defaults.find(key);
    if (it == state().defaults.end()) {
        return false;
    }
    seconds = it->second;
    return true;
}

} // namespace ql
