// The home logic's checks and purchases: what the purchase and offer commands ask before they change the
// player's home, and the purchases themselves. Every check answers 0 ("allowed") or the code of the first
// reason found; a purchase runs its check first and changes nothing when it refuses. Sums saturate at the
// int32 limits; a price or amount the data gives as negative is refused rather than turned into a grant.

#include <algorithm>
#include <climits>

#include "core/Log.h"
#include "core/String.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/ItemChoiceRows.h"
#include "data/rows/Table03Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table28Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table62Data.h"
#include "data/rows/Table68Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/HomeWire.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"
#include "home/WellKnownRows.h"

namespace ql {

namespace {

// The exchange row of the home: a row of table 3 with this name whose IntValues column holds, in order,
// the premium rate of the common currency, the premium rate of level points, the premium rate of
// well-known row E, and the amount of row B that one conversion takes. A missing row or value reads 0
// (no exchange: nothing can be bought with premium currency and the conversion is refused).
constexpr const char kExchangeRowName[] = "HomeExchange";

const Table03Data* exchangeRow() {
    DataTable* table = DataTables::getTable(3);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        GameData* row = table->rowAt(i);
        if (row != nullptr && row->getName() == kExchangeRowName) {
            return static_cast<const Table03Data*>(row);
        }
    }
    return nullptr;
}

int32_t exchangeValue(int i) {
    const Table03Data* row = exchangeRow();
    return row != nullptr && i >= 0 && i < row->intValues.count() ? row->intValues[i] : 0;
}

int32_t minusSat(int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} - b, INT32_MIN, INT32_MAX));
}

int32_t plusSat(int32_t a, int32_t b) {
    return home_wire::addSaturating(a, b);
}

// The player owns a character when it holds the character's base entry.
bool holdsCharacter(const PlayerState& state, const GameData* row) {
    const Table23Data* base = row != nullptr ? findBaseTable23Row(row) : nullptr;
    return base != nullptr && state.hasItem(base);
}

// The two availability columns of a row: the one that excludes it and its server gate (a gated row is
// offered only once the model lists it with an offset of 0 or less). A table-23 entry: Disabled (the
// entry left out of ownership) and Flag3; a character (table 16): hidden (Flag2) and the first character
// flag (Flag1, the announced characters). Rows of other tables carry neither.
struct AvailabilityColumns {
    bool excluded = false;
    bool gated = false;
};

AvailabilityColumns availabilityColumnsOf(const GameData& row) {
    switch (row.getTableId()) {
    case 16: {
        const auto& character = static_cast<const CharacterData&>(row);
        return {character.getFlag2(), character.getFlag1()};
    }
    case 23: {
        const auto& entry = static_cast<const Table23Data&>(row);
        return {entry.isDisabled(), entry.getFlag3()};
    }
    default: return {};
    }
}

const Table23Data* tableItem(int32_t index) {
    return DataTables::getRowAs<Table23Data>(23, index);
}

// The unlock price of an item (param 4 or 5): its Int4 column, which the data checker requires to be
// positive for exactly these params.
int32_t itemPrice(const Table23Data& item) {
    return item.getInt4();
}

// The number of class-6 characters a character needs owned before it can be bought with row B: its base
// entry's Amount2 column.
int32_t requiredOwnedCount(const GameData* row) {
    const Table23Data* base = findBaseTable23Row(row);
    return base != nullptr ? base->getAmount2() : 0;
}

// The owner (a character) of a row the selection and progress commands take.
const GameData* ownerCharacterOf(const GameData* row) {
    if (row == nullptr) {
        return nullptr;
    }
    switch (row->getTableId()) {
    case 28: return static_cast<const Table28Data*>(row)->getCharacter().get();
    case 52: return static_cast<const Table52Data*>(row)->character.get();
    case 68: return static_cast<const Table68Data*>(row)->getCharacter().get();
    default: return nullptr;
    }
}

// Whether a choice (a row of table 62) belongs to the character: the character is among its characters.
bool choiceBelongsTo(const GameData* choice, const GameData* character) {
    if (choice == nullptr || character == nullptr || choice->getTableId() != 62) {
        return false;
    }
    const auto& characters = static_cast<const Table62Data*>(choice)->characters;
    for (int i = 0; i < characters.count(); ++i) {
        if (characters.rowAt(i) == character) {
            return true;
        }
    }
    return false;
}

// The funds an offer is paid from, by its offer type; -1 for a type that cannot be paid.
int32_t offerFunds(const PlayerState& state, int32_t offerType, int32_t price) {
    const auto heldOf = [&state](const GameData* row) { return row != nullptr ? state.getCount(row) : 0; };
    switch (offerType) {
    case 0: return state.balance;
    case 1: return heldOf(getCommonCurrencyRow());
    case 3: return heldOf(getWellKnownRowC());
    case 5: return heldOf(getWellKnownRowE());
    case 4: return price; // a buyable offer is not paid when it is opened
    default: return -1;
    }
}

} // namespace

