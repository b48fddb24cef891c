// The player menus of the list screens: the player info menu (its list in the parent's placeholder, its two
// panels beside a pressed entry, what they open, tapped on the stage), whether a member can be reached, the
// room popup for a member, and the member and row menus of a list screen.

#include "screens/home/PlayerInfoMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "GroupMembership.h"
#include "HomePressFixture.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "PopupTestSupport.h"
#include "app/ClientSession.h"
#include "app/GroupRecords.h"
#include "app/GroupState.h"
#include "app/ModeManager.h"
#include "home/HomeModel.h"
#include "net/CatalogueMessage.h"
#include "screens/ScreenPopups.h"
#include "screens/cards/GroupPage.h"
#include "screens/cards/PageServices.h"
#include "screens/home/HomePanelSet.h"
#include "screens/home/RoomPopup.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/PagedPopup.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql {
namespace {

constexpr const char kListClipFile[] = "builtin/player_info_menu_test.qc";
const LongId kOwnId(1, 100000);
const LongId kGroupId(3, 33);

// A list screen's clip: a background and the list placeholder (a 300 x 200 box at 40, 30).
std::unique_ptr<MovieClip> listScreenClip() {
    static const bool registered = [] {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 400, 300, 40, 40, 60, 255}});
        w.addTextField(2, String(""), {40, 30, 340, 230});
        w.addTimeline(3, {{1, ""}, {2, PlayerInfoMenu::kListPlaceholder}});
        w.addTimeline(4, {{1, ""}});
        w.addExport("list_screen", 3);
        w.addExport("plain_screen", 4);
        const std::vector<uint8_t> bytes = w.write();
        std::shared_ptr<ClipFile> made(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kListClipFile)));
        registerBuiltInClipFile(String(kListClipFile), made);
        return true;
    }();
    (void)registered;
    return instantiatePanelPart(String(kListClipFile), String("list_screen"));
}

// The group's own members: a details message of the player's own group listing them.
void setOwnMembers(std::initializer_list<LongId> ids) {
    GroupInfoRecord info;
    GroupMemberList members;
    for (const LongId& id : ids) {
        GroupMember member;
        member.setId(id);
        members.push_back(std::move(member));
    }
    info.setMembers(std::move(members));
    MessagePtr message(group_details::makeDetailsMessage(true, info).release());
    GroupState::getInstance().handleMessage(message);
}

class PlayerInfoMenuTest : public test::WithScreensKinds<HomePressFixture>, protected test::RunningHome, protected test::PageSends {
protected:
    void SetUp() override {
        WithScreensKinds::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        registerRoomPopupKind(); // as the home layout screen does when it is installed
        texts = test::memoryTexts(
            {{PlayerInfoMenu::kUnreachableKey, "cannot reach"}, {member_menu::kNotOfferedKey, "not offered"}});
        enterRunningHome(kOwnId);
        GroupState::deleteInstance();
        catchPageSends();
        stage = game.getStage();
        ASSERT_NE(stage, nullptr);
        touches.addReceiver(stage);
        clip = listScreenClip();
        ASSERT_NE(clip, nullptr);
        stage->root().addChild(clip.get());
    }
    void TearDown() override {
        touches.removeReceiver(stage);
        menu.reset();
        if (clip != nullptr && clip->getParent() != nullptr) {
            clip->removeFromParent();
        }
        clip.reset();
        setCurrentHomeModel(nullptr);
        releasePageSends();
        GroupState::deleteInstance();
        leaveRunningHome(game);
        texts.reset();
        HomePressFixture::TearDown();
    }
    PlayerInfoEntry* addEntry(const LongId& player, float y) {
        auto entry = std::make_unique<PlayerInfoEntry>(player);
        auto face = std::make_unique<Shape>();
        ShapeItem item;
        item.rect = {-40.0f, -10.0f, 40.0f, 10.0f};
        face->setItems({item});
        entry->addChild(face.get());
        faces.push_back(std::move(face));
        return menu->addEntry(std::move(entry), 100.0f, y);
    }
    void makeMenu() { menu = std::make_unique<PlayerInfoMenu>(nullptr, clip.get(), 12.0f); }
    // A tap on a panel where it stands on the stage, then one frame of the popups.
    void tapPanel(int id) {
        GameButton* panel = menu->panelSet().getPanel(id);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
        test::tapStageCentre(touches, *panel);
    }
    bool floats(const char* text) const {
        return PopupManager::findInstance()->findFloatingTextSlot(String(text)) != nullptr;
    }
    int popupCount(int kind) const {
        const PopupManager* manager = PopupManager::findInstance();
        int count = 0;
        for (int i = 0; i < manager->getPopupCount(); ++i) {
            count += manager->getPopupAt(i)->getKind() == kind ? 1 : 0;
        }
        return count;
    }

