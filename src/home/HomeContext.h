#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "data/RewardEntry.h"
#include "home/GearLists.h"
#include "home/HomeEntry.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"

// The home context: everything the server sends about the player's home besides the player's own
// counters. It holds the settings record, the home model, the owner's id, the numbered home entries, the
// grant units waiting to be applied, rows and row links, the reward ladder, row groups, the selections,
// row counters and flag rows, and a listener that hears the home logic's changes to it.
//
// decode reads outside bytes field by field in wire order (home/HomeWire.h: every count bounded by the
// bytes left, an entry of an unknown type refuses the whole message). A caller that must not lose its
// context to bad bytes decodes into a new context and keeps it only when the stream has not failed
// (HomeDataBody does). Main thread only; the context owns everything it points to except data rows.

namespace ql {

class ByteStream;
class ChecksumSink;
class GameData;
class PlayerState;

class Command;
class HomeContext;
class HomeEntry;
class HomeLogic;
struct GrantBundle;
struct GrantUnit;

// Hears the home logic's changes to a context, each right after it is made. Every operation does nothing
// by default; a view of the home state installs its own (HomeContext::setListener). Records and rows are
// passed by pointer or reference and stay with the caller. Commands whose values have no settled meaning
// are passed whole. It is also the home's event sink (HomeEventSink): the context creates a default one
// with itself, so that every home event has a receiver, and the home mode puts its own in place.
class HomeContextListener {
public:
    virtual ~HomeContextListener() = default;
    // The context is being destroyed (called once, just before it deletes the listener).
    virtual void onContextDestroyed() {}
    virtual void onTrackTierCommand(const Command& /*command*/, bool /*kind38*/) {}
    virtual void onEntry48Applied(const HomeEntry& /*entry*/, int32_t /*number*/) {}
    // A one-entry list built for the call and freed after it.
    virtual void onRewardHandedOn(const RewardEntryList& /*rewards*/) {}
    virtual void onQueuedValueTaken(int32_t /*value*/, int32_t /*commandValue*/) {}
    virtual void onEntry86Taken(const HomeEntry& /*entry*/) {}
    virtual void onContextRecordChanged(int32_t /*key*/, int32_t /*value*/, int32_t /*previous*/,
                                        int32_t /*second*/) {}
    virtual void onSelectedValueSet(int32_t /*value*/) {}
    virtual void onLinkedFlagToggled(bool /*flag*/) {}
    virtual void onLinkedCounterRaised(int32_t /*value*/) {}
    virtual void onGrantUnitApplied(const GrantUnit& /*unit*/) {}
    virtual void onEntryTakenOut(const HomeEntry& /*entry*/) {}
    virtual void onEntryClaimed(const HomeEntry& /*entry*/) {}
    virtual void onSettingStored(int32_t /*value*/) {}
    virtual void onTrackStepRewards(const std::vector<const GrantBundle*>& /*bundles*/) {}
    virtual void onEntry94Or75Applied(const HomeEntry& /*entry*/, int32_t /*flag*/) {}
    virtual void onEntry93Applied(const HomeEntry& /*entry*/, int32_t /*value*/) {}
    virtual void onEntry72Applied(const HomeEntry& /*entry*/) {}
    virtual void onCommand560(int32_t /*value*/, int32_t /*tag*/) {}
    virtual void onItemMarkedByEntry(int32_t /*number*/) {}
    virtual void onEntryHandedToContext(const HomeEntry& /*entry*/) {}
    virtual void onEntry55Applied(const HomeEntry& /*entry*/, int32_t /*value*/) {}
    virtual void onEntry68Or67Applied(int32_t /*number*/, int64_t /*value*/, const RewardEntry* /*reward*/) {}
    virtual void onItemBought(int32_t /*item*/, int32_t /*kind*/, int32_t /*cost*/) {}
    virtual void onCommand550(int32_t /*value*/, bool /*flagCase*/) {}
    virtual void onRecentChoiceAdded(const GameData* /*choice*/) {}
    virtual void onChoiceStoredAndSelected(const GameData* /*owner*/, const GameData* /*choice*/,
                                           int32_t /*slotOrValue*/) {}
    virtual void onSelectionStored(const GameData* /*owner*/, const GameData* /*choice*/, int32_t /*slot*/) {}
    virtual void onEntry52Applied(const GameData* /*owner*/, const GameData* /*choice*/) {}
    // Entry 49 named a character and an amount for its record (before the record is raised).
    virtual void onEntry49Applied(const GameData* /*character*/, int32_t /*amount*/) {}
    // Entry 65 or 67 added an item (table 29) to the linked context's owned items.
    virtual void onItemRewardAdded(const GameData* /*item*/, int32_t /*amount*/) {}
    virtual void onChoiceAdded(const GameData* /*owner*/, const GameData* /*choice*/) {}
    virtual void onRecordDelivered(const GameData* /*row*/) {}
    virtual void onOfferCommand(const Command& /*command*/) {}
    virtual void onRecordFlagCleared(const Command& /*command*/) {}
    virtual void onValueApplied(int32_t /*value*/) {}
    virtual void onProgressItemMarked(int32_t /*number*/) {}
    // A delivery took the mark off the progress item (kind 159).
    virtual void onProgressItemUnmarked(int32_t /*number*/) {}
    virtual void onTrackPointsChanged(int32_t /*track*/, int32_t /*difference*/) {}
    virtual void onItemValueRaised(int32_t /*number*/, int32_t /*amount*/) {}
    virtual void onItemAppliedByEntry(int32_t /*number*/) {}
    virtual void onLinkedItemFlagged(int32_t /*number*/) {}
    virtual void onItemAppliedByLevelEntry(int32_t /*item*/) {}
    virtual void onCommand569(const Command& /*command*/) {}
    // A collection reward was claimed for row: the reward (with flag: the amount reward; without: the
    // character-points reward or its conversion), valid only during the call.
    virtual void onCollectionRewardClaimed(const GameData* /*row*/, const RewardEntry& /*reward*/, bool /*flag*/) {}
    virtual void onCharacterRecordRaised(const GameData* /*row*/, int32_t /*amount*/) {}
    // which: 1, 2 or 3 for the three cases of the command.
    virtual void onCommand568(const Command& /*command*/, int /*which*/) {}
    virtual void onDelivery174(bool /*atLeastOne*/) {}
    virtual void onDelivery93() {}
    virtual void onDelivery98To101(bool /*a*/, bool /*b*/, bool /*c*/) {}
    virtual void onDelivery149To152(bool /*a*/, bool /*b*/, bool /*c*/) {}
    virtual void onDelivery142() {}
    virtual void onDelivery138() {}
    // hasValue false for the command that clears it.
    virtual void onLinkedSelectedValueSet(int32_t /*value*/, bool /*hasValue*/) {}
    // A slot assignment stored (the item, the choice, the slot), whatever asked for it; an unlocked item
    // put in place of the one of the same character and param.
    virtual void onSlotAssignmentSet(const GameData* /*item*/, const GameData* /*choice*/, int32_t /*slot*/) {}
    virtual void onUnlockedItemReplaced(const GameData* /*item*/) {}
    // A claimed tier whose reward the server grants: kind, track, the reward, the row, bit (index + 2).
    virtual void onTierRewardClaimed(int32_t /*kind*/, int32_t /*track*/, const RewardEntry* /*reward*/,
                                     const GameData* /*row*/, int32_t /*bit*/) {}
    // A claimed tier whose reward the screens follow up themselves (types 13, 18, 29, 37 and 44: the
    // player's listener heard onTierClaimed first): kind, track, the reward, the row, bit (index + 2).
    virtual void onTierKept(int32_t /*kind*/, int32_t /*track*/, const RewardEntry* /*reward*/,
                            const GameData* /*row*/, int32_t /*bit*/) {}
    // A progress entry moved along its thresholds (its number, the distance its start moved).
    virtual void onEntryAdvanced(int32_t /*number*/, int32_t /*distance*/) {}
    // The home's first counter grown by a grant (amount, before, after, reason); a row marked as granted
    // once (its held state before and after, the reason).
    virtual void onFirstCounterAdded(int32_t /*amount*/, int32_t /*before*/, int32_t /*after*/, int /*reason*/) {}
    virtual void onRowHeld(const GameData* /*row*/, bool /*before*/, bool /*after*/, int /*reason*/) {}
    // What the grant units tell the home observer: a row seen (type 9), a row held (type 11), an amount of
    // the common currency row added (type 24), each with the caller's value e.
    virtual void onGrantRowSeen(const GameData* /*row*/, int64_t /*callerValue*/) {}
    virtual void onGrantRowHeld(const GameData* /*row*/, int64_t /*callerValue*/) {}
    virtual void onGrantResourceAdded(int32_t /*amount*/, int64_t /*callerValue*/) {}
    // What the server commands tell the home observer: a balance grant that was not paid (its source id,
    // the amount) and the purchase value it carried; the signal of a finished track step and, unless one
    // of its units carried reason 48, its rewards to show (the bundles, the track, the signal); each
    // configuration value of the replaced home model against the new model's value of its id (null when
    // it has none; changed when none or different), then the replacement; a balance purchase's outcome
    // (its check code, whatever it is, the item and the kind).
    virtual void onBalanceGranted(int32_t /*sourceId*/, int32_t /*amount*/) {}
    virtual void onPurchaseValue(int32_t /*value*/) {}
    // The offer row of an unpaid balance grant: a pass that made the newest progress track premium (its
    // number), or a pass row without the premium flag.
    virtual void onTrackPassGranted(int32_t /*number*/) {}
    virtual void onGrantSourceRow(const GameData* /*row*/) {}
    virtual void onTrackStepSignal(int32_t /*signal*/) {}
    virtual void onTrackStepRewardsShown(const std::vector<const GrantBundle*>& /*bundles*/, int32_t /*track*/,
                                         int32_t /*signal*/) {}
    // A finished step the server confirmed, for the home's list of finished steps ({kind, 0, the step's
    // value}); the refresh of the screens that show rewards, after the rewards of a step were shown.
    virtual void onStepFinished(int32_t /*kind*/, int32_t /*zero*/, int32_t /*stepValue*/) {}
    virtual void onRewardsRefresh() {}
    // A claimed entry of type 90 added a row that is not shown as a reward: the row and the count added.
    virtual void onRowRewardAdded(const GameData* /*row*/, int32_t /*count*/) {}
    virtual void onModelValueCompared(const ConfigValue& /*old*/, const ConfigValue* /*now*/, bool /*changed*/) {}
    virtual void onModelReplaced() {}
    virtual void onPurchaseChecked(int /*code*/, int32_t /*item*/, int32_t /*kind*/) {}
    // A delivery applied (whatever its kind did), told last.
    virtual void onDeliveryApplied(const Command& /*delivery*/) {}
    // A claimed entry once its type's effect is applied (the home screen starts the flights it stands for).
    virtual void onEntryApplied(const HomeEntry& /*entry*/) {}
    // What the client commands tell the home observer: a row's grade state raised; a row put into a slot
    // of the row array (row, slot) and the selection signals (-1, then the slot); a row refused for a slot
    // because it is null or not available (HomeLogic::isRowAvailable; told before the refusal); the settings
    // signal (0).
    virtual void onGradeStateRaised(const GameData* /*row*/) {}
    virtual void onSlotRowSet(const GameData* /*row*/, int32_t /*slot*/) {}
    virtual void onSelectionSignal(int32_t /*slot*/) {}
    virtual void onSlotRowUnavailable(const GameData* /*row*/) {}
    virtual void onSettingsSignal(int32_t /*value*/) {}
    // The server replaced the reward ladder or the selections (their signals), or set the duration of the
    // progress entries (seconds).
    virtual void onLadderReplaced() {}
    virtual void onSelectionsReplaced() {}
    virtual void onDurationSet(int32_t /*seconds*/) {}
    // The server marked the progress complete (the settings' completion flag).
    virtual void onProgressCompleted() {}
};

// The receiver of the home's events is the context's listener: one interface for both.
using HomeEventSink = HomeContextListener;

// A grant waiting in the context. Wire order: amount, row, type, secondRow, thirdRow, variantRow, extra,
// reason (not the member order).
struct GrantUnit {
    int32_t type = 0;
    int32_t amount = 0;
    const GameData* row = nullptr;
    const GameData* secondRow = nullptr;
    const GameData* thirdRow = nullptr;
    const GameData* variantRow = nullptr;
    int32_t extra = 0;
    int32_t reason = 0;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

// Two rows and a small value that travels as one unsigned byte: a row, an item row and an int (the row
// links are the slot assignments {item, choice, slot}).
struct HomeRowLink {
    const GameData* first = nullptr;
    const GameData* second = nullptr;
    int32_t value = 0; // 0..255

