/*
 * Applies home commands to the player state, the home context and the settings linked to that
 * context. An execute usually resolves its targets from the HomeLogic, stops early when one is
 * null, changes the model and then tells the listeners and the progress record; client commands
 * often put their refusals into a separate check that execute runs first. Grant units go through
 * applyGrantUnit and claimed entries through valueEntryApply, which give each type number its
 * effect. The codecs at the top carry the records inside commands, and the table at the end makes
 * the command types creatable by id.
 */
#include "home/HomeCommands.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table43Data.h"
#include "home/CharacterOrder.h"
#include "home/CommandTexts.h"
#include "home/HomeEntry.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeScreenModel.h"
#include "home/HomeSettings.h"
#include "home/HomeWire.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"
#include "home/ServerMissionsCommand.h"
#include "home/WellKnownRows.h"

namespace ql {

namespace texts = command_texts;

// ---- records ----

void GrantBundle::encode(ChecksumSink& stream) const {
    // The order is the wire format: decode reads the value first and the units after it, so the
    // two methods have to change together.
    stream.writeVarInt(value);
    home_wire::writeValues(stream, units);
}

void GrantBundle::decode(ByteStream& stream) {
    value = stream.readVarInt();
    // Emptied first, so that a bundle decoded a second time keeps no units from the first.
    units.clear();
    home_wire::readValues(stream, units);
}

void RowValue::encode(ChecksumSink& stream) const {
    // The number travels before the row reference, and decode reads them in the same order.
    stream.writeVarInt(value);
    stream.writeDataReference(row);
}

void RowValue::decode(ByteStream& stream) {
    value = stream.readVarInt();
    row = stream.readDataReference();
}

void EventSlot::encode(ChecksumSink& stream) const {
    // Kind, row, value is the order on the wire; decode below mirrors it field by field.
    stream.writeVarInt(kind);
    stream.writeDataReference(row);
    stream.writeVarInt(value);
}

void EventSlot::decode(ByteStream& stream) {
    kind = stream.readVarInt();
    row = stream.readDataReference();
    value = stream.readVarInt();
}

void HomeEntryRecord::encode(ChecksumSink& stream) const {
    // An empty box cannot be told apart from an entry on the wire; it never leaves a command (decode
    // always fills it), so a type id of 0 marks it for the reader, which refuses it.
    stream.writeVarInt(entry != nullptr ? entry->getType() : 0);
    if (entry != nullptr) {
        entry->encode(stream);
    }
}

// Reads the type id, has createHomeEntry build the matching object and then lets that object read
// its own body. For an unknown type the body's layout is unknown too, so nothing after the id
// could be read in step; the stream is refused and the box stays empty.
void HomeEntryRecord::decode(ByteStream& stream) {
    const int32_t type = stream.readVarInt();
    // After a failed read the type is no real value, so the factory is not asked and the entry
    // stays as it was.
    if (stream.hasFailed()) {
        return;
    }
    entry = createHomeEntry(type);
    if (entry == nullptr) {
        home_wire::refuse(stream, texts::kListUnknownType);
        debugLog(String::format(texts::kEntryUnknownType, type));
        return;
    }
    entry->decode(stream);
}

// ---- helpers ----

namespace {

constexpr int32_t kOpenAllTable43Rows = 6; // the configuration value that opens every table-43 row

// Null means either no home context or a context without linked settings. A non-null result
// therefore also proves that the context exists, and several commands below rely on this when they
// use getHomeContext without a test of its own.
HomeSettings* settingsOf(const HomeLogic& logic) {
    HomeContext* context = logic.getHomeContext();
    return context != nullptr ? context->getLinkedContext() : nullptr;
}

// Subtracts in 64 bits and clamps the result: INT32_MIN - 1 stays INT32_MIN, and 5 - INT32_MIN
// gives INT32_MAX, where plain int32 arithmetic would overflow.
int32_t saturatingSub(int32_t a, int32_t b) {
    const int64_t r = static_cast<int64_t>(a) - b;
    return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

} // namespace

// Returns 0 once the flag is stored and 1 when there are no settings to hold it.
int setSettingsFlag(HomeLogic& logic, int32_t id, bool on) {
    HomeSettings* settings = settingsOf(logic);
    if (settings == nullptr) {
        return 1;
    }
    settings->setConfigFlag(id, on);
    return 0;
}

int replaceSettingsValue(HomeLogic& logic, int32_t key, int32_t value) {
    HomeSettings* settings = settingsOf(logic);
    if (settings == nullptr) {
        return 1;
    }
    // Removing the key first makes the new value take the place of the old entry instead of
    // joining it.
    settings->removeConfigValue(key);
    settings->addConfigValue(key, value);
    return 0;
}

// The player's listener hears 1 or 0 for the flag, and only after it was really stored. The result
// is 0 in every case, also without settings; applyValueCommand below differs here and passes the
// failure on.
int applyFlagCommand(HomeLogic& logic, int type, int32_t id, bool on) {
    if (setSettingsFlag(logic, id, on) == 0 && logic.getPlayerState() != nullptr) {
        logic.getPlayerState()->getListener().onCommandApplied(type, on ? 1 : 0, nullptr);
    }
    return 0;
}

int applyValueCommand(HomeLogic& logic, int type, int32_t key, int32_t value) {
    // Without settings nobody is notified and the caller gets 1. A missing player state is no
    // failure: the value is stored and only the listener call falls away.
    if (replaceSettingsValue(logic, key, value) != 0) {
        return 1;
    }
    // Key 25 has a progress change of its own. It is sent after the value is stored, so an
    // observer that reads the settings back finds the new value.
    if (key == 25) {
        logic.getProgressRecord().notify(ProgressChange::kFlag25, value);
    }
    if (logic.getPlayerState() != nullptr) {
        logic.getPlayerState()->getListener().onCommandApplied(type, value, nullptr);
    }
    return 0;
}

// ---- server commands ----

// The offer row a bought grant came from: when its Flag1 cell is set it is a track pass. With Flag2 too it
// makes the newest progress track premium (the player's listener hears it as a spending of kind 17 on that
// track, the home as a marked item and a pass); otherwise the home hears of the row. A missing column reads
// false, so a row of a table without these columns changes nothing.
static bool premiumCurrencyRowFlag(const GameData& row, const char* column) {
    const int index = row.findColumn(String(column));
    // The index is negative when the table lacks the column; testing it first keeps it from
    // reaching getBoolColumn.
    return index >= 0 && row.getBoolColumn(index);
}

void ServerPremiumCurrencyCommand::applyGrantSource(PlayerState& state,
                                                    HomeContext& context) const {
    // A source id that resolves to no row ends the work here. The balance has already been changed
    // by execute, so only the side effects of the source are skipped.
    const GameData* row = DataTables::findRowByGlobalId(getInt(kSourceId));
    if (row == nullptr || !premiumCurrencyRowFlag(*row, "Flag1")) {
        return;
    }
    HomeContextListener& listener = *context.getListener();
    if (!premiumCurrencyRowFlag(*row, "Flag2")) {
        listener.onGrantSourceRow(row);
        return;
    }
    HomeSettings* settings = context.getLinkedContext();
    ProgressItem* newest = settings != nullptr ? settings->findTrack(settings->getNewestTrackNumber()) : nullptr;
    // Without settings, or when no track has the newest number, there is nothing to mark and no
    // listener is called.
    if (newest == nullptr) {
        return;
    }
    // Set before the three calls below, so that listeners looking at the track already see it
    // marked.
    newest->done = true;
    state.getListener().onResourceSpent(17, row->getGlobalId(), newest->number, 1);
    listener.onProgressItemMarked(newest->number);
    listener.onTrackPassGranted(newest->number);
}

// Both kinds of grant change the balance, then they part. A paid amount also moves paidBalance and
// ends there without a listener call. Any other amount tells the home about its source, counts
// towards grantedTotal and may leave its purchase value behind. The result is -1 without a player
// state; a missing context only drops the home's side.
int ServerPremiumCurrencyCommand::execute(HomeLogic& logic, int, int) {
    PlayerState* state = logic.getPlayerState();
    if (state == nullptr) {
        return -1;
    }
    const int32_t amount = getInt(kAmount);
    state->balance = home_wire::addSaturating(state->balance, amount);
    if (getBool(kPaid)) {
        if (amount >= 0) {
            // A paid grant raises both numbers by the same amount: balance 50 and paid 40 with an
            // amount of 20 become 70 and 60.
            state->paidBalance = home_wire::addSaturating(state->paidBalance, amount);
        } else if (state->balance < state->paidBalance) {
            // A negative paid amount is taken from the balance alone, and the paid part is then
            // cut down to what is left. With balance 50, paid 40 and amount -20 the balance
            // becomes 30, and paid follows it to 30. Had the balance stayed at 40 or more, paid
            // would not have moved.
            state->paidBalance = state->balance;
        }
        return 0;
    }
    HomeContext* context = logic.getHomeContext();
    if (context != nullptr) {
        context->getListener()->onBalanceGranted(getInt(kSourceId), amount);
        applyGrantSource(*state, *context);
    }
    state->grantedTotal = home_wire::addSaturating(state->grantedTotal, amount);
    // Only a positive value replaces the remembered one, so a grant without a purchase keeps the
    // last. The listener below gets the value either way, zero included.
    if (getInt(kPurchaseValue) > 0) {
        state->lastGrantValue = getInt(kPurchaseValue);
    }
    if (context != nullptr) {
        context->getListener()->onPurchaseValue(getInt(kPurchaseValue));
    }
    return 0;
}

// Grants kept by the home's settings: the first (2) and second (3) counters grow, saturating; a row is
// seen (9) or granted once (11). Without settings the unit is logged and dropped.
static void applyCounterOrRowGrant(HomeLogic& logic, const GrantUnit& unit, int reason) {
    HomeContext* context = logic.getHomeContext();
    HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
    PlayerState* state = logic.getPlayerState();
    // Both are required for each of the four types, although a type stores its value in the
    // settings only. The settings test also covers the context, which is dereferenced in the cases
    // below.
    if (settings == nullptr || state == nullptr) {
        debugLog(String::format(texts::kGrantNotApplied, unit.type));
        return;
    }
    switch (unit.type) {
    case 2: {
        // Kept because the listener gets the amount, the old and the new value. Near the limit
        // they need not add up: from INT32_MAX - 1 an amount of 5 raises the counter by 1, while
        // the amount is still passed as 5.
        const int32_t before = settings->firstCounter;
        settings->firstCounter = home_wire::addSaturating(before, unit.amount);
        context->getListener()->onFirstCounterAdded(unit.amount, before, settings->firstCounter, reason);
        break;
    }
    case 3: {
        // Same pattern as the first counter, except that the player's listener hears of it and not
        // the home's.
        const int32_t before = settings->secondCounter;
        settings->secondCounter = home_wire::addSaturating(before, unit.amount);
        state->getListener().onSecondCounterAdded(unit.amount, before, settings->secondCounter, reason);
        break;
    }
    case 9:
        // A unit without its row is passed over silently. A row that is there is appended without
        // a search, so the list follows the order of the grants.
        if (unit.secondRow != nullptr) {
            settings->seenRows.push_back(unit.secondRow);
            state->getListener().onRowSeen(unit.secondRow);
        }
        break;
    // The caller sends only types 2, 3, 9 and 11 here, so this branch means 11. A further type
    // routed here without a case of its own would be handled as a held row.
    default: // 11
        if (unit.thirdRow != nullptr) {
            // Asked before markHeld, because afterwards a first grant and a repeated one look the
            // same. The listener receives both states.
            const bool before = settings->isHeld(unit.thirdRow);
            settings->markHeld(unit.thirdRow);
            context->getListener()->onRowHeld(unit.thirdRow, before, true, reason);
        }
        break;
    }
}

// For grants that come without a claimed step: the caller record is value-initialized, and
// everything else is the same as in the overload below.
void applyGrantUnit(HomeLogic& logic, const GrantUnit& unit, bool fromDelivery) {
    applyGrantUnit(logic, unit, fromDelivery, GrantCaller{});
}

// Gives one unit its effect by type number. Some types are handled right here, 2, 3, 9 and 11 go
// to the settings helper, and the rest are offered to HomeLogic::applyGrantType; when that
// refuses, the type is reported as unknown. Without a player state nothing happens at all.
void applyGrantUnit(HomeLogic& logic, const GrantUnit& unit, bool fromDelivery, const GrantCaller& caller) {
    PlayerState* state = logic.getPlayerState();
    if (state == nullptr) {
        return;
    }
    // Reasons below 2, zero and negative ones included, are passed on as 1; from 2 upwards the
    // unit's own reason is used.
    const int reason = unit.reason < 2 ? 1 : unit.reason;
    HomeContext* context = logic.getHomeContext();
    if (context != nullptr) {
        // Called before the dispatch, so the home listener hears of every unit that reaches this
        // point, also of those that change nothing, and still sees the state from before the
        // grant.
        context->getListener()->onGrantUnitApplied(unit);
    }
    switch (unit.type) {
    case 4:
        if (unit.variantRow != nullptr) {
            // Ownership belongs to the player state and is set even without settings. The settings
            // only keep the list of variants that are new.
            state->markItemOwned(unit.variantRow);
            if (HomeSettings* settings = settingsOf(logic); settings != nullptr) {
                settings->newVariants.push_back(unit.variantRow);
            }
            state->getListener().onVariantGranted(unit.variantRow, reason, caller.e);
        }
        break;
    case 6:
        if (unit.row != nullptr) {
            state->addValue4(unit.row, unit.amount, reason);
        }
        break;
    case 8:
        if (unit.amount != 0) {
            state->balance = home_wire::addSaturating(state->balance, unit.amount);
            // The balance has grown in either case; this decides what else counts it. A delivered
            // amount goes to grantedTotal, any other to paidBalance, and each has its own listener
            // call.
            if (fromDelivery) {
                state->grantedTotal = home_wire::addSaturating(state->grantedTotal, unit.amount);
                state->getListener().onPremiumEarned(unit.amount, caller.a, caller.b, caller.deliveryKind);
            } else {
                state->paidBalance = home_wire::addSaturating(state->paidBalance, unit.amount);
                state->getListener().onPremiumAdded(unit.amount, caller.a, caller.b);
            }
        }
        break;
    // Accepted without an effect of its own. Without this case the type would be offered to
    // applyGrantType and, if refused there, be reported as unknown.
    case 10:
        break;
    case 19:
        state->pushQueue(PlayerState::kQueueList, unit.amount, reason);
        break;
    case 2: case 3: case 9: case 11:
        applyCounterOrRowGrant(logic, unit, reason);
        // The helper has made its own listener calls by now; this one adds the caller's packed
        // value e for types 9 and 11. The row tests match those in the helper, so a null row is
        // never announced.
        if (context != nullptr && unit.type == 9 && unit.secondRow != nullptr) {
            context->getListener()->onGrantRowSeen(unit.secondRow, caller.e);
        } else if (context != nullptr && unit.type == 11 && unit.thirdRow != nullptr) {
            context->getListener()->onGrantRowHeld(unit.thirdRow, caller.e);
        }
        break;
    default:
        // The type is only known to be wrong once the logic has refused it. Type 24 gets its extra
        // call only after it was accepted.
        if (!logic.applyGrantType(unit, reason, caller.noCap())) {
            reportError(String::format(texts::kGrantUnknownType, unit.type));
        } else if (unit.type == 24 && context != nullptr) {
            context->getListener()->onGrantResourceAdded(unit.amount, caller.e);
        }
        break;
    }
}

// Confirms a step of a track and hands out its rewards: the pending claim is dropped, the tier
// marked, the units applied, and then the settings and screens are brought up to date. Returns 1
// without a player state, 2 without a context and 3 when the level does not match the tier table.
// A 3 comes before any reward is given but after the pending claim was removed.
int ServerTierClaimCommand::execute(HomeLogic& logic, int, int) {
    if (logic.getPlayerState() == nullptr) {
        return 1;
    }
    HomeContext* context = logic.getHomeContext();
    if (context == nullptr) {
        return 2;
    }
    // The key holds the track kind above ten bits of tier index, and the index is level - 2: kind
    // 10 with level 5 gives 10 * 1024 + 3 = 10243. The arithmetic is done in 64 bits so that the
    // range test is meaningful; a key outside int32 removes nothing.
    const int64_t key = static_cast<int64_t>(getInt(kTrackKind)) * 1024 + getInt(kTrackLevel) - 2;
    if (key >= INT32_MIN && key <= INT32_MAX) {
        context->removePendingClaimKey(static_cast<int32_t>(key));
    }
    const int32_t kind = getInt(kTrackKind);
    const int32_t level = getInt(kTrackLevel);
    const int32_t track = getInt(kTrackIndex);
    // A level of 0 or below skips the confirmation and goes straight to the rewards. Level 1 has
    // no tier behind it, since its index would be -1, and is refused with 3.
    if (level > 0) {
        // The step the server confirms must be the tier at index level - 2 of the track.
        const TierRow* step = level >= 2 ? logic.getTierTable().getValue(kind, track, level - 2) : nullptr;
        // Widened before the + 2, so that a step level close to INT32_MAX cannot overflow. For
        // level 5 the tier at index 3 has to carry level 3.
        if (step == nullptr || int64_t{step->level} + 2 != level) {
            return 3;
        }
        logic.markTierClaimed(kind, track, level);
        logic.getPlayerState()->getListener().onTrackStepClaimed(kind, level, track);
        context->getListener()->onStepFinished(kind, 0, step->level);
    }
    context->getListener()->onTrackStepSignal(getInt(kSignalValue));
    // The units hear the step they came with: a = kind, b = level, c = track, d = valueA; e carries valueB
    // in its low word and the second flag (noCap) in bits 32 to 39.
    GrantCaller caller;
    caller.a = kind;
    caller.b = level;
    caller.c = track;
    caller.d = getInt(kValueA);
    // Going through uint32_t keeps a negative valueB from sign-extending into the upper half. A
    // valueB of -1 with the flag set gives 0x1FFFFFFFF; without the cast all upper bits would be
    // ones.
    caller.e = static_cast<int64_t>(static_cast<uint32_t>(getInt(kValueB))) |
               (getBool(kSecondFlag) ? int64_t{1} << 32 : 0);
    bool quiet = false; // a unit of reason 48 keeps the rewards from being shown
    // These pointers borrow from the command's own records. They are good for the listener calls
    // below, but not beyond the life of the command.
    std::vector<const GrantBundle*> applied;
    if (const auto* bundles = getRecords(kBundles); bundles != nullptr) {
        for (const auto& record : *bundles) {
            const auto& bundle = *static_cast<const CommandRecordOf<GrantBundle>&>(*record).value;
            for (const GrantUnit& unit : bundle.units) {
                applyGrantUnit(logic, unit, getBool(kApplyFlag), caller);
                // One unit of reason 48 in any bundle quiets the whole command. The units are
                // still applied, and onTrackStepRewards still receives all bundles; only the
                // showing and its refresh are left out.
                quiet = quiet || unit.reason == 48;
            }
            applied.push_back(&bundle);
        }
    }
    if (HomeSettings* settings = context->getLinkedContext(); settings != nullptr) {
        settings->contextValue = getInt(kContextValue);
    }
    if (!quiet) {
        context->getListener()->onTrackStepRewardsShown(applied, track, getInt(kSignalValue));
        context->getListener()->onRewardsRefresh();
    }
    context->getListener()->onTrackStepRewards(applied);
    // The command's record (none when it carried none) replaces the linked context's, which is freed.
    if (HomeSettings* settings = context->getLinkedContext(); settings != nullptr) {
        settings->rangeRecord = getRecordBox(kExtraRecord) != nullptr ? takeRecord<SettingsRange>(kExtraRecord)
                                                                      : nullptr;
    }
    return 0;
}

int ServerSetHomeModelCommand::execute(HomeLogic& logic, int, int) {
    HomeContext* context = logic.getHomeContext();
    if (context == nullptr) {
        return 1;
    }
    // The model leaves the command here and ends up in the context. A null model is handled too:
    // each old value then counts as changed, and null is what setModel receives.
    std::unique_ptr<HomeModel> model = takeRecord<HomeModel>(0);
    if (const HomeModel* current = context->getModel(); current != nullptr) {
        // Runs over the old values only, so an id that exists just in the new model is not
        // reported. It has to come before setModel, because old refers to values inside the model
        // that is about to be replaced.
        for (const ConfigValue& old : current->configValues) {
            const ConfigValue* now = nullptr;
            if (model != nullptr) {
                const auto found = std::find_if(model->configValues.begin(), model->configValues.end(),
                                                [&](const ConfigValue& v) { return v.id == old.id; });
                // Null for an id that is gone from the new model; otherwise it points into that
                // model, so the listener can read the new value directly.
                now = found != model->configValues.end() ? &*found : nullptr;
            }
            context->getListener()->onModelValueCompared(old, now, now == nullptr || now->value != old.value);
        }
    }
    // The command carries the model's configuration body only: the player's profile entries, which
    // arrive with the home data, stay with the replacement.
    if (HomeModel* current = context->getModel(); current != nullptr && model != nullptr) {
        // Must run before setModel, while the outgoing model is still there to take the entries
        // from.
        model->takeProfileEntriesFrom(*current);
    }
    context->setModel(std::move(model));
    context->getListener()->onModelReplaced();
    return 0;
}

// Makes sure that an entry with the given number exists and then stores the duration. An entry
// that is already there is left alone, so its claimed bits survive a repeated command; the
// duration is overwritten each time.
int ServerTrackTimeBaseCommand::execute(HomeLogic& logic, int, int) {
    HomeSettings* settings = settingsOf(logic);
    if (settings == nullptr) {
        return 1;
    }
    const int32_t number = getInt(kEntryNumber);
    if (settings->findEntry(number) == nullptr) {
        auto item = std::make_unique<ProgressItem>();
        item->number = number;
        // Both claim sets are allocated together with the entry, so an entry made here never has a
        // null set.
        item->firstClaimed = std::make_unique<BitSet>();
        item->secondClaimed = std::make_unique<BitSet>();
        settings->entries.push_back(std::move(item));
    }
    settings->midValues[7] = getInt(kDuration); // the time base of the row time state
    logic.getHomeContext()->getListener()->onDurationSet(getInt(kDuration));
    return 0;
}

// Returns 1 for a missing or empty name and 2 without a player state; both are settled before
// anything is spent. The second int is the price.
int ServerSetNameCommand::execute(HomeLogic& logic, int, int) {
    const String* name = getText(0);
    if (name == nullptr || name->isEmpty()) {
        return 1;
    }
    PlayerState* state = logic.getPlayerState();
    if (state == nullptr) {
        return 2;
    }
    // A price of zero or below spends nothing and is not announced.
    if (getInt(1) > 0) {
        state->spendPremium(getInt(1));
        state->getListener().onResourceSpent(16, -1, -1, getInt(1));
    }
    // Read before setFlag below: once the flag is set, a first naming and a renaming can no longer
    // be told apart.
    const bool firstNaming = !state->flag;
    state->setName(*name);
    state->setFlag(true);
    HomeProgressRecord& record = logic.getProgressRecord();
    record.notify(ProgressChange::kNameSet, firstNaming ? 1 : 0);
    record.notify(ProgressChange::kChanged);
    // Comes last, so that the name, the flag and the progress record are all up to date when the
    // listener runs.
    state->getListener().onNameChanged(*name);
    return 0;
}

int ServerCharacterValuesCommand::execute(HomeLogic& logic, int, int) {
    PlayerState* state = logic.getPlayerState();
    if (state == nullptr) {
        return 0;
    }
    if (const auto* values = getRecords(1); values != nullptr) {
        for (const auto& record : *values) {
            const RowValue& value = *static_cast<const CommandRecordOf<RowValue>&>(*record).value;
            // A reference that did not resolve to a row is skipped by itself, so it does not cost
            // the rest of the list.
            if (value.row != nullptr) {
                state->setListValue(1, value.row, value.value, 0);
            }
        }
    }
    // The list values above do not depend on the settings. Without settings they are still
    // applied, and only this total is dropped.
    if (HomeSettings* settings = settingsOf(logic); settings != nullptr) {
        settings->headValues[HomeSettings::kScoreTotal] = getInt(0);
    }
    logic.getProgressRecord().notifyCommand(getType(), getInt(0));
    return 0;
}

int ServerNoticeCommand::execute(HomeLogic& logic, int, int) {
    HomeContext* context = logic.getHomeContext();
    if (context == nullptr) {
        return 1;
    }
    // The box is handed out as const, but its entry has to be moved out of it, hence the cast.
    // Without a box the command does nothing and returns 0.
    if (auto* box = const_cast<CommandRecord*>(getRecordBox(0)); box != nullptr) {
        std::unique_ptr<HomeEntry>& notice = static_cast<HomeEntryRecord*>(box)->entry;
        // Taken before the move, because afterwards the reference names an empty pointer and the
        // number could no longer be read.
        const int32_t number = notice != nullptr ? notice->number : 0;
        context->insertEntry(std::move(notice));
        // The box now holds no entry and would encode as type id 0, so it is removed as well.
        setRecordBox(0, nullptr);
        logic.getProgressRecord().notifyCommand(getType(), number);
    }
    return 0;
}

int ServerAddItemCommand::execute(HomeLogic& logic, int, int) {
    PlayerState* state = logic.getPlayerState();
    if (state == nullptr) {
        return 0;
    }
    const GameData* row = DataTables::getRowByGlobalId(getInt(0));
    // An id without a row is logged and changes nothing; the result is 0, the same as after a
    // successful add.
    if (row == nullptr) {
        debugLog(String::format(texts::kUnknownRowId, getInt(0)));
        return 0;
    }
    state->addToList(0, row, getInt(1), 23, true, 0, nullptr, -1);
    logic.getProgressRecord().notifyCommand(getType(), getInt(1), row);
    return 0;
}

// Takes an amount from the balance and from grantedTotal, while the paid part only gives way when
// it would exceed the new balance. Balance 100, paid 80 and an amount of 30 give balance 70 and
// paid 70; with paid at 60 it would have stayed 60. The subtractions stop at the int32 limits, not
// at 0.
int ServerDeductPremiumCommand::execute(HomeLogic& logic, int, int) {
    PlayerState* state = logic.getPlayerState();
    if (state == nullptr) {
        return 1;
    }
    const int32_t amount = getInt(1);
    state->balance = saturatingSub(state->balance, amount);
    if (state->paidBalance > state->balance) {
        state->paidBalance = state->balance;
    }
    state->grantedTotal = saturatingSub(state->grantedTotal, amount);
    state->getListener().onPremiumDeducted(amount);
    return 0;
}

namespace {

// Two consecutive late progress values from the command's first two ints; 1 without settings.
int setLateValuePair(HomeLogic& logic, size_t first, int32_t a, int32_t b) {
    // The index first must leave room for first + 1. The callers pass 5 and 3, which fill slots 5
    // and 6, and 3 and 4.
    HomeSettings* settings = settingsOf(logic);
    if (settings == nullptr) {
        return 1;
    }
    settings->lateValues[first] = a;
    settings->lateValues[first + 1] = b;
    return 0;
}

} // namespace

int ServerProgressValuesCommand::execute(HomeLogic& logic, int, int) {
    const int code = setLateValuePair(logic, 5, getInt(0), getInt(1)); // valueO, valueP
    // Observers are told only when the pair was stored, and they get its first value; the second
    // has to be read from the settings.
    if (code == 0) {
        logic.getProgressRecord().notifyCommand(getType(), getInt(0));
    }
    return code;
}

int ServerOffersCommand::execute(HomeLogic& logic, int, int) {
    HomeSettings* settings = settingsOf(logic);
    if (settings == nullptr) {
        return 1;
    }
    auto* offers = getRecords(0);
    // The screens hear of the new list before the old one goes.
    logic.getProgressRecord().notifyCommand(getType(), offers != nullptr ? static_cast<int32_t>(offers->size()) : 0);
    // Runs for a missing list too: a command without offers empties the settings' bundles.
    settings->bundles.clear();
    if (offers != nullptr) {
        for (auto& record : *offers) {
            // The bundles are moved, not copied, so the records are left without their values.
            // That is why the command's list is cleared right after the loop.
            settings->bundles.push_back(std::move(static_cast<CommandRecordOf<RewardBundle>&>(*record).value));
        }
        offers->clear();
    }
    // This second notice comes after the exchange. An observer that wants to read the new bundles
    // from the settings needs this one, not the first.
    logic.getProgressRecord().notify(ProgressChange::kOffersReplaced);
    return 0;
}

int ServerProgressMarkCommand::execute(HomeLogic& logic, int, int) {
    HomeContext* context = logic.getHomeContext();
    if (context == nullptr) {
        return 1;
    }
    // Only the value 1 completes the progress. Any other value, or missing settings, changes
    // nothing and still gives 0; the code 1 is kept for a missing context.
    if (HomeSettings* settings = context->getLinkedContext(); settings != nullptr && getInt(0) == 1) {
        settings->completed = true;
        context->getListener()->onProgressCompleted();
    }
    return 0;
}

int ServerProgressFlag7Command::execute(HomeLogic& logic, int, int) {
    setSettingsFlag(logic, 7, getBool(0));
    // Sent whatever setSettingsFlag returned, so observers learn the flag's value from the
    // argument even when there were no settings to store it.
    logic.getProgressRecord().notifyCommand(getType(), getBool(0) ? 1 : 0);
    return 0;
}

int ServerProgressPairCommand::execute(HomeLogic& logic, int, int) {
    const int code = setLateValuePair(logic, 3, getInt(0), getInt(1)); // valueM, valueN
    if (code == 0) {
        logic.getProgressRecord().notifyCommand(getType(), getInt(0));
    }
    return code;
}

int ServerProgressTextCommand::execute(HomeLogic& logic, int, int) {
    HomeSettings* settings = settingsOf(logic);
    if (settings == nullptr) {
        return 1;
    }
    settings->textB = takeText(0);
    logic.getProgressRecord().notifyCommand(getType());
    return 0;
}

int ServerRemoveEventSlotCommand::execute(HomeLogic& logic, int, int) {
    HomeSettings* settings = settingsOf(logic);
    if (settings == nullptr) {
        return 1;
    }
    const int32_t kind = getInt(0);
    const GameData* row = getRow(1);
    // A slot goes only when both kind and row match; one of the same kind with another row stays.
    // Rows are compared by address, so both sides must refer to the same table object. All
    // matching slots are removed, and finding none is no error.
    std::erase_if(settings->rowValues,
                  [&](const SettingsRowValue& slot) { return slot.value == kind && slot.row == row; });
    logic.getProgressRecord().notifyCommand(getType(), kind, row);
    return 0;
}

int ServerAddPairCommand::execute(HomeLogic& logic, int, int) {
    HomeSettings* settings = settingsOf(logic);
    if (settings == nullptr) {
        return 1;
    }
    // An existing pair keeps its second number; only a new one starts with 0. The other int is
    // stored in either case.
    if (settings->findPair(getInt(0)) == nullptr) {
        settings->addPair(getInt(0), 0);
    }
    settings->midValues[6] = getInt(1); // valueL
    logic.getProgressRecord().notifyCommand(getType(), getInt(1));
    return 0;
}

int ServerTrackPremiumCommand::execute(HomeLogic& logic, int, int) {
    HomeSettings* settings = settingsOf(logic);
    if (settings == nullptr) {
        return 1;
    }
    ProgressItem* track = settings->findTrack(getInt(0));
    // A track number that the settings do not know yet gets a new item, so the mark below always
    // has a track to go to.
    if (track == nullptr) {
        auto created = std::make_unique<ProgressItem>();
        created->number = getInt(0);
        // The raw pointer is taken before ownership moves into the settings, since created is null
        // after the move.
        track = created.get();
        settings->addTrack(std::move(created));
    }
    track->done = true;
    logic.getProgressRecord().notifyCommand(getType(), track->number);
    return 0;
}

int ServerProgressFlag17Command::execute(HomeLogic& logic, int, int) {
    setSettingsFlag(logic, 17, getBool(0));
    logic.getProgressRecord().notifyCommand(getType(), getBool(0) ? 1 : 0);
    return 0;
}

int ServerProgressRecordCommand::execute(HomeLogic& logic, int, int) {
    HomeSettings* settings = settingsOf(logic);
    if (settings == nullptr) {
        return 1;
    }
    settings->counterBlock = takeRecord<CounterBlock>(1);
    logic.getProgressRecord().notify(ProgressChange::kRecordReplaced);
    return 0;
}

int ServerEventSlotsCommand::execute(HomeLogic& logic, int, int) {
    HomeSettings* settings = settingsOf(logic);
    if (settings == nullptr) {
        return 1;
    }
    if (auto* slots = getRecords(1); slots != nullptr) {
        // The last slot first: the slots arrive in the reverse of their order in the command.
        while (!slots->empty()) {
            const EventSlot& slot = *static_cast<const CommandRecordOf<EventSlot>&>(*slots->back()).value;
            settings->rowValues.push_back({slot.kind, slot.row, slot.value});
            logic.getProgressRecord().notifyCommand(getType(), slot.kind, slot.row);
            // The reference slot points into this record, so it may only be removed after the last
            // use of slot. Removing each slot also leaves the command's list empty at the end.
            slots->pop_back();
        }
    }
    return 0;
}

int ServerProgressFixedIntCommand::execute(HomeLogic& logic, int, int) {
    HomeContext* context = logic.getHomeContext();
    HomeSettings* settings = settingsOf(logic);
    if (settings == nullptr) {
        return 1;
    }
    settings->stamp = getInt(0);
    // The second argument separates this call from the one in ClearProgressFixedIntCommand, which
    // sends 0 and false.
    context->getListener()->onLinkedSelectedValueSet(getInt(0), true);
    return 0;
}

int ServerPaymentCommand::check(const HomeLogic& logic) const {
    // The purchase check of the player state: the item count as the price, the available count as what
    // is needed, the kind as the mode (0 the balance, 3 well-known row C) and the cost as the amount.
    return PlayerState::checkPurchase(logic.getPlayerState(), getInt(kItem), getInt(kAvailable), getInt(kKind),
                                      getInt(kCost));
}

// Runs the check again and pays only on code 0. The player state is dereferenced on the strength
// of that code, so checkPurchase has to keep refusing a null state.
int ServerPaymentCommand::execute(HomeLogic& logic, int, int) {
    const int code = check(logic);
    if (code == 0) {
        PlayerState& state = *logic.getPlayerState();
        const int32_t cost = getInt(kCost);
        if (getInt(kKind) == 3) {
            // Kind 3 pays by adding a negative amount of row C to list 0. Each other kind that
            // passes the check pays from the balance.
            state.addToList(0, wellKnownRow(WellKnownRow::kC), -cost, 36);
        } else {
            state.balance = saturatingSub(state.balance, cost);
            // The paid part shrinks by the same cost but stops at 0: balance 100 and paid 30 with
            // a cost of 50 become 50 and 0.
            state.paidBalance = std::max(0, saturatingSub(state.paidBalance, cost));
            state.getListener().onResourceSpent(21, -1, -1, cost);
        }
        if (HomeContext* context = logic.getHomeContext(); context != nullptr) {
            context->getListener()->onItemBought(getInt(kItem), getInt(kKind), cost);
        }
    }
    // Outside the success branch on purpose of the code it carries: with a context, a refused
    // purchase is reported as well as a completed one.
    if (HomeContext* context = logic.getHomeContext(); context != nullptr) {
        context->getListener()->onPurchaseChecked(code, getInt(kItem), getInt(kKind));
    }
    return code;
}

int ServerCombinedListCommand::execute(HomeLogic& logic, int, int) {
    HomeContext* context = logic.getHomeContext();
    if (context == nullptr) {
        return 1;
    }
    context->setLadder(takeRecord<RewardLadder>(0));
    context->getListener()->onLadderReplaced();
    return 0;
}

int ServerCostEntriesCommand::execute(HomeLogic& logic, int, int) {
    HomeContext* context = logic.getHomeContext();
    if (context == nullptr) {
        return 1;
    }
    // The cost commands near the end of the file work on the context's selections. As long as
    // there are none, SpendCostPoolCommand, for example, is refused with 2.
    context->setSelections(takeRecord<HomeSelections>(1));
    context->getListener()->onSelectionsReplaced();
    return 0;
}

// ---- client commands ----

namespace {

// The rank of a grade state 1..3; 0 for any other state.
int gradeRank(int32_t state) {
    // The state numbers are not in order of rank: state 1 ranks lowest, then 3, and state 2 is the
    // highest. Comparisons have to go through this table and not through the raw numbers. Index 0
    // is never read, because the range test starts at 1.
    static constexpr int kRanks[] = {0, 1, 3, 2};
    return state >= 1 && state <= 3 ? kRanks[state] : 0;
}

} // namespace

// Returns 1 without a player state or context, and 2 when state 1 or 2 is asked for an item the
// player does not have. Other states pass without the ownership test, so execute has to do its own
// filtering by rank.
int SetItemGradeCommand::check(const HomeLogic& logic) const {
    const PlayerState* state = logic.getPlayerState();
    if (state == nullptr || logic.getHomeContext() == nullptr) {
        return 1;
    }
    const int32_t wanted = getInt(kState);
    if ((wanted != 1 && wanted != 2) || state->hasItem(getRow(kRow))) {
        return 0;
    }
    return 2;
}

int SetItemGradeCommand::execute(HomeLogic& logic, int, int) {
    // The null row is tested here as well, because check lets one through for a state other than 1
    // or 2. A refusal also returns 0; the reason can only be had from check.
    if (check(logic) != 0 || getRow(kRow) == nullptr) {
        return 0;
    }
    PlayerState& state = *logic.getPlayerState();
    const int32_t wanted = getInt(kState);
    // A grade can only rise. With state 3 stored (rank 2), a wanted 2 (rank 3) replaces it, while
    // a wanted 1 (rank 1) does not. A wanted state outside 1 to 3 has rank 0 and can never win,
    // and equal ranks change nothing.
    if (gradeRank(wanted) > gradeRank(state.getGrade(getRow(kRow)))) {
        state.setPackedValue(getRow(kRow), wanted, 0);
        logic.getHomeContext()->getListener()->onGradeStateRaised(getRow(kRow));
    }
    return 0;
}

int SetPlayerExtraCommand::check(const HomeLogic& logic) const {
    const PlayerState* state = logic.getPlayerState();
    // Copied into a local so that its address can be passed on. Null then stands for a value the
    // command lacks as well as for a missing player state, and the pointer is valid for this call
    // only.
    const int32_t value = getInt(kExtra);
    return logic.checkExtraRecord(hasBox(kExtra) && state != nullptr ? &value : nullptr);
}

int SetPlayerExtraCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) == 0) {
        logic.getPlayerState()->setExtra(getInt(kExtra));
    }
    return 0;
}