    std::unique_ptr<test::MemoryTexts> texts;
    Stage* stage = nullptr;
    std::unique_ptr<MovieClip> clip;
    std::vector<std::unique_ptr<Shape>> faces;
    std::unique_ptr<PlayerInfoMenu> menu;
    TouchDispatcher touches;
};

TEST_F(PlayerInfoMenuTest, TheListTakesThePlaceholdersPlaceAndTheTwoPanelsAreAdded) {
    clip->setInteractive(false);
    makeMenu();
    ScrollView* list = menu->scrollView();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getParent(), clip.get());
    EXPECT_FLOAT_EQ(list->getX(), 40.0f);
    EXPECT_FLOAT_EQ(list->getY(), 30.0f);
    EXPECT_TRUE(list->getScrollY());
    EXPECT_FALSE(list->getScrollX());
    EXPECT_FALSE(list->getScroller().isZoomEnabled()) << "the member list cannot be pinch-zoomed";
    EXPECT_FALSE(clip->findTextField(PlayerInfoMenu::kListPlaceholder)->isVisible());
    EXPECT_TRUE(clip->isInteractive()) << "the parent is made interactive";
    EXPECT_NE(menu->panelSet().getPanel(PlayerInfoMenu::kGroupPanel), nullptr);
    EXPECT_NE(menu->panelSet().getPanel(PlayerInfoMenu::kRoomPanel), nullptr);
    EXPECT_EQ(menu->panelSet().panelCount(), 2);
    EXPECT_FLOAT_EQ(menu->selectedY(), PlayerInfoMenu::kNoY);
    EXPECT_FLOAT_EQ(menu->offset(), 12.0f);
    EXPECT_EQ(menu->selected(), nullptr);

    PlayerInfoEntry* entry = addEntry(LongId(2, 5), 40.0f);
    EXPECT_EQ(entry->getParent(), &list->content());
    EXPECT_EQ(menu->entryCount(), 1);
    EXPECT_EQ(menu->addEntry(nullptr, 0.0f, 0.0f), nullptr);

    menu.reset();
    EXPECT_EQ(clip->getNumChildren(), 2) << "the list leaves the parent with the menu";
}

// A null parent is reported and the menu still gets its panels (no list).
TEST_F(PlayerInfoMenuTest, ANullParentIsReportedAndConstructionGoesOn) {
    int errors = test::errorsDuring([&] { menu = std::make_unique<PlayerInfoMenu>(nullptr, nullptr, 0.0f); });
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(menu->scrollView(), nullptr);
    EXPECT_EQ(menu->panelSet().panelCount(), 2);
}

// A parent clip without the list placeholder is reported; the menu has no list but its panels.
TEST_F(PlayerInfoMenuTest, AParentWithoutThePlaceholderIsReportedAndHasNoList) {
    std::unique_ptr<MovieClip> plain = instantiatePanelPart(String(kListClipFile), String("plain_screen"));
    ASSERT_NE(plain, nullptr);
    int errors = test::errorsDuring([&] { menu = std::make_unique<PlayerInfoMenu>(nullptr, plain.get(), 0.0f); });
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(menu->scrollView(), nullptr);
    EXPECT_EQ(menu->panelSet().panelCount(), 2);
    menu.reset();
}

