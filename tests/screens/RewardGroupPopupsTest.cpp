// The reward groups a granting command publishes, as the home screen holder routes them: the reward opening
// popup (kind 12) and the reward grid popup (kind 87); and the reward list popup (kind 24).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HomePressFixture.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "app/HomeEventPopups.h"
#include "app/HomeScreenHolder.h"
#include "data/CsvSection.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "data/RowFactory.h"
#include "data/rows/Table52Data.h"
#include "home/HomeContext.h"
#include "home/HomeEventLists.h"
#include "ui/ClipFile.h"
#include "home/RewardGroup.h"
#include "screens/cards/StripBrowserPopup.h"
#include "screens/rewards/RewardGridPopup.h"
#include "screens/rewards/RewardListPopup.h"
#include "screens/rewards/RewardOpeningPopup.h"
#include "screens/rewards/RewardScreens.h"
#include "ui/Button.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {
namespace {

// Builds small reward groups by hand, publishes them through the home's event lists or hands them
// straight to a popup, and checks the popup's state, order, layout and closing. The helpers make
// steps and groups, and the shared fixture brings up a home with the reward views installed, its
// own texts and a 1024 by 576 viewport. Published groups lead to popups that are looked up by
// kind, while the layout tests mostly build a popup directly after setting the screen height. The
// last suite leaves the fixture aside and works on the global data tables and row registrations,
// which it replaces and then puts back.
std::unique_ptr<RewardStep> groupStep(int32_t kind, int32_t amount = 1, const GameData* row = nullptr,
                                 const GameData* card = nullptr) {
    auto made = std::make_unique<RewardStep>();
    made->kind = kind;
    made->amount = amount;
    made->row = row;
    made->cardRow = card;
    return made;
}

// The group takes over the steps, so a test that wants the same content twice builds the steps
// twice or passes the same group list again.
std::unique_ptr<RewardGroup> makeRewardGroup(int32_t style, std::vector<std::unique_ptr<RewardStep>> steps) {
    auto made = std::make_unique<RewardGroup>(style);
    made->steps = std::move(steps);
    return made;
}

// An initializer list would have to copy its elements, which unique_ptr forbids, so the comma fold
// moves the arguments in from left to right. The order of the arguments is therefore the order of
// the steps.
template <class... S>
std::vector<std::unique_ptr<RewardStep>> groupSteps(S... made) {
    std::vector<std::unique_ptr<RewardStep>> out;
    (out.push_back(std::move(made)), ...);
    return out;
}

// Gives null when the table has no such row; the callers assert the result before they use it.
const GameData* groupRowNamed(int table, const char* name) {
    return DataTables::findInTable(String(name), table, nullptr);
}

class RewardGroupPopupsTest : public HomePressFixture {
protected:
    void SetUp() override {
        HomePressFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure is
        // asked for here before the home is touched.
        if (HasFatalFailure()) {
            return;
        }
        installRewardViews();
        texts = std::make_unique<test::MemoryTexts>(); // after the game's start, which installs its own
        // The numbered texts carry <N>, which the grid fills in, and the plain title has none, so
        // the two kinds of grid can be told apart by their titles alone.
        for (const auto& [key, text] : {std::pair{"TID_REWARD_GRID_TITLE", "Rewards"},
                                        std::pair{"TID_REWARD_GRID_NUMBERED_TITLE", "Rewards <N>"},
                                        std::pair{"TID_REWARD_GRID_NUMBERED_SUBTITLE", "Batch <N>"},
                                        std::pair{"TID_REWARD_LIST_BUY_HEADING", "You buy"},
                                        std::pair{"TID_REWARD_LIST_CONTENTS_HEADING", "You get"}}) {
            texts->texts.emplace(key, String(text));
        }
        // The load runs only when the registry does not hold the file yet, for instance from an
        // earlier test.
        ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
        setUsableHeight(576.0f);
    }
    // The width stays 1024. Popups take their layout from the height when they are built, so a
    // test calls this before it makes one.
    void setUsableHeight(float height) {
        if (Stage* stage = game.getStage()) {
            stage->setViewport(1024.0f, height);
        }
    }
    // Dereferences the controller unchecked; the first test asserts that it is there.
    HomeScreenHolder& holder() { return *home->mode->controller(); }
    // The reverse of SetUp: the texts were installed over the running game, so they go first.
    // After an early return from SetUp the pointer is empty and the reset does nothing.
    void TearDown() override {
        texts.reset();
        HomePressFixture::TearDown();
    }
    std::unique_ptr<test::MemoryTexts> texts;
    // Goes through the home's own event lists, so the holder's routing by type is tested along
    // with the popup. The argument is the batch index that a numbered grid shows.
    int publish(const RewardGroupList& groups, int32_t type, int32_t argument = 0) {
        return home->mode->events().rewardPresentations().publish(groups, type, argument);
    }
};

TEST_F(RewardGroupPopupsTest, TheHolderSendsEachPresentationTypeToItsPopup) {
    ASSERT_NE(home->mode->controller(), nullptr);
    RewardGroupList groups;
    groups.push_back(makeRewardGroup(RewardGroup::kPlainStyle, groupSteps(groupStep(6, 5, first), groupStep(22, 1))));

    // Type 0: the reward opening popup is opened for the groups and takes them with the holder's values.
    holder().rewardPopupValues = {4, 9};
    EXPECT_EQ(publish(groups, 0), 1);
    auto* opening = popups->findOpenPopup<RewardOpeningPopup>(RewardOpeningPopup::kKind);
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->groups().size(), 1u);
    EXPECT_EQ(opening->state(), RewardOpeningPopup::kPresenting);
    EXPECT_EQ(opening->presetFirst(), 4);
    EXPECT_EQ(opening->presetSecond(), 9);
    // The flag follows the kind-22 step in the group; the next test publishes a group without one
    // and expects it to be false.
    EXPECT_TRUE(holder().kind22Rewards);

