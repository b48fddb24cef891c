/*
 * Builds the body from the bottom up: makeBody joins makeContext and makePlayerState, and
 * makeContext calls makeSettings, makeModel and fillEntry. Row pointers come from row(), which
 * looks in the loaded tables, so loadSampleData or ensureSampleData has to run before a builder
 * does. The bodies only borrow those rows, and the tables must stay loaded while a body is in use.
 * Values follow from loop indices and the scale alone, so the same scale and data give the same
 * body each time.
 */
#pragma once

// A rich home data body built from the rows of the bundled sample data set: every record kind of the
// home data with its optional parts both present and absent, every entry type, and lists whose length
// grows with a scale so that the same builder gives a small body for the tests and bodies of about
// 100 KB and 500 KB for the benchmark. Shared by the home tests, the home benchmark and the corpus
// writer of the home data fuzz target.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/ByteStream.h"
#include "core/CompressedString.h"
#include "core/LongId.h"
#include "core/String.h"
#include "data/CsvRow.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/HomeDataBody.h"
#include "home/HomeEntry.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"

namespace ql::home_fixture {

// Loads the sample data set (content/ below root) once; true when it loaded cleanly.
inline bool loadSampleData(const std::string& root) {
    // An inline function has one such static for the whole program, so test files that include
    // this header share it. A failed load is remembered as 2 and not tried again. State 1 stays
    // even if the tables are unloaded later, which is the case ensureSampleData handles.
    static int state = 0; // 0 not tried, 1 loaded, 2 failed
    if (state == 0) {
        registerAllDataClasses();
        const DataSetSummary summary = loadDataSet(String((root + "/content").c_str()), 0);
        state = summary.ok() ? 1 : 2;
    }
    return state == 1;
}

// The level tiers of kind 7 a character reaches with its points (0, 10, 30, 60; level 0 unlocks key 3).
inline std::unique_ptr<IndexedValueTable> levelTierTable() {
    std::vector<TierRow> tiers;
    for (int32_t level = 0; level < 4; ++level) {
        TierRow tier;
        tier.kind = 7;
        // The choice ends in 60 for anything above level 2, so raising the loop limit alone would
        // give the added levels the same threshold as level 3.
        tier.threshold = level == 0 ? 0 : level == 1 ? 10 : level == 2 ? 30 : 60;
        tier.level = level;
        tier.unlockKey = level == 0 ? 3 : 0;
        tiers.push_back(tier);
    }
    return std::make_unique<IndexedValueTable>(std::move(tiers));
}

// The sample data for a test that needs its rows even after an earlier test's game unloaded them: loaded
// again whenever the tables are not ready.
inline bool ensureSampleData(const std::string& root) {
    // Asks the tables themselves and keeps no state of its own, so it notices an unload. After
    // one, the data classes are registered a second time in the same process, which
    // registerAllDataClasses has to bear.
    if (DataTables::isReady()) {
        return true;
    }
    registerAllDataClasses();
    return loadDataSet(String((root + "/content").c_str()), 0).ok();
}

// Row i (wrapping) of a table; null when the table has no rows.
// The row of a table by its name (nullptr when there is none).
inline const GameData* named(int table, const char* name) {
    return DataTables::findInTable(String(name), table, nullptr);
}

// Sets a Boolean or int cell of a loaded row for the life of the object and then puts the old value back,
// so that a test may flag a sample row without changing the data the other tests see.
template <typename T>
class ScopedCell {
public:
    // The old value is read in the initializer list, before the body overwrites the cell. The row
    // must not be null, and the column name is kept as a pointer, so it has to outlive the object,
    // as a string literal does.
    ScopedCell(const GameData* row, const char* column, T value)
        : row_(row->getCsvRow()), column_(column), old_(read(*row_, column)) {
        write(*row_, column_, value);
    }
    // Two of these on the same cell in nested scopes undo each other correctly, because the inner
    // one is destroyed first and puts back the outer one's value.
    ~ScopedCell() { write(*row_, column_, old_); }
    // A copy would write the old value back a second time, possibly after another test has set the
    // cell anew.
    ScopedCell(const ScopedCell&) = delete;
    ScopedCell& operator=(const ScopedCell&) = delete;

private:
    static T read(const CsvRow& row, const char* column) {
        // The branch is chosen at compile time, so bool uses the Boolean accessors and another
        // type goes through the int ones.
        if constexpr (std::is_same_v<T, bool>) {
            return row.getBoolByName(column);
        } else {
            return row.getIntByName(column);
        }
    }
    static void write(CsvRow& row, const char* column, T value) {
        if constexpr (std::is_same_v<T, bool>) {
            row.setBoolByName(column, value);
        } else {
            row.setIntByName(column, value);
        }
    }

