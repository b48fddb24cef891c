// The home's card and list pages: the season ranking page (its requests, and the answers that change it),
// the group page's opener, the table-14 picker and the selection grid over the languages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CurrentHome.h"
#include "LogCapture.h"
#include "TestPopupManager.h"
#include "TestSupport.h"
#include "GroupMembership.h"
#include "app/GroupState.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/SelectedGameData.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table01Data.h"
#include "data/rows/Table03Data.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeSettings.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "screens/cards/CardPageClips.h"
#include "screens/cards/GroupPage.h"
#include "screens/cards/PageServices.h"
#include "screens/cards/SeasonRankingPage.h"
#include "screens/cards/SelectionGridScreen.h"
#include "screens/cards/Table14PickerPage.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/ListLayout.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"

namespace ql::test {
namespace {

// A message the pages sent, by type and the fields the tests read.
struct Sent {
    int32_t type = 0;
    // Starts at -1 so that a message without the field differs from a numbered request, which
    // carries 0. The default of 0 in value gives no such sign.
    int64_t alternate = -1;
    int64_t kind = -1;
    int64_t value = 0;
    LongId id;
};

// Replaces the services the pages call with recorders: messages end up in sent and block requests
// in dataBlocks, so a test reads what a page asked for without a connection. A page sends its
// first request while it is being built, so a test fills settings before it makes the page.
class CardPagesTest : public ::testing::Test {
protected:
    // Runs before the first SetUp of the suite, so the classes are registered by the time the
    // sample content is asked for. SelectionGridTest inherits this pair and runs it for its own
    // suite.
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    void SetUp() override {
        ASSERT_TRUE(test::useSampleContent(14));
        // The stage and its width are in place before a page or grid is built. The grid test
        // counts on the 1024: its middle column must stand at 512.
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        popups = testPopupManager();
        PageServices& services = PageServices::instance();
        // The lambdas capture the fixture while PageServices is a singleton that outlives it, so
        // TearDown has to reset the services before the fixture is destroyed.
        services.send = [this](MessagePtr message) {
            Sent s;
            s.type = message->messageType();
            // A message of another class is still recorded, by its type alone.
            if (auto* catalogue = dynamic_cast<CatalogueMessage*>(message.get())) {
                const FieldRecord& f = catalogue->fields();
                // Field tables differ between messages, so presence is tested before reading. The
                // test on alternate also stands for kind and value, which are read without one of
                // their own.
                if (f.indexOf("alternate") >= 0) {
                    s.alternate = f.number("alternate");
                    s.kind = f.number("kind");
                    s.value = f.number("value");
                }
                if (f.indexOf("playerId") >= 0) {
                    s.id = f.at("playerId").id;
                }
            }
            sent.push_back(s);
            return true;
        };
        services.requestDataBlock = [this](int32_t id, bool force) {
            // The sign records the force flag: block 2 asked for normally is stored as 2, a forced
            // one as -2. An expected {2, 3} therefore also states that neither request was forced.
            dataBlocks.push_back(force ? -id : id);
            return true;
        };
        services.linkedContext = [this]() -> const HomeSettings* { return &settings; };
    }
    void TearDown() override {
        PageServices::reset();
        GroupState::deleteInstance();
        setSelectedGameData(nullptr);
        // The popups are destroyed while the stage is still the main one; the global pointer is
        // then cleared before the stage member dies with the fixture.
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    // A ranking answer (24403) of kind 3.
    static std::unique_ptr<CatalogueMessage, MessageDeleter> answer(int32_t kind, int32_t season, LongId group,
                                                                    int32_t ownPosition, int32_t number = 0,
                                                                    const char* name = "") {
        auto m = makeCatalogueMessage(SeasonRankingPage::kAnswerType);
        FieldRecord& f = m->fields();
        // The season travels in the field called count and the own position in ownRank, so these
        // names must not be read literally when a case is added.
        f.setNumber("listKind", kind);
        f.setNumber("count", season);
        // The group id decides the scope: an empty LongId makes a numbered answer, while LongId(1,
        // 1) makes a named one even when the title is empty.
        f.setNumber("idHigh", group.high);
        f.setNumber("idLow", group.low);
        f.setNumber("ownRank", ownPosition);
        f.setNumber("ownScore", number);
        // The text is written straight into the field, so its presence flag has to be set by hand
        // beside it.
        f.at("title").present = true;
        f.at("title").text = String(name);
        return m;
    }
    int settle(PagedPopup& popup) {
        int frames = 0;
        // At 0.05 s a frame the limit is 10 simulated seconds, so a transition that does not end
        // cannot hang the test. A result of 200 means the limit was reached.
        while (popup.inTransition() && frames < 200) {
            popups->update(0.05f);
            ++frames;
        }
        return frames;
    }

    Stage stage;
    PopupManager* popups = nullptr;
    HomeSettings settings;
    std::vector<Sent> sent;
    std::vector<int32_t> dataBlocks;
};

TEST_F(CardPagesTest, TheSeasonPageAsksForTheLatestSeasonOfTheNumberedScopeAndItsDataBlocks) {
    // The seasons are added as 4, 6, 5, so the expected 6 is neither the first nor the last one
    // added: the page has to look for the highest number.
    settings.addPair(4, 11);
    settings.addPair(6, 25);
    settings.addPair(5, 18);
    settings.addConfigValue(SeasonRankingPage::kScopeNumberConfig, 44);
    SeasonRankingPage page;
    EXPECT_EQ(page.getPageId(), 9);
    EXPECT_EQ(page.season(), 6);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 14403);
    // 0 asks for the numbered scope, 1 for the named one.
    EXPECT_EQ(sent[0].alternate, 0);
    EXPECT_EQ(sent[0].kind, 3);
    EXPECT_EQ(sent[0].value, 6);
    EXPECT_EQ(dataBlocks, (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(page.isWaitingForList());
    // The value comes from the second number of the latest season's pair: season 6 has 25, which
    // gives 2,500,000.
    EXPECT_EQ(page.getRankingValue(), 25 * 100000LL);
    EXPECT_TRUE(SeasonRankingPage::showsSelected(page.seasonButton()));
    EXPECT_FALSE(SeasonRankingPage::showsSelected(page.previousSeasonButton()));
    EXPECT_TRUE(SeasonRankingPage::showsSelected(page.numberedButton()));
    EXPECT_FALSE(SeasonRankingPage::showsSelected(page.namedButton()));
    ASSERT_NE(page.numberedButton(), nullptr);
    // Looks for the configured number alone, so the words around it in the label may change.
    EXPECT_NE(std::string(page.numberedButton()->getLastLabelText().c_str()).find("44"), std::string::npos);
    ASSERT_NE(page.listView(), nullptr) << "the list placeholder became a scroll view";
}

TEST_F(CardPagesTest, ButtonsOnlyAskTheAnswerChangesThePage) {
    settings.addPair(2, 7);
    SeasonRankingPage page;
    // Drops the request sent while the page was built, so the first press has to send one of its
    // own.
    sent.clear();
    const struct {
        GameButton* button;
        int64_t alternate;
        int64_t season;
    } presses[] = {{page.previousSeasonButton(), 0, 1}, {page.namedButton(), 1, 1}, {page.numberedButton(), 0, 1},
                   {page.seasonButton(), 0, 2}};
    for (const auto& p : presses) {
        ASSERT_NE(p.button, nullptr);
        // A season press selects the season at once: the named button pressed second already asks
        // for season 1. The scope, in contrast, stays numbered through all four presses.
        page.onButtonPressed(*p.button);
        ASSERT_FALSE(sent.empty());
        // Earlier requests stay in sent, but neighbouring cases differ in scope or season, so a
        // press that sent nothing would leave the previous request at the back and fail here.
        EXPECT_EQ(sent.back().alternate, p.alternate);
        EXPECT_EQ(sent.back().value, p.season);
        EXPECT_FALSE(page.isNamed()) << "the scope waits for the answer";
    }
    EXPECT_TRUE(page.isWaitingForList());
    // The named answer for the selected season: the scope follows the answer.
    auto named = answer(3, 2, LongId(8, 80), 5, 0, "Crows");
    EXPECT_EQ(page.handleMessage(*named), 0) << "the page never takes the message";
    EXPECT_TRUE(page.isNamed());
    EXPECT_TRUE(page.hasReceived());
    EXPECT_FALSE(page.isWaitingForList());
    ASSERT_NE(page.list(), nullptr);
    EXPECT_TRUE(SeasonRankingPage::showsSelected(page.namedButton()));
    EXPECT_FALSE(SeasonRankingPage::showsSelected(page.numberedButton()));
    EXPECT_NE(std::string(page.namedButton()->getLastLabelText().c_str()).find("Crows"), std::string::npos);
    // The answer carried own position 5 for the latest season, so it is the named scope that keeps
    // the position at -1.
    EXPECT_EQ(page.ownPosition(), -1) << "a named answer gives no own position";
}

// Which answers change what: only kind 3 counts; the own position comes from numbered answers of the
// latest season; the list only from answers of the selected season.
TEST_F(CardPagesTest, AnAnswerForAnotherSeasonOnlyGivesTheOwnPosition) {
    settings.addPair(3, 1);
    settings.addPair(2, 1);
    const struct {
        const char* what;
        int32_t kind;
        int32_t season;
        LongId group;
        int32_t ownPosition;
        bool built;
    } cases[] = {
        {"another kind", 4, 3, LongId(), -1, false},
        {"the latest season, numbered", 3, 3, LongId(), 12, false},
        {"the latest season, named", 3, 3, LongId(1, 1), -1, false},
        {"the selected season", 3, 2, LongId(), -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SeasonRankingPage page;
        // Selected season 2 and latest season 3 now differ, which separates the two rules: an
        // answer for 3 can give the position, an answer for 2 can give the list.
        page.onButtonPressed(*page.previousSeasonButton()); // season 2
        ASSERT_EQ(page.season(), 2);
        // Every case sends position 12, so an expected -1 means that the page ignored it.
        auto m = answer(c.kind, c.season, c.group, 12);
        page.handleMessage(*m);
        EXPECT_EQ(page.ownPosition(), c.ownPosition);
        EXPECT_EQ(!page.isWaitingForList(), c.built);
        EXPECT_EQ(page.hasReceived(), c.built);
    }
}

TEST_F(CardPagesTest, WithoutSeasonsThePreviousSeasonIsMinusTwo) {
    SeasonRankingPage page;
    EXPECT_EQ(SeasonRankingPage::latestSeason(), -1);
    EXPECT_EQ(page.getRankingValue(), 0);
    // One is subtracted from the latest season without a lower limit, so -1 becomes -2 and goes
    // out in the request like that.
    page.onButtonPressed(*page.previousSeasonButton());
    EXPECT_EQ(sent.back().value, -2);
    // Empties the function itself instead of letting it return null. Calling an empty
    // std::function throws, so latestSeason has to test it before the call.
    PageServices::instance().linkedContext = nullptr;
    EXPECT_EQ(SeasonRankingPage::latestSeason(), -1) << "no home";
}

TEST_F(CardPagesTest, TheRangeButtonHandsTheSeasonValueAndThePositionToTheRangeTable) {
    settings.addPair(1, 30);
    std::vector<std::pair<int32_t, int32_t>> opened;
    // The opener is shared by all season pages and captures a local vector by reference, so it has
    // to be cleared before the test returns.
    SeasonRankingPage::rangeTableOpener() = [&](int32_t value, int32_t position) { opened.emplace_back(value, position); };
    SeasonRankingPage page;
    auto m = answer(3, 1, LongId(), 17);
    page.handleMessage(*m);
    page.onButtonPressed(*page.rangeButton());
    // With the opener cleared, the next press must do nothing; the single entry expected in opened
    // proves it.
    SeasonRankingPage::rangeTableOpener() = nullptr;
    page.onButtonPressed(*page.rangeButton());
    // The table gets 30 as the pair holds it, without the factor of 100000 that getRankingValue
    // applies.
    EXPECT_EQ(opened, (std::vector<std::pair<int32_t, int32_t>>{{30, 17}}));
}

TEST_F(CardPagesTest, ThePagedPopupOffersTheAnswerToTheSeasonPage) {
    settings.addPair(1, 1);
    PagedPopup* popup = openPagedPopup(createSeasonRankingPage());
    ASSERT_NE(popup, nullptr);
    settle(*popup);
    auto* page = dynamic_cast<SeasonRankingPage*>(popup->topPage());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(popup->titleField(), nullptr);
    EXPECT_FALSE(popup->titleField()->getText().isEmpty());
    auto m = answer(3, 1, LongId(), 4);
    // The page itself answers 0 to the same message; the 1 comes from the popup around it.
    EXPECT_EQ(popup->handleMessage(*m), 1) << "offered, not taken";
    EXPECT_FALSE(page->isWaitingForList());
    for (int i = 0; i < 3; ++i) {
        popups->update(0.05f); // the page's frame runs the list
    }
}

TEST_F(CardPagesTest, TheRangeCheckOfTheHomeUpdate) {
    // Both ends belong to the range: 3 and 6 are inside, their neighbours 2 and 7 outside.
    const struct {
        int32_t value;
        bool outside;
    } cases[] = {{2, true}, {3, false}, {6, false}, {7, true}, {-1, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(isOutsideRange3To6(c.value), c.outside) << c.value;
    }
}

// ---- the group page

TEST_F(CardPagesTest, AGroupPageGoesOnTheOpenPagedPopupAndAsksForTheGroup) {
    // Makes (3, 33) the player's own group, which is what later sets the switch of the first page
    // apart from that of (4, 44).
    test::enterGroup(GroupState::getInstance(), LongId(3, 33));

    GroupPage* first = nullptr;
    const LongId ownId(3, 33);
    // The counter runs on across calls, so the check is on its growth: a null id gives one
    // warning, no request and no popup.
    const int warnings = getWarningCount();
    first = openGroupPage(nullptr);
    EXPECT_EQ(getWarningCount(), warnings + 1);
    EXPECT_EQ(first, nullptr);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(popups->getPopupCount(), 0);

    first = openGroupPage(&ownId);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ownGroupSwitch(), GroupPage::kOwnGroup);
    PagedPopup* popup = findPagedPopup();
    ASSERT_NE(popup, nullptr);
    // The first page change has to end here, because a page opened during a change is discarded
    // and the second one would be lost.
    settle(*popup);

    const LongId other(4, 44);
    GroupPage* second = openGroupPage(&other);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(findPagedPopup(), popup) << "the open popup takes the page";
    EXPECT_EQ(popup->pageCount(), 2);
    EXPECT_EQ(second->ownGroupSwitch(), GroupPage::kOtherGroup);
    EXPECT_EQ(second->groupId(), other);

    // During the page change a further page is discarded; the request still goes.
    EXPECT_EQ(openGroupPage(&other), nullptr);
    EXPECT_EQ(popup->pageCount(), 2);
    // The null id sent nothing, so three requests remain: the own group's, the other group's, and
    // the one whose page was discarded.
    ASSERT_EQ(sent.size(), 3u);
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].type, 14302);
        EXPECT_EQ(sent[i].id, i == 0 ? ownId : other);
    }
}

// ---- the table-14 picker

TEST_F(CardPagesTest, ThePickerShowsACardPerTable14RowAndPassesThePressedRowsName) {
    std::vector<std::string> picked;
    Table14PickerPage page(7, [&](const String& name) { picked.emplace_back(name.c_str()); });
    EXPECT_EQ(page.getPageId(), 10);
    EXPECT_EQ(page.value(), 7);
    const DataTable* table = DataTables::getTable(14);
    ASSERT_NE(table, nullptr);
    // The checks below read cards 0 and 1 and row 1, so at least two rows are needed.
    ASSERT_GT(table->rowCount(), 1);
    ASSERT_EQ(page.cards().size(), static_cast<size_t>(table->rowCount()));
    ASSERT_NE(page.list(), nullptr);
    EXPECT_EQ(page.list()->items().size(), page.cards().size());
    EXPECT_LT(page.cards()[0]->getY(), page.cards()[1]->getY()) << "one column, top to bottom";
    // Hidden by hand so that the next update has something to undo: the page's update shows the
    // list again.
    page.list()->view().setVisible(false);
    page.update(0.016f);
    EXPECT_TRUE(page.list()->view().isVisible());
    // Cards follow the table's row order, so pressing card 1 must hand over the name of row 1.
    page.cards()[1]->press();
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], std::string(DataTables::getRow(14, 1)->getNameText().c_str()));
}