    // Types 1 and 3: a grid popup (numbered, or under its fixed title), filled; an open one is filled again.
    EXPECT_EQ(publish(groups, 1, 2), 1);
    auto* grid = popups->findOpenPopup<RewardGridPopup>(RewardGridPopup::kKind);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->itemViews().size(), 2u);
    // The popup that is already open is used again and its views are added to: two steps published
    // twice give four views.
    publish(groups, 3, 0);
    EXPECT_EQ(popups->findOpenPopup<RewardGridPopup>(RewardGridPopup::kKind), grid);
    EXPECT_EQ(grid->itemViews().size(), 4u);

    // Type 2 shows nothing; another type is reported and shows nothing.
    const int open = popups->getPopupCount();
    publish(groups, 2);
    EXPECT_EQ(popups->getPopupCount(), open);
    EXPECT_EQ(test::errorsDuring([&] { publish(groups, 7); }), 1);
    EXPECT_EQ(popups->getPopupCount(), open);
}

TEST_F(RewardGroupPopupsTest, AnOpenIndexedPopupHasItsSubPanelReset) {
    auto* indexed = show<IndexedPopup>(3);
    // A value other than 0, so that the reset can be seen.
    indexed->subPanel.counter = 12;
    RewardGroupList groups;
    groups.push_back(makeRewardGroup(RewardGroup::kPlainStyle, groupSteps(groupStep(2, 1))));
    // Type 2 opens no popup of its own, but it still reaches an indexed popup that is already
    // open.
    publish(groups, 2);
    EXPECT_EQ(indexed->subPanel.counter, 0);
    EXPECT_TRUE(indexed->subPanel.refresh);
    EXPECT_FALSE(holder().kind22Rewards);
}

