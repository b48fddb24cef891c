/*
 * Tracks one change of two texts from sending to its end. request() fills the pending pair, and
 * onAnswer() or onLoginText() ends the wait through apply() or discard(), after which the pending
 * texts are empty and a new request may go out.
 */
#include "app/PendingChangeRequest.h"

#include <memory>

#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {

namespace {

std::unique_ptr<PendingChangeRequest>& changeHolder() {
    static std::unique_ptr<PendingChangeRequest> instance;
    return instance;
}

} // namespace

bool PendingChangeRequest::request(const String& first, const String& second, bool flag) {
    if (pending_) {
        return false;
    }
    if (!sendCatalogueMessage(kRequestType, [&](FieldRecord& fields) {
            fields.setNumber("flag", flag ? 1 : 0);
            fields.setText("text1", first);
            fields.setText("text2", second);
        })) {
        return false;
    }
    // Stored only after the send worked, so a failed one leaves nothing waiting and may be tried
    // again.
    pendingFirst = first;
    pendingSecond = second;
    pending_ = true;
    return true;
}

void PendingChangeRequest::apply() {
    currentFirst = pendingFirst;
    currentSecond = pendingSecond;
    discard();
}

void PendingChangeRequest::discard() {
    pendingFirst = String();
    pendingSecond = String();
    pending_ = false;
}

void PendingChangeRequest::onAnswer(int32_t code) {
    if (code == 0) {
        // Without a waiting change the pending texts are empty, and applying them would blank the
        // current ones.
        if (pending_) {
            apply();
        }
        return;
    }
    if (code >= 1 && code <= 3) {
        debugLog(String::format("change request refused (code %d)", code).c_str());
        ++refusals;
        discard();
        return;
    }
    debugLog(String::format("change request: unknown answer %d", code).c_str());
}

void PendingChangeRequest::onLoginText(const String& text) {
    // pending_ is tested first because an empty text would equal an empty pendingFirst.
    if (pending_ && text == pendingFirst) {
        apply(); // the change was made before the connection went
        return;
    }
    // The server's text is the current one; a change it does not name is no longer waited for.
    currentFirst = text;
    // currentSecond keeps its value, as the log-in names the first text alone.
    discard();
}

PendingChangeRequest* getPendingChangeRequest() { return changeHolder().get(); }

PendingChangeRequest& createPendingChangeRequest() {
    if (!changeHolder()) {
        changeHolder() = std::make_unique<PendingChangeRequest>();
    }
    return *changeHolder();
}

void destroyPendingChangeRequest() { changeHolder().reset(); }

} // namespace ql
