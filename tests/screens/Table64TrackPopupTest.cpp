// The cards of the group's levels (one per row of table 64) as the level track (kind 120) and the level
// strip (kind 135) lay them out: the track opened by kind from the sample clips, its strip and its glide to
// the group's card, the table-64 badge of a card, the scrolled area that covers the cards, a table of one
// row, the close button tapped on the stage, and a tap beside each popup.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HomePressFixture.h"
#include "MemoryTexts.h"
#include "PopupTestSupport.h"
#include "app/GroupState.h"
#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "data/rows/Table64Data.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/ScreenPopups.h"
#include "screens/cards/RowValuesPopup.h"
#include "screens/cards/Table64Card.h"
#include "screens/cards/Table64TrackPopup.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"
#include "ui/TransientPopup.h"

namespace ql {
namespace {

namespace rv = row_values;
namespace tt = table64_track;

std::string textOf(MovieClip* clip, const char* name) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

std::vector<bool> connectorsShown(const Table64Card& card) {
    std::vector<bool> out;
    for (const char* name : rv::kConnectors) {
        MovieClip* connector = card.getDisplayClip()->findMovieClip(name);
        out.push_back(connector != nullptr && connector->isVisible());
    }
    return out;
}

class Table64TrackPopupTest : public test::PopupStage<test::WithScreensKinds<HomePressFixture>> {
protected:
    void SetUp() override {
        PopupStage::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // After the game's start, which installs its own.
        texts = test::memoryTexts({{"TID_LEVEL_TRACK_TITLE", "Track"},
                                   {"TID_LEVEL_TRACK_SUBTITLE", "Road"},
                                   {"TID_LEVEL_TRACK_CLOSE", "Done"},
                                   {"TID_ROW_VALUES_CURRENT", "Now"},
                                   {"TID_TIER_1", "Bronze"},
                                   {"TID_TIER_2", "Silver"}});
    }
    void TearDown() override {
        texts.reset();
        GroupState::deleteInstance();
        PopupStage::TearDown();
    }
    static void setGroupLevel(int32_t value) {
        auto record = std::make_unique<GroupRecord>();
        record->entryValue = value;
        GroupState::getInstance().setRecord(std::move(record));
    }
    // Table 64 with `n` rows of keys 1 .. n (the first two the sample's); fewer rows than the sample's
    // leave table 64 the only table loaded.
    static void loadTable64Rows(int n) {
        if (n < DataTables::getTable(64)->rowCount()) {
            DataTables::unloadAll();
        }
        std::string text = "Name,Ordinal,Text1,Text2,Text3,HexValue,Text4,Text5,TextKey\n"
                           "String,Int,String,String,String,String,String,String,String\n";
        for (int key = 1; key <= n; ++key) {
            text += "tier_" + std::to_string(key) + "," + std::to_string(key) + ",tier_" + std::to_string(key) +
                    ",level_text,,10,,,TID_TIER_" + std::to_string(key) + "\n";
        }
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table64.csv")));
        DataTables::createTable(payload->section(), 64, payload);
        DataTables::resolveReferences();
        ASSERT_EQ(DataTables::getTable(64)->rowCount(), n);
    }
    // The popup of kind 120 as the registry makes it, shown on the manager.
    Table64TrackPopup* openByKind() {
        std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(Table64TrackPopup::kKind);
        auto* popup = queryPopupInterface<Table64TrackPopup>(made.get());
        EXPECT_NE(popup, nullptr);
        EXPECT_TRUE(popups->showPopup(std::move(made), true, true, false));
        return popup;
    }

    std::unique_ptr<test::MemoryTexts> texts;
};

// Made by kind from the sample clip: its texts, the first row's marker (y 60) and the second marker hidden,
// the row spacing from the placeholder (y -100); a strip that scrolls across only in the placeholder's
// place; one card per row of table 64 in table order from half the 800-wide strip on, one step apart, at
// the marker's y, the connectors on every card but the last; the scrolled area covers them from 0.
TEST_F(Table64TrackPopupTest, OpenedByKindItLaysOneCardPerRowAtTheFirstRowsMarker) {
    Table64TrackPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getKind(), 120);
    MovieClip* clip = popup->getClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(textOf(clip, tt::kTitleField), "Track");
    EXPECT_EQ(textOf(clip, tt::kSubtitleField), "Road");
    ASSERT_NE(popup->closeButton(), nullptr);
    EXPECT_EQ(textOf(popup->closeButton()->getDisplayClip(), "label"), "Done");
    MovieClip* part = clip->findMovieClip(tt::kListPart);
    ASSERT_NE(part, nullptr);
    EXPECT_FALSE(part->getChildByName(tt::kRowMarker)->isVisible());
    EXPECT_FALSE(part->getChildByName(tt::kSpareMarker)->isVisible());
    EXPECT_EQ(part->findTextField(tt::kPlaceholder), nullptr); // the strip took its place
    EXPECT_FLOAT_EQ(popup->rowY(), 60.0f);
    EXPECT_FLOAT_EQ(popup->rowSpacing(), 160.0f);

