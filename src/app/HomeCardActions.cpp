/*
 * Backs the home's cards and player summaries: it prices a card and its offer timer, buys a cached
 * row, and fills and ranks player records. Only the purchase hands a command to the home; the
 * pricing and summary functions read the home's state and write into the card or record passed in.
 * Most steps depend on a home with a player or settings, so each function settles what a missing
 * one means before reading on.
 */
#include "app/HomeCardActions.h"

#include <algorithm>

#include "app/CostTargetActions.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/SoundManager.h"
#include "app/SystemAlerts.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/HomeWire.h"
#include "home/PayloadRecords.h"
#include "home/PlayerInfo.h"
#include "home/PlayerState.h"
#include "home/RowSetPlacement.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

void playNamedSound(const char* name) {
    SoundManager::instance().playNamedSound(String(name));
}

} // namespace

const RewardBundle* findOfferForRowAndPrice(const HomeLogic& logic, const GameData* row, int32_t price) {
    const HomeSettings* progress = logic.getProgress();
    const RewardBundle* offer = progress != nullptr && row != nullptr ? progress->findOfferForRow(row) : nullptr;
    // An offer at any other price counts as no offer, so a timer cannot appear beside a price that
    // the offer did not set.
    return offer != nullptr && offer->price() == price ? offer : nullptr;
}

void updateOfferPrice(RowOfferCard& card, const HomeMode* home) {
    home = resolveHome(home);
    if (home == nullptr) {
        return;
    }
    const HomeLogic& logic = home->logic();
    // The price a purchase of the row charges (HomeLogic::getPriceForRow), so that the card never shows
    // an offer's price above the ladder price the purchase takes instead.
    const int32_t price = logic.getPriceForRow(card.row);
    const int32_t regular = logic.getLadderPriceForRow(card.row);
    const bool reduced = price < regular;
    // -1 stands for no regular price to show: a ladder price of 100 with a price of 80 gives 100,
    // with a price of 100 it gives -1.
    const int32_t shownRegular = reduced ? regular : -1;
    // Only a changed price raises the refresh count; the timer below is left out, so a running
    // countdown does not raise it.
    if (price != card.price || shownRegular != card.regularPrice) {
        card.price = price;
        card.regularPrice = shownRegular;
        ++card.refreshes;
    }
    // Reset on every call, so that an ended offer leaves no old time behind. The values stay at -1
    // and blank unless a matching offer has 0 or more seconds left.
    card.timerSeconds = -1;
    card.timerText = String();
    if (card.hasTimer && reduced) {
        if (const RewardBundle* offer = findOfferForRowAndPrice(logic, card.row, price)) {
            const int32_t left = logic.offerSecondsLeft(*offer);
            if (left >= 0) {
                card.timerSeconds = left;
                card.timerText = formatTimeSpan(left);
            }
        }
    }
}

void selectStateLabel(RowOfferCard& card, int32_t value) {
    // The choice is recorded even when the card has no clip.
    card.shownLabel = value == card.state ? 0 : 1;
    if (card.clip != nullptr) {
        card.clip->gotoAndStopAtLabel(card.shownLabel == 0 ? kCardFirstLabel : kCardSecondLabel);
    }
}

bool refusesCachedRowAmount(const HomeLogic&, const GameData* row, int32_t amount) {
    return row == nullptr || amount < 0;
}

