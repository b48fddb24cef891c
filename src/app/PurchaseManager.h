#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/String.h"
#include "port/store/Billing.h"

// The game's side of store purchases. The server names the products the shop sells (20523); the store
// (port/store) is asked for them, which also gives the country of its prices. A purchase the store
// finishes is kept in the keychain and handed to the server (10150: transaction, product, store texts,
// receipt); the server's delivery (2015x) finishes the store's transaction and forgets the kept record. A
// record still kept at the next start is handed to the server again once logged in, so a purchase paid for
// is never lost to a crash or a dropped connection. Cancelled and failed purchases send their shop events.
//
// The receipt is a secret: it goes only into the purchase message and the keychain, never into a log.
// Main thread only.

namespace ql {

class PurchaseManager final : public IBillingListener {
public:
    static constexpr int32_t kPurchaseType = 10150;
    static constexpr int32_t kProductListType = 20523;
    static constexpr int32_t kStateType = 20121;
    // The keychain entry of the purchase waiting for its delivery: "transaction;product;receipt".
    static constexpr const char kPendingKey[] = "ql.purchase.pending";
    // The keychain entry of the products whose purchase was cancelled or failed and that the server has
    // not heard of yet: their ids joined by ';', newest first. Reported (10160) once logged in.
    static constexpr const char kOutcomesKey[] = "ql.purchase.outcomes";
    static constexpr int32_t kOutcomesType = 10160;
    static constexpr int32_t kStoreStatusType = 14166;
    // The most texts one outcome report carries: the last one keeps the rest of the list.
    static constexpr int kMaxOutcomeTexts = 11;
    // Longest product id, transaction id and receipt accepted (the store's answers and the kept record).
    static constexpr size_t kMaxIdBytes = 256;
    static constexpr size_t kMaxReceiptBytes = 64 * 1024;

    PurchaseManager();
    ~PurchaseManager() override;

    // The log-in was accepted: the store text kept, the store's queue checked (or the store made).
    void onLoginAccepted(const String& storeText, const String& accountId);
    bool canMakePayments() const;
    // The server's product list: the request counter reset, the store asked for the products.
    void parseProductList(const std::vector<String>& productIds);
    // The server's purchase state (text, value, flag).
    void onPurchaseState(const String& text, int32_t value, bool flag);
    // Buys a product the store offers; false when payments are not possible or it is not offered.
    bool buy(const String& productId);
    // The server delivered the product of the transaction.
    void onPurchaseCompleted(const String& productId, const String& transactionId);
    // Ends the current transaction (delivered or given up) without a delivery message.
    void finishCurrentTransaction(bool success);
    // Per frame: a finished purchase goes to the server.
    void update();
    // Per frame: once logged in (only once), a kept purchase goes to the server again.
    void resumeStoredRecords(bool loggedIn);
    // Per frame: when an outcome was noted since the last report and the loading state is `kLoggedIn`, the
    // kept outcome list goes to the server (10160) and is deleted from the keychain (an empty one too).
    // True when a report was sent.
    bool flushSavedOutcomes(int loadingState);
    // Adds a product id in front of the kept outcome list and arms the next report.
    void addOutcome(const std::string& productId);
    // The shop opened: the store's state is reported as a shop event (status and product count), a lookup
    // is asked again when the store is ready but incomplete, then 14166 (1) tells the server.
    void reportStoreStatus();
    // Per frame: whether the shop is open; its opening reports the store's status.
    void noteShopOpen(bool open);

    Billing* billing() const { return billing_.get(); }

    // IBillingListener
    void onProducts(const std::vector<StoreProduct>& products) override;
    void onPurchased(const StorePurchase& purchase) override;
    void onPurchaseFailed(int32_t code) override;
    void onPurchaseCancelled() override;
    void onProductsRequestFailed(const std::string& message, int32_t code) override;
    // A deferred payment blocks new purchases until it expires (deferredPurchaseBlocks); the store gives
    // it up after deferredPurchaseExpiryHours.
    void onPurchaseDeferred(const std::string& productId, bool expired) override;
    static constexpr int32_t kDeferredPurchaseExpiryHours = 24;
    static constexpr bool kDeferredPurchaseBlocks = true;
    bool purchaseDeferred = false;
    int32_t purchasesDeferred = 0;

    // The store is asked again for the server's products: after an incomplete answer or a failure, at
    // most maxLookupRetries times in a row; retryLookup starts the count again (false, nothing asked,
    // when the store already offers every expected product).
    static constexpr int kMaxProductLookupRetries = 3;
    bool retryLookup();
    int32_t lookupRetries = 0;
    int32_t maxLookupRetries = kMaxProductLookupRetries;
    bool productsFailed = false;
    int32_t lastProductsError = 0;
    size_t expectedProductCount() const { return productIds.size(); }

    String storeText;
    int32_t requestCount = 0;
    std::vector<StoreProduct> products;
    std::vector<String> productIds; // as the server named them
    bool sendPending = false;
    bool resumed = false;
    String stateText;
    int32_t stateValue = 0;
    bool stateFlag = false;
    int32_t purchasesSent = 0;
    int32_t purchasesCompleted = 0;
    int32_t purchasesCancelled = 0;
    int32_t purchasesFailed = 0;
    String lastCompletedProduct;
    String lastCompletedTransaction;
    bool outcomesReported = false; // armed (false) at the start and by every noted outcome
    int32_t storeStatusReports = 0;

private:
    bool sendPurchase(const StorePurchase& purchase);
    void registerProducts();
    void createBilling();

    std::unique_ptr<Billing> billing_;
    StorePurchase current_;
    std::string buying_; // the product asked of the store last
    bool shopOpen_ = false;
    bool hasCurrent_ = false;
};

// The kept purchase record "transaction;product;receipt": false for anything else (a missing part, an
// empty id, a part over its limit, a separator in the receipt).
bool parsePurchaseRecord(const std::string& text, StorePurchase& out);
// The kept outcome list as the texts of its report: split at ';' into at most kMaxOutcomeTexts texts, the
// last one keeping the rest (separators included); a list that starts with ';' is one text, whole.
std::vector<String> splitOutcomeList(const std::string& list);
// Sends the texts of a ';'-joined list (split as above) to the server as one text report (10160); false
// when there is no connection to send it on.
bool sendOutcomeTexts(const std::string& list);

PurchaseManager* getPurchaseManager();
PurchaseManager& createPurchaseManager();
void destroyPurchaseManager();

} // namespace ql
