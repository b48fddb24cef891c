/*
 * Carries a store purchase from the player's request to the server's answer, keeping it in the
 * keychain so that a restart can pick it up. start creates the Billing object and looks up the
 * products; purchaseOffer and purchaseProductRow go through startPurchase, where the spending
 * limit may hold them, and on to buy. The store answers through callbacks: a paid purchase becomes
 * current_, is written to the keychain and sent, and stays in hand until the server completes or
 * rejects it. Until then isPurchaseBusy refuses further purchases. Failed and cancelled payments
 * go to a separate keychain list, which flushSavedOutcomes sends once logged in.
 */
#include "app/PurchaseManager.h"

#include "data/GameData.h"

#include "app/PendingClaim.h"

#include <algorithm>
#include <chrono>

#include "app/ClientEventSenders.h"
#include "app/HomeMode.h"
#include "app/StoredActions.h"
#include "data/DataTables.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "data/KeychainFlags.h"
#include "data/rows/Table02Data.h"
#include "home/HomeCommands.h"
#include "home/HomeSettings.h"
#include "ui/PopupManager.h"
#include "app/LoadingState.h"
#include "app/SpendingWarningPopup.h"
#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "net/ClientEvent.h"
#include "net/MessageManager.h"
#include "port/keychain/Keychain.h"

namespace ql {

namespace {

// The holder stays empty until createPurchaseManager fills it, so getPurchaseManager gives null
// before that and after destroyPurchaseManager.
std::unique_ptr<PurchaseManager>& purchaseHolder() {
    static std::unique_ptr<PurchaseManager> instance;
    return instance;
}

} // namespace

namespace purchase_manager_detail {
// The table-2 row of a store product, or null (no table, no such row).
const Table02Data* productRow(const String& productId) {
    // dynamic_cast turns a row of another class into null, so callers have one case to check for a
    // missing table, a missing row and a wrong row.
    DataTable* table = DataTables::getTable(2);
    return table != nullptr ? dynamic_cast<const Table02Data*>(table->findByNameSilent(productId)) : nullptr;
}
} // namespace purchase_manager_detail

namespace {

// An id must be non-empty for a reason beyond tidiness: an empty transaction id would make the
// plain record start with ';', which is the mark of the framed form.
bool fitsId(const std::string& text) {
    return !text.empty() && text.size() <= PurchaseManager::kMaxIdBytes && text.find(';') == std::string::npos;
}

// The plain record "transaction;product;receipt" holds the purchase as it is (what earlier builds read).
bool fitsPlainRecord(const StorePurchase& purchase) {
    return fitsId(purchase.transactionId) && fitsId(purchase.productId) &&
           purchase.receipt.size() <= PurchaseManager::kMaxReceiptBytes && purchase.receipt.find(';') == std::string::npos;
}

// One part of the framed record: its decimal length, ':', then that many bytes. False when the text
// ends first, the length has no digits or more than kMaxRecordLengthDigits, or it runs past the end.
bool readFramedPart(const std::string& text, size_t& pos, std::string& part) {
    // For "5:hello" read from position 0, length is 5, part becomes "hello" and pos ends at 7. On
    // failure pos may already stand past some digits, so a caller has to give up the whole text
    // rather than try again from pos.
    constexpr size_t kMaxRecordLengthDigits = 10;
    size_t length = 0;
    size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (++digits > kMaxRecordLengthDigits) {
            return false;
        }
        length = length * 10 + static_cast<size_t>(text[pos] - '0');
        ++pos;
    }
    if (digits == 0 || pos >= text.size() || text[pos] != ':') {
        return false;
    }
    ++pos;
    // Compared by subtraction because pos is at most the size here, whereas pos + length could
    // wrap for a huge length.
    if (length > text.size() - pos) {
        return false;
    }
    part.assign(text, pos, length);
    pos += length;
    return true;
}

// One part of a framed text: its decimal length, ':', then its bytes.
void appendFramedPart(std::string& text, const std::string& part) {
    // "abc" becomes "3:abc". The length counts bytes, so the part may itself hold ';' or ':'.
    text += std::to_string(part.size());
    text += ':';
    text += part;
}

// A framed outcome list: ';', then every product id as a framed part, newest first. False when the text is
// anything else (a plain list).
bool readFramedList(const std::string& text, std::vector<std::string>& ids, std::vector<size_t>* starts = nullptr) {
    // ";3:abc2:xy" gives the ids "abc" and "xy", with starts 1 and 6, the positions of their
    // length digits. On false ids is empty but starts may hold offsets from the attempt, so use
    // starts only after true. A lone ";" is not a framed list.
    ids.clear();
    if (text.size() < 2 || text[0] != ';') {
        return false;
    }
    size_t pos = 1;
    while (pos < text.size()) {
        if (starts != nullptr) {
            starts->push_back(pos);
        }
        std::string id;
        if (!readFramedPart(text, pos, id)) {
            ids.clear();
            return false;
        }
        ids.push_back(std::move(id));
    }
    return true;
}

// An id the plain outcome list tells apart: not empty and without its separator.
bool fitsPlainList(const std::string& id) { return !id.empty() && id.find(';') == std::string::npos; }

} // namespace

// A receipt holding the separator forces the framed form: "T1", "gem" and "a;b" become
// ";2:T13:gem3:a;b". The original transaction id is not part of either form, so a purchase read
// back has it empty.
std::string encodePurchaseRecord(const StorePurchase& purchase) {
    if (fitsPlainRecord(purchase)) {
        return purchase.transactionId + ";" + purchase.productId + ";" + purchase.receipt;
    }
    std::string text(1, ';');
    for (const std::string* part : {&purchase.transactionId, &purchase.productId, &purchase.receipt}) {
        appendFramedPart(text, *part);
    }
    return text;
}