// ---- the selection grid

class SelectionGridTest : public CardPagesTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns from that function alone, so the table is
        // asserted again here before its rows are read.
        CardPagesTest::SetUp();
        const DataTable* table = DataTables::getTable(1);
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < table->rowCount(); ++i) {
            auto* row = static_cast<Table01Data*>(DataTables::getRow(1, i));
            // The tests edit these shared rows in place, so the three fields they change are kept
            // with the row pointer for TearDown to write back.
            saved.push_back({row, row->enabled, row->flag1, row->int1});
            languages.push_back(row);
        }
    }
    void TearDown() override {
        for (const Saved& s : saved) {
            s.row->enabled = s.enabled;
            s.row->flag1 = s.hidden;
            s.row->int1 = s.order;
        }
        CardPagesTest::TearDown();
    }
    // The first n rows shown (enabled, not hidden), in table order; the others disabled.
    void showFirst(size_t n) {
        for (size_t i = 0; i < languages.size(); ++i) {
            languages[i]->enabled = i < n;
            languages[i]->flag1 = false;
            // An order value equal to the index makes the sorted grid keep the table order.
            languages[i]->int1 = static_cast<int32_t>(i);
        }
    }
    struct Saved {
        Table01Data* row;
        bool enabled;
        bool hidden;
        int32_t order;
    };
    std::vector<Saved> saved;
    std::vector<Table01Data*> languages;
};

