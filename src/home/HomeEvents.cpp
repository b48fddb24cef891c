// The offered events of the home model: whether one is offered to the player, how many units of the
// limited event are left, and a local event list built from the data tables for a home without a server.

#include <algorithm>
#include <array>
#include <climits>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RowRefs.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table58Data.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"

namespace ql {

int32_t HomeModel::getLimitedEventRemaining(const HomeModelItem& event) const {
    const HomeModelItem* limited = findLimitedEvent();
    if (!event.isEnabled() || limited == nullptr || limited->priceLadder == nullptr ||
        limitedEventPrice(event.getBoughtCount()) <= 0 || getValueOrDefault(10039) <= 0) {
        return 0;
    }
    const int64_t left = static_cast<int64_t>(limited->priceLadder->size()) - event.getBoughtCount();
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

int32_t HomeLogic::getLimitForType(int32_t kind) const {
    switch (kind) {
    case 12: return getConfig(10036);
    case 13: return getConfig(10037);
    case 17: return getConfig(10049);
    default: return tierTable_->featureUnlockThreshold(kind == 33 ? 7 : kind);
    }
}

bool HomeLogic::isFeatureLocked(int32_t kind) const {
    const HomeSettings* progress = getProgress();
    if (getConfig(10018) == 1 || (progress != nullptr && progress->getConfigValue(6, 0) == 1)) {
        return false;
    }
    const int32_t best = progress != nullptr ? progress->headValues[HomeSettings::kBestScoreTotal] : 0;
    switch (kind) {
    case 8:
    case 10:
    case 11:
        return best < getConfig(10043);
    case 9:
        // Locked until the owned items of slot 4 carry some model value.
        return playerState_ == nullptr || playerState_->sumOwnedVariantValues(4) <= 0;
    case 12:
    case 13:
    case 17:
        return best < getLimitForType(kind);
    case 19:
        return false;
    default: {
        const int32_t reached = progress != nullptr ? progress->headValues[HomeSettings::kKind6Progress] : 0;
        return tierTable_->hasLockedFeature(kind, static_cast<int32_t>(std::max<int64_t>(int64_t{reached} - 2, INT32_MIN)));
    }
    }
}

// Offered while its offer count is positive and its state at most 1, when the model enables its kind and
// the feature is reached; then by kind: below 5 and 7 always; 9 while the model holds value 35 at 0; 10
// unless the model holds value 22 other than 1; 12 and 13 while value 10023 (with its default) is 1;
// every other kind never. Values 35 and 22 are read as stored, without defaults.
bool HomeLogic::isEventAvailable(const HomeModelItem& event) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (model == nullptr || event.getOfferCount() <= 0 || event.getState() > 1) {
        return false;
    }
    const int32_t kind = event.getKind();
    if (!model->hasEventKind(kind) || isFeatureLocked(kind)) {
        return false;
    }
    const auto stored = [model](int32_t id, bool& found) {
        for (const ConfigValue& entry : model->configValues) {
            if (entry.id == id) {
                found = true;
                return entry.value;
            }
        }
        found = false;
        return 0;
    };
    bool found = false;
    if (kind < 5 || kind == 7) {
        return true;
    }
    switch (kind) {
    case 9: {
        const int32_t value = stored(35, found);
        return found && value == 0;
    }
    case 10: {
        const int32_t value = stored(22, found);
        return !found || value == 1;
    }
    case 12:
    case 13:
        return model->getValueOrDefault(10023) == 1;
    default:
        return false;
    }
}

// ---- the local event list ----

namespace {

int32_t gLocalVariant = 0;
int32_t gLocalSeedA = 0;
int32_t gLocalSeedB = 0;

constexpr std::array<int32_t, 19> kModesA = {17, 16, 3, 2, 11, 14, 15, 19, 20, 21, 23, 22, 24, 25, 26, 27, 28, 29, 30};
constexpr std::array<int32_t, 5> kModesB = {7, 8, 10, 18, 29};

int32_t nonNegativeModulo(int32_t a, int32_t n) {
    const int32_t r = a % n;
    return r < 0 ? r + n : r;
}

int table15Count() {
    const DataTable* table = DataTables::getTable(15);
    return table != nullptr ? table->rowCount() : 0;
}

const Table15Data* table15At(int i) {
    return DataTables::getRowAs<Table15Data>(15, i);
}

int32_t modeOf(int i) {
    const Table15Data* row = table15At(i);
    return row != nullptr ? row->getReferencedGameMode() : -1;
}

// The k-th table-15 row (from 0) whose mode is mode; null when none.
const GameData* nthRowOfMode(int32_t mode, int32_t k) {
    for (int i = 0; i < table15Count(); ++i) {
        if (modeOf(i) == mode && k-- == 0) {
            return table15At(i);
        }
    }
    return nullptr;
}

std::unique_ptr<HomeModelItem> makeEvent(int32_t first, int32_t kind, int32_t a, int32_t b, const GameData* row,
                                         bool standard) {
    auto event = std::make_unique<HomeModelItem>();
    event->head = {first, kind, a, b, 0};
    event->row = row;
    event->afterRow[0] = -1;
    if (standard) {
        event->offerCount() = 10;
        event->state() = 2;
        if (gLocalVariant % 6 != 0) {
            event->values.push_back(gLocalVariant);
        }
    }
    return event;
}

// The six values of a feature event and the int beside them.
void giveSixInts(HomeModelItem& event, const std::array<int32_t, 6>& values, int32_t beside) {
    event.sixInts = std::make_unique<SixIntRecord>();
    event.sixInts->values = values;
    event.setSixIntsValue(beside);
}

// The reward block of the events of kinds 14 and 15: the value 2 and the pair 0, 10,000. The block of
// kind 14 holds three slots, each a kind and an amount with one score reward (type 25, amount 1, by the
// row index of the first score row, table 28), and a value per rank row of table 58: its ordinal with
// 1,000 times its position counted from 1 (saturating).
std::unique_ptr<ItemRewardBlock> makeLocalRewardBlock(bool withRewards) {
    auto block = std::make_unique<ItemRewardBlock>();
    block->setFirst(2);
    block->second = 0;
    block->third = 10000;
    if (!withRewards) {
        return block;
    }
    constexpr std::array<std::pair<int32_t, int32_t>, 3> kSlots = {{{1, 25}, {2, 12}, {4, 10}}};
    for (const auto& [kind, amount] : kSlots) {
        auto slot = std::make_unique<RewardSlot>();
        slot->setKindAmount(std::make_unique<KindAmount>(kind, amount));
        TypedRowRef score{25, nullptr, 0};
        if (const GameData* first = DataTables::getRow(28, 0)) {
            score.setForKind25(first);
        }
        slot->setReward(std::make_unique<RewardEntry>(score.kind, 1, nullptr, score.index));
        block->slots.push_back(std::move(slot));
    }
    const DataTable* ranks = DataTables::getTable(58);
    for (int i = 0; ranks != nullptr && i < ranks->rowCount(); ++i) {
        const auto* rank = DataTables::getRowAs<Table58Data>(58, i);
        KindValue value;
        value.kind = rank != nullptr ? rank->getOrdinal() : 0;
        value.value = static_cast<int32_t>(std::min<int64_t>(int64_t{1000} * (i + 1), INT32_MAX));
        block->kindValues.push_back(value);
    }
    return block;
}

} // namespace

void HomeContext::setLocalEventVariant(int32_t variant) {
    gLocalVariant = variant;
}

void HomeContext::buildLocalEventsSeeded(int32_t seedA, int32_t seedB) {
    gLocalSeedA = seedA;
    gLocalSeedB = seedB;
    buildLocalEvents();
}

void HomeContext::buildLocalEvents() {
    HomeModel* model = getModel();
    if (model == nullptr) {
        return;
    }
    auto& events = model->events;
    events.clear();
    // The table-15 rows per mode (modes outside 0..63 are not counted).
    std::array<int32_t, 64> count{};
    for (int i = 0; i < table15Count(); ++i) {
        const int32_t mode = modeOf(i);
        if (mode >= 0 && mode < static_cast<int32_t>(count.size())) {
            ++count[static_cast<size_t>(mode)];
        }
    }
    const std::array<int32_t, 9> slots = {0, 6, 5, 30, kModesA[static_cast<size_t>(nonNegativeModulo(gLocalSeedA, 19))], 9,
                                          kModesB[static_cast<size_t>(nonNegativeModulo(gLocalSeedA, 5))], 0, 5};
    for (int j = 1; j <= 9; ++j) {
        const int32_t mode = slots[static_cast<size_t>(j - 1)];
        const int32_t n = count[static_cast<size_t>(mode)];
        const GameData* row = nthRowOfMode(mode, n > 0 ? nonNegativeModulo(gLocalSeedB, n) : gLocalSeedB);
        if (row == nullptr) {
            continue;
        }
        const bool long7 = mode == 7 || mode == 8 || mode == 10 || mode == 18 || mode == 29;
        events.push_back(makeEvent(999, long7 ? 7 : j, 0, 3600, row, true));
    }
    events.push_back(makeEvent(999, 12, 0, 3600, DataTables::getRow(15, 7), true));
    events.push_back(makeEvent(999, 13, 0, 3600, DataTables::getRow(15, 0), true));
    // A row of a game mode whose flag is clear, walking table 48 from a seeded row.
    const GameData* walked = nullptr;
    if (const DataTable* modes = DataTables::getTable(48); modes != nullptr && modes->rowCount() > 0) {
        for (int i = nonNegativeModulo(gLocalSeedA, modes->rowCount()); i < modes->rowCount() && walked == nullptr; ++i) {
            const auto* mode = DataTables::getRowAs<Table48Data>(48, i);
            if (mode == nullptr || isLocationFlagSet(i)) {
                continue;
            }
            const GameData* found = nthRowOfMode(mode->getGameMode(), 0);
            if (found != nullptr) {
                walked = i == modes->rowCount() - 1 ? nullptr : found;
                break;
            }
        }
    }
    if (walked == nullptr) {
        walked = DataTables::getRow(15, 7);
    }
    const bool odd = gLocalVariant % 2 != 0;
    auto kind16 = makeEvent(999, 16, odd ? 36000 : 0, odd ? 72000 : 3600, walked, true);
    auto kind17 = makeEvent(999, 17, odd ? 36000 : 0, odd ? 72000 : 3600, DataTables::getRow(15, 0), true);
    giveSixInts(*kind16, {3, 1, 2, 4, 2, 3}, 1);
    giveSixInts(*kind17, {7, 3, 0, 9, 5, 0}, 2);
    auto kind14 = makeEvent(999, 14, 0, 3600, nullptr, false);
    kind14->rewardBlock = makeLocalRewardBlock(true);
    auto kind15 = makeEvent(999, 15, 0, 3600, nullptr, false);
    kind15->rewardBlock = makeLocalRewardBlock(false);
    events.push_back(std::move(kind14));
    events.push_back(std::move(kind15));
    model->moreEvents.clear();
    auto& late = odd ? model->moreEvents : events;
    late.push_back(std::move(kind16));
    late.push_back(std::move(kind17));
    for (int i = 0; i < table15Count(); ++i) {
        if (modeOf(i) == 0) {
            for (int32_t kind : {12, 13}) {
                auto event = makeEvent(999 + i, kind, kind + 3600, 18000, table15At(i), false);
                event->offerCount() = 10;
                event->state() = 2;
                model->moreEvents.push_back(std::move(event));
            }
            break;
        }
    }
}

} // namespace ql