int32_t HomeLogic::getChoicePrice(const GameData* choice) {
    return choice != nullptr && choice->getTableId() == 62 ? static_cast<const Table62Data*>(choice)->getInt1() : 0;
}

int32_t HomeLogic::exchangeRate(int which) {
    return which >= 0 && which < 3 ? exchangeValue(which) : 0;
}

int32_t HomeLogic::conversionAmount() {
    return exchangeValue(3);
}

int32_t HomeLogic::premiumFor(int which, int32_t amount) {
    const int64_t rate = exchangeRate(which);
    if (amount <= 0) {
        return 0;
    }
    if (rate <= 0) {
        // Without a rate a shortfall cannot be bought: a price of 0 would give it away.
        return INT32_MAX;
    }
    return static_cast<int32_t>(std::min<int64_t>((100 * int64_t{amount} + rate - 1) / rate, INT32_MAX));
}

int32_t HomeLogic::getStateByType(int32_t type, int32_t id, int32_t position) const {
    const HomeSettings* progress = getProgress();
    if (progress == nullptr) {
        return 2;
    }
    switch (type) {
    case 1:
        if (const RewardBundle* offer = progress->findOffer(id); offer != nullptr) {
            return offer->state();
        }
        if (position >= 0 && static_cast<size_t>(position) < progress->bundles.size()) {
            return progress->bundles[static_cast<size_t>(position)]->state();
        }
        return 2;
    case 2: return progress->minMainOfferState();
    case 4: case 5: case 6: return progress->getNoticeState(type - 4);
    case 8: return progress->minTestedOfferState();
    case 9: return progress->minOfferStateOfType(3);
    case 10: return progress->minOfferStateOfType(5);
    default: return 2;
    }
}

bool HomeLogic::passesServerGate(const GameData* row, bool gated) const {
    if (!gated) {
        return true;
    }
    const RowIntPair* entry = findModelRowEntry(row);
    return entry != nullptr && entry->offset <= 0;
}

bool HomeLogic::isRowAvailable(const GameData* row) const {
    if (row == nullptr) {
        return false;
    }
    const AvailabilityColumns columns = availabilityColumnsOf(*row);
    return !columns.excluded && passesServerGate(row, columns.gated);
}

bool HomeLogic::isRowMarkedUnavailable(const GameData* row) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    return model != nullptr && row != nullptr && model->getValueForRow(row) == 1;
}

int32_t HomeLogic::getLevelUpPrice(const GameData* row) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    return model != nullptr && playerState_ != nullptr ? model->levelUpPriceAt(playerState_->getLevel(row)) : 0;
}

int32_t HomeLogic::getPointsForLevel(const GameData* row) const {
    const TierRow* tier = playerState_ != nullptr ? tierTable_->getValue(7, 0, playerState_->getLevel(row)) : nullptr;
    return tier != nullptr ? tier->threshold : 0;
}

bool HomeLogic::isRowOfListedClass(const GameData* row) {
    const int32_t itemClass = getItemClass(row);
    return itemClass >= 2 && itemClass <= 5;
}

bool HomeLogic::isRowAnnounced(const GameData* row) const {
    if (row == nullptr || row->getTableId() != 16 || !static_cast<const CharacterData*>(row)->getFlag1()) {
        return false;
    }
    const RowIntPair* entry = findModelRowEntry(row);
    return entry != nullptr && entry->offset > 0;
}

bool HomeLogic::isRowReachedOnNewestTrack(const GameData* row) const {
    const HomeSettings* progress = getProgress();
    const ProgressItem* track = progress != nullptr ? progress->findTrack(progress->getNewestTrackNumber()) : nullptr;
    if (track == nullptr) {
        return false;
    }
    const int32_t threshold = tierTable_->ladderThresholdForRow(row, track->number);
    return threshold >= 0 && track->getPoints() >= threshold;
}

bool HomeLogic::noCharacterPurchasable() const {
    const DataTable* table = DataTables::getTable(16);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        if (isCharacterPurchasable(table->rowAt(i))) {
            return false;
        }
    }
    return true;
}

// 1 without progress or row; 0 when progress flag 6 is 1; 4 when the row's character is not owned; 3 when
// the row's level threshold (Int3 of a table-28 row) is not reached and the best score total is below its
// required score (Int2); 5 when it carries a restriction flag (Flag1 or Flag2) and is not excluded; else 0.
int HomeLogic::checkRowUsable(const GameData* row) const {
    const HomeSettings* progress = getProgress();
    if (progress == nullptr || row == nullptr) {
        return 1;
    }
    if (progress->getConfigValue(6, 0) == 1) {
        return 0;
    }
    const GameData* owner = ownerCharacterOf(row);
    if (owner != nullptr && (playerState_ == nullptr || !holdsCharacter(*playerState_, owner))) {
        return 4;
    }
    if (row->getTableId() != 28) {
        return 0;
    }
    const auto* entry = static_cast<const Table28Data*>(row);
    const int32_t threshold = entry->getInt3();
    if ((threshold <= 0 || getLevelFromPoints() < threshold) &&
        progress->headValues[HomeSettings::kBestScoreTotal] < entry->getInt2()) {
        return 3;
    }
    return (entry->getFlag1() || entry->getFlag2()) && !progress->isExcludedRow(row) ? 5 : 0;
}

