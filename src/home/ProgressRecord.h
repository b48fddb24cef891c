#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/String.h"

// The home logic's progress record: the screens subscribe to it and the commands tell it what they changed
// in the progress (a kind of change with up to two values). Each kind keeps a count of the notifications it
// has received, so that a screen built later can see whether anything happened since it last looked.
// Main thread only.

namespace ql {

class GameData;
struct RewardEntry;

enum class ProgressChange : int32_t {
    kMissionsMarked,   // a = 1 when a mission of the new record carried its premium-only marker
    kMissionsChanged,  // the missions record was replaced
    kTrackAdvanced,    // a = track number, b = points gained (0 when nothing moved)
    kValue4Changed,    // a = the character's GlobalId, b = the amount added to its list 4 (the plain change
                       // of that delivery, with its details)
    kChanged,          // something in the progress or the player changed (no values)
    kText,             // a text line for the screens (text())
    kRowAdded,         // a row joined the progress's excluded-row set: a = its GlobalId, row() the row
    kCachedRowCount,   // the cached resource row's count may have changed: a = 0 (no row), b = 1
    kRowChanged,       // a character the player holds changed (an item of it granted): a = its GlobalId,
                       // row() the row
    kCommandApplied,   // a command changed the progress or the player: a = its type id, b = the value it names
                       // (a track number, a new value, an index; 0 when none), row() the row it names
    kNameSet,          // the player's name was set: a = 1 at the first naming
    kOffersReplaced,   // the offer list was replaced
    kOfferState,       // an offer was opened (a = 1) or made buyable or no longer buyable (a = 0)
    kRecordReplaced,   // the progress's counter record was replaced
    kConversion,       // a resource was converted into the tracked resource: a = the amount gained, b = 0 for a
                       // conversion command, 1 for the selections' points
    kCostEntries,      // the cost entries have a new target
    kFlag25,           // progress flag 25 set: a = its value
    kSlots,            // the slot rows or the chosen items changed
    kCollection,       // a collection reward was claimed: a = the row's GlobalId, b = the value; row() the row
    kLastRow,          // the last row was set: a = its GlobalId, row() the row
    kCombinedList,     // an entry of the combined reward list was chosen
    kRowRecorded,      // a command changed a character: a = its GlobalId, b = the item's GlobalId (0 for
                       // none; an item unlock tells it twice, before and after the item is selected)
    kTierKept,         // a claimed tier's reward was applied at once: a = the kind, b = the tier's index,
                       // reward() the reward
    kClaimCounter,     // a claimed tier's reward of type 38 or 39 went to its counter: a = the type, b = the
                       // amount, target() the claiming caller's record (null when it named none)
    kLevelReached,     // a level-up made the first owned character reach a level: a = 0 for the selection
                       // level, 5 or 4 for the unlock levels of those item params
    kRowShort,         // the player lacks an amount of a row: a = the amount, b and detail() the caller's two
                       // values, row() the row
    kPremiumShort,     // the premium balance falls short: a = the amount, b = the caller's report value
    kCount
};

class HomeProgressRecord {
public:
    using Callback = std::function<void(ProgressChange change, int32_t a, int32_t b)>;

    // Appends a callback under an owner (any address that identifies the subscriber).
    void add(const void* owner, Callback callback);
    // Drops every callback of the owner; safe from inside a callback.
    void removeOwner(const void* owner);
    // Counts the change, then calls every callback in the order of adding. A callback added or removed
    // during the call takes effect from the next notification.
    void notify(ProgressChange change, int32_t a = 0, int32_t b = 0);
    // kText with the line: callbacks read it through text() while they run.
    void notifyText(const String& line);
    // kRowAdded for the row: callbacks read it through row() while they run.
    void notifyRowAdded(const GameData* row);
    // kRowChanged for the row, read the same way through row().
    void notifyRowChanged(const GameData* row);
    // kCommandApplied for a command's type id and value; callbacks read the row through row() while they run.
    void notifyCommand(int32_t type, int32_t value = 0, const GameData* row = nullptr);
    // A change of the kind that names a row (kCollection, kLastRow): a = the row's GlobalId (0 for none).
    void notifyRow(ProgressChange change, const GameData* row, int32_t b = 0);
    // kTierKept for (kind, reward, tier index): callbacks read the reward through reward() while they run.
    void notifyTierKept(int32_t kind, const RewardEntry* reward, int32_t tier);
    // kClaimCounter for (type, amount) with the claim's target: callbacks read it through target().
    void notifyClaimCounter(int32_t type, int32_t amount, void* target);
    // kRowShort for the row and amount with the caller's two values (row() and detail() while it runs).
    void notifyRowShort(const GameData* row, int32_t amount, int32_t a, int32_t b);
    // The text of the kText notification and the row of the notification being delivered (empty / null
    // outside them).
    const String& text() const { return text_; }
    const GameData* row() const { return row_; }
    int32_t detail() const { return detail_; }
    const RewardEntry* reward() const { return reward_; }
    void* target() const { return target_; }

    // Notifications of a kind received so far (saturating).
    int32_t count(ProgressChange change) const;
    size_t listenerCount() const { return entries_.size(); }

private:
    struct Entry {
        const void* owner;
        Callback callback;
    };
    std::vector<Entry> entries_;
    std::array<int32_t, static_cast<size_t>(ProgressChange::kCount)> counts_{};
    String text_;
    const GameData* row_ = nullptr;
    const RewardEntry* reward_ = nullptr;
    void* target_ = nullptr;
    int32_t detail_ = 0;
};

} // namespace ql