// Three columns around the view's centre; a partly filled last row starts in the left column.
TEST(SelectionGridCells, SevenRowsMakeRowsOfThreeThreeAndOneWithTheLastOnTheLeft) {
    const float viewWidth = 1024.0f;
    const float top = 12.0f;
    const struct {
        float x, y;
    } expected[] = {{412, 42}, {512, 42}, {612, 42}, {412, 102}, {512, 102}, {612, 102}, {412, 162}};
    for (int i = 0; i < 7; ++i) {
        // The column is i % 3 and the row i / 3; x is 512 + (column - 1) * 100 and y is 12 + row *
        // 60 + 30. Cell 5 is column 2 of row 1, at (612, 102); cell 6 starts row 2 at (412, 162).
        const auto [x, y] = SelectionGridScreen::cellCentre(i, 100.0f, 60.0f, viewWidth, top);
        EXPECT_FLOAT_EQ(x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(y, expected[i].y) << i;
    }
}

TEST_F(SelectionGridTest, TheLanguagesFillARowAndTheCurrentOneIsMarked) {
    showFirst(3);
    // Set before the grid is built, because the constructor picks the marked button. Row 1 of
    // three lands in the middle column.
    setSelectedGameData(languages[1]);
    SelectionGridScreen grid;
    ASSERT_EQ(grid.rowButtons().size(), 3u);
    ASSERT_NE(grid.gridView(), nullptr);
    EXPECT_EQ(grid.gridView()->getScrollerIntOption(), 4);
    EXPECT_FALSE(grid.gridView()->getScrollX());
    EXPECT_TRUE(grid.gridView()->getScrollY());
    EXPECT_FLOAT_EQ(grid.gridView()->getClipRect().right - grid.gridView()->getClipRect().left, 1024.0f)
        << "as wide as the usable screen";
    const auto& b = grid.rowButtons();
    for (size_t i = 0; i < b.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(grid.rows()[i], languages[i]);
        EXPECT_FLOAT_EQ(b[i]->getY(), b[0]->getY());
        EXPECT_GE(b[i]->getY(), grid.getListTopOffset());
    }
    EXPECT_FLOAT_EQ(b[1]->getX(), 512.0f) << "the middle column is centred";
    EXPECT_GT(b[2]->getX(), b[1]->getX());
    EXPECT_LT(b[0]->getX(), b[1]->getX());
    // The current row: untouchable, at frame 0 with its marker; the others at frame 1 without it.
    EXPECT_EQ(grid.currentButton(), b[1].get());
    EXPECT_FALSE(b[1]->isInteractive());
    ASSERT_NE(b[1]->getOwnerClip(), nullptr);
    EXPECT_EQ(b[1]->getOwnerClip()->getCurrentFrame(), 0);
    EXPECT_TRUE(b[1]->getOwnerClip()->getChildByName(selection_grid::kCurrentMarker)->isVisible());
    EXPECT_EQ(b[0]->getOwnerClip()->getCurrentFrame(), 1);
    EXPECT_FALSE(b[0]->getOwnerClip()->getChildByName(selection_grid::kCurrentMarker)->isVisible());
    // The scrolled area ends the list top offset below the last row.
    EXPECT_FLOAT_EQ(grid.gridView()->getContentRect().bottom,
                    b[0]->getY() + b[0]->getHeight() * 0.5f + grid.getListTopOffset());
}

TEST_F(SelectionGridTest, AHiddenOrDisabledCurrentRowMarksNoButtonAndPressesPassTheRowOn) {
    // One loop value serves both cases: true is written to flag1 and hides the row, false is
    // written to enabled and disables it. showFirst resets both fields first, so the second round
    // does not start with a hidden row.
    for (bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "disabled");
        showFirst(3);
        (hidden ? languages[1]->flag1 : languages[1]->enabled) = hidden;
        setSelectedGameData(languages[1]);
        std::vector<const GameData*> picked;
        SelectionGridScreen grid([&](const GameData& row) { picked.push_back(&row); });
        ASSERT_EQ(grid.rowButtons().size(), 2u);
        EXPECT_EQ(grid.currentButton(), nullptr);
        for (const auto& button : grid.rowButtons()) {
            EXPECT_TRUE(button->isInteractive());
        }
        // Row 1 has no button, so button 1 belongs to row 2. The callback's reference is compared
        // by address: it must be the table's own row.
        grid.rowButtons()[1]->press();
        EXPECT_EQ(picked, std::vector<const GameData*>{languages[2]});
    }
}