// 1 without player, context, progress or offer; 3 claimed; 4 when its claim test fails (no longer open,
// or an entry of no use inside it: isOfferClaimable); 2 not of offer type 4; 5 not buyable; else 0.
int32_t HomeLogic::offerSecondsLeft(const RewardBundle& offer) const {
    const int32_t limit = offer.timeLimit();
    const int32_t elapsed = context_ != nullptr ? context_->secondsSinceArrival() : -1;
    if (limit <= 0 || elapsed < 0) {
        return -1;
    }
    return std::max(0, limit - elapsed);
}

int HomeLogic::checkOfferClaim(int32_t offerId) const {
    const HomeSettings* progress = getProgress();
    const RewardBundle* offer = progress != nullptr ? progress->findOffer(offerId) : nullptr;
    if (playerState_ == nullptr || offer == nullptr) {
        return 1;
    }
    if (offer->isClaimed()) {
        return 3;
    }
    if (!isOfferClaimable(*offer, *this)) {
        return 4;
    }
    if (offer->offerType() != 4) {
        return 2;
    }
    return offer->isBuyable() ? 0 : 5;
}

// 1 without player, context or progress, for an index outside the offers or an offer of type 2; 3
// claimed; 6 flagC set; 4 when it fails the availability test (isOfferAvailable: an item reward the
// progress already owns, unless flagA lets it stand; an offer the home has shown, state 2, is still
// bought); 7 its time limit has run out since the home data arrived;
// with a positive price: 1 for an offer type that cannot be paid, 2 when its funds are short; an offer with a type-12 entry: 5 without row, 1 for a row the player does not
// own; a type-41 entry while the player has what row A requires: for offer type 5, 1 when every owned
// character has the maximum points, else 9; else 0.
int HomeLogic::checkOpenOffer(int32_t offerIndex, const GameData* row) const {
    const HomeSettings* progress = getProgress();
    if (playerState_ == nullptr || progress == nullptr || offerIndex < 0 ||
        static_cast<size_t>(offerIndex) >= progress->bundles.size()) {
        return 1;
    }
    const RewardBundle* offer = progress->bundles[static_cast<size_t>(offerIndex)].get();
    if (offer == nullptr || offer->offerType() == 2) {
        return 1;
    }
    if (offer->isClaimed()) {
        return 3;
    }
    if (offer->hasFlagC()) {
        return 6;
    }
    if (!isOfferAvailable(*offer)) {
        return 4; // an item reward the player can no longer be given; the offer's state plays no part
    }
    if (isOfferExpired(*offer)) {
        return 7;
    }
    if (offer->price() > 0) {
        const int32_t funds = offerFunds(*playerState_, offer->offerType(), offer->price());
        if (funds < 0) {
            return 1;
        }
        if (funds < offer->price()) {
            return 2;
        }
    }
    if (offer->containsType(12)) {
        if (row == nullptr) {
            return 5;
        }
        if (!playerState_->isInDerivedList(row)) {
            return 1;
        }
    }
    const GameData* rowA = wellKnownRow(WellKnownRow::kA);
    if (offer->containsType(41) && rowA != nullptr && playerState_->hasEnoughFor(rowA) && offer->offerType() == 5) {
        return allDerivedReachValue4(*this, tierTable_->maxLevelPoints()) ? 1 : 9;
    }
    return 0;
}

// 1 without context or reward ladder; 2 when the done count reaches listIndex; 3 when listIndex is not the
// current index; 1 for a missing tier or slot or a slot without reward; 4 when whether the slot's reward
// is of use equals value; 0 when the slot has no amount or listIndex is the last head index; else 1.
int HomeLogic::checkCombinedChoice(int32_t listIndex, int32_t index, bool value) const {
    const RewardLadder* ladder = context_ != nullptr ? context_->ladder.get() : nullptr;
    if (ladder == nullptr) {
        return 1;
    }
    if (ladder->extraD >= listIndex) {
        return 2;
    }
    if (listIndex != ladder->extraA) {
        return 3;
    }
    const RewardLadderTier* tier = ladder->getAt(listIndex);
    if (tier == nullptr || index < 0 || static_cast<size_t>(index) >= tier->slots.size()) {
        return 1;
    }
    const RewardLadderSlot* slot = tier->slots[static_cast<size_t>(index)].get();
    if (slot == nullptr || slot->reward == nullptr) {
        return 1;
    }
    if (rewardEvaluateFor(*slot->reward, *this) == value) {
        return 4;
    }
    return !slot->hasAmount || ladder->isLastFirstIndex(listIndex) ? 0 : 1;
}

