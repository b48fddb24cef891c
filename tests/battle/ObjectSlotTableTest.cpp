/*
 * Checks how a slot table numbers, advances and deletes the entries it owns, and how it frees its
 * separate set of counted arrays. Two entry types act as probes: one sums the steps it receives
 * and logs its id when destroyed, the other adds entries to the table from inside a step. The log
 * belongs to the test and is held by reference, so it is declared before the table and outlives
 * entries the table still holds at scope end.
 */
#include "battle/ObjectSlotTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace ql {
namespace {

// An entry that records its steps and, in a shared log, its deletion.
class LoggedEntry final : public ObjectSlotTable::Entry {
public:
    LoggedEntry(int id, std::vector<int>& deleted) : id_(id), deleted_(deleted) {}
    ~LoggedEntry() override { deleted_.push_back(id_); }
    void advance(float dt) override { advanced += dt; }
    float advanced = 0.0f;

private:
    int id_;
    std::vector<int>& deleted_;
};

TEST(ObjectSlotTableTest, EntriesAdvanceWithTheClockAndAreDeletedFromTheLastSlotDown) {
    std::vector<int> deleted;
    ObjectSlotTable table;
    // A null entry is refused with -1 and uses up no slot: the next add still gets slot 0.
    EXPECT_EQ(table.add(nullptr), -1);
    auto first = std::make_unique<LoggedEntry>(1, deleted);
    auto second = std::make_unique<LoggedEntry>(2, deleted);
    // Raw pointers taken before the moves stay usable until release() deletes the entries.
    LoggedEntry* a = first.get();
    LoggedEntry* b = second.get();
    EXPECT_EQ(table.add(std::move(first)), 0);
    EXPECT_EQ(table.add(std::move(second)), 1);
    EXPECT_EQ(table.entryCount(), 2);
    EXPECT_EQ(table.at(1), b);
    EXPECT_EQ(table.at(2), nullptr);
    EXPECT_EQ(table.at(-1), nullptr);

    // Negative and NaN steps count as zero for the clock and the entries alike, so the sum runs
    // 0.1, 0.1, 0.1, 0.15.
    const struct {
        float dt;
        float step;
    } steps[] = {{0.1f, 0.1f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {0.05f, 0.05f}};
    float expected = 0.0f;
    for (const auto& s : steps) {
        table.advance(s.dt);
        expected += s.step;
        EXPECT_FLOAT_EQ(table.time(), expected) << s.dt;
        EXPECT_FLOAT_EQ(a->advanced, expected) << s.dt;
        EXPECT_FLOAT_EQ(b->advanced, expected) << s.dt;
    }

    table.release();
    EXPECT_EQ(deleted, (std::vector<int>{2, 1}));
    EXPECT_EQ(table.entryCount(), 0);
    EXPECT_EQ(table.slotCount(), 0);
    EXPECT_EQ(table.add(std::make_unique<LoggedEntry>(3, deleted)), 0) << "slots are numbered afresh";
}

// An entry that, on its first step, adds many more entries to the table it is advanced by.
class SpawningEntry final : public ObjectSlotTable::Entry {
public:
    SpawningEntry(ObjectSlotTable& table, std::vector<int>& deleted) : table_(table), deleted_(deleted) {}
    void advance(float) override {
        // Without this guard each later pass would add another 64 entries.
        if (spawned_) return;
        spawned_ = true;
        for (int i = 0; i < 64; ++i) table_.add(std::make_unique<LoggedEntry>(100 + i, deleted_));
    }

private:
    ObjectSlotTable& table_;
    std::vector<int>& deleted_;
    bool spawned_ = false;
};

// The slots grow while the table advances them: the new entries are advanced in the same pass.
TEST(ObjectSlotTableTest, EntriesAddedWhileTheTableAdvancesAreAdvancedToo) {
    std::vector<int> deleted;
    ObjectSlotTable table;
    table.add(std::make_unique<SpawningEntry>(table, deleted));
    table.advance(0.5f);
    ASSERT_EQ(table.entryCount(), 65);
    // Slot 0 holds the spawning entry, so the cast to LoggedEntry is valid only from slot 1 on.
    for (int32_t slot = 1; slot < 65; ++slot) {
        EXPECT_FLOAT_EQ(static_cast<LoggedEntry*>(table.at(slot))->advanced, 0.5f) << slot;
    }
    table.release();
    // The spawning entry logs nothing, hence 64 ids for 65 entries.
    EXPECT_EQ(deleted.size(), 64u);
}

TEST(ObjectSlotTableTest, FreeingTheArraysEmptiesEachAndZeroesItsCount) {
    ObjectSlotTable table;
    for (int i = 0; i < ObjectSlotTable::kArrayCount; ++i) {
        table.array(i).assign(static_cast<size_t>(i + 1), i);
        table.setCount(i, i + 1);
    }
    table.freeArrays();
    for (int i = 0; i < ObjectSlotTable::kArrayCount; ++i) {
        EXPECT_TRUE(table.array(i).empty()) << i;
        // Zero capacity shows that the storage itself is gone; clear() alone would leave it
        // allocated.
        EXPECT_EQ(table.array(i).capacity(), 0u) << i;
        EXPECT_EQ(table.count(i), 0) << i;
    }
}

} // namespace
} // namespace ql
