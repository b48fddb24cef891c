/*
 * Checks how GroupCard picks its action, icon part, member count and badge, and whom it tells
 * about a press. Rules that need no card go through the static choosers chooseAction and
 * iconIndex, fed from tables. The other tests build a card on a stub player, point it at a
 * GroupEntry the test still owns, and call refresh after each round of changes, because the
 * results are read from what the refresh left behind. The badge test also fills and empties the
 * process-wide DataTables, so it unloads them itself.
 */
#include <gtest/gtest.h>

#include <string>

#include <memory>

#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/GlobalId.h"
#include "data/ResourceFactory.h"
#include "data/RowFactory.h"
#include "ui/GroupCard.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// Answers whatever its fields hold, so a test can change the player between two refreshes. The
// default own state 6 is the one under which chooseAction goes on to look at join states such as
// 1, 2 and 3.
struct GroupCardTestPlayer : IGroupCardPlayer {
    int g = 0;
    int e = 6;
    bool asks = false;
    int joinState(const GroupEntry&) const override { return g; }
    int ownState() const override { return e; }
    bool recordAsksNumber() const override { return asks; }
};

// Takes both listener roles and writes to one string, so the order between the two interfaces
// shows. A swapped, lost or repeated call would give something other than "first second".
struct GroupCardTestListener : IButtonListener, IGroupCardListener {
    std::string order;
    void onButtonPressed(Button&) override { order += "first "; }
    void onGroupCardPressed(GroupCard&) override { order += "second"; }
};

TEST(GroupCard, TheActionFollowsTheJoinStateAndTheOwnState) {
    using T = GroupCard::ActionText;
    // Rows that differ in one input show what that input decides. Join state 3 gives an enabled
    // Default with own state 1 but a disabled E with own state 6, and for 1 / 6 the asks flag
    // changes just the number, from 0 to 1.
    const struct {
        bool second;
        bool closed;
        int g;
        int e;
        bool asks;
        T text;
        int number;
        bool enabled;
    } cases[] = {
        {true, false, 8, 1, false, T::F, 1, false},  // the second value wins over everything
        {true, true, 8, 6, false, T::A, 0, false},   // but not on a closed entry
        {false, false, 7, 1, false, T::B, 0, false}, // 8 / 7 / 6 before the own state
        {false, false, 6, 6, false, T::C, 0, false},
        {false, false, 3, 1, false, T::Default, 1, true}, // own state not 6
        {false, false, 10, 6, false, T::Default, 1, true},
        {false, false, 11, 6, false, T::Default, 1, true},
        {false, false, 1, 6, false, T::Default, 0, true},
        {false, false, 1, 6, true, T::Default, 1, true},
        {false, false, 2, 6, false, T::D, 0, true},
        {false, false, 3, 6, false, T::E, 0, false},
        {false, false, 4, 6, false, T::Default, 1, true},
        {false, false, 9, 6, false, T::Default, 1, true},
        {false, false, 0, 6, false, T::None, 0, false},
        {false, false, 12, 6, true, T::None, 0, false},
    };
    for (const auto& c : cases) {
        GroupEntry entry;
        entry.secondValue = c.second;
        entry.closed = c.closed;
        const GroupCard::Action action = GroupCard::chooseAction(entry, c.g, c.e, c.asks);
        EXPECT_EQ(action.text, c.text) << c.g << " " << c.e;
        EXPECT_EQ(action.number, c.number) << c.g << " " << c.e;
        EXPECT_EQ(action.enabled, c.enabled) << c.g << " " << c.e;
    }
}

