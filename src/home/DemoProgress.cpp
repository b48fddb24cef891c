/*
 * Builds on the device, from constants and data table rows, the progress that the demo home shows,
 * and looks up the rows it needs. buildDemoProgress settles the cycle index first, fills a fresh
 * HomeSettings with fixed values, offers, missions and owned items, hands it to the holder and
 * then tells the screen. The timed and windowed builders both start from makeSingleEntryOffer, so
 * a change there reaches them too. The data tables must be loaded before the build, since a row
 * that is not found leaves its field empty.
 */
#include "home/DemoProgress.h"

#include "data/CachedColumn.h"

#include <algorithm>
#include <climits>

#include "core/ByteStream.h"
#include "core/String.h"
#include "data/CsvRow.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table39Data.h"
#include "home/HomeWire.h"
#include "home/WellKnownRows.h"

namespace ql {

namespace {

// The demo's characters (by name in table 16) and its texts.
constexpr const char* kDemoCharacter = "knight";
constexpr const char* kDemoOfferCharacter = "archer";
constexpr const char* kDemoTimedCharacter = "knight";
constexpr const char* kDemoTextA = "Demo home";
constexpr const char* kDemoTextB = "Offers and missions of the demo";
constexpr int32_t kDemoTrackKind = 9;
constexpr int32_t kTimedOfferSeconds = 43'200;
constexpr int32_t kOfferKind14 = 14;

// An empty name is how the builders are asked for no character, so it returns before the table
// search; null is treated alike.
GameData* demoCharacterNamed(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    return DataTables::findInTable(String(name), 16, nullptr);
}

// The difference is taken in 64 bits and then clamped, so extreme inputs cannot overflow:
// INT32_MIN minus 1 stays INT32_MIN. The builders use it for the room left below a maximum.
int32_t demoMinus(int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} - b, INT32_MIN, INT32_MAX));
}

} // namespace

// ---- row lookups ----

const GameData* firstRowOfTable28() { return DataTables::getRow(28, 0); }

// The search starts from 0, so a negative id never wins, and a missing table gives 0 because the
// loop does not start.
int32_t maxTrackIdOfKind(int32_t kind) {
    const DataTable* table = DataTables::getTable(39);
    int32_t best = 0;
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        if (const auto* row = DataTables::getRowAs<Table39Data>(39, i); row != nullptr && row->int1 == kind) {
            best = std::max(best, row->getInt2());
        }
    }
    return best;
}

const GameData* getWellKnownRowG() { return wellKnownRow(WellKnownRow::kG); }

String TextRowRef::getText() const {
    const CsvRow* csv = row != nullptr ? row->getCsvRow() : nullptr;
    return csv != nullptr ? csv->getStringByName("Text1") : String();
}

// Reads by name the same Int1 column that findTable67RowForReward matches through its cached
// column, so for a row found by type this equals the reward type.
int32_t TextRowRef::getInt() const {
    const CsvRow* csv = row != nullptr ? row->getCsvRow() : nullptr;
    return csv != nullptr ? csv->getIntByName("Int1") : 0;
}

String TextRowRef::getValue() const {
    const CsvRow* csv = row != nullptr ? row->getCsvRow() : nullptr;
    return csv != nullptr ? csv->getStringByName("Text2") : String();
}

// The first reward alone decides: when no row has its type the result is null, even if a later
// reward would have matched.
const GameData* findTable67RowForReward(const RewardBundle& holder) {
    const DataTable* table = DataTables::getTable(67);
    if (table == nullptr || table->rowCount() == 0) {
        return nullptr;
    }
    // Kind 14 is settled before the rewards are looked at, so such an offer gets a row even when
    // it has no rewards. Row 0 exists here because an empty table has already returned.
    if (holder.kind == kOfferKind14) {
        return table->rowAt(0);
    }
    const RewardEntry* first = holder.rewards.count() > 0 ? holder.rewards.at(0) : nullptr;
    if (first == nullptr) {
        return nullptr;
    }
    // Static, so the column object is made once, on the first call that gets this far, and is
    // shared by later calls.
    static const CachedIntColumn kDemoOfferTypeColumn("Int1"); // read for every row of the table
    for (int i = 0; i < table->rowCount(); ++i) {
        const GameData* row = table->rowAt(i);
        if (row != nullptr && kDemoOfferTypeColumn.readCachedColumnInt(row) == first->type) {
            return row;
        }
    }
    return nullptr;
}

// ---- offers and missions built on the device ----

