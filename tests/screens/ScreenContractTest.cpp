// The contract between the name registry and the screens: every screen built from its sample clips finds
// every child the registry says it needs, and a layout that lacks one is reported.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "TestPopupManager.h"
#include "screens/SampleScreenClips.h"
#include "screens/ScreenNames.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/home/RandomPickPopup.h"
#include "screens/home/RoomPopup.h"
#include "screens/home/RoomView.h"
#include "screens/home/RoomViewNames.h"
#include "screens/home/EntryButton.h"
#include "screens/home/EntryPopup.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "screens/home/ProposalPopup.h"
#include "screens/home/RowConfirmPopup.h"
#include "files/VirtualFileSystem.h"
#include "TestSupport.h"
#include "screens/home/RoomSettingsPopup.h"
#include "screens/home/SoloPanel.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql::test {
namespace {

std::unique_ptr<DisplayObject> buildScreen(const ScreenLayoutNames& layout) {
    if (std::strcmp(layout.screen, "home") == 0) {
        return std::make_unique<HomeLayoutScreen>();
    }
    if (std::strcmp(layout.screen, "room_view") == 0) {
        static TeamRoom room;
        room.kind = 1;
        room.modeValue = 3;
        return RoomView::create(room);
    }
    if (std::strcmp(layout.screen, "room_popup") == 0) {
        return std::make_unique<RoomPopup>(0, 0, 0);
    }
    if (std::strcmp(layout.screen, "random_pick") == 0) {
        return std::make_unique<RandomPickPopup>(nullptr, nullptr);
    }
    if (std::strcmp(layout.screen, "entry_browser") == 0) {
        return std::make_unique<EntryBrowserPopup>(nullptr, nullptr, nullptr, 1, false, false, 0, EntryBrowserHome());
    }
    if (std::strcmp(layout.screen, "solo_panel") == 0) {
        return SoloPanel::create(nullptr);
    }
    if (std::strcmp(layout.screen, "entry_popup") == 0) {
        return std::make_unique<EntryPopup>(nullptr);
    }
    if (std::strcmp(layout.screen, "proposal_popup") == 0) {
        return std::make_unique<ProposalPopup>(RoomProposal{}); // without a room it builds no content
    }
    if (std::strcmp(layout.screen, "row_confirm_popup") == 0) {
        // A character row when the tables are loaded (every child is then looked up), else none.
        const GameData* row = DataTables::getTable(16) != nullptr ? DataTables::getRow(16, 0) : nullptr;
        return RowConfirmPopup::create(row != nullptr ? row->getGlobalId() : 0);
    }
    if (std::strcmp(layout.screen, "room_settings_popup") == 0) {
        return std::make_unique<RoomSettingsPopup>();
    }
    if (std::strcmp(layout.screen, "entry_button") == 0) {
        static struct : EntryButtonOwner {
            void onEntryButtonChosen(EntryButton*) override {}
            void afterEntryUsed() override {}
        } owner;
        return EntryButton::create(&owner, nullptr, nullptr, 0, false, false);
    }
    return nullptr;
}

// Every numbered slot of the room view's three rows holds every child its registry entry names.
TEST(ScreenContract, EverySlotOfTheRoomViewHoldsEverySlotChild) {
    registerSampleScreenClips();
    for (int mode : {6, 9, 3}) {
        TeamRoom room;
        room.kind = 1;
        room.modeValue = mode;
        const auto view = RoomView::create(room);
        ASSERT_FALSE(view->slots().empty());
        for (const RoomMemberSlot* slot : view->slots()) {
            for (const ScreenChildName& child : roomViewNames().children) {
                if (child.parent == kRoomSlot || (child.parent > kRoomSlot && child.parent < kRoomRoleCount)) {
                    EXPECT_NE(slot->part(child.role), nullptr) << slot->getName().c_str() << " " << child.name;
                }
            }
        }
    }
}

class ScreenContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage.setViewport(1024, 576);
        setMainStage(&stage);
        registerSampleScreenClips();
        // The content folder and its clip files, as the game reads them: a screen's resource files load
        // from there.
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        registerClipFileKind();
    }
    void TearDown() override {
        // The sample files again, whatever a test registered in their place.
        for (const ScreenLayoutNames* layout : screenLayouts()) {
            registerScreenClipFile(layout->clipFile, makeSampleLayoutFile(*layout));
        }
        setMainStage(nullptr);
    }
    Stage stage;
};

TEST_F(ScreenContractTest, EveryScreenBuiltFromItsSampleClipsFindsEveryChildItNeeds) {
    ASSERT_FALSE(screenLayouts().empty());
    for (const ScreenLayoutNames* layout : screenLayouts()) {
        SCOPED_TRACE(layout->screen);
        std::unique_ptr<DisplayObject> screen;
        EXPECT_EQ(errorsDuring([&] { screen = buildScreen(*layout); }), 0) << "a missing child was reported";
        ASSERT_NE(screen, nullptr) << "every screen of the registry has a builder";
        EXPECT_EQ(findScreenLayout(layout->screen), layout);
    }
}