// The new id goes first. A list stays plain as long as its ids allow it; the first id that is
// empty or holds ';' turns it into a framed list, and later additions keep that form. Adding "a;b"
// to "x;y" gives ";3:a;b1:x1:y".
std::string addToOutcomeList(const std::string& list, const std::string& productId) {
    std::vector<std::string> ids;
    const bool framed = readFramedList(list, ids);
    if (!framed && fitsPlainList(productId)) {
        return list.empty() ? productId : productId + ";" + list;
    }
    std::string text(1, ';');
    appendFramedPart(text, productId);
    if (framed) {
        // Copying from position 1 drops the old leading ';', since text already starts with its
        // own; a second one would make the list unreadable as framed.
        text.append(list, 1, std::string::npos);
    } else if (!list.empty()) {
        // The plain list is framed as it reads: its texts between the separators.
        size_t start = 0;
        for (;;) {
            const size_t at = list.find(';', start);
            appendFramedPart(text, list.substr(start, at == std::string::npos ? std::string::npos : at - start));
            if (at == std::string::npos) {
                break;
            }
            start = at + 1;
        }
    }
    return text;
}

// At most kMaxOutcomeTexts texts come back, and no id is lost. Were the cap 3 and the list five
// ids long, the first two would be texts of their own and the third text would hold the remaining
// three, still framed.
std::vector<String> outcomeListTexts(const std::string& list) {
    std::vector<std::string> ids;
    std::vector<size_t> starts;
    if (!readFramedList(list, ids, &starts)) {
        return splitOutcomeList(list);
    }
    std::vector<String> texts;
    const size_t whole = std::min(ids.size(), static_cast<size_t>(PurchaseManager::kMaxOutcomeTexts));
    // One place is given up for the remainder only when there are more ids than places.
    const size_t single = ids.size() > whole ? whole - 1 : whole;
    for (size_t i = 0; i < single; ++i) {
        texts.emplace_back(ids[i].data(), static_cast<int>(ids[i].size()));
    }
    if (single < ids.size()) {
        // The rest of the framed list, as framed as it was.
        const std::string rest = ";" + list.substr(starts[single]);
        texts.emplace_back(rest.data(), static_cast<int>(rest.size()));
    }
    return texts;
}

