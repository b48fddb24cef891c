// A panel's marked child and detached button, the reward flight from a panel, the player pages opened from
// an owner, the proposal of another character and the name badge's icon.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "TestPopupManager.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeUiContext.h"
#include "app/ModeManager.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "screens/home/EntryButtonLists.h"
#include "screens/home/NameBadge.h"
#include "screens/home/PanelButtons.h"
#include "screens/home/PlayerPages.h"
#include "screens/home/StreamCardViews.h"
#include "app/StreamCards.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipSlot.h"
#include "ui/ClipWidget.h"
#include "ui/FlyingItem.h"
#include "ui/MovieClip.h"
#include "ui/PagedPopup.h"
#include "ui/PopupManager.h"
#include "ui/ScreenCallables.h"
#include "ui/Stage.h"

namespace ql {
namespace {

// Runs the home screen's helper functions on small clips built in memory and on a sample home
// whose local player is kPagePlayer. The plain tests set up what they need by themselves, while
// the fixture starts the home, borrows its context and popup manager and installs a page maker
// that counts its calls. The main stage, the popup manager, the player page maker and the stream
// card views are global, so whatever a test sets there must be put back before the objects it
// points to are destroyed.
const LongId kPagePlayer(7, 70);

// The clip files the fixtures made: a clip reads its definition from its file, which must outlive it.
std::vector<std::shared_ptr<ClipFile>>& keptFiles() {
    // A function-local static is built on the first call and lives until the program ends. Each
    // panelClip call that builds a file adds one entry and nothing takes entries out, so a clip
    // may be destroyed at any point of a test.
    static std::vector<std::shared_ptr<ClipFile>> files;
    return files;
}

// A panel clip: a marker, a button child moved to (40, 30) and a reward source at (100, 10); with
// `withButton` false the button child is left out.
std::unique_ptr<MovieClip> panelClip(bool withButton) {
    // The panel is nested: shape 10 sits in timeline 20, and timeline 30 places timeline 20 once
    // for each named child. The same picture therefore serves as marker, reward source and button,
    // and only the names and matrices tell them apart.
    ClipFileWriter w;
    Matrix2x3 at;
    at.tx = 40.0f;
    at.ty = 30.0f;
    Matrix2x3 source;
    source.tx = 100.0f;
    source.ty = 10.0f;
    const uint16_t atIndex = w.addMatrix(at);
    const uint16_t sourceIndex = w.addMatrix(source);
    w.addShape(10, {{0, 0, 20, 10, 255, 255, 255, 255}});
    std::vector<ClipFileFrame> shapeFrames(1);
    shapeFrames[0].placements = {{0}};
    w.addTimelineFrames(20, {{10, ""}}, shapeFrames);
    std::vector<ClipFileChild> children = {{20, kMarkedChildName}, {20, kRewardSourceName}};
    std::vector<ClipFileFrame> frames(1);
    // A placement names a child by its position in the children list and then, if given, a matrix.
    // {1, sourceIndex} puts the reward source at (100, 10), while {0} leaves the marked child
    // without an offset.
    frames[0].placements = {{0}, {1, sourceIndex}};
    if (withButton) {
        // The button comes last in the list, so leaving it out does not shift children 0 and 1.
        // Its placement refers to index 2, so the child and the placement must be added together.
        children.push_back({20, kDetachedButtonName});
        frames[0].placements.push_back({2, atIndex});
    }
    w.addTimelineFrames(30, children, frames);
    w.addExport("panel", 30);
    const auto bytes = w.write();
    std::shared_ptr<ClipFile> file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("panel_support_test.qc"));
    if (file == nullptr) {
        return nullptr;
    }
    // The local pointer ends with this function, so the file has to be stored before the clip is
    // handed out.
    keptFiles().push_back(file);
    return file->instantiateExport("panel");
}

TEST(HomePanelSupportTest, APanelsNamedChildBecomesAButtonInItsContentOnce) {
    ClipWidget panel;
    panel.setClip(panelClip(true));
    ASSERT_NE(panel.getClip(), nullptr);
    EXPECT_EQ(findMarkedChild(panel), panel.getClip()->getChildByName(kMarkedChildName));
    EXPECT_NE(findMarkedChild(panel), nullptr);
    EXPECT_EQ(findMarkedChild(ClipWidget()), nullptr) << "no clip";

    // Hidden before the call, so that the visibility check below can tell a state copied from the
    // child from a new button that is simply visible.
    panel.getClip()->getChildByName(kDetachedButtonName)->setVisible(false);
    Sprite content;
    content.setPosition(10.0f, 5.0f); // the content stands elsewhere than the panel
    // Declared after panel and content, so the button is destroyed before the listener and the
    // parent it refers to.
    std::unique_ptr<GameButton> held;
    GameButton* button = detachNamedButton(panel, content, held);
    ASSERT_NE(button, nullptr);
    // The caller's unique_ptr owns the button; the returned pointer is only a second way to reach
    // it.
    EXPECT_EQ(button, held.get());
    EXPECT_EQ(button->getParent(), &content);
    EXPECT_EQ(panel.getClip()->getChildByName(kDetachedButtonName), nullptr) << "the child left the clip";
    // The button keeps its place on the screen although its parent changes. The child stood at
    // (40, 30) and the content at (10, 5), so inside the content it is at 40 - 10 = 30 and 30 - 5
    // = 25.
    EXPECT_FLOAT_EQ(button->getX(), 30.0f);
    EXPECT_FLOAT_EQ(button->getY(), 25.0f);
    EXPECT_FALSE(button->isVisible()) << "shown as the child was";
    EXPECT_EQ(button->getListener(), &panel);

    // The child is gone: a second call keeps the button it made.
    EXPECT_EQ(detachNamedButton(panel, content, held), button);
    // A count of 1 shows that the repeated call did not add a second button beside the held one.
    EXPECT_EQ(content.getNumChildren(), 1);

    ClipWidget bare;
    bare.setClip(panelClip(false));
    // With neither a named child in the clip nor a button already held, there is nothing to
    // return. The null result here and the kept button above are the two outcomes of a missing
    // child.
    std::unique_ptr<GameButton> none;
    EXPECT_EQ(detachNamedButton(bare, content, none), nullptr);
}

TEST(HomePanelSupportTest, APanelsRewardFliesFromItsSourceToTheRewardButton) {
    Stage stage;
    setMainStage(&stage);
    stage.setViewport(1024, 576);
    PopupManager* popups = test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    // Both clips are built without a button because the reward button belongs to a third panel,
    // owner. The flight thus has its start and its target in different clips.
    std::unique_ptr<MovieClip> content = panelClip(false);
    std::unique_ptr<MovieClip> bare = panelClip(false);
    DisplayObject* source = bare->getChildByName(kRewardSourceName);
    source->removeFromParent();
    const std::unique_ptr<DisplayObject> removedSource(source); // taken out by hand: ours to delete
    stage.root().addChild(content.get());
    stage.root().addChild(bare.get());
    ClipWidget owner;
    owner.setClip(panelClip(true));
    stage.root().addChild(&owner);
    Button* reward = owner.createButton(kDetachedButtonName, true);
    ASSERT_NE(reward, nullptr);
    const Button* rewardButton = reward;

    // A reward flies only with a button and an amount above 0. The from field is null in the rows
    // without a flight, since it is read only when flies is true.
    const struct {
        MovieClip* clip;
        const Button* button;
        int32_t amount;
        bool flies;
        DisplayObject* from;
    } cases[] = {
        {content.get(), rewardButton, 5, true, content->getChildByName(kRewardSourceName)},
        {bare.get(), rewardButton, 2, true, bare.get()}, // no source child: from the content clip
        {content.get(), rewardButton, 0, false, nullptr},
        {content.get(), rewardButton, -3, false, nullptr},
        {content.get(), nullptr, 5, false, nullptr},
    };
    for (const auto& c : cases) {
        // Flights from earlier rows are not cleared, so the count is compared with its value just
        // before the call. The first two rows add one item each and the last three add none.
        const int before = popups->flyingItemCount();
        EXPECT_EQ(flyRewardFromPanelButton(c.clip, c.button, c.amount), c.flies) << c.amount;
        ASSERT_EQ(popups->flyingItemCount(), before + (c.flies ? 1 : 0));
        if (c.flies) {
            // The newest flight is the last in the list, hence count - 1.
            const FlyingItem* item = popups->flyingItemAt(popups->flyingItemCount() - 1);
            EXPECT_EQ(item->getKind(), kPanelRewardFlightKind);
            EXPECT_EQ(item->getAmount(), c.amount);
            EXPECT_EQ(item->getStartRect(), c.from->getStageBounds());
            // The target is the rectangle of the button's clip, which belongs to owner, whichever
            // panel the flight started from.
            EXPECT_EQ(item->getTargetRect(), rewardButton->clip()->getStageBounds());
        }
    }
    // The popup manager goes first, while the stage still stands. The three children are declared
    // after the stage and so are destroyed before it; they are taken off the root here so that it
    // does not keep pointers to dead objects.
    PopupManager::destroyInstance();
    stage.root().removeChild(&owner);
    stage.root().removeChild(content.get());
    stage.root().removeChild(bare.get());
    setMainStage(nullptr);
}

// A running home with a paged popup manager; the player pages are plain pages that remember their player.
class HomePanelSupportHomeTest : public test::SampleHomeTest {
protected:
    HomePanelSupportHomeTest() : SampleHomeTest(kPagePlayer) {}
    struct Page : TabPage {
        explicit Page(const LongId& shown) : TabPage(kPlayerPageId), player(shown) {}
        LongId player;
    };

