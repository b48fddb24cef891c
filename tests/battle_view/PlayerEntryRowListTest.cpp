#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "SampleDataTest.h"
#include "battle_view/state/PlayerEntryCache.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "core/DataReference.h"
#include "data/GameData.h"

// A device battle's player entry takes its row list from a collection of the player's items, slot by slot.

namespace ql::test {
namespace {

class PlayerEntryRowListTest : public SampleDataTest {
protected:
    static const GameData* rowOf(int table, int index) {
        const DataTable* t = DataTables::getTable(table);
        return t != nullptr && index < t->rowCount() ? t->rowAt(index) : nullptr;
    }
};

// Answers from a slot table and records what it was asked.
class SlotTable final : public ItemSlotCollection {
public:
    std::vector<const GameData*> bySlot; // index slot - 1
    mutable std::vector<std::pair<const GameData*, int32_t>> asked;
    const GameData* rowForSlot(const GameData* characterRow, int32_t slot) const override {
        asked.emplace_back(characterRow, slot);
        return slot >= 1 && static_cast<size_t>(slot) <= bySlot.size() ? bySlot[static_cast<size_t>(slot - 1)] : nullptr;
    }
};

TEST_F(PlayerEntryRowListTest, EachSlotHoldsTheRowTheCollectionAnswersForTheCharacter) {
    const GameData* character = rowOf(16, 0);
    const GameData* first = rowOf(52, 0);
    const GameData* second = rowOf(52, 1);
    ASSERT_NE(character, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    SlotTable items;
    items.bySlot = {first, nullptr, second}; // slots 4 and 5: nothing
    PlayerEntry entry;
    buildRowList(entry, items, character);
    ASSERT_NE(entry.rowList, nullptr);
    EXPECT_EQ(entry.rowList->rows, (std::vector<int32_t>{first->getGlobalId(), 0, second->getGlobalId(), 0, 0}));
    ASSERT_EQ(items.asked.size(), 5u);
    for (int32_t slot = 1; slot <= 5; ++slot) {
        EXPECT_EQ(items.asked[static_cast<size_t>(slot - 1)], std::make_pair(character, slot));
    }
    // A second build replaces the list.
    items.bySlot.clear();
    buildRowList(entry, items, character);
    EXPECT_EQ(entry.rowList->rows, std::vector<int32_t>(5, 0));
}

// A loadout's items answer slot n with its n-th item row; none, 0 and an id naming no row give none.
TEST_F(PlayerEntryRowListTest, ALoadoutsItemsAnswerBySlotInOrder) {
    const GameData* item = rowOf(52, 0);
    ASSERT_NE(item, nullptr);
    const std::vector<int32_t> rows = {item->getGlobalId(), 0, 52 * kGlobalIdTableFactor + 999999};
    const LoadoutItemSlots slots(rows);
    const struct {
        int32_t slot;
        const GameData* expected;
    } cases[] = {{0, nullptr}, {1, item}, {2, nullptr}, {3, nullptr}, {4, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        EXPECT_EQ(slots.rowForSlot(nullptr, c.slot), c.expected) << c.slot;
    }
    PlayerEntry entry;
    buildRowList(entry, slots, nullptr);
    EXPECT_EQ(entry.rowList->rows, (std::vector<int32_t>{item->getGlobalId(), 0, 0, 0, 0}));
}

} // namespace
} // namespace ql::test
