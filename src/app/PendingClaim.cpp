/*
 * Carries one shop claim through two answers. start() sets the product, onClaimResult() stores the
 * token and sends both to the server, and onServerAnswer() either counts the delivery or passes
 * the token to completeClaim(). The state sits in one static ClaimGlobals, so the functions share
 * a single claim, the callbacks and the counters. The order of steps matters wherever the claim is
 * dropped, since dropping frees its token.
 */
#include "app/PendingClaim.h"

#include <memory>

#include "app/QLIDManager.h"
#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

// createHandler() and releaseHandler() change the flag and drop the claim; the callbacks and
// counters keep their values across both.
struct ClaimGlobals {
    std::unique_ptr<PendingClaim> pending;
    std::function<bool(const String&)> completer;
    std::function<void(const String&, const String&)> completion;
    int32_t requestsSent = 0;
    int32_t delivered = 0;
    bool handler = false;
};

ClaimGlobals& globals() {
    static ClaimGlobals g;
    return g;
}

bool matches(const PendingClaim* claim, const String& productId) {
    return claim != nullptr && claim->productId == productId;
}

} // namespace

void PendingClaim::createHandler() {
    globals().handler = true;
    globals().pending.reset();
}

void PendingClaim::releaseHandler() {
    globals().handler = false;
    globals().pending.reset();
}

bool PendingClaim::hasHandler() { return globals().handler; }

PendingClaim* PendingClaim::current() { return globals().pending.get(); }

PendingClaim& PendingClaim::start(const String& productId) {
    // A new object, so no token of an earlier claim carries over; a pointer got from current()
    // before this call is no longer valid.
    globals().pending = std::make_unique<PendingClaim>();
    globals().pending->productId = productId;
    return *globals().pending;
}

void PendingClaim::drop() { globals().pending.reset(); }

int32_t PendingClaim::requestsSent() { return globals().requestsSent; }
int32_t PendingClaim::delivered() { return globals().delivered; }

void PendingClaim::onClaimResult(const String& productId, const String& claimToken, const String& errorText) {
    PendingClaim* claim = current();
    // There is no return here: with an error text the drop below does nothing, and without one
    // matches() is false for null, so claim is not dereferenced.
    if (claim == nullptr) {
        reportError("PendingClaim: a claim result arrived while no claim is pending", false);
    }
    if (!errorText.isEmpty()) {
        debugLog(String::format("claim: the account service refused the claim: %s", errorText.c_str()).c_str());
        drop();
        return;
    }
    if (!matches(claim, productId)) {
        reportError("PendingClaim: the claim result names another product", false);
        drop();
        return;
    }
    // Stored before the send, because the server's answer brings a kind and a text but no token,
    // and onServerAnswer() reads it from here.
    claim->claimToken = claimToken;
    auto message = makeCatalogueMessage(kRequestType);
    MessageManager* manager = MessageManager::global();
    if (message != nullptr && manager != nullptr) {
        message->fields().setText("key", productId);
        message->fields().setText("value", claimToken);
        if (manager->sendMessage(std::move(message))) {
            // Counts messages accepted for sending; when none goes out the claim stays pending
            // with its token.
            ++globals().requestsSent;
        }
    }
}

void PendingClaim::onServerAnswer(int32_t kind, const String& text) {
    PendingClaim* claim = current();
    const bool match = matches(claim, text);
    if (kind == 0 || kind == 1) {
        if (!match) {
            reportError("PendingClaim: the server answered a claim that is not pending", false);
            reportError("PendingClaim: the pending claim is dropped", false);
            drop();
            return;
        }
        if (kind == 0) {
            drop();
            ++globals().delivered;
            if (PopupManager* popups = getPopupManager()) {
                popups->showFloatingText(String("Purchase received!"), PopupManager::kWhite, 0.0f);
            }
        } else {
            // The token is passed as a reference into the claim, so the claim must stay alive
            // until completeClaim() returns; kind 2 drops it only afterwards for the same reason.
            completeClaim(claim->claimToken); // the claim stays pending until the service is done
        }
        return;
    }
    if (kind == 2) {
        if (match) {
            completeClaim(claim->claimToken);
        }
        drop();
        return;
    }
    debugLog(String::format("claim: answer of unknown kind %d", kind).c_str());
}

void completeClaim(const String& token) {
    ClaimGlobals& g = globals();
    if (g.completer) {
        // A completer that refuses the token leads to the failure report below; the manager's
        // connection is not tried in that case.
        if (g.completer(token)) {
            return;
        }
    } else if (QLIDManager* service = getQLIDManager();
               service != nullptr && service->isServiceAvailable() && service->connection != nullptr) {
        // The account service of the running client completes it and reports through its own callback.
        service->connection->completeClaimShopItem(token);
        return;
    }
    // A set completion callback takes the failure in place of the manager.
    if (g.completion) {
        g.completion(token, String("The account service is not available."));
    } else if (QLIDManager* service = getQLIDManager()) {
        service->onCompleteClaimShopItemResult(token, String("The account service is not available.")); // the service's own completion callback sees the failure
    }
}

void setClaimCompleter(std::function<bool(const String&)> complete) { globals().completer = std::move(complete); }

void setClaimCompletion(std::function<void(const String&, const String&)> completion) {
    globals().completion = std::move(completion);
}

} // namespace ql
