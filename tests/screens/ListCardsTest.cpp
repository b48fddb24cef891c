// The list screens' small cards, rows and strips from the sample clips: the milestone step's marks, the
// claim card's states, the level marker's segments and marker, the two layouts, the data pair button,
// the link row and the tab strip.

#include "screens/cards/ListCards.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HomePressFixture.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "home/HomeModel.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {
namespace {
namespace list_cards_test {

namespace lc = list_cards;

std::string textOf(MovieClip* clip, const char* name) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

bool visibleChild(MovieClip* clip, const char* name) {
    DisplayObject* child = clip != nullptr ? clip->getChildByName(name) : nullptr;
    return child != nullptr && child->isVisible();
}

class ListCardsTest : public HomePressFixture {
protected:
    void SetUp() override {
        HomePressFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // A home whose model holds the player's count entry (20).
        home.reset();
        home = std::make_unique<ReadyHome>([](HomeSettings&, HomeModel& model) {
            model.addProfileEntry(std::make_unique<ProfileEntry>(lc::kProgressEntryId));
        });
        ASSERT_TRUE(home->mode->isReady());
        ASSERT_NE(findProfileEntryById(lc::kProgressEntryId), nullptr);
        texts = std::make_unique<test::MemoryTexts>();
        for (const auto& [key, text] : {std::pair{lc::kStepTitleKey, "Reach"}, std::pair{lc::kClaimStateKeys[0], "Claim"},
                                        std::pair{lc::kClaimStateKeys[1], "Claimed"}, std::pair{lc::kClaimStateKeys[2], "Done"},
                                        std::pair{lc::kLevelCurrentKey, "You are here"},
                                        std::pair{lc::kLinkKey, "More on the web"}}) {
            texts->texts.emplace(key, String(text));
        }
        ListCardServices& services = ListCardServices::instance();
        services.groupMemberLevel = [this] { return groupLevel; };
        services.acceptClaim = [this](const GameData* record) {
            claims.push_back(record);
            return acceptClaims;
        };
        services.openUrl = [this](const String& url) {
            opened.emplace_back(url.c_str());
            return true;
        };
    }
    void TearDown() override {
        ListCardServices::reset();
        texts.reset();
        HomePressFixture::TearDown();
    }
    static MovieClip* contentOf(const Button& card) { return card.getOwnerClip(); }

    std::unique_ptr<test::MemoryTexts> texts;
    int32_t groupLevel = 0;
    bool acceptClaims = true;
    std::vector<const GameData*> claims;
    std::vector<std::string> opened;
};

// The step's marks after the player's progress: reached (first and fourth), a later step (second), the
// next step (third); the required value and the title shown, the card not interactive.
TEST_F(ListCardsTest, TheMilestoneStepShowsOneMarkAfterTheProgress) {
    struct Case {
        int32_t progress, required;
        bool marks[4];
    };
    const Case cases[] = {
        {4, 5, {false, false, true, false}}, // the next step
        {5, 5, {true, false, false, true}},  // reached
        {9, 5, {true, false, false, true}},  // passed
        {2, 5, {false, true, false, false}}, // a later step
        {0, 0, {true, false, false, true}},  // nothing required
    };
    int owner = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << " of " << c.required);
        findProfileEntryById(lc::kProgressEntryId)->count = c.progress;
        MilestoneStep step;
        step.required = c.required;
        step.second = 77;
        MilestoneStepCard card(&owner, step);
        MovieClip* clip = contentOf(card);
        ASSERT_NE(clip, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(visibleChild(clip, lc::kStepMarks[i]), c.marks[i]) << lc::kStepMarks[i];
        }
        EXPECT_EQ(textOf(clip, lc::kStepTitle), "Reach");
        EXPECT_EQ(textOf(clip, lc::kStepRequired), std::to_string(c.required));
        EXPECT_EQ(card.required(), c.required);
        EXPECT_EQ(card.second(), 77);
        EXPECT_EQ(card.ownerData(), &owner);
        EXPECT_FALSE(card.isInteractive());
    }
}

// Without the count entry the progress is 0.
TEST_F(ListCardsTest, TheMilestoneStepCountsNoProgressWithoutTheEntry) {
    home.reset();
    home = std::make_unique<ReadyHome>(nullptr);
    ASSERT_EQ(findProfileEntryById(lc::kProgressEntryId), nullptr);
    MilestoneStep step;
    step.required = 1;
    MilestoneStepCard card(nullptr, step);
    EXPECT_TRUE(visibleChild(contentOf(card), lc::kStepMarks[2]));
    EXPECT_FALSE(visibleChild(contentOf(card), lc::kStepMarks[0]));
}