    // A value outside 0..255 is reported and its low byte written.
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

// A reward and, when hasAmount, an amount.
struct RewardLadderSlot {
    std::unique_ptr<RewardEntry> reward;
    int32_t amount = -1;
    bool hasAmount = false;

    void encode(ChecksumSink& stream) const; // the reward, hasAmount, amount when hasAmount
    void decode(ByteStream& stream);
};

struct RewardLadderTier {
    int32_t value = 0;
    std::vector<std::unique_ptr<RewardLadderSlot>> slots;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

struct RewardLadderStep {
    int32_t value = 0;
    std::vector<std::unique_ptr<RewardLadderTier>> tiers;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

// The combined reward ladder: a head step, further steps (one of which is current, by its value), and
// five ints (current index, two values, done count, current step value). topValue is computed on reading.
struct RewardLadder {
    std::unique_ptr<RewardLadderStep> head;
    std::vector<std::unique_ptr<RewardLadderStep>> steps;
    int32_t extraA = 0; // the current index
    int32_t extraB = 0;
    int32_t extraC = 0;
    int32_t extraD = -1; // the done count
    int32_t extraE = -1; // the value of the current step
    int32_t topValue = 0;

    // head (an empty step when missing), the steps, then extraA..extraE.
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);

    // Tier n counted through the head's tiers, then through the current step's; null outside them.
    RewardLadderTier* getAt(int32_t n) const;
    // n is the last index of the head's tiers.
    bool isLastFirstIndex(int32_t n) const;
    // extraC - a and extraB - a (saturated).
    int32_t remainingC(int32_t a) const;
    int32_t remainingB(int32_t a) const;

