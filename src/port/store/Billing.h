#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The platform's store as the game sees it: the products it offers (with their prices and the country of
// the price locale), whether payments are allowed, purchases and the finishing of their transactions. The
// store's answers come through the store delegate to the billing listener.
//
// This is the stand-in for platforms without a store: it holds no keys and contacts nothing. It offers
// only the products the device's owner put in it (offer; tests do it directly), payments are allowed only
// when enabled, and a purchase completes at once with a local transaction id and receipt, fails with a
// set code or is cancelled as set. Callbacks come on the caller's thread, synchronously. Knows nothing of
// the game.

namespace ql {

struct StoreProduct {
    std::string id;
    std::string price;       // as the store shows it: "<value> <currency code>" in the stand-in
    std::string countryCode; // of the price locale
    std::string title;       // localized; empty when the store gives none
    std::string currencySymbol;
};

// A product of the last lookup answer as the game reads it; every field empty for a product the answer did
// not hold.
struct BillingProduct {
    std::string productId;
    std::string priceWithCurrencyCode; // the price with the ISO currency code
    std::string localizedPrice;        // the price as the store shows it
    std::string title;
    std::string currencyCode;
    std::string currencySymbol;
    std::string priceValue; // a plain number (4.99): no symbol, no grouping
    std::string reserved;   // always empty here
};
// The record of a store product: the stand-in's price "<value> <code>" gives the price value and the
// currency code (the symbol, when the store gives none, is the code).
BillingProduct makeBillingProduct(const StoreProduct& product);

struct StorePurchase {
    std::string productId;
    std::string transactionId;
    std::string receipt; // a secret: handed to the game server only
};

class IBillingListener {
public:
    virtual ~IBillingListener() = default;
    virtual void onProducts(const std::vector<StoreProduct>& products) = 0;
    virtual void onPurchased(const StorePurchase& purchase) = 0;
    virtual void onPurchaseFailed(int32_t code) = 0;
    virtual void onPurchaseCancelled() = 0;
    // The product lookup failed with the store's message and code (nothing arrived).
    virtual void onProductsRequestFailed(const std::string& /*message*/, int32_t /*code*/) {}
    // A payment waits for someone's approval (expired false), or waited longer than the billing allows and
    // was given up (expired true).
    virtual void onPurchaseDeferred(const std::string& /*productId*/, bool /*expired*/) {}
    // A notice the store gives about a product's purchase (value 0: nothing to record). The stand-in gives
    // one only when told to (noticeNextPurchase).
    virtual void onPurchaseNotice(const std::string& /*productId*/, int32_t /*value*/) {}
    // A receipt with data is available (requestReceipt).
    virtual void onReceipt(const std::vector<uint8_t>& /*receipt*/) {}
};

class Billing;

// Receives the store's answers for a billing object: products set the billing's country code from their
// price locale, then everything goes to the listener.
class StoreDelegate {
public:
    explicit StoreDelegate(Billing& owner) : owner_(owner) {}
    void productsReceived(const std::vector<StoreProduct>& products);
    void purchaseFinished(const StorePurchase& purchase);
    void purchaseFailed(int32_t code);
    void purchaseCancelled();
    void productsRequestFailed(const std::string& message, int32_t code);
    void purchaseDeferred(const std::string& productId, bool expired);
    void receiptAvailable(const std::vector<uint8_t>& receipt);
    void purchaseNotice(const std::string& productId, int32_t value);

private:
    Billing& owner_;
};

class Billing {
public:
    // A failure code of the stand-in: the product is not offered.
    static constexpr int32_t kUnknownProduct = 901206;

    explicit Billing(IBillingListener* listener);
    ~Billing();
    Billing(const Billing&) = delete;
    Billing& operator=(const Billing&) = delete;

    IBillingListener* getListener() const { return listener_; }
    StoreDelegate* getDelegate() const { return delegate_.get(); }
    std::string getCountryCode() const { return countryCode_; }
    void setCountryCode(const std::string& code) { countryCode_ = code; }

    bool canMakePayments() const;
    // The offered products among the ids, through the delegate.
    void requestProducts(const std::vector<std::string>& ids);
    // Buys an offered product: finished, failed or cancelled through the delegate.
    void purchase(const std::string& productId);
    // Ends an open transaction (delivered or given up); false when it is not open.
    bool finishTransaction(const std::string& transactionId);
    // Open transactions are told again (the store's queue check).
    void checkQueue();
    // The record of a product of the last lookup answer (all fields empty for any other id).
    BillingProduct getProduct(const std::string& productId) const;
    // The stand-in answers lookups at once: none is ever running.
    bool isLookupRunning() const { return false; }
    // The store still holds a transaction: an open (paid, not finished) or a deferred payment.
    bool hasQueuedTransactions() const { return !open_.empty() || !deferred_.empty(); }
    // The name the store sees with every payment: the MD5 digest (32 hexadecimal characters) of the
    // account id high × 2^32 + low (low unsigned) as signed decimal text, so the store never sees the id.
    void setApplicationUsername(int32_t high, int32_t low);
    const std::string& applicationUsername() const { return applicationUsername_; }
    // The receipt: when the device holds one (the receipt of the last purchase), onReceipt at once; else the
    // store is asked to refresh it (the stand-in's store has none to give: only a log line).
    void requestReceipt();
    int receiptRefreshes() const { return receiptRefreshes_; }
    // Deferred payments are given up after this many seconds (0: never).
    void setDeferredPurchaseExpiresInSeconds(int64_t seconds) { deferredExpiry_ = seconds; }
    int64_t deferredPurchaseExpiresInSeconds() const { return deferredExpiry_; }
    // Gives up the deferred payments that waited too long (told to the listener as expired).
    void updateDeferred();
    size_t deferredPurchases() const { return deferred_.size(); }
    // The clock in seconds (null: the monotonic clock).
    void setClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }
    void setAccountId(const std::string& accountId) { accountId_ = accountId; }
    const std::string& accountId() const { return accountId_; }
    size_t openTransactions() const { return open_.size(); }

    // The stand-in's own setup: what the device's store offers and how the next purchase ends.
    static void offer(const StoreProduct& product);
    static void clearOffers();
    static void setPaymentsEnabled(bool enabled);
    static void failNextPurchase(int32_t code);
    static void cancelNextPurchase();
    // The next paid purchase comes with the store's notice of this value.
    static void noticeNextPurchase(int32_t value);
    // The next purchase waits for an approval that does not come (deferred).
    static void deferNextPurchase();
    // The next `count` product lookups fail with the code (the store could not be reached).
    static void failNextLookups(int count, int32_t code);
    // Product lookups asked of the store so far (all billing objects).
    static int lookupsAsked();

private:
    friend class StoreDelegate; // keeps the last answer
    IBillingListener* listener_;
    std::unique_ptr<StoreDelegate> delegate_;
    std::string countryCode_;
    std::string accountId_;
    std::string applicationUsername_;
    std::vector<StoreProduct> answer_; // the last lookup answer
    std::string receipt_;              // the device's receipt: the last purchase's
    int receiptRefreshes_ = 0;
    std::vector<StorePurchase> open_;
    struct Deferred {
        std::string productId;
        int64_t since = 0;
    };
    std::vector<Deferred> deferred_;
    int64_t deferredExpiry_ = 0;
    std::function<int64_t()> clock_;
    int64_t now() const;
    uint32_t transactions_ = 0;
};

} // namespace ql
