#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/NativeUi.h"
#include "core/String.h"
#include "port/store/Billing.h"

// The game's side of store purchases. The store (port/store) is asked for the products the shop sells when
// the manager starts (the first log-in): the purchasable rows of table 2; its answer also gives the
// country of its prices. The server's list (20523) is kept as texts only. A purchase the store
// finishes is kept in the keychain and handed to the server (10150: transaction, product, store texts,
// receipt); the server's delivery (2015x) finishes the store's transaction and forgets the kept record. A
// record still kept at the next start is handed to the server again once logged in, so a purchase paid for
// is never lost to a crash or a dropped connection. Cancelled and failed purchases send their shop events.
//
// The receipt is a secret: it goes only into the purchase message and the keychain, never into a log.
// Main thread only.

namespace ql {

class GameData;

class HomeMode;

// A purchase the store completed, as the manager keeps it until the server delivers it.
struct StorePurchase {
    std::string productId;
    std::string transactionId;
    std::string originalTransactionId; // of a restored purchase; empty otherwise
    std::string receipt;               // a secret: handed to the game server only
};

class PurchaseManager final : public IBillingListener, private IAlertListener {
public:
    static constexpr int32_t kPurchaseType = 10150;
    static constexpr int32_t kProductListType = 20523;
    static constexpr int32_t kStateType = 20121;
    static constexpr int32_t kOfferPurchaseType = 28363;
    // The keychain entry of the purchase waiting for its delivery (encodePurchaseRecord).
    static constexpr const char kPendingKey[] = "ql.purchase.pending";
    // The keychain entry of the products whose purchase was cancelled or failed and that the server has
    // not heard of yet, newest first (addToOutcomeList): their ids joined by ';', or framed when an id is
    // empty or holds ';'. Reported (10160) once logged in.
    static constexpr const char kOutcomesKey[] = "ql.purchase.outcomes";
    static constexpr int32_t kOutcomesType = 10160;
    static constexpr int32_t kStoreStatusType = 14166;
    // The most texts one outcome report carries: the last one keeps the rest of the list.
    static constexpr int kMaxOutcomeTexts = 11;
    // Longest product id, transaction id and receipt of the plain purchase record; a purchase beyond them
    // is kept in the framed record (encodePurchaseRecord).
    static constexpr size_t kMaxIdBytes = 256;
    static constexpr size_t kMaxReceiptBytes = 64 * 1024;

    PurchaseManager();
    ~PurchaseManager() override;

    // The log-in was accepted: the store text kept, the store's queue checked (or, at the first one, the
    // store made and asked for the products: start).
    void onLoginAccepted(const String& storeText, const String& accountId);
    // Makes the store (once): the settings read, the listener set, the products asked for
    // (registerProducts), the lookup count started.
    void start();
    bool canMakePayments() const;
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
    // The purchase in hand goes to the server (10150) when it is pending; it stays pending while there is
    // no connection to send it on.
    void sendPendingPurchase();
    bool hasBilling() const { return billing_ != nullptr; }
    // Work waits: a purchase in hand, or one to be sent.
    bool hasPendingWork() const { return hasCurrent_ || sendPending; }
    // Asks the store again whether payments are possible and keeps the answer (a restart does it while
    // work waits).
    void recheckPayments() {
        paymentsPossible = canMakePayments();
        ++paymentChecks;
    }
    bool paymentsPossible = false;
    int32_t paymentChecks = 0;
    bool storeCanMakePayments() const { return canMakePayments(); }
    bool isLookupRunning() const { return billing_ != nullptr && billing_->isLookupRunning(); }
    // The texts of the server's product list (20523), replaced by each (read by nothing here); the list
    // also starts the lookup requests' count again.
    void setServerTexts(const std::vector<String>& texts) {
        requestCount = 0;
        serverTexts = texts;
    }
    std::vector<String> serverTexts;
    // The purchase-error notice: the store's message in a native alert, shown when a payment fails and
    // closed when a later payment succeeds (or by its button).
    static constexpr const char kPurchaseErrorTitle[] = "Purchase failed";
    bool isPurchaseErrorShown() const { return errorNotice_ != nullptr; }
    // Per frame: once logged in (only once), a kept purchase goes to the server again.
    void resumeStoredRecords(bool loggedIn);
    // Per frame: when an outcome was noted since the last report and the loading state is `kLoggedIn`, the
    // kept outcome list goes to the server (10160) and is deleted from the keychain (an empty one too).
    // True when a report was sent.
    bool flushSavedOutcomes(int loadingState);
    // Adds a product id, whatever it holds, in front of the kept outcome list and arms the next report.
    void addOutcome(const std::string& productId);
    // The shop opened: the store's state is reported as a shop event (status and product count), a lookup
    // is asked again when the store is ready but incomplete, then 14166 (1) tells the server.
    // The status is, in this order: payments_disabled, lookup_running, busy, or ready (then the lookup is
    // asked again when incomplete). With resendOnStoreStatus, a purchase in hand that is not pending is
    // sent again unless payments are disabled or a lookup was just started.
    void reportStoreStatus();
    std::string lastStoreStatus;
    // Per frame: whether the shop is open; its opening reports the store's status.
    void noteShopOpen(bool open);