// ---- progress commands ----

namespace {

// 1 without player state or context, else 0.
int checkStateAndContext(const HomeLogic& logic) {
    return logic.getPlayerState() == nullptr || logic.getHomeContext() == nullptr ? 1 : 0;
}

// Needs an existing context. Callers first pass checkStateAndContext or find the settings, which
// hang off the context.
HomeContextListener& listenerOf(const HomeLogic& logic) {
    return *logic.getHomeContext()->getListener();
}

// Takes price from the balance; the paid balance stops at 0.
void spendBalance(PlayerState& state, int32_t price) {
    state.balance = saturatingSub(state.balance, price);
    // With balance 100, paid 30 and a price of 50 the balance becomes 50 and the paid part 0: a
    // purchase uses up the paid part by its full price.
    state.paidBalance = std::max(0, saturatingSub(state.paidBalance, price));
}

} // namespace

// Returns 3 for a missing row, otherwise whatever code checkOwnedItem gives for it.
int EditSlotRowsCommand::check(const HomeLogic& logic) const {
    const GameData* row = getRow(0);
    if (row == nullptr) {
        return 3;
    }
    return logic.checkOwnedItem(row);
}

int EditSlotRowsCommand::execute(HomeLogic& logic, int, int) {
    if (const int code = check(logic); code != 0) {
        return code;
    }
    // Dereferenced without a test, so the check above must refuse a logic that has no settings.
    HomeSettings& settings = *settingsOf(logic);
    switch (getInt(1)) {
    case 0: settings.setSlotRow(getRow(0)); break;
    case 1: settings.addCollectedRow(getRow(0)); break;
    case 2: settings.removeCollectedRow(getRow(0)); break;
    // An unknown mode leaves the rows as they are, but the notifications below are still sent.
    default: break;
    }
    if (PlayerState* state = logic.getPlayerState(); state != nullptr) {
        state->getListener().onSlotsChanged();
        state->getListener().onProgressChanged(getType());
    }
    logic.getProgressRecord().notify(ProgressChange::kSlots);
    return 0;
}