// The home's registry against its built screen: each button is listed (by its holder, so the three slot
// buttons of one name are told apart) with its listener, each other child stands in its holder.
TEST_F(ScreenContractTest, TheHomeScreenListsEveryButtonOfItsRegistryUnderItsOwnHolder) {
    HomeLayoutScreen screen;
    int buttons = 0;
    for (const ScreenChildName& child : homeLayoutNames().children) {
        SCOPED_TRACE(child.name);
        MovieClip* holder = screen.holderOf(child);
        ASSERT_NE(holder, nullptr);
        if (child.type == ScreenChildType::kButton) {
            Button* button = screen.findButtonIn(child.name, holder);
            ASSERT_NE(button, nullptr);
            // A side-bar button answers to its side-bar entry, every other one to the screen.
            const IButtonListener* listener = &screen;
            for (const SideBarEntry& entry : screen.sideBar()) {
                if (entry.button == button) {
                    listener = &entry;
                }
            }
            EXPECT_EQ(button->getListener(), listener);
            ++buttons;
        } else {
            EXPECT_NE(holder->getChildByName(child.name), nullptr);
        }
    }
    // The layout's buttons, then the group banner, the three member and three member info buttons.
    EXPECT_EQ(static_cast<int>(screen.buttonList().size()), buttons + 7);
    EXPECT_EQ(screen.reportMissingChildren(), 0);
    EXPECT_EQ(screen.findPartChild("no_such_child"), nullptr);
    EXPECT_EQ(screen.findButton("no_such_btn"), nullptr);
}

// A layout without the play button and without a side-bar place: each is reported once, and the screen
// is still built (the missing side-bar entry is skipped).
TEST_F(ScreenContractTest, ALayoutThatLacksRequiredChildrenIsReportedForEach) {
    const ScreenLayoutNames& home = homeLayoutNames();
    std::vector<ScreenChildName> fewer;
    for (const ScreenChildName& child : home.children) {
        if (child.role != kHomePlayButton && child.role != kHomeSidePlace4 && child.role != kHomeTimedRewardButton &&
            child.role != kHomeAccountButton) {
            fewer.push_back(child);
        }
    }
    ScreenLayoutNames reduced = home;
    reduced.children = fewer;
    registerScreenClipFile(home.clipFile, makeSampleLayoutFile(reduced));
    std::unique_ptr<HomeLayoutScreen> screen;
    LoggedLines log;
    // The play button, the place, the button it held and the button's four texts (each as a missing child)
    // and the place as a side-bar entry; the optional account button is not missed.
    EXPECT_EQ(errorsDuring([&] { screen = std::make_unique<HomeLayoutScreen>(); }), 8);
    EXPECT_EQ(log.holding("lacks timed_step_text"), 1u);
    EXPECT_EQ(log.holding("lacks timed_reward_btn"), 1u);
    EXPECT_EQ(log.holding("lacks play_btn"), 1u);
    EXPECT_EQ(log.holding("lacks side_place_4"), 1u);
    EXPECT_EQ(log.holding("account_btn"), 0u);
    EXPECT_EQ(screen->sideBar().size(), 6u);
    EXPECT_EQ(screen->findButton(homeName(kHomePlayButton)), nullptr);
}

// The side bar steps by the distance from the place of order index 1 to the place of index 0, even when
// that is none: here the layout lacks place 1, whose x is then taken as 0, and place 0 stands at 0 too, so
// every entry stands at the start.
TEST_F(ScreenContractTest, TheSideBarStepIsTheDistanceFromPlaceOneToPlaceZeroEvenWhenNone) {
    const ScreenLayoutNames& home = homeLayoutNames();
    std::vector<ScreenChildName> fewer;
    for (const ScreenChildName& child : home.children) {
        if (child.role != kHomeSidePlace1 && child.role != kHomeRankingButton) {
            fewer.push_back(child);
        }
    }
    ScreenLayoutNames reduced = home;
    reduced.children = fewer;
    registerScreenClipFile(home.clipFile, makeSampleLayoutFile(reduced));
    testPopupManager();
    std::unique_ptr<HomeLayoutScreen> screen;
    errorsDuring([&] { screen = std::make_unique<HomeLayoutScreen>(); });
    ASSERT_EQ(screen->sideBar().size(), 6u);
    const SideBarEntry* zero = nullptr;
    for (const SideBarEntry& entry : screen->sideBar()) {
        if (entry.orderIndex == 0) {
            zero = &entry;
        }
    }
    ASSERT_NE(zero, nullptr);
    ASSERT_FLOAT_EQ(zero->place->getX(), 0.0f) << "place 0 stands where the missing place 1 is taken to be";
    screen->update(0.016f);
    ASSERT_EQ(screen->sortedSideBar().size(), 6u);
    for (const SideBarEntry* entry : screen->sortedSideBar()) {
        EXPECT_FLOAT_EQ(entry->place->getX(), 0.0f) << entry->orderIndex;
    }
    screen.reset();
    PopupManager::destroyInstance();
}

} // namespace
} // namespace ql::test