// Reachable: in a group, listed among its members and the home model's value 84 not 1.
TEST_F(PlayerInfoMenuTest, AMemberCanBeReachedOnlyInTheGroupWhileValue84IsNot1) {
    const LongId member(2, 7);
    HomeModel model;
    struct Case {
        const char* what;
        bool inGroup;
        bool listed;
        std::optional<int32_t> value84;
        bool reachable;
    };
    const Case cases[] = {{"no group", false, false, std::nullopt, false},
                          {"not a member", true, false, std::nullopt, false},
                          {"a member", true, true, std::nullopt, true},
                          {"a member, value 84 is 0", true, true, 0, true},
                          {"a member, value 84 is 2", true, true, 2, true},
                          {"a member, value 84 is 1", true, true, 1, false}};
    for (const Case& c : cases) {
        GroupState::deleteInstance();
        if (c.inGroup) {
            test::enterGroup(GroupState::getInstance(), kGroupId);
            setOwnMembers(c.listed ? std::initializer_list<LongId>{LongId(2, 6), member}
                                   : std::initializer_list<LongId>{LongId(2, 6)});
        }
        HomeModel valued;
        if (c.value84) {
            valued.addConfigValue(84, *c.value84);
        }
        setCurrentHomeModel(&valued);
        EXPECT_EQ(canReachMember(member), c.reachable) << c.what;
    }
    setCurrentHomeModel(nullptr);
}

// Panel 8023 shows only for a reachable player; the same entry pressed twice closes the panels; a moving
// entry is ignored only while the menu is told to ignore moving entries.
TEST_F(PlayerInfoMenuTest, OpeningForAnEntryShowsTheRoomPanelForAReachablePlayerAndTogglesClosed) {
    test::enterGroup(GroupState::getInstance(), kGroupId);
    setOwnMembers({LongId(2, 1)});
    makeMenu();
    PlayerInfoEntry* member = addEntry(LongId(2, 1), 40.0f);
    PlayerInfoEntry* stranger = addEntry(LongId(2, 2), 80.0f);
    HomePanelSet& set = menu->panelSet();
    GameButton* room = set.getPanel(PlayerInfoMenu::kRoomPanel);

    menu->openFor(*stranger);
    EXPECT_TRUE(set.isOpen());
    ASSERT_NE(set.target(), nullptr);
    EXPECT_EQ(*set.target(), LongId(2, 2));
    EXPECT_EQ(set.secondId(), nullptr);
    EXPECT_FALSE(room->isVisible());
    EXPECT_EQ(menu->selected(), stranger);
    EXPECT_FLOAT_EQ(menu->selectedY(), 80.0f);

    menu->openFor(*member);
    EXPECT_TRUE(room->isVisible());
    EXPECT_EQ(*set.target(), LongId(2, 1));
    menu->openFor(*member);
    EXPECT_FALSE(set.isOpen()) << "the second press closes the panels";

    menu->setIgnoreMovingEntries(true);
    member->setMoveTarget(member->getX(), member->getY() + 1.0f);
    menu->openFor(*member);
    EXPECT_FALSE(set.isOpen()) << "still moving";
    member->setMoveTarget(member->getX() + 0.5f, member->getY() + 0.5f);
    menu->openFor(*member);
    EXPECT_TRUE(set.isOpen()) << "less than 1 away counts as standing";
    menu->setIgnoreMovingEntries(false);
    menu->openFor(*stranger);
    stranger->setMoveTarget(0.0f, 0.0f);
    menu->reset();
    menu->openFor(*stranger);
    EXPECT_TRUE(set.isOpen()) << "moving entries are taken without the flag";
}

