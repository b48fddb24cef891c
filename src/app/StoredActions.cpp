/*
 * Replays actions kept in two keychain entries, step by step as replayStoredActions is called. The
 * texts go out whole as one report in the title mode, while the offer queue gives up one head
 * value per call as a home command. Apart from an entry over the size cap, stored content is
 * removed only after it was accepted, so a failed send or a refusing home leaves it for the next
 * call. The done flags in the caller's state end the keychain reads once an entry is used up.
 */
#include "app/StoredActions.h"

#include <limits>
#include <memory>

#include "app/HomeMode.h"
#include "app/PurchaseManager.h"
#include "core/Log.h"
#include "data/KeychainFlags.h"
#include "home/HomeCommands.h"

namespace ql {

namespace {

// The stored text of an entry as bytes; false when there is none, or when it is over the cap (then the
// entry is deleted with a warning).
bool readStoredEntry(const char* name, std::string& out) {
    if (!keychainEntryExists(String(name))) {
        return false;
    }
    const String text = readKeychainEntry(String(name));
    if (static_cast<size_t>(text.length()) > stored_actions::kMaxStoredBytes) {
        warningLog(String::format("stored actions: the entry %s holds %d bytes (at most %zu): dropped", name,
                                  text.length(), stored_actions::kMaxStoredBytes)
                       .c_str());
        deleteKeychainEntry(String(name));
        return false;
    }
    out.assign(text.c_str(), static_cast<size_t>(text.length()));
    return true;
}

void replayStoredTexts(StoredActionReplayState& state, bool inTitleMode) {
    if (state.textsDone || !inTitleMode) {
        return;
    }
    const String name(stored_actions::kTextsEntry);
    std::string texts;
    // False also covers an entry just dropped for its size; either way nothing is left to send in
    // this run.
    if (!readStoredEntry(stored_actions::kTextsEntry, texts)) {
        state.textsDone = true;
        return;
    }
    // An empty entry counts as no report but is still deleted below.
    if (!texts.empty()) {
        if (!sendOutcomeTexts(texts)) {
            return; // no connection after all: kept for the next frame
        }
        ++state.textReports;
        debugLog(String::format("stored actions: %zu bytes of stored texts reported", texts.size()));
    }
    deleteKeychainEntry(name);
    state.textsDone = true;
}

void replayStoredOfferQueue(StoredActionReplayState& state, HomeMode* home) {
    if (home == nullptr || state.queueDone) {
        return;
    }
    const String name(stored_actions::kOfferQueueEntry);
    std::string queue;
    if (!readStoredEntry(stored_actions::kOfferQueueEntry, queue)) {
        state.queueDone = true;
        return;
    }
    StoredQueueHead head = splitStoredQueue(queue);
    auto command = std::make_unique<ClearOfferBuyableCommand>();
    command->setInt(0, 0);
    command->setInt(1, head.value);
    // The entry is untouched until the home accepts. After a refusal the next call reads the same
    // head and builds the command again.
    if (!home->addCommand(std::move(command))) {
        return; // the home is not ready yet: the queue stays as it is
    }
    ++state.commandsQueued;
    debugLog(String::format("stored actions: offer %d queued from the stored queue", head.value));
    // For "7;8;9" this call queues 7 and writes back "8;9"; two accepted calls later "9" stands
    // alone, the rest is empty and the entry goes.
    if (head.rest.empty()) {
        deleteKeychainEntry(name);
        state.queueDone = true;
    } else {
        writeKeychainEntry(name, String(head.rest.c_str(), static_cast<int>(head.rest.size())));
    }
}

} // namespace

int32_t parseLenientInt(std::string_view text) {
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) {
        at = 1;
    }
    // Accumulated as a negative number, whose range holds INT32_MIN.
    constexpr int64_t kLeast = std::numeric_limits<int32_t>::min();
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Clamping after each digit keeps value within the int32 range before the next
        // multiplication, so a digit run of any length cannot overflow the int64.
        value = value * 10 - (text[at] - '0');
        if (value < kLeast) {
            value = kLeast;
        }
    }
    if (negative) {
        return static_cast<int32_t>(value);
    }
    // For "2147483648" value is -2147483648, whose negation does not fit, so the result is
    // 2147483647. With a leading '-' the same digits have already returned unchanged above.
    return value < -static_cast<int64_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                             : static_cast<int32_t>(-value);
}

StoredQueueHead splitStoredQueue(std::string_view text) {
    StoredQueueHead head;
    const size_t at = text.find(';');
    // Without a ';' the position is npos and substr takes the whole text, which makes it the last
    // value with an empty rest.
    head.value = parseLenientInt(text.substr(0, at));
    if (at != std::string_view::npos) {
        head.rest.assign(text.substr(at + 1));
    }
    return head;
}

void replayStoredActions(StoredActionReplayState& state, bool inTitleMode, HomeMode* home) {
    replayStoredTexts(state, inTitleMode);
    replayStoredOfferQueue(state, home);
}

// The cap is not applied here: a text over kMaxStoredBytes is stored and then dropped when a
// replay first reads it.
void seedStoredActions(const std::string& texts, const std::string& offerQueue) {
    if (!texts.empty()) {
        writeKeychainEntry(String(stored_actions::kTextsEntry), String(texts.c_str(), static_cast<int>(texts.size())));
    }
    if (!offerQueue.empty()) {
        writeKeychainEntry(String(stored_actions::kOfferQueueEntry),
                           String(offerQueue.c_str(), static_cast<int>(offerQueue.size())));
    }
}

} // namespace ql