// out is written only on success, so a caller's purchase is untouched by an unreadable record. The
// first character picks the form, which is unambiguous because a plain record cannot begin with
// ';'.
bool parsePurchaseRecord(const std::string& text, StorePurchase& out) {
    if (!text.empty() && text[0] == ';') {
        // The framed record: every part by its length, nothing after the receipt.
        StorePurchase read;
        size_t pos = 1;
        if (!readFramedPart(text, pos, read.transactionId) || !readFramedPart(text, pos, read.productId) ||
            !readFramedPart(text, pos, read.receipt) || pos != text.size()) {
            return false;
        }
        out = std::move(read);
        return true;
    }
    // The first two separators cut the text into three. A third one ends up in the receipt, where
    // fitsPlainRecord refuses it along with empty or overlong ids.
    const size_t first = text.find(';');
    const size_t second = first == std::string::npos ? std::string::npos : text.find(';', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    StorePurchase read;
    read.transactionId = text.substr(0, first);
    read.productId = text.substr(first + 1, second - first - 1);
    read.receipt = text.substr(second + 1);
    if (!fitsPlainRecord(read)) {
        return false;
    }
    out = std::move(read);
    return true;
}

// "a;b;c" gives three texts if the cap allows, while "a;;b" gives "a" and ";b". The last text
// takes whatever is left, so the result has at least one text, an empty one for an empty list.
std::vector<String> splitOutcomeList(const std::string& list) {
    std::vector<String> texts;
    size_t start = 0;
    // A separator at the very start of what is left ends the splitting: the rest is one text.
    while (static_cast<int>(texts.size()) < PurchaseManager::kMaxOutcomeTexts - 1) {
        const size_t at = list.find(';', start);
        if (at == std::string::npos || at == start) {
            break;
        }
        texts.emplace_back(list.c_str() + start, static_cast<int>(at - start));
        start = at + 1;
    }
    texts.emplace_back(list.c_str() + start, static_cast<int>(list.size() - start));
    return texts;
}

PurchaseManager::PurchaseManager() { PendingClaim::createHandler(); }

// The error notice was shown with this object as its listener, so it is closed while the object
// can still take the answer.
PurchaseManager::~PurchaseManager() {
    closePurchaseErrorNotice();
    PendingClaim::releaseHandler();
}

void PurchaseManager::onAlertButton(int /*index*/) { errorNotice_ = nullptr; }

// The stored pointer may refer to an alert that is already gone, so it is compared by address with
// the open alerts and never dereferenced here. errorNotice_ is cleared before the press, so a
// nested call finds nothing left to close.
void PurchaseManager::closePurchaseErrorNotice() {
    if (errorNotice_ == nullptr) {
        return;
    }
    const NativeAlert* notice = errorNotice_;
    errorNotice_ = nullptr;
    // Only while it is still open (dismissAllAlerts may have closed it): its cancel button closes it.
    const auto& open = openAlerts();
    if (std::any_of(open.begin(), open.end(), [notice](const auto& alert) { return alert.get() == notice; })) {
        pressAlertButton(notice, 0);
    }
}

// The current member values serve as fallbacks, so a missing row changes nothing. The clamps bound
// what the table can ask for: a negative window becomes 0, which no time falls inside, and retries
// stay between 0 and 100.
void PurchaseManager::readSettings() {
    DataTable09* settings = DataTable09::getRegistered();
    if (settings == nullptr) {
        return; // no settings table: the defaults of the declaration stay
    }
    const auto flag = [settings](const char* name, bool missing) {
        const Table03Data* row = settings->findSetting(String(name), false);
        return row != nullptr ? row->boolValue : missing;
    };
    const auto number = [settings](const char* name, int32_t missing) {
        const Table03Data* row = settings->findSetting(String(name), false);
        return row != nullptr ? row->intValue : missing;
    };
    spendingLimitEnabled = flag(kSpendingLimitEnabledSetting, spendingLimitEnabled);
    spendingLimit = number(kSpendingLimitSetting, spendingLimit);
    spendingWindowMinutes = std::max(0, number(kSpendingWindowMinutesSetting, spendingWindowMinutes));
    maxLookupRetries = std::clamp(number(kMaxProductLookupRetriesSetting, maxLookupRetries), 0, 100);
    resendOnStoreStatus = flag(kResendOnStoreStatusSetting, resendOnStoreStatus);
    recordNotices = flag(kRecordPurchaseNoticesSetting, recordNotices);
    autoSend = flag(kPurchaseAutoSendSetting, autoSend);
    deferredPurchaseBlocks = flag(kDeferredPurchaseBlocksSetting, deferredPurchaseBlocks);
    // Hours to seconds must fit the store's int: at most a year.
    deferredPurchaseExpiryHours = std::clamp(number(kDeferredPurchaseExpiryHoursSetting, deferredPurchaseExpiryHours), 0, 24 * 366);
}

// Takes effect once, while there is no Billing object. Settings are read first because the expiry
// below depends on them, and the listener is set before registerProducts so that the lookup's
// answer has somewhere to go.
void PurchaseManager::start() {
    if (billing_ == nullptr) {
        readSettings();
        billing_ = std::make_unique<Billing>();
        if (!billing_->canMakePayments()) {
            sendPurchaseEvent("payments_disabled", String(), String(), 0, 0, -1);
        }
        billing_->setListener(this);
        billing_->setDeferredPurchaseExpiresInSeconds(deferredPurchaseExpiryHours * 3600);
        // The store is asked for the products at once: a purchase may begin as soon as it answers.
        registerProducts();
        lookupRetries = 0;
    }
}

// The first login creates the store and later ones resume it. Either way billing_ exists
// afterwards, which the account id line relies on.
void PurchaseManager::onLoginAccepted(const String& text, const String& accountId) {
    storeText = text;
    if (billing_ != nullptr) {
        resume();
        billing_->checkQueue(); // what the store still holds is told again
    } else {
        start();
    }
    if (!accountId.isEmpty()) {
        billing_->setAccountId(accountId.c_str());
    }
}

bool PurchaseManager::canMakePayments() const { return billing_ != nullptr && billing_->canMakePayments(); }

namespace {

// Table 2 when it is loaded with its own row class, else null.
const DataTable* productTable() {
    // The row class check is what lets storeProductIds use static_cast on the rows without testing
    // each one.
    const DataTable* table = DataTables::getTable(2);
    return table != nullptr && table->getRowClassId() == rowClassId<Table02Data>() ? table : nullptr;
}

} // namespace

std::vector<String> PurchaseManager::storeProductIds() const {
    std::vector<String> ids;
    if (const DataTable* table = productTable()) {
        for (int i = 0; i < table->rowCount(); ++i) {
            const auto* row = static_cast<const Table02Data*>(table->rowAt(i));
            if (row != nullptr && row->purchasable) {
                ids.push_back(row->getName());
            }
        }
    }
    return ids;
}

// Asks the store for the purchasable rows of table 2 and notes how many there were, so that a
// shorter answer can be recognised as incomplete. Failed lookups, incomplete answers and
// retryLookup all come back through here.
void PurchaseManager::registerProducts() {
    if (billing_ == nullptr || productTable() == nullptr) {
        return; // nothing to ask for before the table is loaded
    }
    const std::vector<String> ids = storeProductIds();
    for (const String& id : ids) {
        billing_->addProductId(id, false);
    }
    expectedProducts_ = ids.size();
    ++requestCount;
    billing_->lookup();
}

// The observer is added under the same conditions under which stopObserving removes it: payments
// allowed and autoSend on. A change to one condition needs the same change in the other.
void PurchaseManager::resume() {
    if (billing_ == nullptr || !billing_->canMakePayments()) {
        return;
    }
    if (autoSend) {
        billing_->addTransactionObserver();
    }
    lookupRetries = 0;
}

void PurchaseManager::stopObserving() {
    if (billing_ != nullptr && billing_->canMakePayments() && autoSend) {
        billing_->removeTransactionObserver();
    }
}

void PurchaseManager::onReceipt(const SharedByteBuffer& receipt) { lastReceiptLength = receipt.length(); }

// Returns true only when a new lookup was requested; a missing table or a full product list gives
// false. Resetting the counter gives this lookup its own set of retries.
bool PurchaseManager::retryLookup() {
    if (productTable() == nullptr || products.size() >= expectedProductCount()) {
        return false;
    }
    lookupRetries = 0;
    registerProducts();
    return true;
}

// With deferredPurchaseBlocks on, a waiting payment makes isPurchaseBusy true and so holds back
// other purchases; the expiry of a payment lifts that block. With it off, the flag is left alone.
void PurchaseManager::onPurchaseDeferred(const String& productId, bool expired) {
    debugLog(String::format("store: the payment of %s %s", productId.c_str(),
                            expired ? "waited too long" : "waits for approval"));
    sendPurchaseEvent(expired ? "deferred_expired" : "deferred_pending", productId, String(), 0, 0, -1);
    if (!expired) {
        ++purchasesDeferred;
    }
    if (deferredPurchaseBlocks) {
        purchaseDeferred = !expired;
    }
}

// The products of an earlier answer are kept, so they stay buyable after a failed lookup. With
// maxLookupRetries at 3, a first request that keeps failing is followed by three more.
void PurchaseManager::onProductsRequestFailed(const String& /*message*/, long errorCode) {
    const int32_t code = static_cast<int32_t>(errorCode);
    productsFailed = true;
    lastProductsError = code;
    sendPurchaseEvent("lookup_failed", String(), String(), code, 0, -1);
    if (lookupRetries < maxLookupRetries) {
        ++lookupRetries;
        registerProducts();
    }
}

void PurchaseManager::onPurchaseState(const String& text, int32_t value, bool flag) {
    stateText = text;
    stateValue = value;
    stateFlag = flag;
    // The state names the refused transaction, the refusal's code and whether the store should let go.
    onPurchaseRejected(text, value, flag);
}

bool PurchaseManager::canBuyNow(const String& productId) const {
    return canMakePayments() && !isPurchaseBusy() && hasProduct(productId);
}

// True means only that the store was asked. Whether the payment went through, failed or was
// cancelled comes later, or even during the call, through the callbacks.
bool PurchaseManager::buy(const String& productId) {
    if (!canBuyNow(productId)) {
        return false;
    }
    billing_->buy(productId);
    return true;
}

// Each answer replaces the whole list, so null records or a count of 0 leave no products.
void PurchaseManager::onProductsReceived(int count, const BillingProduct* records) {
    productsFailed = false;
    lastProductsError = 0;
    products.clear();
    for (int i = 0; records != nullptr && i < count; ++i) {
        products.push_back(records[i]);
    }
    // Decided and counted before the new lookup starts: an answer arriving during that call then
    // sees the raised counter, which keeps the repeats bounded.
    const bool incomplete = products.size() < expectedProductCount() && lookupRetries < maxLookupRetries;
    if (incomplete) {
        ++lookupRetries; // an incomplete answer: asked again
    }
    // Sent before the repeat lookup so that it reports the size of this answer.
    sendPurchaseEvent("products_received", String(), String(), 0, static_cast<int32_t>(products.size()), -1);
    if (incomplete) {
        registerProducts();
    }
}

void PurchaseManager::onPurchaseSucceeded(const String& transactionId, const String& originalTransactionId,
                                          const String& productId, const uint8_t* receipt, int receiptLength) {
    StorePurchase purchase;
    purchase.transactionId = transactionId.c_str();
    purchase.originalTransactionId = originalTransactionId.c_str();
    purchase.productId = productId.c_str();
    // A missing receipt leaves the string empty rather than stopping the purchase. The bytes are
    // copied with their length, so zero bytes inside survive.
    if (receipt != nullptr && receiptLength > 0) {
        purchase.receipt.assign(reinterpret_cast<const char*>(receipt), static_cast<size_t>(receiptLength));
    }
    // Every paid purchase is taken in hand, whatever its ids and receipt hold: the store keeps its
    // transaction open until the server has answered it.
    current_ = purchase;
    hasCurrent_ = true;
    currentProductId = productId;
    // Kept until the server delivers it: a restart hands it over again. A record the keychain refuses is
    // not kept, but the purchase still goes, and a restart hears of it from the store.
    if (!getKeychain().write(kPendingKey, encodePurchaseRecord(purchase))) {
        reportError("store: the purchase could not be kept in the keychain; the store still holds it", false);
    }
    // The flag is set even when autoSend is off or the send fails; update then makes a further
    // attempt.
    sendPending = true;
    if (autoSend) {
        sendPendingPurchase();
    }
    // A payment went through: the purchase-error notice of an earlier one is closed.
    if (errorNotice_ != nullptr) {
        dismissAllAlerts();
        errorNotice_ = nullptr;
    }
}

// An older notice is closed first, so errorNotice_ refers to the one on screen. The product goes
// into the kept outcome list, and the offer, if the payment belonged to one, is told that it
// failed.
void PurchaseManager::onPurchaseFailed(const String& productId, const String& message, long errorCode) {
    const int32_t code = static_cast<int32_t>(errorCode);
    ++purchasesFailed;
    sendPurchaseEvent("purchase_failed", productId, String(), code, 0, -1);
    closePurchaseErrorNotice();
    errorNotice_ = showAlert(this, String(kPurchaseErrorTitle), String::format("%s (%d)", message.c_str(), code),
                             String("OK"), String(), String());
    addOutcome(productId.c_str());
    sendFailureEvent(code);
    currentProductId = String();
    // A paid purchase still in hand must keep its sendPending, since this failure belongs to
    // another payment.
    if (!hasCurrent_) {
        sendPending = false;
    }
    reportOfferResult(kResultFailed);
}

// Shows no notice, unlike a failure, but records the outcome in the same list. A paid purchase in
// hand is left as it is.
void PurchaseManager::onPurchaseCancelled(const String& productId) {
    ++purchasesCancelled;
    sendPurchaseEvent("purchase_cancelled", productId, String(), 0, 0, -1);
    debugLog(String::format("store: the payment of %s was cancelled", productId.c_str()));
    addOutcome(productId.c_str());
    sendCancelEvent();
    currentProductId = String();
    reportOfferResult(kResultCancelled);
}

// The steady clock keeps a change of the device's time from shortening or stretching the spending
// window. An injected clock is used as it is, so it must not return 0, which windowStart takes to
// mean no window.
uint64_t PurchaseManager::nowMs() const {
    if (clock) {
        return clock();
    }
    using namespace std::chrono;
    // Offset by one so that the first millisecond of the clock is not taken for "no window".
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) + 1;
}