// Table 9's switch scrolls the grid to the current row over its duration; without a current row, or with
// the switch off, the grid stays.
TEST_F(SelectionGridTest, TheGridScrollsToTheCurrentRowWhenTheSettingsSaySo) {
    Table03Data* scrolls = DataTable09::getRegistered() != nullptr
                               ? DataTable09::getRegistered()->findSetting(String(SelectionGridScreen::kScrollToCurrentSetting), false)
                               : nullptr;
    ASSERT_NE(scrolls, nullptr) << "the sample settings";
    // This local hides the fixture's vector of the same name. The fixture restores the language
    // rows but not this switch, so the test writes it back itself after the loop.
    const bool saved = scrolls->boolValue;
    const struct {
        bool on;
        bool current;
        bool scrolls;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << c.current);
        showFirst(3);
        scrolls->boolValue = c.on;
        setSelectedGameData(c.current ? languages[1] : nullptr);
        SelectionGridScreen grid;
        ASSERT_NE(grid.gridView(), nullptr);
        // Read without running a frame, so the scroll must already have been started by the
        // constructor.
        EXPECT_EQ(grid.gridView()->getScroller().isAnimating(), c.scrolls);
    }
    scrolls->boolValue = saved;
}

TEST_F(SelectionGridTest, TheRowOrderValueSortsTheGrid) {
    showFirst(3);
    // The order values become 9, 1 and -1, so the sorted grid is the reverse of the table order
    // and an unsorted one would fail. A negative value simply sorts first.
    languages[0]->int1 = 9;
    languages[2]->int1 = -1;
    SelectionGridScreen grid;
    EXPECT_EQ(grid.rows(), (std::vector<const GameData*>{languages[2], languages[1], languages[0]}));
}

} // namespace
} // namespace ql::test