TEST(GroupCard, EachTypeShowsItsIconPart) {
    // Pairs of type and expected part index. Types 2, 3, 9 and 13 share part 8, and types without
    // an icon, negative ones included, give -1.
    const std::pair<int, int> cases[] = {{1, 0}, {5, 1}, {4, 2}, {7, 3}, {8, 4}, {14, 5}, {15, 6}, {16, 7},
                                         {2, 8}, {3, 8}, {9, 8},  {13, 8}, {0, -1}, {6, -1}, {17, -1}, {-3, -1}};
    for (const auto& [type, index] : cases) EXPECT_EQ(GroupCard::iconIndex(type), index) << type;
    GroupCardTestPlayer player;
    GroupCard card(nullptr, &player);
    GroupEntry entry;
    // Type 12 is not in the table above; the card itself shows that it also lands on the shared
    // part 8, with parts 0 to 7 hidden.
    entry.type = 12;
    card.setEntry(&entry);
    card.refresh();
    MovieClip* face = card.getOwnerClip();
    ASSERT_NE(face, nullptr);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(face->getChildByName(group_card::kIconNames[i])->isVisible(), i == 8) << i;
    }
}

TEST(GroupCard, TheMemberCountShowsMarksBelowALimitOfFourElseItsText) {
    // A frame above 0 means marks and an empty text; frame 0 means the text is used. With limit 3,
    // 0 members give frame 1, 2 give frame 2, and 5, which is over the limit, still give frame 3.
    // Limit 4 already switches to text, even for 0 members.
    const struct {
        int count;
        int limit;
        int frame;
        const char* text;
    } cases[] = {{0, 3, 1, ""}, {2, 3, 2, ""}, {5, 3, 3, ""}, {4, 10, 0, "4/10"}, {0, 4, 0, "0/4"}};
    for (const auto& c : cases) {
        GroupCardTestPlayer player;
        GroupCard card(nullptr, &player);
        GroupEntry entry;
        entry.memberCount = c.count;
        entry.memberLimit = c.limit;
        card.setEntry(&entry);
        card.refresh();
        EXPECT_EQ(card.countFrame(), c.frame) << c.count << "/" << c.limit;
        EXPECT_STREQ(card.countText().c_str(), c.text) << c.count << "/" << c.limit;
    }
}

TEST(GroupCard, TheActionButtonAndTheLookFollowTheEntry) {
    GroupCardTestPlayer player;
    // Join state 2 with the stub's own state 6 is the D row of the action table: enabled, and
    // worded "Request".
    player.g = 2;
    GroupCard card(nullptr, &player);
    ASSERT_NE(card.actionButton(), nullptr);
    GroupEntry entry;
    entry.type = 1;
    card.setEntry(&entry);
    card.refresh();
    EXPECT_STREQ(card.statusText().c_str(), "Request");
    EXPECT_TRUE(card.actionButton()->isEnabled());
    MovieClip* face = card.getOwnerClip();
    EXPECT_STREQ(face->getFrameLabel(face->getCurrentFrame()).c_str(), "open_lit");
    // The player, the entry and the highlight all change before a single refresh, so the new
    // status, button and face label come from reading all three again. Join state 3 is the
    // disabled E row.
    player.g = 3;
    entry.closed = true;
    card.setHighlight(true, false);
    card.refresh();
    EXPECT_STREQ(card.statusText().c_str(), "Invite only");
    EXPECT_FALSE(card.actionButton()->isEnabled());
    EXPECT_STREQ(card.actionButton()->getOwnerClip()->getFrameLabel(card.actionButton()->getOwnerClip()->getCurrentFrame()).c_str(),
                 "off");
    EXPECT_STREQ(face->getFrameLabel(face->getCurrentFrame()).c_str(), "closed");
}