// The end is exclusive: with 5 minutes, 299999 ms after the start is inside and 300000 ms is
// outside. The now >= windowStart test keeps the unsigned subtraction from wrapping.
bool PurchaseManager::insideWindow(uint64_t now) const {
    return windowStart != 0 && now >= windowStart &&
           now - windowStart < static_cast<uint64_t>(std::max(spendingWindowMinutes, 0)) * 60000u;
}

int32_t PurchaseManager::purchaseValueOf(const String& productId) const {
    const Table02Data* row = purchase_manager_detail::productRow(productId);
    return row != nullptr ? row->getPurchaseValue() : 0;
}

// The window starts with a completed purchase, not at a fixed time. After 300 a further 200 inside
// the window makes 500; once the window has passed, the next purchase opens a new one and the sum
// is its own value.
void PurchaseManager::countCompleted(const String& productId) {
    const uint64_t now = nowMs();
    const int32_t value = purchaseValueOf(productId);
    if (insideWindow(now)) {
        // Saturating: a hostile table cannot wrap the sum below the limit.
        const int64_t sum = static_cast<int64_t>(runningSum) + value;
        runningSum = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    } else {
        windowStart = now;
        runningSum = value;
    }
}

// Clears memory only. The keychain record is left to letGoOf, which first checks whose record it
// is.
void PurchaseManager::forgetCurrent() {
    hasCurrent_ = false;
    sendPending = false;
    current_ = StorePurchase();
    currentProductId = String();
}