int SetProgressKindCommand::execute(HomeLogic& logic, int, int) {
    const int32_t value = getInt(0);
    // Only 0, 1 and 2 are accepted; anything else is ignored with the result 0. The value goes
    // into the same stamp field that ServerProgressFixedIntCommand and
    // ClearProgressFixedIntCommand write.
    if (checkStateAndContext(logic) != 0 || settingsOf(logic) == nullptr || value < 0 || value > 2) {
        return 0;
    }
    settingsOf(logic)->stamp = value;
    listenerOf(logic).onSelectedValueSet(value);
    return 0;
}

// Returns 1 when something is missing, the index is outside the price list or the pack has a
// negative number, 2 when the balance is too small and 0 when the pack can be bought. Execute
// relies on a 0 for the model, the index and the player state.
int BuyResourcePackCommand::check(const HomeLogic& logic) const {
    const HomeModel* model = logic.getHomeContext() != nullptr ? logic.getHomeContext()->getModel() : nullptr;
    if (checkStateAndContext(logic) != 0 || model == nullptr) {
        return 1;
    }
    const int32_t index = getInt(0);
    // The sign is tested first, since the conversion to size_t turns a negative index into a huge
    // number.
    if (index < 0 || static_cast<size_t>(index) >= model->intList2.size()) {
        return 1;
    }
    // A negative price or amount from the model would turn the purchase into a grant or a loss.
    const auto at = static_cast<size_t>(index);
    // Prices and amounts are two parallel lists of the model: intList2 holds the price and
    // ladderSearchList the amount at the same index. The second may be shorter, hence its own
    // bounds test.
    const int32_t price = model->intList2[at];
    if (price < 0 || (at < model->ladderSearchList.size() && model->ladderSearchList[at] < 0)) {
        return 1;
    }
    return logic.getPlayerState()->balance < price ? 2 : 0;
}

int BuyResourcePackCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    const HomeModel& model = *logic.getHomeContext()->getModel();
    const auto index = static_cast<size_t>(getInt(0));
    const int32_t price = model.intList2[index];
    // A pack without an amount grants nothing (the price list may be longer than the amounts).
    const int32_t amount = index < model.ladderSearchList.size() ? model.ladderSearchList[index] : 0;
    PlayerState& state = *logic.getPlayerState();
    // The spending and its two announcements come before the pack's amount is added, so a listener
    // called here does not see the new amount yet.
    state.spendPremium(price);
    state.getListener().onResourceSpent(12, -1, -1, price);
    state.getListener().onPremiumPurchase(price, 1, amount);
    if (const GameData* currency = wellKnownRow(WellKnownRow::kA); currency != nullptr && amount != 0) {
        state.addToList(0, currency, amount, 1);
    }
    logic.getProgressRecord().notifyCommand(getType(), getInt(0));
    return 0;
}

int BuyCapacityCommand::check(const HomeLogic& logic) const {
    if (checkStateAndContext(logic) != 0 || settingsOf(logic) == nullptr) {
        return 1;
    }
    // Configuration value 10006 is the price; execute reads it again together with the step in
    // 10007. A balance equal to the price is enough.
    return logic.getPlayerState()->balance < logic.getConfig(10006) ? 2 : 0;
}

int BuyCapacityCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    PlayerState& state = *logic.getPlayerState();
    const int32_t price = logic.getConfig(10006);
    const int32_t step = logic.getConfig(10007);
    state.spendPremium(price);
    // A reference into the settings, so the assignment further down changes the stored capacity
    // itself.
    int32_t& capacity = settingsOf(logic)->midValues[4]; // valueJ
    const int32_t raised = home_wire::addSaturating(capacity, step);
    // The detail packs the new capacity into the upper 16 bits and the step into the lower ones.
    const auto detail = static_cast<int32_t>(static_cast<uint32_t>(raised) * 65536u + static_cast<uint32_t>(step));
    // A new capacity of 60 with a step of 10 arrives as 60 * 65536 + 10 = 3932170. The stored
    // capacity is written only after this call and the next, so a listener that reads the settings
    // now still finds the old one.
    state.getListener().onResourceSpent(6, -1, detail, price);
    state.getListener().onPremiumPurchase(price, 9, step);
    capacity = raised;
    listenerOf(logic).onLinkedCounterRaised(capacity);
    logic.getProgressRecord().notifyCommand(getType(), capacity);
    return 0;
}

int ToggleProgressSwitchCommand::execute(HomeLogic& logic, int, int) {
    HomeSettings* settings = settingsOf(logic);
    if (checkStateAndContext(logic) != 0 || settings == nullptr) {
        return 0;
    }
    // Flips the stored value, so the command carries no target state and sending it twice restores
    // the old one. Both notifications below report the state after the flip.
    settings->midFlag = !settings->midFlag;
    listenerOf(logic).onLinkedFlagToggled(settings->midFlag);
    logic.getProgressRecord().notifyCommand(getType(), settings->midFlag ? 1 : 0);
    return 0;
}

int ResolveNoticeCommand::execute(HomeLogic& logic, int, int) {
    HomeContext* context = logic.getHomeContext();
    if (context == nullptr) {
        return 0;
    }
    // Ownership comes here, so the notice has left the context before any listener runs and is
    // freed on return. Listeners get a reference that is good for the call only.
    std::unique_ptr<HomeEntry> entry = context->takeNotice(getInt(0));
    if (entry == nullptr) {
        debugLog(String::format(texts::kNoticeMissing, getInt(0), getInt(1)));
        return 0;
    }
    HomeContextListener& listener = *context->getListener();
    listener.onEntryTakenOut(*entry);
    // Each notice is announced as taken out; types 86 and 56 have a further effect. Type 56 marks
    // the newest track, unless that track is already marked or does not exist.
    if (entry->getType() == 86) {
        listener.onEntry86Taken(*entry);
    } else if (entry->getType() == 56) {
        HomeSettings* settings = context->getLinkedContext();
        ProgressItem* newest = settings != nullptr ? settings->findTrack(settings->getNewestTrackNumber()) : nullptr;
        if (newest != nullptr && !newest->done) {
            newest->done = true;
            listener.onProgressItemMarked(newest->number);
        }
    }
    return 0;
}

// Returns 2 for a missing row or one that isRowAvailable rejects, and 1 when the player state, the
// settings or the player's item is missing. The difference matters to execute, which announces
// only a 2.
int SetIndexedRowCommand::check(const HomeLogic& logic) const {
    const PlayerState* state = logic.getPlayerState();
    if (getRow(0) == nullptr) {
        return 2;
    }
    if (state == nullptr || settingsOf(logic) == nullptr || !state->hasItem(getRow(0))) {
        return 1;
    }
    return logic.isRowAvailable(getRow(0)) ? 0 : 2;
}

int SetIndexedRowCommand::execute(HomeLogic& logic, int, int) {
    const int code = check(logic);
    HomeContext* context = logic.getHomeContext();
    if (code != 0) {
        // The row handed to the listener can be null, because a missing row gives code 2 too.
        // Towards the caller both refusals become 1.
        if (code == 2 && context != nullptr) {
            context->getListener()->onSlotRowUnavailable(getRow(0));
        }
        return 1;
    }
    // When setRowAt returns false the command ends before any listener has been told.
    if (!settingsOf(logic)->setRowAt(getInt(1), getRow(0))) {
        return 1;
    }
    logic.getPlayerState()->getListener().onProgressChanged(getType());
    HomeContextListener& observer = *context->getListener();
    observer.onSlotRowSet(getRow(0), getInt(1));
    // The order of the two signals matters: an observer that keeps the last value ends on the
    // index, not on -1.
    observer.onSelectionSignal(-1);
    observer.onSelectionSignal(getInt(1));
    return 0;
}

// Returns 5 without a row, 3 when the player's level is below what the row asks for and 0 when the
// row is open. The configuration switch is looked at before the level, so with it set even a row
// of a high level is open.
int table43LockCode(const HomeLogic& logic, const GameData* row) {
    if (row == nullptr) {
        return 5;
    }
    const HomeSettings* settings = settingsOf(logic);
    if (settings != nullptr && settings->getConfigValue(kOpenAllTable43Rows, 0) == 1) {
        return 0;
    }
    // The cast is valid only behind the table id test. A row of another table asks for level 0,
    // which a player at level 0 already meets.
    const int32_t required = row->getTableId() == 43 ? static_cast<const Table43Data*>(row)->getInt3() : 0;
    // The level is looked up in the tier table from a stored score slot. Without settings it is 0,
    // so a row that asks for 1 or more is then locked.
    const int32_t level =
        settings != nullptr ? tierLevelFor(logic.getTierTable(), settings->headValues[HomeSettings::kBestScoreTotal]) : 0;
    return level < required ? 3 : 0;
}

int SetProgressSecondRowCommand::check(const HomeLogic& logic) const {
    if (const int code = table43LockCode(logic, getRow(0)); code != 0) {
        return code;
    }
    // The lock code can be 0 without settings, namely for a row that asks for level 0. Execute
    // writes to the settings, so they need this test of their own.
    return settingsOf(logic) == nullptr ? 1 : 0;
}

int SetProgressSecondRowCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    settingsOf(logic)->headRowB = getRow(0);
    if (PlayerState* state = logic.getPlayerState(); state != nullptr) {
        state->getListener().onProgressChanged(getType());
        state->getListener().onCommandApplied(getType(), 0, getRow(0));
    }
    if (HomeContext* context = logic.getHomeContext(); context != nullptr) {
        context->getListener()->onRewardsRefresh(); // the home observer refreshes the model's views
    }
    return 0;
}

