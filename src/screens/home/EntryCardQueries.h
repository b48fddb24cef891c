#pragma once

#include <cstdint>
#include <functional>
#include <span>

// What the home screen and its entry lists ask of the entry behind an entry card: its kind, id and count,
// whether it still has steps to take, the card's category and sort order, and two scans over a list of
// cards. A card without an entry answers -1 for its kind, id and count. Main thread only.

namespace ql {

class ProfileEntry;

// The facts of a card's entry the queries read; `present` false: the card shows no entry.
struct EntryCardFacts {
    bool present = false;
    int32_t kind = -1;
    int32_t id = -1;
    int32_t count = -1;
    int32_t pending = 0; // the entry's fourth value
    int32_t step = 0;    // the stage it has reached
};

// The facts of a model entry (null: none). A model entry is keyed by its kind, so its id is its kind.
EntryCardFacts entryCardFacts(const ProfileEntry* entry);

// The home context's lock test for an entry kind (empty: nothing is locked).
using EntryKindLocked = std::function<bool(int32_t kind)>;

// The entry has a pending value above 0 and has not gone past its first step (step below 2).
bool entryHasPendingSteps(const EntryCardFacts& entry);
// The card's category by entry kind k: 0 for 7, 18 and 20 to 29; 4 for 12 and 13; 5 for 9; 2 for 16 and 17;
// 14 and 15: 6 when locked, 3 when the count is below 1, else 6; 1 for every other kind (and no entry).
int32_t entryCardCategory(const EntryCardFacts& entry, const EntryKindLocked& locked);
// The place of a kind in the entry lists' order (smaller first).
int32_t entryKindSortOrder(int32_t kind);
// Below 0 when a comes first (ascending sort order of the two kinds).
int32_t compareEntryCardsByKind(const EntryCardFacts& a, const EntryCardFacts& b);
// The cards with pending steps, a count of 0 or less and a kind that is -1 or not locked.
int32_t countEntryCardsNeedingAction(std::span<const EntryCardFacts> cards, const EntryKindLocked& locked);
// In list order: false at the first card without an entry; true at the first card whose count is 0 or less
// and whose kind is not locked; false after the last.
bool anyEntryCardExhausted(std::span<const EntryCardFacts> cards, const EntryKindLocked& locked);
// The index of the first card whose entry is of the kind; -1 when none.
int32_t findEntryCardOfKind(std::span<const EntryCardFacts> cards, int32_t kind);

} // namespace ql
