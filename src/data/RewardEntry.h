#pragma once

#include <cstdint>

#include "core/Array.h"

// One reward: a reward type, a value, an optional data row and an extra number whose meaning depends on
// the type (for some types the row index of a row of another table). The rows of table 39 build them from
// their reward cells; the player model, the popups and the data checker read them.
//
// RewardEntryList owns its entries. Not thread-safe.

namespace ql {

class GameData;

struct RewardEntry {
    RewardEntry() = default;
    RewardEntry(int32_t type, int32_t value, GameData* row, int32_t extra)
        : type(type), value(value), row(row), extra(extra) {}

    int32_t type = 0;
    int32_t value = 0;
    GameData* row = nullptr; // not owned
    int32_t extra = 0;
};

class RewardEntryList {
public:
    RewardEntryList() = default;
    virtual ~RewardEntryList() { clear(); }
    RewardEntryList(const RewardEntryList&) = delete;
    RewardEntryList& operator=(const RewardEntryList&) = delete;

    // Takes over the entry (a null entry is ignored).
    void add(RewardEntry* entry) {
        if (entry != nullptr) {
            entries_.add(entry);
        }
    }
    // Deletes every entry.
    virtual void clear() {
        for (int i = 0; i < entries_.count(); ++i) {
            delete entries_[i];
        }
        entries_.clear();
    }

    int count() const { return entries_.count(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    // Entry i; null outside the list.
    RewardEntry* at(int i) const { return i >= 0 && i < entries_.count() ? entries_.data()[i] : nullptr; }
    const Array<RewardEntry*>& entries() const { return entries_; }

private:
    Array<RewardEntry*> entries_;
};

} // namespace ql