// What claiming a home entry gives, by the entry's type. Amounts are the entry's leading varints; the
// resources are the well-known rows (added on list 0 with the type's reason).
namespace {

// A well-known row that cannot be found is logged with its reason number and nothing is added. The
// source is -1 unless the caller has one; entry types 53 and 61 pass a packed id.
void valueEntryAdd(PlayerState& state, WellKnownRow which, int32_t amount, int reason, int64_t source = -1) {
    const GameData* row = wellKnownRow(which);
    if (row == nullptr) {
        debugLog(String::format(texts::kGrantNotApplied, reason));
        return;
    }
    state.addToList(0, row, amount, reason, false, 0, nullptr, source);
}

// A reward {type, count, row} handed on to be shown.
void valueEntryHandOn(HomeLogic& logic, int32_t type, int32_t count, int32_t extra, const GameData* row = nullptr) {
    // RewardEntry takes a mutable row pointer, hence the cast. The temporary may end with this
    // statement, because showRewardList works on a copy.
    showRewardList(logic, RewardEntry(type, count, const_cast<GameData*>(row), extra));
}

// Entry type 90: the well-known rows E, B, A and I are shown as rewards of types 1, 39, 41 and 38; any other
// row is added to the player's list 0 with the entry's own reason and the listener hears (row, count).
void valueEntryRowReward(HomeLogic& logic, HomeContextListener& listener, const HomeEntry& entry) {
    // For this type, int 0 is the count, int 1 the row's global id and int 3 the reason used when
    // the row is added.
    const int32_t count = entry.getInt(0);
    const GameData* row = DataTables::findRowByGlobalId(entry.getInt(1));
    if (row == nullptr) {
        debugLog(String::format(texts::kGrantNotApplied, entry.getInt(3)));
        return;
    }
    static constexpr std::pair<WellKnownRow, int32_t> kShown[] = {
        {WellKnownRow::kE, 1}, {WellKnownRow::kB, 39}, {WellKnownRow::kA, 41}, {WellKnownRow::kI, 38}};
    // A match ends the function, so a row that is shown neither reaches the player's list nor
    // onRowRewardAdded. The row is known to be non-null here, so a well-known row that is missing
    // can never match it.
    for (const auto& [which, type] : kShown) {
        if (row == wellKnownRow(which)) {
            valueEntryHandOn(logic, type, count, entry.getExtraValue());
            return;
        }
    }
    if (PlayerState* state = logic.getPlayerState(); state != nullptr) {
        state->addToList(0, row, count, entry.getInt(3), false, 0, nullptr, -1);
    }
    listener.onRowRewardAdded(row, count);
}

// A progress item named by an entry is applied: it becomes marked (done) unless it already is.
void applyProgressItemOfEntry(HomeSettings* settings, HomeContextListener& listener, int32_t number) {
    ProgressItem* item = settings != nullptr ? settings->findTrack(number) : nullptr;
    // Testing done keeps onProgressItemMarked to the moment the item really changes; a second
    // entry for the same number stays silent.
    if (item != nullptr && !item->done) {
        item->done = true;
        listener.onProgressItemMarked(item->number);
    }
}

// The player state and the settings may each be null, and the cases test the one they use. First
// and second are read up front for each type, but their meaning belongs to the case: an amount and
// a second amount for 77, a reward type and a count for 64, two row ids for 52. The claim flag is
// set by the caller before this runs.
void valueEntryApply(HomeLogic& logic, HomeContext& context, const HomeEntry& entry) {
    HomeContextListener& listener = *context.getListener();
    PlayerState* state = logic.getPlayerState();
    HomeSettings* settings = context.getLinkedContext();
    const int32_t first = entry.getInt(0);
    const int32_t second = entry.getInt(1);
    switch (entry.getType()) {
    case 80:
        if (state != nullptr) valueEntryAdd(*state, WellKnownRow::kC, first, 24);
        break;
    case 77:
        // Both amounts are the same resource here and go in as one addition, which saturates
        // instead of wrapping.
        if (state != nullptr) valueEntryAdd(*state, WellKnownRow::kC, home_wire::addSaturating(first, second), 26);
        break;
    case 78:
        // Two separate resources with the same reason: the first amount is row C and the second
        // row G. Each is added only when it is positive, so an entry may carry just one of them.
        if (state != nullptr && first > 0) valueEntryAdd(*state, WellKnownRow::kC, first, 9);
        if (state != nullptr && second > 0) valueEntryAdd(*state, WellKnownRow::kG, second, 9);
        break;
    case 79: {
        // The second counter catches up with the first before the sum is looked at, so this
        // happens even when the sub-items add up to nothing.
        if (settings != nullptr) settings->secondCounter = settings->firstCounter;
        // The sub-items are {key, amount, c, d} (the b of each is its amount).
        int64_t sum = 0;
        if (const std::vector<IntQuad>* quads = entry.getQuads(0); quads != nullptr) {
            for (const IntQuad& quad : *quads) {
                sum += quad.b;
            }
        }
        if (state != nullptr && sum > 0) {
            // The sum is built in 64 bits and capped here, so many large sub-items cannot wrap.
            // Two sub-items with amounts 5 and 7 add 12 of row C once, not twice; a sum of 0 or
            // below adds nothing.
            valueEntryAdd(*state, WellKnownRow::kC, static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX)), 11);
        }
        break;
    }
    case 74:
        if (state != nullptr) state->addPremiumPurchased(first, 3, 0);
        break;
    case 51:
        if (state != nullptr) valueEntryAdd(*state, WellKnownRow::kE, first, 45);
        break;
    case 61:
    case 53:
        if (state != nullptr && first > 0) {
            const LongId source = entry.getId(1);
            // The low word goes through uint32_t, because a negative one would otherwise fill the
            // upper half with ones and destroy the high word. High 1 and low 2 give 4294967298.
            const int64_t packed = (static_cast<int64_t>(source.high) << 32) | static_cast<uint32_t>(source.low);
            valueEntryAdd(*state, WellKnownRow::kH, first, entry.getType() == 61 ? 37 : 39, packed);
        }
        break;
    // This case and the ones down to 84 change neither the player state nor the settings here.
    // They build a reward of the fixed type (for 64 the type the entry carries) and hand it to the
    // home listener.
    case 91: valueEntryHandOn(logic, 7, first, entry.getExtraValue()); break;
    case 88: valueEntryHandOn(logic, 9, first, entry.getExtraValue()); break;
    case 89: valueEntryHandOn(logic, 16, first, entry.getExtraValue()); break;
    // 92: {count, row}; 64: {reward type, count}; 84: {row}, shown once.
    case 92: valueEntryHandOn(logic, 8, first, entry.getExtraValue(), DataTables::findRowByGlobalId(second)); break;
    case 64: valueEntryHandOn(logic, first, second, entry.getExtraValue()); break;
    case 84: valueEntryHandOn(logic, 5, 1, 0, DataTables::findRowByGlobalId(first)); break;
    case 90: valueEntryRowReward(logic, listener, entry); break;
    case 73: {
        ProgressItem* item = settings != nullptr ? settings->findTrack(first) : nullptr;
        if (item != nullptr && !item->done) {
            item->done = true;
            listener.onProgressItemMarked(item->number);
        }
        // Sent for every entry of this type, also when no track has the number or the track was
        // marked before. The call above it is sent only on a real change.
        listener.onItemMarkedByEntry(first);
        break;
    }
    case 71: {
        ProgressItem* item = settings != nullptr ? settings->findTrack(first) : nullptr;
        if (item != nullptr) {
            // The stored value saturates, while both listeners are given the entry's amount
            // unchanged. An entry for an unknown track has no effect.
            item->value = home_wire::addSaturating(item->value, second);
            if (state != nullptr) state->getListener().onTrackValueRaised(item->number, second);
            listener.onItemValueRaised(item->number, second);
        }
        break;
    }
    case 50: {
        // {level, progress item number, three more carried}.
        const int32_t level = first;
        // Keeps the highest level seen, so entries may be claimed in any order: with 7 stored, an
        // entry of level 5 neither lowers it nor announces a finished step.
        if (settings != nullptr && settings->headValues[HomeSettings::kKind6Progress] < level) {
            settings->headValues[HomeSettings::kKind6Progress] = level;
            listener.onStepFinished(6, 0, level);
        }
        listener.onItemAppliedByLevelEntry(second);
        if (state != nullptr) state->getListener().onHomeEntryApplied(50, nullptr, second);
        applyProgressItemOfEntry(settings, listener, second);
        break;
    }
    case 49: {
        // {character GlobalId, amount, one more carried}: the character's record rises by the amount, up to
        // the score cap (configuration value 10008) as deliveries raise it.
        const GameData* character = DataTables::findRowByGlobalId(first);
        // Both listeners are called before the row is tested, so for an id without a row they
        // receive a null character.
        if (state != nullptr) state->getListener().onHomeEntryApplied(49, character, second);
        listener.onEntry49Applied(character, second);
        if (character != nullptr) {
            RowCounter& record = context.rowCounterFor(character);
            const int32_t to = std::min(home_wire::addSaturating(record.first, second), logic.getConfig(10008));
            // With a record of 950, an amount of 100 and a cap of 1000 the target is 1000, and the
            // listener hears a rise of 50. A record already at or above the cap is left as it is;
            // it is never lowered to the cap.
            if (to > record.first) {
                const int32_t difference = static_cast<int32_t>(int64_t{to} - record.first);
                record.first = to;
                listener.onCharacterRecordRaised(character, difference);
            }
        }
        break;
    }
    case 65:
    case 67: {
        // 65: {amount, item row, one more carried}; 67: {amount, optional reward slot}.
        const RewardSlot* slot = entry.getType() == 67 ? entry.getSlot(1) : nullptr;
        const RewardEntry* reward = slot != nullptr ? slot->reward.get() : nullptr;
        // For 65 the item is the entry's own row. For 67 it is the row of the reward in the slot,
        // and null when the slot or its reward is missing.
        const GameData* item = entry.getType() == 65 ? entry.getRow(1) : reward != nullptr ? reward->row : nullptr;
        const bool itemReward = entry.getType() == 65 || (reward != nullptr && reward->type == 26);
        // An item counts only when its row is from table 29, and for 67 only when the reward is of
        // type 26. A 67 that fails this still reaches the player's listener in the branch below; a
        // 65 that fails it does nothing.
        if (itemReward && item != nullptr && item->getTableId() == 29) {
            // The list of owned items is kept free of duplicates. An item the player already owns
            // is not stored again, but the listeners still hear of it.
            if (settings != nullptr && !settings->ownsItem(item)) {
                settings->rowLists[HomeSettings::kOwnedItems].push_back(item);
            }
            if (state != nullptr) state->getListener().onHomeEntryApplied(entry.getType(), item, first);
            listener.onItemRewardAdded(item, first);
        } else if (entry.getType() == 67 && state != nullptr) {
            state->getListener().onHomeEntryApplied(67, reward != nullptr ? reward->row : nullptr, first);
        }
        break;
    }
    case 52: {
        // {owner GlobalId, choice GlobalId, one more carried}: the choice joins the owner's row group.
        const GameData* owner = DataTables::findRowByGlobalId(first);
        const GameData* choice = DataTables::findRowByGlobalId(second);
        RowGroup* kept = owner != nullptr && choice != nullptr ? context.findRowGroup(owner, true) : nullptr;
        if (kept != nullptr) { // none when the gear list cannot grow (reported): the entry gives nothing
            RowGroup& group = *kept;
            // A choice is kept once per group. Claiming it again changes nothing in the group and
            // is still announced.
            if (std::find(group.rows.begin(), group.rows.end(), choice) == group.rows.end()) {
                group.rows.push_back(choice);
            }
            if (state != nullptr) state->getListener().onHomeEntryApplied(52, owner, second);
            listener.onEntry52Applied(owner, choice);
        }
        break;
    }
    // From here to 48 the entry's effect is left to the home listener: it gets the entry itself,
    // and the refresh follows so that the views are renewed after it was handled.
    case 94: listener.onEntry94Or75Applied(entry, entry.flag ? 1 : 0); listener.onRewardsRefresh(); break;
    case 75: listener.onEntry94Or75Applied(entry, 0); listener.onRewardsRefresh(); break;
    case 93: listener.onEntry93Applied(entry, entry.value); listener.onRewardsRefresh(); break;
    case 72: listener.onEntry72Applied(entry); listener.onRewardsRefresh(); break;
    case 70: case 63: listener.onEntryHandedToContext(entry); listener.onRewardsRefresh(); break;
    case 55: listener.onEntry55Applied(entry, entry.value); listener.onRewardsRefresh(); break;
    case 48: listener.onEntry48Applied(entry, entry.number); listener.onRewardsRefresh(); break;
    default: break; // the other types give nothing when claimed
    }
}

} // namespace

void showRewardList(HomeLogic& logic, const RewardEntry& reward) {
    HomeContext* context = logic.getHomeContext();
    if (context == nullptr) {
        return;
    }
    HomeContextListener& listener = *context->getListener();
    RewardEntryList rewards;
    // The list gets a heap copy, so the caller's reward may be a temporary. The list is cleared as
    // soon as the listener returns, and the listener therefore must not hold on to what it was
    // shown.
    rewards.add(new RewardEntry(reward));
    listener.onRewardHandedOn(rewards);
    rewards.clear();
    // Kept after the hand-over, so that the refresh already covers the new reward.
    listener.onRewardsRefresh();
}

