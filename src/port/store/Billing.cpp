#include "port/store/Billing.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "core/Log.h"
#include "core/Md5.h"

namespace ql {

namespace {

struct StoreSetup {
    std::mutex mutex;
    std::vector<StoreProduct> offers;
    bool paymentsEnabled = false;
    int32_t nextFailure = 0;
    bool nextCancelled = false;
    bool nextDeferred = false;
    bool nextNoticed = false;
    int32_t nextNotice = 0;
    int failingLookups = 0;
    int32_t lookupFailure = 0;
    int lookups = 0;
};

StoreSetup& setup() {
    static StoreSetup s;
    return s;
}

} // namespace

BillingProduct makeBillingProduct(const StoreProduct& product) {
    BillingProduct record;
    record.productId = product.id;
    record.localizedPrice = product.price;
    record.title = product.title;
    const size_t space = product.price.rfind(' ');
    record.priceValue = space == std::string::npos ? product.price : product.price.substr(0, space);
    record.currencyCode = space == std::string::npos ? std::string() : product.price.substr(space + 1);
    record.currencySymbol = product.currencySymbol.empty() ? record.currencyCode : product.currencySymbol;
    record.priceWithCurrencyCode =
        record.currencyCode.empty() ? record.priceValue : record.priceValue + " " + record.currencyCode;
    return record;
}

void StoreDelegate::purchaseNotice(const std::string& productId, int32_t value) {
    if (IBillingListener* listener = owner_.getListener()) {
        listener->onPurchaseNotice(productId, value);
    }
}

void StoreDelegate::receiptAvailable(const std::vector<uint8_t>& receipt) {
    if (IBillingListener* listener = owner_.getListener()) {
        listener->onReceipt(receipt);
    }
}

void StoreDelegate::productsReceived(const std::vector<StoreProduct>& products) {
    owner_.answer_ = products; // every answer replaces the last one
    for (const StoreProduct& product : products) {
        owner_.setCountryCode(product.countryCode);
    }
    if (IBillingListener* listener = owner_.getListener()) {
        listener->onProducts(products);
    }
}

void StoreDelegate::purchaseFinished(const StorePurchase& purchase) {
    if (IBillingListener* listener = owner_.getListener()) {
        listener->onPurchased(purchase);
    }
}

void StoreDelegate::purchaseFailed(int32_t code) {
    if (IBillingListener* listener = owner_.getListener()) {
        listener->onPurchaseFailed(code);
    }
}

void StoreDelegate::productsRequestFailed(const std::string& message, int32_t code) {
    if (IBillingListener* listener = owner_.getListener()) {
        listener->onProductsRequestFailed(message, code);
    }
}

void StoreDelegate::purchaseDeferred(const std::string& productId, bool expired) {
    if (IBillingListener* listener = owner_.getListener()) {
        listener->onPurchaseDeferred(productId, expired);
    }
}

void StoreDelegate::purchaseCancelled() {
    if (IBillingListener* listener = owner_.getListener()) {
        listener->onPurchaseCancelled();
    }
}

Billing::Billing(IBillingListener* listener) : listener_(listener), delegate_(std::make_unique<StoreDelegate>(*this)) {}

Billing::~Billing() = default;

bool Billing::canMakePayments() const {
    std::lock_guard<std::mutex> lock(setup().mutex);
    return setup().paymentsEnabled;
}

void Billing::requestProducts(const std::vector<std::string>& ids) {
    std::vector<StoreProduct> found;
    int32_t failure = 0;
    {
        std::lock_guard<std::mutex> lock(setup().mutex);
        ++setup().lookups;
        if (setup().failingLookups > 0) {
            --setup().failingLookups;
            failure = setup().lookupFailure;
        }
        for (const StoreProduct& product : setup().offers) {
            if (std::find(ids.begin(), ids.end(), product.id) != ids.end()) {
                found.push_back(product);
            }
        }
    }
    if (failure != 0) {
        delegate_->productsRequestFailed("the store could not be reached", failure);
        return;
    }
    delegate_->productsReceived(found);
}

void Billing::failNextLookups(int count, int32_t code) {
    std::lock_guard<std::mutex> lock(setup().mutex);
    setup().failingLookups = count > 0 ? count : 0;
    setup().lookupFailure = code != 0 ? code : 1;
}

int Billing::lookupsAsked() {
    std::lock_guard<std::mutex> lock(setup().mutex);
    return setup().lookups;
}

void Billing::purchase(const std::string& productId) {
    int32_t failure = 0;
    bool cancelled = false;
    bool deferred = false;
    bool offered = false;
    bool noticed = false;
    int32_t notice = 0;
    {
        std::lock_guard<std::mutex> lock(setup().mutex);
        failure = setup().nextFailure;
        cancelled = setup().nextCancelled;
        deferred = setup().nextDeferred;
        setup().nextFailure = 0;
        setup().nextCancelled = false;
        setup().nextDeferred = false;
        noticed = setup().nextNoticed && !cancelled && !deferred && failure == 0;
        notice = setup().nextNotice;
        if (noticed) {
            setup().nextNoticed = false;
        }
        offered = std::any_of(setup().offers.begin(), setup().offers.end(),
                              [&](const StoreProduct& p) { return p.id == productId; });
    }
    if (cancelled) {
        delegate_->purchaseCancelled();
        return;
    }
    if (failure == 0 && !offered) {
        failure = kUnknownProduct;
    }
    if (failure != 0) {
        delegate_->purchaseFailed(failure);
        return;
    }
    if (deferred) {
        deferred_.push_back(Deferred{productId, now()});
        delegate_->purchaseDeferred(productId, false);
        return;
    }
    StorePurchase done;
    done.productId = productId;
    done.transactionId = "local-" + std::to_string(++transactions_);
    done.receipt = "local-receipt-" + std::to_string(transactions_);
    open_.push_back(done);
    receipt_ = done.receipt;
    delegate_->purchaseFinished(done);
    if (noticed) {
        delegate_->purchaseNotice(productId, notice);
    }
}

bool Billing::finishTransaction(const std::string& transactionId) {
    const auto it = std::find_if(open_.begin(), open_.end(),
                                 [&](const StorePurchase& p) { return p.transactionId == transactionId; });
    if (it == open_.end()) {
        return false;
    }
    open_.erase(it);
    return true;
}

int64_t Billing::now() const {
    if (clock_) {
        return clock_();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Billing::updateDeferred() {
    if (deferredExpiry_ <= 0 || deferred_.empty()) {
        return;
    }
    const int64_t at = now();
    std::vector<std::string> expired;
    for (auto it = deferred_.begin(); it != deferred_.end();) {
        if (at - it->since >= deferredExpiry_) {
            expired.push_back(it->productId);
            it = deferred_.erase(it);
        } else {
            ++it;
        }
    }
    for (const std::string& productId : expired) {
        delegate_->purchaseDeferred(productId, true);
    }
}

void Billing::deferNextPurchase() {
    std::lock_guard<std::mutex> lock(setup().mutex);
    setup().nextDeferred = true;
}

void Billing::checkQueue() {
    const std::vector<StorePurchase> open = open_;
    for (const StorePurchase& purchase : open) {
        delegate_->purchaseFinished(purchase);
    }
}

BillingProduct Billing::getProduct(const std::string& productId) const {
    const auto it =
        std::find_if(answer_.begin(), answer_.end(), [&](const StoreProduct& p) { return p.id == productId; });
    return it != answer_.end() ? makeBillingProduct(*it) : BillingProduct();
}

void Billing::setApplicationUsername(int32_t high, int32_t low) {
    const int64_t id = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 |
                                            static_cast<uint32_t>(low));
    applicationUsername_ = md5Hex(std::to_string(id));
}

void Billing::requestReceipt() {
    if (!receipt_.empty()) {
        delegate_->receiptAvailable(std::vector<uint8_t>(receipt_.begin(), receipt_.end()));
        return;
    }
    ++receiptRefreshes_;
    debugLog("store: no receipt on the device, and the store has none to refresh it with");
}

void Billing::offer(const StoreProduct& product) {
    std::lock_guard<std::mutex> lock(setup().mutex);
    setup().offers.push_back(product);
}

void Billing::clearOffers() {
    std::lock_guard<std::mutex> lock(setup().mutex);
    setup().offers.clear();
    setup().nextFailure = 0;
    setup().nextCancelled = false;
    setup().nextDeferred = false;
    setup().nextNoticed = false;
    setup().failingLookups = 0;
}

void Billing::setPaymentsEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(setup().mutex);
    setup().paymentsEnabled = enabled;
}

void Billing::failNextPurchase(int32_t code) {
    std::lock_guard<std::mutex> lock(setup().mutex);
    setup().nextFailure = code;
}

void Billing::noticeNextPurchase(int32_t value) {
    std::lock_guard<std::mutex> lock(setup().mutex);
    setup().nextNoticed = true;
    setup().nextNotice = value;
}

void Billing::cancelNextPurchase() {
    std::lock_guard<std::mutex> lock(setup().mutex);
    setup().nextCancelled = true;
}

} // namespace ql