TEST_F(RewardGroupPopupsTest, TheOpeningPopupMovesKind22GroupsLastAndSumsKind6Rows) {
    RewardGroupList groups;
    // Kind 22 stands first and third here, so both the group and the steps inside it have to be
    // moved.
    groups.push_back(makeRewardGroup(7, groupSteps(groupStep(22, 1), groupStep(6, 3, first), groupStep(22, 2), groupStep(1, 4))));
    groups.push_back(makeRewardGroup(7, groupSteps(groupStep(6, 10, first), groupStep(6, 1, second))));
    groups.push_back(makeRewardGroup(7, groupSteps(groupStep(2, 8))));
    RewardOpeningPopup popup;
    popup.setGroups(groups);
    ASSERT_EQ(popup.groups().size(), 3u);
    // Writes the groups as kind:amount pairs with a bar after each group, so that one comparison
    // covers both levels of order.
    std::string order;
    for (const auto& g : popup.groups()) {
        for (const auto& s : g->steps) {
            order += std::to_string(s->kind) + ":" + std::to_string(s->amount) + " ";
        }
        order += "| ";
    }
    // The first group goes behind the two that hold no kind 22, and inside it the kind-22 steps go
    // behind the rest. Both moves keep the order of what they don't separate: 6:3 stays before
    // 1:4, and 22:1 before 22:2.
    EXPECT_EQ(order, "6:10 6:1 | 2:8 | 6:3 1:4 22:1 22:2 | ");
    ASSERT_EQ(popup.amountRows().size(), 2u);
    EXPECT_EQ(popup.amountRows()[0].row, first);
    // Kind-6 amounts are added up by row across the groups: 3 + 10 for the first row, 1 for the
    // second. Steps of other kinds add no entry, so there are two.
    EXPECT_EQ(popup.amountRows()[0].amount, 13);
    EXPECT_EQ(popup.amountRows()[1].amount, 1);
    // Another style: the first state, once.
    EXPECT_EQ(popup.state(), RewardOpeningPopup::kOpening);
    EXPECT_EQ(popup.stateChanges(), 1);
    // The state is already the one this style asks for, so the second call does not count as a
    // change.
    popup.setGroups(groups);
    EXPECT_EQ(popup.stateChanges(), 1);
}