    // Borrowed from the game data row, so the tables must not be unloaded before the destructor
    // writes through it. It is declared ahead of old_ because members are initialized in this
    // order and reading old_ needs the row.
    CsvRow* row_;
    const char* column_;
    T old_;
};
using ScopedBoolCell = ScopedCell<bool>;
using ScopedIntCell = ScopedCell<int32_t>;

inline const GameData* row(int table, int i) {
    DataTable* t = DataTables::getTable(table);
    // The row count is checked before the remainder below, since a remainder by 0 is undefined.
    if (t == nullptr || t->rowCount() == 0) {
        return nullptr;
    }
    // In a table of 5 rows, i = 7 gives row 2. The index must not be negative: the remainder keeps
    // its sign, so -1 would ask for row -1.
    return DataTables::getRow(table, i % t->rowCount());
}

inline std::unique_ptr<RewardEntry> reward(int type, int amount, int i) {
    // RewardEntry takes a row that is not const, hence the cast. The number i serves twice, as the
    // row index in table 23 and as the last argument.
    return std::make_unique<RewardEntry>(type, amount, const_cast<GameData*>(row(23, i)), i);
}

inline void addRewards(RewardEntryList& list, int n, int seed) {
    for (int i = 0; i < n; ++i) {
        // release gives up ownership, so the list is the only holder of the entry from here on.
        // With n = 2 and seed = 9 the entries have types 3 and 4, amounts 90 and 91, and row
        // indices 9 and 10.
        list.add(reward(3 + i, 10 * seed + i, seed + i).release());
    }
}

// Fills every field of an entry from its layout, with values that differ by type and field.
inline void fillEntry(HomeEntry& entry, int seed) {
    const int type = entry.getType();
    entry.number = type * 10 + seed;
    entry.flag = (type + seed) % 2 == 0;
    entry.value = -type;
    // Types divisible by 3 keep a null text, so both forms occur among the entries.
    if (type % 3 != 0) {
        entry.text = std::make_unique<String>(String::format("entry %d", type));
    }
    entry.extra = seed;
    for (int i = 0; i < entry.fieldCount(); ++i) {
        HomeEntryValue* f = entry.field(i);
        // Field 2 of type 63 with seed 0 gets 6302. The values of two types stay apart as long as
        // field index plus seed is below 100. The parity of v also decides below whether some
        // optional parts exist, so another seed can flip them.
        const int v = type * 100 + i + seed;
        switch (entry.fieldKind(i)) {
        case EntryField::kVarInt:
        case EntryField::kTrailingVarInt:
        case EntryField::kBool:
            entry.setInt(i, (type == 63 && i == 2) ? 0 : v); // the 63 kind written as a 70
            break;
        case EntryField::kLong:
            // v is widened before the shift, as an int would overflow. The low 33 bits of the
            // shifted value are zero, so a field cut to 32 bits would read back as 7 and show the
            // loss.
            entry.setInt(i, (int64_t{v} << 33) + 7);
            break;
        case EntryField::kText:
            f->own().text = String::format("text %d", v);
            break;
        case EntryField::kNullableText:
            // An odd v leaves the text null, and neighbouring field indices or seeds alternate
            // between the two.
            if (v % 2 == 0) {
                f->own().nullableText = std::make_unique<String>(String::format("nullable %d", v));
            }
            break;
        case EntryField::kCompactId:
            // One half is negative, so a mix-up of the halves or a lost sign changes the id.
            f->id = LongId(v, -v);
            break;
        case EntryField::kRow:
            f->row = row(5, v);
            break;
        case EntryField::kTable8Row:
            f->row = row(8, v);
            break;
        case EntryField::kRewards:
            // The list of this kind exists already and is filled in place. The optional kind below
            // starts without one and has to make it first.
            addRewards(*f->own().rewards, 2, v);
            break;
        case EntryField::kOptionalRewards:
            if (v % 2 == 0) {
                f->own().rewards = std::make_unique<RewardEntryList>();
                addRewards(*f->own().rewards, 1, v);
            }
            break;
        case EntryField::kOptionalReward:
            f->own().reward = reward(4, v, v);
            break;
        case EntryField::kOptionalSlot:
            f->own().slot = std::make_unique<RewardSlot>();
            // Only one part of the slot is set here, so its reward is left as the new slot has it.
            f->own().slot->kindAmount = std::make_unique<KindAmount>(v, v + 1);
            break;
        case EntryField::kQuads:
            for (int q = 0; q < 3; ++q) {
                // For v = 100 the three quads are {0, 100, 0, 100}, {1, 100, -1, 101} and {2, 100,
                // -2, 102}.
                f->own().quads.push_back({q, v, -q, v + q});
            }
            break;
        case EntryField::kNamedRowRefs:
            f->own().refs = std::make_unique<NamedRowRefs>();
            f->own().refs->name = String("refs");
            f->own().refs->value = v;
            // This field holds the global id of a row and not a pointer, with 0 when table 43 has
            // no rows.
            f->own().refs->rowA = row(43, 0) != nullptr ? row(43, 0)->getGlobalId() : 0;
            f->own().refs->index = 2;
            break;
        case EntryField::kLocalizedText:
            f->own().localized = std::make_unique<LocalizedText>(i % 3, String::format("label %d", v));
            break;
        case EntryField::kStringPair:
            f->own().pair = std::make_unique<StringPair>();
            f->own().pair->first = String("left");
            f->own().pair->second = String("right");
            break;
        }
    }
}

// The index decides which optional parts exist, through its remainders by 2, 3 and 4. Item 1, for
// example, has the flag, a reward block, an empty price ladder, texts and table 15 rows, but no
// text, profile, reward or six ints. Changing one of the remainders changes which combinations a
// small body covers.
inline std::unique_ptr<HomeModelItem> makeItem(int i) {
    auto item = std::make_unique<HomeModelItem>();
    item->head = {999 + i, i % 3 == 0 ? 20 : 14, 0, 3600, 10};
    item->row = row(15, i);
    item->afterRow = {i, -i};
    if (i % 2 == 0) {
        item->text = std::make_unique<String>(String::format("event %d", i));
    }
    item->middle = {1, 2, 3};
    item->values = {i, i + 1, i + 2};
    item->beforeFlag = {4, 5};
    item->flag = i % 2 == 1;
    if (i % 4 == 0) {
        item->profile = std::make_unique<ProfileSummary>();
        item->profile->id = LongId(1, i);
        item->profile->name = std::make_unique<String>("player");
        item->profile->row = row(16, i);
        // The phrase repeats itself, which gives the compression something to shorten.
        item->profile->longText = std::make_unique<CompressedString>(String("a long profile text, a long profile text"));
        item->profile->ids = std::make_unique<std::vector<LongId>>(std::vector<LongId>{LongId(2, 3), LongId(-4, 5)});
    }
    item->afterProfile = 77;
    if (i % 3 == 1) {
        item->rewardBlock = std::make_unique<ItemRewardBlock>();
        item->rewardBlock->first = 1;
        item->rewardBlock->text = std::make_unique<String>("block");
        item->rewardBlock->slots.push_back(std::make_unique<RewardSlot>()); // neither part
        // The second slot has both parts, next to the first with none.
        auto slot = std::make_unique<RewardSlot>();
        slot->kindAmount = std::make_unique<KindAmount>(2, 30);
        slot->reward = reward(5, 1, i);
        item->rewardBlock->slots.push_back(std::move(slot));
        item->rewardBlock->kindValues.push_back({});
        item->rewardBlock->kindValues.back().kind = 9;
        item->rewardBlock->kindValues.back().value = 99;
    }
    item->afterBlock = {6, 7};
    item->labels[1] = std::make_unique<LocalizedText>(1, String("key"));
    if (i % 2 == 0) {
        item->reward = reward(4, 2, i);
    }
    // The ladder has three states: filled for remainder 0, present but empty for 1, and null for
    // 2. Any three items in a row cover them all.
    if (i % 3 == 0) {
        item->priceLadder = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{100, 200, 400});
    } else if (i % 3 == 1) {
        item->priceLadder = std::make_unique<std::vector<int32_t>>(); // present and empty
    }
    if (i % 2 == 1) {
        item->texts = std::make_unique<StringPair>();
        item->texts->first = String("a");
    }
    if (i % 2 == 0) {
        item->sixInts = std::make_unique<SixIntRecord>();
        item->sixInts->values = {3, 1, 2, 4, 2, 3};
        item->sixIntsValue = 1;
    }
    if (i % 3 != 2) {
        item->table15Rows = std::make_unique<std::vector<const GameData*>>(
            std::vector<const GameData*>{row(15, i), nullptr, row(15, i + 1)});
    }
    return item;
}