    ScrollView* strip = popup->strip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getParent(), part);
    EXPECT_FLOAT_EQ(strip->getX(), -400.0f);
    EXPECT_FLOAT_EQ(strip->getY(), -100.0f);
    EXPECT_FLOAT_EQ(strip->getViewWidth(), 800.0f);
    EXPECT_TRUE(strip->getScrollX());
    EXPECT_FALSE(strip->getScrollY());
    EXPECT_EQ(strip->getScrollerIntOption(), tt::kScrollerOption);
    EXPECT_EQ(strip->getExtraOption(), 1);
    EXPECT_TRUE(strip->countsLeadingOffset());

    const auto& cards = popup->cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]->row().getName(), String("tier_1"));
    EXPECT_EQ(cards[1]->row().getName(), String("tier_2"));
    EXPECT_EQ(&cards[0]->owner(), popup);
    EXPECT_FLOAT_EQ(cards[0]->step(), 160.0f);
    EXPECT_FLOAT_EQ(cards[0]->getX(), 400.0f - 20.0f);
    EXPECT_FLOAT_EQ(cards[1]->getX(), 400.0f - 20.0f + 160.0f);
    EXPECT_FLOAT_EQ(cards[1]->getY(), 60.0f);
    EXPECT_EQ(cards[1]->getParent(), &strip->content());
    EXPECT_EQ(connectorsShown(*cards[0]), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(connectorsShown(*cards[1]), (std::vector<bool>{false, false, false, false}));
    for (const auto& card : cards) {
        EXPECT_EQ(card->value(), rv::kNoValue);
        EXPECT_EQ(textOf(card->getDisplayClip()->findMovieClip(rv::kMarker), rv::kValueText), "");
    }
    EXPECT_FLOAT_EQ(strip->getContentRect().left, 0.0f);
    EXPECT_GE(strip->getContentRect().right, 400.0f + 160.0f);
}