// The claim button's label and enabled state follow the state; a done card stays done when asked for
// state 0; a state outside 0 to 2 changes nothing.
TEST_F(ListCardsTest, TheClaimCardsButtonFollowsItsState) {
    ClaimStateCard card;
    ASSERT_NE(card.claimButton(), nullptr);
    EXPECT_EQ(card.state(), ClaimStateCard::kClaimable);
    struct Step {
        int32_t asked, state;
        const char* label;
        bool enabled;
    };
    const Step steps[] = {{0, 0, "Claim", true}, {1, 1, "Claimed", false}, {0, 0, "Claim", true}, {2, 2, "Done", false},
                          {0, 2, "Done", false}, {3, 2, "Done", false},     {1, 1, "Claimed", false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.asked);
        card.setState(s.asked);
        EXPECT_EQ(card.state(), s.state);
        EXPECT_EQ(card.claimButton()->getLastLabelText(), s.label);
        EXPECT_EQ(card.claimButton()->isEnabled(), s.enabled);
    }
    EXPECT_FALSE(card.title().isEmpty()) << "the localised claim title to begin with";
    card.setTitle(String("Week 2"));
    EXPECT_EQ(std::string(card.title().c_str()), "Week 2");
}

// A press of the claim button asks the home to take the claim for the card's record: taken, the card is
// claimed; refused, it stays claimable. Another button asks nothing.
TEST_F(ListCardsTest, AClaimTheHomeTakesMarksTheCardClaimed) {
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        claims.clear();
        acceptClaims = accept;
        ClaimStateCard card;
        card.setRecord(first);
        GameButton other;
        card.onChildButtonPressed(other);
        EXPECT_TRUE(claims.empty());
        card.claimButton()->press();
        ASSERT_EQ(claims.size(), 1u);
        EXPECT_EQ(claims[0], first);
        EXPECT_EQ(card.state(), accept ? ClaimStateCard::kClaimed : ClaimStateCard::kClaimable);
    }
}

// The level marker for levels below, at and above the group's: the segments at their last frame below,
// at the first otherwise, all with the given visibility; the marker at its current label with its text
// only at the group's level; the badge shows the level; the spacing reaches the end marker, which hides.
TEST_F(ListCardsTest, TheLevelMarkerShowsWhereTheGroupStands) {
    const GameData* row = DataTables::getRow(64, 1);
    ASSERT_NE(row, nullptr);
    const int32_t level = row->getIntByColumnName(String(lc::kLevelColumn));
    struct Case {
        const char* name;
        int32_t groupLevel;
        bool visible;
        bool current;
        bool full;
    };
    const Case cases[] = {{"below", level + 1, true, false, true},
                          {"current", level, false, true, false},
                          {"above", level - 1, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        groupLevel = c.groupLevel;
        int owner = 0;
        LevelMarkerCard card(&owner, row, c.visible);
        MovieClip* clip = contentOf(card);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(card.rowLevel(), level);
        EXPECT_EQ(card.isCurrent(), c.current);
        for (const char* name : lc::kLevelSegments) {
            MovieClip* segment = clip->findMovieClip(name);
            ASSERT_NE(segment, nullptr);
            EXPECT_EQ(segment->isVisible(), c.visible) << name;
            EXPECT_EQ(segment->getCurrentFrame(), c.full ? segment->getFrameCount() - 1 : 0) << name;
        }
        MovieClip* marker = clip->findMovieClip(lc::kLevelMarker);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->getCurrentFrame(),
                  marker->getFrameIndexByLabel(c.current ? lc::kLevelCurrentLabel : lc::kLevelOtherLabel));
        EXPECT_EQ(textOf(marker, lc::kLevelMarkerText), c.current ? "You are here" : "");
        EXPECT_EQ(textOf(marker->findMovieClip(lc::kLevelBadge), lc::kLevelBadgeText), std::to_string(level));
        EXPECT_FLOAT_EQ(card.markerX(), marker->getX());
        EXPECT_FLOAT_EQ(card.markerY(), marker->getY());
        DisplayObject* end = clip->getChildByName(lc::kLevelEndMarker);
        ASSERT_NE(end, nullptr);
        EXPECT_FLOAT_EQ(card.spacing(), end->getX() - marker->getX());
        EXPECT_FALSE(end->isVisible());
    }
}

class ClickCounter final : public TwoLayoutCardOwner, public IButtonListener {
public:
    void onCardClicked(TwoLayoutCard& card) override { order.push_back(&card == last ? "owner" : "other"); }
    void onButtonPressed(Button&) override { order.push_back("listener"); }
    TwoLayoutCard* last = nullptr;
    std::vector<std::string> order;
};

