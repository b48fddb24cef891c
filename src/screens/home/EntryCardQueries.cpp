/*
 * Copies what the queries need from a model entry into a plain EntryCardFacts value and answers
 * from that value alone. Callers build the facts first with entryCardFacts, then pass them, with a
 * lock test where one is needed, to the functions that classify, order and scan cards. Nothing
 * here keeps state between calls.
 */
#include "screens/home/EntryCardQueries.h"

#include "home/HomeModel.h"

namespace ql {

namespace {

// Calling an empty std::function throws, so the emptiness test has to stay in front of the call.
bool isLocked(const EntryKindLocked& locked, int32_t kind) { return locked && locked(kind); }

} // namespace

EntryCardFacts entryCardFacts(const ProfileEntry* entry) {
    EntryCardFacts facts;
    if (entry == nullptr) {
        return facts;
    }
    facts.present = true;
    facts.kind = entry->getId();
    facts.id = entry->getId();
    facts.count = entry->count;
    // An entry with three values or fewer has no fourth one to read; it gets 0 and so counts as
    // having no pending steps.
    facts.pending = entry->values.size() > 3 ? entry->values[3] : 0;
    facts.step = entry->stage;
    return facts;
}

bool entryHasPendingSteps(const EntryCardFacts& entry) {
    return entry.present && entry.pending > 0 && entry.step < 2;
}

int32_t entryCardCategory(const EntryCardFacts& entry, const EntryKindLocked& locked) {
    const int32_t k = entry.present ? entry.kind : -1;
    if (k == 7 || k == 18 || (k >= 20 && k <= 29)) {
        return 0;
    }
    switch (k) {
    case 12:
    case 13:
        return 4;
    case 9:
        return 5;
    case 16:
    case 17:
        return 2;
    case 14:
    case 15:
        if (isLocked(locked, k)) {
            return 6;
        }
        // For an unlocked kind 14, a count of 0 gives 3 and a count of 1 gives 6.
        return entry.count < 1 ? 3 : 6;
    default:
        return 1;
    }
}

int32_t entryKindSortOrder(int32_t kind) {
    switch (kind) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 4:
        return 7;
    case 6:
        return 8;
    case 7:
        return 4;
    case 8:
    case 10:
        return 0;
    case 9:
        return 14;
    case 33:
        return 3;
    default:
        // Unlisted kinds sort by their own number and can tie with a listed one: 3 and 33 both
        // give 3, 9 and 14 both give 14. The comparison then returns 0 and sets no order between
        // them.
        return kind;
    }
}

int32_t compareEntryCardsByKind(const EntryCardFacts& a, const EntryCardFacts& b) {
    return entryKindSortOrder(a.kind) - entryKindSortOrder(b.kind);
}

int32_t countEntryCardsNeedingAction(std::span<const EntryCardFacts> cards, const EntryKindLocked& locked) {
    int32_t n = 0;
    for (const EntryCardFacts& card : cards) {
        if (entryHasPendingSteps(card) && card.count <= 0 && (card.kind == -1 || !isLocked(locked, card.kind))) {
            ++n;
        }
    }
    return n;
}

bool anyEntryCardExhausted(std::span<const EntryCardFacts> cards, const EntryKindLocked& locked) {
    for (const EntryCardFacts& card : cards) {
        if (!card.present) {
            return false;
        }
        if (card.count <= 0 && !isLocked(locked, card.kind)) {
            return true;
        }
    }
    return false;
}

int32_t findEntryCardOfKind(std::span<const EntryCardFacts> cards, int32_t kind) {
    for (size_t i = 0; i < cards.size(); ++i) {
        if (cards[i].present && cards[i].kind == kind) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

} // namespace ql
