/*
 * Turns the logic's state into plain answers for the home screens: a release text, a tier progress
 * text, yes/no decisions, a level, grid cells and a list of location rows. The text functions ask
 * the home context, the progress settings and the tier table, then return a choice plus its
 * numbers and leave the wording to the caller. A missing context, settings object or row leads to
 * a default answer instead of an error. The exception to pure reading is setRowCount, which writes
 * to the player it is given.
 */
#include "home/HomeScreenModel.h"

#include <algorithm>
#include <array>
#include <climits>

#include "data/DataTables.h"
#include "data/DataTable.h"
#include "data/RewardEntry.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table39Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/HomeWire.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"

namespace ql {

namespace {

// The tier (from 0) at which a ladder (kind 9 or 10) of the track rewards the character (types 3, 30);
// -1 when none does.
int32_t ladderTierForRow(const IndexedValueTable& tiers, const GameData* character, int32_t track) {
    // The first match in table order wins, and the result is the tier's own level field, not its
    // position in the loop.
    for (const TierRow& tier : tiers.rows()) {
        if ((tier.kind == 9 || tier.kind == 10) && tier.trackId == track && tier.reward != nullptr &&
            (tier.reward->type == 3 || tier.reward->type == 30) && tier.reward->row == character) {
            return tier.level;
        }
    }
    return -1;
}

// The second reward of a tier when it is of type 17; 0 otherwise.
int32_t secondRewardOfType17(const TierRow& tier) {
    // The table id is checked before the cast, because the tier holds a general row pointer and
    // only table 39 has this layout.
    const auto* row = tier.row != nullptr && tier.row->getTableId() == 39 ? static_cast<const Table39Data*>(tier.row)
                                                                         : nullptr;
    const RewardEntry* second = row != nullptr && row->rewards != nullptr ? row->rewards->at(1) : nullptr;
    return second != nullptr && second->type == 17 ? second->value : 0;
}

} // namespace

ReleaseText releaseTextFor(const HomeLogic& logic, const GameData* character) {
    ReleaseText text;
    const HomeContext* context = logic.getHomeContext();
    if (character == nullptr || context == nullptr) {
        return text;
    }
    // The order of the checks decides which text wins: an announced character gets this text even
    // if it has no class or is also the next release.
    if (logic.isRowAnnounced(character)) {
        text.kind = ReleaseText::kAnnounced;
        return text;
    }
    if (getItemClass(character) == 0) {
        return text;
    }
    if (context->isRowNextRelease(character)) {
        const HomeSettings* progress = logic.getProgress();
        text.kind = ReleaseText::kNextRelease;
        text.premium = progress != nullptr && progress->isNewestTrackPremium();
        text.reached = logic.isRowReachedOnNewestTrack(character);
        // Without progress settings there is no track number to search for, so the tier stays -1
        // while the next-release text is still shown.
        text.tierIndex = progress != nullptr
                             ? ladderTierForRow(logic.getTierTable(), character, progress->getNewestTrackNumber())
                             : -1;
        return text;
    }
    if (!context->isRowTooEarly(character)) {
        return text;
    }
    // A missing base row still yields a shown text, with track 0.
    const Table23Data* base = findBaseTable23Row(character);
    text.kind = ReleaseText::kReleaseTrack;
    text.releaseTrack = base != nullptr ? base->getInt3() : 0;
    return text;
}

TierText tierTextFor(const HomeLogic& logic, int32_t kind, int32_t points) {
    TierText text;
    const IndexedValueTable& tiers = logic.getTierTable();
    const int32_t reached = tiers.levelFor(kind, 0, points);
    // A negative result means that no tier is reached yet, so the next one is tier 0. With tier 2
    // reached the next index is 3, and the fourth value below becomes 5.
    const int32_t nextIndex = reached < 0 ? 0 : home_wire::addSaturating(reached, 1);
    if (const TierRow* next = tiers.getValue(kind, 0, nextIndex); next != nullptr) {
        const int32_t bonus = secondRewardOfType17(*next);
        // The subtraction runs in 64 bits because a negative number of points could overflow 32
        // bits. A threshold of 500 with 380 points gives 120; points above the threshold give 0.
        const auto missing =
            static_cast<int32_t>(std::clamp<int64_t>(int64_t{next->threshold} - points, 0, INT32_MAX));
        text.wording = bonus > 0 ? TierText::kNextWithBonus : TierText::kNext;
        text.values = {bonus, next->reward != nullptr ? next->reward->value : 0, next->threshold,
                       home_wire::addSaturating(nextIndex, 2), missing};
        return text;
    }
    text.wording = TierText::kLast;
    // For a track without tiers the values stay empty, so a caller has to check the size before
    // reading the first one.
    if (const TierRow* last = tiers.lastRow(kind, 0); last != nullptr) {
        text.values = {last->threshold};
    }
    if (kind == 1) {
        text.withLevelCaps = true;
        text.levelCapA = logic.getConfig(10008);
        text.levelCapB = logic.getConfig(10009);
    }
    return text;
}

bool isTargetSelectionBlockedBy(int32_t topPopupKind) {
    static constexpr std::array<int32_t, 9> kBlocking = {0, 12, 17, 143, 152, 153, 154, 160, 161};
    return std::find(kBlocking.begin(), kBlocking.end(), topPopupKind) != kBlocking.end();
}

bool checkTargetPopupState(int32_t topPopupKind, const HomeSelections* list) {
    return list != nullptr && !isTargetSelectionBlockedBy(topPopupKind) && list->needsSelection();
}

bool showNoticeIfConfig6Set(const HomeLogic& logic) {
    const HomeSettings* progress = logic.getProgress();
    // The fallback 0 makes an absent value count as off.
    return progress != nullptr && progress->getConfigValue(6, 0) == 1;
}

int32_t tierLevelFor(const IndexedValueTable& tiers, int32_t points) {
    return home_wire::addSaturating(tiers.levelFor(7, 0, points), 1);
}

std::vector<RewardGridCell> layoutRewardGrid(int mode, int count, float cellWidth, float cellHeight, float viewWidth) {
    std::vector<RewardGridCell> cells;
    // The lower bound also protects the reserve below, where a negative count would turn into a
    // huge unsigned size.
    if (count <= 0 || count > 10000) {
        return cells;
    }
    const bool wide = mode == 1;
    const int columns = wide ? 6 : 1;
    if (wide) {
        cellWidth += 10;
        cellHeight += 10;
    }
    // This is the centre of the first column, two and a half cells left of the view's middle. A
    // clip width of 100 becomes 110; in a view of 1000 the centres run from 225 to 775, which is
    // symmetric around 500.
    const float left = wide ? viewWidth / 2 - cellWidth / 2 * 5 : 0.0f;
    cells.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        RewardGridCell cell;
        cell.x = left + cellWidth * static_cast<float>(i % columns);
        // Integer division gives the grid row. With an enlarged height of 100, items 0 to 5 have
        // their centre at 65 and items 6 to 11 at 165.
        cell.y = cellHeight / 2 + cellHeight * static_cast<float>(i / columns) + 15;
        if (wide) {
            cell.touchLeft = cell.x - cellWidth / 2;
            cell.touchTop = cell.y - cellHeight / 2;
            cell.touchWidth = cellWidth;
            cell.touchHeight = cellHeight;
        }
        cells.push_back(cell);
    }
    return cells;
}

void setRowCount(PlayerState* player, const String& rowName, int32_t amount, int reason) {
    // A null player also leaves the row null, so the single check below covers both cases.
    const GameData* row = player != nullptr ? DataTables::findInTable(rowName, 5, nullptr) : nullptr;
    if (row != nullptr) {
        player->setListValue(0, row, amount, reason);
    }
}

std::vector<const Table15Data*> collectHomeLocationRows() {
    std::vector<const Table15Data*> rows;
    const DataTable* table = DataTables::getTable(15);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const GameData* row = table->rowAt(i);
        if (row == nullptr || row->getTableId() != 15) {
            continue;
        }
        const auto* location = static_cast<const Table15Data*>(row);
        // Both flags must fit: a row with flag 2 set is dropped even when flag 3 is set.
        if (!location->getFlag2() && location->getFlag3()) {
            rows.push_back(location);
        }
    }
    return rows;
}

} // namespace ql