    // The ladder read as the home's timed reward: its steps unlock one after another. The current step is
    // extraA, the claimed count extraD, the last step topValue; extraC is when the current step ends and
    // extraB when the next one unlocks, both in whole seconds from the home data's arrival.
    int32_t currentStep() const { return extraA; }
    int32_t claimedCount() const { return extraD; }
    int32_t lastStep() const { return topValue; }
    bool currentUnclaimed() const { return extraD < extraA; }
    // The step the timed reward shows: the current one, or once it is claimed the next, at most the last.
    int32_t shownStep() const;
    // The current step's time left and the wait for the next step, `elapsed` seconds after the arrival.
    int64_t secondsLeft(int64_t elapsed) const { return int64_t{extraC} - elapsed; }
    int64_t secondsToNext(int64_t elapsed) const { return int64_t{extraB} - elapsed; }
};

// The home's reward list: entries whose progress (amount of target) the home screen shows; a finished or
// locked list shows its first entry's progress without animating it.
struct HomeRewardListEntry {
    const GameData* row = nullptr;
    int32_t amount = 0;
    int32_t target = 0;
    // amount x 100 / target; 0 for a target of 0 or below.
    int32_t percent() const {
        return target > 0 ? static_cast<int32_t>(int64_t{amount} * 100 / target) : 0;
    }
};
struct HomeRewardList {
    std::vector<HomeRewardListEntry> entries;
    bool finished = false;
    bool locked = false;
};

using RowItemEntry = HomeRowLink;

struct ChoiceOption {
    int32_t value = 0;
    std::unique_ptr<RewardEntry> reward;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

// A choice whose wire form depends on whether it names a row: without a row value1 travels and value5
// and the extra rows do not; with a row the reverse.
struct HomeSelections;

// As a cost entry (a character the player works towards): row, value1 = the class of an entry without a
// row, value2 = price, value3 = unitAmount (premium for the whole price), options = reward tiers
// {threshold, reward}, value5 = progress, value6 = group, extraRows = linked rows.
struct SelectionChoice {
    const GameData* row = nullptr;
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    std::unique_ptr<std::vector<std::unique_ptr<ChoiceOption>>> options; // null travels as -1
    int32_t value5 = 0;
    int32_t value6 = 0;
    std::vector<const GameData*> extraRows;
    // Not on the wire: the tiers rebuilt for a discount percent.
    int32_t cachedPercent = 0;
    std::unique_ptr<std::vector<std::unique_ptr<ChoiceOption>>> discountedTiers;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);