// Returns 0 once the command is accepted, 1 when there is no player, the row is not allowed or the
// command is refused, 2 for a null row or negative amount, and 3 when the amount is too high for
// the cached row count. The order of the tests decides which code wins when several apply.
int buyWithCachedRow(const RowOfferCard& card, int32_t amount, HomeMode* home) {
    if (home == nullptr) {
        home = runningHomeMode();
    }
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    if (player == nullptr) {
        return 1;
    }
    // Widened to 64 bits so that subtracting from a very low amount cannot overflow. With 10
    // cached rows, 15 passes (9 is below 10) and 16 is refused.
    if (int64_t{amount} - 6 >= player->getCachedRowCount()) {
        return 3;
    }
    const HomeLogic& logic = home->logic();
    const HomeSettings* progress = logic.getProgress();
    // A row with an index column must be in the row set; a free row (index -1) may be placed by anyone.
    if (card.row != nullptr && !row_set::isFreeRow(card.row) &&
        (progress == nullptr || !progress->isExcludedRow(card.row))) {
        // Without settings nothing confirms an indexed row, so it is refused. A null row skips
        // this test and gets 2 below.
        return 1;
    }
    if (refusesCachedRowAmount(logic, card.row, amount)) {
        return 2;
    }
    auto command = std::make_unique<PlaceTable68RowCommand>();
    command->setRow(0, card.row);
    command->setInt(1, amount);
    // The command is moved away here and must not be used afterwards. The sound follows only an
    // accepted command.
    if (!home->addCommand(std::move(command))) {
        return 1;
    }
    playNamedSound(kCachedRowBuySound);
    return 0;
}

bool isGroupCardOwned(const RowOfferCard& card, const GameData* ownEntryRow) {
    // Without the null test, a card with no row would count as owned by a player who has no own
    // entry row.
    return card.row != nullptr && card.row == ownEntryRow;
}

std::unique_ptr<NamedRowRefs> createPlayerTextSource(const HomeMode* home) {
    home = resolveHome(home);
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    if (player == nullptr) {
        return nullptr;
    }
    auto source = std::make_unique<NamedRowRefs>();
    source->name = player->getName();
    source->value = player->sumCharacterValues();
    if (const HomeSettings* progress = home->logic().getProgress()) {
        source->rowA = progress->headRowA != nullptr ? progress->headRowA->getGlobalId() : 0;
        source->rowB = progress->headRowB != nullptr ? progress->headRowB->getGlobalId() : 0;
    }
    return source;
}

bool fillPlayerSummary(PlayerSummary& record, bool uiFlag, int32_t homeScreens, const HomeMode* home) {
    home = resolveHome(home);
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    // A record already tied to another player is refused before anything is written. One without
    // an id is tied to this player, and one with the same id is filled afresh.
    if (player == nullptr || (record.playerId != nullptr && !(*record.playerId == player->playerId))) {
        return false;
    }
    record.playerId = std::make_unique<LongId>(player->playerId);
    record.score = player->sumCharacterValues();
    const HomeSettings* progress = home->logic().getProgress();
    const CounterBlock* counters = progress != nullptr ? progress->counterBlock.get() : nullptr;
    record.counterA = counters != nullptr ? counters->counters[0] : 0;
    record.counterB = counters != nullptr ? counters->counters[1] : 0;
    record.counterBCopy = record.counterB;
    record.uiFlag = uiFlag;
    record.textSource = createPlayerTextSource(home);
    record.groupEntries = home_wire::addSaturating(GroupState::getInstance().getOwnGroupEntryDelta(), homeScreens);
    record.groupEntriesCopy = record.groupEntries;
    record.filled = 1;
    return true;
}

// The higher first value leads and the lower id breaks ties, a missing id counting as zero: 50
// with id 7, 50 with id 3 and 80 come out as 80, 50 with id 3, 50 with id 7.
bool compareByRank(const PlayerInfo& a, const PlayerInfo& b) {
    if (a.values[0] != b.values[0]) {
        return a.values[0] > b.values[0];
    }
    const LongId none;
    const LongId& idA = a.id != nullptr ? *a.id : none;
    const LongId& idB = b.id != nullptr ? *b.id : none;
    return idA.high != idB.high ? idA.high < idB.high : idA.low < idB.low;
}

void sortByRank(std::vector<std::unique_ptr<PlayerInfo>>& players) {
    std::stable_sort(players.begin(), players.end(), [](const auto& a, const auto& b) {
        // Null players go last. A null is never placed before anything, not even another null,
        // which keeps the strict ordering std::stable_sort requires.
        return a != nullptr && (b == nullptr || compareByRank(*a, *b));
    });
}

} // namespace ql
