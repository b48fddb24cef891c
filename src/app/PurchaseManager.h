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

    Billing* billing() const { return billing_.get(); }

    // IBillingListener
    void onProducts(const std::vector<StoreProduct>& products) override;
    void onPurchased(const StorePurchase& purchase) override;
    void onPurchaseFailed(int32_t code) override;
    void onPurchaseCancelled() override;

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

private:
    bool sendPurchase(const StorePurchase& purchase);
    void createBilling();

    std::unique_ptr<Billing> billing_;
    StorePurchase current_;
    bool hasCurrent_ = false;
};

// The kept purchase record "transaction;product;receipt": false for anything else (a missing part, an
// empty id, a part over its limit, a separator in the receipt).
bool parsePurchaseRecord(const std::string& text, StorePurchase& out);

PurchaseManager* getPurchaseManager();
PurchaseManager& createPurchaseManager();
void destroyPurchaseManager();

} // namespace ql