    void SetUp() override {
        // A fatal assertion in the base SetUp only returns from that function. The wrapper ends
        // this SetUp as well, before it uses a home that may not exist.
        ASSERT_NO_FATAL_FAILURE(SampleHomeTest::SetUp());
        popups = PopupManager::findInstance();
        ASSERT_NE(home->context(), nullptr);
        // Borrowed from the running home, not owned. Tests write its rows to choose which data
        // rows the helpers find.
        settings = home->context()->getLinkedContext();
        ASSERT_NE(settings, nullptr);
        // The maker stands in for the real player page and ignores the mode. It captures the
        // fixture to count its calls, so it must not outlive the fixture.
        playerPageMaker() = [this](const LongId& player, int) {
            ++made;
            return std::make_unique<Page>(player);
        };
    }
    void TearDown() override {
        // Cleared before the base class takes the home down, because the maker is global and its
        // lambda holds a pointer to this fixture.
        playerPageMaker() = nullptr;
        SampleHomeTest::TearDown();
    }
    // Steps the popups by 0.05 until the transition ends. The limit of 200 steps, 200 x 0.05 = 10
    // in total, keeps a transition that never ends from hanging the test.
    void settle(PagedPopup& popup) {
        for (int frames = 0; popup.inTransition() && frames < 200; ++frames) {
            popups->update(0.05f);
        }
    }
    // The buffer holds two zeros; the tests look only at the filled flag, which closing a menu
    // sets to false.
    static ListBuffers filledMenu() {
        ListBuffers menu;
        menu.ids = std::make_unique<int32_t[]>(2);
        menu.filled = true;
        return menu;
    }

