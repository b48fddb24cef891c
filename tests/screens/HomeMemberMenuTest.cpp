// The home screen's menu for a member of the held room: only with the player's own member record, the
// leader's panels after that record and the room, opened for the member's player at the given point.
#include <gtest/gtest.h>

#include <memory>

#include "SampleGameTest.h"
#include "app/HomeUiContext.h"
#include "app/ModeManager.h"
#include "app/TeamRoom.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomePanelSet.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {
namespace home_member_menu_test {

const LongId kPlayer(1, 100000);
const LongId kOther(4, 44);

class HomeMemberMenuTest : public test::EnteredHomeScreenTest {
protected:
    void SetUp() override {
        startSampleHomeScreens();
        enterHomeScreen(kPlayer);
    }
    void TearDown() override {
        HomeUiContext::getInstance().teamRoom.reset();
        stopHomeScreens();
    }
    // A room of the kind and mode holding the other player and, unless `withOwn`, not the player.
    void holdRoom(bool withOwn, bool leader, int32_t kind, int32_t mode) {
        auto room = std::make_unique<TeamRoom>();
        room->kind = kind;
        room->modeValue = mode; // no settings, no mode row: the mode value
        TeamRoom::Member other;
        other.id = kOther;
        room->members.push_back(other);
        if (withOwn) {
            TeamRoom::Member own;
            own.id = kPlayer;
            own.isLeader = leader;
            room->members.push_back(own);
        }
        HomeUiContext::getInstance().teamRoom = std::move(room);
    }
    Button& anchor() {
        Button* found = screen->findRoleButton(kHomePlayButton);
        EXPECT_NE(found, nullptr);
        return found != nullptr ? *found : *screen->buttonList().front();
    }
};

TEST_F(HomeMemberMenuTest, TheLeadersPanelsFollowTheOwnRecordAndTheRoom) {
    HomePanelSet& set = screen->panelSet();
    ASSERT_NE(set.getPanel(HomeLayoutScreen::kLeaderMenuPanel), nullptr);
    ASSERT_NE(set.getPanel(HomeLayoutScreen::kLeaderRoomMenuPanel), nullptr);
    const struct {
        bool leader;
        int32_t kind, mode;
        bool panel8002, panel8003;
    } cases[] = {
        {true, 1, 3, true, true},
        {true, 1, 6, true, false}, // mode 6
        {true, 2, 3, true, false}, // not a room of kind 1
        {false, 1, 3, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "leader " << c.leader << ", kind " << c.kind << ", mode " << c.mode);
        holdRoom(true, c.leader, c.kind, c.mode);
        set.closeNow();
        EXPECT_TRUE(screen->openOwnMemberMenu(kOther, anchor(), 300.0f, 200.0f));
        EXPECT_TRUE(set.isOpen());
        ASSERT_NE(set.target(), nullptr);
        EXPECT_EQ(*set.target(), kOther);
        EXPECT_EQ(set.getPanel(HomeLayoutScreen::kLeaderMenuPanel)->isVisible(), c.panel8002);
        EXPECT_EQ(set.getPanel(HomeLayoutScreen::kLeaderRoomMenuPanel)->isVisible(), c.panel8003);
        EXPECT_FALSE(screen->openOwnMemberMenu(kOther, anchor(), 300.0f, 200.0f)) << "open for that member already";
    }
}

TEST_F(HomeMemberMenuTest, WithoutTheOwnMemberRecordNothingOpens) {
    HomePanelSet& set = screen->panelSet();
    set.closeNow();
    EXPECT_FALSE(screen->openOwnMemberMenu(kOther, anchor(), 300.0f, 200.0f)) << "no room";
    holdRoom(false, true, 1, 3);
    EXPECT_FALSE(screen->openOwnMemberMenu(kOther, anchor(), 300.0f, 200.0f)) << "the player is not in it";
    EXPECT_FALSE(set.isOpen());
    EXPECT_EQ(set.target(), nullptr);
}

class RefreshCounter : public Popup {
public:
    RefreshCounter() : Popup(5) {}
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

// The menu opens in the upper frame at the given y, half the anchor's width to the right of the given x,
// its arrow at the top, also for a point near the screen's bottom (no bounds keep it inside); the top
// popup is refreshed first only while the home mode is the current mode.
TEST_F(HomeMemberMenuTest, TheMenuOpensInTheUpperFrameAtThePointAndRefreshesTheTopPopupInTheHome) {
    HomePanelSet& set = screen->panelSet();
    holdRoom(true, false, 1, 3);
    auto owned = std::make_unique<RefreshCounter>();
    RefreshCounter* top = owned.get();
    ASSERT_TRUE(popups->showPopup(std::move(owned), false, true, false));
    ASSERT_EQ(popups->getTopPopup(), top);
    float usableWidth = 0.0f;
    float usableHeight = 0.0f;
    PopupManager::usableScreen(usableWidth, usableHeight);
    Button& at = anchor();
    const QuadRect bounds = at.getStageBounds();
    const float halfWidth = 0.5f * (bounds.right - bounds.left);
    ASSERT_GT(halfWidth, 0.0f);
    const struct {
        float x, y;
    } points[] = {{300.0f, 200.0f}, {120.0f, usableHeight - 10.0f}, {40.0f, 0.0f}};
    int refreshes = 0;
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
        set.closeNow();
        ASSERT_TRUE(screen->openOwnMemberMenu(kOther, at, p.x, p.y));
        EXPECT_EQ(top->refreshes, ++refreshes);
        PanelBubble* upper = set.frame(HomePanelSet::kUpperFrame);
        PanelBubble* lower = set.frame(HomePanelSet::kLowerFrame);
        ASSERT_NE(upper, nullptr);
        ASSERT_NE(lower, nullptr);
        EXPECT_TRUE(upper->isVisible());
        EXPECT_FALSE(lower->isVisible());
        EXPECT_FLOAT_EQ(upper->getX(), p.x + halfWidth);
        EXPECT_FLOAT_EQ(upper->getY(), p.y);
        if (upper->arrow() != nullptr) {
            EXPECT_FLOAT_EQ(upper->arrow()->getY(), 0.0f);
        }
    }

    // Another mode is current: the set opens without refreshing the top popup.
    set.closeNow();
    ModeManager noHome;
    ASSERT_EQ(noHome.currentHomeMode(), nullptr);
    setModeManager(&noHome);
    EXPECT_TRUE(set.showForEntry(kOther, at, true, true, 300.0f, 200.0f));
    setModeManager(modes.get());
    EXPECT_EQ(top->refreshes, refreshes);
}

} // namespace home_member_menu_test
} // namespace
} // namespace ql