// 1 without player, context or model; 4 without an enabled limited event (kind 20); 5 when its price or
// the unit (configuration value 10039) is 0 or less; 2 when the balance is short of the price; 3 when the
// stock is below the unit; else 0.
int HomeLogic::checkLimitedEventPurchase() const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (playerState_ == nullptr || model == nullptr) {
        return 1;
    }
    const HomeModelItem* event = model->findLimitedEvent();
    if (event == nullptr || !event->isEnabled()) {
        return 4;
    }
    const int32_t price = model->limitedEventPrice(event->getBoughtCount());
    const int32_t unit = getConfig(10039);
    if (price <= 0 || unit <= 0) {
        return 5;
    }
    if (playerState_->balance < price) {
        return 2;
    }
    return event->getStock() < unit ? 3 : 0;
}

int HomeLogic::buyLimitedEventUnit() {
    if (checkLimitedEventPurchase() != 0) {
        return 0;
    }
    HomeModel& model = *context_->getModel();
    HomeModelItem& event = *model.findLimitedEvent();
    const int32_t price = model.limitedEventPrice(event.getBoughtCount());
    playerState_->spendPremium(price);
    playerState_->getListener().onResourceSpent(20, -1, -1, price);
    event.stock() = minusSat(event.getStock(), getConfig(10039));
    event.boughtCount() = plusSat(event.getBoughtCount(), 1);
    progressRecord_.notify(ProgressChange::kChanged);
    playerState_->getListener().onLimitedStockChanged(getConfig(10039));
    playerState_->getListener().onProgressChanged(540);
    return 0;
}

// The level points of a level-up come from well-known row G; its price is paid in the common currency
// (well-known row A).
namespace {

const GameData* levelPointsRow() {
    return wellKnownRow(WellKnownRow::kG);
}

int32_t heldOf(const PlayerState& state, const GameData* row) {
    return row != nullptr ? state.getCount(row) : 0;
}

} // namespace

// 1 without context or player; 2 for a character the player does not own; 5 at the maximum level; 1 for a
// price of 0 or less. With c the row's points, d = c + the points held, e the points the level needs and
// f the currency held: with premium, 6 when neither is short, 7 when the balance is below the premium for
// the shortfalls; without, 3 currency short, 8 points short, 9 both; else 0.
int HomeLogic::checkLevelUp(const GameData* row, bool usePremium) const {
    if (context_ == nullptr || playerState_ == nullptr) {
        return 1;
    }
    if (!holdsCharacter(*playerState_, row)) {
        return 2;
    }
    if (playerState_->getLevel(row) >= tierTable_->maxLevel()) {
        return 5;
    }
    const int32_t b = getLevelUpPrice(row);
    if (b <= 0) {
        return 1;
    }
    const int32_t d = plusSat(playerState_->getValue4(row), heldOf(*playerState_, levelPointsRow()));
    const int32_t e = getPointsForLevel(row);
    const int32_t f = heldOf(*playerState_, wellKnownRow(WellKnownRow::kA));
    const bool currencyShort = f < b;
    const bool itemsShort = d < e;
    if (usePremium) {
        if (!currencyShort && !itemsShort) {
            return 6;
        }
        const int32_t needed = plusSat(premiumForCurrency(minusSat(b, f)), premiumForItems(minusSat(e, d)));
        return playerState_->balance < needed ? 7 : 0;
    }
    if (!currencyShort && !itemsShort) {
        return 0;
    }
    return currencyShort ? (itemsShort ? 9 : 3) : 8;
}