inline std::unique_ptr<HomeSettings> makeSettings(int scale) {
    auto s = std::make_unique<HomeSettings>();
    s->headValues = {1, 2, 3, 4, 5, 6, 7, 8};
    s->headRowA = row(5, 0);
    s->intList = {10, -20, 30000000};
    // List n gets n + 1 rows of table 5 + n: list 0 has one row of table 5 and list 5 has six of
    // table 10. The unequal lengths make two swapped lists visible.
    for (int n = 0; n < 6; ++n) {
        for (int i = 0; i <= n; ++i) {
            s->rowLists[static_cast<size_t>(n)].push_back(row(5 + n, i));
        }
    }
    s->midFlag = true;
    s->midValues = {11, 12, 13, 14, 15, 16, 17, 18};
    s->rangeRecord = std::make_unique<SettingsRange>();
    s->rangeRecord->first = 5;
    s->rangeRecord->values = {1, 2};
    s->lateValues = {21, 22, 23, 24, 25, 26, 27, 28, 29};
    for (int b = 0; b < 3 * scale; ++b) {
        auto bundle = std::make_unique<RewardBundle>();
        // The number of rewards goes 1, 2, 3 and starts again, so scale 1 already has a bundle of
        // each length.
        addRewards(bundle->rewards, 1 + b % 3, b);
        bundle->kind = 4;
        bundle->count = b;
        bundle->id = 100 + b;
        bundle->flag = b % 2 == 0;
        bundle->title = std::make_unique<LocalizedText>(0, String::format("bundle %d", b));
        if (b % 2 == 0) {
            bundle->textA = std::make_unique<String>("A");
        }
        bundle->sourceRowIndex.set(b);
        bundle->consumed = b % 3 == 0;
        bundle->rowA = row(69, b);
        bundle->rowB = row(70, b);
        bundle->f5 = true;
        bundle->m = -b;
        s->bundles.push_back(std::move(bundle));
    }
    s->intListB = {7};
    // The 40 rows do not grow with the scale, and a shorter table repeats its rows.
    for (int i = 0; i < 40; ++i) {
        s->rows.push_back(row(29, i));
    }
    s->textA = std::make_unique<String>("settings text");
    for (int i = 0; i < 10 * scale; ++i) {
        s->configValues.push_back({10000 + i, i * 3});
    }
    s->rowValues.push_back({3, row(5, 1), 4});
    for (int e = 0; e < 4 * scale; ++e) {
        auto item = std::make_unique<ProgressItem>();
        item->number = e;
        item->value = e * 50;
        item->done = e % 2 == 0;
        item->level = e;
        // The remainders by 2 and 3 give the four combinations in the first four items: item 0 has
        // only the second set, item 1 only the first, item 2 neither and item 3 both.
        if (e % 2 == 1) {
            item->firstClaimed = std::make_unique<BitSet>();
            item->firstClaimed->set(2, true);
            // A high bit next to a low one, so a set that is written or read only in part loses
            // one of them.
            item->firstClaimed->set(127, true);
        }
        if (e % 3 == 0) {
            item->secondClaimed = std::make_unique<BitSet>();
            // The remainder keeps the bit between 0 and 127 when the scale makes the list long:
            // item 129 sets bit 1.
            item->secondClaimed->set(e % 128, true);
        }
        s->entries.push_back(std::move(item));
    }
    s->pairs.push_back({1, 2});
    s->slotBlock = std::make_unique<SettingsSlotBlock>();
    auto rewardSlot = std::make_unique<SettingsRewardSlot>();
    rewardSlot->a = 1;
    rewardSlot->row = row(5, 2);
    rewardSlot->reward = reward(3, 1, 0);
    rewardSlot->bonus = reward(4, 2, 1);
    rewardSlot->w = 5;
    rewardSlot->u = 6;
    rewardSlot->t2 = true;
    s->slotBlock->rewardSlots.push_back(std::move(rewardSlot));
    auto playerSlot = std::make_unique<SettingsPlayerSlot>();
    playerSlot->player = LongId(77, 88);
    playerSlot->flag = true;
    s->slotBlock->playerSlots.push_back(std::move(playerSlot));
    s->rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
    s->rowPairLists->push_back(std::make_unique<RowPairList>());
    s->rowPairLists->back()->pairs = std::make_unique<std::vector<IntPair>>(std::vector<IntPair>{{1, 2}, {3, 4}});
    s->rowPairLists->push_back(std::make_unique<RowPairList>());
    s->rowPairLists->back()->pairs = std::make_unique<std::vector<IntPair>>(); // a null list reads back empty
    s->counterBlock = std::make_unique<CounterBlock>();
    s->counterBlock->counters[10] = 11;
    s->counterBlock->items.push_back(std::make_unique<CounterItem>());
    s->counterBlock->items.back()->slot = std::make_unique<RewardSlot>();
    s->counterBlock->items.back()->slot->reward = reward(1, 5, 0);
    s->stamp = 0x12345678;
    s->lastRow = row(5, 3);
    s->rewards = std::make_unique<RewardEntryList>();
    addRewards(*s->rewards, 2, 9);
    return s;
}