TEST_F(RewardGroupPopupsTest, TheOpeningPopupsStateOnlyRisesAndCardsGoInOrder) {
    const GameData* small = groupRowNamed(52, "category_archer");
    const GameData* none = groupRowNamed(52, "category_plain");
    ASSERT_NE(small, nullptr);
    ASSERT_NE(none, nullptr);
    // Which of the two rows is lower is read from the data, so the test holds for either order.
    // The codes must differ, or the exchange expected near the end would have no ground.
    const bool smallLower = Table52Data::getKeyword3Code(small) < Table52Data::getKeyword3Code(none);
    const GameData* low = smallLower ? small : none;
    const GameData* high = smallLower ? none : small;
    struct Case {
        const char* name;
        int32_t style;
        int groupIndex;
        int state;
        bool cardMode;
    };
    // The group at the popup's index decides the state. With one group, index 1 lies past the end
    // and the popup stays idle, whatever the style.
    const Case cases[] = {
        {"plain", RewardGroup::kPlainStyle, 0, RewardOpeningPopup::kPresenting, false},
        {"cards", RewardGroup::kCardStyle, 0, RewardOpeningPopup::kPresenting, true},
        {"other", 55, 0, RewardOpeningPopup::kOpening, false},
        {"past the last group", RewardGroup::kPlainStyle, 1, RewardOpeningPopup::kIdle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RewardGroupList groups;
        // The higher card comes first and the lower last, so sorting by order value alone would
        // exchange them.
        groups.push_back(makeRewardGroup(c.style, groupSteps(groupStep(11, 1, nullptr, high), groupStep(11, 2), groupStep(11, 3, nullptr, low))));
        RewardOpeningPopup popup;
        // The index has to be set first, since setGroups picks the state from the group it points
        // at.
        popup.setGroupIndex(c.groupIndex);
        popup.setGroups(groups);
        EXPECT_EQ(popup.state(), c.state);
        EXPECT_EQ(popup.cardMode(), c.cardMode);
        if (c.cardMode) {
            // The card without a row is counted as well.
            EXPECT_EQ(popup.cardCount(), 3);
            // The card without a row stands between the two and keeps both where they are.
            const RewardStepList& shown = popup.groups()[0]->steps;
            // The amounts 1 to 3 mark the starting places, so finding 1 and 3 at the ends shows
            // that nothing moved.
            EXPECT_EQ(shown[0]->amount, 1);
            EXPECT_EQ(shown[2]->amount, 3);
        }
    }
    // Two card rows side by side: the lower order value first.
    RewardGroupList cards;
    cards.push_back(makeRewardGroup(RewardGroup::kCardStyle, groupSteps(groupStep(11, 1, nullptr, high), groupStep(11, 2, nullptr, low))));
    RewardOpeningPopup popup;
    popup.setGroups(cards);
    EXPECT_EQ(popup.groups()[0]->steps[0]->cardRow, low);
    // A later plain group cannot lower the state.
    popup.setGroups(RewardGroupList{});
    RewardGroupList other;
    other.push_back(makeRewardGroup(55, {}));
    popup.setGroups(other);
    // A fresh popup goes to kOpening for style 55, as the cases above show. This one has already
    // reached kPresenting through the card group, and neither the empty list nor the new group
    // takes it back.
    EXPECT_EQ(popup.state(), RewardOpeningPopup::kPresenting);
}

TEST_F(RewardGroupPopupsTest, TheGridPlacesFiveCellsARowAndFollowsTheScreenHeight) {
    struct Case {
        float height;
        float extra;
    };
    // Filled by the first pass and compared in the second, so the case without extra height has to
    // stay first in the list.
    float baseBackground = 0.0f;
    float baseSubtitle = 0.0f;
    float baseList = 0.0f;
    for (const Case c : {Case{576.0f, 0.0f}, Case{676.0f, 100.0f}}) {
        SCOPED_TRACE(c.height);
        setUsableHeight(c.height);
        // Built anew in each pass, after the height is set.
        RewardGridPopup grid(0, false);
        EXPECT_FLOAT_EQ(grid.extraHeight(), c.extra);
        MovieClip* inner = grid.content()->getClip();
        ASSERT_NE(grid.listArea(), nullptr);
        const float background = inner->getChildByName(reward_grid::kBackground)->getHeight();
        const float subtitle = inner->findTextField(reward_grid::kSubtitle)->getY();
        const float list = grid.listArea()->getClipRect().bottom - grid.listArea()->getClipRect().top;
        if (c.extra == 0.0f) {
            baseBackground = background;
            baseSubtitle = subtitle;
            baseList = list;
            EXPECT_FLOAT_EQ(list, 360.0f); // the placeholder's height
        } else {
            EXPECT_NEAR(background - baseBackground, 100.0f, 0.5f);
            EXPECT_FLOAT_EQ(subtitle - baseSubtitle, 100.0f);
            EXPECT_FLOAT_EQ(list - baseList, 100.0f);
        }
        // Index 0 is numbered 1.
        EXPECT_EQ(std::string(inner->findTextField("title")->getText().c_str()), "Rewards 1");
        EXPECT_EQ(std::string(inner->findTextField(reward_grid::kSubtitle)->getText().c_str()), "Batch 1");
    }
    setUsableHeight(576.0f);
    // The fixed title takes no number; index 4 would otherwise be shown as 5.
    RewardGridPopup grid(4, true);
    EXPECT_EQ(std::string(grid.content()->getClip()->findTextField("title")->getText().c_str()), "Rewards");
    RewardGroupList groups;
    // Four steps and then two: the cells run on across the group boundary, so the second group's
    // first step closes the first row and its second step opens the next.
    groups.push_back(makeRewardGroup(RewardGroup::kPlainStyle, groupSteps(groupStep(2, 1), groupStep(2, 2), groupStep(2, 3), groupStep(2, 4))));
    groups.push_back(makeRewardGroup(RewardGroup::kPlainStyle, groupSteps(groupStep(2, 5), groupStep(2, 6))));
    grid.fillGrid(groups);
    ASSERT_EQ(grid.itemViews().size(), 6u);
    const auto& items = grid.itemViews();
    // Five columns: the sixth view starts the second row in the first column, one pitch lower.
    EXPECT_FLOAT_EQ(items[5]->getX(), items[0]->getX());
    EXPECT_GT(items[5]->getY(), items[0]->getY());
    EXPECT_FLOAT_EQ(items[4]->getY(), items[0]->getY());
    // The sample cell is 100 x 120: cells 110 apart across, rows 130 apart, the row centred across the
    // list (its width 560), the first row half a pitch down.
    EXPECT_FLOAT_EQ(items[1]->getX() - items[0]->getX(), 110.0f);
    EXPECT_FLOAT_EQ(items[4]->getX() - items[0]->getX(), 440.0f);
    // Half of 560 is 280, which puts the columns at 60, 170, 280, 390 and 500. The rows stand at
    // 65 and 195.
    EXPECT_FLOAT_EQ((items[0]->getX() + items[4]->getX()) * 0.5f, 280.0f);
    EXPECT_FLOAT_EQ(items[0]->getY(), 65.0f);
    EXPECT_FLOAT_EQ(items[5]->getY() - items[0]->getY(), 130.0f);
}

TEST_F(RewardGroupPopupsTest, OnlyTheGridsCloseButtonClosesIt) {
    auto* grid = show<RewardGridPopup>(0, true);
    Button* close = grid->closeButton();
    ASSERT_NE(close, nullptr);
    // A button that does not belong to the grid: the press is judged by which button it is, not by
    // the mere fact of a press.
    GameButton other;
    grid->onButtonPressed(other);
    // Either state counts as closed, so the check does not depend on whether closing takes time.
    EXPECT_FALSE(grid->isClosing() || grid->isClosed());
    grid->onButtonPressed(*close);
    EXPECT_TRUE(grid->isClosing() || grid->isClosed());
}

TEST_F(RewardGroupPopupsTest, TheRewardListGrowsWithTheScreenAndShowsTheAmountBoxForAnAmount) {
    struct Case {
        float height;
        int listType;
        int32_t amount;
        bool buttons;
        const char* heading; // empty: the box stays hidden
    };
    // The list type picks the heading and the amount decides whether the box shows at all. The
    // third case has no heading to compare because its box is hidden.
    const Case cases[] = {
        {576.0f, reward_list::kBuyListType, 3, true, "You buy"},
        {676.0f, reward_list::kContentsListType, 1, false, "You get"},
        {576.0f, reward_list::kContentsListType, 0, false, ""},
    };
    // Safe-area insets of 30 and 10 at the sides: the popup clip is centred across the 984 wide usable
    // screen, and only across it (its y stays where the clip has it).
    game.getStage()->setInsets(30.0f, 0.0f, 10.0f, 0.0f);
    // An untouched clip of the same export, kept as the reference for the y the popup must not
    // change.
    std::unique_ptr<MovieClip> drawn = createExportedClip(String(reward_list::kClipFile), reward_list::kExport);
    ASSERT_NE(drawn, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        SCOPED_TRACE(c.amount);
        setUsableHeight(c.height);
        std::unique_ptr<RewardListPopup> popup = RewardListPopup::create(c.listType, c.amount, -1, c.buttons);
        // 1024 less 30 and 10 is 984, and half of that is 492. The left inset is not added on top.
        EXPECT_FLOAT_EQ(popup->getClip()->getX(), 492.0f);
        EXPECT_FLOAT_EQ(popup->getClip()->getY(), drawn->getY());
        ASSERT_NE(popup->listArea(), nullptr);
        EXPECT_EQ(popup->getKind(), 24);
        EXPECT_EQ(popup->listType(), c.listType);
        EXPECT_EQ(popup->value(), -1);
        const QuadRect clip = popup->listArea()->getClipRect();
        // The list takes all of the extra height: 300 at 576, 400 at 676.
        EXPECT_FLOAT_EQ(clip.bottom - clip.top, 300.0f + (c.height - 576.0f));
        MovieClip* box = popup->getClip()->findMovieClip(reward_list::kAmountBox);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isVisible(), c.amount > 0);
        if (c.amount > 0) {
            EXPECT_EQ(std::string(box->findTextField(reward_list::kAmountHeading)->getText().c_str()), c.heading);
            EXPECT_EQ(std::string(box->findTextField(reward_list::kAmountText)->getText().c_str()),
                      "x" + std::to_string(c.amount));
        }
        ASSERT_NE(popup->firstButton(), nullptr);
        // Without buttons the first button still exists, but it is both hidden and disabled.
        EXPECT_EQ(popup->firstButton()->isVisible(), c.buttons);
        EXPECT_EQ(popup->firstButton()->isEnabled(), c.buttons);
        ASSERT_NE(popup->contentHolder(), nullptr);
        EXPECT_FALSE(popup->contentHolder()->getClip()->isVisible());
        popup->setSubtitle(String("Three items"));
        EXPECT_EQ(std::string(popup->getClip()->findTextField(reward_list::kSubtitle)->getText().c_str()), "Three items");
    }
    game.getStage()->setInsets(0.0f, 0.0f);
}

