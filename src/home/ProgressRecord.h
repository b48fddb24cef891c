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
    // kRowShort for the row and amount with the caller's two values (row() and detail() while it runs).
    void notifyRowShort(const GameData* row, int32_t amount, int32_t a, int32_t b);
    // The text of the kText notification and the row of the kRowAdded or kRowChanged notification being
    // delivered (empty /
    // null outside them).
    const String& text() const { return text_; }
    const GameData* row() const { return row_; }
    int32_t detail() const { return detail_; }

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
    int32_t detail_ = 0;
};

} // namespace ql
