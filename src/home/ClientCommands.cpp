// Executions of the client commands that act on offers, events, purchases, slots and the reward ladder.
// Each runs its check before it changes anything; a class either succeeds without a change when its check
// refuses (the server decides again when the command reaches it) or fails with the check's code, as its
// declaration says. Sums saturate at the int32 limits.

#include <algorithm>
#include <climits>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table62Data.h"
#include "home/HomeCommands.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/HomeWire.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"
#include "home/WellKnownRows.h"
#include "core/BattleRandom.h"

namespace ql {

namespace {

HomeSettings* progressOf(const HomeLogic& logic) {
    return logic.getProgress();
}

int32_t lessSat(int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} - b, INT32_MIN, INT32_MAX));
}

HomeContextListener& contextListener(const HomeLogic& logic) {
    return *logic.getHomeContext()->getListener();
}

void tellProgressChanged(const HomeLogic& logic, int type) {
    if (PlayerState* state = logic.getPlayerState(); state != nullptr) {
        state->getListener().onProgressChanged(type);
    }
}

HomeModelItem* findEvent(const HomeLogic& logic, int32_t kind) {
    const HomeModel* model = logic.getHomeContext() != nullptr ? logic.getHomeContext()->getModel() : nullptr;
    if (model == nullptr) {
        return nullptr;
    }
    for (const auto& event : model->events) {
        if (event != nullptr && event->getKind() == kind) {
            return event.get();
        }
    }
    return nullptr;
}

ProgressItem* newestTrack(const HomeLogic& logic) {
    HomeSettings* progress = progressOf(logic);
    return progress != nullptr ? progress->findTrack(progress->getNewestTrackNumber()) : nullptr;
}

} // namespace

// ---- events and offers ----

// 1 without player, context or model; 2 for a state outside 0..2, without an event of the kind or when
// its state is already at least the new one; 1 without a newest track; else 0.
int SetEventStateCommand::check(const HomeLogic& logic) const {
    if (logic.getPlayerState() == nullptr || logic.getHomeContext() == nullptr ||
        logic.getHomeContext()->getModel() == nullptr) {
        return 1;
    }
    const HomeModelItem* event = findEvent(logic, getInt(0));
    const int32_t state = getInt(1);
    if (state < 0 || state > 2 || event == nullptr || event->getState() >= state) {
        return 2;
    }
    return newestTrack(logic) == nullptr ? 1 : 0;
}

int SetEventStateCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    HomeModelItem& event = *findEvent(logic, getInt(0));
    const int32_t state = getInt(1);
    if (state == 2 && event.getOfferCount() >= 1) {
        ProgressItem& track = *newestTrack(logic);
        track.value = home_wire::addSaturating(track.value, event.getOfferCount());
        contextListener(logic).onTrackPointsChanged(track.number, event.getOfferCount());
        // The points went to the newest track.
        logic.getPlayerState()->getListener().onCommandApplied(getType(), event.getOfferCount(), nullptr);
    }
    const int32_t old = event.getState();
    event.state() = state;
    contextListener(logic).onContextRecordChanged(event.getEventId(), getInt(0), old, state);
    logic.getProgressRecord().notifyCommand(getType(), getInt(0));
    return 0;
}

int SelectProgressRowCommand::check(const HomeLogic& logic) const {
    return logic.checkRowUsable(getRow(0));
}

int SelectProgressRowCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    progressOf(logic)->headRowA = getRow(0);
    tellProgressChanged(logic, getType());
    if (PlayerState* state = logic.getPlayerState(); state != nullptr) {
        state->getListener().onCommandApplied(getType(), 0, getRow(0));
    }
    logic.getProgressRecord().notifyCommand(getType(), 0, getRow(0));
    return 0;
}

// 1 without a context or progress, else 0.
int SettingCommand::check(const HomeLogic& logic) const {
    return progressOf(logic) == nullptr ? 1 : 0;
}

