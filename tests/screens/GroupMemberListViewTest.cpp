// The group member list's buttons: the owner's menu from the main button, the entry joins from the rows.
#include "screens/home/GroupMemberListView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixtures.h"
#include "app/GroupState.h"
#include "home/ProfileRecords.h"
#include "ui/Button.h"

namespace ql {
namespace {

class GroupMemberListViewTest : public ::testing::Test, protected test::PeerSession {
protected:
    void SetUp() override {
        openPeerSession();
        GroupState::getInstance().reset();
    }
    void TearDown() override {
        GroupState::getInstance().reset();
        closePeerSession();
    }
    std::vector<std::string> joins(size_t count) {
        peer.waitFor([count](const PeerStats& s) { return s.joins.size() >= count; }, 3000);
        return peer.stats().joins;
    }

    GroupMemberStatus group;
    GameButton mainButton;
    GameButton rows[3];
};

// The main button opens the owner's menu at the list only while the first entry carries its group record;
// without an opener it does nothing.
TEST_F(GroupMemberListViewTest, TheMainButtonOpensTheOwnersMenuWhenTheFirstEntryHasItsGroup) {
    std::vector<GroupMemberListView*> opened;
    GroupMemberListView list(&mainButton, [&opened](GroupMemberListView& at) { opened.push_back(&at); });
    EXPECT_EQ(mainButton.getListener(), &list);
    struct Case {
        const char* what;
        std::vector<GroupMemberListEntry> entries;
        size_t opens;
    };
    const Case cases[] = {
        {"no entries", {}, 0},
        {"a first entry without its group", {{nullptr, 1, 2}, {&group, 3, 4}}, 0},
        {"a first entry with its group", {{&group, 1, 2}, {nullptr, 3, 4}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        list.setEntries(c.entries);
        mainButton.press();
        ASSERT_EQ(opened.size(), c.opens);
        if (c.opens > 0) {
            EXPECT_EQ(opened.front(), &list);
        }
    }
    list.setOwnerMenuOpener({});
    mainButton.press(); // no opener: nothing
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(peer.stats().joins.empty()) << "the main button joins nothing";
}

// Row button i joins by entry i's two values; a row without an entry and a button that is not the list's
// send nothing.
TEST_F(GroupMemberListViewTest, ARowButtonJoinsByItsEntrysTwoValues) {
    GroupMemberListView list(&mainButton);
    for (GameButton& row : rows) {
        list.addRowButton(row);
        EXPECT_EQ(row.getListener(), &list);
    }
    list.setEntries({{&group, 7, 70}, {nullptr, 8, 80}});
    rows[1].press();
    ASSERT_EQ(joins(1), std::vector<std::string>{"entry 8/80"});
    GroupState::getInstance().reset();
    rows[2].press(); // no entry for the third row
    GameButton other;
    list.onButtonPressed(other);
    rows[0].press();
    EXPECT_EQ(joins(2), (std::vector<std::string>{"entry 8/80", "entry 7/70"}));
}

} // namespace
} // namespace ql