int HomeLogic::levelUp(const GameData* row, bool usePremium) {
    if (const int code = checkLevelUp(row, usePremium); code != 0) {
        return code;
    }
    PlayerState& state = *playerState_;
    const GameData* currency = wellKnownRow(WellKnownRow::kA);
    const GameData* pointsRow = levelPointsRow();
    const int32_t level = state.getLevel(row);
    const int32_t g = state.getValue4(row);
    const int32_t h = getLevelUpPrice(row);
    const int32_t v = heldOf(state, currency);
    const int32_t t = heldOf(state, pointsRow);
    const int32_t needed = getPointsForLevel(row);
    const int32_t m = minusSat(needed, g); // the points still missing
    const bool reached5 = reachesUnlockLevel(row, 5);
    const bool reached4 = reachesUnlockLevel(row, 4);
    const bool anySelection = anyOwnedHasSelectionLevel();
    const bool any5 = anyOwnedReachesLevel5();
    const bool any4 = anyOwnedReachesLevel4();
    const auto take = [&state, row](const GameData* from, int32_t amount) {
        if (from != nullptr && amount > 0) {
            state.addToList(0, from, minusSat(0, amount), 16, false, 0, row);
        }
    };
    if (usePremium) {
        const bool coversCurrency = minusSat(h, v) < 1;
        const bool coversPoints = minusSat(minusSat(needed, t), g) < 1;
        take(currency, coversCurrency ? h : v);
        take(pointsRow, coversPoints ? m : t);
        const int32_t premium = plusSat(coversCurrency ? 0 : premiumForCurrency(minusSat(h, v)),
                                    coversPoints ? 0 : premiumForItems(minusSat(minusSat(needed, t), g)));
        state.spendPremium(premium);
        state.getListener().onResourceSpent(24, row->getGlobalId(), -1, premium);
    } else {
        take(currency, h);
        take(pointsRow, m);
    }
    if (m > 0) {
        state.addValue4(row, m, 16);
    }
    state.setLevel(row, plusSat(level, 1));
    progressRecord_.notify(ProgressChange::kRowRecorded, row->getGlobalId(), 0);
    state.getListener().onLevelChanged(row, level, plusSat(level, 1), h, heldOf(state, currency), currency);
    // The items whose unlock level the character has just reached.
    if (!reached5 && reachesUnlockLevel(row, 5)) {
        unlockRowsForLevel(5, row);
    }
    if (!reached4 && reachesUnlockLevel(row, 4)) {
        unlockRowsForLevel(4, row);
    }
    // The first owned character at the selection level or at an unlock level.
    if (!anySelection && anyOwnedHasSelectionLevel()) {
        progressRecord_.notify(ProgressChange::kLevelReached, 0);
    }
    if (!any5 && anyOwnedReachesLevel5()) {
        progressRecord_.notify(ProgressChange::kLevelReached, 5);
    }
    if (!any4 && anyOwnedReachesLevel4()) {
        progressRecord_.notify(ProgressChange::kLevelReached, 4);
    }
    state.getListener().onProgressChanged(520);
    return 0;
}

// 1 without player or context; 1 for an index outside table 23; 3 already owned; 5 for an item whose
// param is neither 4 nor 5; 8 when it is not available (isRowAvailable). With c the currency held and d the
// price: with premium 6 when c covers d, 7 when the balance is short of the premium for the rest; without,
// 2 when c is short; 1 for a price of 0 or less; 4 when the character's level is below the unlock level of
// the param; else 0.
int HomeLogic::checkUnlockItem(int32_t index, bool usePremium) const {
    const Table23Data* item = tableItem(index);
    if (playerState_ == nullptr || context_ == nullptr || item == nullptr) {
        return 1;
    }
    if (playerState_->isItemOwnedState(item)) {
        return 3;
    }
    if (item->getParam() != 4 && item->getParam() != 5) {
        return 5;
    }
    if (!isRowAvailable(item)) {
        return 8;
    }
    const int32_t c = heldOf(*playerState_, wellKnownRow(WellKnownRow::kA));
    const int32_t d = itemPrice(*item);
    if (d <= 0) {
        return 1;
    }
    if (usePremium) {
        if (c >= d) {
            return 6;
        }
        if (playerState_->balance < premiumForCurrency(minusSat(d, std::max(0, c)))) {
            return 7;
        }
    } else if (c < d) {
        return 2;
    }
    return playerState_->getLevel(item->getReferencedRow().get()) < tierTable_->itemUnlockLevel(item->getParam()) ? 4 : 0;
}

int HomeLogic::unlockItem(int32_t index, bool usePremium) {
    if (const int code = checkUnlockItem(index, usePremium); code != 0) {
        return code;
    }
    PlayerState& state = *playerState_;
    const Table23Data* item = tableItem(index);
    const GameData* currency = wellKnownRow(WellKnownRow::kA);
    const int32_t c = heldOf(state, currency);
    const int32_t d = itemPrice(*item);
    const int reason = item->getParam() == 5 ? 46 : 55;
    if (usePremium) {
        if (c > 0) {
            state.addToList(0, currency, minusSat(0, c), reason);
        }
        const int32_t premium = premiumForCurrency(minusSat(d, std::max(0, c)));
        state.spendPremium(premium);
        state.getListener().onResourceSpent(item->getParam() == 5 ? 22 : 26, item->getGlobalId(), -1, premium);
    } else {
        state.addToList(0, currency, minusSat(0, d), reason);
    }
    const GameData* character = item->getReferencedRow().get();
    const int32_t characterId = character != nullptr ? character->getGlobalId() : 0;
    state.markItemOwned(item);
    state.getListener().onItemUnlocked(item);
    progressRecord_.notify(ProgressChange::kRowRecorded, characterId, item->getGlobalId());
    state.selectItem(item);
    context_->replaceUnlockedItem(item);
    progressRecord_.notify(ProgressChange::kRowRecorded, characterId, item->getGlobalId());
    state.getListener().onProgressChanged(557);
    return 0;
}

