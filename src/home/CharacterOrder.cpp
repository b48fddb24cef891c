/*
 * Ranks characters by values read from their base entry in table 23 and from the player's state.
 * The class and order-column getters feed small comparisons, chained so that a tie in score, level
 * or points falls through to class and then to order column. Row sorting looks its values up while
 * it runs; card sorting reads the numbers stored when the card was made, except in the level mode,
 * which asks the state again. Both sorts are stable, so entries that tie throughout keep their
 * incoming order.
 */
#include "home/CharacterOrder.h"

#include <algorithm>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"

namespace ql {

int32_t getItemClass(const GameData* character) {
    const Table23Data* base = character != nullptr ? findBaseTable23Row(character) : nullptr;
    if (base == nullptr) {
        return -1;
    }
    // A non-zero Int3 hides the keyword: Int3 = 12 with keyword index 4 gives 6, not 4.
    // characterTrackValue therefore reads the keyword index itself.
    return base->getInt3() != 0 ? 6 : base->getKeyword1Index();
}

int32_t getOrderColumn(const GameData* character) {
    const Table23Data* base = character != nullptr ? findBaseTable23Row(character) : nullptr;
    return base != nullptr ? base->getInt2() : 0;
}

const GameData* visibleBaseCharacter(const Table23Data& entry) {
    if (entry.getKind() != 0) {
        return nullptr;
    }
    const CharacterData* character = entry.getReferencedRow().get();
    return character != nullptr && !character->getFlag2() ? character : nullptr;
}

void collectBaseRows(std::vector<const GameData*>& out, const PlayerState* state, bool wantMissing) {
    const DataTable* table = DataTables::getTable(23);
    // Without the table the loop never starts. Rows are only appended, so what out already holds
    // stays in front.
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* entry = dynamic_cast<const Table23Data*>(table->rowAt(i));
        const GameData* character = entry != nullptr ? visibleBaseCharacter(*entry) : nullptr;
        if (character == nullptr) {
            continue;
        }
        const int32_t count = state != nullptr ? state->getCount(entry) : 0;
        // The two tests are complements: for one state, a visible entry lands in exactly one of
        // the two lists. The count is looked up by the table-23 entry, not by the character that
        // is pushed.
        if (wantMissing ? count < 1 : count > 0) {
            out.push_back(character);
        }
    }
}

int32_t characterTrackValue(const GameData* character, int32_t trackNumber) {
    const Table23Data* base = character != nullptr ? findBaseTable23Row(character) : nullptr;
    if (base == nullptr) {
        return -1;
    }
    const int32_t itemClass = base->getKeyword1Index();
    const int32_t t = base->getInt3();
    if (t == 0) {
        return itemClass;
    }
    // With class 3 and Int3 = 10: track 10 gives max(3, 4) = 4, track 9 gives 5, track 8 gives 6,
    // cut to 5, and track 12 gives max(3, 2) = 3. The sum is taken in 64 bits so that extreme
    // track numbers cannot overflow before the clamp.
    const int64_t value = std::max<int64_t>(itemClass, int64_t{t} - trackNumber + 4);
    return static_cast<int32_t>(std::clamp<int64_t>(value, 3, 5));
}

bool hasRowOfClass(const std::vector<const GameData*>& rows, int32_t itemClass) {
    return std::any_of(rows.begin(), rows.end(), [&](const GameData* row) { return getItemClass(row) == itemClass; });
}

bool compareByOrderColumn(const GameData* a, const GameData* b) {
    return getOrderColumn(a) < getOrderColumn(b);
}

bool compareByRarity(const GameData* a, const GameData* b) {
    const int32_t ca = getItemClass(a);
    const int32_t cb = getItemClass(b);
    // A character without a base entry has class -1 and so comes first here, but last in the
    // descending form.
    return ca != cb ? ca < cb : compareByOrderColumn(a, b);
}

bool compareByRarityDescending(const GameData* a, const GameData* b) {
    const int32_t ca = getItemClass(a);
    const int32_t cb = getItemClass(b);
    // Only the class is reversed; within one class the order column still ascends.
    return ca != cb ? ca > cb : compareByOrderColumn(a, b);
}

bool compareByValueDescending(const GameData* a, const GameData* b, int32_t valueA, int32_t valueB) {
    return valueA != valueB ? valueA > valueB : compareByRarity(a, b);
}

int32_t pointsToNextTier(const PlayerState& state, const IndexedValueTable& tiers, const GameData* character) {
    const int32_t score = state.getCharacterScore(character);
    const int32_t best = state.getListValue(2, character);
    const TierRow* next = tiers.nextTierAfter(1, 0, score, best);
    if (next == nullptr) {
        // Past the last tier the score stands in for the distance, so in the next-tier mode a
        // finished character with score 900 sorts behind one that lacks 150 points.
        return score;
    }
    const int64_t left = int64_t{next->threshold} - score;
    return static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX));
}