// setting (the state type of HomeLogic::getStateByType), value (the new state), valueA (an offer id),
// valueB (an offer position). Types 2, 8, 9 and 10 with the value 1 mark the first unseen offer of their
// group seen; with another value every offer of the group is raised to it. Type 1 raises one offer, 4 to 6
// the three notice states. Other types change nothing. States only rise, and never to 3 or above.
int SettingCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    HomeSettings& progress = *progressOf(logic);
    const int32_t setting = getInt(0);
    const int32_t value = getInt(1);
    bool grouped = true;
    switch (setting) {
    case 1: {
        RewardBundle* offer = progress.findOffer(getInt(2));
        const int32_t position = getInt(3);
        if (offer == nullptr && position >= 0 && static_cast<size_t>(position) < progress.bundles.size()) {
            offer = progress.bundles[static_cast<size_t>(position)].get();
        }
        if (offer != nullptr) {
            offer->raiseState(value);
        }
        break;
    }
    case 2:
        value == 1 ? progress.markFirstMainOfferSeen() : progress.raiseMainOfferStates(value);
        break;
    case 8:
        value == 1 ? progress.markFirstTestedOfferSeen() : progress.raiseTestedOfferStates(value);
        break;
    case 9:
    case 10:
        value == 1 ? progress.markFirstOfferOfTypeSeen(setting == 9 ? 3 : 5)
                   : progress.raiseOfferStatesOfType(setting == 9 ? 3 : 5, value);
        break;
    case 4:
    case 5:
    case 6:
        progress.raiseNoticeState(setting - 4, value);
        grouped = false;
        break;
    default:
        grouped = false;
        break;
    }
    if (logic.getHomeContext() != nullptr) {
        contextListener(logic).onSettingStored(grouped ? 1 : 0);
        if (value == 2) {
            contextListener(logic).onSettingsSignal(0);
        }
    }
    return 0;
}

int OpenOfferCommand::check(const HomeLogic& logic) const {
    return logic.checkOpenOffer(getInt(0), getRow(1));
}

int OpenOfferCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    RewardBundle& offer = *progressOf(logic)->bundles[static_cast<size_t>(getInt(0))];
    PlayerState& state = *logic.getPlayerState();
    if (offer.offerType() == 4) {
        offer.consumed = true; // buyable
    } else if (!offer.hasFlagC()) {
        offer.flag = true; // claimed
    }
    const int32_t price = offer.price();
    if (price > 0) {
        // The payment names its source, the offer, by the pair (offerId, stock): offerId in the high word of
        // the caller's value, stock in the low one.
        const int64_t source = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(offer.offerId())) << 32 |
                                                    static_cast<uint32_t>(offer.stock()));
        const auto pay = [&](const GameData* row) {
            if (row != nullptr) {
                state.addToList(0, row, lessSat(0, price), 15, false, 0, nullptr, source);
            }
        };
        switch (offer.offerType()) {
        case 0: {
            const RewardEntry* only = offer.rewards.count() == 1 ? offer.rewards.at(0) : nullptr;
            state.spendPremium(price);
            state.getListener().onResourceSpent(offer.isHidden() ? 13 : 11,
                                                only != nullptr && only->row != nullptr ? only->row->getGlobalId() : -1,
                                                only != nullptr ? only->type : -1, price, offer.timeLimit(),
                                                offer.stock());
            break;
        }
        case 1: pay(getCommonCurrencyRow()); break;
        case 3: pay(getWellKnownRowC()); break;
        case 5: pay(getWellKnownRowE()); break;
        default: break; // type 4 is not paid when opened; the check refuses the others
        }
    }
    contextListener(logic).onOfferCommand(*this);
    // A buyable offer is not claimed yet: the offer-state listeners hear false for it.
    const bool buyable = offer.offerType() == 4;
    logic.getProgressRecord().notify(ProgressChange::kOfferState, buyable ? 0 : 1);
    if (!buyable) {
        logic.getProgressRecord().notifyCommand(getType(), getInt(0));
    }
    return 0;
}

