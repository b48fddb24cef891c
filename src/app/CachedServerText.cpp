/*
 * Keeps a server text until it expires and limits how often it is asked for. A request marks its
 * holder as waiting, and takeCachedTextAnswer later routes the answer by message type to the same
 * holder, which ends the wait.
 */
#include "app/CachedServerText.h"

#include <chrono>

#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {

bool CachedServerText::requestIfStale(int64_t now) {
    if (waiting_ || isFresh(now)) {
        return false;
    }
    MessageManager* manager = MessageManager::global();
    auto message = manager != nullptr ? makeCatalogueMessage(requestType_) : nullptr;
    // A failed send leaves waiting_ false, so the next call can try again. Without a manager the
    // message is null, and the test stops before using it.
    if (message == nullptr || !manager->sendMessage(MessagePtr(message.release()))) {
        return false;
    }
    waiting_ = true;
    return true;
}

bool CachedServerText::onAnswer(int32_t code, const String* text, int64_t now) {
    waiting_ = false;
    // A refused answer keeps the old text and expiry.
    if (code != 1) {
        return false;
    }
    text_ = std::make_unique<String>(text != nullptr ? *text : String());
    // With now at 1000 and a duration of 3600 the expiry is 4600: fresh at 4599, stale at 4600.
    expiry_ = now + durationSeconds_;
    return true;
}

void CachedServerText::clear() {
    text_.reset();
    expiry_ = 0;
    waiting_ = false;
}

CachedServerText& socialCachedText() {
    static CachedServerText holder(cached_text::kSocialRequestType, cached_text::kSocialDurationSeconds);
    return holder;
}

CachedServerText& groupCachedText() {
    static CachedServerText holder(cached_text::kGroupRequestType, cached_text::kGroupDurationSeconds);
    return holder;
}

int64_t cachedTextNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool takeCachedTextAnswer(CatalogueMessage& message, int64_t now) {
    const int32_t type = message.messageType();
    if (type != cached_text::kSocialAnswerType && type != cached_text::kGroupAnswerType) {
        return false;
    }
    CachedServerText& holder = type == cached_text::kSocialAnswerType ? socialCachedText() : groupCachedText();
    // An absent text field becomes null, which onAnswer stores as an empty text that counts as
    // fresh.
    const FieldValue& text = message.fields().at("text");
    return holder.onAnswer(static_cast<int32_t>(message.fields().number("code")), text.present ? &text.text : nullptr,
                           now);
}

} // namespace ql
