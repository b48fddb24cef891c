// Stored-action texts over arbitrary bytes: the offer queue's heads always shrink the queue and agree with
// a wide reference reading clamped to int32, the stored texts split into at most 11 texts that join back
// into the input, the purchase outcome list read from them keeps an id added in front, and a stored text
// over the cap is dropped whole while one within it is kept.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/PurchaseManager.h"
#include "app/StoredActions.h"
#include "data/KeychainFlags.h"

namespace {

int32_t storedActionsReferenceValue(const std::string& text) {
    size_t at = text.empty() || text[0] != '-' ? 0 : 1;
    const bool negative = at == 1;
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = std::min(value * 10 + (text[at] - '0'), 1LL << 40);
    }
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    input = input.substr(0, input.find('\0')); // keychain texts end at a zero byte

    std::string queue = input;
    for (;;) {
        const ql::StoredQueueHead head = ql::splitStoredQueue(queue);
        if (head.value != storedActionsReferenceValue(queue.substr(0, queue.find(';'))) ||
            (!queue.empty() && head.rest.size() >= queue.size())) {
            std::abort();
        }
        if (head.rest.empty()) {
            break;
        }
        queue = head.rest;
    }

    const std::vector<ql::String> texts = ql::splitOutcomeList(input);
    std::string joined;
    for (const ql::String& text : texts) {
        joined += (joined.empty() && &text == &texts.front() ? "" : ";") + std::string(text.c_str(), text.length());
    }
    if (texts.empty() || texts.size() > 11 || joined != input) {
        std::abort();
    }

    // The purchase outcome list read from the same bytes: at most 11 texts; an id added in front of it
    // comes back first, as it was.
    if (ql::outcomeListTexts(input).size() > 11) {
        std::abort();
    }
    const std::string added = ql::addToOutcomeList(input, "a;b");
    const std::vector<ql::String> outcomes = ql::outcomeListTexts(added);
    if (outcomes.empty() || outcomes.size() > 11 || outcomes.front() != ql::String("a;b")) {
        std::abort();
    }

    // Through the keychain: no home and no connection, so only the cap decides what stays stored.
    const ql::String entry(ql::stored_actions::kTextsEntry);
    ql::deleteKeychainEntry(entry);
    ql::seedStoredActions(input, "");
    ql::StoredActionReplayState state;
    ql::replayStoredActions(state, true, nullptr);
    const bool kept = ql::keychainEntryExists(entry);
    if (!input.empty() && kept != (input.size() <= ql::stored_actions::kMaxStoredBytes)) {
        std::abort();
    }
    ql::deleteKeychainEntry(entry);
    return 0;
}