// The first dialog button closes the list, and so does a change of the home's offers; the first dialog
// button takes presses only when the creator asked for the buttons.
TEST_F(RewardGroupPopupsTest, TheRewardListClosesByItsFirstButtonOrWhenTheOffersChange) {
    // The pair without buttons and without the offers is left out, since that list would have no
    // press to close it.
    const struct {
        bool buttons;
        bool byOffers;
    } cases[] = {{true, false}, {true, true}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "buttons " << c.buttons << ", by offers " << c.byOffers);
        auto* list = show<RewardListPopup>(reward_list::kBuyListType, 2, 40, c.buttons, home->mode.get());
        EXPECT_EQ(list->isFirstDialogButtonEnabled(), c.buttons);
        EXPECT_FALSE(list->isClosing());
        if (c.byOffers) {
            // Raising the event is enough; the offers themselves need not change. The list hears
            // it through the home mode passed to show.
            home->mode->events().raise(HomeEventLists::kOffersReplaced);
        } else {
            list->onButtonPressed(*list->firstButton());
        }
        EXPECT_TRUE(list->isClosing() || list->isClosed());
        // Clears the list away, with one update for the manager, so that the next case starts
        // without it.
        popups->closeAll();
        popups->update(0.016f);
    }
    // The kind must also be registered, so that a popup of it can be made from its number alone.
    EXPECT_EQ(PopupKindRegistry::instance().create(RewardListPopup::kKind)->getKind(), RewardListPopup::kKind);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class StripBrowserPopupTest : public RewardGroupPopupsTest {};

