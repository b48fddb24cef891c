// The popup of the group's levels (kind 135): opened by kind from the sample clips, its cards of table 64,
// the group's current level, the server's values per row (22196) and its buttons.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HomePressFixture.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "app/GroupEntryLists.h"
#include "app/GroupState.h"
#include "data/rows/Table64Data.h"
#include "net/CatalogueMessage.h"
#include "screens/ScreenPopups.h"
#include "screens/cards/RowValuesPopup.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace rv = row_values;

// A 22196 as the connection hands it over: encoded, then decoded from its bytes.
MessagePtr rowValuesList(std::initializer_list<std::pair<int32_t, int32_t>> keyed) {
    auto built = makeCatalogueMessage(group_entries::kRowValuesType);
    built->fields().at("entries").present = true;
    for (const auto& [key, value] : keyed) {
        FieldRecord& entry = built->fields().append("entries");
        entry.setNumber("key", key);
        entry.setNumber("value", value);
    }
    built->encode();
    auto received = makeCatalogueMessage(group_entries::kRowValuesType);
    received->setBody(built->stream().getData(), built->stream().getLength());
    EXPECT_TRUE(received->decode());
    return MessagePtr(received.release());
}

std::string textOf(MovieClip* clip, const char* name) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

class RowValuesPopupTest : public HomePressFixture {
protected:
    void SetUp() override {
        HomePressFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        registerScreensLibraryKinds();
        GroupEntryLists::instance().reset();
        texts = std::make_unique<test::MemoryTexts>(); // after the game's start, which installs its own
        for (const auto& [key, text] : {std::pair{"TID_ROW_VALUES_TITLE", "Levels"},
                                        std::pair{"TID_ROW_VALUES_SUBTITLE", "Yours"},
                                        std::pair{"TID_ROW_VALUES_CURRENT", "Now"},
                                        std::pair{"TID_ROW_VALUES_CLOSE", "Close"},
                                        std::pair{"TID_TIER_1", "Bronze"}, std::pair{"TID_TIER_2", "Silver"}}) {
            texts->texts.emplace(key, String(text));
        }
    }
    void TearDown() override {
        texts.reset();
        GroupEntryLists::instance().reset();
        GroupState::deleteInstance();
        HomePressFixture::TearDown();
    }
    static void setGroupLevel(int32_t value) {
        auto record = std::make_unique<GroupRecord>();
        record->entryValue = value;
        GroupState::getInstance().setRecord(std::move(record));
    }
    // The popup of kind 135 as the registry makes it, shown on the manager.
    RowValuesPopup* openByKind() {
        std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(RowValuesPopup::kKind);
        auto* popup = queryPopupInterface<RowValuesPopup>(made.get());
        EXPECT_NE(popup, nullptr);
        EXPECT_TRUE(popups->showPopup(std::move(made), true, true, false));
        return popup;
    }
    static std::vector<bool> connectorsShown(const Table64Card& card) {
        std::vector<bool> out;
        for (const char* name : rv::kConnectors) {
            MovieClip* connector = card.getDisplayClip()->findMovieClip(name);
            out.push_back(connector != nullptr && connector->isVisible());
        }
        return out;
    }

    std::unique_ptr<test::MemoryTexts> texts;
};