// A list screen's open for a target while the set is open for (2, 1) with the second id (2, 9) and a
// popup is on top: with toggle the home screen is refreshed first (the top popup with it), whatever
// follows. The player's own id, when checked, is refused with selfText floating (the stored notice when it
// is empty) and leaves the set as it was; a request for the same second id is refused, and closes the set
// only with toggle; the same target with another second id is a new open.
TEST_F(PlayerInfoMenuTest, AListScreensOpenRefreshesOnToggleAndRefusesItsOwnIdAndTheSameSecondId) {
    const LongId shownTarget(2, 1);
    const LongId shownSecond(2, 9);
    const LongId otherSecond(2, 8);
    const struct {
        const char* what;
        LongId target;
        const LongId* second;
        bool toggle;
        int checks;
        const char* selfText;
        bool opened, openAfter;
        LongId targetAfter;
        const char* floating;
    } cases[] = {
        {"own id with its text", kOwnId, nullptr, true, 1, "not yourself", false, true, shownTarget, "not yourself"},
        {"own id, the stored notice", kOwnId, nullptr, false, 1, "", false, true, shownTarget, "That is you"},
        {"own id unchecked", kOwnId, nullptr, false, 0x100, "not yourself", true, true, kOwnId, nullptr},
        {"same second, toggle", LongId(2, 2), &shownSecond, true, 0, "", false, false, shownTarget, nullptr},
        {"same second", LongId(2, 2), &shownSecond, false, 0, "", false, true, shownTarget, nullptr},
        {"another second", LongId(2, 2), &otherSecond, false, 0, "", true, true, LongId(2, 2), nullptr},
        {"same target, another second", shownTarget, &otherSecond, true, 0, "", true, true, shownTarget, nullptr},
    };
    auto* top = show<CountingPopup>(77);
    ASSERT_NE(top, nullptr);
    Shape anchor;
    ShapeItem item;
    item.rect = {-40.0f, -10.0f, 40.0f, 10.0f};
    anchor.setItems({item});
    anchor.setPosition(500.0f, 200.0f);
    clip->addChild(&anchor);
    for (const auto& c : cases) {
        HomePanelSet set(nullptr, clip.get());
        set.addPanel(8000);
        ASSERT_TRUE(set.openForTarget(shownTarget, &shownSecond, String(), anchor, false, false, false, 0.0f, 0,
                                      String(), String()))
            << c.what;
        PopupManager* popups = PopupManager::findInstance();
        popups->updateFloatingTexts(100.0f); // the earlier texts have faded
        ASSERT_EQ(popups->liveFloatingTexts(), 0) << c.what;
        const int refreshes = top->refreshes;
        EXPECT_EQ(set.openForTarget(c.target, c.second, String(), anchor, false, c.toggle, false, 0.0f, c.checks,
                                    String(c.selfText), String()),
                  c.opened)
            << c.what;
        EXPECT_EQ(top->refreshes - refreshes, c.toggle ? 1 : 0) << c.what;
        EXPECT_EQ(set.isOpen(), c.openAfter) << c.what;
        if (c.openAfter) {
            ASSERT_NE(set.target(), nullptr) << c.what;
            EXPECT_EQ(*set.target(), c.targetAfter) << c.what;
        }
        EXPECT_EQ(popups->liveFloatingTexts(), c.floating != nullptr ? 1 : 0) << c.what;
        if (c.floating != nullptr) {
            const FloatingTextSlot* slot = popups->findFloatingTextSlot(String(c.floating));
            ASSERT_NE(slot, nullptr) << c.what;
            EXPECT_NE(slot->clip, nullptr) << c.what << ": " << c.floating << " floats";
        }
    }
    clip->removeChild(&anchor);
}

// Tapping panel 8019 puts the player's group page on a paged popup and asks for it (14302); then the
// panels close and the entry is forgotten.
TEST_F(PlayerInfoMenuTest, TappingTheGroupPanelOpensTheGroupPageAndForgetsTheEntry) {
    makeMenu();
    PlayerInfoEntry* entry = addEntry(LongId(4, 44), 60.0f);
    menu->openFor(*entry);
    menu->update(1.0f); // the panels grown to their size
    tapPanel(PlayerInfoMenu::kGroupPanel);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, GroupPage::kProfileRequestType);
    EXPECT_EQ(sent[0].id, LongId(4, 44));
    PagedPopup* pages = findPagedPopup();
    ASSERT_NE(pages, nullptr);
    EXPECT_FALSE(menu->panelSet().isOpen());
    EXPECT_EQ(menu->selected(), nullptr);
    EXPECT_FLOAT_EQ(menu->selectedY(), PlayerInfoMenu::kNoY);
}