TEST_F(StripBrowserPopupTest, TheFrameSpansTheUsableScreenAndRunsItsBuilderBeforeOpeningOnPageZero) {
    texts->texts.emplace("TID_STRIP_BROWSER_TITLE", String("Collection"));
    texts->texts.emplace("TID_STRIP_BROWSER_SUBTITLE", String("Swipe"));
    texts->texts.emplace("TID_STRIP_BROWSER_BUTTON", String("Open"));
    setUsableHeight(676.0f);
    int built = 0;
    // The builder runs inside the constructor, which is why the texts and the height are set
    // before this line and the count is already 1 after it.
    StripBrowserPopup popup([&](StripBrowserPopup& shown) {
        ++built;
        EXPECT_EQ(shown.selectedPage(), -1); // the page is selected after the content is built
    });
    EXPECT_EQ(built, 1);
    EXPECT_EQ(popup.selectedPage(), 0);
    EXPECT_EQ(popup.pageState().pageSpan, 6);
    MovieClip* clip = popup.getClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::string(clip->findTextField("title")->getText().c_str()), "Collection");
    EXPECT_EQ(std::string(clip->findTextField(strip_browser::kSubtitle)->getText().c_str()), "Swipe");
    ASSERT_NE(popup.stripArea(), nullptr);
    const QuadRect strip = popup.stripArea()->getClipRect();
    // Two more than the screen's width of 1024.
    EXPECT_FLOAT_EQ(strip.right - strip.left, 1026.0f);
    EXPECT_FLOAT_EQ(strip.bottom - strip.top, 240.0f);
    EXPECT_FLOAT_EQ(popup.stripArea()->getX(), 511.0f);
    EXPECT_FALSE(popup.stripArea()->getScrollY());
    ASSERT_NE(popup.contentPart(), nullptr);
    // Half of the screen height of 676.
    EXPECT_FLOAT_EQ(popup.contentPart()->getY(), 338.0f);
    ASSERT_NE(popup.partButton(), nullptr);
    TextField* label = popup.partButton()->getDisplayClip()->findTextField(strip_browser::kButtonLabel);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->getText().c_str()), "Open");
    label->setText(String("changed"));
    EXPECT_EQ(std::string(label->getText().c_str()), "Open"); // locked
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(popup.topBar(i), nullptr);
        EXPECT_NE(popup.topBarButton(i), nullptr);
        // The bars are placed from the middle of the screen: 338 up to its top edge and 512 to
        // either side, with bar 0 on the right and bar 1 on the left.
        EXPECT_FLOAT_EQ(popup.topBar(i)->getY(), -338.0f);
    }
    EXPECT_FLOAT_EQ(popup.topBar(0)->getX(), 512.0f);
    EXPECT_FLOAT_EQ(popup.topBar(1)->getX(), -512.0f);
}