// Claims the entry with the given number once. An unknown entry and one already claimed are
// treated alike: both are logged and return 0.
int ValueCommand::execute(HomeLogic& logic, int, int) {
    HomeContext* context = logic.getHomeContext();
    HomeEntry* entry = context != nullptr ? context->findHomeEntry(getInt(0)) : nullptr;
    if (entry == nullptr || entry->flag) {
        debugLog(String::format(texts::kEntryNotClaimable, getInt(0), getInt(1)));
        return 0;
    }
    // Set before anything is given. If a listener called below leads to the same claim again, that
    // claim finds the flag and stops, so the content cannot be given twice.
    entry->flag = true;
    HomeContextListener& listener = *context->getListener();
    listener.onEntryClaimed(*entry);
    valueEntryApply(logic, *context, *entry);
    // The counterpart of onEntryClaimed: that call comes before the content is given, this one
    // after it.
    listener.onEntryApplied(*entry);
    return 0;
}

int SelectItemCommand::check(const HomeLogic& logic) const { return logic.checkItemSelectable(getRow(0)); }

int SelectItemCommand::execute(HomeLogic& logic, int, int) {
    const int code = check(logic);
    // Code 3 stops everything. Other refusals do not select the item but still move it to the end
    // of the recent choices, so each code except 3 must come with a real table-23 row: it is cast
    // and dereferenced below.
    if (code == 3) {
        return 0;
    }
    if (code == 0) {
        logic.getPlayerState()->selectItem(getRow(0));
    }
    if (HomeContext* context = logic.getHomeContext(); context != nullptr) {
        // The item's siblings (same base row and kind, the item too) leave the recent choices; the item
        // comes last.
        const auto* item = static_cast<const Table23Data*>(getRow(0));
        context->removeRecentChoicesIf([item](const GameData* row) {
            // Choices from other tables stay in the list, and the cast below would not be valid
            // for them.
            if (row == nullptr || row->getTableId() != 23) {
                return false;
            }
            const auto* other = static_cast<const Table23Data*>(row);
            return other->getReferencedRow().row() == item->getReferencedRow().row() &&
                   other->getParam() == item->getParam();
        });
        context->addRecentChoice({item, 0});
    }
    return 0;
}

int SetProgressLevelFlagCommand::execute(HomeLogic& logic, int, int) {
    const int32_t level = getInt(0);
    HomeSettings* settings = settingsOf(logic);
    // Levels outside 1 to 99 are ignored with the result 0, before any listener is called.
    if (level < 1 || level > 99 || settings == nullptr) {
        return 0;
    }
    if (PlayerState* state = logic.getPlayerState(); state != nullptr) {
        state->getListener().onCommandApplied(getType(), level, nullptr);
    }
    // Configuration value 16 is the limit, and 16 is also the default when it is not set. Key 15
    // becomes 3 below the limit and 2 from the limit on: with the default, level 15 stores 3 and
    // level 16 stores 2.
    const int32_t limit = settings->getConfigValue(16, 16);
    settings->removeConfigValue(15);
    settings->addConfigValue(15, level < limit ? 3 : 2);
    logic.getProgressRecord().notifyCommand(getType(), level);
    return 0;
}

int RemoveProgressRowCommand::execute(HomeLogic& logic, int, int) {
    HomeSettings* settings = settingsOf(logic);
    if (checkStateAndContext(logic) != 0 || settings == nullptr) {
        return 0;
    }
    // Removes each occurrence of the row. A row that is not in the list is no error, and the
    // listeners are called in that case too.
    std::erase(settings->rowLists[HomeSettings::kUnlockedRows], getRow(0));
    logic.getPlayerState()->getListener().onProgressChanged(getType());
    logic.getPlayerState()->getListener().onCommandApplied(getType(), 0, getRow(0));
    logic.getProgressRecord().notifyCommand(getType(), 0, getRow(0));
    return 0;
}

// The order of the tests decides which code is seen: 1 without a player state or track, 4 when the
// track is not the newest, 3 when it is already marked, 5 when the extra tier is wanted but none
// is left, and last 2 when the balance is too small.
int BuyPremiumTrackCommand::check(const HomeLogic& logic) const {
    const PlayerState* state = logic.getPlayerState();
    const HomeSettings* settings = settingsOf(logic);
    const ProgressItem* track = settings != nullptr ? settings->findTrack(getInt(0)) : nullptr;
    if (state == nullptr || track == nullptr) {
        return 1;
    }
    if (track->number != settings->getNewestTrackNumber()) {
        return 4;
    }
    if (track->done) {
        return 3;
    }
    // Only the variant with the second argument also advances the track, so only that one needs a
    // further tier.
    if (getBool(1) && logic.getTierTable().nextTierAfter(10, track->number, track->value, track->value) == nullptr) {
        return 5;
    }
    // Value 40 is the price with the extra tier, 38 the one without. Execute makes the same
    // choice, and the two places have to stay alike, or the amount checked would differ from the
    // amount taken.
    return state->balance < logic.getConfig(getBool(1) ? 40 : 38) ? 2 : 0;
}

int BuyPremiumTrackCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    ProgressItem& track = *settingsOf(logic)->findTrack(getInt(0));
    // Marked before the price is taken and before the listener runs. The check above has made sure
    // that it was not marked yet.
    track.done = true;
    spendBalance(*logic.getPlayerState(), logic.getConfig(getBool(1) ? 40 : 38));
    listenerOf(logic).onProgressItemMarked(track.number);
    if (getBool(1)) {
        // The follow-up: the track moves on to its next free tier.
        logic.advanceTrack(track.number, 1);
    }
    return 0;
}

int CountTrackCompletionCommand::check(const HomeLogic& logic) const {
    const HomeSettings* settings = settingsOf(logic);
    const ProgressItem* track = settings != nullptr ? settings->findTrack(getInt(1)) : nullptr;
    if (logic.getPlayerState() == nullptr || track == nullptr) {
        return 1;
    }
    // The track's level counts the completions already taken. With 3 claimable tiers, levels 0 to
    // 2 pass and level 3 is refused with 2.
    return track->level >= logic.countClaimableTiersOf(getInt(0), getInt(1), 0) ? 2 : 0;
}

int CountTrackCompletionCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    ProgressItem& track = *settingsOf(logic)->findTrack(getInt(1));
    track.level = home_wire::addSaturating(track.level, 1);
    PlayerStateListener& listener = logic.getPlayerState()->getListener();
    listener.onProgressChanged(getType());
    // The filler stands for the completed track in the screens' reward row; it lives for the call only.
    const std::unique_ptr<RewardEntry> filler = createTrackFiller(track.number);
    // Without a filler the listener is not told of the completion, but the level has been raised
    // and the progress record is still notified.
    if (filler != nullptr) {
        listener.onTrackCompletionCounted(getInt(0), track.level, track.number, *filler);
    }
    logic.getProgressRecord().notifyCommand(getType(), getInt(0));
    return 0;
}

// Returns 1 without a player state or track, 3 when no tier follows the track's current value and
// 2 when the balance is below configuration value 41. The missing tier is tested before the price,
// so a finished track gives 3 however small the balance is.
int BuyTrackTierCommand::check(const HomeLogic& logic) const {
    const HomeSettings* settings = settingsOf(logic);
    const ProgressItem* track = settings != nullptr ? settings->findTrack(getInt(0)) : nullptr;
    if (logic.getPlayerState() == nullptr || track == nullptr) {
        return 1;
    }
    if (logic.getTierTable().nextTierAfter(10, track->number, track->value, track->value) == nullptr) {
        return 3;
    }
    return logic.getPlayerState()->balance < logic.getConfig(41) ? 2 : 0;
}

int BuyTrackTierCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return 0;
    }
    const int32_t price = logic.getConfig(41);
    logic.getPlayerState()->spendPremium(price);
    logic.getPlayerState()->getListener().onResourceSpent(18, -1, getInt(0), price);
    // Last on purpose of order: the price is spent and announced before the track moves by one
    // tier.
    logic.advanceTrack(getInt(0), 1);
    return 0;
}

int MarkTrackCompletedCommand::execute(HomeLogic& logic, int, int) {
    HomeSettings* settings = settingsOf(logic);
    ProgressItem* track = settings != nullptr ? settings->findTrack(getInt(0)) : nullptr;
    if (logic.getPlayerState() == nullptr || track == nullptr) {
        return 0;
    }
    // This flag is independent of done, which the premium commands set; marking one leaves the
    // other as it is.
    track->secondFlag = true;
    listenerOf(logic).onLinkedItemFlagged(track->number);
    return 0;
}

int ClearProgressFixedIntCommand::execute(HomeLogic& logic, int, int) {
    HomeSettings* settings = settingsOf(logic);
    if (settings == nullptr) {
        return 1;
    }
    settings->stamp = 0;
    // The settings were found above, so the context that listenerOf needs exists.
    listenerOf(logic).onLinkedSelectedValueSet(0, false);
    return 0;
}

int SetItemGradeFlagCommand::execute(HomeLogic& logic, int, int) {
    const PlayerState* state = logic.getPlayerState();
    // The flag is changed only for an item the player has; a missing row, state or settings is
    // refused with the same code 1.
    if (getRow(0) == nullptr || state == nullptr || settingsOf(logic) == nullptr || !state->hasItem(getRow(0))) {
        return 1;
    }
    logic.getPlayerState()->setGradeFlag(getRow(0), getBool(1));
    return 0;
}

int TakeQueuedValueCommand::execute(HomeLogic& logic, int, int) {
    PlayerState* state = logic.getPlayerState();
    // The length is tested first, so popQueue is never called on an empty queue. Nothing is
    // announced in that case.
    if (state == nullptr || state->getQueueLength(PlayerState::kQueueList) == 0) {
        return 0;
    }
    const int32_t value = state->popQueue(PlayerState::kQueueList, 0);
    if (HomeContext* context = logic.getHomeContext(); context != nullptr) {
        // The row is optional: an id of 0 tells the listener that the command named none.
        context->getListener()->onQueuedValueTaken(value, getRow(0) != nullptr ? getRow(0)->getGlobalId() : 0);
    }
    logic.getProgressRecord().notifyCommand(getType(), value, getRow(0));
    return 0;
}

int ResetCounterMCommand::execute(HomeLogic& logic, int, int) {
    if (PlayerState* state = logic.getPlayerState(); state != nullptr) {
        state->counterM = 0;
        state->getListener().onCommandApplied(getType(), 0, nullptr);
    }
    return 0;
}

// Returns 2 without a row, 1 without a player state or settings, and otherwise the code of
// checkDerivedRow. Execute passes these codes on and can use both objects without a further test
// once it has a 0.
int SetLastRowCommand::check(const HomeLogic& logic) const {
    const GameData* row = getRow(0);
    const PlayerState* state = logic.getPlayerState();
    if (row == nullptr) {
        return 2;
    }
    if (state == nullptr || settingsOf(logic) == nullptr) {
        return 1;
    }
    return logic.checkDerivedRow(row);
}

