#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The device's store for platforms without one: the products it sells, its product and receipt-refresh
// requests, and its payment queue with the transactions' states, observers, finishing and restores. It
// holds no keys and contacts nothing: every answer is made here, deterministically, on the caller's thread.
// What it sells and how the next payment ends is set by the device's owner (LocalStore: the client's
// purchase run, tests). Knows nothing of the game.

namespace ql {

// A product as the store describes it.
struct StoreProduct {
    std::string id;
    std::string price;       // as the store shows it: "<value> <currency code>" here
    std::string countryCode; // of the price locale
    std::string title;       // localized; empty when the store gives none
    std::string currencySymbol;
};

struct StoreError {
    int64_t code = 0;
    std::string domain;
    std::string localizedDescription;
};

// The store's error domain and the code of a payment the user cancelled.
inline constexpr const char kStoreErrorDomain[] = "LocalStoreErrorDomain";
inline constexpr int64_t kStorePaymentCancelled = 2;

enum class PaymentTransactionState : int32_t { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

// A payment in the queue. The identifier is given when the payment is purchased or restored; a restored
// transaction names the purchase it restores.
struct PaymentTransaction {
    std::string transactionIdentifier;
    PaymentTransactionState transactionState = PaymentTransactionState::Purchasing;
    std::string productIdentifier;   // of its payment
    std::string applicationUsername; // of its payment
    std::string originalTransactionIdentifier;
    int64_t transactionDate = 0; // store clock seconds; 0 while purchasing
    StoreError error;            // failed payments
    bool noticed = false;        // the store gives a notice about the purchase
    int32_t notice = 0;          // its value
};
using PaymentTransactionPtr = std::shared_ptr<PaymentTransaction>;

class PaymentQueue;

class PaymentTransactionObserver {
public:
    virtual ~PaymentTransactionObserver() = default;
    virtual void paymentQueueUpdatedTransactions(PaymentQueue& queue,
                                                 const std::vector<PaymentTransactionPtr>& transactions) = 0;
};

class StoreRequest;

class StoreRequestDelegate {
public:
    virtual ~StoreRequestDelegate() = default;
    // Products requests only: the products found, in the store's order, and the ids it does not sell.
    virtual void productsRequestDidReceiveResponse(StoreRequest& request, const std::vector<StoreProduct>& products,
                                                   const std::vector<std::string>& invalidIdentifiers) = 0;
    virtual void requestDidFailWithError(StoreRequest& request, const StoreError& error) = 0;
    // The request ended (a products request after its response, a receipt refresh when the receipt is new).
    virtual void requestDidFinish(StoreRequest& request) = 0;
};

// A products request or a receipt refresh. Started, it answers its delegate at once, unless the store
// holds its lookups (LocalStore::holdLookups): then it runs until LocalStore::answerHeldLookups. A
// cancelled request never answers.
class StoreRequest : public std::enable_shared_from_this<StoreRequest> {
public:
    enum class Kind { Products, ReceiptRefresh };
    static std::shared_ptr<StoreRequest> productsRequest(std::vector<std::string> productIdentifiers);
    static std::shared_ptr<StoreRequest> receiptRefreshRequest();

    Kind kind() const { return kind_; }
    const std::vector<std::string>& productIdentifiers() const { return ids_; }
    void setDelegate(StoreRequestDelegate* delegate) { delegate_ = delegate; }
    StoreRequestDelegate* delegate() const { return delegate_; }
    void start();
    void cancel();
    bool isCancelled() const { return cancelled_; }

    StoreRequest(Kind kind, std::vector<std::string> ids) : kind_(kind), ids_(std::move(ids)) {}

private:
    friend class LocalStore;
    void answer();
    Kind kind_;
    std::vector<std::string> ids_;
    StoreRequestDelegate* delegate_ = nullptr;
    bool cancelled_ = false;
    bool answered_ = false;
};
using StoreRequestPtr = std::shared_ptr<StoreRequest>;

// The store's one payment queue. Its observers hear every change of a transaction; an observer added
// while unfinished transactions wait hears them at once. A transaction stays in the queue until finished.
class PaymentQueue {
public:
    static PaymentQueue& defaultQueue();
    static bool canMakePayments();

    void addTransactionObserver(PaymentTransactionObserver* observer);
    void removeTransactionObserver(PaymentTransactionObserver* observer);
    bool isObserving(const PaymentTransactionObserver* observer) const;
    // Adds a payment: its observers hear it purchasing, then purchased, failed or deferred as the store
    // was set (LocalStore). The payment of a product the store does not sell fails.
    void addPayment(const std::string& productIdentifier, const std::string& applicationUsername);
    // Removes the transaction from the queue; a purchasing one cannot be finished (false), nor one that is
    // not in the queue.
    bool finishTransaction(const PaymentTransactionPtr& transaction);
    // Every product paid for on this device comes back as a restored transaction naming its purchase.
    void restoreCompletedTransactions();
    std::vector<PaymentTransactionPtr> transactions() const;
    // The store front: its country code and identifier, empty when it has none.
    std::string storefrontCountryCode() const;
    std::string storefrontIdentifier() const;

private:
    friend class LocalStore;
    void tell(const std::vector<PaymentTransactionPtr>& changed);
};

// The device owner's side of the store: what it sells, how the next payment and lookups end, its clock,
// the receipt on the device, the system version and the application's stored defaults.
class LocalStore {
public:
    static void offer(const StoreProduct& product);
    // Back to an empty store: no products, no transactions, no receipt, nothing set for the next steps,
    // the monotonic clock, no store front, the default system version.
    static void clearOffers();
    static void setPaymentsEnabled(bool enabled);
    static void failNextPurchase(int32_t code);
    static void cancelNextPurchase();
    // The next paid purchase comes with the store's notice of this value.
    static void noticeNextPurchase(int32_t value);
    // The next payment waits for an approval (deferred) until approveDeferredPayments.
    static void deferNextPurchase();
    // The deferred payments are approved: purchased.
    static void approveDeferredPayments();
    // The next `count` product lookups fail with the code (the store could not be reached).
    static void failNextLookups(int count, int32_t code);
    // Product lookups asked so far.
    static int lookupsAsked();
    // Held requests run until answered (isLookupRunning holds meanwhile).
    static void holdLookups(bool hold);
    static void answerHeldLookups();
    // The receipt on the device (the receipt file): empty when there is none. Every purchase writes it.
    static std::vector<uint8_t> appStoreReceipt();
    // The receipt file the next paid purchase writes, any bytes (empty: the usual "local-receipt-<n>").
    static void setNextReceipt(const std::string& receipt);
    // A receipt refresh finds this receipt at the store (empty: it fails, there is none).
    static void setStoreReceipt(const std::string& receipt);
    // The store clock in seconds (null: the monotonic clock).
    static void setClock(std::function<int64_t()> clock);
    static int64_t now();
    static void setSystemVersion(const std::string& version);
    static std::string systemVersion();
    static void setStorefront(const std::string& countryCode, const std::string& identifier);
    // The application's stored defaults: a date (store clock seconds) under a key.
    static void setDefaultsDate(const std::string& key, int64_t seconds);
    static bool defaultsDate(const std::string& key, int64_t& seconds);
};

} // namespace ql
