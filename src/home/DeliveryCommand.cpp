#include "home/DeliveryCommand.h"

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "home/CommandFactory.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/HomeWire.h"
#include "home/PlayerState.h"
#include "home/IndexedValueTable.h"
#include "home/DeliveryRoutines.h"
#include "home/HomeModel.h"
#include "core/BattleRandom.h"
#include "home/WellKnownRows.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"

#include <algorithm>
#include <cstdint>
#include <vector>
#include "home/CommandTexts.h"
#include "json/JsonNode.h"

namespace ql {

namespace texts = command_texts;

DeliveryCommand::DeliveryCommand(int deliveryKind) : deliveryKind_(deliveryKind) {}

// The rows are not ours; the text is released with its member.
DeliveryCommand::~DeliveryCommand() = default;

void DeliveryCommand::reset() {
    Command::reset();
    deliveryKind_ = -1;
    amount_ = 0;
    text_.clearToEmpty();
    rowA_ = nullptr;
    rowB_ = nullptr;
}

namespace {

int32_t add(int32_t a, int32_t b) {
    return home_wire::addSaturating(a, b);
}

int32_t subtract(int32_t a, int32_t b) {
    const int64_t r = static_cast<int64_t>(a) - b;
    return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

// The progress item with the largest number below number; null when none.
ProgressItem* itemBefore(const HomeSettings& settings, int32_t number) {
    ProgressItem* best = nullptr;
    for (const auto& item : settings.entries) {
        if (item->number < number && (best == nullptr || item->number > best->number)) {
            best = item.get();
        }
    }
    return best;
}

std::unique_ptr<ProgressItem> newProgressItem(int32_t number) {
    auto item = std::make_unique<ProgressItem>();
    item->number = number;
    item->firstClaimed = std::make_unique<BitSet>();
    item->secondClaimed = std::make_unique<BitSet>();
    return item;
}

void replaceKeyed(HomeSettings& settings, int32_t key, int32_t value) {
    settings.removeConfigValue(key);
    settings.addConfigValue(key, value);
}

// Adds n of a well-known row (nothing when the data set lacks the row).
void addOf(PlayerState& state, WellKnownRow which, int32_t n, int reason) {
    if (const GameData* row = wellKnownRow(which); row != nullptr) {
        state.addToList(0, row, n, reason);
    }
}

// Sets the count of a well-known row.
void setCountOf(PlayerState& state, WellKnownRow which, int32_t n, int reason) {
    if (const GameData* row = wellKnownRow(which); row != nullptr) {
        state.setListValue(0, row, n, reason);
    }
}

int32_t countOf(const PlayerState& state, WellKnownRow which) {
    const GameData* row = wellKnownRow(which);
    return row != nullptr ? state.getCount(row) : 0;
}

const Table23Data* table23Row(int i) {
    return DataTables::getRowAs<Table23Data>(23, i);
}

int characterCount() {
    DataTable* table = DataTables::getTable(16);
    return table != nullptr ? table->rowCount() : 0;
}

int table23Count() {
    DataTable* table = DataTables::getTable(23);
    return table != nullptr ? table->rowCount() : 0;
}

// Every base entry (kind 0) of table 23 is granted (a grant unit of type 1 when not held) and its
// character's level raised to min(value, the maximum level).
void grantEveryBaseEntry(HomeLogic& logic, PlayerState& state, int32_t value) {
    const int32_t maxLevel = logic.getTierTable().maxLevel();
    if (value > maxLevel) {
        debugLog(String::format(texts::kDeliveryLevelAboveMax, value, maxLevel));
    }
    const int32_t level = std::min(value, maxLevel);
    for (int i = 0; i < table23Count(); ++i) {
        const Table23Data* entry = table23Row(i);
        if (entry == nullptr || entry->getKind() != 0) {
            continue;
        }
        const GameData* character = entry->getReferencedRow().get();
        if (character == nullptr) {
            continue;
        }
        grantCharacterBase(logic, character);
        if (state.getLevel(character) < level) {
            state.setLevel(character, level);
        }
    }
}

// Every entry of the kind (5 for value 1, 4 for value 2) whose character reaches the kind's unlock level and
// that the player lacks is added and registered as unlocked.
void unlockItemsOfKind(HomeLogic& logic, PlayerState& state, HomeSettings* settings, int32_t value) {
    const int32_t kind = value == 1 ? 5 : value == 2 ? 4 : -1;
    if (kind < 0) {
        return;
    }
    const int32_t needed = logic.getTierTable().itemUnlockLevel(kind);
    for (int i = 0; i < table23Count(); ++i) {
        const Table23Data* entry = table23Row(i);
        const GameData* character = entry != nullptr ? entry->getReferencedRow().get() : nullptr;
        if (character == nullptr || entry->getKind() != kind || state.getLevel(character) < needed ||
            state.hasItem(entry)) {
            continue;
        }
        state.addToList(0, entry, 1, 3);
        if (settings != nullptr) {
            settings->addUnlockedRow(entry);
        }
    }
}

// The character a delivery without a row acts on: that of the first base entry (kind 0) of table 23 that
// the player holds. Null when none.
const GameData* defaultCharacter(const PlayerState& state) {
    for (int i = 0; i < table23Count(); ++i) {
        const Table23Data* entry = table23Row(i);
        if (entry != nullptr && entry->getKind() == 0 && state.getCount(entry) >= 1) {
            if (const GameData* character = entry->getReferencedRow().get(); character != nullptr) {
                return character;
            }
        }
    }
    return nullptr;
}

// The row a flagged offer's first points reward (type 12) goes to: one of the player's characters whose
// list-4 points are still below the maximum level's points, drawn with the home's random state; null
// when the offer has no such reward or no character is below.
const GameData* deliveryPickPointsRow(HomeLogic& logic, const PlayerState& state, const RewardBundle& offer) {
    bool hasPoints = false;
    for (int i = 0; i < offer.rewards.count() && !hasPoints; ++i) {
        const RewardEntry* entry = offer.rewards.at(i);
        hasPoints = entry != nullptr && entry->type == 12;
    }
    if (!hasPoints) {
        return nullptr;
    }
    const int32_t limit = logic.getTierTable().maxLevelPoints();
    std::vector<const GameData*> below;
    for (const GameData* character : state.collectDerivedList(0)) {
        if (state.getValue4(character) < limit) {
            below.push_back(character);
        }
    }
    if (below.empty()) {
        return nullptr;
    }
    HomeContext* context = logic.getHomeContext();
    if (context == nullptr) {
        return below.front();
    }
    int32_t random = context->getRandomState();
    const int32_t index = BattleRandom::next(random, static_cast<int32_t>(below.size()));
    context->setRandomState(random);
    return below[static_cast<size_t>(index)];
}

} // namespace

const GameData* DeliveryCommand::characterOrDefault(const PlayerState& state) {
    if (rowA_ == nullptr) {
        rowA_ = defaultCharacter(state);
    }
    return rowA_;
}

// The starter grant: fixed amounts of five well-known rows, and three more on the home settings' second
// grant counter (the counter that grant units of type 3 raise and tell the player's listener of); the
// home observer's reward screens refresh.
void grantStarterResources(HomeLogic& logic) {
    PlayerState* state = logic.getPlayerState();
    if (state == nullptr) {
        return;
    }
    addOf(*state, WellKnownRow::kG, 100, 3);
    addOf(*state, WellKnownRow::kE, 1000, 3);
    addOf(*state, WellKnownRow::kK, 15, 3);
    addOf(*state, WellKnownRow::kC, 77, 3);
    addOf(*state, WellKnownRow::kH, 500, 3);
    HomeContext* context = logic.getHomeContext();
    if (HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr) {
        const int32_t before = settings->secondCounter;
        settings->secondCounter = add(before, 3);
        state->getListener().onSecondCounterAdded(3, before, settings->secondCounter, 3);
    }
    if (context != nullptr && context->getListener() != nullptr) {
        context->getListener()->onRewardsRefresh();
    }
}

void DeliveryCommand::grantEverything(HomeLogic& logic, PlayerState& state) {
    grantStarterResources(logic);
    grantStarterResources(logic);
    state.balance = add(state.balance, 1000);
    state.paidBalance = add(state.paidBalance, 1000);
    if (const GameData* character = characterOrDefault(state); character != nullptr) {
        state.addValue4(character, 200, 3);
        if (state.getLevel(character) <= 3) {
            logic.setCharacterLevel(character, 4, 3);
        }
    }
    logic.addToProgressCounter(300);
    const bool first = amount_ == 1;
    if (first && state.countOwnedCharacters() > 3) {
        deliverScoreTotal(logic, characterOrDefault(state), 800);
        deliverCharacterScore(logic, characterOrDefault(state), 40);
        return;
    }
    rowA_ = nullptr;
    for (int i = 0; i < 3; ++i) {
        deliverCharacter(logic, nullptr, false);
    }
    deliverScoreTotal(logic, characterOrDefault(state), first ? 800 : 850);
    deliverCharacterScore(logic, characterOrDefault(state), first ? 40 : 160);
}

// The character records are the context's row counters: the first int is the record's value, and the cap
// is configuration value 10008 (the score cap).
void DeliveryCommand::applyRecordDelivery(HomeLogic& logic, PlayerState& state, HomeContext& context) {
    const int32_t cap = logic.getConfig(10008);
    const auto recordOf = [&context](const GameData* row) -> RowCounter& { return context.rowCounterFor(row); };
    if (deliveryKind_ == 178) {
        context.rowCounters.clear();
        return;
    }
    // Each record that rises tells the listener by how much.
    const auto raise = [&context](const GameData* row, RowCounter& record, int32_t to) {
        if (to > record.first) {
            const int32_t difference = subtract(to, record.first);
            record.first = to;
            context.getListener()->onCharacterRecordRaised(row, difference);
        }
    };
    if (deliveryKind_ == 177) {
        if (const GameData* character = characterOrDefault(state); character != nullptr) {
            RowCounter& record = recordOf(character);
            raise(character, record, std::min(add(record.first, amount_), cap));
        }
        return;
    }
    for (int i = 0; i < characterCount(); ++i) {
        const GameData* character = DataTables::getRow(16, i);
        if (character == nullptr || (amount_ != 1 && character != rowA_) || !logic.isRowAvailable(character) ||
            !state.isInDerivedList(character)) {
            continue;
        }
        raise(character, recordOf(character), cap);
    }
}

void DeliveryCommand::notify(HomeContextListener& listener) const {
    switch (deliveryKind_) {
    case 93: listener.onDelivery93(); break;
    case 138: listener.onDelivery138(); break;
    case 142: listener.onDelivery142(); break;
    case 98: listener.onDelivery98To101(true, true, true); break;
    case 99: listener.onDelivery98To101(true, false, false); break;
    case 100: listener.onDelivery98To101(false, true, false); break;
    case 101: listener.onDelivery98To101(false, false, true); break;
    case 149: listener.onDelivery149To152(true, true, true); break;
    case 150: listener.onDelivery149To152(true, false, false); break;
    case 151: listener.onDelivery149To152(false, true, false); break;
    case 152: listener.onDelivery149To152(false, false, true); break;
    case 174: listener.onDelivery174(amount_ >= 1); break;
    default: break;
    }
}

int DeliveryCommand::execute(HomeLogic& logic, int mode, int /*reserved*/) {
    if (deliveryKind_ < 0) {
        return 1;
    }
    if ((mode & kExecuteDeliveries) == 0) {
        return 0;
    }
    PlayerState* state = logic.getPlayerState();
    HomeContext* context = logic.getHomeContext();
    HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
    ProgressItem* newest = settings != nullptr ? settings->findEntry(settings->getMaxEntryNumber()) : nullptr;
    // Kinds that need something the home lacks change nothing.
    switch (deliveryKind_) {
    case 14: // premium bought (the player's side hears it with reason 4)
        if (state != nullptr) {
            state->balance = add(state->balance, amount_);
            state->paidBalance = add(state->paidBalance, amount_);
            state->getListener().onPremiumAdded(amount_, 4, 0);
        }
        break;
    case 18: // balance brought to 0: a debt is paid as a premium purchase, a balance spent; reason 3
        if (state != nullptr && state->balance < 0) {
            const int32_t raise = subtract(0, state->balance);
            state->balance = add(state->balance, raise);
            state->paidBalance = add(state->paidBalance, raise);
            state->getListener().onPremiumAdded(raise, 3, 0);
        } else if (state != nullptr && state->balance > 0) {
            const int32_t cost = state->balance;
            state->balance = 0;
            state->paidBalance = std::max(0, subtract(state->paidBalance, cost));
            state->getListener().onResourceSpent(3, -1, -1, cost);
        }
        break;
    case 81: // the newest progress item raised, or (90) the one before it
    case 90:
        if (ProgressItem* item = newest == nullptr || deliveryKind_ == 81 ? newest : itemBefore(*settings, newest->number);
            item != nullptr) {
            item->value = add(item->value, amount_);
            if (state != nullptr) {
                state->getListener().onTrackValueRaised(item->number, amount_);
            }
        }
        break;
    case 94: // an item below the newest marked
        if (newest != nullptr) {
            if (ProgressItem* item = settings->findEntry(subtract(newest->number, amount_)); item != nullptr) {
                item->done = true;
                if (context != nullptr) {
                    context->getListener()->onProgressItemMarked(item->number);
                }
                if (amount_ >= 2) {
                    item->value = add(item->value, 34500);
                    if (state != nullptr) {
                        state->getListener().onTrackValueRaised(item->number, 34500);
                    }
                }
            }
        }
        break;
    case 102:
    case 103:
        if (settings != nullptr) {
            replaceKeyed(*settings, 18, deliveryKind_ == 102 ? 1 : 0);
        }
        break;
    case 111: // balance taken below zero
        if (state != nullptr) {
            const int32_t n = std::max(state->balance, 0);
            const int32_t taken = add(n, 1);
            state->balance = subtract(state->balance, taken);
            state->paidBalance = std::min(state->paidBalance, state->balance);
            state->grantedTotal = subtract(state->grantedTotal, taken);
            state->getListener().onPremiumDeducted(taken);
        }
        break;
    case 133:
        if (state != nullptr) {
            state->clearList(PlayerState::kQueueList, 3);
        }
        break;
    case 134:
        if (state != nullptr && state->getQueueLength(PlayerState::kQueueList) > 0) {
            state->popQueue(PlayerState::kQueueList, 3);
        }
        break;
    case 137:
        if (settings != nullptr) {
            replaceKeyed(*settings, 25, 0);
        }
        break;
    case 140: // progress started again
        if (settings != nullptr) {
            settings->entries.clear();
            settings->entries.push_back(newProgressItem(0));
            settings->midValues[7] = 86400; // the time base
        }
        break;
    case 159: // the newest item's mark switched; the context's listener hears which way
        if (newest != nullptr) {
            newest->done = !newest->done;
            if (context != nullptr && newest->done) {
                context->getListener()->onProgressItemMarked(newest->number);
            } else if (context != nullptr) {
                context->getListener()->onProgressItemUnmarked(newest->number);
            }
        }
        break;
    case 171: // the newest item reset (value, claimed tiers, completed count); the track reset is told
        if (newest != nullptr) {
            newest->reset(logic);
        }
        break;
    case 175:
        if (settings != nullptr) {
            replaceKeyed(*settings, 28, amount_);
        }
        break;
    case 1: // the starter grant
        if (state != nullptr) {
            grantStarterResources(logic);
        }
        break;
    case 19:
        if (state != nullptr) {
            setCountOf(*state, WellKnownRow::kE, 0, 3);
        }
        break;
    case 33:
    case 34:
        logic.addToProgressCounter(amount_);
        break;
    case 113:
        if (state != nullptr) {
            grantEveryBaseEntry(logic, *state, amount_);
        }
        break;
    case 114:
        if (state != nullptr) {
            unlockItemsOfKind(logic, *state, settings, amount_);
        }
        break;
    case 127:
    case 128:
        if (state != nullptr && rowA_ != nullptr) {
            const int64_t level = int64_t{state->getLevel(rowA_)} + amount_;
            if (level > 0 && level <= logic.getTierTable().maxLevel()) {
                // 127 goes through the level routine (which only raises, and tops up the character's
                // points to the level's threshold); 128 writes the level as it is.
                if (deliveryKind_ == 127) {
                    logic.setCharacterLevel(rowA_, static_cast<int32_t>(level), 3);
                } else {
                    state->setLevel(rowA_, static_cast<int32_t>(level));
                }
            }
        }
        break;
    case 25: // score added; the best score and the progress's totals follow it up
    case 26:
        if (state != nullptr) {
            deliverCharacterScore(logic, characterOrDefault(*state), amount_);
        }
        break;
    case 23: { // the unlock pass, its options by the amount
        UnlockOptions options;
        options.allIn = amount_ == 1 || amount_ == 2 || amount_ == 3 || amount_ == 8;
        options.items = amount_ != 2 && amount_ != 4;
        options.extras = amount_ != 3 && amount_ != 4;
        options.filter = amount_ >= 5 && amount_ <= 7 ? amount_ - 4 : 0;
        options.excluded = amount_ == 8 ? rowA_ : nullptr;
        deliverUnlockCharacters(logic, options);
        break;
    }
    case 61: // the percentage value (valueQ) to 0 or 100
    case 62:
        if (settings != nullptr) {
            settings->lateValues[7] = deliveryKind_ == 61 ? 0 : 100;
        }
        break;
    case 63: // the limit value (valueR)
        if (settings != nullptr) {
            settings->lateValues[8] = 99999;
        }
        break;
    case 72:
        deliverCharacter(logic, rowA_, amount_ == 1);
        break;
    case 83: // the newest track's points
        if (newest != nullptr) {
            newest->value = add(newest->value, amount_);
        }
        break;
    case 84: // the limited event's stock and bought count
    case 95:
        if (HomeModelItem* event = context != nullptr && context->getModel() != nullptr
                                       ? context->getModel()->findLimitedEvent()
                                       : nullptr;
            event != nullptr) {
            int32_t& count = deliveryKind_ == 84 ? event->stock() : event->boughtCount();
            count = add(count, 1);
        }
        break;
    case 87: // the first open offer that is neither claimed nor flagged becomes flagged
        if (settings != nullptr) {
            for (const auto& offer : settings->bundles) {
                if (offer->state() <= 1 && !offer->isClaimed() && !offer->hasFlagC()) {
                    offer->f6 = true;
                    const GameData* picked = state != nullptr ? deliveryPickPointsRow(logic, *state, *offer) : nullptr;
                    if (state != nullptr) {
                        state->getListener().onOfferFlagged(*offer, picked);
                    }
                    break;
                }
            }
        }
        break;
    case 117:
        if (state != nullptr) {
            UnlockOptions options;
            options.allIn = true;
            deliverUnlockCharacters(logic, options);
            for (int i = 0; context != nullptr && i < characterCount(); ++i) {
                addGearChoices(logic, DataTables::getRow(16, i));
            }
        }
        break;
    case 118: // every selection record emptied
        if (context != nullptr) {
            for (const auto& record : context->rowGroups) {
                record->rows.clear();
                record->second = nullptr;
                record->third = nullptr;
            }
        }
        break;
    case 124:
    case 146:
        addGroupRowsToExcludedSet(logic, deliveryKind_ == 124 ? 52 : 68, amount_, rowA_);
        break;
    case 125: // the special reward taken; with 2 the first score tier rewarding type 29 counts as claimed
        if (state != nullptr) {
            state->getListener().onSpecialClaimed(29);
        }
        if (amount_ == 2 && settings != nullptr) {
            if (const TierTrack* track = logic.getTierTable().findTrack(6, 0); track != nullptr) {
                for (const TierRow* tier : track->tiers) {
                    if (tier->rewardType() == 29) {
                        const int32_t bit = add(tier->level, 2);
                        settings->headValues[HomeSettings::kKind6Progress] = bit;
                        if (state != nullptr) {
                            state->getListener().onTierClaimed(6, bit, 0);
                        }
                        logic.getProgressRecord().notifyTierKept(6, tier->reward, tier->level);
                        break;
                    }
                }
            }
        }
        break;
    case 129:
        if (state != nullptr) {
            deliverScoreTotal(logic, characterOrDefault(*state), amount_);
        }
        break;
    case 132: // a value of 50 to 99 drawn from the home's random state
        if (state != nullptr && context != nullptr) {
            int32_t random = context->getRandomState();
            state->pushQueue(PlayerState::kQueueList, 50 + BattleRandom::next(random, 50), 3);
            context->setRandomState(random);
        }
        break;
    case 154:
        if (state != nullptr) {
            grantEverything(logic, *state);
        }
        break;
    case 172: // the scores start again
        if (state != nullptr && settings != nullptr) {
            deliverCharacterScore(logic, characterOrDefault(*state),
                                  subtract(0, settings->headValues[HomeSettings::kScoreTotal]));
            for (const PlayerStateEntry& entry : std::vector<PlayerStateEntry>(state->getList(1))) {
                state->setListValue(1, entry.row, 0, 3);
                state->setListValue(2, entry.row, 0, 3);
            }
            settings->headValues[HomeSettings::kScoreTotal] = 0;
            settings->headValues[HomeSettings::kBestScoreTotal] = 0;
            settings->removeConfigValue(1);
            settings->addFlagOne();
        }
        break;
    case 177: // the character's record rises towards the cap
    case 178:
    case 179:
        if (state != nullptr && context != nullptr) {
            applyRecordDelivery(logic, *state, *context);
        }
        break;
    case 54:
        if (state != nullptr) {
            deliverCharacterValue4(logic, characterOrDefault(*state), amount_);
        }
        break;
    case 141:
        if (state != nullptr) {
            addOf(*state, WellKnownRow::kC, 100, 3);
        }
        break;
    case 147:
        deliverCachedRowCount(logic, amount_);
        break;
    case 161: // the owned items of kinds 4 and 5 of rowA lose their selection state
        if (state != nullptr && rowA_ != nullptr) {
            for (int i = 0; i < table23Count(); ++i) {
                const Table23Data* entry = table23Row(i);
                if (entry != nullptr && (entry->getKind() == 4 || entry->getKind() == 5) &&
                    entry->getReferencedRow().get() == rowA_ && state->hasItem(entry)) {
                    state->setListValue(6, entry, 0, 3);
                }
            }
        }
        break;
    case 163:
        if (state != nullptr) {
            addOf(*state, WellKnownRow::kB, 100, 3);
        }
        break;
    case 164:
        if (state != nullptr) {
            addOf(*state, WellKnownRow::kD, amount_, 3);
        }
        break;
    case 165:
        if (state != nullptr) {
            addOf(*state, WellKnownRow::kD, std::max(amount_, subtract(0, countOf(*state, WellKnownRow::kD))), 3);
        }
        break;
    case 166:
        if (state != nullptr) {
            setCountOf(*state, WellKnownRow::kD, 0, 3);
        }
        break;
    case 169:
        if (state != nullptr) {
            addOf(*state, WellKnownRow::kA, amount_, 3);
        }
        break;
    case 170:
        if (state != nullptr) {
            addOf(*state, WellKnownRow::kA, -std::min(10, std::max(0, countOf(*state, WellKnownRow::kA))), 3);
        }
        break;
    case 173:
        if (state != nullptr) {
            addOf(*state, WellKnownRow::kA, -std::max(0, countOf(*state, WellKnownRow::kA)), 3);
        }
        break;
    case 93:
    case 138:
    case 142:
    case 98: case 99: case 100: case 101:
    case 149: case 150: case 151: case 152:
    case 174:
        if (context != nullptr) {
            notify(*context->getListener());
        }
        if (deliveryKind_ == 174 && state != nullptr) {
            state->getListener().onDeliveryNotice(176, 0); // and what kind 176 tells
        }
        break;
    case 43: // told unless the home model switches it off (value 70 at 1)
        if (state != nullptr && !(context != nullptr && context->getModel() != nullptr &&
                                  context->getModel()->getIntValue(70, 0) == 1)) {
            state->getListener().onDeliveryNotice(43, amount_);
        }
        break;
    case 108: // told as the pair (2, value)
        if (state != nullptr) {
            state->getListener().onDeliveryNotice(2, amount_);
        }
        break;
    case 157:
        if (state != nullptr) {
            state->getListener().onDeliveryNotice(deliveryKind_, amount_);
        }
        break;
    case 105: // the event record (the linked context's slot block) switched on (105) or off (106)
    case 106:
        if (const HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
            state != nullptr && settings != nullptr && settings->slotBlock != nullptr) {
            state->getListener().onEventRecordNotice(settings->slotBlock->first, deliveryKind_ == 105, amount_);
        }
        break;
    case 57: case 96: case 110: case 112: case 130: case 131: case 145: case 148: case 156: case 176:
        if (state != nullptr) {
            state->getListener().onDeliveryNotice(deliveryKind_, 0);
        }
        break;
    case 92: // told with the value (a reward bundle's number)
        break;
    default:
        // Notification-only kinds, kinds without an effect, and kinds whose routines live with the
        // screens of the home: nothing changes here.
        debugLog(String::format(texts::kDeliveryWithoutHandler, deliveryKind_));
        break;
    }
    // The kinds that tell the player's side of what they changed (the ones whose routines tell it
    // themselves are not among them).
    switch (deliveryKind_) {
    case 14: case 18: case 33: case 34: case 61: case 62: case 63: case 83: case 84: case 92:
    case 94: case 95: case 102: case 103: case 111: case 124: case 125: case 137: case 146:
    case 172: case 175: case 177: case 178: case 179:
        if (state != nullptr) {
            state->getListener().onDeliveryNotice(deliveryKind_, amount_);
        }
        break;
    default:
        break;
    }
    if (context != nullptr) {
        context->getListener()->onDeliveryApplied(*this);
    }
    return 0;
}

void DeliveryCommand::encode(ChecksumSink& stream) const {
    Command::encode(stream);
    stream.writeVarInt(deliveryKind_);
    stream.writeVarInt(amount_);
    stream.writeString(text_);
    stream.writeDataReference(rowA_);
    stream.writeDataReference(rowB_);
}

void DeliveryCommand::decode(ByteStream& stream) {
    Command::decode(stream);
    deliveryKind_ = stream.readVarInt();
    amount_ = stream.readVarInt();
    text_ = stream.readString(kMaxStringLength);
    rowA_ = stream.readDataReference();
    rowB_ = stream.readDataReference();
}

std::unique_ptr<JsonObject> DeliveryCommand::toJson() const {
    std::unique_ptr<JsonObject> object = Command::toJson();
    object->add(texts::kDeliveryKindKey, new JsonNumber(deliveryKind_));
    return object;
}

void DeliveryCommand::fromJson(const JsonObject& payload) {
    Command::fromJson(payload);
    if (const JsonNumber* kind = payload.getNumber(texts::kDeliveryKindKey, true); kind != nullptr) {
        deliveryKind_ = kind->getInt();
    } else {
        reportError(texts::kMissingDeliveryKind, true);
    }
}

} // namespace ql

namespace ql {

std::unique_ptr<Command> readPushedCommand(ByteStream& stream) {
    const int32_t position = stream.getPosition();
    const int32_t bitIndex = stream.getBitIndex();
    const int32_t separateBitIndex = stream.getSeparateBitIndex();
    const int32_t separateByteOffset = stream.getSeparateByteOffset();
    const int32_t typeId = stream.readVarInt();
    if (stream.hasFailed()) {
        return nullptr;
    }
    if (typeId != kDeliveryCommandType) {
        stream.seek(position, bitIndex, separateBitIndex, separateByteOffset);
        return CommandFactory::getInstance().decodeCommand(stream, false, true);
    }
    auto delivery = std::make_unique<DeliveryCommand>();
    delivery->decode(stream);
    if (stream.hasFailed() || delivery->getDeliveryKind() < 0) {
        delivery->reset();
        return nullptr;
    }
    return delivery;
}

} // namespace ql