inline std::unique_ptr<HomeModel> makeModel(int scale) {
    auto m = std::make_unique<HomeModel>();
    m->id = 42;
    m->eventKinds = {1, 5, 9, 12};
    for (int i = 0; i < 6 * scale; ++i) {
        m->events.push_back(makeItem(i));
    }
    for (int i = 0; i < 2 * scale; ++i) {
        // Starts one item later than the list above, so the two lists differ at each position and
        // an exchange of them shows.
        m->moreEvents.push_back(makeItem(i + 1));
    }
    m->levelUpPrices = {10, 20, 40, 80};
    m->intList2 = {1};
    m->ladderSearchList = {100, 300, 200};
    for (int i = 0; i < 3 * scale; ++i) {
        // The second value starts at -1 for the first entry, which brings a negative number in at
        // scale 1 too.
        m->rowEntries.push_back({row(16, i), i - 1, i * 7});
    }
    // The key 10039 stands here twice with different values, so code that looks up a key meets a
    // duplicate. From scale 4 on, the settings hold the same key as well, with value 117.
    m->configValues = {{10039, 5}, {22, 1}, {10039, 7}};
    m->quads = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    auto triple = std::make_unique<TextTriple>();
    triple->first = 3;
    // Taken by reference, so the new texts land in the triple and not in copies.
    for (auto& text : triple->texts) {
        text = std::make_unique<LocalizedText>(0, String("t"));
    }
    m->labelTriples.push_back(std::move(triple));
    m->intList4 = {4};
    m->intList6 = {6, 6};
    m->levelLadder = {1, 2, 3};
    m->priceLadder = {50, 60};
    for (int i = 0; i < scale; ++i) {
        auto entry = std::make_unique<ProfileEntry>(40 + i);
        entry->setLevel(i + 1);
        entry->values = {i, 300};
        entry->countA = 2;
        entry->countB = -3;
        entry->flag = 255;
        m->addProfileEntry(std::move(entry));
    }
    return m;
}