// 1 without player or context, or for a row that is not a character; 4 owned; 6 announced. A row of a
// listed class: 5 without cost list, 6 for a negative premium price, else paid with the balance. Other
// rows: 6 unless of class 6; 5 without cost list; 1 without base entry, progress or model; 7 too early;
// the next release: 8 not yet reached on the newest track, 9 when that track is premium; then by currency
// row: row B (10 while fewer class-6 characters are owned than required, unless the next release; 6 for a
// ladder price of 0 or less), row D (6 for a price of 0 or less), any other 2; 3 when the funds are short.
int HomeLogic::checkBuyRow(const GameData* row, const GameData* currencyRow) const {
    if (playerState_ == nullptr || context_ == nullptr || row == nullptr || row->getTableId() != 16) {
        return 1;
    }
    if (holdsCharacter(*playerState_, row)) {
        return 4;
    }
    if (isRowAnnounced(row)) {
        return 6;
    }
    const HomeSelections* list = context_->selections.get();
    int32_t price = 0;
    int32_t funds = 0;
    if (isRowOfListedClass(row)) {
        if (list == nullptr) {
            return 5;
        }
        price = list->getPremiumPriceForRow(row, context_.get());
        if (price < 0) {
            return 6;
        }
        funds = playerState_->balance;
        return funds < price ? 3 : 0;
    }
    if (getItemClass(row) != 6) {
        return 6;
    }
    if (list == nullptr) {
        return 5;
    }
    const HomeSettings* progress = getProgress();
    const HomeModel* model = context_->getModel();
    if (findBaseTable23Row(row) == nullptr || progress == nullptr || model == nullptr) {
        return 1;
    }
    const int32_t newest = progress->getNewestTrackNumber();
    if (context_->isRowTooEarly(row)) {
        return 7;
    }
    const bool nextRelease = context_->isRowNextRelease(row);
    if (nextRelease) {
        if (!isRowReachedOnNewestTrack(row)) {
            return 8;
        }
        if (progress->isNewestTrackPremium()) {
            return 9;
        }
    }
    if (currencyRow != nullptr && currencyRow == wellKnownRow(WellKnownRow::kB)) {
        if (!nextRelease && countOwnedClass6Characters() < requiredOwnedCount(row)) {
            return 10;
        }
        price = model->priceAt(rowTrackValue(row, newest));
        funds = playerState_->getCount(currencyRow);
    } else if (currencyRow != nullptr && currencyRow == wellKnownRow(WellKnownRow::kD)) {
        price = getPriceForRow(row);
        funds = playerState_->balance;
    } else {
        return 2;
    }
    if (price <= 0) {
        return 6;
    }
    return funds < price ? 3 : 0;
}

int HomeLogic::buyRow(const GameData* row, const GameData* currencyRow) {
    if (const int code = checkBuyRow(row, currencyRow); code != 0) {
        return code;
    }
    PlayerState& state = *playerState_;
    if (isRowOfListedClass(row)) {
        const HomeSelections& list = *context_->selections;
        const int32_t price = list.getPremiumPriceForRow(row, context_.get());
        const SelectionChoice* target = list.target();
        state.spendPremium(price);
        state.getListener().onResourceSpent(target != nullptr && target->row == row ? 25 : 8, row->getGlobalId(), 0, price);
    } else if (currencyRow == wellKnownRow(WellKnownRow::kB)) {
        const int32_t price = context_->getModel()->priceAt(rowTrackValue(row, getProgress()->getNewestTrackNumber()));
        state.addToList(0, currencyRow, minusSat(0, price), 49, false, row->getGlobalId(), row);
    } else {
        const int32_t price = getPriceForRow(row);
        state.spendPremium(price);
        state.getListener().onResourceSpent(8, row->getGlobalId(), 0, price);
    }
    // The character itself reaches the player through the server's delivery.
    progressRecord_.notify(ProgressChange::kChanged);
    context_->getListener()->onCommand560(row->getGlobalId(), 49);
    return 0;
}

// 3 when the choice is already in the slot; 4 when it does not belong to the owner; with fromStore 0
// then; 1 when the selection table does not give it to the owner; 2 when the owner is below the slot's
// unlock level; else 0. 1 without player or context, owner or choice, or for a slot outside 0..255.
int HomeLogic::checkSelection(const GameData* owner, const GameData* choice, int32_t slot, bool fromStore) const {
    if (playerState_ == nullptr || context_ == nullptr || owner == nullptr || choice == nullptr || slot < 0 ||
        slot > 255) {
        return 1;
    }
    if (context_->findSlotAssignment(owner, slot) == choice) {
        return 3;
    }
    if (!choiceBelongsTo(choice, owner)) {
        return 4;
    }
    if (fromStore) {
        return 0;
    }
    if (!context_->selectionContains(owner, choice)) {
        return 1;
    }
    return playerState_->getLevel(owner) < tierTable_->gearUnlockLevel(slot) ? 2 : 0;
}

