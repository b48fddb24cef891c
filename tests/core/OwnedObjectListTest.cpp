/*
 * Checks a list that owns its objects and also keeps a selected index, a last value and a weak
 * link to an owner. Deletion is watched through a string that each object appends to as it dies,
 * so the string is declared before the list and outlives it.
 */
#include "core/OwnedObjectList.h"

#include <gtest/gtest.h>

#include <string>

namespace ql {
namespace {

// Writes its name into the shared record when deleted, so the order of deletion shows.
struct Recorded {
    Recorded(std::string* record, char name) : record_(record), name_(name) {}
    ~Recorded() { *record_ += name_; }
    std::string* record_;
    char name_;
};

TEST(OwnedObjectListTest, ResetDeletesLastFirstAndClearsTheChooserState) {
    std::string deleted;
    auto owner = std::make_shared<int>(7);
    {
        OwnedObjectList<Recorded> list;
        for (char name : std::string("abc")) {
            ASSERT_NE(list.add(std::make_unique<Recorded>(&deleted, name)), nullptr);
        }
        // A null object is not stored, which is why the count below is 3 and not 4.
        EXPECT_EQ(list.add(nullptr), nullptr);
        list.select(1);
        list.setLastValue(0.75);
        list.setOwner(owner);
        EXPECT_EQ(list.count(), 3);
        EXPECT_EQ(list.selected()->name_, 'b');
        EXPECT_EQ(list.owner(), owner);

        list.reset();
        EXPECT_EQ(deleted, "cba");
        EXPECT_EQ(list.count(), 0);
        EXPECT_EQ(list.selectedIndex(), -1);
        EXPECT_EQ(list.selected(), nullptr);
        EXPECT_EQ(list.lastValue(), -1.0);
        EXPECT_EQ(list.owner(), nullptr);
        EXPECT_EQ(owner.use_count(), 1); // the owner was never kept alive

        // The list can be filled again after a reset; this object dies with the list at the end of
        // the block.
        list.add(std::make_unique<Recorded>(&deleted, 'd'));
    }
    EXPECT_EQ(deleted, "cbad"); // the list deletes what it still holds when it goes
}

TEST(OwnedObjectListTest, SelectionOutsideTheListSelectsNone) {
    std::string deleted;
    OwnedObjectList<Recorded> list;
    list.add(std::make_unique<Recorded>(&deleted, 'a'));
    list.add(std::make_unique<Recorded>(&deleted, 'b'));
    // Two items make 0 and 1 the valid indexes. The case of 2 follows a selected 1, so it also
    // shows that a bad index clears the earlier selection instead of keeping it.
    const struct {
        int32_t index;
        int32_t selected;
    } cases[] = {{0, 0}, {1, 1}, {2, -1}, {-1, -1}, {-5, -1}};
    for (const auto& c : cases) {
        list.select(c.index);
        EXPECT_EQ(list.selectedIndex(), c.selected) << c.index;
    }
}

TEST(OwnedObjectListTest, OwnerGoneReadsAsNone) {
    OwnedObjectList<int> list;
    {
        auto owner = std::make_shared<int>(1);
        list.setOwner(owner);
        EXPECT_NE(list.owner(), nullptr);
    }
    EXPECT_EQ(list.owner(), nullptr);
}

} // namespace
} // namespace ql
