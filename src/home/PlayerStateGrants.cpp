// The player state's further questions over its owned items and characters, the grants that raise a
// character or set a well-known count, and the state built for playing without a server.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/BitUtils.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table03Data.h"
#include "data/rows/Table23Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"

namespace ql {

namespace {

// The table-3 row whose IntValues give an offline state its start amounts.
constexpr const char kOfflineStartRow[] = "OfflineStart";
// The grant reason of everything an offline state starts with.
constexpr int kOfflineReason = 41;
// What the maxed offline state gives every param-0 item's character.
constexpr int32_t kMaxedPoints = 1410;
constexpr int32_t kMaxedLevel = 9;
// The ids of the default offline player.
constexpr LongId kOfflinePlayerId{1111, 2222};
constexpr LongId kOfflineAccountId{3333, 4444};

int grantItemCount() {
    const DataTable* table = DataTables::getTable(23);
    return table != nullptr ? table->rowCount() : 0;
}

const Table23Data* grantItemAt(int i) {
    return DataTables::getRowAs<Table23Data>(23, i);
}

const HomeModel* ownerModelOf(const HomeLogic* logic) {
    const HomeContext* context = logic != nullptr ? logic->getHomeContext() : nullptr;
    return context != nullptr ? context->getModel() : nullptr;
}

} // namespace

int32_t offlineStartAmount(int i) {
    const DataTable* table = DataTables::getTable(3);
    for (int r = 0; table != nullptr && r < table->rowCount(); ++r) {
        const GameData* row = table->rowAt(r);
        if (row != nullptr && row->getName() == kOfflineStartRow) {
            const auto* values = static_cast<const Table03Data*>(row);
            return i >= 0 && i < values->intValues.count() ? values->intValues[i] : 0;
        }
    }
    return 0;
}

int32_t PlayerState::sumTable23Values(int32_t param, const GameData* character) const {
    if (owner_ == nullptr || character == nullptr) {
        return 0;
    }
    int32_t sum = 0;
    for (int i = 0; i < grantItemCount(); ++i) {
        const Table23Data* item = grantItemAt(i);
        if (item != nullptr && item->getReferencedRow().row() == character && item->getParam() == param &&
            isItemOwnedState(item) && owner_->isRowAvailable(item)) {
            ++sum;
        }
    }
    return sum;
}

int32_t PlayerState::sumOwnedVariantValues(int32_t param) const {
    const HomeModel* model = ownerModelOf(owner_);
    if (model == nullptr) {
        return 0;
    }
    int64_t sum = 0;
    for (int i = 0; i < grantItemCount(); ++i) {
        const Table23Data* item = grantItemAt(i);
        if (item != nullptr && item->getParam() == param && isItemOwnedState(item)) {
            sum = saturateToInt32(sum + model->getValueForRow(item));
        }
    }
    return static_cast<int32_t>(sum);
}

bool PlayerState::anyDerivedClassAtLeast(int32_t itemClass) const {
    for (const GameData* character : collectDerivedList(0)) {
        if (getItemClass(character) >= itemClass) {
            return true;
        }
    }
    return false;
}

// The owned characters still below the maximum level points each need (maximum - points); list 15 holds
// queued values that may each go to one of them. Short: no character is left out of reach only when one
// character remains and the whole queue covers it, or when every queued value alone covers every
// character that remains (and there are at least as many values as characters).
bool PlayerState::isList15Short(const IndexedValueTable& tiers) const {
    const int32_t need = tiers.maxLevelPoints();
    std::vector<int32_t> below;
    for (const GameData* character : collectDerivedList(0)) {
        const int32_t points = getValue4(character);
        if (points < need) {
            below.push_back(points);
        }
    }
    if (below.empty()) {
        return false;
    }
    const std::vector<PlayerStateEntry>& queue = lists_[kQueueList];
    if (below.size() == 1) {
        int64_t total = 0;
        for (const PlayerStateEntry& entry : queue) {
            total += entry.value;
        }
        return total < int64_t{need} - below.front();
    }
    if (queue.size() < below.size()) {
        return true;
    }
    for (const int32_t points : below) {
        for (const PlayerStateEntry& entry : queue) {
            if (entry.value < int64_t{need} - points) {
                return true;
            }
        }
    }
    return false;
}

int32_t PlayerState::getWellKnownCount() const {
    const GameData* row = wellKnownRow(WellKnownRow::kE);
    return row != nullptr ? getCount(row) : 0;
}

void PlayerState::setWellKnownCount(int32_t value, int reason) {
    // The second cached row: the one getCachedRowCount reads, not row E of the getter above.
    setCachedRowCount(value, reason);
}

void PlayerState::setCachedRowCount(int32_t amount, int reason) {
    if (const GameData* row = wellKnownRow(WellKnownRow::kF); row != nullptr) {
        setListValue(0, row, amount, reason);
    }
}

void PlayerState::setExtra(std::unique_ptr<PlayerExtraRecord> record) {
    extra = std::move(record);
    if (extra != nullptr) {
        listener_->onExtraSet(*extra);
    }
}

void PlayerState::raiseToLevel(const GameData* character, int32_t level, const IndexedValueTable& tiers, int reason) {
    if (character == nullptr || level < 2 || getLevel(character) >= level) {
        return;
    }
    if (const TierRow* tier = tiers.getValue(7, 0, level - 1); tier != nullptr) {
        const int32_t points = getValue4(character);
        if (points < tier->threshold) {
            addValue4(character, tier->threshold - points, reason);
        }
    }
    const int32_t oldLevel = getLevel(character);
    setListValue(5, character, level - 1, reason);
    listener_->onLevelChanged(character, oldLevel, level, 0, 0, nullptr);
}

std::unique_ptr<PlayerState> PlayerState::createLocal(std::unique_ptr<PlayerStateListener> listener, bool allCharacters,
                                                      bool maxed) {
    auto state = std::make_unique<PlayerState>();
    state->setListener(std::move(listener));
    state->addPremiumPurchased(std::max(0, offlineStartAmount(0)), 9, 9);
    if (const GameData* common = wellKnownRow(WellKnownRow::kA); common != nullptr) {
        state->setListValue(0, common, std::max(0, offlineStartAmount(1)), kOfflineReason);
    }
    if (const GameData* currency = wellKnownRow(WellKnownRow::kC); currency != nullptr) {
        state->setListValue(0, currency, std::max(0, offlineStartAmount(2)), kOfflineReason);
    }
    // The starter: the first base entry whose character is shown.
    for (int i = 0; i < grantItemCount(); ++i) {
        const Table23Data* item = grantItemAt(i);
        const GameData* character = item != nullptr ? visibleBaseCharacter(*item) : nullptr;
        if (character != nullptr) {
            state->unlockVariant(item, kOfflineReason);
            state->setPackedValue(character, 2, kOfflineReason);
            break;
        }
    }
    state->setExtra(0);
    if (allCharacters) {
        const DataTable* characters = DataTables::getTable(16);
        for (int i = 0; characters != nullptr && i < characters->rowCount(); ++i) {
            const auto* character = DataTables::getRowAs<CharacterData>(16, i);
            const Table23Data* base = character != nullptr && character->isSelectable() ? findBaseTable23Row(character)
                                                                                         : nullptr;
            if (base != nullptr && !state->hasItem(base)) {
                state->unlockVariant(base, kOfflineReason);
            }
        }
    }
    if (maxed) {
        for (int i = 0; i < grantItemCount(); ++i) {
            const Table23Data* item = grantItemAt(i);
            const GameData* character = item != nullptr ? item->getReferencedRow().row() : nullptr;
            if (item == nullptr) {
                continue;
            }
            if (item->getParam() == 0 && character != nullptr) {
                state->setListValue(4, character, kMaxedPoints, kOfflineReason);
                state->setListValue(5, character, kMaxedLevel - 1, kOfflineReason);
            } else if (item->getParam() == 4) {
                state->markItemOwned(item);
            }
        }
    }
    state->getListener().onModelSetup(*state);
    return state;
}

std::unique_ptr<PlayerState> PlayerState::createOfflineDefault() {
    std::unique_ptr<PlayerState> state = createLocal(nullptr, false, false);
    state->accountId = kOfflineAccountId;
    state->playerId = kOfflinePlayerId;
    state->flag = true;
    return state;
}

} // namespace ql
