// Reward lists (weights, sorting, doubling, single lead rewards), run-length coded bytes and the optional
// LongId held as a 64-bit value.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "HomeDataFixture.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table53Data.h"
#include "core/ByteStream.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "home/RewardLists.h"
#include "home/RunLengthBytes.h"

namespace ql {
namespace {

// Gives distinct non-null addresses that stay the same from call to call, for n from 0 to 3. They
// may be stored and compared but never read, as there is no GameData behind them.
GameData* rewardFakeRow(int n) {
    static char rows[4];
    return reinterpret_cast<GameData*>(&rows[n]);
}

// A row of -1, the default, means an entry without a row; other values number a fake row. The
// entry's extra value is always 0 here.
void add(RewardEntryList& list, int type, int amount = 1, int row = -1) {
    list.add(new RewardEntry(type, amount, row >= 0 ? rewardFakeRow(row) : nullptr, 0));
}

// The weight decides, not the type number: 31 comes before 9, and 77 ends last although it was
// added first.
TEST(RewardListsTest, SortingByWeightPutsCharactersFirstAndUnlistedTypesLast) {
    RewardEntryList list;
    for (int type : {77, 4, 9, 3, 5, 31}) {
        add(list, type);
    }
    sortRewardList(list, &byRewardWeight);
    std::string order;
    for (int i = 0; i < list.count(); ++i) {
        order += std::to_string(list.at(i)->type) + " ";
    }
    EXPECT_EQ(order, "3 4 5 31 9 77 ");
}

TEST(RewardListsTest, ListQuestions) {
    RewardEntryList list;
    add(list, 3, 1, 0);
    // Together with the 5 added next, this goes beyond what an int32_t can hold, so a plain sum
    // would overflow.
    add(list, 2, INT32_MAX);
    add(list, 2, 5);
    // The two entries of type 2 beside the character do not count against it, unlike the type 4
    // entry added later.
    EXPECT_TRUE(rewardListHasSingleLeadReward(list));
    EXPECT_EQ(rewardListSumAmountOfType(list, 2), INT32_MAX); // saturates
    EXPECT_EQ(rewardListCountOfType(list, 2), 2);
    EXPECT_TRUE(rewardListContainsRowReward(list, rewardFakeRow(0)));
    EXPECT_FALSE(rewardListContainsRowReward(list, rewardFakeRow(1)));
    EXPECT_EQ(firstVariantRow(list), rewardFakeRow(0));
    EXPECT_EQ(firstItemEntry(list), nullptr);
    add(list, 4);
    EXPECT_FALSE(rewardListHasSingleLeadReward(list)); // an item reward spoils it
    EXPECT_NE(firstItemEntry(list), nullptr);

    const std::unique_ptr<RewardEntryList> copy = copyRewardList(&list);
    ASSERT_EQ(copy->count(), list.count());
    // The copy has entries of its own with equal content, so changing one list leaves the other as
    // it is.
    EXPECT_NE(copy->at(0), list.at(0));
    EXPECT_TRUE(rewardEntriesEqual(*copy->at(0), *list.at(0)));
    // A missing source gives an empty list and not null, so the result can be used without a
    // check.
    EXPECT_EQ(copyRewardList(nullptr)->count(), 0);

    // Type 41 comes back with its value doubled, 7 to 14, and stops at INT32_MAX where doubling
    // would overflow. Type 1 is not converted and gives null, which a caller has to check for.
    EXPECT_EQ(convertDoubling(RewardEntry(41, 7, nullptr, 0))->value, 14);
    EXPECT_EQ(convertDoubling(RewardEntry(41, INT32_MAX, nullptr, 0))->value, INT32_MAX);
    EXPECT_EQ(convertDoubling(RewardEntry(1, 7, nullptr, 0)), nullptr);
}

std::string hexOf(const ByteStream& stream) {
    std::string hex;
    for (int i = 0; i < stream.getLength(); ++i) {
        char byte[4];
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed: c5
        // would otherwise be printed as ffffffc5 and cut off to fit the buffer.
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(stream.getData()[i]));
        hex += byte;
    }
    return hex;
}

struct RunCase {
    std::string source;
    const char* hex;
};

// The coded form is the plain size as a varint, the length of the coded part in four bytes, high
// byte first, and then the runs. A run is 0xc0 plus its length, at most 63, followed by the value,
// so 70 times 61 becomes ff61 and c761. Smaller bytes stand for themselves, as in 6162. A lone c5
// would look like a run header, so it is written as a run of one, c1c5.
TEST(RunLengthBytesTest, RunsAreWrittenAndReadBack) {
    const RunCase cases[] = {
        {std::string(70, 'a'), "8601" "00000004" "ff61c761"}, // a run of 63, then a run of 7
        {std::string(1, '\xc5'), "01" "00000002" "c1c5"},
        {std::string(), "00" "00000000"},
        {std::string("ab"), "02" "00000002" "6162"},
    };
    for (const RunCase& c : cases) {
        ByteStream source(c.source.data(), static_cast<int32_t>(c.source.size()));
        ByteStream coded(16);
        writeRunLengthBytes(source, coded);
        EXPECT_EQ(hexOf(coded), c.hex) << c.source.size();
        // The coded stream was just written, so it has to be rewound before it can be read.
        coded.rewindForReading();
        ByteStream back(16);
        EXPECT_TRUE(readRunLengthBytes(coded, back));
        EXPECT_EQ(std::string(back.getData(), static_cast<size_t>(back.getLength())), c.source);
    }
}

// The header ca announces 10 bytes, which is too many for a stated size of 5, and without a value
// byte it makes none at all. Two coded bytes make at most 63, so a size of 1,000,000,000 can be
// turned down before room is made for it.
TEST(RunLengthBytesTest, StatedSizesTheRunsCannotMakeAreRefused) {
    struct Bad {
        const char* name;
        int32_t size;
        int32_t coded;
        // The literals below are split after the escape because \x takes in every hex digit that
        // follows; written together, the letter a would become part of the number.
        std::string runs;
    };
    const Bad cases[] = {
        {"a size far beyond what the coded bytes make", 1'000'000'000, 2, "\xff" "a"},
        {"coded bytes beyond the data", 10, 100, "\xca" "a"},
        {"a run past the stated size", 5, 2, "\xca" "a"},
        {"a run without its value", 10, 1, "\xca"},
        {"fewer bytes than stated", 5, 1, "a"},
    };
    for (const Bad& c : cases) {
        ByteStream coded(16);
        coded.writeVarInt(c.size);
        coded.writeInt(c.coded);
        for (char ch : c.runs) {
            coded.writeByte(static_cast<uint8_t>(ch));
        }
        coded.rewindForReading();
        ByteStream back(16);
        bool ok = true;
        // Each refusal is expected to log exactly one error, besides returning false.
        EXPECT_EQ(test::errorsDuring([&] { ok = readRunLengthBytes(coded, back); }), 1) << c.name;
        EXPECT_FALSE(ok) << c.name;
        // Some output may already have been written when the data is refused, so the return value
        // has to be checked before the bytes are used.
        EXPECT_LE(back.getLength(), 10) << c.name;
    }
}

// INT64_MIN stands for a missing id in both directions. The negative first half checks that its
// sign survives the packing into 64 bits.
TEST(RunLengthBytesTest, OptionalLongIdAsA64BitValue) {
    EXPECT_EQ(optionalLongIdToInt64(nullptr), INT64_MIN);
    const LongId id(-2, 7);
    const int64_t value = optionalLongIdToInt64(&id);
    EXPECT_EQ(longIdFromInt64(value), id);
    std::unique_ptr<LongId> held;
    convertOptionalLongId(held, value);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(*held, id);
    // The holder still has the id from the step before, so this shows that the missing value
    // empties it and does not merely leave it alone.
    convertOptionalLongId(held, INT64_MIN);
    EXPECT_EQ(held, nullptr);
}

// The filler changes between 13 and 14: 13 gives type 14 with no extra value, while 14 gives type
// 42 and carries the number along as its extra.
TEST(RewardFillerTest, TrackFillersAndGrantedRows) {
    const auto low = createTrackFiller(13);
    EXPECT_EQ(low->type, 14);
    EXPECT_EQ(low->value, 1);
    EXPECT_EQ(low->extra, 0);
    const auto high = createTrackFiller(14);
    EXPECT_EQ(high->type, 42);
    EXPECT_EQ(high->extra, 14);

    GameData* row = reinterpret_cast<GameData*>(uintptr_t{0x80}); // compared, never read
    RewardBundle bundle;
    EXPECT_FALSE(bundle.grantsRow(row));
    bundle.rewards.add(new RewardEntry(4, 1, row, 0));
    EXPECT_FALSE(bundle.grantsRow(row)) << "an item entry does not grant its row";
    bundle.rewards.add(new RewardEntry(30, 1, row, 0));
    EXPECT_TRUE(bundle.grantsRow(row));
    EXPECT_TRUE(bundle.hasType(30));
    EXPECT_EQ(bundle.getSourceRow(), nullptr) << "no source row";
}

// A bundle keeps its source row as the table-2 index it was sent: the index goes back out unchanged, and
// the row is found from it (none for -1 or an index past the table).
TEST(RewardFillerTest, ABundleFindsItsSourceRowFromTheIndexItWasSent) {
    // There is no fixture here, so a test that looks up real rows has to load the sample tables
    // itself.
    ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir()));
    const DataTable* table = DataTables::getTable(2);
    ASSERT_NE(table, nullptr);
    // Rows 0 and 1 are both used below, so the table needs at least two.
    ASSERT_GT(table->rowCount(), 1);
    const struct {
        int32_t index;
        const GameData* row;
    } cases[] = {{1, table->rowAt(1)}, {0, table->rowAt(0)}, {-1, nullptr}, {table->rowCount(), nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        RewardBundle sent;
        sent.sourceRowIndex.set(c.index);
        ByteStream stream;
        sent.encode(stream);
        stream.rewindForReading();
        RewardBundle received;
        received.decode(stream);
        ASSERT_FALSE(stream.hasFailed());
        EXPECT_EQ(received.sourceRowIndex.get(), c.index);
        EXPECT_EQ(received.getSourceRow(), c.row);
        received.clear();
        // Clearing must not leave the index at 0, because 0 names the table's first row.
        EXPECT_EQ(received.getSourceRow(), nullptr) << "a cleared bundle names no row";
    }
}

// The row index of the first character entry (type 3 or 30): -1 without one, and -1 when that first one
// carries no row even if a later one does.
TEST(RewardEntryRowsTest, TheFirstCharacterEntrysRowIndex) {
    ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir()));
    const DataTable* table = DataTables::getTable(2);
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->rowCount(), 1);
    // One case puts row 1 ahead of row 0, behind an entry of type 4 that has a row too. The type 4
    // entry is passed over, and of types 30 and 3 the one that stands first in the list wins.
    GameData* second = table->rowAt(1);
    GameData* first = table->rowAt(0);
    struct Entry {
        int type;
        GameData* row;
    };
    const struct {
        std::vector<Entry> entries;
        int32_t index;
    } cases[] = {
        {{}, -1},
        {{{4, first}, {1, nullptr}}, -1},
        {{{4, first}, {30, second}, {3, first}}, second->getRowIndex()},
        {{{3, first}}, first->getRowIndex()},
        {{{30, nullptr}, {3, second}}, -1},
    };
    for (const auto& c : cases) {
        RewardEntryList list;
        for (const Entry& e : c.entries) {
            list.add(new RewardEntry(e.type, 1, e.row, 0));
        }
        EXPECT_EQ(firstVariantRowIndex(list), c.index) << c.entries.size() << " entries";
    }
}

