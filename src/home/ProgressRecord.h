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
    kPointsConverted,  // the selections' points turned into the tracked resource: a = the amount, b = 1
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
    // The text of the kText notification and the row of the kRowAdded notification being delivered (empty /
    // null outside them).
    const String& text() const { return text_; }
    const GameData* row() const { return row_; }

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
};

} // namespace ql