// Tapping panel 8023: the room popup for a reachable player (nothing new while one is on top; an open one
// under another popup is replaced); a player no longer reachable gets the centred notice.
TEST_F(PlayerInfoMenuTest, TappingTheRoomPanelOpensTheRoomPopupOnceOrTellsThePlayerIsUnreachable) {
    test::enterGroup(GroupState::getInstance(), kGroupId);
    setOwnMembers({LongId(2, 1)});
    makeMenu();
    PlayerInfoEntry* member = addEntry(LongId(2, 1), 40.0f);
    PopupManager* manager = PopupManager::findInstance();
    ASSERT_NE(manager, nullptr);

    menu->openFor(*member);
    menu->update(1.0f);
    tapPanel(PlayerInfoMenu::kRoomPanel);
    EXPECT_EQ(popupCount(32), 1);
    Popup* first = manager->getTopPopup();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getKind(), 32);
    EXPECT_FALSE(menu->panelSet().isOpen());
    EXPECT_EQ(menu->selected(), nullptr);

    // On top already: nothing new.
    menu->openFor(*member);
    EXPECT_FALSE(openMemberRoomPopup());
    EXPECT_EQ(manager->getTopPopup(), first);

    // Covered by another popup: closed and a new one shown on top.
    ASSERT_TRUE(manager->showPopup(std::make_unique<Popup>(Popup::kDefaultKind), false, true));
    EXPECT_TRUE(openMemberRoomPopup());
    ASSERT_NE(manager->getTopPopup(), nullptr);
    EXPECT_EQ(manager->getTopPopup()->getKind(), 32);
    EXPECT_NE(manager->getTopPopup(), first);

    // No longer reachable (the model's value 84 is 1): the notice instead.
    manager->closePopupOfKind(32);
    HomeModel blocked;
    blocked.addConfigValue(84, 1);
    setCurrentHomeModel(&blocked);
    menu->reset();
    menu->openFor(*member);
    EXPECT_FALSE(menu->panelSet().getPanel(PlayerInfoMenu::kRoomPanel)->isVisible());
    menu->onPanelPressed(*menu->panelSet().getPanel(PlayerInfoMenu::kRoomPanel));
    EXPECT_TRUE(floats("cannot reach"));
    EXPECT_FALSE(menu->panelSet().isOpen());
    EXPECT_TRUE(sent.empty());
}

TEST_F(PlayerInfoMenuTest, AnotherButtonIsNotAPanelOfTheMenu) {
    makeMenu();
    PlayerInfoEntry* entry = addEntry(LongId(2, 9), 40.0f);
    menu->openFor(*entry);
    Button other;
    menu->onButtonPressed(other);
    EXPECT_TRUE(menu->panelSet().isOpen());
    EXPECT_EQ(menu->selected(), entry);
    EXPECT_TRUE(sent.empty());
}

