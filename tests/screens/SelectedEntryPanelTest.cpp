// The home screen's selected entry: which entry the stored choice, the locks and the held room select, what
// the entry panel then shows, and the per-frame fallback of an entry the model turns off.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestPopupManager.h"
#include "app/SoundManager.h"
#include "app/TeamRoom.h"
#include "home/HomeModel.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/SelectedEntryPanel.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

const LongId kMe(3, 7);

class SelectedEntryPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        popups = testPopupManager();
        screen = std::make_unique<HomeLayoutScreen>();
        stage.root().addChildAt(screen.get(), 0);
    }
    void TearDown() override {
        screen.reset();
        PopupManager::destroyInstance();
        setMainStage(nullptr);
        PlayerSettings::instance().setEntryChoice(0);
    }
    ProfileEntry* add(int32_t id, int32_t storedKind = -1) {
        auto entry = std::make_unique<ProfileEntry>(id);
        entry->storedKind = storedKind;
        ProfileEntry* added = entry.get();
        model.addProfileEntry(std::move(entry));
        return added;
    }
    SelectedEntrySource source(const TeamRoom* room = nullptr) const {
        SelectedEntrySource made;
        made.model = &model;
        made.room = room;
        made.localPlayer = kMe;
        made.lockOwner = &lockedKinds;
        made.locked = [](const void* owner, int32_t kind) {
            const auto& kinds = *static_cast<const std::vector<int32_t>*>(owner);
            return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
        };
        return made;
    }
    SelectedEntryPanel& panel() { return screen->selectedEntryPanel(); }
    TextField* panelText(int role) {
        MovieClip* holder = screen->findPartChild(homeName(role == kHomeEntryCountText ? kHomeEntryKindIcon : kHomeEntryPanel));
        DisplayObject* child = holder != nullptr ? holder->getChildByName(homeName(role)) : nullptr;
        return child != nullptr && child->isTextField() ? static_cast<TextField*>(child) : nullptr;
    }

    Stage stage;
    PopupManager* popups = nullptr;
    std::unique_ptr<HomeLayoutScreen> screen;
    HomeModel model;
    std::vector<int32_t> lockedKinds;
};

// The stored choice selects its entry; a choice of 0 or less, one the model lacks or a locked one falls back
// (6 to 4 when entry 4 exists, else to 1), and a fallback to 1 is stored.
TEST_F(SelectedEntryPanelTest, TheStoredChoiceSelectsItsEntryOrFallsBack) {
    struct Case {
        const char* name;
        int32_t stored;
        std::vector<int32_t> entries;
        std::vector<int32_t> locked;
        int32_t selected; // -1: none
        int32_t storedAfter;
    };
    const Case cases[] = {
        {"a chosen entry", 3, {1, 3}, {}, 3, 3},
        {"nothing chosen", 0, {1, 3}, {}, 1, 1},
        {"a negative choice", -4, {1, 3}, {}, 1, 1},
        {"six without six, with four", 6, {1, 4}, {}, 4, 6},
        {"six without six or four", 6, {1, 3}, {}, 1, 1},
        {"a locked choice", 3, {1, 3}, {3}, 1, 1},
        {"a choice the model lacks", 9, {1}, {}, 1, 1},
        {"no entry 1 either", 9, {3}, {}, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.clear();
        for (int32_t id : c.entries) {
            add(id);
        }
        lockedKinds = c.locked;
        PlayerSettings::instance().setEntryChoice(c.stored);
        panel().refresh(source());
        const ProfileEntry* selected = screen->selectedEntry();
        EXPECT_EQ(selected != nullptr ? selected->getId() : -1, c.selected);
        EXPECT_EQ(PlayerSettings::instance().entryChoice(), c.storedAfter);
        EXPECT_EQ(screen->selectedEntryIsNotKind12(), true);
    }
}

// In a room the room's entry is selected (none for a room in state 1, whose panel hides its title); a guest
// sees the guest label and text.
TEST_F(SelectedEntryPanelTest, ARoomSelectsItsEntryAndAGuestSeesTheGuestLabel) {
    add(1);
    add(5);
    TeamRoom room;
    room.serverEventValue = 5;
    room.maxMembers = 3;
    room.members.resize(2);
    room.members[0].isLeader = true;
    room.members[0].id = LongId(3, 99);
    room.members[1].id = kMe;
    panel().refresh(source(&room));
    ASSERT_NE(screen->selectedEntry(), nullptr);
    EXPECT_EQ(screen->selectedEntry()->getId(), 5);
    MovieClip* face = screen->findRoleButton(kHomeEntrySelectorButton)->clip();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getCurrentFrame(), face->getFrameIndexByLabel(SelectedEntryPanel::kGuestLabel));
    ASSERT_NE(panelText(kHomeEntryKindText), nullptr);
    EXPECT_STREQ(panelText(kHomeEntryKindText)->getText().c_str(), SelectedEntryPanel::kGuestTextKey);
    // Leading the room: the idle label.
    room.members[0].isLeader = false;
    room.members[1].isLeader = true;
    panel().refresh(source(&room));
    EXPECT_EQ(face->getCurrentFrame(), face->getFrameIndexByLabel(SelectedEntryPanel::kIdleLabel));
    // A room in state 1 selects nothing and hides the panel's title.
    room.kind = 1;
    panel().refresh(source(&room));
    EXPECT_EQ(screen->selectedEntry(), nullptr);
    MovieClip* entryPanel = screen->findPartChild(homeName(kHomeEntryPanel));
    ASSERT_NE(entryPanel, nullptr);
    EXPECT_FALSE(entryPanel->findMovieClipByString(String(homeName(kHomeEntryPanelTitle)))->isVisible());
    EXPECT_TRUE(screen->findRoleButton(kHomePlayButton)->isVisible()) << "the play buttons keep their rules";
}