// Made by kind from the sample clip: its texts, one card per row of table 64 in table order laid out one
// step apart from half the strip's width at the cards' y, the connectors on every card but the last; no
// group level (no group record) marks no card, and the strip stays at its start.
TEST_F(RowValuesPopupTest, OpenedByKindItShowsOneCardPerRowOnTheStrip) {
    RowValuesPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    MovieClip* clip = popup->getClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(textOf(clip, rv::kTitleField), "Levels");
    EXPECT_EQ(textOf(clip, rv::kSubtitleField), "Yours");
    ASSERT_NE(popup->closeButton(), nullptr);
    EXPECT_EQ(textOf(popup->closeButton()->getDisplayClip(), "label"), "Close");
    ASSERT_NE(popup->strip(), nullptr);
    EXPECT_FALSE(popup->strip()->getScrollY());
    EXPECT_TRUE(popup->strip()->getScrollX());
    // The cards' marker (y -20) above the placeholder (y -100), both hidden or replaced.
    EXPECT_FLOAT_EQ(popup->cardsY(), 80.0f);
    EXPECT_FALSE(clip->findMovieClip(rv::kStripPart)->getChildByName(rv::kCardsMarker)->isVisible());
    EXPECT_FALSE(clip->findMovieClip(rv::kStripPart)->getChildByName(rv::kSpareMarker)->isVisible());

    const auto& cards = popup->cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]->row().getName(), String("tier_1"));
    EXPECT_EQ(cards[1]->row().getName(), String("tier_2"));
    EXPECT_FLOAT_EQ(cards[0]->step(), 160.0f);
    EXPECT_FLOAT_EQ(cards[0]->getX(), 400.0f - 20.0f); // half the 800-wide strip, less the marker's x
    EXPECT_FLOAT_EQ(cards[1]->getX(), 400.0f - 20.0f + 160.0f);
    EXPECT_FLOAT_EQ(cards[1]->getY(), 80.0f);
    EXPECT_EQ(connectorsShown(*cards[0]), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(connectorsShown(*cards[1]), (std::vector<bool>{false, false, false, false}));
    for (const auto& card : cards) {
        EXPECT_FALSE(card->isCurrent());
        EXPECT_EQ(card->value(), RowValuesPopup::kNoValue);
        MovieClip* marker = card->getDisplayClip()->findMovieClip(rv::kMarker);
        EXPECT_EQ(textOf(marker, rv::kValueText), "");
        EXPECT_EQ(textOf(marker, rv::kMarkerText), "");
    }
    EXPECT_EQ(textOf(cards[1]->getDisplayClip()->findMovieClip(rv::kMarker), rv::kMarkerName), "Silver");
    EXPECT_FLOAT_EQ(popup->strip()->getNegatedX(), 0.0f);
}

// The group's current level marks its row's card current (the marker at its current label with its text)
// and the rows below it passed (their connectors at the last frame); a level no row has marks none.
TEST_F(RowValuesPopupTest, TheGroupsLevelMarksItsCardCurrentAndTheLowerOnesPassed) {
    const struct {
        int32_t level;
        std::vector<bool> current;
        std::vector<bool> passed;
    } cases[] = {
        {2, {false, true}, {true, false}},
        {1, {true, false}, {false, false}},
        {9, {false, false}, {true, true}},
    };
    for (const auto& c : cases) {
        setGroupLevel(c.level);
        RowValuesPopup popup;
        ASSERT_EQ(popup.cards().size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const Table64Card& card = *popup.cards()[i];
            EXPECT_EQ(card.isCurrent(), c.current[i]) << "level " << c.level << " card " << i;
            EXPECT_EQ(card.isPassed(), c.passed[i]) << "level " << c.level << " card " << i;
            MovieClip* marker = card.getDisplayClip()->findMovieClip(rv::kMarker);
            EXPECT_EQ(marker->getCurrentFrame(), c.current[i] ? 1 : 0) << "level " << c.level << " card " << i;
            EXPECT_EQ(textOf(marker, rv::kMarkerText), c.current[i] ? "Now" : "");
            if (i == 0) { // the last card has its connectors hidden
                EXPECT_EQ(card.getDisplayClip()->findMovieClip(rv::kConnectors[0])->getCurrentFrame(),
                          c.passed[i] ? 1 : 0);
            }
        }
    }
}