int ClearOfferBuyableCommand::check(const HomeLogic& logic) const {
    return logic.checkOfferClaim(getInt(1));
}

int ClearOfferBuyableCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    RewardBundle& offer = *progressOf(logic)->findOffer(getInt(1));
    if (offer.offerType() != 4) {
        return -1; // the check refuses such offers already
    }
    offer.consumed = false; // buyable
    contextListener(logic).onRecordFlagCleared(*this);
    logic.getProgressRecord().notify(ProgressChange::kOfferState, 0);
    return 0;
}

// ---- purchases ----

int LevelUpCommand::check(const HomeLogic& logic) const {
    return logic.checkLevelUp(getRow(0), getBool(1));
}

int LevelUpCommand::execute(HomeLogic& logic, int, int) {
    return logic.levelUp(getRow(0), getBool(1));
}

int BuyLimitedEventCommand::check(const HomeLogic& logic) const {
    return logic.checkLimitedEventPurchase();
}

int BuyLimitedEventCommand::execute(HomeLogic& logic, int, int) {
    return logic.buyLimitedEventUnit();
}

int UnlockItemCommand::check(const HomeLogic& logic) const {
    return logic.checkUnlockItem(getInt(0), getBool(1));
}

int UnlockItemCommand::execute(HomeLogic& logic, int, int) {
    return logic.unlockItem(getInt(0), getBool(1));
}

int BuyRowCommand::check(const HomeLogic& logic) const {
    return logic.checkBuyRow(getRow(0), getRow(1));
}

int BuyRowCommand::execute(HomeLogic& logic, int, int) {
    return logic.buyRow(getRow(0), getRow(1));
}

int ChooseSlotItemCommand::check(const HomeLogic& logic) const {
    return logic.checkSelectionPurchase(getRow(0), getRow(1), getBool(3));
}

int ChooseSlotItemCommand::execute(HomeLogic& logic, int, int) {
    if (const int code = check(logic); code != 0) {
        return code;
    }
    PlayerState& state = *logic.getPlayerState();
    const GameData* character = getRow(0);
    const GameData* choice = getRow(1);
    // The character's group first: when the gear list cannot grow (reported) nothing is paid for a
    // choice that could not be kept.
    RowGroup* kept = logic.getHomeContext()->findRowGroup(character, true);
    if (kept == nullptr) {
        return 1; // as for a missing character: the command fails and is not sent
    }
    const GameData* rowE = wellKnownRow(WellKnownRow::kE);
    const int32_t held = rowE != nullptr ? state.getCount(rowE) : 0;
    const int32_t price = choice->getTableId() == 62 ? static_cast<const Table62Data*>(choice)->getInt1() : 0;
    const auto take = [&](int32_t amount) {
        if (rowE != nullptr && amount > 0) {
            state.addToList(0, rowE, lessSat(0, amount), 47, false, choice->getGlobalId(), character);
        }
    };
    if (getBool(3)) {
        take(held);
        const int32_t cost = HomeLogic::premiumFor(2, lessSat(price, std::max(0, held)));
        state.spendPremium(cost);
        state.getListener().onResourceSpent(23, choice->getGlobalId(), -1, cost);
    } else {
        take(price);
    }
    RowGroup& group = *kept;
    if (std::find(group.rows.begin(), group.rows.end(), choice) == group.rows.end()) {
        group.rows.push_back(choice);
    }
    contextListener(logic).onChoiceStoredAndSelected(character, choice, getInt(2));
    return 0;
}

int ConvertResourceCommand::check(const HomeLogic& logic) const {
    return logic.checkConvertResource(getRow(0));
}

