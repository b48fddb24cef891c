#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/SharedByteBuffer.h"
#include "core/String.h"
#include "port/store/LocalStore.h"

// The game's whole purchase vocabulary over the device's store: product ids registered and looked up,
// payments, finishing their transactions, restores, the receipt and the queue checks. Portable code holds
// a Billing and never touches the store (port/store/LocalStore.h): the BillingDelegate behind it keeps the
// store's products and transactions and turns every store event into one call on the IBillingListener,
// which sees only texts, numbers, product records and receipt bytes.
//
// Every listener call a store event makes is posted: it runs after the store's callback has returned (on
// the same thread here, the store answering on the caller's), in the order posted. Main thread only.

namespace ql {

class LongId;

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
// The record of a store product: the store's price "<value> <code>" gives the price value and the
// currency code (the symbol, when the store gives none, is the code).
BillingProduct makeBillingProduct(const StoreProduct& product);

class IBillingListener {
public:
    virtual ~IBillingListener() = default;
    // A lookup's answer, `count` records in the store's order; the array is the bridge's, gone after the call.
    virtual void onProductsReceived(int count, const BillingProduct* products) = 0;
    virtual void onProductsRequestFailed(const String& message, long errorCode) = 0;
    // A payment completed; the receipt bytes are valid only during the call. The original transaction id
    // is empty unless the transaction restores an earlier one.
    virtual void onPurchaseSucceeded(const String& transactionId, const String& originalTransactionId,
                                     const String& productId, const uint8_t* receipt, int receiptLength) = 0;
    // The user cancelled the payment (the store's code 2).
    virtual void onPurchaseCancelled(const String& productId) = 0;
    virtual void onPurchaseFailed(const String& productId, const String& message, long errorCode) = 0;
    // A payment awaiting approval seen by the queue check: not expired while deferred payments never
    // expire; expired when it was finished because its time ran out.
    virtual void onPurchaseDeferred(const String& productId, bool expired) = 0;
    // A notice the store gives about a product's purchase (value 0: nothing to record).
    virtual void onPurchaseNotice(const String& productId, int value) = 0;
    // A receipt with data is available.
    virtual void onReceipt(const SharedByteBuffer& receipt) = 0;
};

class Billing;

// The platform object behind a Billing: the delegate of its product and receipt requests and an observer
// of the payment queue from its creation until removeTransactionObserver (or its end).
class BillingDelegate final : public StoreRequestDelegate, public PaymentTransactionObserver {
public:
    // The user-defaults key of the start time of the last payment (the deferred-payment expiry).
    static constexpr const char kPurchaseStartKey[] = "ql.store.purchaseStart";
    static constexpr int kDefaultDeferredExpirySeconds = 86400;

    explicit BillingDelegate(Billing* billing); // initWithBilling
    ~BillingDelegate() override;
    BillingDelegate(const BillingDelegate&) = delete;
    BillingDelegate& operator=(const BillingDelegate&) = delete;

    IBillingListener* getListener() const { return m_pListener; }
    void setListener(IBillingListener* listener) { m_pListener = listener; }
    int deferredPurchaseExpiresInSeconds() const { return m_deferredPurchaseExpiresInSeconds; }
    void setDeferredPurchaseExpiresInSeconds(int seconds) { m_deferredPurchaseExpiresInSeconds = seconds; }
    const std::string& applicationUsername() const { return m_applicationUsername; }
    void setApplicationUsername(const std::string& name) { m_applicationUsername = name; }
    bool isLookupRunning() const { return m_productRequest != nullptr; }
    bool isReceiptRefreshRunning() const { return m_receiptRefreshRequest != nullptr; }
    // Ids collected for the next lookup.
    size_t collectedProductIds() const { return m_products ? m_products->size() : 0; }
    size_t knownTransactions() const { return m_transactions.size(); }

    void addTransactionObserver();
    void removeTransactionObserver();
    void addProductId(const std::string& productId);
    void lookup();
    void requestReceipt();
    // A receipt refresh the delegate does not keep: its end and its failure change nothing.
    void refreshReceiptUnkept();
    void buy(const std::string& productId);
    void finishTransaction(const std::string& transactionId);
    void checkQueue();
    // The store's product of the last answer, or null.
    const StoreProduct* getProduct(const std::string& productId) const;

