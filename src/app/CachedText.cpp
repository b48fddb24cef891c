/*
 * Drops a stale text before asking for a new one, so none is left behind when no message can be
 * made.
 */
#include "app/CachedText.h"

#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {

bool CachedText::request(int32_t type, int64_t now, int32_t value) {
    if (!isStale(now)) {
        return false;
    }
    text_.reset();
    MessageManager* messages = MessageManager::global();
    auto message = messages != nullptr ? makeCatalogueMessage(type) : nullptr;
    if (message == nullptr) {
        return false;
    }
    waiting_ = true;
    waitingValue_ = value;
    return messages->sendMessage(MessagePtr(message.release()));
}

void CachedText::fill(const String* text, int64_t now, int64_t duration) {
    if (text != nullptr) {
        text_ = *text;
    } else {
        text_.reset();
    }
    // With now 100 and duration 60 the text is fresh through 159 and stale from 160.
    expiresAt_ = now + duration;
    waiting_ = false;
}

} // namespace ql