    HomeSettings* settings = nullptr;
    PopupManager* popups = nullptr;
    int made = 0;
};

TEST_F(HomePanelSupportHomeTest, APlayerPageGoesOnTheOpenPagedPopupOrANewOneAndTheMenusClose) {
    ListBuffers first = filledMenu();
    ListBuffers second = filledMenu();
    PlayerPageOwner owner;
    // The owner keeps plain pointers to the local menus, so a closed menu shows up in first and
    // second themselves.
    owner.menus[0] = &first;
    owner.menus[1] = &second;

    // Without a player id no page is made, but the menus close.
    EXPECT_FALSE(openPlayerPage(owner));
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(first.filled);
    EXPECT_FALSE(second.filled);
    EXPECT_EQ(findPagedPopup(), nullptr);

    // No paged popup is open: one is made for the page.
    const LongId shown(3, 33);
    owner.playerId = &shown;
    // The first call emptied this menu, so it is filled again to show that a successful opening
    // closes menus too.
    first = filledMenu();
    ASSERT_TRUE(openPlayerPage(owner));
    PagedPopup* popup = findPagedPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->pageCount(), 1);
    // The cast is valid because the maker installed in SetUp makes a Page for every player page.
    EXPECT_EQ(static_cast<Page*>(popup->topPage())->player, shown);
    EXPECT_EQ(popup->topPage()->getPageId(), kPlayerPageId);
    EXPECT_FALSE(first.filled);
    // Lets the opening transition run out, so the next page meets a popup at rest.
    settle(*popup);