// The member menu: kind 3 gets a notice only; one's own row with the self check (kind 1) opens nothing;
// otherwise panel 8026 hides and the relationship panel shows for the own group's row or a flagged member.
TEST_F(PlayerInfoMenuTest, TheMemberMenuFollowsTheMembersKindGroupAndFlag) {
    test::enterGroup(GroupState::getInstance(), kGroupId);
    HomePanelSet menuSet(nullptr, clip.get());
    for (int id : {8004, 8019, 8026}) {
        menuSet.addPanel(id);
    }
    Sprite row;
    auto face = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {0.0f, 0.0f, 200.0f, 40.0f};
    face->setItems({item});
    row.addChild(face.get());
    clip->addChild(&row);
    row.setPosition(300.0f, 100.0f);
    struct Case {
        const char* what;
        LongId player;
        LongId group;
        int kind;
        bool flagged;
        bool opens;
        bool relation;
    };
    const Case cases[] = {{"kind 3", LongId(2, 1), kGroupId, 3, false, false, false},
                          {"own row, self check", kOwnId, kGroupId, 1, false, false, false},
                          {"own row, no self check", kOwnId, LongId(9, 9), 0, false, true, false},
                          {"own group", LongId(2, 2), kGroupId, 1, false, true, true},
                          {"another group", LongId(2, 3), LongId(9, 9), 0, false, true, false},
                          {"another group, flagged", LongId(2, 4), LongId(9, 9), 2, true, true, true}};
    for (const Case& c : cases) {
        menuSet.closeNow();
        menuSet.getPanel(8026)->setVisible(true);
        MemberMenuRow asked{c.player, c.group, String(c.what), c.kind, c.flagged, &row};
        MemberMenuRow kept;
        EXPECT_EQ(openMemberMenu(menuSet, asked, kept), c.opens) << c.what;
        EXPECT_EQ(menuSet.isOpen(), c.opens) << c.what;
        if (c.kind == 3) {
            EXPECT_TRUE(floats("not offered"));
            EXPECT_TRUE(menuSet.getPanel(8026)->isVisible()) << "nothing else happens";
            EXPECT_TRUE(kept.name.isEmpty());
            continue;
        }
        EXPECT_FALSE(menuSet.getPanel(8026)->isVisible()) << c.what;
        EXPECT_EQ(std::string(kept.name.c_str()), c.what);
        EXPECT_EQ(kept.groupId, c.group);
        if (c.opens) {
            EXPECT_EQ(*menuSet.target(), c.player) << c.what;
            EXPECT_EQ(menuSet.getPanel(8004)->isVisible(), c.relation) << c.what;
        }
    }
    // The same member again closes the menu.
    MemberMenuRow kept;
    const MemberMenuRow again{LongId(2, 4), LongId(9, 9), String("again"), 2, true, &row};
    EXPECT_FALSE(openMemberMenu(menuSet, again, kept));
    EXPECT_FALSE(menuSet.isOpen());
    clip->removeChild(&row);
    row.removeChild(face.get());
}

// The row menu closes the screen's three menus and opens the third, refusing one's own row and taking the
// side by the right edge (the lower frame for an anchor near it).
TEST_F(PlayerInfoMenuTest, TheRowMenuClosesTheThreeMenusAndOpensTheThirdBesideTheRow) {
    HomePanelSet a(nullptr, clip.get());
    HomePanelSet b(nullptr, clip.get());
    HomePanelSet c(nullptr, clip.get());
    for (HomePanelSet* set : {&a, &b, &c}) {
        set->addPanel(8000);
    }
    HomePanelSet* const menus[3] = {&a, &b, &c};
    auto anchor = HomePanelSet::createPanelButton(8000);
    stage->root().addChild(anchor.get());
    anchor->setPosition(100.0f, 200.0f);
    ASSERT_TRUE(a.openForTarget(LongId(2, 1), nullptr, String(), *anchor, false, false, false, 0.0f, 0, String(),
                                String()));
    ASSERT_TRUE(b.openForTarget(LongId(2, 1), nullptr, String(), *anchor, false, false, false, 0.0f, 0, String(),
                                String()));

    EXPECT_TRUE(openRowMenu(menus, LongId(2, 5), *anchor));
    EXPECT_FALSE(a.isOpen());
    EXPECT_FALSE(b.isOpen());
    EXPECT_TRUE(c.isOpen());
    EXPECT_TRUE(c.frame(HomePanelSet::kUpperFrame)->isVisible()) << "room on the right";

    const float width = c.frame(HomePanelSet::kUpperFrame)->getWidth();
    const QuadRect box = anchor->getStageBounds();
    anchor->setPosition(1024.0f - width + 1.0f - ((box.left + box.right) * 0.5f - anchor->getX()), 200.0f);
    EXPECT_TRUE(openRowMenu(menus, LongId(2, 6), *anchor));
    EXPECT_TRUE(c.frame(HomePanelSet::kLowerFrame)->isVisible()) << "near the right edge: the other frame";
    EXPECT_FALSE(c.frame(HomePanelSet::kUpperFrame)->isVisible());

    EXPECT_FALSE(openRowMenu(menus, kOwnId, *anchor)) << "one's own row";
    EXPECT_FALSE(c.isOpen());
    stage->root().removeChild(anchor.get());
}

} // namespace
} // namespace ql