    // ---- cost entry (home/CostEntries.cpp) ----
    int32_t getClass() const; // the row's item class, value1 without a row
    int32_t getAdjustedPrice(const HomeSelections& list) const;
    int32_t getRemaining(const HomeSelections& list) const;
    // value3, discounted when the list's discount applies; else, with a context holding a progress and a
    // model, capped by the amount of the progress's offer for the row (offerAmountForModel).
    int32_t getUnitAmount(const HomeSelections& list, const HomeContext* context = nullptr) const;
    // (a + r x u - 1) / a with a the adjusted price, r the remaining, u the unit amount; 0 for a price of 0.
    int32_t getPremiumPrice(const HomeSelections& list, const HomeContext* context = nullptr) const;
    int32_t getUnitsToBuy(const HomeSelections& list) const;
    // The tiers with their thresholds discounted (rebuilt when the percent changes); null without tiers.
    const std::vector<std::unique_ptr<ChoiceOption>>* getDiscountedTiers(const HomeSelections& list);
    // progress += amount (saturating); each discounted tier passed adds a copy of its reward to out (when
    // given). Returns the old progress.
    int32_t addProgress(int32_t amount, const HomeSelections& list, RewardEntryList* out);
    int appendLinkedRows(std::vector<const GameData*>& out) const;
};

// As the cost entry list: rowsA = rows deciding per item class which row a discount belongs to, rowsB =
// rows left out of the recent characters, focus = the target row before the last change, choicesA = the
// selected entries (the first is the current target), choicesB = the others, ids = discounts {key in
// high, percent in low}, value = the pool.
struct HomeSelections {
    using Entries = std::vector<std::unique_ptr<SelectionChoice>>;
    std::unique_ptr<std::vector<const GameData*>> rowsA;
    std::unique_ptr<std::vector<const GameData*>> rowsB;
    const GameData* focus = nullptr;
    std::unique_ptr<Entries> choicesA;
    std::unique_ptr<Entries> choicesB;
    std::unique_ptr<std::vector<LongId>> ids;
    int32_t value = 0;