// In a room of several members the play title tells whether the local member is ready; alone and leading,
// it is the plain play text.
TEST_F(SelectedEntryPanelTest, TheRoomsPlayTitleFollowsTheLocalMembersReadyFlag) {
    add(1);
    TeamRoom room;
    room.members.resize(2);
    room.members[0].isLeader = true;
    room.members[0].id = LongId(3, 99);
    room.members[1].id = kMe;
    const struct {
        int members;
        bool ready;
        const char* title;
    } cases[] = {{2, false, SelectedEntryPanel::kNotReadyTextKey},
                 {2, true, SelectedEntryPanel::kReadyTextKey},
                 {1, false, SelectedEntryPanel::kPlayTextKey}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.members << " ready " << c.ready);
        room.members.resize(static_cast<size_t>(c.members));
        if (c.members == 2) {
            room.members[1].isReady = c.ready;
        }
        panel().refresh(source(&room));
        EXPECT_STREQ(panel().playTitle().c_str(), c.title);
    }
}

// The selected entry is kept by its id: when the home replaces its entries the screen answers the new one
// of that id (or none), never the entry that went.
TEST_F(SelectedEntryPanelTest, TheSelectedEntryFollowsTheModelsEntriesOfItsId) {
    add(1);
    add(3);
    PlayerSettings::instance().setEntryChoice(3);
    panel().refresh(source());
    ASSERT_NE(screen->selectedEntry(), nullptr);
    model.clear();
    EXPECT_EQ(screen->selectedEntry(), nullptr);
    const ProfileEntry* again = add(3, 24);
    EXPECT_EQ(screen->selectedEntry(), again);
}

// The selector plays when the entry changes, not on a refresh that changes nothing.
TEST_F(SelectedEntryPanelTest, TheSelectorPlaysOnlyWhenTheEntryChanges) {
    add(1);
    add(3);
    PlayerSettings::instance().setEntryChoice(1);
    panel().refresh(source());
    const int plays = panel().selectorPlays();
    panel().refresh(source());
    EXPECT_EQ(panel().selectorPlays(), plays);
    PlayerSettings::instance().setEntryChoice(3);
    panel().refresh(source());
    EXPECT_EQ(panel().selectorPlays(), plays + 1);
}

// What the panel shows of the entry: the name and kind value by the entry's kind, the kind icon area for
// kinds 8, 10, 18 and 29 with the entry's count, the group entries' alternative play button, the team size
// and the info button, which entry 12 hides.
TEST_F(SelectedEntryPanelTest, ThePanelShowsTheEntrysNameKindAndButtons) {
    struct Case {
        int32_t id;
        int32_t storedKind;
        int32_t kindValue;
        bool iconShown;
        bool altPlay;
        int teamSize;
    };
    const Case cases[] = {
        // Entry 13 stores the three-a-side mode but has no row: the team size follows the row's mode only.
        {12, 8, 8, true, false, 1},   {13, 24, 24, false, false, 1}, {14, -1, -1, false, false, 1},
        {18, -1, -1, false, false, 1}, {17, -1, 0, false, true, 1},  {3, 10, 0, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        model.clear();
        ProfileEntry* entry = add(c.id, c.storedKind);
        entry->count = 42;
        PlayerSettings::instance().setEntryChoice(c.id);
        panel().refresh(source());
        ASSERT_EQ(screen->selectedEntry(), entry);
        EXPECT_EQ(panel().kindValue(), c.kindValue);
        EXPECT_EQ(screen->findPartChild(homeName(kHomeEntryKindIcon))->isVisible(), c.iconShown);
        EXPECT_EQ(screen->findRoleButton(kHomeAltPlayButton)->isVisible(), c.altPlay);
        EXPECT_EQ(screen->findRoleButton(kHomePlayButton)->isVisible(), !c.altPlay);
        EXPECT_EQ(screen->teamSize(), c.teamSize);
        EXPECT_EQ(screen->findRoleButton(kHomeEntryInfoButton)->isVisible(), c.id != 12);
        EXPECT_EQ(screen->selectedEntryIsNotKind12(), c.id != 12);
        ASSERT_NE(panelText(kHomeEntryNameText), nullptr);
        EXPECT_STREQ(panelText(kHomeEntryNameText)->getText().c_str(), panel().name().c_str());
        if (c.iconShown) {
            EXPECT_NE(std::string(panelText(kHomeEntryCountText)->getText().c_str()).find("42"), std::string::npos);
        }
        if (c.id == 18) { // without a record name: the stored card text, never a kind's key
            EXPECT_STREQ(panelText(kHomeEntryKindText)->getText().c_str(), SelectedEntryPanel::kCardEntryName);
        }
    }
}

} // namespace
} // namespace ql::test