TEST(GroupCard, TheBadgeIsMadeAgainOnlyWhenItsRowChanges) {
    GroupCardTestPlayer player;
    GroupCard card(nullptr, &player);
    GroupEntry entry;
    card.setEntry(&entry);
    card.refresh();
    MovieClip* face = card.getOwnerClip();
    // A fresh entry names no badge, so the holder is hidden and there is no clip.
    EXPECT_FALSE(face->getChildByName(group_card::kBadge)->isVisible());
    EXPECT_EQ(card.badgeClip(), nullptr);
    // No table is filled for row 7: kinds 14 and 18 take fixed exports instead of a clip named by
    // a row. The entry is changed in place without another setEntry, so the card has to follow the
    // test's own object.
    entry.badgeRowId = 7;
    entry.badgeKind = 14;
    card.refresh();
    ASSERT_NE(card.badgeClip(), nullptr);
    EXPECT_STREQ(card.badgeClip()->getExportName().c_str(), group_card::kSpecialBadgeExport);
    EXPECT_TRUE(face->getChildByName(group_card::kBadge)->isVisible());
    card.refresh();
    EXPECT_EQ(card.badgeChanges(), 1); // the same row: kept
    // The row id stays 7 and the clip still changes, so a new kind is enough for a new badge. This
    // is the second change, which the count of 3 further down includes.
    entry.badgeKind = 18;
    card.refresh();
    EXPECT_STREQ(card.badgeClip()->getExportName().c_str(), group_card::kEventBadgeExport);
    // Another kind shows the clip its row names; a row without one (or no row) shows no clip.
    DataTables::unloadAll();
    // Tables and row registrations are shared by the whole process, so the test starts from none
    // before adding its own.
    RowFactory::clearRegistrations();
    // Column names, then column types, then the rows: "weekly" is row 0 and names a clip, "plain"
    // is row 1 with both clip cells empty.
    const std::string rows = std::string("Name,ClipFile,ExportName\nString,String,String\nweekly,") +
                             group_card::kClipFile + ",badge_row\nplain,,\n";
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(rows.data(), static_cast<int>(rows.size()), String("badges.csv")));
    // The section belongs to the payload, so the payload is handed over along with it. The 4 must
    // match the first argument of GlobalId::make below.
    DataTables::createTable(payload->section(), 4, payload);
    entry.badgeKind = 3;
    entry.badgeRowId = GlobalId::make(4, 0);
    entry.badgeText = String("Weekly");
    card.refresh();
    ASSERT_NE(card.badgeClip(), nullptr);
    EXPECT_STREQ(card.badgeClip()->getExportName().c_str(), "badge_row");
    EXPECT_EQ(card.badgeClip()->getParent(), face->getChildByName(group_card::kBadge));
    EXPECT_EQ(card.badgeChanges(), 3);
    entry.badgeRowId = GlobalId::make(4, 1);
    card.refresh();
    EXPECT_EQ(card.badgeClip(), nullptr);
    EXPECT_EQ(card.badgeChanges(), 4);
    DataTables::unloadAll();
    // The id is cleared before the next refresh because its table has just been unloaded.
    // badgeText still holds "Weekly", yet the info part is hidden once there is no row.
    entry.badgeRowId = -1;
    card.refresh();
    EXPECT_FALSE(face->getChildByName(group_card::kBadgeInfo)->isVisible());
}

// As the listener of its action button the card names itself by its button name: the very String.
TEST(GroupCard, NamesItselfAsAListenerByItsButtonName) {
    GroupCardTestPlayer player;
    GroupCard card(nullptr, &player);
    const IButtonListener& listener = card;
    // Compares addresses, not contents: a copy would be equal while both are empty but would miss
    // the later setName.
    EXPECT_EQ(&listener.listenerText(), &card.getName()); // also while empty
    card.setName("group_3");
    EXPECT_EQ(listener.listenerText().view(), "group_3");
}

TEST(GroupCard, APressTellsTheListenerThenTheSecondListener) {
    GroupCardTestPlayer player;
    GroupCard card(nullptr, &player);
    GroupCardTestListener listener;
    card.setListener(&listener);
    card.setSecondaryListener(&listener);
    card.press();
    EXPECT_EQ(listener.order, "first second");
    // The string only grows, so it is emptied before the second press is recorded.
    listener.order.clear();
    card.actionButton()->press(); // the action button presses the card
    EXPECT_EQ(listener.order, "first second");
}

} // namespace
} // namespace ql::test