// One purchase at a time: hasCurrent_ keeps this true after the message has gone out, until the
// server's answer lets go of the transaction. An open spending warning and a transaction queued at
// the store count too.
bool PurchaseManager::isPurchaseBusy() const {
    return sendPending || hasCurrent_ || purchaseDeferred || spendingWarningShown ||
           (billing_ != nullptr && billing_->hasQueuedTransactions());
}

bool PurchaseManager::hasProduct(const String& productId) const {
    return std::any_of(products.begin(), products.end(), [&](const BillingProduct& p) { return p.productId == productId.c_str(); });
}

// The first reason that applies sets the refusal, which is also floated on screen when a popup
// manager exists. An unknown product gives false with an empty refusal and no text, so callers
// can't rely on the text alone. canPurchaseQuietly makes the same checks without showing anything.
bool PurchaseManager::canPurchase(const String& productId, String* refusal) const {
    const char* text = nullptr;
    if (billing_ == nullptr) {
        text = kStoreUnavailableText;
    } else if (!billing_->canMakePayments()) {
        text = kPaymentsDisabledText;
    } else if (isPurchaseBusy()) {
        text = kPurchaseBusyText;
    }
    if (refusal != nullptr) {
        *refusal = text != nullptr ? String(text) : String();
    }
    if (text != nullptr) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingTextCentred(String(text));
        }
        return false;
    }
    return hasProduct(productId);
}

bool PurchaseManager::canPurchaseQuietly(const String& productId) const {
    return hasProduct(productId) && canMakePayments() && !isPurchaseBusy();
}

// The source row's name serves as the product id. A true from startPurchase may also mean that the
// purchase waits for the spending warning, not that the store was asked.
void PurchaseManager::purchaseOffer(bool proceed, int32_t offerId) {
    if (!proceed) {
        return;
    }
    HomeMode* home = homeLookup ? homeLookup() : nullptr;
    HomeSettings* progress = home != nullptr ? home->logic().getProgress() : nullptr;
    const RewardBundle* offer = progress != nullptr ? progress->findOffer(offerId) : nullptr;
    const GameData* row = offer != nullptr && offer->offerType() == kStoreOfferType ? offer->getSourceRow() : nullptr;
    if (row != nullptr && canPurchase(row->getName())) {
        sendPurchaseEvent("purchase_requested", row->getName(), String(), 0, 0, offerId);
        if (startPurchase(row->getName(), offerId)) {
            return;
        }
    }
    // Not a store offer, or not buyable now: the home hears at once that nothing started.
    currentOfferId = offerId;
    reportOfferResult(kResultNotStarted);
}

bool PurchaseManager::startPurchase(const String& productId, int32_t offerId) {
    if (spendingWarningShown) {
        return false; // the warning's purchase comes first
    }
    // Reaching the limit is enough: with a limit of 1000 and 700 spent, a purchase of 300 brings
    // up the warning and one of 299 does not. The sum is made in 64 bits so that it cannot
    // overflow. Outside the window, or once limitOverride is set, no warning comes.
    if (spendingLimitEnabled && !limitOverride && insideWindow(nowMs()) &&
        static_cast<int64_t>(runningSum) + purchaseValueOf(productId) >= spendingLimit) {
        // The warning holds the purchase until the player answers it (confirmSpending); without a popup
        // to ask with, nothing is held.
        if (!showSpendingWarning(productId)) {
            debugLog(String::format("store: %s reaches the spending limit and no warning can be shown", productId.c_str()));
            return false;
        }
        // Only the product is held: the warning's answer reports no offer result.
        spendingWarningShown = true;
        currentProductId = productId;
        debugLog(String::format("store: %d spent within %d minutes; %s waits for the spending warning", runningSum,
                                spendingWindowMinutes, productId.c_str()));
        return true;
    }
    if (!canBuyNow(productId)) {
        return false;
    }
    // Noted before the store is asked: its answer (cancelled, failed, paid) may come during the call.
    if (isLookupRunning()) {
        sendPurchaseEvent("store_busy", productId, String(), 0, 0, -1);
        return false;
    }
    // An offer id of 0 marks a purchase without an offer and makes the later reportOfferResult
    // calls do nothing.
    currentOfferId = offerId;
    currentProductId = productId;
    sendPurchaseEvent("purchase_started", productId, String(), 0, 0, offerId > 0 ? offerId : -1);
    return buy(productId);
}