// An entry of type 19 names the table-52 row directly by its index, while type 20 names a table-53
// row and through it the table-52 row that one links to. Other types name none, even with a
// matching index, and an index without a row is no match.
TEST(RewardEntryRowsTest, WhichTable52RowAnEntryNames) {
    ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir()));
    const GameData* choice = DataTables::getRow(52, 1);
    ASSERT_NE(choice, nullptr);
    // A table-53 row linked to the choice, when the sample has one.
    int32_t groupIndex = -1;
    // The search ends at the first index without a row. If nothing links to the choice, groupIndex
    // stays -1 and the matching type 20 case is left out.
    for (int i = 0; DataTables::getRowAs<Table53Data>(53, i) != nullptr; ++i) {
        if (DataTables::getRowAs<Table53Data>(53, i)->linkedTable52Row.get() == choice) {
            groupIndex = i;
            break;
        }
    }
    struct Case {
        int type;
        int32_t index;
        bool refers;
    };
    std::vector<Case> cases = {{19, choice->getRowIndex(), true}, {19, choice->getRowIndex() + 1, false},
                               {19, -1, false}, {3, choice->getRowIndex(), false}, {20, 100000, false}};
    if (groupIndex >= 0) {
        cases.push_back({20, groupIndex, true});
    }
    for (const Case& c : cases) {
        const RewardEntry entry(c.type, 1, nullptr, c.index);
        EXPECT_EQ(rewardRefersTo(entry, choice), c.refers) << c.type << "/" << c.index;
        EXPECT_FALSE(rewardRefersTo(entry, nullptr));
    }

    RewardEntry entry(19, 5, nullptr, 0);
    rewardSetIndexFromRow(entry, choice);
    EXPECT_EQ(entry.extra, choice->getRowIndex());
    // A row of the wrong table is reported with one error.
    EXPECT_EQ(test::errorsDuring([&] { rewardSetIndexFromRow(entry, DataTables::getRow(16, 0)); }), 1);
    EXPECT_EQ(entry.extra, choice->getRowIndex()) << "a row of another table changes nothing";
    RewardEntry other(4, 5, nullptr, 0);
    rewardSetIndexFromRow(other, choice);
    EXPECT_EQ(other.extra, 0) << "only type 19 takes an index from a row";

    // The row is left out of the comparison, so null and the choice count as the same data. A
    // different extra, 9 against 8, or a different type, 3 against 30, does not.
    EXPECT_TRUE(rewardSameData(RewardEntry(3, 2, nullptr, 9), RewardEntry(3, 2, const_cast<GameData*>(choice), 9)));
    EXPECT_FALSE(rewardSameData(RewardEntry(3, 2, nullptr, 9), RewardEntry(3, 2, nullptr, 8)));
    EXPECT_FALSE(rewardSameData(RewardEntry(3, 2, nullptr, 9), RewardEntry(30, 2, nullptr, 9)));
}

} // namespace
} // namespace ql