    Billing* billing() const { return billing_.get(); }

    // ---- home offers and the checks before a payment ----
    // Result codes of the purchase-result command (531, ClearOfferBuyableCommand) sent to the home for the
    // offer being bought: every result delivered late from the keychain is kCancelled.
    static constexpr int32_t kResultCancelled = 0;
    static constexpr int32_t kResultNotStarted = 1;
    static constexpr int32_t kResultFailed = 2;
    static constexpr int32_t kResultRejected = 3;
    // The home offers sold for money have this type; their source row names the store product.
    static constexpr int32_t kStoreOfferType = 4;
    // Texts of the refusals canPurchase shows at the screen centre.
    static constexpr const char kStoreUnavailableText[] = "The store is not available.";
    static constexpr const char kPaymentsDisabledText[] = "Purchases are disabled on this device.";
    static constexpr const char kPurchaseBusyText[] = "A purchase is already in progress.";

    // A purchase is waiting to reach the server, or the store still holds an open or deferred payment.
    bool isPurchaseBusy() const;
    bool hasProduct(const String& productId) const;
    // The checks before a purchase; a refusal (except an unknown product) shows its text when a popup
    // manager exists. `refusal` receives the text (empty when none) for callers that print it.
    bool canPurchase(const String& productId, String* refusal = nullptr) const;
    bool canPurchaseQuietly(const String& productId) const;
    // The screen asks to buy a home offer (28363; proceed false stops at once). An offer that is not a
    // store offer, or cannot be bought now, gets the result kResultNotStarted.
    void purchaseOffer(bool proceed, int32_t offerId);
    // Starts a payment for the product on behalf of the offer (0: none). A purchase that brings the
    // window's sum to the spending limit shows the spending warning (SpendingWarningPopup) instead and
    // waits for its answer (true: held; the offer is not kept, so its result is not reported). False when the store cannot take it, a warning is open already,
    // or the warning cannot be shown (no popup manager, or it refused the popup): nothing is held then.
    bool startPurchase(const String& productId, int32_t offerId);
    // The answer of the spending warning (its popup calls it when it closes): confirmed starts the held
    // payment, opens a new window and stops the warning for the life of the manager; refused gives up the
    // purchase. Either way the held product id is emptied and no offer result is reported (the warning
    // holds the product only). Nothing without an open warning.
    void confirmSpending(bool confirmed);
    // The server refused the purchase (20121): kResultRejected for its offer; finish ends the store's
    // transaction and forgets the purchase, otherwise it stays open and is sent again.
    void onPurchaseRejected(const String& transactionId, int32_t code, bool finish);
    // The result of the offer in hand goes to the home as a purchase-result command; without a home
    // (or when it refuses) the offer id is kept in the offer-result list of the keychain instead.
    void reportOfferResult(int32_t code);
    // Where the results go: the current home mode (null: none). Set by the game instance.
    std::function<HomeMode*()> homeLookup;
    int32_t currentOfferId = 0;
    // False while offer results wait in the keychain: the per-frame replay delivers them to the home.
    bool offerResultsDelivered = true;
    int32_t offerResultsQueued = 0;
    int32_t lastOfferResult = -1;
    int32_t purchasesRejected = 0;

    // The shop screens' purchase of a product row (no offer): the checks, the event "purchase_requested",
    // then startPurchase. False when it did not start.
    bool purchaseProductRow(const String& productId);