    // The selected and the other entries together (an absent list counts 0).
    int sumTwoCounts() const {
        return (choicesA != nullptr ? static_cast<int>(choicesA->size()) : 0) +
               (choicesB != nullptr ? static_cast<int>(choicesB->size()) : 0);
    }

    // Each nullable list as its count and elements, or -1 for none.
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);

    // ---- cost entry list (home/CostEntries.cpp) ----
    SelectionChoice* findEntry(const GameData* row) const;
    SelectionChoice* findSelectedEntry(const GameData* row) const;
    SelectionChoice* target() const; // the first selected entry
    bool isInRowListB(const GameData* row) const;
    // The row is among the marked rows (rowsB), searched from the last one down; false without the list.
    bool containsMarkedRow(const GameData* row) const;
    int32_t discountFor(int32_t key) const; // 100 without a discount
    bool discountApplies(const SelectionChoice* entry) const;
    int collectGroup(int32_t group, std::vector<SelectionChoice*>& out) const;
    void collectSelectedInRowListB(std::vector<SelectionChoice*>& out) const;
    bool isInFirstGroup(const GameData* row) const;
    bool canRemoveFromTarget(const GameData* row) const;
    // (home/SelectionQueries.cpp) The leading entries of the others that share the first one's group
    // (entries without a row skipped), appended; their number. Every selected entry but the target,
    // appended. The number of rows B (0 without the list).
    int collectFirstTierEntries(std::vector<SelectionChoice*>& out) const;
    void appendOtherTierEntries(std::vector<SelectionChoice*>& out) const;
    int trackRowCount() const;
    bool isActive() const;
    bool needsSelection() const;
    bool isTargetComplete() const;
    int32_t getPremiumPriceForRow(const GameData* row, const HomeContext* context = nullptr) const; // -1 without entry
    int32_t getUnitsForRow(const GameData* row) const;        // -1 without entry
    // Makes the row's entry the target (same item class only): progress, groups and linked rows move
    // over, the old target takes the new one's place among the others. Whether it changed anything.
    bool selectEntry(const GameData* row);
    // Takes the first selected entry of the row out (its progress returns to the pool); targetRow becomes
    // the row. Whether there was one.
    bool removeSelected(const GameData* row);
    // Spends the pool: on the target up to its remaining (the tier rewards passed are told to the player's
    // listener and dropped), or, with neither a target nor other entries, into the tracked resource at
    // configuration value 10054 percent (rounded up; the pool is kept when that value is 0 or less).
    // Nothing with an empty pool or without a player state.
    void spendPool(HomeLogic& logic);
    void clear();
    // Adds points to the pool (saturating; nothing for an amount of 0 or less or without a player state),
    // tells the player's listener (amount, pool) and spends the pool.
    void addPoints(int32_t amount, HomeLogic& logic);
    // The others list (the entries not selected); null when there is none.
    Entries* getOthers() const { return choicesB.get(); }
};

// The screens' name for the selections: the row queue (its first selected entry is the current one).
using RowQueue = HomeSelections;

// The player's appearance for one row: rows[0] the key row (null in the default record), rows[1..4] the
// four part rows (null: not set), flags[0..3] one flag per part.
struct FlagRowRecord {
    std::array<const GameData*, 5> rows{};
    std::array<bool, 4> flags{};

    void clear() { *this = FlagRowRecord{}; }
    // Part `part` (1 to 4; others are ignored) becomes (row, flag).
    void setPart(int part, const GameData* row, bool flag);
    // True when one of the four parts has its row and its flag set.
    bool anyPartShowsFlaggedRow() const {
        for (size_t part = 1; part < rows.size(); ++part) {
            if (rows[part] != nullptr && flags[part - 1]) {
                return true;
            }
        }
        return false;
    }
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    // A copy made through the wire form (a 100-byte scratch stream): its rows are found again by global
    // id, so a row the tables no longer hold comes back null.
    FlagRowRecord clone() const;
};

// The appearance settings: the default record (head) and one record per key row.
struct FlagRows {
    FlagRowRecord head;
    std::vector<std::unique_ptr<FlagRowRecord>> records;

    // The default record for a null row, else the first record of that key row; null when there is none.
    const FlagRowRecord* find(const GameData* row) const;
    // As find, a missing record created (key row set, the rest clear) and appended.
    FlagRowRecord& findOrCreate(const GameData* row);
    // The default record with the row's own parts laid over it: a part the own record sets replaces the
    // default's, a part it leaves unset but flags becomes (no row, flagged); the rest stay the default's.
    // A row without a record of its own gives a copy of the default.
    FlagRowRecord resolveFor(const GameData* row) const;
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

// One of the home's recent choices: the chosen row and an int kept with it. Not on the wire.
struct RecentChoice {
    const GameData* row = nullptr;
    int32_t value = 0;