TEST_F(StripBrowserPopupTest, ARewardNoticeOfANewItemClimbsClearOfTheMarker) {
    const GameData* item = groupRowNamed(52, "category_archer");
    ASSERT_NE(item, nullptr);
    HomeContext* context = home->mode->editableContext();
    ASSERT_NE(context, nullptr);
    StripBrowserPopup popup;
    // The name fits only until the item is added to the new items below; the cases further down
    // use this same entry to get a notice.
    RewardEntry notNew(38, 1, const_cast<GameData*>(item), 0);
    RewardEntry otherType(4, 1, const_cast<GameData*>(item), 0);
    std::unique_ptr<MovieClip> row = createExportedClip(String(strip_browser::kClipFile), "strip_notice_row");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(StripBrowserPopup::addRewardNotice(popup, &notNew, context, *row), nullptr);
    context->addNewItem(item);
    // The item is new by now, so each of these three calls fails for one reason alone: the entry's
    // type, no entry, or no context.
    EXPECT_EQ(StripBrowserPopup::addRewardNotice(popup, &otherType, context, *row), nullptr);
    EXPECT_EQ(StripBrowserPopup::addRewardNotice(popup, nullptr, context, *row), nullptr);
    EXPECT_EQ(StripBrowserPopup::addRewardNotice(popup, &notNew, nullptr, *row), nullptr);

    struct Case {
        const char* name;
        float markerY;      // where the marker (40 high) stands
        float markerHeight; // 0: as drawn
        float expectedY;    // -1: capped at the clip's height in steps
        bool turned = false; // the parent turned by 45 degrees on the screen
    };
    // In the overlapping case the lower half of the face is 50 high, so at -70 its lower edge is
    // at -20, level with the marker's top.
    const Case cases[] = {
        {"overlapping", 0.0f, 0.0f, -70.0f}, // the face (100 high) clears the marker's top at -20
        {"already clear", 500.0f, 0.0f, 0.0f},
        {"never clear", 0.0f, 100000.0f, -1.0f},
        // Measured in the parent's own space, the climb does not depend on how the parent stands.
        {"in a turned parent", 0.0f, 0.0f, -70.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh clip for each case, because the marker's place and height and the parent's
        // matrix are changed below.
        std::unique_ptr<MovieClip> parent = createExportedClip(String(strip_browser::kClipFile), "strip_notice_row");
        DisplayObject* marker = parent->getChildByName(strip_browser::kNoticeMarker);
        ASSERT_NE(marker, nullptr);
        marker->setY(c.markerY);
        if (c.markerHeight > 0.0f) {
            marker->setHeight(c.markerHeight);
        }
        if (c.turned) {
            // The sine and cosine of 45 degrees: a turn without scaling. The upright box around
            // the notice on the screen grows with it, so a climb measured there would come out
            // different.
            const float r = 0.70710678f;
            parent->setMatrix(Matrix2x3{r, r, -r, r, 0.0f, 0.0f});
        }
        GameButton* button = StripBrowserPopup::addRewardNotice(popup, &notNew, context, *parent);
        ASSERT_NE(button, nullptr);
        Sprite* notice = button->getParent();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->getParent(), parent.get());
        // Here -1 stands for the cap, which depends on the notice as drawn: twice its height
        // rounded up, so a notice 100 high would stop at -200.
        const float expected = c.expectedY == -1.0f ? -2.0f * std::ceil(notice->getHeight()) : c.expectedY;
        EXPECT_FLOAT_EQ(notice->getY(), expected);
        // The parent dies at the end of this pass while the popup lives on, so the notice is taken
        // out first.
        parent->removeChild(notice);
    }
}