int ConvertResourceCommand::execute(HomeLogic& logic, int, int) {
    if (const int code = check(logic); code != 0) {
        return code;
    }
    PlayerState& state = *logic.getPlayerState();
    const int32_t amount = HomeLogic::conversionAmount();
    state.addToList(0, getRow(0), lessSat(0, amount), 52);
    const int64_t gained = int64_t{amount} * logic.getConfig(10055) / 100;
    logic.getProgressRecord().notify(ProgressChange::kConversion, static_cast<int32_t>(std::min<int64_t>(gained, INT32_MAX)), 0);
    if (const GameData* tracked = trackedResourceRow(); tracked != nullptr) {
        state.addToList(0, tracked, static_cast<int32_t>(std::min<int64_t>(gained, INT32_MAX)), 52);
    }
    tellProgressChanged(logic, getType());
    return 0;
}

// ---- slots, chosen rows and the reward ladder ----

int SelectionCommand::check(const HomeLogic& logic) const {
    return logic.checkSelection(getRow(0), getRow(1), getInt(2), getBool(3));
}

int SelectionCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    // From the store the choice is placed whether or not the selection table lists it; the screens hear
    // of the selection only when it passes the full check too.
    const bool listed = !getBool(3) || logic.checkSelection(getRow(0), getRow(1), getInt(2), false) == 0;
    logic.getHomeContext()->setSlotAssignment(getRow(0), getRow(1), getInt(2));
    if (listed) {
        contextListener(logic).onSelectionStored(getRow(0), getRow(1), getInt(2));
    }
    tellProgressChanged(logic, getType());
    return 0;
}

// 1 without player, context or progress, or without an owner in the first indexed row; else 0.
int ShuffleChosenItemCommand::check(const HomeLogic& logic) const {
    const HomeSettings* progress = progressOf(logic);
    return logic.getPlayerState() == nullptr || progress == nullptr || progress->getRowAt(0) == nullptr ? 1 : 0;
}

int ShuffleChosenItemCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    HomeSettings& progress = *progressOf(logic);
    const GameData* owner = progress.getRowAt(0);
    std::vector<const GameData*> collected;
    progress.collectedRowsOf(owner, collected);
    for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
        if (!progress.ownsItem(*it)) {
            progress.removeCollectedRow(*it);
        }
    }
    if (!logic.getPlayerState()->hasStateFlag(owner)) {
        return 0;
    }
    std::vector<const GameData*> candidates;
    progress.collectedRowsOf(owner, candidates);
    if (candidates.empty()) {
        if (const GameData* standard = defaultItemOf(owner); standard != nullptr) {
            candidates.push_back(standard);
        }
        for (const GameData* item : progress.rowLists[HomeSettings::kOwnedItems]) {
            if (item != nullptr && progressOwnerOf(item) == owner) {
                candidates.push_back(item);
            }
        }
    }
    if (candidates.empty()) {
        return 2;
    }
    // The draws advance the home's random state, so that the server draws the same rows.
    HomeContext& context = *logic.getHomeContext();
    int32_t random = context.getRandomState();
    const auto count = static_cast<int32_t>(std::min<size_t>(candidates.size(), INT32_MAX));
    const GameData* current = progress.chosenRowOf(owner);
    const int32_t i = BattleRandom::next(random, count);
    const GameData* pick = candidates[static_cast<size_t>(i)];
    if (pick == current) {
        int32_t j = BattleRandom::next(random, count);
        if (j == i) {
            j = (i + 1) % count;
        }
        pick = candidates[static_cast<size_t>(j)];
    }
    context.setRandomState(random);
    progress.setChosenRow(pick);
    if (PlayerState* state = logic.getPlayerState(); state != nullptr) {
        state->getListener().onSlotsChanged();
    }
    tellProgressChanged(logic, getType());
    logic.getProgressRecord().notify(ProgressChange::kSlots);
    return 0;
}

int SelectCombinedEntryCommand::check(const HomeLogic& logic) const {
    return logic.checkCombinedChoice(getInt(0), getInt(1), getBool(2));
}