    bool operator==(const RecentChoice& other) const = default;
};

// A claimed triple {kind, value, key}; its byte form is three 32-bit ints in that order.
struct ClaimedTriple {
    int32_t kind = 0;
    int32_t value = 0;
    int32_t key = 0;

    bool operator==(const ClaimedTriple& other) const = default;
    // kind * 841 + value * 29 + key + 463391, wrapping.
    int32_t hash() const;
    // The sum of the products of the three fields, wrapping.
    int32_t product(const ClaimedTriple& other) const;
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

class HomeContext {
public:
    // randomState: the home's random generator state (not on the wire).
    explicit HomeContext(int32_t randomState = 0);
    // Tells the listener once, then deletes it.
    ~HomeContext();
    HomeContext(const HomeContext&) = delete;
    HomeContext& operator=(const HomeContext&) = delete;

    // Wire order: settings, model, owner id (two 32-bit ints), entries (type id and body each), queue
    // value, queue flag, grant queue, rows, row links, ladder (optional), row groups, selections
    // (optional), row counters, flag rows.
    void encode(ChecksumSink& stream) const;
    // Reads the wire form into this context. A grant-queue count of 0 or less keeps the grant queue and
    // queue flag held before (the flag read is dropped).
    void decode(ByteStream& stream);

    // The logic that adopted the context (set by HomeLogic when it takes it); null before.
    HomeLogic* getLogic() const { return logic_; }
    void setLogic(HomeLogic* logic) { logic_ = logic; }
    // Never null.
    HomeContextListener* getListener() const { return listener_.get(); }
    HomeEventSink* getEventSink() const { return listener_.get(); }
    // Installs the view's listener (null restores the default one); the old one is deleted unheard.
    void setListener(std::unique_ptr<HomeContextListener> listener);
    HomeSettings* getLinkedContext() const { return settings_.get(); }
    HomeModel* getModel() const { return model_.get(); }
    // Replaces the model (the previous one is deleted).
    void setModel(std::unique_ptr<HomeModel> model) { model_ = std::move(model); }
    void setSettings(std::unique_ptr<HomeSettings> settings) { settings_ = std::move(settings); }
    // Replace the ladder, the selections and the row counters (the previous ones are deleted).
    void setLadder(std::unique_ptr<RewardLadder> value) { ladder = std::move(value); }
    void setSelections(std::unique_ptr<HomeSelections> value) { selections = std::move(value); }
    // The selections as the screens' row queue (its first selected entry is the one shown); null when the
    // context has none.
    HomeSelections* getRowQueue() const { return selections.get(); }
    // Element `index` of the model's counter list (intList2); 0 without a model or outside the list.
    int32_t getModelCounter(int index) const;
    // Appends the id to the context's id list unless it is there already; true when it was added.
    bool addUniqueId(int32_t id);
    const std::vector<int32_t>& uniqueIds() const { return uniqueIds_; }
    void setRowCounters(RowEntryList value) { rowCounters = std::move(value); }
    // Replaces the gear list: the current list and its records are deleted first.
    void setGearList(CharacterGearList list) {
        rowGroups.clear();
        rowGroups = std::move(list);
    }
    const CharacterGearList& getGearList() const { return rowGroups; }
    // The progress entry with the largest number has its done flag set; false without entries.
    bool isNewestEntryFlagged() const;
    const LongId* getOwnerId() const { return ownerId_.get(); }
    void setOwnerId(const LongId& id) { ownerId_ = std::make_unique<LongId>(id); }
    // The code the player stored for the account pages (empty when none; kept on this side only).
    const String& getStoredCode() const { return storedCode_; }
    void setStoredCode(const String& code) { storedCode_ = code; }
    // When the home data holding this context arrived (a tick of getTimeTicks); offers with a time limit
    // count their seconds from it. A context built on this side has none.
    void stampArrival(int64_t ticks) {
        arrivalTicks_ = ticks;
        hasArrival_ = true;
    }
    bool hasArrival() const { return hasArrival_; }
    int64_t getArrivalTicks() const { return arrivalTicks_; }
    // Whole seconds since the arrival (0 for an arrival stamped in the future); -1 without one.
    int32_t secondsSinceArrival() const;
    int32_t getRandomState() const { return *randomState_; }
    void setRandomState(int32_t value) { *randomState_ = value; }