inline std::unique_ptr<HomeContext> makeContext(int scale) {
    auto c = std::make_unique<HomeContext>(1234);
    c->setSettings(makeSettings(scale));
    c->setModel(makeModel(scale));
    c->setOwnerId(LongId(0x01020304, -5));
    for (int k = 0; k < scale; ++k) {
        // Each round makes one entry of each type with k as its seed. The parity of the field
        // values turns with k, so from scale 2 on the optional parts that hang on parity occur
        // both present and absent. createHomeEntry is used without a null check, so each type in
        // this range needs a class.
        for (int type = HomeEntry::kFirstType; type <= HomeEntry::kLastType; ++type) {
            std::unique_ptr<HomeEntry> entry = createHomeEntry(type);
            fillEntry(*entry, k);
            c->entries.push_back(std::move(entry));
        }
    }
    c->queueValue = 3;
    c->queueFlag = true;
    c->grantQueue = std::make_unique<std::vector<GrantUnit>>();
    for (int i = 0; i < 2 * scale; ++i) {
        GrantUnit unit;
        unit.type = 3;
        unit.amount = 500 + i;
        unit.row = row(23, i);
        unit.variantRow = row(23, i + 1);
        unit.extra = -1;
        unit.reason = 41;
        c->grantQueue->push_back(unit);
    }
    // A null stands between two rows here as well, and the second link below has a null row of its
    // own.
    c->rows = {row(16, 0), nullptr, row(16, 1)};
    c->rowLinks.push_back({row(16, 0), row(23, 0), 255});
    c->rowLinks.push_back({row(16, 1), nullptr, 0});
    c->ladder = std::make_unique<RewardLadder>();
    c->ladder->head = std::make_unique<RewardLadderStep>();
    for (int t = 0; t < 2; ++t) {
        auto tier = std::make_unique<RewardLadderTier>();
        tier->value = t;
        auto slot = std::make_unique<RewardLadderSlot>();
        slot->reward = reward(2, 100, t);
        // Only the second tier's slot has an amount. The first holds -1 with its flag off.
        slot->hasAmount = t == 1;
        slot->amount = t == 1 ? 9 : -1;
        tier->slots.push_back(std::move(slot));
        c->ladder->head->tiers.push_back(std::move(tier));
    }
    for (int s = 0; s < 3; ++s) {
        auto step = std::make_unique<RewardLadderStep>();
        step->value = 10 + s;
        // Step s gets s tiers: none, then one with value 100, then two with 200 and 201. The first
        // step therefore covers an empty tier list.
        for (int t = 0; t < s; ++t) {
            auto tier = std::make_unique<RewardLadderTier>();
            tier->value = 100 * s + t;
            step->tiers.push_back(std::move(tier));
        }
        c->ladder->steps.push_back(std::move(step));
    }
    c->ladder->extraA = 1;
    c->ladder->extraE = 12;
    // 201 is the value of the last tier made above, so changing the tier values or the loop means
    // changing it here.
    c->ladder->topValue = 201;
    auto group = std::make_unique<RowGroup>();
    group->head = row(16, 0);
    group->rows = {row(23, 0), row(23, 1)};
    group->third = row(16, 1);
    c->rowGroups.add(std::move(group));
    c->selections = std::make_unique<HomeSelections>();
    c->selections->rowsA = std::make_unique<std::vector<const GameData*>>(std::vector<const GameData*>{row(62, 0)});
    c->selections->focus = row(16, 0);
    c->selections->choicesA = std::make_unique<std::vector<std::unique_ptr<SelectionChoice>>>();
    auto plain = std::make_unique<SelectionChoice>(); // no row: value1 travels
    plain->value1 = 1;
    plain->value2 = 2;
    plain->value6 = 6;
    c->selections->choicesA->push_back(std::move(plain));
    auto withRow = std::make_unique<SelectionChoice>(); // a row: value5 and the extra rows travel
    withRow->row = row(16, 1);
    withRow->value5 = 5;
    withRow->options = std::make_unique<std::vector<std::unique_ptr<ChoiceOption>>>();
    withRow->options->push_back(std::make_unique<ChoiceOption>());
    withRow->options->back()->value = 8;
    withRow->options->back()->reward = reward(3, 1, 2);
    withRow->extraRows = {row(23, 2)};
    c->selections->choicesA->push_back(std::move(withRow));
    c->selections->ids = std::make_unique<std::vector<LongId>>(std::vector<LongId>{LongId(9, 9)});
    c->selections->value = 17;
    for (int i = 0; i < 3 * scale; ++i) {
        // Once i passes the number of rows in table 15, the same rows come round again with new
        // values.
        c->rowCounters.add(row(15, i), i, -i);
    }
    c->flagRows.head.rows[0] = row(16, 0);
    c->flagRows.head.flags = {true, false, true, true};
    // The record is added as made, with nothing set, next to a head that is partly filled.
    c->flagRows.records.push_back(std::make_unique<FlagRowRecord>());
    return c;
}