void PurchaseManager::onPurchaseNotice(const String& productId, int value) {
    sendPurchaseEvent("purchase_notice", productId, String(), value, 0, -1);
    if (recordNotices && value != 0) {
        addOutcome(productId.c_str());
    }
}

// Sends again the purchase the server has not answered. True means it was queued again: if the
// send fails, sendPending stays set for the next update. One still waiting to go out is refused,
// since update already takes care of it.
bool PurchaseManager::resendPurchase() {
    if (sendPending || !hasCurrent_ || current_.transactionId.empty()) {
        return false;
    }
    sendPending = true;
    update();
    return true;
}

String PurchaseManager::getCountryCode() const {
    return billing_ != nullptr ? billing_->getCountryCode() : String();
}

bool PurchaseManager::isStoreCountry(const String& code) const {
    return getCountryCode().equalsIgnoreCase(code);
}

BillingProduct PurchaseManager::getProductEntry(const String& productId) const {
    return billing_ != nullptr ? billing_->getProduct(productId) : BillingProduct();
}

// Returns the number of rows asked for, a repeated row counting each time; 0 means no lookup was
// started. Rows without a name and products already known are skipped.
int PurchaseManager::requestMissingProducts(const std::vector<const GameData*>& rows) {
    if (billing_ == nullptr) {
        return 0;
    }
    int asked = 0;
    for (const GameData* row : rows) {
        if (row != nullptr && !row->getName().isEmpty() && !hasProduct(row->getName())) {
            billing_->addProductId(row->getName(), false);
            ++asked;
        }
    }
    if (asked > 0) {
        // The answer replaces the whole product list, and a new lookup cancels one still running: ask for
        // what is already known and what the game sells as well, so nothing known is lost.
        for (const BillingProduct& product : products) {
            billing_->addProductId(String(product.productId.c_str()), false);
        }
        for (const String& id : storeProductIds()) {
            billing_->addProductId(id, false);
        }
        ++requestCount;
        billing_->lookup();
    }
    return asked;
}

bool PurchaseManager::purchaseProductRow(const String& productId) {
    if (!canPurchase(productId)) {
        return false;
    }
    // Sent only after canPurchase has agreed, so a refused request leaves no such event.
    sendPurchaseEvent("purchase_requested", productId, String(), 0, 0, -1);
    return startPurchase(productId, 0);
}

// recentActions is a short history: the oldest entry goes before a new one is added, which holds
// it to kRecentActionCount. An unknown product still sends the event, with value and amount 0.
void PurchaseManager::sendPurchaseEvent(const char* action, const String& productId, const String& transactionId,
                                        int32_t a, int32_t b, int32_t c) {
    if (recentActions.size() >= kRecentActionCount) {
        recentActions.erase(recentActions.begin());
    }
    recentActions.emplace_back(action);
    const Table02Data* row = nullptr;
    if (!productId.isEmpty()) {
        row = purchase_manager_detail::productRow(productId);
        if (row == nullptr) {
            debugLog(String::format("store: no product row named %s for the purchase event", productId.c_str()));
        }
    }
    auto event = std::make_unique<ClientEvent>(String(kPurchaseEventName));
    event->setParam(String("category"), String("store"));
    event->setParam(String("action"), String(action));
    event->setParam(String("product"), productId);
    event->setInt(String("value"), row != nullptr ? row->getPurchaseValue() : 0);
    event->setInt(String("amount"), row != nullptr ? row->getAmount() : 0);
    event->setParam(String("transaction"), transactionId);
    event->setInt(String("a"), a);
    event->setParam(String("country"), getCountryCode());
    event->setInt(String("b"), b);
    // Left out unless positive, which is why callers without an offer pass -1.
    if (c > 0) {
        event->setInt(String("c"), c);
    }
    ClientEvent::send(event);
}

// False means that nobody will be asked, so startPurchase must not hold the purchase: no answer
// would ever release it.
bool PurchaseManager::showSpendingWarning(const String& productId) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    const Table02Data* row = purchase_manager_detail::productRow(productId);
    // The popup may outlive the manager: it answers only while the manager exists.
    const std::weak_ptr<bool> alive = alive_;
    // The weak pointer is tested before the captured this is used; alive_ goes with the manager
    // and so expires with it.
    auto popup = std::make_unique<SpendingWarningPopup>(
        windowStart, row != nullptr ? row->getTextKey() : String(), getProductEntry(productId), [this, alive](bool confirmed) {
            if (!alive.expired()) {
                confirmSpending(confirmed);
            }
        });
    return popups->showPopup(std::move(popup), true);
}

// An answer counts once, because the flag is cleared on the first call and a repeat returns early.
void PurchaseManager::confirmSpending(bool confirmed) {
    if (!spendingWarningShown) {
        return;
    }
    // Must come before buy: isPurchaseBusy counts an open warning, so the confirmed purchase would
    // otherwise be refused.
    spendingWarningShown = false;
    if (confirmed && !currentProductId.isEmpty()) {
        // Confirming empties the window and sets limitOverride, after which startPurchase no
        // longer checks the limit.
        windowStart = 0;
        runningSum = 0;
        limitOverride = true;
        if (!buy(currentProductId)) {
            debugLog(String::format("store: the confirmed purchase of %s could not be started", currentProductId.c_str()));
        }
    }
    // Whatever the answer, the warning's product is let go of; no offer result is reported here (the
    // warning holds no offer), the payment reports its own outcomes.
    currentProductId = String();
}