    // Settings lookups (fallback / null / -1 without settings).
    int32_t getConfigValue(int32_t id, int32_t fallback) const;
    const GameData* getRowAt(int n) const;
    ProgressItem* findEntry(int32_t number) const;
    int32_t getMaxEntryNumber() const;
    // Index into the model's ladder search list nearest to v; -1 without a model or list.
    int32_t findNearestLadderIndex(int32_t v) const;
    // The item of the model's first item list whose row is row, or of the second list when the player
    // state's flag bit (0x10 of the row's list 7 value) is set; null when none.
    HomeModelItem* findEntryForRow(const PlayerState& state, const GameData* row) const;
    // A character whose base entry names a release track t above 0: too early while the newest progress
    // track is below t - 1; the next release when t is the newest track + 1. False without settings.
    bool isRowTooEarly(const GameData* row) const;
    bool isRowNextRelease(const GameData* row) const;

    // Configuration questions (the model's values with their defaults; the settings' values for 28).
    // a * value 10055 / 100, saturating; 0 without a model.
    int32_t scaledByPercent(int32_t a) const;
    // Values 10023 and 10024 are both 1.
    bool areBothFlagsOn() const;
    // Value 10053 (its default without a model) and value 10030 (0 without a model).
    int32_t getValue10053() const;
    int32_t getValue10030() const;
    // 1 <= n <= 3.
    static bool isChoiceInRange(int32_t n) { return n >= 1 && n <= 3; }
    // Bit n (0..31) of the settings' value 28; false for any other n.
    bool isConfigValueBitSet(int n) const;
    // The game mode is flagged for the mode's list popup (the map info popup's extra button): its bit of
    // the settings' value 28.
    bool isModeFlagged(int32_t mode) const { return isConfigValueBitSet(mode); }
    // The start value of progress entry number, 0 when absent.
    int32_t entryStartFor(int32_t number) const;
    // The progress's offer for the row (HomeSettings::findOfferForRow); null without progress.
    RewardBundle* findOfferForRow(const GameData* row) const;
    // Removes every progress entry numbered n; the number removed.
    int removeEntriesNumbered(int32_t number);
    // The rows granted once (the settings' heldRows); false without settings.
    bool isHeld(const GameData* row) const;
    // The item (table 29) is still to be had: the settings do not own it (HomeSettings::ownsItem); false
    // without settings or item.
    bool checkItem(const GameData* item) const;

    // Replaces the model's event lists with a local list built from the data tables (for a home without
    // a server). The builder's values: a variant (odd: the events of kinds 16 and 17 run long and go to
    // the second list) and two seeds that pick the modes and rows. Nothing without a model.
    void buildLocalEvents();
    void buildLocalEventsSeeded(int32_t seedA, int32_t seedB);
    static void setLocalEventVariant(int32_t variant);

    // Unlocked items (rows, table 23): every row with the item's character and param is replaced by the
    // item, which goes last.
    void replaceUnlockedItem(const GameData* item);
    // The first unlocked item of the character with the param; null when none.
    const GameData* findUnlockedItem(int32_t param, const GameData* character) const;
    // Slot assignments (rowLinks): every link of (item, slot) is replaced by {item, choice, slot}.
    void setSlotAssignment(const GameData* item, const GameData* choice, int32_t slot);
    // Appends a new row-item entry (row, item, value) to the row links; returns it.
    RowItemEntry& addRowItemEntry(const GameData* row, const GameData* item, int32_t value);
    // Removes the links of (item, slot), or every link of item for a slot below 0; the number removed.
    int removeSlotAssignments(const GameData* item, int32_t slot);
    // The row group headed by row, created (empty) when asked and missing; null otherwise.
    RowGroup* findRowGroup(const GameData* row, bool create);

    // The choice that the row links assign to (row, slot); null when none.
    const GameData* findSlotAssignment(const GameData* row, int32_t slot) const;
    // The first row group headed by row lists choice; false without a group, row or choice.
    bool selectionContains(const GameData* row, const GameData* choice) const;
    // The choice the row's selection group holds for slot 0 or 1; null without a group; another slot is
    // reported.
    const GameData* findSelectedForRow(const GameData* row, int32_t slot) const;

    // The items the player has not looked at yet (not on the wire; each item once, in the order added).
    const std::vector<const GameData*>& newItems() const { return newItems_; }
    void addNewItem(const GameData* item);
    // False when the item was not listed.
    bool removeNewItem(const GameData* item);
    bool findNewItem(const GameData* item) const;
    // The listed equipment items (table 23) of the parameter whose referenced row is `row`.
    int32_t countNewItemsOfRow(const GameData* row, int32_t param) const;