// Layouts 1 and 2 load their own exports, stopped and interactive; another layout is reported and loads
// none. A click tells the listener, then the owner list.
TEST_F(ListCardsTest, TheTwoLayoutCardLoadsItsLayoutAndTellsItsOwner) {
    struct Case {
        int32_t layout;
        const char* exportName; // null: no clip
    };
    const Case cases[] = {{1, lc::kLayoutExports[0]}, {2, lc::kLayoutExports[1]}, {3, nullptr}, {0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ClickCounter owner;
        std::unique_ptr<TwoLayoutCard> card;
        const int errors = test::errorsDuring([&] { card = std::make_unique<TwoLayoutCard>(&owner, c.layout); });
        EXPECT_EQ(errors, c.exportName != nullptr ? 0 : 1);
        EXPECT_EQ(card->hasClip(), c.exportName != nullptr);
        if (c.exportName != nullptr) {
            ASSERT_NE(contentOf(*card), nullptr);
            EXPECT_EQ(std::string(contentOf(*card)->getExportName().c_str()), c.exportName);
        }
        EXPECT_TRUE(card->isInteractive());
        owner.last = card.get();
        card->setListener(&owner);
        card->press();
        EXPECT_EQ(owner.order, (std::vector<std::string>{"listener", "owner"}));
    }
}

// The data pair button keeps both pointers and takes touches.
TEST_F(ListCardsTest, TheDataPairButtonCarriesItsTwoPointers) {
    int a = 0;
    int b = 0;
    DataPairButton button(&a, &b);
    EXPECT_EQ(button.first(), &a);
    EXPECT_EQ(button.second(), &b);
    EXPECT_TRUE(button.isInteractive());
}

// Built on a panel's clip, the link row's button is interactive and visible only when the row is enabled
// and shows its text; a press of it opens the selected row's address (none in the sample settings row, so
// nothing opens); another button opens nothing. The row's name is one text for every row.
TEST_F(ListCardsTest, TheLinkRowsButtonFollowsItsEnabledFlag) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        Panel panel(String(lc::kClipFile), String("link_row"));
        ASSERT_NE(panel.getClip(), nullptr);
        LinkRow row(enabled);
        row.build(panel, *panel.getClip());
        ASSERT_NE(row.button(), nullptr);
        EXPECT_EQ(row.button()->getListener(), &row);
        EXPECT_EQ(row.button()->isInteractive(), enabled);
        EXPECT_EQ(row.button()->isVisible(), enabled);
        EXPECT_EQ(textOf(row.button()->getOwnerClip(), lc::kLinkText), "More on the web");
        GameButton other;
        row.onPressed(other);
        row.button()->press();
        EXPECT_TRUE(opened.empty());
    }
    EXPECT_EQ(&LinkRow::getName(), &LinkRow::getName());
    EXPECT_EQ(std::string(LinkRow::getName().c_str()), lc::kLinkRowName);
}

// The shop holds the link row as one of its rows: built and pressed through the row interface, with no
// selection and no items, an update and a show that change nothing, and the row's own name.
TEST_F(ListCardsTest, TheShopReachesTheLinkRowThroughItsRowInterface) {
    Panel panel(String(lc::kClipFile), String("link_row"));
    ASSERT_NE(panel.getClip(), nullptr);
    LinkRow link(true);
    ShopRow& row = link;
    row.build(panel, *panel.getClip());
    ASSERT_NE(link.button(), nullptr);
    EXPECT_EQ(row.selectedIndex(), -1);
    EXPECT_EQ(row.itemCount(), 0);
    row.update(0.5f);
    row.onShown();
    EXPECT_TRUE(link.button()->isVisible());
    EXPECT_TRUE(link.button()->isInteractive());
    EXPECT_EQ(&row.name(), &LinkRow::getName());
    row.onPressed(*link.button());
    EXPECT_TRUE(opened.empty()); // the sample settings row holds no address
    std::unique_ptr<ShopRow> owned = std::make_unique<LinkRow>(false);
    owned.reset(); // deleted through the interface
}

// Selecting a tab by key, by a press and again after a refresh: the selection child of the chosen tab at
// frame 1, the others at frame 0; an unknown key keeps the selected index.
TEST_F(ListCardsTest, TheTabStripSelectsOneTab) {
    TabStrip strip({String("a"), String("b"), String("c")});
    ASSERT_EQ(strip.tabs().count(), 3);
    auto frames = [&strip] {
        std::vector<int> shown;
        for (const TabStrip::Tab& tab : strip.tabs()) {
            MovieClip* selection = tab.button->getOwnerClip()->findMovieClip(lc::kTabSelection);
            shown.push_back(selection != nullptr ? selection->getCurrentFrame() : -1);
        }
        return shown;
    };
    EXPECT_EQ(strip.selectedIndex(), 0);
    EXPECT_EQ(frames(), (std::vector<int>{1, 0, 0}));
    strip.selectTab(String("c"));
    EXPECT_EQ(strip.selectedIndex(), 2);
    EXPECT_EQ(frames(), (std::vector<int>{0, 0, 1}));
    strip.tabs()[1].button->press();
    EXPECT_EQ(strip.selectedIndex(), 1);
    EXPECT_EQ(frames(), (std::vector<int>{0, 1, 0}));
    strip.selectTab(String("none"));
    EXPECT_EQ(strip.selectedIndex(), 1);
    EXPECT_EQ(frames(), (std::vector<int>{0, 0, 0}));
    strip.refresh();
    EXPECT_EQ(frames(), (std::vector<int>{0, 1, 0}));
    EXPECT_LT(strip.tabs()[0].button->getX(), strip.tabs()[1].button->getX());
}

} // namespace list_cards_test
} // namespace
} // namespace ql
