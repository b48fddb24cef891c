#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Actions the device stored for the next run, replayed once the game can carry them out. Two keychain
// entries (named entries of data/KeychainFlags.h) hold them:
// - the stored texts: texts joined by ';', sent once per run to the server as one text report (10160),
//   split into at most 11 texts (the last keeps the rest, separators included), then deleted;
// - the stored offer queue: "V;REST", one offer id V per call becomes a ClearOfferBuyableCommand (531) of
//   the home; the rest is written back, and once it is empty the entry is deleted.
// Both texts are capped (kMaxStoredBytes): a longer stored text is dropped whole with a warning. Values
// are read leniently (an optional '-', then the digits up to the first other character) and saturate at
// the int32 range instead of overflowing. Main thread only.

namespace ql {

class HomeMode;

namespace stored_actions {
inline constexpr const char kTextsEntry[] = "stored_actions.texts";
inline constexpr const char kOfferQueueEntry[] = "stored_actions.offer_queue";
inline constexpr size_t kMaxStoredBytes = 4096;
} // namespace stored_actions

// The head of a stored queue: the value before the first ';' and what follows it (empty without one).
struct StoredQueueHead {
    int32_t value = 0;
    std::string rest;
};
// "-12x" gives -12, "x" and "" give 0, digits past the int32 range give INT32_MAX (INT32_MIN with '-').
int32_t parseLenientInt(std::string_view text);
StoredQueueHead splitStoredQueue(std::string_view text);

struct StoredActionReplayState {
    bool textsDone = false; // the stored texts were handled this run (sent, empty or dropped)
    bool queueDone = false; // the offer queue is empty (or was dropped)
    int32_t textReports = 0;
    int32_t commandsQueued = 0;
};

// One replay step, every frame. The texts go while the title mode is the current mode (`inTitleMode`);
// in any other mode they stay stored. The queue runs while `home` (the current home mode) is given: one
// command per call, kept in the entry until the home accepts it.
void replayStoredActions(StoredActionReplayState& state, bool inTitleMode, HomeMode* home);

// Stores both entries (a test option of the client): an empty text leaves its entry alone.
void seedStoredActions(const std::string& texts, const std::string& offerQueue);

} // namespace ql