    // The store's notice about a purchase: its event, and with recordNotices a value other than 0 adds the
    // product to the outcome list.
    void onPurchaseNotice(const String& productId, int value) override;
    bool recordNotices = true;
    // The purchase in hand was sent and is not pending: sent again (the store status may ask for it when
    // resendOnStoreStatus is set). False when there is nothing to send again.
    bool resendPurchase();
    bool resendOnStoreStatus = false;
    // The store's country (empty without a store), and whether it is the given one ignoring ASCII case.
    String getCountryCode() const;
    bool isStoreCountry(const String& code) const;
    // A copy of the store's record of a product (all fields empty when unknown or without a store).
    BillingProduct getProductEntry(const String& productId) const;
    // Asks the store for the records of the product rows (by their names) that no lookup answered yet
    // (hasProduct), in one lookup; the number of products asked for (0: nothing asked, or no store).
    int requestMissingProducts(const std::vector<const GameData*>& rows);

    // ---- purchase events ----
    // The analytics event of a purchase step (ClientEvent kPurchaseEventName, message 10110): the action,
    // the product, its table-2 purchaseValue and amount (0 without a row), the transaction, a, the store's
    // country, b, and c only when it is above 0. The actions sent are kept, the newest last (at most
    // kRecentActionCount), for the client's report.
    static constexpr const char kPurchaseEventName[] = "purchase";
    static constexpr size_t kRecentActionCount = 16;
    void sendPurchaseEvent(const char* action, const String& productId, const String& transactionId, int32_t a,
                           int32_t b, int32_t c);
    std::vector<std::string> recentActions;

    // ---- the spending guard ----
    // Purchases completed within spendingWindowMinutes of the one that opened the window add their
    // table-2 purchaseValue to runningSum; a purchase that would bring the sum to spendingLimit shows the
    // spending warning instead of starting (when spendingLimitEnabled and not limitOverride).
    static constexpr int32_t kDefaultSpendingWindowMinutes = 60;
    // Rows of the settings table (table 9) read when the store is made; a missing row keeps the default.
    static constexpr const char kSpendingLimitEnabledSetting[] = "SpendingLimitEnabled"; // BoolValue
    static constexpr const char kSpendingLimitSetting[] = "SpendingLimit";               // IntValue
    static constexpr const char kSpendingWindowMinutesSetting[] = "SpendingWindowMinutes"; // IntValue
    static constexpr const char kMaxProductLookupRetriesSetting[] = "MaxProductLookupRetries"; // IntValue
    static constexpr const char kResendOnStoreStatusSetting[] = "ResendPurchaseOnStoreStatus"; // BoolValue
    static constexpr const char kRecordPurchaseNoticesSetting[] = "RecordPurchaseNotices";     // BoolValue
    bool spendingLimitEnabled = false;
    int32_t spendingLimit = 0;
    int32_t spendingWindowMinutes = kDefaultSpendingWindowMinutes;
    int32_t runningSum = 0;
    uint64_t windowStart = 0; // milliseconds of the clock; 0 = no window
    bool limitOverride = false;
    bool spendingWarningShown = false; // the warning's popup is open: waiting for confirmSpending
    String currentProductId;           // the product held by the warning (or of the purchase in hand)
    // The clock in milliseconds (null: the monotonic clock, never 0).
    std::function<uint64_t()> clock;
    // The purchase value of a product: its table-2 row's purchaseValue, 0 without a row.
    int32_t purchaseValueOf(const String& productId) const;