// The ladder's done count becomes its current index; a slot with an amount chosen at the last head index
// stores the amount as the ladder's chosen value (extraB).
int SelectCombinedEntryCommand::execute(HomeLogic& logic, int, int) {
    if (const int code = check(logic); code != 0) {
        return code;
    }
    RewardLadder& ladder = *logic.getHomeContext()->ladder;
    const int32_t listIndex = getInt(0);
    const RewardLadderSlot& slot = *ladder.getAt(listIndex)->slots[static_cast<size_t>(getInt(1))];
    ladder.extraD = ladder.extraA;
    contextListener(logic).onCommand550(getBool(2) ? listIndex : getInt(1), getBool(2));
    if (slot.hasAmount && ladder.isLastFirstIndex(listIndex)) {
        ladder.extraB = slot.amount;
        contextListener(logic).onCommand550(slot.amount, false);
    }
    tellProgressChanged(logic, getType());
    logic.getProgressRecord().notify(ProgressChange::kCombinedList);
    return 0;
}

// 1 without context, progress or model, for a kind the model does not enable, or without a newest
// track; 2 while the progress counter is 0 or below; else 0.
int FeatureEventCommand::check(const HomeLogic& logic) const {
    const HomeSettings* progress = progressOf(logic);
    const HomeModel* model = logic.getHomeContext() != nullptr ? logic.getHomeContext()->getModel() : nullptr;
    if (progress == nullptr || model == nullptr || !model->hasEventKind(getInt(0)) || newestTrack(logic) == nullptr) {
        return 1;
    }
    return progress->headValues[HomeSettings::kCounterA] <= 0 ? 2 : 0;
}

int FeatureEventCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    contextListener(logic).onValueApplied(getInt(0));
    return 0;
}

// ---- cost target, row choices and collection rewards ----

int ReleaseCostTargetCommand::check(const HomeLogic& logic) const {
    return logic.checkReleaseCostTarget(getRow(0));
}

int ReleaseCostTargetCommand::execute(HomeLogic& logic, int, int) {
    if (const int code = check(logic); code != 0) {
        return code;
    }
    HomeSelections& list = *logic.getHomeContext()->selections;
    const GameData* released = nullptr;
    if (SelectionChoice* target = list.target(); target != nullptr) {
        if (list.isInRowListB(target->row)) {
            released = target->row;
            list.removeSelected(released);
        } else {
            list.value = home_wire::addSaturating(list.value, target->value5);
            target->value5 = 0;
        }
    }
    tellProgressChanged(logic, getType());
    const SelectionChoice* entry = list.findEntry(getRow(0));
    if (entry != nullptr && logic.getPlayerState() != nullptr) {
        const int32_t covered = coveredByPool(list, *entry);
        logic.getPlayerState()->getListener().onCostTargetReleased(released, getRow(0), covered,
                                                                   list.value - covered);
    }
    return 0;
}

// rowA a character, rowB a choice, value a slot (0..255). With flag the choice of (rowA, slot) is removed
// (case 2); without flag rowB is placed in the slot (case 1), or, without rowB, every choice of rowA is
// cleared (case 3). 1 without player, context or rowA; 2 for a character the player does not own; 3 for a
// slot outside 0..255 (cases 1 and 2); 4 when nothing would change; case 1 also refuses with the
// selection check's code 4 for a choice that does not belong to the character. A choice of the collection
// screen's tables (28, 52, 76) belongs to any character: it is refused with 4 when it is already in the
// slot or the home does not offer it in that slot (HomeLogic::getRowAvailability with the slot as mode).
int SetRowChoiceCommand::check(const HomeLogic& logic) const {
    const PlayerState* state = logic.getPlayerState();
    const HomeContext* context = logic.getHomeContext();
    const GameData* character = getRow(0);
    if (state == nullptr || context == nullptr || character == nullptr) {
        return 1;
    }
    if (!state->isInDerivedList(character)) {
        return 2;
    }
    const int32_t slot = getInt(3);
    const bool clearAll = !getBool(2) && getRow(1) == nullptr;
    if (!clearAll && (slot < 0 || slot > 255)) {
        return 3;
    }
    if (getBool(2)) {
        return context->findSlotAssignment(character, slot) == nullptr ? 4 : 0;
    }
    if (clearAll) {
        const bool any = std::any_of(context->rowLinks.begin(), context->rowLinks.end(),
                                     [character](const HomeRowLink& link) { return link.first == character; });
        return any ? 0 : 4;
    }
    const GameData* choice = getRow(1);
    const int table = choice->getTableId();
    if (table == 28 || table == 52 || table == 76) {
        return context->findSlotAssignment(character, slot) == choice || logic.getRowAvailability(choice, false, slot) != 0
                   ? 4
                   : 0;
    }
    const int code = logic.checkSelection(character, choice, slot, true);
    return code == 3 ? 4 : code;
}