// A notice's picture comes only from a card row of table 52; the same rows in a table of plain rows (no
// row classes registered) give none.
class StripBrowserNoticePictureTest : public ::testing::Test {
protected:
    // Tables and registrations are shared by the whole test program, so the small table must go
    // and the row classes the test cleared must come back.
    static void TearDownTestSuite() {
        DataTables::unloadAll();
        registerAllDataClasses(); // the later suites load the sample data again
    }
    // Unloads what is there, then builds table 52 from a line of names, a line of types and one
    // row. The caller keeps the payload for as long as it reads the row.
    static std::shared_ptr<CsvPayload> makeTable52() {
        DataTables::unloadAll();
        const std::string text = "Name,Clip,ClipExport\nString,String,String\ncard,ui/main.qc,category_archer\n";
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("data/table52.csv")));
        DataTables::createTable(payload->section(), 52, payload, String("data/table52.csv"));
        DataTables::resolveReferences();
        return payload;
    }
};

TEST_F(StripBrowserNoticePictureTest, OnlyACardRowOfTable52HasAPicture) {
    registerAllDataClasses();
    {
        const auto payload = makeTable52();
        const GameData* card = DataTables::getRow(52, 0);
        ASSERT_NE(card, nullptr);
        EXPECT_NE(StripBrowserPopup::noticePicture(card), nullptr) << "a card row";
    }
    // Cleared before the table is built again, so that its rows come out as plain GameData.
    RowFactory::clearRegistrations();
    const auto payload = makeTable52();
    const GameData* plain = DataTables::getRow(52, 0);
    ASSERT_NE(plain, nullptr);
    // Makes sure the table really fell back to plain rows; otherwise a missing picture would prove
    // nothing about them.
    ASSERT_EQ(plain->getTable()->getRowClassId(), rowClassId<GameData>());
    EXPECT_EQ(StripBrowserPopup::noticePicture(plain), nullptr) << "a plain row";
    EXPECT_EQ(StripBrowserPopup::noticePicture(nullptr), nullptr);
}

} // namespace
} // namespace ql
