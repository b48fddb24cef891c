/*
 * Gives the battle its small calculations as free functions that keep no state of their own: the
 * caller passes in the list, the character or the random state word. The drain helper is built on
 * the largest-pair search, and the bot pick turns its candidates into a weighted pool for a single
 * draw. Health damage sends both the level and the health share through one adjustment helper and
 * keeps the larger result.
 */
#include "battle/BattleUtilities.h"

#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "battle/CharacterObject.h"
#include "data/rows/CharacterData.h"
#include "data/DataTable.h"
#include "data/DataTables.h"

namespace ql {

int32_t indexOfLargestPair(const std::vector<std::pair<int32_t, int32_t>>& list) {
    int32_t best = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (best < 0 || list[i] > list[static_cast<size_t>(best)]) {
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

std::vector<std::pair<int32_t, int32_t>> drainSortedByPair(std::vector<std::pair<int32_t, int32_t>>& list) {
    std::vector<std::pair<int32_t, int32_t>> out;
    // Each round scans what is left and erases from the middle, so the cost grows with the square
    // of the length. Equal pairs leave in their list order, because the scan prefers the earlier
    // one.
    while (!list.empty()) {
        const auto i = static_cast<size_t>(indexOfLargestPair(list));
        out.push_back(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return out;
}

int32_t indexOfValueOrBelow(const std::vector<int32_t>& values, int32_t v) {
    if (v <= 0 || values.empty()) {
        return -1;
    }
    // An exact match returns at once, even after a lower value was noted. With {3, 7, 5}, v = 6
    // gives index 2 (the 5) and v = 2 gives -1.
    int32_t best = -1;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == v) {
            return static_cast<int32_t>(i);
        }
        if (values[i] < v && (best < 0 || values[i] > values[static_cast<size_t>(best)])) {
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

int32_t interpolatedPercent(int32_t p, int32_t q, int32_t permille) {
    p = p == 0 ? 100 : p;
    q = q == 0 ? 100 : q;
    if (p == 100 && q == 100) {
        return 100;
    }
    // Each product is divided on its own, so both fractions are lost: p = q = 51 at permille 500
    // gives 25 + 25 = 50.
    return static_cast<int32_t>(int64_t{p} * (1000 - permille) / 1000 + int64_t{q} * permille / 1000);
}

bool isDashKind1(const CharacterObject& c) { return c.inDash && c.dashKind == 1; }

bool isDashKindInSet(const CharacterObject& c) {
    return c.inDash && (c.dashKind == 1 || c.dashKind == 7 || c.dashKind == 8 || c.dashKind == 10);
}

int32_t vectorAngle(int32_t x, int32_t y) { return fixedAtan2(x, y); }

int32_t angleBetweenVectors(int32_t vx, int32_t vy, int32_t x, int32_t y) {
    return angleDifference(vectorAngle(vx, vy), fixedAtan2(x, y));
}

const GameData* pickBotCharacterRow(int32_t& state, bool oneCopy, const std::vector<const GameData*>& excluded,
                                    int32_t level, const std::vector<BotRowCandidate>& candidates) {
    std::vector<const GameData*> pool;
    for (const BotRowCandidate& c : candidates) {
        if (c.row == nullptr || !c.allowedForBots || c.hidden ||
            std::find(excluded.begin(), excluded.end(), c.row) != excluded.end() ||
            (c.unlockLevel >= 0 && c.unlockLevel > level + 1)) {
            continue;
        }
        const int copies = oneCopy ? 1 : (c.weightClass >= 0 && c.weightClass <= 4 ? 6 - c.weightClass : 1);
        // The copies are the weights of the draw: one candidate of class 0 and one of class 4 make
        // a pool of 6 + 2, so the first holds 6 of the 8 entries.
        pool.insert(pool.end(), static_cast<size_t>(copies), c.row);
    }
    if (pool.empty()) {
        return nullptr;
    }
    return pool[static_cast<size_t>(BattleRandom::next(state, static_cast<int32_t>(pool.size())))];
}

std::vector<BotRowCandidate> botCandidatesFromTables() {
    std::vector<BotRowCandidate> out;
    DataTable* table = DataTables::getTable(16);
    // The row cast in the loop relies on this check of the table's row class.
    if (table == nullptr || table->getRowClassId() != rowClassId<CharacterData>()) {
        return out;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        const auto* row = static_cast<const CharacterData*>(table->rowAt(i));
        if (row == nullptr) {
            continue;
        }
        BotRowCandidate c;
        c.row = row;
        c.allowedForBots = row->isTypeCode0() && !row->getFlag2();
        out.push_back(c);
    }
    return out;
}

namespace {

int64_t adjustedByPercents(int64_t value, int32_t up, int32_t down) {
    // The second step works on the already raised value: 200 with up 50 and down 50 becomes 300,
    // then 150.
    value += value * std::clamp(up, -1000, 1000) / 100;
    value -= value * std::clamp(down, -1000, 1000) / 100;
    return value;
}

} // namespace

int32_t percentHealthDamage(int32_t percent, int32_t minimum, bool useBase, int32_t adjustUp, int32_t adjustDown,
                            int32_t level, const CharacterObject& target) {
    const Battle* b = target.battle();
    // A share of the health of player characters (not those of team 1 in mode 7) and of row-kind-7
    // characters that are not neutral; the others take the minimum or the level.
    const bool playerCharacter =
        target.rowKind() == 0 && !(b != nullptr && b->gameMode == 7 && target.team == 1);
    const bool sharedKind7 = target.rowKind() == 7 && !target.neutral;
    const int64_t adjustedLevel = adjustedByPercents(level, adjustUp, adjustDown);
    int64_t result = 0;
    if (!playerCharacter && !sharedKind7) {
        result = std::max<int64_t>(minimum, adjustedLevel);
    } else {
        int64_t base = target.baseHitPoints;
        if (!useBase) {
            // Hit points below zero count as none, and a maximum of 0 gives a base of 0 instead of
            // a division by zero.
            base = target.maxHitPoints > 0 ? base * std::max(0, target.hitPoints) / target.maxHitPoints : 0;
        }
        // The added half turns the truncating cast into rounding: 15 percent of 3,350 is 502.5 and
        // becomes 503.
        const float share = static_cast<float>(std::clamp(percent, 0, 1000)) * static_cast<float>(base) / 100.0f + 0.5f;
        const int64_t amount = adjustedByPercents(static_cast<int64_t>(share), adjustUp, adjustDown);
        result = std::max(amount, adjustedLevel);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(result, 0, 10000000));
}

} // namespace ql