    // The open popup takes the next page.
    const LongId other(4, 44);
    owner.playerId = &other;
    ASSERT_TRUE(openPlayerPage(owner));
    EXPECT_EQ(findPagedPopup(), popup);
    // The same popup with two pages means the new page was put on top and the first one stayed
    // below it.
    EXPECT_EQ(popup->pageCount(), 2);
    EXPECT_EQ(static_cast<Page*>(popup->topPage())->player, other);
}

TEST_F(HomePanelSupportHomeTest, AListEntryOpensThePlayersPageOnlyOnAnOpenPagedPopup) {
    ListBuffers menu = filledMenu();
    PlayerPageOwner owner;
    owner.menus[0] = &menu;
    Sprite entry;
    const LongId player(5, 55);

    // No paged popup: nothing is opened, the menus close all the same.
    EXPECT_FALSE(openPlayerPageFromList(owner, player, entry));
    // A count of 0 shows that the maker was not even called, unlike openPlayerPage, which would
    // have made a popup for the page.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(findPagedPopup(), nullptr);
    EXPECT_FALSE(menu.filled);

    PagedPopup* popup = createPagedPopup();
    ASSERT_NE(popup, nullptr);
    menu = filledMenu();
    ASSERT_TRUE(openPlayerPageFromList(owner, player, entry));
    EXPECT_EQ(popup->pageCount(), 1);
    EXPECT_EQ(static_cast<Page*>(popup->topPage())->player, player);
    EXPECT_FALSE(menu.filled);
}