// The card of the group's level is glided to over a second (eight rows, so that the strip has room to
// scroll): the strip moves towards it and has arrived once the second has passed; the first card stands in
// the strip's middle unscrolled, and with no card of that level the strip stays at its start.
TEST_F(Table64TrackPopupTest, TheStripGlidesToTheGroupsCardOverASecond) {
    loadTable64Rows(8);
    const struct {
        int32_t level;
        bool moves;
    } cases[] = {{6, true}, {1, false}, {9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        setGroupLevel(c.level);
        Table64TrackPopup popup;
        ScrollView* strip = popup.strip();
        ASSERT_NE(strip, nullptr);
        ASSERT_EQ(popup.cards().size(), 8u);
        EXPECT_GT(strip->getContentWidth(), 1500.0f);
        EXPECT_FLOAT_EQ(strip->getNegatedX(), 0.0f);
        EXPECT_EQ(strip->getScroller().isAnimating(), c.level == 6 || c.level == 1);
        popup.update(0.5f);
        const float halfway = strip->getNegatedX();
        for (int i = 0; i < 12; ++i) {
            popup.update(0.05f);
        }
        EXPECT_FALSE(strip->getScroller().isAnimating());
        if (c.moves) {
            // The glide eases: past half-way at half the time, and at the end within the scrolled area.
            // The sixth marker in the strip's middle (as the first stands unscrolled), held by the area's end.
            const float end = std::min(popup.cards()[5]->getX() + popup.cards()[5]->markerX() - 400.0f,
                                       strip->getContentWidth() - strip->getViewWidth());
            EXPECT_GT(halfway, 0.0f);
            EXPECT_LT(halfway, end);
            EXPECT_NEAR(strip->getNegatedX(), end, 1.0f);
        } else {
            EXPECT_FLOAT_EQ(strip->getNegatedX(), 0.0f);
        }
    }
}

// A card's badge is the table-64 row of its key: the icon stops at the row's label and shows the row's
// text in the field the row names; a key no row has (or a row without a label) hides it at frame 0.
TEST_F(Table64TrackPopupTest, TheBadgeShowsTheRowOfItsKey) {
    std::unique_ptr<MovieClip> card = createExportedClip(String(rv::kClipFile), rv::kCardExport);
    ASSERT_NE(card, nullptr);
    MovieClip* icon = card->findMovieClip(rv::kMarker)->findMovieClip(rv::kMarkerIcon);
    ASSERT_NE(icon, nullptr);
    const struct {
        int32_t key;
        bool shown;
        int frame;
        const char* text;
    } cases[] = {{2, true, 2, "Silver"}, {1, true, 1, "Bronze"}, {9, false, 0, "Bronze"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(showTable64Badge(*icon, c.key), c.shown);
        EXPECT_EQ(icon->isVisible(), c.shown);
        EXPECT_EQ(icon->getCurrentFrame(), c.frame);
        EXPECT_EQ(textOf(icon, "level_text"), c.text); // a missing row writes nothing
    }
    loadTable64Rows(3); // the third row's label is not in the icon clip
    EXPECT_FALSE(showTable64Badge(*icon, 3));
    EXPECT_FALSE(icon->isVisible());
    EXPECT_EQ(icon->getCurrentFrame(), 0);
    EXPECT_EQ(textOf(icon, "level_text"), "TID_TIER_3");
}

// With one row of table 64 the only card has no connectors and the scrolled area still reaches half the
// strip's width, in the track and in the level strip alike.
TEST_F(Table64TrackPopupTest, ATableOfOneRowGivesOneCardWithoutConnectors) {
    loadTable64Rows(1);
    Table64TrackPopup track;
    RowValuesPopup strip;
    for (const auto* cards : {&track.cards(), &strip.cards()}) {
        ASSERT_EQ(cards->size(), 1u);
        EXPECT_EQ(connectorsShown(*cards->front()), (std::vector<bool>{false, false, false, false}));
    }
    for (ScrollView* view : {track.strip(), strip.strip()}) {
        ASSERT_NE(view, nullptr);
        EXPECT_GE(view->getContentRect().right, view->getViewWidth() * 0.5f);
        EXPECT_LE(view->getContentRect().left, 0.0f);
    }
}

// The close button tapped on the stage closes the track; the opener shows a second one over an open one
// (forced).
TEST_F(Table64TrackPopupTest, TheCloseButtonClosesItAndTheOpenerForcesASecondOne) {
    Table64TrackPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    ASSERT_TRUE(popup->isOpenOrIdle());
    test::tapStageCentre(touches, *popup->closeButton());
    frame();
    EXPECT_TRUE(test::closingOrGone(*popups, popup));
    popups->closeAll();
    popups->update(1.0f);

    EXPECT_TRUE(showTable64TrackPopup());
    EXPECT_TRUE(showTable64TrackPopup());
    int open = 0;
    for (int i = 0; i < popups->getPopupCount(); ++i) {
        Popup* shown = popups->getPopupAt(i);
        open += shown != nullptr && shown->getKind() == Table64TrackPopup::kKind && shown->isOpenOrIdle() ? 1 : 0;
    }
    EXPECT_EQ(open, 2);
}

// A touch on the track first refreshes the top popup: the transient bubble shown over it starts closing.
TEST_F(Table64TrackPopupTest, ATouchRefreshesTheTopPopupFirst) {
    Table64TrackPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    TransientPopup* bubble = popups->showTransientPopup(std::make_unique<TransientPopup>(7, 1));
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->isClosing());
    popup->onTouchBegin(TouchEvent{});
    EXPECT_TRUE(bubble->isClosing());
}

// A tap beside the popup, on the backdrop, closes the track (kind 120) as it closes most popups, and the home
// keeps its group area under it; the strip (kind 135) stays open and hides the group area.
TEST_F(Table64TrackPopupTest, ATapOutsideClosesTheTrackButNotTheStrip) {
    const struct {
        int kind;
        bool closesAndShowsGroupArea;
    } cases[] = {{Table64TrackPopup::kKind, true}, {RowValuesPopup::kKind, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(c.kind);
        ASSERT_NE(made, nullptr);
        Popup* popup = made.get();
        ASSERT_TRUE(popups->showPopup(std::move(made), true, true, false));
        settle();
        ASSERT_TRUE(popup->isOpenOrIdle());
        EXPECT_EQ(popup->homeShowsGroupArea(), c.closesAndShowsGroupArea);
        const QuadRect box = popup->getStageBounds();
        ASSERT_GT(box.left, 4.0f); // the corner lies beside the popup
        test::tapStage(touches, 4.0f, 4.0f);
        frame();
        EXPECT_EQ(test::closingOrGone(*popups, popup), c.closesAndShowsGroupArea);
        popups->closeAll();
        popups->update(1.0f);
    }
}

} // namespace
} // namespace ql
