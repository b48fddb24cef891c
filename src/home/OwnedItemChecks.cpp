// The home logic's checks of owned items and of the extra value, the grant types that raise characters
// and fill the well-known resource rows and the pool, and the advance of a progress entry along its
// thresholds.

#include <algorithm>
#include <climits>
#include <cstdint>

#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/HomeWire.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table29Data.h"

namespace ql {

namespace {

// The threshold group a progress entry moves along: tiers of kind 10, track = the entry's number.
constexpr int32_t kEntryThresholdKind = 10;

// The well-known resource row that grant types 7, 12 to 18, 23 and 24 add to; null for another type.
const GameData* grantResourceRow(int32_t type) {
    switch (type) {
    case 7: return wellKnownRow(WellKnownRow::kE);
    case 12: return wellKnownRow(WellKnownRow::kC);
    case 13: return wellKnownRow(WellKnownRow::kF);
    case 14: return wellKnownRow(WellKnownRow::kG);
    case 15: return wellKnownRow(WellKnownRow::kH);
    case 16: return wellKnownRow(WellKnownRow::kI);
    case 17: return wellKnownRow(WellKnownRow::kJ);
    case 18: return wellKnownRow(WellKnownRow::kK);
    case 23: return wellKnownRow(WellKnownRow::kB);
    case 24: return wellKnownRow(WellKnownRow::kA);
    default: return nullptr;
    }
}

} // namespace

int HomeLogic::checkOwnedItem(const GameData* row) const {
    if (row == nullptr) {
        return 3;
    }
    const HomeSettings* progress = getProgress();
    if (progress == nullptr || !progress->ownsItem(row)) {
        return 1;
    }
    return row->getTableId() == 29 && static_cast<const Table29Data*>(row)->getFlag1() ? 2 : 0;
}

int HomeLogic::checkExtraRecord(const int32_t* value) const {
    if (value == nullptr || playerState_ == nullptr || context_ == nullptr || playerState_->getExtra() == nullptr) {
        return 1;
    }
    return playerState_->getExtra()->accepts(*value) ? 0 : 2;
}

bool HomeLogic::applyGrantType(const GrantUnit& unit, int reason, bool noCap) {
    PlayerState* state = playerState_;
    if (state == nullptr) {
        return true;
    }
    switch (unit.type) {
    case 1: {
        const Table23Data* base = unit.row != nullptr ? findBaseTable23Row(unit.row) : nullptr;
        if (base != nullptr) {
            state->unlockVariant(base, reason);
            if (unit.amount >= 2) {
                state->raiseToLevel(unit.row, unit.amount, *tierTable_, reason);
            }
        }
        return true;
    }
    case 20:
        state->raiseToLevel(unit.row, unit.amount, *tierTable_, reason);
        return true;
    case 22:
        if (context_ != nullptr && context_->selections != nullptr) {
            context_->selections->addPoints(unit.amount, *this);
        }
        return true;
    case 7: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 23: case 24:
        if (const GameData* row = grantResourceRow(unit.type); row != nullptr) {
            state->addToList(0, row, unit.amount, reason, noCap);
        }
        return true;
    default:
        return false;
    }
}

int32_t HomeLogic::advanceEntry(int32_t number, int32_t steps) {
    ProgressItem* entry = context_ != nullptr ? context_->findEntry(number) : nullptr;
    if (entry == nullptr) {
        return -1;
    }
    const int32_t start = entry->value;
    int32_t v = start;
    // At least one step; bounded by the tiers of the group, since each step passes one.
    const int32_t count = std::max(steps, 1);
    for (int32_t i = 0; i < count; ++i) {
        const TierRow* next = tierTable_->nextTierAfter(kEntryThresholdKind, number, v, v);
        if (next == nullptr || next->threshold <= v) {
            break;
        }
        v = next->threshold;
    }
    if (v > start) {
        entry->value = v;
    }
    const auto moved = static_cast<int32_t>(std::min<int64_t>(int64_t{v} - start, INT32_MAX));
    context_->getListener()->onEntryAdvanced(number, moved);
    return moved;
}

void HomeSelections::addPoints(int32_t amount, HomeLogic& logic) {
    PlayerState* state = logic.getPlayerState();
    if (amount <= 0 || state == nullptr) {
        return;
    }
    value = home_wire::addSaturating(value, amount);
    state->getListener().onPoolPointsAdded(amount, value);
    spendPool(logic);
}

bool HomeContext::isNewestEntryFlagged() const {
    const HomeSettings* settings = getLinkedContext();
    if (settings == nullptr || settings->entries.empty()) {
        return false;
    }
    const ProgressItem* newest = settings->findEntry(settings->getMaxEntryNumber());
    return newest != nullptr && newest->done;
}

} // namespace ql