std::unique_ptr<SettingsRewardSlot> makeSingleEntryOffer(int32_t offerKind, int32_t rewardType, int32_t amount,
                                                         int32_t price, int32_t countLimit, int32_t maximum,
                                                         const char* rowName, int32_t tag) {
    // Reward types other than 3 and 19 carry no row, so the pointer stays null for them.
    GameData* rewardRow = nullptr;
    if (rewardType == 3) {
        rewardRow = demoCharacterNamed(kDemoCharacter);
    } else if (rewardType == 19) {
        rewardRow = DataTables::getRow(52, 0);
    }
    auto slot = std::make_unique<SettingsRewardSlot>();
    slot->reward = std::make_unique<RewardEntry>(rewardType, amount, rewardRow, 0);
    slot->a = offerKind;
    slot->b = 1; // the state: seen
    slot->c = price;
    // The limit is cut to the room between price and maximum. With price 2000, limit 7560 and
    // maximum 10000 the room is 8000 and 7560 stays; with a maximum of 9000 it would drop to 7000.
    // A price above the maximum gives 0 for a limit that is not negative.
    slot->d = std::min(countLimit, std::max(0, demoMinus(maximum, price)));
    slot->e = maximum;
    slot->row = demoCharacterNamed(rowName);
    slot->f = tag;
    return slot;
}

std::unique_ptr<SettingsRewardSlot> makeTimedOffer(int32_t offerKind, int32_t amount, int32_t price,
                                                   int32_t countLimit, int32_t maximum, const char* rowName,
                                                   int32_t tag) {
    // Type 28 is neither 3 nor 19, so the reward of a timed offer has no row; rowName still sets
    // the row of the slot.
    auto slot = makeSingleEntryOffer(offerKind, 28, amount, price, countLimit, maximum, rowName, tag);
    slot->p = kTimedOfferSeconds;
    slot->q = -1;
    slot->r = 1;
    return slot;
}

std::unique_ptr<SettingsRewardSlot> makeWindowedOffer(int32_t offerKind, int32_t rewardType, int32_t amount,
                                                      int32_t price, int32_t countLimit, int32_t maximum,
                                                      const char* rowName, int32_t tag, int32_t day,
                                                      int32_t value) {
    // The plain offer is complete before it is dated, and its ownership passes straight to
    // makeDatedRewardSlot.
    return makeDatedRewardSlot(
        makeSingleEntryOffer(offerKind, rewardType, amount, price, countLimit, maximum, rowName, tag), day, value);
}

std::unique_ptr<SettingsPlayerSlot> makeMissionEntry(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                                     LongId id, const char* rowName, int32_t tag) {
    auto entry = std::make_unique<SettingsPlayerSlot>();
    entry->a = a;
    entry->b = b;
    entry->c = c;
    // The inner max keeps the upper bound at 0 or more, which std::clamp needs because its bounds
    // must not cross. With c = 20 and e = 30, d may be 0 to 10; with c = 30 it can only be 0.
    // Unlike the limit of an offer, a negative d is raised to 0.
    entry->d = std::clamp(d, 0, std::max(0, demoMinus(e, c)));
    entry->e = e;
    entry->player = id;
    entry->row = demoCharacterNamed(rowName);
    entry->f = tag;
    return entry;
}

// ---- progress sub-records ----

std::unique_ptr<SettingsRange> HomeSettings::decodeRecordA(ByteStream& stream) {
    // The failure test comes after the whole decode, so a caller gets a fully read record or null,
    // never a half-filled one.
    auto record = std::make_unique<SettingsRange>();
    record->decode(stream);
    if (stream.hasFailed()) {
        return nullptr;
    }
    return record;
}

// The id is tried first and the index serves as a fallback when no offer has that id. States run
// from 0 to 2 and can only rise: an offer in state 1 accepts 2 but refuses 0 and 1. True means
// that the state has changed.
bool HomeSettings::raiseEntryState(int32_t id, int32_t index, int32_t state) {
    RewardBundle* offer = findOffer(id);
    if (offer == nullptr && index >= 0 && static_cast<size_t>(index) < bundles.size()) {
        offer = bundles[static_cast<size_t>(index)].get();
    }
    if (offer == nullptr || state < 0 || state > 2 || state <= offer->state()) {
        return false;
    }
    offer->setState(state);
    return true;
}

// ---- the demo ----

