// The player list panel's rows: ordered by the first profile value, highest first with ties in list order,
// stacked from the top by their heights and centred across the scroll view; rows are reused from one layout
// to the next and each keeps its own copy of its entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/FriendList.h"
#include "app/PlayerListPanel.h"
#include "home/PayloadRecords.h"
#include "ui/ScrollView.h"

namespace ql {
namespace {

std::unique_ptr<FriendEntry> panelEntry(int32_t low, const char* name, uint32_t value1) {
    auto made = std::make_unique<FriendEntry>();
    made->playerId = LongId(2, low);
    made->value1 = value1;
    made->rowRefs = std::make_unique<NamedRowRefs>();
    made->rowRefs->name = String(name);
    made->groupId = std::make_unique<LongId>(9, low);
    return made;
}

std::string rowText(const PlayerListPanel& panel) {
    std::string text;
    for (const auto& row : panel.rows()) {
        text += (text.empty() ? "" : " ") + std::string(row->entry()->rowRefs->name.c_str()) + "@" +
                std::to_string(static_cast<int>(row->getX())) + "," + std::to_string(static_cast<int>(row->getY()));
    }
    return text;
}

TEST(PlayerListPanelTest, RowsAreOrderedByTheFirstValueAndStackedFromTheTop) {
    PlayerListPanel panel(300.0f, 400.0f);
    const auto low = panelEntry(1, "Low", 5);
    const auto high = panelEntry(2, "High", 90);
    const auto tieFirst = panelEntry(3, "TieA", 40);
    const auto tieSecond = panelEntry(4, "TieB", 40);
    const PlayerEntryList list = {low.get(), tieFirst.get(), nullptr, high.get(), tieSecond.get()};
    const float h = PlayerListRow::kRowHeight;
    const float end = panel.layoutRows(list, PlayerListPanel::kMergedListTop);
    EXPECT_FLOAT_EQ(end, 30.0f + 4 * h);
    EXPECT_EQ(rowText(panel), "High@150,30 TieA@150,86 TieB@150,142 Low@150,198");
    EXPECT_EQ(panel.scrollView().content().getNumChildren(), 4);
    panel.scrollView().updateContentSize();
    EXPECT_FLOAT_EQ(panel.scrollView().getContentHeight(), 4 * h - 4); // the last row's gap is not content
}

TEST(PlayerListPanelTest, RowsAreReusedAndKeepTheirOwnCopies) {
    PlayerListPanel panel(200.0f, 400.0f);
    auto first = panelEntry(1, "Ann", 2);
    auto second = panelEntry(2, "Bo", 1);
    panel.layoutRows({first.get(), second.get()}, 0.0f);
    const PlayerListRow* firstRow = panel.rows()[0].get();
    ASSERT_NE(firstRow->entry(), first.get()) << "a copy, not the holder's entry";
    first->rowRefs->name = String("Changed");
    *first->groupId = LongId(0, 0);
    first.reset(); // the holder lets its entry go; the row's copy stays good
    EXPECT_EQ(std::string(firstRow->entry()->rowRefs->name.c_str()), "Ann");
    ASSERT_NE(firstRow->entry()->groupId, nullptr);
    EXPECT_EQ(*firstRow->entry()->groupId, LongId(9, 1));

    // A shorter list: the first row is reused with the new entry, the second stays made but unused.
    auto other = panelEntry(3, "Cy", 7);
    panel.scrollView().clearContent();
    EXPECT_FLOAT_EQ(panel.layoutRows({other.get()}, 10.0f), 10.0f + PlayerListRow::kRowHeight);
    ASSERT_EQ(panel.rows().size(), 2u);
    EXPECT_EQ(panel.rows()[0].get(), firstRow);
    EXPECT_EQ(std::string(firstRow->entry()->rowRefs->name.c_str()), "Cy");
    EXPECT_EQ(panel.scrollView().content().getNumChildren(), 1);
}

TEST(PlayerListPanelTest, EntriesAreFoundFromTheLastShownRow) {
    PlayerListPanel panel(200.0f, 400.0f);
    auto friendOne = panelEntry(1, "Friend", 9);
    auto self = panelEntry(1, "Self", 1); // the same player twice: the lower row is found
    auto other = panelEntry(2, "Other", 5);
    panel.layoutRows({friendOne.get(), other.get(), self.get()}, 0.0f);
    const struct {
        LongId id;
        const char* name; // null: none
    } cases[] = {{LongId(2, 1), "Self"}, {LongId(2, 2), "Other"}, {LongId(1, 2), nullptr}};
    for (const auto& c : cases) {
        const FriendEntry* found = panel.findEntry(c.id);
        EXPECT_EQ(found != nullptr ? std::string(found->rowRefs->name.c_str()) : std::string("none"),
                  std::string(c.name != nullptr ? c.name : "none"));
    }
    // A shorter list leaves rows made but unshown: their old copies are not found.
    auto only = panelEntry(3, "Only", 1);
    panel.scrollView().clearContent();
    panel.layoutRows({only.get()}, 0.0f);
    ASSERT_EQ(panel.rows().size(), 3u);
    EXPECT_EQ(panel.findEntry(LongId(2, 2)), nullptr);
    EXPECT_EQ(panel.findEntry(LongId(2, 1)), nullptr);
    ASSERT_NE(panel.findEntry(LongId(2, 3)), nullptr);
}

} // namespace
} // namespace ql