    // IBillingListener
    void onProductsReceived(int count, const BillingProduct* records) override;
    void onPurchaseSucceeded(const String& transactionId, const String& originalTransactionId,
                             const String& productId, const uint8_t* receipt, int receiptLength) override;
    void onPurchaseFailed(const String& productId, const String& message, long errorCode) override;
    void onPurchaseCancelled(const String& productId) override;
    void onProductsRequestFailed(const String& message, long errorCode) override;
    // A deferred payment the queue check reports blocks new purchases until it expires
    // (deferredPurchaseBlocks); the store gives it up after deferredPurchaseExpiryHours.
    void onPurchaseDeferred(const String& productId, bool expired) override;
    // The receipt itself is not kept here (it comes with each purchase); only its length, for the report.
    void onReceipt(const SharedByteBuffer& receipt) override;
    int32_t lastReceiptLength = -1; // -1: none arrived
    // A later log-in while payments are possible: the store's observer added again (a no-op while it
    // observes), the lookup count started again.
    void resume();
    // The game restarts: while payments are possible and purchases are sent on their own (autoSend), the
    // store's observer is removed; what the store finishes meanwhile waits for the next log-in's resume.
    void stopObserving();
    static constexpr int32_t kDeferredPurchaseExpiryHours = 24;
    static constexpr bool kDeferredPurchaseBlocks = true;
    static constexpr const char kDeferredPurchaseExpiryHoursSetting[] = "DeferredPurchaseExpiryHours"; // IntValue
    static constexpr const char kDeferredPurchaseBlocksSetting[] = "DeferredPurchaseBlocks";           // BoolValue
    static constexpr const char kPurchaseAutoSendSetting[] = "PurchaseAutoSend";                       // BoolValue
    int32_t deferredPurchaseExpiryHours = kDeferredPurchaseExpiryHours;
    bool deferredPurchaseBlocks = kDeferredPurchaseBlocks;
    // A paid purchase goes to the server at once (else at the next frame's sendPendingPurchase).
    bool autoSend = true;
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
    // The products the last lookup asked for (storeProductIds).
    size_t expectedProductCount() const { return expectedProducts_; }
    // The products the store is asked for: the purchasable rows of table 2 in table order (none before the
    // table is loaded: then nothing is asked).
    std::vector<String> storeProductIds() const;

    String storeText;
    int32_t requestCount = 0;
    std::vector<BillingProduct> products; // the last lookup answer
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
    uint64_t nowMs() const;
    bool insideWindow(uint64_t now) const;
    void countCompleted(const String& productId);
    void forgetCurrent();
    // The store's transaction is finished, its kept record deleted and the purchase in hand forgotten.
    void letGoOf(const String& transactionId);
    void registerProducts();
    // Shows the spending warning for the product; false when no popup could be shown.
    bool showSpendingWarning(const String& productId);
    void readSettings();
    // Payments possible, not busy (isPurchaseBusy), and the store offers the product.
    bool canBuyNow(const String& productId) const;

    void onAlertButton(int index) override;
    void closePurchaseErrorNotice();

    std::unique_ptr<Billing> billing_;
    const NativeAlert* errorNotice_ = nullptr;
    StorePurchase current_;
    bool shopOpen_ = false;
    bool hasCurrent_ = false;
    size_t expectedProducts_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // its popups' answers check it
};

// The kept purchase record. The plain form "transaction;product;receipt" holds a purchase whose ids are not
// empty and hold no ';' and whose parts are within kMaxIdBytes and kMaxReceiptBytes; any other purchase is
// framed: ';' (which no plain record starts with), then each of the three parts as its decimal length,
// ':' and its bytes.
std::string encodePurchaseRecord(const StorePurchase& purchase);
// Reads either form: false for anything else (a plain record with a missing part, an empty id, a part
// over its limit or a separator in the receipt; a framed one whose lengths do not match its bytes).
bool parsePurchaseRecord(const std::string& text, StorePurchase& out);
// The kept outcome list as the texts of its report: split at ';' into at most kMaxOutcomeTexts texts, the
// last one keeping the rest (separators included); a list that starts with ';' is one text, whole.
std::vector<String> splitOutcomeList(const std::string& list);
// The outcome list with a product id added in front. The plain list "newest;…;oldest" holds ids that are
// not empty and hold no ';'; an id that it cannot tell apart turns it into the framed list: ';' (which no
// plain list of this form starts with), then each id as its decimal length, ':' and its bytes.
std::string addToOutcomeList(const std::string& list, const std::string& productId);
// The texts the outcome list is reported as: a plain list split as splitOutcomeList does; a framed one as
// its ids, at most kMaxOutcomeTexts, the last one keeping the rest of the framed list (';' and its parts).
std::vector<String> outcomeListTexts(const std::string& list);
// Sends the texts of a ';'-joined list (split as above), or the given texts, to the server as one text
// report (10160); false when there is no connection to send it on.
bool sendOutcomeTexts(const std::string& list);
bool sendOutcomeTexts(const std::vector<String>& texts);

// The store's price text of the shop's offer (the platform's formatted price), made by the game's start,
// emptied by every restart and deleted with the game.
struct StorePrice {
    String value;
    void clear() { value = String(); }
};
StorePrice* getStorePrice();
StorePrice& createStorePrice();
void destroyStorePrice();

PurchaseManager* getPurchaseManager();
PurchaseManager& createPurchaseManager();
void destroyPurchaseManager();

} // namespace ql