// With finish false the store transaction, the keychain record and current_ all stay, so
// isPurchaseBusy remains true and resendPurchase can send the purchase again. The offer hears of
// the refusal in both cases.
void PurchaseManager::onPurchaseRejected(const String& transactionId, int32_t code, bool finish) {
    ++purchasesRejected;
    sendPurchaseEvent("purchase_rejected", String(), transactionId, code, 0, -1);
    debugLog(String::format("store: the server refused transaction %s (code %d)%s", transactionId.c_str(), code,
                            finish ? "" : "; kept open to be sent again"));
    reportOfferResult(kResultRejected);
    if (!finish) {
        return;
    }
    letGoOf(transactionId);
}

// The ids are compared because the answer may concern an older transaction: the kept record and
// current_ are dropped only when they belong to this one, so a newer purchase stays in hand. The
// store is told to finish the named transaction regardless.
void PurchaseManager::letGoOf(const String& transactionId) {
    if (billing_ != nullptr) {
        billing_->finishTransaction(transactionId);
    }
    std::string kept;
    StorePurchase keptPurchase;
    if (getKeychain().read(kPendingKey, kept) && parsePurchaseRecord(kept, keptPurchase) &&
        keptPurchase.transactionId == transactionId.c_str()) {
        getKeychain().remove(kPendingKey);
    }
    if (hasCurrent_ && current_.transactionId == transactionId.c_str()) {
        forgetCurrent();
    }
}

// Clearing currentOfferId first makes this a single report per offer, however many callbacks
// follow.
void PurchaseManager::reportOfferResult(int32_t code) {
    if (currentOfferId == 0) {
        return;
    }
    const int32_t offerId = currentOfferId;
    currentOfferId = 0;
    lastOfferResult = code;
    HomeMode* home = homeLookup ? homeLookup() : nullptr;
    if (home != nullptr) {
        auto command = std::make_unique<ClearOfferBuyableCommand>();
        command->setInt(0, code);
        command->setInt(1, offerId);
        // Only a command the home accepts ends the report here; a refused one goes the same way as
        // a missing home.
        if (home->addCommand(std::move(command))) {
            ++offerResultsQueued;
            return;
        }
    }
    // Kept, newest first, for the next home: the replay sends it as a late result (kResultCancelled).
    const String name(stored_actions::kOfferQueueEntry);
    // Offer 7 put before a kept "3;5" gives "7;3;5". The result code is not stored, only the id.
    String list = String::format("%d", offerId);
    if (keychainEntryExists(name)) {
        const String kept = readKeychainEntry(name);
        if (!kept.isEmpty()) {
            list = list + String(";") + kept;
        }
    }
    writeKeychainEntry(name, list);
    offerResultsDelivered = false;
}

// Leaves sendPending and current_ alone, so callers decide what a failed send means. False comes
// back when there is no message manager, no message could be made or the send was refused; the
// event and the counter follow only a successful send.
bool PurchaseManager::sendPurchase(const StorePurchase& purchase) {
    MessageManager* messages = MessageManager::global();
    auto message = messages != nullptr ? makeCatalogueMessage(kPurchaseType) : nullptr;
    if (message == nullptr) {
        return false;
    }
    FieldRecord& fields = message->fields();
    fields.setText("transaction", String(purchase.transactionId.c_str()));
    fields.setText("productId", String(purchase.productId.c_str()));
    // The price as the store's last answer gave it: empty when the purchase came before any answer.
    const BillingProduct product = billing_ != nullptr ? billing_->getProduct(String(purchase.productId.c_str())) : BillingProduct();
    fields.setText("storeText1", String(product.currencyCode.c_str()));
    fields.setText("storeText2", String(product.priceValue.c_str()));
    FieldValue& receipt = fields.at("receipt");
    // The receipt goes as raw bytes, not text, because it may hold any byte value. present is set
    // by hand, since filling bytes directly does not touch it.
    receipt.bytes.assign(purchase.receipt.begin(), purchase.receipt.end());
    receipt.present = true;
    if (!messages->sendMessage(MessagePtr(message.release()))) {
        return false;
    }
    sendPurchaseEvent("purchase_sent", String(purchase.productId.c_str()), String(purchase.transactionId.c_str()), 0,
                      0, -1);
    ++purchasesSent;
    return true;
}

void PurchaseManager::update() { sendPendingPurchase(); }

// A failed send keeps the flag, so each update tries again. A successful one clears only the flag:
// the purchase stays in hand until the server answers.
void PurchaseManager::sendPendingPurchase() {
    if (sendPending && hasCurrent_ && sendPurchase(current_)) {
        sendPending = false;
    }
}

// Runs once per manager, at the first call with a login. A purchase already taken in hand keeps
// its place as current_, and the kept one is still sent.
void PurchaseManager::resumeStoredRecords(bool loggedIn) {
    if (resumed || !loggedIn) {
        return;
    }
    resumed = true;
    std::string kept;
    if (!getKeychain().read(kPendingKey, kept)) {
        return;
    }
    StorePurchase purchase;
    // An unreadable record is removed, otherwise each restart would stumble over it again.
    if (!parsePurchaseRecord(kept, purchase)) {
        reportError("store: the kept purchase record is unreadable; it is dropped", false);
        getKeychain().remove(kPendingKey);
        return;
    }
    if (!hasCurrent_) {
        current_ = purchase;
        hasCurrent_ = true;
    }
    sendPurchase(purchase);
}