    // Claim keys sent and not yet confirmed (not on the wire).
    bool isClaimKeyFree(int32_t key) const;
    void addPendingClaimKey(int32_t key) { addClaimKey(key); }
    // Adds the key to the pending claim keys unless it is there already.
    void addClaimKey(int32_t key) {
        if (isClaimKeyFree(key)) {
            pendingClaimKeys_.push_back(key);
        }
    }
    void removePendingClaimKey(int32_t key);

    // Claimed triples (not on the wire).
    bool findClaimedTriple(int32_t kind, int32_t value, int32_t key) const;
    // Removes every equal triple, then appends it.
    void replaceTriple(int32_t kind, int32_t value, int32_t key);
    // The value of the first triple of the kind with the key; 0 when none.
    int32_t getTripleValue(int32_t kind, int32_t key) const;
    const std::vector<ClaimedTriple>& getClaimedTriples() const { return claimedTriples_; }
    // The recent choices, oldest first.
    const std::vector<RecentChoice>& getRecentChoices() const { return recentChoices_; }
    // Drops every recent choice with the choice's row and int (the rest move down), appends the choice and
    // tells the listener (recent choice added, with its row).
    void addRecentChoice(const RecentChoice& choice);
    // Drops every recent choice whose row `drop` accepts; returns how many went.
    template <typename Pred> int removeRecentChoicesIf(Pred drop) {
        const auto before = recentChoices_.size();
        std::erase_if(recentChoices_, [&](const RecentChoice& c) { return drop(c.row); });
        return static_cast<int>(before - recentChoices_.size());
    }

    // Entries.
    const std::vector<std::unique_ptr<HomeEntry>>& getEntries() const { return entries; }
    // Inserts at the front.
    void insertEntry(std::unique_ptr<HomeEntry> entry);
    // The first entry numbered n; null when none.
    HomeEntry* findHomeEntry(int32_t number) const;
    void clearEntryList() { entries.clear(); }
    void clearGrantQueue() {
        if (grantQueue != nullptr) {
            grantQueue->clear();
        }
    }

    // Takes the first entry (notice) numbered id out of the list, the later ones moving up; the caller owns
    // it. Null when no entry has the id.
    std::unique_ptr<HomeEntry> takeNotice(int32_t id);
    // The model's row entries of characters with the first flag, offset 0 or less and seconds - offset below
    // configuration value 10053, whose row has a cost entry among the others and is not in the cost list's
    // row list B, appended in the model's order. Nothing without a cost list or a model. seconds: whole
    // seconds since the application's stored time.
    void collectRecentCharacters(int64_t seconds, std::vector<const RowIntPair*>& out) const;

    // The records that travel (public: the message codec and the screens read them).
    std::vector<std::unique_ptr<HomeEntry>> entries;
    int32_t queueValue = -1;
    bool queueFlag = false;
    std::unique_ptr<std::vector<GrantUnit>> grantQueue; // null travels as the count 0
    std::vector<const GameData*> rows;
    std::vector<HomeRowLink> rowLinks;
    std::unique_ptr<RewardLadder> ladder;
    CharacterGearList rowGroups; // the characters' gear
    std::unique_ptr<HomeSelections> selections;
    RowEntryList rowCounters; // the row entries
    // The reward list the home screen follows (null: none); kept on the device, not in the home data.
    std::unique_ptr<HomeRewardList> rewardList;
    // Appends the pair (1, 1) to the linked context's int pairs (HomeSettings::pairs); nothing without one.
    void addPairEntry();
    // The record of a row among rowCounters, appended (zeroed) when missing.
    RowCounter& rowCounterFor(const GameData* row);
    FlagRows flagRows;
    int32_t spareInt = -1; // not on the wire

private:
    std::vector<int32_t> uniqueIds_;
    std::vector<ClaimedTriple> claimedTriples_;
    std::vector<RecentChoice> recentChoices_;
    std::vector<int32_t> pendingClaimKeys_;
    std::vector<const GameData*> newItems_;
    std::unique_ptr<HomeContextListener> listener_;
    std::unique_ptr<LongId> ownerId_;
    String storedCode_;
    std::unique_ptr<HomeSettings> settings_;
    std::unique_ptr<HomeModel> model_;
    std::unique_ptr<int32_t> randomState_;
    HomeLogic* logic_ = nullptr;
    int64_t arrivalTicks_ = 0;
    bool hasArrival_ = false;
};

// (home/LocalHome.cpp) The settings of a home without a server: fixed values, an empty range record, the
// local progress track's nine reward slots and one player slot, and three reward slots dated to days 1
// to 3; one progress track (number 1).
std::unique_ptr<HomeSettings> buildLocalHomeSettings();
// A whole home without a server: the local settings, a model with the local event list for the seeds,
// and the random state seedA.
std::unique_ptr<HomeContext> buildLocalHomeContext(int32_t seedA, int32_t seedB);

} // namespace ql
