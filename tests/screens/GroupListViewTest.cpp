// The group list view starting over: panels closed, selection and saved offset forgotten, one entry
// button per group.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/GroupState.h"
#include "screens/cards/GroupListView.h"
#include "screens/cards/SmallCardButtons.h"
#include "screens/home/HomePanelSet.h"
#include "ui/ScrollView.h"

namespace ql {
namespace {

// Checks that a reset rebuilds the list from its group records and clears what the user did since
// the last one. The helper turns plain numbers into records: 9 becomes id LongId(3, 9) with entry
// value 90, so id and value can both be checked per row. One view goes through a table of cases;
// each pressed case leaves a selection, a saved offset and open panels behind for the next reset
// to clear. A second test passes the view a button that is not one of its entries.
std::vector<GroupRecord> groups(const std::vector<int32_t>& lows) {
    std::vector<GroupRecord> records;
    for (int32_t low : lows) {
        GroupRecord record;
        record.id = LongId(3, low);
        record.entryValue = low * 10;
        records.push_back(record);
    }
    return records;
}

class OtherButton : public Button {};

TEST(GroupListViewTest, AResetClosesThePanelsForgetsTheSelectionAndMakesOneEntryPerGroup) {
    Sprite stage;
    GroupListView view(std::make_unique<ScrollView>(300.0f, 400.0f), &stage);
    EXPECT_EQ(view.savedOffset(), GroupListView::kNoSavedOffset);
    EXPECT_EQ(view.selected(), nullptr);

    const struct Case {
        std::vector<int32_t> groups;
        int pressed; // the entry pressed before the next reset; -1: none
    } cases[] = {{{5, 9, 2}, 1}, {{7}, 0}, {{}, -1}, {{4, 4}, -1}};
    // Reusing one view is the point: after group 9 is pressed in the first case, the reset to {7}
    // must drop that selection along with the old entries. The last cases cover an empty list and
    // a repeated id, where {4, 4} still gives two entries.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups.size());
        view.reset(groups(c.groups));
        EXPECT_FALSE(view.panels().isOpen());
        EXPECT_EQ(view.selected(), nullptr);
        EXPECT_EQ(view.savedOffset(), GroupListView::kNoSavedOffset);
        ASSERT_EQ(view.entries().size(), c.groups.size());
        EXPECT_EQ(view.list().content().getNumChildren(), static_cast<int>(c.groups.size()));
        for (size_t i = 0; i < c.groups.size(); ++i) {
            const GroupEntryButton& entry = *view.entries()[i];
            EXPECT_EQ(entry.groupId(), LongId(3, c.groups[i]));
            EXPECT_EQ(entry.record().entryValue, c.groups[i] * 10);
            EXPECT_EQ(entry.getListener(), &view);
            EXPECT_EQ(view.list().content().getChildAt(static_cast<int>(i)), &entry);
        }
        if (c.pressed >= 0) {
            GroupEntryButton& entry = *view.entries()[static_cast<size_t>(c.pressed)];
            // The row's y is set by hand so that the saved offset has a known value: entry 1 lands
            // at 64 + 32 = 96.
            entry.setPosition(150.0f, 64.0f + 32.0f * static_cast<float>(c.pressed));
            view.onButtonPressed(entry);
            EXPECT_EQ(view.selected(), &entry);
            EXPECT_FLOAT_EQ(view.savedOffset(), entry.getY());
            // Leaves the panels open, so the isOpen check after the next reset has something to
            // prove.
            view.panels().openAt(entry.groupId(), entry, false);
            EXPECT_TRUE(view.panels().isOpen());
        }
    }
}

TEST(GroupListViewTest, AButtonThatIsNoEntryChangesNothing) {
    GroupListView view(std::make_unique<ScrollView>(300.0f, 400.0f), nullptr);
    view.reset(groups({1, 2}));
    OtherButton other;
    view.onButtonPressed(other);
    EXPECT_EQ(view.selected(), nullptr);
    EXPECT_EQ(view.savedOffset(), GroupListView::kNoSavedOffset);
}

} // namespace
} // namespace ql