void buildDemoProgress(DemoProgressHolder& holder, bool forward, bool keepIndex, int32_t excludedGlobalId) {
    // A negative index marks a holder that has not been built yet, so the first build shows cycle
    // 0 whatever forward and keepIndex say. Later steps stop at 0 and at INT32_MAX instead of
    // wrapping.
    if (holder.cycleIndex < 0) {
        holder.cycleIndex = 0;
    } else if (!keepIndex) {
        if (forward) {
            holder.cycleIndex = holder.cycleIndex < INT32_MAX ? holder.cycleIndex + 1 : INT32_MAX;
        } else if (holder.cycleIndex > 0) {
            --holder.cycleIndex;
        }
    }
    const int32_t cycle = holder.cycleIndex;

    // The old progress is destroyed here, before the new one is filled, so pointers into it end
    // now and not when the screen is told.
    holder.progress.reset();
    auto progress = std::make_unique<HomeSettings>();
    HomeSettings& p = *progress;
    p.bundles.reserve(2);
    p.headValues = {0, 43'200, 560, 580, 570, 999'999, 1'212, 1'001};
    p.lateValues[5] = 50;    // valueO
    p.lateValues[6] = 600;   // valueP
    p.lateValues[7] = 1'000; // valueQ
    p.headRowA = firstRowOfTable28();
    p.headRowB = DataTables::getRow(43, 0);
    // Without the character row the list gets no null entry and lastRow is left as it was.
    if (const GameData* character = demoCharacterNamed(kDemoCharacter); character != nullptr) {
        p.rows.push_back(character);
        p.lastRow = character;
    }
    p.textA = std::make_unique<String>(kDemoTextA);
    p.textB = std::make_unique<String>(kDemoTextB);

    auto recordA = std::make_unique<SettingsRange>();
    recordA->first = 123;
    recordA->second = 456;
    recordA->values = {234, 468, 702, 936, 1'170};
    p.setRecordA(std::move(recordA));

    auto track = std::make_unique<ProgressItem>();
    // This is 0 when table 39 has no row of the kind; the track is added all the same.
    track->number = maxTrackIdOfKind(kDemoTrackKind);
    track->firstClaimed = std::make_unique<BitSet>();
    track->secondClaimed = std::make_unique<BitSet>();
    p.addTrack(std::move(track));

    auto missions = std::make_unique<SettingsSlotBlock>();
    auto& offers = missions->rewardSlots;
    offers.push_back(makeSingleEntryOffer(1, 19, 1, 2, 1, 3, kDemoOfferCharacter, -1));
    offers.push_back(makeSingleEntryOffer(3, 16, 1000, 2000, 7560, 10000, "", 11));
    offers.push_back(makeSingleEntryOffer(3, 12, 1000, 2000, 7560, 10000, "", 3));
    offers.push_back(makeSingleEntryOffer(2, 28, 500, 6, 1, 10, kDemoOfferCharacter, -1));
    offers.push_back(makeSingleEntryOffer(5, 16, 500, 2, 1, 3, "", -1));
    offers.push_back(makeSingleEntryOffer(6, 12, 500, 2, 1, 3, "", -1));
    offers.push_back(makeTimedOffer(1, 100, 2, 1, 3, kDemoTimedCharacter, -1));
    offers.push_back(makeTimedOffer(3, 100, 2000, 7560, 10000, "", 6));
    offers.push_back(makeWindowedOffer(2, 28, 500, 2000, 7560, 10000, "", 16, 4, 1008));
    offers.push_back(makeWindowedOffer(1, 3, 1, 7, 1, 15, "", -1, 10, 1009));
    // These eight offers differ in their tag alone. Each has price 5, limit 1 and maximum 10, so
    // its d is min(1, 5) = 1.
    for (int32_t tag : {0, 2, 3, 5, 6, 9, 17, 20}) {
        offers.push_back(makeSingleEntryOffer(7, 28, 500, 5, 1, 10, "", tag));
    }
    // g runs through 1, 2, 3, 0 for cycles 0, 1, 2, 3 and then repeats. The sum is made in 64 bits
    // because the cycle may stand at INT32_MAX.
    const int32_t g = static_cast<int32_t>((int64_t{cycle} + 1) % 4);
    const LongId demoId(1, 123);
    auto& entries = missions->playerSlots;
    // c falls short of e only when g is 0, as in cycle 3, where it is 20 of 30. In the next entry
    // it falls short while g is 0 or 1, as in cycles 3 and 0.
    entries.push_back(makeMissionEntry(3, 15, g < 1 ? 20 : 30, 0, 30, demoId, "", -1));
    entries.push_back(makeMissionEntry(2, 50, g < 2 ? 250 : 300, 0, 300, demoId, "", -1));
    // The parity of the cycle chooses the third mission: odd cycles get the one with a = 4, even
    // cycles the one with a = 1.
    if (cycle % 2 != 0) {
        entries.push_back(makeMissionEntry(4, 25, g == 3 ? 11'000 : 7'000, 0, 11'000, demoId, "", -1));
    } else {
        // In cycle 0 g is 1 and c is 50 of 120; in cycle 2 g is 3 and c reaches 120.
        entries.push_back(makeMissionEntry(1, 25, g == 3 ? 120 : 50, 0, 120, demoId, "", -1));
    }
    p.slotBlock = std::move(missions);

    p.rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
    auto counters = std::make_unique<ProgressCounters>();
    counters->counters = {2, 4, 750, 6, 400, 6, 20, 7, 500, 15, 20};
    p.setCounters(std::move(counters));

    p.removeConfigValue(24);
    p.addConfigValue(24, 1);

    if (const DataTable* items = DataTables::getTable(29); items != nullptr) {
        for (int i = 0; i < items->rowCount(); ++i) {
            const GameData* item = items->rowAt(i);
            // The null test must stay first, since the other two tests use the item. Items without
            // an owner are dropped by the test that follows.
            if (item == nullptr || item->getGlobalId() == excludedGlobalId || isOwnersDefaultItem(item)) {
                continue;
            }
            if (progressOwnerOf(item) != nullptr) { // the item has an owner
                p.rowLists[HomeSettings::kOwnedItems].push_back(item);
            }
        }
    }
    // The holder owns the progress before the screen is called, so the reference the screen gets
    // stays valid until the holder's next build or its end.
    holder.progress = std::move(progress);
    if (holder.screen != nullptr) {
        holder.screen->onDemoProgressBuilt(*holder.progress, holder.cycleIndex);
    }
}

} // namespace ql