int SetLastRowCommand::execute(HomeLogic& logic, int, int) {
    if (const int code = check(logic); code != 0) {
        return code;
    }
    settingsOf(logic)->lastRow = getRow(0);
    logic.getPlayerState()->getListener().onProgressChanged(getType());
    logic.getPlayerState()->getListener().onCommandApplied(getType(), 0, getRow(0));
    logic.getProgressRecord().notifyRow(ProgressChange::kLastRow, getRow(0));
    return 0;
}

// The rules of the claim are in HomeLogic::claimTier, and its code is returned unchanged. The home
// listener hears only of claims that succeeded, with true when the kind is 38.
int ClaimTrackTierCommand::execute(HomeLogic& logic, int, int) {
    const int code = logic.claimTier(getInt(kKind), getRow(kRow), getInt(kTrack), getInt(kTier), target_);
    if (code == 0 && logic.getHomeContext() != nullptr) {
        logic.getHomeContext()->getListener()->onTrackTierCommand(*this, getInt(kKind) == 38);
    }
    return code;
}

// ---- cost entries ----

namespace {

HomeSelections* selectionsOf(const HomeLogic& logic) {
    HomeContext* context = logic.getHomeContext();
    // The context keeps ownership. The pointer is good only until the selections are replaced or
    // the context goes.
    return context != nullptr ? context->selections.get() : nullptr;
}

} // namespace

// The smaller of the pool and what the entry still needs, and never negative. A pool of 30 covers
// 12 of a remaining 12 and 30 of a remaining 50; an empty or negative pool covers 0.
int32_t coveredByPool(const HomeSelections& list, const SelectionChoice& entry) {
    return list.value < 1 ? 0 : std::min(list.value, std::max(0, entry.getRemaining(list)));
}

// 1 without logic, context or row; 2 without the list; 3 when it needs no selection; 4 when the row is
// not in the first group of the others; else 0.
int PreviewCostEntryCommand::check(const HomeLogic& logic) const { return logic.checkCostEntryRow(getRow(0)); }

int PreviewCostEntryCommand::execute(HomeLogic& logic, int, int) {
    if (const int code = check(logic); code != 0) {
        return code;
    }
    // A preview changes nothing in the model; the screens show what the pool would cover.
    const HomeSelections& list = *selectionsOf(logic);
    const SelectionChoice* entry = list.findEntry(getRow(0));
    if (entry != nullptr && logic.getPlayerState() != nullptr) {
        const int32_t covered = coveredByPool(list, *entry);
        // The last argument is what the pool would have left: with a pool of 30 and 12 still
        // needed, the listener gets 12 and 18. An entry that is not in the list is not announced.
        logic.getPlayerState()->getListener().onCostEntryPreviewed(getRow(0), covered, list.value - covered);
    }
    return 0;
}

// 1 without context; 2 without the list; 3 without a target; 4 for the target's own row; 0 for a linked
// row of the target with its item class; else 5.
int SelectCostTargetCommand::check(const HomeLogic& logic) const { return logic.checkTargetSwap(getRow(0)); }

int SelectCostTargetCommand::execute(HomeLogic& logic, int, int) {
    if (const int code = check(logic); code != 0) {
        return code;
    }
    // The listener hears of a selection only when selectEntry returned true; the command's result
    // is 0 in both cases.
    if (selectionsOf(logic)->selectEntry(getRow(0)) && logic.getPlayerState() != nullptr) {
        logic.getPlayerState()->getListener().onProgressChanged(getType());
    }
    return 0;
}

int CheckItemCommand::check(const HomeLogic& logic) const {
    const HomeSelections* list = nullptr;
    const SelectionChoice* target = nullptr;
    // List and target are filled in by the call and may be used only after a 0; on any other code
    // they can still be null.
    if (const int32_t code = logic.findCostTarget(list, target); code != 0) {
        return code;
    }
    // A target that still needs progress is refused with 4, whatever row the command names.
    if (target->getRemaining(*list) > 0) {
        return 4;
    }
    const GameData* row = getRow(0);
    // Accepts the target's own row and each of its extra rows. Everything else gives 5, a missing
    // row included.
    if (row != nullptr && (row == target->row ||
                           std::find(target->extraRows.begin(), target->extraRows.end(), row) != target->extraRows.end())) {
        return 0;
    }
    return 5;
}

int CheckItemCommand::execute(HomeLogic& logic, int, int) {
    if (const int code = check(logic); code != 0) {
        return code;
    }
    if (logic.getPlayerState() != nullptr) {
        logic.getPlayerState()->getListener().onItemChecked(getRow(0));
    }
    return 0;
}

// Returns 1 without a context, 2 without selections and 3 when they are not active. The context is
// tested separately, because selectionsOf gives null for both of the first two.
int SpendCostPoolCommand::check(const HomeLogic& logic) const {
    if (logic.getHomeContext() == nullptr) {
        return 1;
    }
    const HomeSelections* list = selectionsOf(logic);
    if (list == nullptr) {
        return 2;
    }
    return list->isActive() ? 0 : 3;
}

int SpendCostPoolCommand::execute(HomeLogic& logic, int, int) {
    if (const int code = check(logic); code != 0) {
        return code;
    }
    selectionsOf(logic)->spendPool(logic);
    return 0;
}

// 1 without context or row; 2 without the list; 3 unless the row may leave the target; else 0.
int RemoveCostTargetCommand::check(const HomeLogic& logic) const { return logic.checkRemoveTarget(getRow(0)); }

int RemoveCostTargetCommand::execute(HomeLogic& logic, int, int) {
    if (const int code = check(logic); code != 0) {
        return code;
    }
    HomeSelections& list = *selectionsOf(logic);
    // When the row could not be removed the command ends with 0, and neither the pool nor the
    // listeners are touched.
    if (!list.removeSelected(getRow(0))) {
        return 0;
    }
    // The pool goes to the new target up to what it still needs.
    if (SelectionChoice* target = list.target(); target != nullptr) {
        if (list.value > 0) {
            // With a pool of 30 and a new target that needs 12, the target gets 12 and the pool
            // keeps 18. When the target needs more than the pool holds, the whole pool goes.
            const int32_t amount = std::min(list.value, target->getRemaining(list));
            target->addProgress(amount, list, nullptr);
            list.value = saturatingSub(list.value, amount);
        }
        // Sent even when the pool was empty, since the target itself has changed by then.
        logic.getProgressRecord().notify(ProgressChange::kCostEntries);
    }
    if (logic.getPlayerState() != nullptr) {
        // Read again after the pool was handed over, so the listener gets the target's and the
        // pool's final values. When the removal left no target, it receives a null row and 0.
        const SelectionChoice* target = list.target();
        PlayerStateListener& listener = logic.getPlayerState()->getListener();
        listener.onProgressChanged(getType());
        listener.onCostTargetRemoved(getRow(0), target != nullptr ? target->row : nullptr,
                                     target != nullptr ? target->value5 : 0, list.value);
    }
    return 0;
}

// ---- registration ----

namespace {

// Builds one registration per listed type from its kType and its own createCommandOf instance. The
// array's size follows from the list, so a command is added by naming it in kHomeCommands; its
// type needs a kType constant and must work with createCommandOf.
template <typename... T>
constexpr std::array<CommandRegistration, sizeof...(T)> tableOf() {
    return {CommandRegistration{T::kType, &createCommandOf<T>}...};
}

const auto kHomeCommands = tableOf<
    ServerSetNameCommand, ServerPremiumCurrencyCommand, ServerTierClaimCommand, ServerSetHomeModelCommand,
    ServerCharacterValuesCommand, ServerNoticeCommand, ServerAddItemCommand, ServerDeductPremiumCommand,
    ServerProgressValuesCommand, ServerOffersCommand, ServerProgressMarkCommand, ServerProgressFlag7Command,
    ServerProgressPairCommand, ServerProgressTextCommand, ServerRemoveEventSlotCommand, ServerAddPairCommand,
    ServerTrackTimeBaseCommand, ServerTrackPremiumCommand, ServerProgressFlag17Command, ServerProgressRecordCommand,
    ServerEventSlotsCommand, ServerProgressFixedIntCommand, ServerPaymentCommand, ServerCombinedListCommand,
    ServerCostEntriesCommand, SetEventStateCommand, SelectProgressRowCommand, EditSlotRowsCommand,
    SetProgressKindCommand, BuyCapacityCommand, EmptyCommand, ToggleProgressSwitchCommand, ResolveNoticeCommand,
    SettingCommand, ClaimTrackTierCommand, OpenOfferCommand, LevelUpCommand, BuyResourcePackCommand,
    SetItemGradeCommand, SetIndexedRowCommand, UnlockOpenItemsCommand, SetProgressSecondRowCommand, ValueCommand,
    SelectItemCommand, SetProgressLevelFlagCommand, ClearOfferBuyableCommand, RemoveProgressRowCommand,
    MarkMissionsSeenCommand, BuyPremiumTrackCommand, CountTrackCompletionCommand, BuyTrackTierCommand,
    PlaceTable52RowCommand, MarkTrackCompletedCommand, BuyLimitedEventCommand, ClearProgressFixedIntCommand,
    SelectionCommand, SetProgressFlag21Command, ShuffleChosenItemCommand, SetItemGradeFlagCommand,
    SetProgressFlag22Command, SetProgressFlag24Command, SelectCombinedEntryCommand, TakeQueuedValueCommand,
    SetPlayerExtraCommand, ResetCounterMCommand, FeatureEventCommand, PlaceTable68RowCommand,
    SetProgressFlag25Command, UnlockItemCommand, ChooseSlotItemCommand, PreviewCostEntryCommand, BuyRowCommand,
    SelectCostTargetCommand, CheckItemCommand, SpendCostPoolCommand, ReleaseCostTargetCommand,
    RemoveCostTargetCommand, ConvertResourceCommand, SetProgressFlag28Command, SetRowChoiceCommand,
    ClaimCollectionRewardCommand, SetLastRowCommand, ServerMissionsCommand>();

} // namespace

// The span refers to a constant with static storage, so callers may keep it.
std::span<const CommandRegistration> homeCommandTable() {
    return kHomeCommands;
}

// Adds each command of the table to the factory unless its type id is already taken, so earlier
// registrations stay and a second call adds nothing. The result is false when at least one
// registration failed; an id that was skipped does not count as a failure.
bool registerHomeCommands(CommandFactory& factory) {
    bool all = true;
    for (const CommandRegistration& row : kHomeCommands) {
        if (!factory.isRegistered(row.typeId)) {
            // registerType stands to the left of && so that it runs for every remaining row. With
            // the operands swapped, the first failure would keep all later commands from being
            // registered.
            all = factory.registerType(row.typeId, row.create) && all;
        }
    }
    return all;
}

} // namespace ql