inline std::unique_ptr<PlayerState> makePlayerState(int scale) {
    auto p = std::make_unique<PlayerState>();
    p->playerId = LongId(1111, 2222);
    p->accountId = LongId(3333, 4444);
    p->name = String("Sample Player");
    p->flag = true;
    p->option = 7;
    for (int list = 0; list < PlayerState::kListCount; ++list) {
        // The queue list is filled through pushQueue with 10 * i and no row, so it must not reach
        // setListValue below. It gets three values at any scale.
        if (list == PlayerState::kQueueList) {
            for (int i = 0; i < 3; ++i) {
                p->pushQueue(list, 10 * i, 0);
            }
            continue;
        }
        for (int i = 0; i < 2 * scale; ++i) {
            // Even lists take rows of table 23 and odd ones of table 16, in steps of 7. List 1 at
            // i = 1 asks for row 8 of table 16 with value 2.
            p->setListValue(list, row(list % 2 == 0 ? 23 : 16, i * 7 + list), i + list, 0);
        }
    }
    // The 300 and 1200 below add up to this 1500, so changing one of them means changing another
    // if the sum is to hold.
    p->balance = 1500;
    p->paidBalance = 300;
    p->grantedTotal = 1200;
    p->countersEtoJ = {1, 2, 3, 4, 5, 6};
    p->extra = std::make_unique<PlayerExtraRecord>(4);
    p->note = std::make_unique<String>("note");
    p->lastGrantValue = 33;
    p->counterO = -1;
    return p;
}

// The scale only multiplies the lists that grow. At 0 these are empty, but the fixed parts, such
// as the settings' slot block and the ladder, are still built.
inline std::unique_ptr<HomeDataBody> makeBody(int scale) {
    auto body = std::make_unique<HomeDataBody>();
    body->setHomeValue(1);
    body->setExtraValue(-2);
    body->setContext(makeContext(scale));
    body->setPlayerState(makePlayerState(scale));
    return body;
}

inline std::string encode(const HomeDataBody& body) {
    // 1024 is only a starting size, as the large bodies go far beyond it.
    ByteStream stream(1024);
    body.encode(stream);
    // The length is passed along because the bytes may contain zeros, at which a string made from
    // the pointer alone would end.
    return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
}

} // namespace ql::home_fixture