    // The store's callbacks.
    void paymentQueueUpdatedTransactions(PaymentQueue& queue,
                                         const std::vector<PaymentTransactionPtr>& transactions) override;
    void productsRequestDidReceiveResponse(StoreRequest& request, const std::vector<StoreProduct>& products,
                                           const std::vector<std::string>& invalidIdentifiers) override;
    void requestDidFailWithError(StoreRequest& request, const StoreError& error) override;
    void requestDidFinish(StoreRequest& request) override;

private:
    // Queues a listener call; it runs once the store's outermost callback has returned.
    void post(std::function<void(IBillingListener&)> call);
    void deliverPosted();
    // A transaction of the queue as the update handler (checking false) or the queue check sees it.
    void handleTransaction(PaymentQueue& queue, const PaymentTransactionPtr& transaction, bool checking);

    Billing* m_pBilling;
    IBillingListener* m_pListener = nullptr;
    std::unique_ptr<std::set<std::string>> m_products;
    StoreRequestPtr m_productRequest;
    StoreRequestPtr m_receiptRefreshRequest;
    std::map<std::string, StoreProduct> m_productObjects;
    std::vector<std::string> m_productOrder; // of the last answer
    std::map<std::string, PaymentTransactionPtr> m_transactions;
    int m_deferredPurchaseExpiresInSeconds = kDefaultDeferredExpirySeconds;
    std::string m_applicationUsername;

    std::vector<std::weak_ptr<StoreRequest>> unkept_; // cancelled at the delegate's end
    std::vector<std::function<void(IBillingListener&)>> posted_;
    int callbackDepth_ = 0;
    bool delivering_ = false;
};

class Billing {
public:
    // Below this system version restore asks the queue to restore; from it on it refreshes the receipt.
    static constexpr const char kRestoreFromQueueBelowVersion[] = "7.0";

    Billing();
    virtual ~Billing();
    Billing(const Billing&) = delete;
    Billing& operator=(const Billing&) = delete;

    virtual void setListener(IBillingListener* listener);
    // The flag has no meaning on this platform.
    virtual void addProductId(const String& productId, bool flag);
    // Asks the store for the ids added since the last lookup (a running lookup is cancelled).
    virtual void lookup();
    // Pays for a product of the last answer; any other id only logs a line.
    virtual void buy(const String& productId);
    virtual void restore();
    virtual void finishTransaction(const String& transactionId);
    virtual bool isLookupRunning() const;
    // The payment queue holds a transaction (paid and not finished, deferred, failed not yet finished).
    virtual bool hasQueuedTransactions() const;
    virtual bool canMakePayments() const;
    virtual void removeTransactionObserver();
    virtual void addTransactionObserver();
    // The record of a product of the last answer (all fields empty for any other id).
    virtual BillingProduct getProduct(const String& productId) const;
    virtual String getCountryCode() const { return countryCode_; }
    virtual void setCountryCode(const String& code) { countryCode_ = code; }
    // The queue's transactions are told again: paid ones as successes, deferred ones by their expiry.
    virtual void checkQueue();
    virtual BillingDelegate* getDelegate() const { return delegate_.get(); }
    virtual IBillingListener* getListener() const { return listener_; }
    // The name the store sees with every payment: the MD5 digest (32 hexadecimal characters) of the
    // account id high × 2^32 + low (low unsigned) as signed decimal text, so the store never sees the id.
    virtual void setApplicationUsername(const LongId& accountId);
    virtual void setDeferredPurchaseExpiresInSeconds(int seconds);
    // The receipt on the device at once (onReceipt on the calling thread), else a refresh from the store.
    virtual void requestReceipt();

    // Read-outs of the stand-in for the client's report and tests.
    const std::string& applicationUsername() const { return delegate_->applicationUsername(); }
    int deferredPurchaseExpiresInSeconds() const { return delegate_->deferredPurchaseExpiresInSeconds(); }
    // Paid transactions in the queue not finished yet, and deferred ones.
    size_t openTransactions() const;
    size_t deferredPurchases() const;
    void setAccountId(const std::string& accountId) { accountId_ = accountId; }
    const std::string& accountId() const { return accountId_; }

private:
    IBillingListener* listener_ = nullptr;
    std::unique_ptr<BillingDelegate> delegate_;
    String countryCode_;
    std::string accountId_;
};

// The store front's country code and identifier; empty when the queue has none.
String getStorefrontCountryCode();
String getStorefrontIdentifier();

} // namespace ql