namespace {

int32_t globalIdOf(const GameData* row) {
    // The 0 lets the newest-first mode compare a null row without dereferencing it; it falls
    // behind every positive id.
    return row != nullptr ? row->getGlobalId() : 0;
}

// The row form of mode 4: level, then list-4 value, both descending, then rarity.
bool levelBefore(const PlayerState& state, const GameData* a, const GameData* b) {
    const int32_t la = state.getLevel(a);
    const int32_t lb = state.getLevel(b);
    if (la != lb) {
        return la > lb;
    }
    return compareByValueDescending(a, b, state.getValue4(a), state.getValue4(b));
}

} // namespace

void sortRowsByMode(std::vector<const GameData*>& rows, CharacterSortMode mode, const PlayerState& state,
                    const IndexedValueTable& tiers) {
    // Each comparison passed in must be strict, answering false for equal rows, or
    // std::stable_sort has undefined behaviour. The state must not change while the sort runs,
    // since most modes read it again at every comparison.
    auto sortBy = [&](auto before) { std::stable_sort(rows.begin(), rows.end(), before); };
    switch (mode) {
    case CharacterSortMode::kClass:
        sortBy([](const GameData* a, const GameData* b) { return compareByRarity(a, b); });
        break;
    case CharacterSortMode::kScoreDown:
        sortBy([&](const GameData* a, const GameData* b) {
            return compareByValueDescending(a, b, state.getCharacterScore(a), state.getCharacterScore(b));
        });
        break;
    case CharacterSortMode::kScoreUp:
        sortBy([&](const GameData* a, const GameData* b) {
            const int32_t sa = state.getCharacterScore(a);
            const int32_t sb = state.getCharacterScore(b);
            return sa != sb ? sa < sb : compareByRarity(a, b);
        });
        break;
    case CharacterSortMode::kNextTier:
        sortBy([&](const GameData* a, const GameData* b) {
            const int32_t pa = pointsToNextTier(state, tiers, a);
            const int32_t pb = pointsToNextTier(state, tiers, b);
            return pa != pb ? pa < pb : compareByRarity(a, b);
        });
        break;
    case CharacterSortMode::kLevelDown:
        sortBy([&](const GameData* a, const GameData* b) { return levelBefore(state, a, b); });
        break;
    case CharacterSortMode::kClassDown:
        sortBy([](const GameData* a, const GameData* b) { return compareByRarityDescending(a, b); });
        break;
    case CharacterSortMode::kNewest:
        sortBy([](const GameData* a, const GameData* b) { return globalIdOf(a) > globalIdOf(b); });
        break;
    }
}

CharacterCard makeCharacterCard(const PlayerState& state, const IndexedValueTable& tiers, const GameData* character,
                                int32_t newCount) {
    // The card is a snapshot: a later change of score or level in the state does not reach it, so
    // cards have to be rebuilt before sorting by fresh values.
    CharacterCard card;
    card.character = character;
    card.score = state.getCharacterScore(character);
    card.level = state.getLevel(character);
    card.pointsToNext = pointsToNextTier(state, tiers, character);
    card.newCount = newCount;
    return card;
}

void sortCardsByMode(std::vector<CharacterCard>& cards, CharacterSortMode mode, bool newFirst, const PlayerState& state) {
    auto before = [&](const CharacterCard& a, const CharacterCard& b) {
        switch (mode) {
        case CharacterSortMode::kClass: return compareByRarity(a.character, b.character);
        case CharacterSortMode::kScoreDown: return compareByValueDescending(a.character, b.character, a.score, b.score);
        case CharacterSortMode::kScoreUp:
            return a.score != b.score ? a.score < b.score : compareByRarity(a.character, b.character);
        case CharacterSortMode::kNextTier:
            return a.pointsToNext != b.pointsToNext ? a.pointsToNext < b.pointsToNext
                                                    : compareByRarity(a.character, b.character);
        case CharacterSortMode::kLevelDown: return levelBefore(state, a.character, b.character);
        case CharacterSortMode::kClassDown: return compareByRarityDescending(a.character, b.character);
        case CharacterSortMode::kNewest: return globalIdOf(a.character) > globalIdOf(b.character);
        }
        // Reached only for a mode outside the enum; all cards then count as equal and keep their
        // order.
        return false;
    };
    if (!newFirst) {
        std::stable_sort(cards.begin(), cards.end(), before);
        return;
    }
    // New cards are ordered by their count alone, and the mode applies only to the rest. Counts 0,
    // 2, 0, 5, 2 become 5, 2, 2, followed by the two zero cards in mode order. The partition must
    // be stable, as new cards with equal counts keep their incoming order.
    auto firstOld = std::stable_partition(cards.begin(), cards.end(),
                                          [](const CharacterCard& card) { return card.newCount > 0; });
    std::stable_sort(cards.begin(), firstOld,
                     [](const CharacterCard& a, const CharacterCard& b) { return a.newCount > b.newCount; });
    std::stable_sort(firstOld, cards.end(), before);
}

} // namespace ql
