/*
 * Carries purchases between the game and the device's store. Billing is a thin front that turns
 * game strings into store calls, while BillingDelegate holds the running requests, the last
 * product answer and the transactions by id. Store callbacks can arrive while a call such as
 * lookup or buy is still on the stack, so listener calls are queued in posted_ and run when the
 * outermost CallbackScope ends. A purchase goes through addProductId, lookup, the product answer,
 * buy, the queue update and finally finishTransaction with the id the listener was told. A paid
 * transaction stays in the queue until that last step, and checkQueue tells it again.
 */
#include "port/store/Billing.h"

#include <algorithm>
#include <cstdio>

#include "core/Log.h"
#include "core/LongId.h"
#include "core/Md5.h"
#include "core/VersionText.h"

namespace ql {

namespace {

// The bridge's own log lines (the store's steps); debug lines go through debugLog.
void storeLog(const std::string& text) { printLogLine("store", text.c_str(), "\n", 0xFFFFFFFFu); }

constexpr const char kUnknownProductFormat[] = "store: no product %s in the last answer: nothing bought";
constexpr const char kFailureDomainText[] = "store: the payment failed in ";
constexpr const char kFailureDescriptionText[] = ": ";

const char* stateName(PaymentTransactionState state) {
    switch (state) {
    case PaymentTransactionState::Purchasing: return "purchasing";
    case PaymentTransactionState::Purchased: return "purchased";
    case PaymentTransactionState::Failed: return "failed";
    case PaymentTransactionState::Restored: return "restored";
    case PaymentTransactionState::Deferred: return "deferred";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new state is not handled.
    return "?";
}

// Runs the posted listener calls once the outermost store callback (or bridge step) has returned.
class CallbackScope {
public:
    // Declared first in a method, so it is destroyed after the method's other locals. Nested
    // scopes share one counter: when a product answer calls checkQueue, the depth goes 1, 2, 1, 0,
    // and atEnd_ runs only at 0, after both have done their work.
    CallbackScope(int& depth, std::function<void()> atEnd) : depth_(depth), atEnd_(std::move(atEnd)) { ++depth_; }
    ~CallbackScope() {
        if (--depth_ == 0) {
            atEnd_();
        }
    }
    // A copy would lower the shared depth a second time without having raised it.
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    int& depth_;
    std::function<void()> atEnd_;
};

} // namespace

// Splits the price text at its last space: "4.99 USD" gives the value "4.99" and the code "USD". A
// price without a space, such as "4.99", becomes the value whole, with the code empty.
BillingProduct makeBillingProduct(const StoreProduct& product) {
    BillingProduct record;
    record.productId = product.id;
    record.localizedPrice = product.price;
    record.title = product.title;
    // Searching from the end keeps earlier spaces in the value: "1 234 EUR" gives "1 234" and
    // "EUR".
    const size_t space = product.price.rfind(' ');
    record.priceValue = space == std::string::npos ? product.price : product.price.substr(0, space);
    record.currencyCode = space == std::string::npos ? std::string() : product.price.substr(space + 1);
    record.currencySymbol = product.currencySymbol.empty() ? record.currencyCode : product.currencySymbol;
    // Without a code the value stands alone, so the text does not end in a stray space.
    record.priceWithCurrencyCode =
        record.currencyCode.empty() ? record.priceValue : record.priceValue + " " + record.currencyCode;
    return record;
}

// ---- BillingDelegate ----

BillingDelegate::BillingDelegate(Billing* billing) : m_pBilling(billing) { addTransactionObserver(); }

// The observer goes first, so the queue stops calling this object before its members are torn
// down. The requests may outlive the delegate because the store can hold them too, so each is
// detached as well as cancelled.
BillingDelegate::~BillingDelegate() {
    removeTransactionObserver();
    // A running request must not answer a delegate that is gone.
    for (StoreRequestPtr* request : {&m_productRequest, &m_receiptRefreshRequest}) {
        if (*request != nullptr) {
            (*request)->setDelegate(nullptr);
            (*request)->cancel();
            request->reset();
        }
    }
    // Unkept refreshes are known only by weak pointers: those that have ended give no pointer from
    // lock() and are passed over.
    for (const std::weak_ptr<StoreRequest>& unkept : unkept_) {
        if (StoreRequestPtr request = unkept.lock()) {
            request->setDelegate(nullptr);
            request->cancel();
        }
    }
    posted_.clear();
}

// The call receives its listener at delivery instead of capturing it, so a listener exchanged in
// the meantime gets the event. Whatever the call needs must be captured by value, since the
// store's arguments are gone by then.
void BillingDelegate::post(std::function<void(IBillingListener&)> call) {
    if (m_pListener == nullptr) {
        return; // no listener: the event is dropped
    }
    posted_.push_back(std::move(call));
}

// Runs the queued calls in order. If a listener call buys something, the scope inside buy also
// reaches depth 0 and comes here, but delivering_ sends it back; the new events then follow once
// the current listener call has returned, so listener calls from this queue do not nest.
void BillingDelegate::deliverPosted() {
    if (delivering_) {
        return; // a listener call that reached the store again: the running loop delivers the rest
    }
    delivering_ = true;
    while (!posted_.empty()) {
        // The call is moved out and its slot erased before it runs, because it may append to
        // posted_ and move the vector's storage. The loop tests for empty again each time for the
        // same reason.
        std::function<void(IBillingListener&)> call = std::move(posted_.front());
        posted_.erase(posted_.begin());
        // An earlier call may have set the listener to null; the remaining calls are then taken
        // off the queue without running.
        if (m_pListener != nullptr) {
            call(*m_pListener);
        }
    }
    delivering_ = false;
}

// Registering can call paymentQueueUpdatedTransactions before it returns, with the unfinished
// transactions. From the constructor no listener is set yet, so those events are dropped, but paid
// transactions are still recorded in m_transactions, and checkQueue tells them again after the
// first product answer.
void BillingDelegate::addTransactionObserver() {
    CallbackScope scope(callbackDepth_, [this] { deliverPosted(); });
    PaymentQueue::defaultQueue().addTransactionObserver(this);
}

void BillingDelegate::removeTransactionObserver() { PaymentQueue::defaultQueue().removeTransactionObserver(this); }

// The ids form a set, so adding one twice asks for it once.
void BillingDelegate::addProductId(const std::string& productId) {
    if (!m_products) {
        m_products = std::make_unique<std::set<std::string>>();
    }
    m_products->insert(productId);
}

void BillingDelegate::lookup() {
    CallbackScope scope(callbackDepth_, [this] { deliverPosted(); });
    if (m_productRequest != nullptr) {
        storeLog("a product lookup is still running: cancelled for the new one");
        // Detached before it is cancelled, so the old request has no way to answer into the new
        // lookup.
        m_productRequest->setDelegate(nullptr);
        m_productRequest->cancel();
        m_productRequest.reset();
    }
    // With no ids added since the last lookup the list is empty, and the request is still sent.
    std::vector<std::string> ids;
    if (m_products) {
        ids.assign(m_products->begin(), m_products->end());
    }
    m_products.reset(); // the next addProductId starts a new set
    StoreRequestPtr request = StoreRequest::productsRequest(std::move(ids));
    request->setDelegate(this);
    // Stored before start(), which may answer at once: the callbacks recognise the request by
    // comparing it with this member. The local pointer keeps the request alive when a callback
    // resets the member.
    m_productRequest = request;
    request->start();
}

void BillingDelegate::productsRequestDidReceiveResponse(StoreRequest& request, const std::vector<StoreProduct>& products,
                                                        const std::vector<std::string>& /*invalidIdentifiers*/) {
    CallbackScope scope(callbackDepth_, [this] { deliverPosted(); });
    if (&request != m_productRequest.get()) {
        return; // an answer to a cancelled lookup
    }
    // Held through a shared pointer because the posted call runs after this method has returned;
    // the array lives until that call is destroyed.
    auto records = std::make_shared<std::vector<BillingProduct>>();
    records->reserve(products.size());
    // The answer replaces the previous one instead of adding to it, so a product missing from it
    // can no longer be bought, even if an earlier lookup had found it.
    m_productObjects.clear();
    m_productOrder.clear();
    for (const StoreProduct& product : products) {
        records->push_back(makeBillingProduct(product));
        m_productObjects[product.id] = product;
        m_productOrder.push_back(product.id);
        if (m_pBilling != nullptr) {
            m_pBilling->setCountryCode(String(product.countryCode.c_str())); // the last product wins
        }
    }
    // Cleared before the listener hears the answer, so isLookupRunning is already false there and
    // a new lookup started from the listener cancels nothing.
    m_productRequest.reset();
    post([records](IBillingListener& listener) {
        listener.onProductsReceived(static_cast<int>(records->size()), records->empty() ? nullptr : records->data());
    });
    // Transactions left in the queue are told once the products are known.
    checkQueue();
}

// Tells the two kept requests apart by address. The failure of an unkept receipt refresh matches
// neither and is ignored.
void BillingDelegate::requestDidFailWithError(StoreRequest& request, const StoreError& error) {
    CallbackScope scope(callbackDepth_, [this] { deliverPosted(); });
    if (&request == m_productRequest.get()) {
        // The products of the previous answer stay usable. The ids of this lookup were given up
        // when it began, so a retry has to add them again.
        m_productRequest.reset();
        const String message(error.localizedDescription.c_str());
        const long code = static_cast<long>(error.code);
        post([message, code](IBillingListener& listener) { listener.onProductsRequestFailed(message, code); });
    } else if (&request == m_receiptRefreshRequest.get()) {
        storeLog("the receipt could not be refreshed: " + error.localizedDescription);
        m_receiptRefreshRequest.reset();
    }
}

void BillingDelegate::requestDidFinish(StoreRequest& request) {
    CallbackScope scope(callbackDepth_, [this] { deliverPosted(); });
    // Product requests and unkept refreshes also end here; only the kept refresh leads to
    // onReceipt.
    if (&request != m_receiptRefreshRequest.get()) {
        return;
    }
    SharedByteBuffer receipt(LocalStore::appStoreReceipt());
    if (receipt.hasData()) {
        post([receipt](IBillingListener& listener) { listener.onReceipt(receipt); });
    }
    m_receiptRefreshRequest.reset();
}

void BillingDelegate::requestReceipt() {
    CallbackScope scope(callbackDepth_, [this] { deliverPosted(); });
    // The newest refresh replaces a running one, so several requests in a row lead to one answer.
    if (m_receiptRefreshRequest != nullptr) {
        m_receiptRefreshRequest->setDelegate(nullptr);
        m_receiptRefreshRequest->cancel();
        m_receiptRefreshRequest.reset();
    }
    StoreRequestPtr request = StoreRequest::receiptRefreshRequest();
    m_receiptRefreshRequest = request;
    request->setDelegate(this);
    request->start();
}

void BillingDelegate::refreshReceiptUnkept() {
    CallbackScope scope(callbackDepth_, [this] { deliverPosted(); });
    StoreRequestPtr request = StoreRequest::receiptRefreshRequest();
    // Drops the entries of refreshes that have ended, so the list does not grow with each restore.
    unkept_.erase(std::remove_if(unkept_.begin(), unkept_.end(),
                                 [](const std::weak_ptr<StoreRequest>& r) { return r.expired(); }),
                  unkept_.end());
    unkept_.push_back(request);
    request->setDelegate(this);
    request->start();
}

// Points into m_productObjects, so the result is valid only until the next product answer clears
// the map.
const StoreProduct* BillingDelegate::getProduct(const std::string& productId) const {
    const auto it = m_productObjects.find(productId);
    return it != m_productObjects.end() ? &it->second : nullptr;
}

// The store may report the outcome while addPayment is still running. The scope holds the listener
// calls back until the start time below is stored, so the listener hears the result after both
// steps.
void BillingDelegate::buy(const std::string& productId) {
    CallbackScope scope(callbackDepth_, [this] { deliverPosted(); });
    if (getProduct(productId) == nullptr) {
        char line[512];
        std::snprintf(line, sizeof line, kUnknownProductFormat, productId.c_str());
        debugLog(line);
        return;
    }
    PaymentQueue::defaultQueue().addPayment(productId, m_applicationUsername);
    // Zero or less means deferred payments do not expire, so no start time is needed.
    if (m_deferredPurchaseExpiresInSeconds > 0) {
        // One start time for all payments: the deferred-payment expiry counts from the last one.
        LocalStore::setDefaultsDate(kPurchaseStartKey, LocalStore::now());
    }
}

// The entry stays in m_transactions after finishing, so knownTransactions counts finished ones
// too. A second call for the same id reaches the queue, which no longer holds the transaction and
// does nothing.
void BillingDelegate::finishTransaction(const std::string& transactionId) {
    const auto it = m_transactions.find(transactionId);
    if (it == m_transactions.end()) {
        storeLog("no transaction " + transactionId + " to finish");
        return;
    }
    PaymentQueue::defaultQueue().finishTransaction(it->second);
}

void BillingDelegate::paymentQueueUpdatedTransactions(PaymentQueue& queue,
                                                      const std::vector<PaymentTransactionPtr>& transactions) {
    CallbackScope scope(callbackDepth_, [this] { deliverPosted(); });
    for (size_t i = 0; i < transactions.size(); ++i) {
        handleTransaction(queue, transactions[i], false);
    }
}

void BillingDelegate::checkQueue() {
    CallbackScope scope(callbackDepth_, [this] { deliverPosted(); });
    PaymentQueue& queue = PaymentQueue::defaultQueue();
    // A copy of the queue's list: handleTransaction may finish entries, which removes them from
    // the queue while this loop runs.
    const std::vector<PaymentTransactionPtr> transactions = queue.transactions();
    for (size_t i = 0; i < transactions.size(); ++i) {
        handleTransaction(queue, transactions[i], true);
    }
}

// One handler for both sources. Purchased is told either way and left in the queue, so a listener
// must expect the same transaction id again until it finishes it. Failed is told and finished
// either way, Restored is finished on an update but only logged by a check, and Deferred matters
// only to a check.
void BillingDelegate::handleTransaction(PaymentQueue& queue, const PaymentTransactionPtr& transaction, bool checking) {
    const PaymentTransactionState state = transaction->transactionState;
    std::string transactionId;
    if (state == PaymentTransactionState::Purchased || state == PaymentTransactionState::Restored) {
        // finishTransaction looks transactions up by id, so one without an id could not be
        // finished later.
        if (transaction->transactionIdentifier.empty()) {
            return; // not stored, not told, not finished
        }
        transactionId = transaction->transactionIdentifier;
        m_transactions[transactionId] = transaction;
    }
    const String productId(transaction->productIdentifier.c_str());
    const String originalId(transaction->originalTransactionIdentifier.c_str());
    // Read now and shared with the posted call, so the listener gets the receipt as it was at this
    // event, and the bytes stay valid while the call holds the buffer.
    const SharedByteBuffer receipt(LocalStore::appStoreReceipt());
    switch (state) {
    case PaymentTransactionState::Purchased: {
        const String id(transactionId.c_str());
        post([id, originalId, productId, receipt](IBillingListener& listener) {
            listener.onPurchaseSucceeded(id, originalId, productId, receipt.data(), receipt.length());
        });
        // The stand-in store's notice rides on the purchase it is about (told once, with the update).
        if (!checking && transaction->noticed) {
            const int value = transaction->notice;
            post([productId, value](IBillingListener& listener) { listener.onPurchaseNotice(productId, value); });
        }
        break;
    }
    case PaymentTransactionState::Failed: {
        const StoreError& error = transaction->error;
        storeLog("payment of " + transaction->productIdentifier + " failed (" + std::to_string(error.code) + ")");
        // A cancelled payment also arrives as Failed; only the code separates the user's choice
        // from a real error.
        if (error.code != kStorePaymentCancelled) {
            const String message(error.localizedDescription.c_str());
            const long code = static_cast<long>(error.code);
            post([productId, message, code](IBillingListener& listener) {
                listener.onPurchaseFailed(productId, message, code);
            });
            debugLog((std::string(kFailureDomainText) + error.domain + kFailureDescriptionText +
                      error.localizedDescription)
                         .c_str());
        } else {
            post([productId](IBillingListener& listener) { listener.onPurchaseCancelled(productId); });
        }
        // Finished here because the listener is given no transaction id for a failure and so could
        // not do it. By the time the posted call runs, the transaction has left the queue.
        queue.finishTransaction(transaction);
        break;
    }
    case PaymentTransactionState::Restored:
        if (checking) {
            storeLog(std::string("queue: ") + stateName(state) + " " + transactionId + " of " + transaction->productIdentifier);
        } else {
            queue.finishTransaction(transaction);
        }
        break;
    case PaymentTransactionState::Purchasing:
        if (checking) {
            storeLog(std::string("queue: ") + stateName(state) + " " + transaction->productIdentifier);
        }
        break;
    case PaymentTransactionState::Deferred:
        if (!checking) {
            break;
        }
        if (m_deferredPurchaseExpiresInSeconds < 1) {
            post([productId](IBillingListener& listener) { listener.onPurchaseDeferred(productId, false); });
            storeLog("queue: " + transaction->productIdentifier + " waits for approval");
            break;
        }
        {
            const int64_t now = LocalStore::now();
            int64_t start = 0;
            // Without a stored start the wait begins at this check, so now - start is 0 and
            // nothing expires yet.
            if (!LocalStore::defaultsDate(kPurchaseStartKey, start)) {
                start = now;
                LocalStore::setDefaultsDate(kPurchaseStartKey, start);
            }
            // Strictly greater: with a limit of 86400 and a start of 1000, a check at 87400 still
            // waits and one at 87401 gives up. While time remains, the listener is told nothing.
            if (now - start > m_deferredPurchaseExpiresInSeconds) {
                queue.finishTransaction(transaction);
                post([productId](IBillingListener& listener) { listener.onPurchaseDeferred(productId, true); });
                storeLog("queue: " + transaction->productIdentifier + " waited too long for approval: given up");
            }
        }
        break;
    }
}

// ---- Billing ----

Billing::Billing() : delegate_(std::make_unique<BillingDelegate>(this)) {}

Billing::~Billing() = default;

// The listener is kept in two places: the delegate's copy receives the posted events, and this one
// the direct answer in requestReceipt. Both are plain pointers without ownership, so set null here
// before the listener is destroyed.
void Billing::setListener(IBillingListener* listener) {
    listener_ = listener;
    delegate_->setListener(listener);
}

void Billing::addProductId(const String& productId, bool /*flag*/) { delegate_->addProductId(productId.c_str()); }

void Billing::lookup() { delegate_->lookup(); }

void Billing::buy(const String& productId) { delegate_->buy(productId.c_str()); }

// On older systems the queue hands past purchases back as Restored transactions, which the
// delegate finishes. From the limit on, only the receipt is refreshed.
void Billing::restore() {
    if (compareVersionTexts(LocalStore::systemVersion().c_str(), kRestoreFromQueueBelowVersion) < 0) {
        PaymentQueue::defaultQueue().restoreCompletedTransactions();
        return;
    }
    // A refresh the delegate does not keep: its end and failure change nothing; the next purchase reads
    // the refreshed receipt.
    delegate_->refreshReceiptUnkept();
}

void Billing::finishTransaction(const String& transactionId) { delegate_->finishTransaction(transactionId.c_str()); }

bool Billing::isLookupRunning() const { return delegate_->isLookupRunning(); }

bool Billing::hasQueuedTransactions() const { return !PaymentQueue::defaultQueue().transactions().empty(); }

bool Billing::canMakePayments() const { return PaymentQueue::canMakePayments(); }

// Stops queue updates only: requests still answer, and checkQueue still works because it reads the
// queue directly. Adding the observer again brings the unfinished transactions at once.
void Billing::removeTransactionObserver() { delegate_->removeTransactionObserver(); }

void Billing::addTransactionObserver() { delegate_->addTransactionObserver(); }

BillingProduct Billing::getProduct(const String& productId) const {
    const StoreProduct* product = delegate_->getProduct(productId.c_str());
    return product != nullptr ? makeBillingProduct(*product) : BillingProduct();
}

void Billing::checkQueue() { delegate_->checkQueue(); }

void Billing::setApplicationUsername(const LongId& accountId) {
    // Each half goes through uint32_t first, so a negative low half does not spread its sign over
    // the high one: high 0 and low -1 give 4294967295, high 1 and low 2 give 4294967298.
    const int64_t id = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(accountId.getHigh())) << 32 |
                                            static_cast<uint32_t>(accountId.getLow()));
    delegate_->setApplicationUsername(md5Hex(std::to_string(id)));
}