// The strip opens centred on the current card's marker (the scroller's place is the view's centre), held
// at the content's edges: the first card's marker (x 400) is the centre of the unscrolled 800-wide strip,
// the last one's (x 560) the farthest the 960-wide content lets the centre go; no current card leaves it.
TEST_F(RowValuesPopupTest, TheStripOpensCentredOnTheCurrentCardsMarker) {
    const struct {
        int32_t level;
        float negatedX;
    } cases[] = {
        {1, 0.0f},
        {2, 160.0f},
        {9, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        setGroupLevel(c.level);
        RowValuesPopup popup;
        ASSERT_NE(popup.strip(), nullptr);
        EXPECT_FLOAT_EQ(popup.strip()->getContentWidth(), 960.0f);
        EXPECT_FLOAT_EQ(popup.strip()->getNegatedX(), c.negatedX);
        EXPECT_FLOAT_EQ(popup.strip()->getScroller().getX(), c.negatedX + 400.0f);
    }
}

// A 22196 reaches the open popup through the group entry lists: each card shows the value of the last
// entry of its row's key, nothing for a row the list does not name; a list while it closes changes nothing.
TEST_F(RowValuesPopupTest, TheServersListGivesEachCardTheLastValueOfItsKey) {
    RowValuesPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    MessagePtr list = rowValuesList({{2, 70}, {2, 71}, {9, 5}});
    EXPECT_EQ(GroupEntryLists::instance().handleMessage(list), 1);
    EXPECT_EQ(popup->values(), (std::vector<int32_t>{RowValuesPopup::kNoValue, 71}));
    EXPECT_EQ(textOf(popup->cards()[1]->getDisplayClip()->findMovieClip(rv::kMarker), rv::kValueText), "71");
    EXPECT_EQ(textOf(popup->cards()[0]->getDisplayClip()->findMovieClip(rv::kMarker), rv::kValueText), "");
    EXPECT_EQ(GroupEntryLists::instance().rowValuesReceived(), 1);

    popup->onButtonPressed(*popup->closeButton());
    EXPECT_TRUE(popup->isClosing() || popup->isClosed());
    MessagePtr later = rowValuesList({{1, 3}});
    EXPECT_EQ(GroupEntryLists::instance().handleMessage(later), 1);
    EXPECT_EQ(popup->values(), (std::vector<int32_t>{RowValuesPopup::kNoValue, 71}));
}

// Only the group's list of values per row is taken; a list without its entries leaves the cards.
TEST_F(RowValuesPopupTest, OtherMessagesAndAListWithoutEntriesLeaveTheCards) {
    RowValuesPopup popup;
    MessagePtr first = rowValuesList({{1, 4}});
    EXPECT_TRUE(popup.applyList(*first));
    auto other = makeCatalogueMessage(group_entries::kNamedRecordsType);
    EXPECT_FALSE(popup.takeServerMessage(*other));
    auto empty = makeCatalogueMessage(group_entries::kRowValuesType); // its list not present
    EXPECT_TRUE(popup.applyList(*empty));
    EXPECT_EQ(popup.values(), (std::vector<int32_t>{4, RowValuesPopup::kNoValue}));
}

// The close button closes; the unlabelled button closes through its own action; the opener shows a second
// one over an open one (forced).
TEST_F(RowValuesPopupTest, ItsButtonsCloseItAndTheOpenerForcesASecondOne) {
    RowValuesPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    Button* info = nullptr;
    for (const auto& action : popup->buttonActions()) {
        if (action->button != popup->closeButton()) {
            info = action->button;
        }
    }
    ASSERT_NE(info, nullptr);
    popup->onButtonPressed(*info);
    EXPECT_TRUE(popup->isClosing() || popup->isClosed());

    EXPECT_TRUE(openTable64Popup());
    EXPECT_TRUE(openTable64Popup());
    int open = 0;
    for (int i = 0; i < popups->getPopupCount(); ++i) {
        Popup* shown = popups->getPopupAt(i);
        open += shown != nullptr && shown->getKind() == RowValuesPopup::kKind && shown->isOpenOrIdle() ? 1 : 0;
    }
    EXPECT_EQ(open, 2);
}

// The back key finds the popup's close button through the popup manager's Popup& and closes it; the back
// button closes it also with the close button hidden.
TEST_F(RowValuesPopupTest, TheBackKeyAndTheBackButtonCloseIt) {
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "back key" : "back button");
        RowValuesPopup* popup = openByKind();
        ASSERT_NE(popup, nullptr);
        const Popup& shown = *popup;
        ASSERT_NE(shown.closeButton(), nullptr);
        EXPECT_EQ(textOf(shown.closeButton()->getDisplayClip(), "label"), "Close");
        if (byKey) {
            EXPECT_TRUE(game.onBackKey());
        } else {
            popup->closeButton()->setVisible(false);
            static_cast<Panel&>(*popup).onBackButton(*popup->closeButton());
        }
        EXPECT_TRUE(popup->isClosing() || popup->isClosed());
        popups->closeAll();
        popups->update(1.0f);
    }
}

} // namespace
} // namespace ql