int SetRowChoiceCommand::execute(HomeLogic& logic, int, int) {
    if (const int code = check(logic); code != 0) {
        return code;
    }
    HomeContext& context = *logic.getHomeContext();
    int which = 1;
    if (getBool(2)) {
        context.removeSlotAssignments(getRow(0), getInt(3));
        which = 2;
    } else if (getRow(1) == nullptr) {
        context.removeSlotAssignments(getRow(0), -1);
        which = 3;
    } else {
        context.setSlotAssignment(getRow(0), getRow(1), getInt(3));
    }
    contextListener(logic).onCommand568(*this, which);
    return 0;
}

// 1 without player, context or row; 2 without a row counter for the row; 3 when its claimed count (second)
// has reached its total (first); else 0.
int ClaimCollectionRewardCommand::check(const HomeLogic& logic) const {
    const HomeContext* context = logic.getHomeContext();
    if (logic.getPlayerState() == nullptr || context == nullptr || getRow(0) == nullptr) {
        return 1;
    }
    const RowCounter* counter = context->rowCounters.find(getRow(0));
    if (counter == nullptr) {
        return 2;
    }
    return counter->second >= counter->first ? 3 : 0;
}

// The reward itself is granted by the server (a delivery); here the counter moves on and the event sink hears
// of the reward the claim brings.
int ClaimCollectionRewardCommand::execute(HomeLogic& logic, int, int) {
    if (const int code = check(logic); code != 0) {
        return code;
    }
    HomeContext& context = *logic.getHomeContext();
    if (RowCounter* counter = context.rowCounters.find(getRow(0))) {
        counter->second = home_wire::addSaturating(counter->second, 1);
    }
    const bool flag = getBool(2);
    std::unique_ptr<RewardEntry> reward = collectionRewardBuilders[flag ? 0 : 1](getRow(0), getInt(1));
    if (!flag && rewardIsConvertible(*reward, logic)) {
        reward = convertDoubling(*reward);
    }
    contextListener(logic).onCommand569(*this);
    contextListener(logic).onCollectionRewardClaimed(getRow(0), *reward, flag);
    logic.getProgressRecord().notifyRow(ProgressChange::kCollection, getRow(0), getInt(1));
    return 0;
}

} // namespace ql

namespace ql {

int UnlockOpenItemsCommand::execute(HomeLogic& logic, int, int) {
    if (!logic.anyNewItemAvailable()) {
        return 0;
    }
    HomeSettings& progress = *progressOf(logic);
    const DataTable* table = DataTables::getTable(29);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const GameData* item = table->rowAt(i);
        if (logic.isNewItemAvailable(item)) {
            progress.rowLists[HomeSettings::kOwnedItems].push_back(item);
            tellProgressChanged(logic, getType());
            if (PlayerState* state = logic.getPlayerState(); state != nullptr) {
                state->getListener().onCommandApplied(getType(), 0, item);
            }
            logic.getProgressRecord().notifyCommand(getType(), 0, item);
        }
    }
    return 0;
}

int MarkMissionsSeenCommand::execute(HomeLogic& logic, int, int) {
    if (HomeSettings* progress = progressOf(logic); progress != nullptr && progress->markMissionsSeen()) {
        tellProgressChanged(logic, getType());
    }
    return 0;
}

} // namespace ql
