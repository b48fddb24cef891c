#include "port/store/Billing.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace ql {

namespace {

struct StoreSetup {
    std::mutex mutex;
    std::vector<StoreProduct> offers;
    bool paymentsEnabled = false;
    int32_t nextFailure = 0;
    bool nextCancelled = false;
    bool nextDeferred = false;
    int failingLookups = 0;
    int32_t lookupFailure = 0;
    int lookups = 0;
};

StoreSetup& setup() {
    static StoreSetup s;
    return s;
}

} // namespace

void StoreDelegate::productsReceived(const std::vector<StoreProduct>& products) {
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
    {
        std::lock_guard<std::mutex> lock(setup().mutex);
        failure = setup().nextFailure;
        cancelled = setup().nextCancelled;
        deferred = setup().nextDeferred;
        setup().nextFailure = 0;
        setup().nextCancelled = false;
        setup().nextDeferred = false;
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
    delegate_->purchaseFinished(done);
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

void Billing::cancelNextPurchase() {
    std::lock_guard<std::mutex> lock(setup().mutex);
    setup().nextCancelled = true;
}

} // namespace ql