// A failed read leaves kept empty, so the list then starts with this product. Clearing
// outcomesReported lets the next flush look at the keychain again.
void PurchaseManager::addOutcome(const std::string& productId) {
    std::string kept;
    getKeychain().read(kOutcomesKey, kept);
    if (!getKeychain().write(kOutcomesKey, addToOutcomeList(kept, productId))) {
        reportError("store: the purchase outcome could not be kept in the keychain", false);
    }
    outcomesReported = false;
}

bool PurchaseManager::flushSavedOutcomes(int loadingState) {
    if (outcomesReported || loadingState != LoadingState::kLoggedIn) {
        return false;
    }
    // Set before the read, so when nothing is kept later calls return at once, until addOutcome
    // clears the flag.
    outcomesReported = true;
    std::string kept;
    if (!getKeychain().read(kOutcomesKey, kept)) {
        return false;
    }
    const bool sent = !kept.empty() && sendOutcomeTexts(outcomeListTexts(kept));
    getKeychain().remove(kOutcomesKey);
    return sent;
}

bool sendOutcomeTexts(const std::string& list) { return sendOutcomeTexts(splitOutcomeList(list)); }

// The array field is marked present before it is filled, so it counts as given even for an empty
// list. True reports only that the message manager took the message.
bool sendOutcomeTexts(const std::vector<String>& texts) {
    MessageManager* messages = MessageManager::global();
    if (messages == nullptr) {
        return false;
    }
    auto message = makeCatalogueMessage(PurchaseManager::kOutcomesType);
    if (message == nullptr) {
        return false;
    }
    message->fields().at("texts").present = true;
    for (const String& text : texts) {
        message->fields().append("texts").setText("text", text);
    }
    return messages->sendMessage(MessagePtr(message.release()));
}

// The states are tested in order and the first that fits is reported, so a running lookup hides a
// busy purchase. Only the ready case tries a new lookup, and when one starts, the unanswered
// purchase is not sent again this time.
void PurchaseManager::reportStoreStatus() {
    const char* status = "ready";
    bool lookupStarted = false;
    const bool payments = canMakePayments();
    if (!payments) {
        status = "payments_disabled";
    } else if (isLookupRunning()) {
        status = "lookup_running";
    } else if (isPurchaseBusy()) {
        status = "busy";
    } else {
        // Ready, but the store may not have answered for every product the server named: asked again.
        lookupStarted = retryLookup();
    }
    if (resendOnStoreStatus && payments && !lookupStarted) {
        resendPurchase(); // a purchase the server has not answered goes again
    }
    lastStoreStatus = status;
    sendStoreStatusEvent(String(status), static_cast<int32_t>(products.size()));
    ++storeStatusReports;
    MessageManager* messages = MessageManager::global();
    if (auto message = messages != nullptr ? makeCatalogueMessage(kStoreStatusType) : nullptr) {
        message->fields().setNumber("value", 1);
        messages->sendMessage(MessagePtr(message.release()));
    }
}

// Reports only on the change from closed to open; repeated calls with the same value do nothing.
void PurchaseManager::noteShopOpen(bool open) {
    if (open && !shopOpen_) {
        reportStoreStatus();
    }
    shopOpen_ = open;
}

// The server has delivered the product: its value is added to the spending window, then the
// transaction is finished and its kept record dropped. This is the only path that feeds the
// window, so failed and cancelled payments do not count toward the limit.
void PurchaseManager::onPurchaseCompleted(const String& productId, const String& transactionId) {
    ++purchasesCompleted;
    sendPurchaseEvent("purchase_completed", productId, transactionId, 0, 0, -1);
    lastCompletedProduct = productId;
    lastCompletedTransaction = transactionId;
    if (billing_ == nullptr) {
        // Delivered, but there is no store to finish it at: the kept record goes (it was delivered),
        // nothing is counted and the store is not touched.
        reportError(String::format("store: transaction %s delivered with no store to finish it at",
                                   transactionId.c_str()));
        letGoOf(transactionId);
        return;
    }
    countCompleted(productId);
    letGoOf(transactionId);
}

// Ends whatever is in hand without asking which transaction was meant, and so removes the kept
// record without the id check letGoOf makes. success affects just the counter; the spending window
// is not touched.
void PurchaseManager::finishCurrentTransaction(bool success) {
    if (!hasCurrent_) {
        return;
    }
    if (billing_ != nullptr) {
        billing_->finishTransaction(String(current_.transactionId.c_str()));
    }
    if (success) {
        ++purchasesCompleted;
    }
    getKeychain().remove(kPendingKey);
    hasCurrent_ = false;
    sendPending = false;
    current_ = StorePurchase();
}

PurchaseManager* getPurchaseManager() { return purchaseHolder().get(); }

// A second call returns the existing manager, so its purchase in hand is not replaced.
PurchaseManager& createPurchaseManager() {
    if (!purchaseHolder()) {
        purchaseHolder() = std::make_unique<PurchaseManager>();
    }
    return *purchaseHolder();
}

// reset empties the holder before the destructor runs, so getPurchaseManager already gives null
// while the manager is closing its notice.
void destroyPurchaseManager() { purchaseHolder().reset(); }

namespace {
std::unique_ptr<StorePrice> gStorePrice;
} // namespace

StorePrice* getStorePrice() { return gStorePrice.get(); }

// Follows the same pattern as the manager: created on the first call, returned unchanged
// afterwards, and null through getStorePrice once destroyed.
StorePrice& createStorePrice() {
    if (gStorePrice == nullptr) {
        gStorePrice = std::make_unique<StorePrice>();
    }
    return *gStorePrice;
}

void destroyStorePrice() { gStorePrice.reset(); }

} // namespace ql