// 1 without player or context, character or choice; 3 when the selection table already gives the choice
// to the character; with c of well-known row E held and p the choice's price: paying with the balance 5
// when c covers p, 6 when the balance is short of the premium for the rest; else 2 when c is short; 4 when
// the character is below the selection level; else 0.
int HomeLogic::checkSelectionPurchase(const GameData* character, const GameData* choice, bool payWithBalance) const {
    if (playerState_ == nullptr || context_ == nullptr || character == nullptr || choice == nullptr) {
        return 1;
    }
    if (context_->selectionContains(character, choice)) {
        return 3;
    }
    const int32_t c = heldOf(*playerState_, wellKnownRow(WellKnownRow::kE));
    const int32_t p = getChoicePrice(choice);
    if (p < 0) {
        return 1;
    }
    if (payWithBalance) {
        if (c >= p) {
            return 5;
        }
        if (playerState_->balance < premiumFor(2, minusSat(p, std::max(0, c)))) {
            return 6;
        }
    } else if (c < p) {
        return 2;
    }
    return hasSelectionLevel(character) ? 0 : 4;
}

// 1 without context, model or row; 3 for a row without the first character flag or model entry; 4 while
// the entry's offset is above 0; 2 without cost list; 5 without an entry for the row; 6 for a row of the
// list's rows B; else 0.
int HomeLogic::checkReleaseCostTarget(const GameData* row) const {
    if (context_ == nullptr || context_->getModel() == nullptr || row == nullptr) {
        return 1;
    }
    const bool flagged = row->getTableId() == 16 && static_cast<const CharacterData*>(row)->getFlag1();
    const RowIntPair* entry = findModelRowEntry(row);
    if (!flagged || entry == nullptr) {
        return 3;
    }
    if (entry->offset > 0) {
        return 4;
    }
    const HomeSelections* list = context_->selections.get();
    if (list == nullptr) {
        return 2;
    }
    if (list->findEntry(row) == nullptr) {
        return 5;
    }
    return list->isInRowListB(row) ? 6 : 0;
}

// 1 without player, context or model; 2 for a row other than row B; 4 while a character can still be
// bought (some row passes isCharacterPurchasable); with a the conversion amount: 3 when row B holds less
// than a, 0 when a > 0 and a x value 10055 reaches 100, else 1.
int HomeLogic::checkConvertResource(const GameData* row) const {
    if (playerState_ == nullptr || context_ == nullptr || context_->getModel() == nullptr) {
        return 1;
    }
    const GameData* rowB = wellKnownRow(WellKnownRow::kB);
    if (row == nullptr || row != rowB) {
        return 2;
    }
    if (!noCharacterPurchasable()) {
        return 4;
    }
    const int32_t a = conversionAmount();
    if (a > 0 && int64_t{a} * getConfig(10055) >= 100) {
        return playerState_->getCount(rowB) < a ? 3 : 0;
    }
    return 1;
}

} // namespace ql

namespace ql {

void HomeLogic::setCharacterLevel(const GameData* row, int32_t level, int reason) {
    if (row == nullptr || playerState_ == nullptr) {
        return;
    }
    const int32_t current = playerState_->getLevel(row);
    if (current >= level) {
        debugLog(String::format("set character level: %d, already %d", level, current));
        return;
    }
    int32_t target = level;
    if (target > tierTable_->maxLevel()) {
        debugLog(String::format("set character level: %d, maximum %d", level, tierTable_->maxLevel()));
        target = tierTable_->maxLevel();
    }
    const TierRow* tier = tierTable_->getValue(7, 0, target - 1);
    if (tier == nullptr) {
        return;
    }
    sLevelBeforeSet = current;
    const int32_t points = playerState_->getValue4(row);
    if (tier->threshold > points) {
        playerState_->addValue4(row, minusSat(tier->threshold, points), reason);
    }
    playerState_->setLevel(row, target);
}

} // namespace ql

namespace ql {

bool HomeLogic::isNewItemAvailable(const GameData* item) const {
    const HomeSettings* progress = getProgress();
    if (item == nullptr || item->getTableId() != 29 || progress == nullptr || playerState_ == nullptr) {
        return false;
    }
    const GameData* owner = progressOwnerOf(item);
    const auto* row = static_cast<const Table29Data*>(item);
    const int32_t kind = getRowKindByVariant(row);
    if (owner == nullptr || isOwnersDefaultItem(item) || (kind != 5 && kind != 6) ||
        !holdsCharacter(*playerState_, owner)) {
        return false;
    }
    if (kind == 6 && !progress->ownsItem(row->ref2.get())) {
        return false;
    }
    return !progress->ownsItem(item);
}

bool HomeLogic::anyNewItemAvailable() const {
    const DataTable* table = DataTables::getTable(29);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        if (isNewItemAvailable(table->rowAt(i))) {
            return true;
        }
    }
    return false;
}