void Billing::setDeferredPurchaseExpiresInSeconds(int seconds) { delegate_->setDeferredPurchaseExpiresInSeconds(seconds); }

// A receipt already on the device is passed on directly, not posted, so onReceipt runs before this
// returns and callers must be ready for that. If there is a receipt but no listener, nothing
// happens and no refresh is started.
void Billing::requestReceipt() {
    SharedByteBuffer receipt(LocalStore::appStoreReceipt());
    if (receipt.hasData()) {
        if (listener_ != nullptr) {
            listener_->onReceipt(receipt);
        }
        return;
    }
    delegate_->requestReceipt();
}

size_t Billing::openTransactions() const {
    const std::vector<PaymentTransactionPtr> queued = PaymentQueue::defaultQueue().transactions();
    // Counts paid transactions that still await finishTransaction; deferred, failed and restored
    // ones are left out.
    return static_cast<size_t>(std::count_if(queued.begin(), queued.end(), [](const PaymentTransactionPtr& t) {
        return t->transactionState == PaymentTransactionState::Purchased;
    }));
}

size_t Billing::deferredPurchases() const {
    const std::vector<PaymentTransactionPtr> queued = PaymentQueue::defaultQueue().transactions();
    return static_cast<size_t>(std::count_if(queued.begin(), queued.end(), [](const PaymentTransactionPtr& t) {
        return t->transactionState == PaymentTransactionState::Deferred;
    }));
}

String getStorefrontCountryCode() { return String(PaymentQueue::defaultQueue().storefrontCountryCode().c_str()); }

String getStorefrontIdentifier() { return String(PaymentQueue::defaultQueue().storefrontIdentifier().c_str()); }

} // namespace ql
