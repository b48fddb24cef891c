#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/BattleRandom.h"

// Small shared operations of the battle: ordered entry lists, value lookups, percentage blends, the
// random picks on a caller's state word, vector angles, and the choice of a bot's character row.

namespace ql {

class CharacterObject;
class GameData;
class GameObject;

// Index of the largest (a, b) pair (a first, then b; the earlier entry wins a tie); -1 when empty.
int32_t indexOfLargestPair(const std::vector<std::pair<int32_t, int32_t>>& list);
// The entries from the largest pair to the smallest; the list ends empty.
std::vector<std::pair<int32_t, int32_t>> drainSortedByPair(std::vector<std::pair<int32_t, int32_t>>& list);
// -1 for v <= 0 or an empty array; the first element equal to v; else the first holding the largest value
// below v (-1 when none is below).
int32_t indexOfValueOrBelow(const std::vector<int32_t>& values, int32_t v);
// p x (1000 - permille) / 1000 + q x permille / 1000, with 0 read as 100; 100 when both are 100.
int32_t interpolatedPercent(int32_t p, int32_t q, int32_t permille);
bool isDashKind1(const CharacterObject& character);
bool isDashKindInSet(const CharacterObject& character);

// Takes every entry whose id equals id out of the list, keeping the order of the others (an entry is its own
// id when the list holds plain ids); the entries taken out are destroyed. Returns how many were taken out.
template <typename T>
size_t removeEntriesWithId(std::vector<T>& list, int32_t id) {
    const size_t before = list.size();
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        bool match = false;
        if constexpr (std::is_integral_v<T>) {
            match = list[i] == id;
        } else {
            match = list[i].id == id;
        }
        if (!match) {
            if (kept != i) {
                list[kept] = std::move(list[i]);
            }
            ++kept;
        }
    }
    list.resize(kept);
    return before - kept;
}

// The entry at next(state, count); null for an empty list (nothing drawn).
template <typename T>
T* pickRandomEntry(const std::vector<T*>& list, int32_t& state) {
    if (list.empty()) {
        return nullptr;
    }
    return list[static_cast<size_t>(BattleRandom::next(state, static_cast<int32_t>(list.size())))];
}

// Damage as a share of the target's health. Characters that are not on a player's side take max(minimum,
// level adjusted); others take percent of their base hit points (useBase) or of the base scaled by their
// share of health left, rounded in single precision, adjusted, and at least the adjusted level. Adjusted:
// + adjustUp %, then - adjustDown % of that. Clamped to 0 .. 10,000,000.
int32_t percentHealthDamage(int32_t percent, int32_t minimum, bool useBase, int32_t adjustUp, int32_t adjustDown,
                            int32_t level, const CharacterObject& target);

int32_t vectorAngle(int32_t x, int32_t y);
int32_t angleBetweenVectors(int32_t vx, int32_t vy, int32_t x, int32_t y);

// A table-16 row as the bot pick sees it.
struct BotRowCandidate {
    const GameData* row = nullptr;
    bool allowedForBots = true;
    bool hidden = false;
    int32_t unlockLevel = -1; // -1: none
    int32_t weightClass = 0;  // for the level asked: 0..4 give 6..2 copies, others 1
};

// Every allowed, visible, not excluded candidate whose unlock level is none or at most level + 1 enters a
// pool with its copies (1 each with oneCopy); one entry is drawn with next(state, pool size). Null (and
// nothing drawn) for an empty pool.
const GameData* pickBotCharacterRow(int32_t& state, bool oneCopy, const std::vector<const GameData*>& excluded,
                                    int32_t level, const std::vector<BotRowCandidate>& candidates);
// The candidates of the loaded table 16: the playable rows (type code 0, Flag2 clear) with weight class 0.
std::vector<BotRowCandidate> botCandidatesFromTables();

} // namespace ql