int HomeLogic::checkTrackMissing(int32_t number) const {
    const HomeSettings* progress = getProgress();
    return playerState_ == nullptr || progress == nullptr || progress->findEntry(number) == nullptr ? 1 : 0;
}

int HomeLogic::checkRowAccess(const GameData* row, int32_t mode) const {
    if (playerState_ == nullptr || context_ == nullptr) {
        return 1;
    }
    return (mode == 1 || mode == 2) && !playerState_->hasItem(row) ? 2 : 0;
}

int HomeLogic::checkItemSelectable(const GameData* item) const {
    // 3 also for an item that is not available (isRowAvailable, the same row test as the unlock's).
    if (playerState_ == nullptr || item == nullptr || item->getTableId() != 23 || !isRowAvailable(item)) {
        return 3;
    }
    if (!playerState_->isItemOwnedState(item)) {
        return 1;
    }
    const auto* entry = static_cast<const Table23Data*>(item);
    return playerState_->findTable23Row(entry->getParam(), entry->getReferencedRow().get()) == item &&
                   playerState_->getListValue(6, item) == 2
               ? 2
               : 0;
}

int HomeLogic::checkDerivedRow(const GameData* row) const {
    if (row == nullptr) {
        return 2;
    }
    if (playerState_ == nullptr || !playerState_->isInDerivedList(row)) {
        return 1;
    }
    return isRowMarkedUnavailable(row) ? 2 : 0;
}

int HomeLogic::checkCostEntryRow(const GameData* row) const {
    if (context_ == nullptr || row == nullptr) {
        return 1;
    }
    const HomeSelections* list = context_->selections.get();
    if (list == nullptr) {
        return 2;
    }
    if (!list->needsSelection()) {
        return 3;
    }
    return list->isInFirstGroup(row) ? 0 : 4;
}

int HomeLogic::checkRemoveTarget(const GameData* row) const {
    if (context_ == nullptr || row == nullptr) {
        return 1;
    }
    const HomeSelections* list = context_->selections.get();
    if (list == nullptr) {
        return 2;
    }
    return list->canRemoveFromTarget(row) ? 0 : 3;
}

int32_t HomeLogic::findCostTarget(const HomeSelections*& list, const SelectionChoice*& target) const {
    list = nullptr;
    target = nullptr;
    if (context_ == nullptr) {
        return 1;
    }
    list = context_->selections.get();
    if (list == nullptr) {
        return 2;
    }
    target = list->target();
    return target == nullptr ? 3 : 0;
}

int HomeLogic::checkTargetSwap(const GameData* row) const {
    const HomeSelections* list = nullptr;
    const SelectionChoice* target = nullptr;
    if (const int32_t code = findCostTarget(list, target); code != 0) {
        return code;
    }
    if (row == target->row) {
        return 4;
    }
    const bool linked = std::find(target->extraRows.begin(), target->extraRows.end(), row) != target->extraRows.end();
    return linked && getItemClass(row) == getItemClass(target->row) ? 0 : 5;
}

int32_t HomeLogic::itemUnlockLevel(const GameData* item) const {
    const auto* entry = item != nullptr && item->getTableId() == 23 ? static_cast<const Table23Data*>(item) : nullptr;
    return entry != nullptr ? tierTable_->itemUnlockLevel(entry->getParam()) : 0;
}

bool HomeLogic::isUnlockLevelReached(const GameData* item) const {
    if (item == nullptr || item->getTableId() != 23 || playerState_ == nullptr) {
        return false;
    }
    const GameData* character = static_cast<const Table23Data*>(item)->getReferencedRow().get();
    return itemUnlockLevel(item) <= playerState_->getLevel(character);
}

bool HomeLogic::isAtUnlockLevel(const GameData* item) const {
    if (item == nullptr || item->getTableId() != 23 || playerState_ == nullptr) {
        return false;
    }
    const GameData* character = static_cast<const Table23Data*>(item)->getReferencedRow().get();
    return itemUnlockLevel(item) == playerState_->getLevel(character);
}

int HomeLogic::checkReleaseState(const GameData* row) const {
    if (context_ != nullptr && context_->isRowTooEarly(row)) {
        return 6;
    }
    if (context_ != nullptr && context_->isRowNextRelease(row)) {
        const HomeSettings* progress = getProgress();
        const bool premium = progress != nullptr && progress->isNewestTrackPremium();
        const bool reached = isRowReachedOnNewestTrack(row);
        return premium ? (reached ? 3 : 0) : (reached ? 2 : 1);
    }
    return countOwnedClass6Characters() < requiredOwnedCount(row) ? 5 : 4;
}

} // namespace ql