TEST_F(HomePanelSupportHomeTest, OnlyTheLocalPlayersProposalOfAnotherCharacterCounts) {
    const GameData* first = DataTables::getRow(16, 0);
    const GameData* second = DataTables::getRow(16, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The proposal is compared with the first row of the context, so first is the character
    // already in place and second is a different one.
    settings->rows = {first};
    const struct {
        bool withProposal;
        std::optional<LongId> proposer;
        int32_t globalId;
        bool other;
    } cases[] = {
        {false, kPagePlayer, second->getGlobalId(), false},
        {true, std::nullopt, second->getGlobalId(), false},
        {true, LongId(1, 1), second->getGlobalId(), false}, // another member proposed it
        {true, kPagePlayer, first->getGlobalId(), false},        // the character the context has first
        {true, kPagePlayer, second->getGlobalId(), true},
        {true, kPagePlayer, 0, true},                            // no such row
    };
    for (const auto& c : cases) {
        RoomProposal proposal;
        proposal.rowGlobalId = c.globalId;
        proposal.proposer = c.proposer;
        // The first row passes null, so its proposer and id play no part in the result.
        EXPECT_EQ(isProposalForOtherRow(c.withProposal ? &proposal : nullptr, home), c.other) << c.globalId;
    }
    // The same values as the table's fifth row, which counts as another character; here only the
    // home is null, and that alone turns the answer to false.
    RoomProposal mine;
    mine.proposer = kPagePlayer;
    mine.rowGlobalId = second->getGlobalId();
    EXPECT_FALSE(isProposalForOtherRow(&mine, nullptr)) << "no running home";
}

TEST_F(HomePanelSupportHomeTest, TheNameBadgeShowsTheIconOfTheThirdRowAtItsPlaceholder) {
    // A button face with the icon placeholder (at (12, 6), its sample child inside).
    ClipFileWriter w;
    Matrix2x3 at;
    at.tx = 12.0f;
    at.ty = 6.0f;
    const uint16_t atIndex = w.addMatrix(at);
    w.addShape(1, {{0, 0, 16, 16, 255, 255, 255, 255}});
    std::vector<ClipFileFrame> frames(1);
    frames[0].placements = {{0}};
    w.addTimelineFrames(2, {{1, NameBadge::kIconSample}}, frames);
    // Only the placeholder carries the matrix. Face and holder add no offset, so the icon is
    // expected at exactly (12, 6) within the face.
    frames[0].placements = {{0, atIndex}};
    w.addTimelineFrames(3, {{2, NameBadge::kIconPlaceholder}}, frames);
    frames[0].placements = {{0}};
    w.addTimelineFrames(4, {{3, "face"}}, frames);
    w.addExport("holder", 4);
    const auto bytes = w.write();
    // The file is a local declared before holder and badge, so it is destroyed after the clips
    // that read from it.
    std::shared_ptr<ClipFile> file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("name_badge_icon_test.qc"));
    ASSERT_NE(file, nullptr);
    ClipWidget holder;
    holder.setClip(file->instantiateExport("holder"));
    Button* button = holder.createButton("face", true);
    ASSERT_NE(button, nullptr);
    MovieClip* face = button->clip();
    ASSERT_NE(face, nullptr);

    NameBadge badge(button, nullptr, "name", nullptr, nullptr);
    badge.rebuildIcon(home);
    EXPECT_EQ(badge.icon(), nullptr) << "the context has no third row";

    const GameData* row = nullptr;
    // Takes the first row in tables 1 to 76 that names both a clip file and an export, as the icon
    // needs a clip to show. A table ends at its first null row, and both loops stop as soon as a
    // row is found.
    for (int table = 1; row == nullptr && table <= 76; ++table) {
        for (int i = 0; row == nullptr && DataTables::getRow(table, i) != nullptr; ++i) {
            const GameData* candidate = DataTables::getRow(table, i);
            if (!candidate->getClipFileName().isEmpty() && !candidate->getClipExportName().isEmpty()) {
                row = candidate;
            }
        }
    }
    ASSERT_NE(row, nullptr) << "a sample row with a clip";
    // The two null entries only fill the places before index 2, the one the badge reads.
    settings->rows = {nullptr, nullptr, row};
    badge.rebuildIcon(home);
    DataClipSlot* icon = badge.icon();
    ASSERT_NE(icon, nullptr);
    // The icon becomes a child of the face beside the placeholder, not inside it, and takes over
    // the placeholder's position.
    EXPECT_EQ(icon->getParent(), face);
    EXPECT_FLOAT_EQ(icon->getX(), 12.0f);
    EXPECT_FLOAT_EQ(icon->getY(), 6.0f);
    auto* placeholder = dynamic_cast<MovieClip*>(face->getChildByName(NameBadge::kIconPlaceholder));
    ASSERT_NE(placeholder, nullptr);
    // The placeholder stays in the face and only its sample child is hidden, so the sample is not
    // drawn together with the real icon.
    EXPECT_FALSE(placeholder->getChildByName(NameBadge::kIconSample)->isVisible());

    // Made again: the old icon leaves the face, one icon stands there.
    badge.rebuildIcon(home);
    ASSERT_NE(badge.icon(), nullptr);
    // Counting by type leaves out the placeholder, which is also a child of the face. A leftover
    // icon would make the count 2.
    int icons = 0;
    for (int i = 0; i < face->getNumChildren(); ++i) {
        icons += dynamic_cast<DataClipSlot*>(face->getChildAt(i)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(icons, 1);
}

// A stream card's profile page is the installed player page maker's, made for the sender in the card's mode.
TEST(StreamCardViewsTest, TheProfilePageIsThePlayerPagesInTheCardsMode) {
    std::vector<std::pair<LongId, int>> made;
    // The lambda refers to the local vector, so the maker has to be cleared before this test
    // returns.
    playerPageMaker() = [&made](const LongId& player, int mode) {
        made.emplace_back(player, mode);
        return std::make_unique<TabPage>(kPlayerPageId);
    };
    installStreamCardViews();
    ASSERT_TRUE(streamCardViews().profilePage);
    // The modes are neither in order nor all nonzero, so a fixed mode or a running counter would
    // not pass.
    for (int32_t mode : {2, 0, 5}) {
        EXPECT_NE(streamCardViews().profilePage(LongId(7, 9), mode), nullptr);
    }
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].first, LongId(7, 9));
    EXPECT_EQ(made[0].second, 2);
    EXPECT_EQ(made[1].second, 0);
    EXPECT_EQ(made[2].second, 5);
    playerPageMaker() = nullptr;
    // The views were installed while a maker was set, so a null page now shows that the maker is
    // looked up at each call and not kept from the installation.
    EXPECT_EQ(streamCardViews().profilePage(LongId(7, 9), 2), nullptr) << "no maker, no page";
    // Puts the global views back to their empty defaults for the tests that follow.
    setStreamCardViews(StreamCardViews{});
}

} // namespace
} // namespace ql
