/*
 * Checks the demo progress that buildDemoProgress puts into a DemoProgressHolder, and the helpers
 * that make its offers, missions and row lookups. The holder keeps the cycle index between builds,
 * so the result of a build depends on the ones before it. A screen attached to the holder is told
 * after each build. The remaining tests cover limits, state changes and decoding on HomeSettings,
 * using the sample tables that are loaded once for the suite.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HomeDataFixture.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "core/ByteStream.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table39Data.h"
#include "home/DemoProgress.h"
#include "home/HomeSettings.h"

namespace ql {
namespace {

class DemoProgressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
};

// The length is passed explicitly because encoded data may contain zero bytes, which would end a
// plain C string early.
std::string bytesOf(const HomeSettings& progress) {
    ByteStream stream;
    progress.encode(stream);
    return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
}

// The cycle index steps as the screen pages through the demo; the third mission follows its parity.
TEST_F(DemoProgressTest, CycleIndexAndTheMissionsItVaries) {
    // The steps run on one holder and each starts from the index the previous one left, so their
    // order matters. The g in the notes is (index + 1) % 4: index 3 gives 0, the only step where
    // the first mission's value is 20. An odd g gives the third mission kind 1, an even g kind 4.
    const struct {
        bool forward, keep;
        int32_t index;
        int32_t thirdA, thirdC; // the third mission's kind and value
        int32_t firstC;         // the first mission's value
    } steps[] = {
        {true, false, 0, 1, 50, 30},     // -1 becomes 0 whatever the flags: g = 1
        {true, false, 1, 4, 7'000, 30},  // g = 2
        {true, true, 1, 4, 7'000, 30},   // kept
        {true, false, 2, 1, 120, 30},    // g = 3
        {true, false, 3, 4, 7'000, 20},  // g = 0
        {false, false, 2, 1, 120, 30},
        {false, false, 1, 4, 7'000, 30},
        {false, false, 0, 1, 50, 30},
        {false, false, 0, 1, 50, 30},    // never below 0
    };
    DemoProgressHolder holder;
    for (const auto& step : steps) {
        buildDemoProgress(holder, step.forward, step.keep);
        SCOPED_TRACE(step.index);
        EXPECT_EQ(holder.cycleIndex, step.index);
        ASSERT_NE(holder.progress, nullptr);
        const auto& missions = holder.progress->slotBlock->playerSlots;
        // Checked with ASSERT because the lines below index up to 2.
        ASSERT_EQ(missions.size(), 3u);
        EXPECT_EQ(missions[0]->c, step.firstC);
        EXPECT_EQ(missions[2]->a, step.thirdA);
        EXPECT_EQ(missions[2]->c, step.thirdC);
        EXPECT_EQ(missions[2]->player, LongId(1, 123));
    }
}

// The holder's screen hears each new demo progress with its page, after the holder holds it.
TEST_F(DemoProgressTest, TheScreenHearsEachNewDemo) {
    // Comparing the address with holder->progress proves the order: the new progress is already
    // stored when the screen is called, so a screen may read it through the holder.
    struct Screen final : DemoProgressScreen {
        DemoProgressHolder* holder = nullptr;
        std::vector<int32_t> pages;
        void onDemoProgressBuilt(const HomeSettings& progress, int32_t cycleIndex) override {
            EXPECT_EQ(&progress, holder->progress.get());
            pages.push_back(cycleIndex);
        }
    } screen;
    DemoProgressHolder holder;
    buildDemoProgress(holder, true, false); // no screen yet
    screen.holder = &holder;
    holder.screen = &screen;
    buildDemoProgress(holder, true, false);
    buildDemoProgress(holder, false, true);
    // The first build moved the index from -1 to 0 with no screen attached and left no page. The
    // second moves to 1. The third keeps the index, whatever its direction flag, but still builds
    // a new progress and reports page 1 again.
    EXPECT_EQ(screen.pages, (std::vector<int32_t>{1, 1}));
}

TEST_F(DemoProgressTest, TheDemoHoldsItsFixedRecordsAndTravels) {
    DemoProgressHolder holder;
    buildDemoProgress(holder, true, false);
    const HomeSettings& p = *holder.progress;
    EXPECT_EQ(p.headValues, (std::array<int32_t, 8>{0, 43'200, 560, 580, 570, 999'999, 1'212, 1'001}));
    EXPECT_EQ(p.headRowA, firstRowOfTable28());
    EXPECT_NE(p.headRowA, nullptr);
    EXPECT_EQ(p.headRowB, DataTables::getRow(43, 0));
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0], p.lastRow);
    ASSERT_NE(p.rangeRecord, nullptr);
    EXPECT_EQ(p.rangeRecord->first, 123);
    // The values are the first five multiples of 234.
    EXPECT_EQ(p.rangeRecord->values, (std::vector<int32_t>{234, 468, 702, 936, 1'170}));
    ASSERT_EQ(p.entries.size(), 1u);
    // The sample has no track rows of kind 9, so the number is the fallback 0, as the row lookup
    // test shows.
    EXPECT_EQ(p.entries[0]->number, maxTrackIdOfKind(9));
    EXPECT_NE(p.entries[0]->firstClaimed, nullptr);
    EXPECT_NE(p.entries[0]->secondClaimed, nullptr);
    EXPECT_FALSE(p.entries[0]->isPremium());
    // The offers are looked up by position below, so adding or reordering one in the demo shifts
    // these indices. The size check also guards the access to slot 17.
    ASSERT_EQ(p.slotBlock->rewardSlots.size(), 18u);
    EXPECT_EQ(p.slotBlock->rewardSlots[6]->p, 43'200) << "the first timed offer";
    EXPECT_EQ(p.slotBlock->rewardSlots[8]->w, 4) << "the first windowed offer's day";
    EXPECT_EQ(p.slotBlock->rewardSlots[8]->u, 1008);
    EXPECT_EQ(p.slotBlock->rewardSlots[17]->f, 20) << "the last tag";
    EXPECT_EQ(p.countMissionsWithValue(7), 8) << "the eight offers of kind 7";
    ASSERT_NE(p.counterBlock, nullptr);
    EXPECT_EQ(p.counterBlock->counters, (std::array<int32_t, 11>{2, 4, 750, 6, 400, 6, 20, 7, 500, 15, 20}));
    EXPECT_EQ(p.getConfigValue(24, 0), 1);
    // Items that an owner has by default are left out of the owned list, and whatever is listed
    // must lead back to an owner.
    for (const GameData* item : p.rowLists[HomeSettings::kOwnedItems]) {
        EXPECT_FALSE(isOwnersDefaultItem(item));
        EXPECT_NE(progressOwnerOf(item), nullptr);
    }
    // The demo is a progress like the server's: its bytes read back to the same bytes.
    const std::string bytes = bytesOf(p);
    // Comparing the second encoding with the first covers every encoded field without naming each
    // one. The position check adds that decoding used up all the bytes.
    ByteStream reader(bytes.data(), static_cast<int32_t>(bytes.size()));
    HomeSettings read;
    read.decode(reader);
    EXPECT_FALSE(reader.hasFailed());
    EXPECT_EQ(reader.getPosition(), reader.getLength());
    EXPECT_EQ(bytesOf(read), bytes);
}

TEST_F(DemoProgressTest, OfferCountLimitsAndMissionRanges) {
    const struct {
        int32_t price, countLimit, maximum, limit;
    } offers[] = {{2, 1, 3, 1}, {2000, 7560, 10000, 7560}, {6, 9, 10, 4}, {10, 5, 3, 0}, {INT32_MIN, 5, INT32_MAX, 5}};
    for (const auto& c : offers) {
        auto offer = makeSingleEntryOffer(3, 16, 1, c.price, c.countLimit, c.maximum, "", 4);
        EXPECT_EQ(offer->d, c.limit) << c.price << " " << c.maximum;
        EXPECT_EQ(offer->a, 3);
        EXPECT_EQ(offer->b, 1);
        EXPECT_EQ(offer->f, 4);
        EXPECT_EQ(offer->row, nullptr);
    }
    EXPECT_EQ(makeSingleEntryOffer(1, 3, 1, 0, 0, 0, "", 0)->reward->row, DataTables::findInTable(String("knight"), 16, nullptr))
        << "a character reward names the demo character";
    EXPECT_EQ(makeSingleEntryOffer(1, 19, 1, 0, 0, 0, "", 0)->reward->row, DataTables::getRow(52, 0));
    // For type 28 the name selects the offer's own row, whereas types 3 and 19 above fill the row
    // of the reward. A name that is not found leaves the row null and the offer is still made.
    EXPECT_EQ(makeSingleEntryOffer(1, 28, 1, 0, 0, 0, "archer", 0)->row, DataTables::findInTable(String("archer"), 16, nullptr));
    EXPECT_EQ(makeSingleEntryOffer(1, 28, 1, 0, 0, 0, "no_such_row", 0)->row, nullptr);
    auto timed = makeTimedOffer(3, 100, 2000, 7560, 10000, "", 6);
    EXPECT_EQ(timed->reward->type, 28);
    EXPECT_EQ(timed->q, -1);
    EXPECT_EQ(timed->r, 1);

    // The fourth argument is held between 0 and e - c. With c 20 and e 30, a 50 is cut to 10; with
    // c 40 the difference is negative and the result is 0, as it is for a negative input.
    const struct {
        int32_t c, d, e, kept;
    } missions[] = {{20, 0, 30, 0}, {20, 5, 30, 5}, {20, 50, 30, 10}, {40, 5, 30, 0}, {0, -4, 10, 0}};
    for (const auto& m : missions) {
        EXPECT_EQ(makeMissionEntry(1, 2, m.c, m.d, m.e, LongId(1, 2), "", -1)->d, m.kept) << m.c << " " << m.d;
    }
}

TEST_F(DemoProgressTest, RaiseEntryStateByIdThenIndex) {
    HomeSettings progress;
    // Ids 10 and 20 sit at indices 0 and 1, so a case can give an id and an index that point to
    // different offers and show which one counts.
    for (int32_t id : {10, 20}) {
        auto offer = std::make_unique<RewardBundle>();
        offer->id = id;
        offer->setState(1);
        progress.bundles.push_back(std::move(offer));
    }
    const struct {
        int32_t id, index, state;
        bool changed;
        // A change needs a found offer and a state that is higher than the current 1 but below 3;
        // otherwise the call returns false and both offers keep their state.
        int32_t state10, state20;
    } cases[] = {
        {20, 0, 2, true, 1, 2},   // the id wins over the index
        {99, 0, 2, true, 2, 1},   // no such id: the index
        {99, 5, 2, false, 1, 1},  // neither
        {99, -1, 2, false, 1, 1},
        {10, 0, 0, false, 1, 1},  // never lowered
        {10, 0, 3, false, 1, 1},  // 3 and above never taken
        {10, 0, 1, false, 1, 1},
    };
    for (const auto& c : cases) {
        // Both states go back to 1 so that a case does not depend on the one before it.
        progress.bundles[0]->setState(1);
        progress.bundles[1]->setState(1);
        EXPECT_EQ(progress.raiseEntryState(c.id, c.index, c.state), c.changed) << c.id << " " << c.index;
        EXPECT_EQ(progress.bundles[0]->state(), c.state10);
        EXPECT_EQ(progress.bundles[1]->state(), c.state20);
    }
}

TEST_F(DemoProgressTest, RecordAFromBytes) {
    SettingsRange record;
    record.first = 7;
    record.second = -8;
    record.values = {1, 2, 300};
    ByteStream stream;
    record.encode(stream);
    const std::string bytes(stream.getData(), static_cast<size_t>(stream.getLength()));
    ByteStream reader(bytes.data(), static_cast<int32_t>(bytes.size()));
    std::unique_ptr<SettingsRange> read = HomeSettings::decodeRecordA(reader);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->second, -8);
    EXPECT_EQ(read->values, record.values);
    // A record cut off at any byte gives nullptr and not a half-filled record. errorsDuring wraps
    // the call because the failed read may report errors; their number is not checked here.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        ByteStream shorter(bytes.data(), static_cast<int32_t>(cut));
        test::errorsDuring([&] { EXPECT_EQ(HomeSettings::decodeRecordA(shorter), nullptr) << cut; });
    }
    ByteStream huge; // a count far beyond the bytes
    huge.writeVarInt(1);
    huge.writeVarInt(2);
    // The count promises a billion values and none follow. Reserving room for them first would
    // take 4 GB, so the decoder has to notice the shortage and return nullptr.
    huge.writeVarInt(1'000'000'000);
    ByteStream hugeReader(huge.getData(), huge.getLength());
    test::errorsDuring([&] { EXPECT_EQ(HomeSettings::decodeRecordA(hugeReader), nullptr); });
}

TEST_F(DemoProgressTest, RowLookups) {
    EXPECT_EQ(maxTrackIdOfKind(1), 2) << "the sample's two rows of kind 1";
    EXPECT_EQ(maxTrackIdOfKind(9), 0) << "no rows of that kind";
    EXPECT_EQ(firstRowOfTable28(), DataTables::getRow(28, 0));
    const auto* tier = DataTables::getRowAs<Table39Data>(39, 0);
    ASSERT_NE(tier, nullptr);
    // The named getters and the numbered ones must read the same columns.
    EXPECT_EQ(tier->getNumberColumn(), tier->getInt5());
    EXPECT_EQ(tier->getFrameColumn(), tier->getInt8());

    const DataTable* table67 = DataTables::getTable(67);
    ASSERT_NE(table67, nullptr);
    ASSERT_GE(table67->rowCount(), 2);
    // Kind 14 gets the first row even though its reward type is 2, which under kind 4 selects the
    // second. For kind 4 a type without a row and a bundle without rewards both give nullptr.
    const struct {
        int32_t kind, rewardType;
        const GameData* expected;
    } cases[] = {
        {14, 2, table67->rowAt(0)},  // kind 14: the fixed row
        {4, 2, table67->rowAt(1)},   // the row of the reward's type
        {4, 1, table67->rowAt(0)},
        {4, 77, nullptr},
        {4, -1, nullptr},             // no reward
    };
    for (const auto& c : cases) {
        RewardBundle holder;
        holder.kind = c.kind;
        if (c.rewardType >= 0) {
            holder.rewards.add(new RewardEntry(c.rewardType, 1, nullptr, 0));
        }
        EXPECT_EQ(findTable67RowForReward(holder), c.expected) << c.kind << " " << c.rewardType;
    }
    // What the reward views read of such a row: its text, its int and its third column.
    const TextRowRef shown{table67->rowAt(1)};
    EXPECT_EQ(std::string(shown.getText().c_str()), "two");
    EXPECT_EQ(shown.getInt(), 2);
    EXPECT_EQ(std::string(shown.getValue().c_str()), "second line");
    // A reference without a row answers with empty texts and 0, so a view can read it without
    // checking for null first.
    const TextRowRef none{};
    EXPECT_TRUE(none.getText().isEmpty());
    EXPECT_EQ(none.getInt(), 0);
    EXPECT_TRUE(none.getValue().isEmpty());
}

} // namespace
} // namespace ql
