// The collection screen over a ready home: which cells each tab offers and in what order, the clips and
// texts they show, where they stand in the view, and the home command a press queues.
#include "screens/CollectionScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CurrentHome.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "ReadyHome.h"
#include "SampleGameTest.h"
#include "app/ScreenCommands.h"
#include "home/HomeCommands.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table23Data.h"
#include "files/VirtualFileSystem.h"
#include "home/FieldCommand.h"
#include "home/HomeCommands.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {
namespace {

using test::ReadyHome;

constexpr const char kRowClipFile[] = "ui/main.qc";

const GameData* named(int table, const char* name) { return DataTables::findInTable(String(name), table, nullptr); }

std::string rowName(const GameData* row) { return row != nullptr ? row->getName().c_str() : "-"; }

class CollectionScreenTest : public test::SampleGameTest {
protected:
    void SetUp() override {
        startSampleGame(28, kRowClipFile,
                        {{"TID_COLLECTION_NONE", "None"},
                         {"TID_TITLE_RED", "Red badge"},
                         {"TID_TITLE_GREY", "Grey badge"},
                         {"TID_COLLECTION_TAB_STYLE", "Style"}});
        PopupManager::createInstance();
    }
    void TearDown() override {
        PopupManager::destroyInstance();
        SampleGameTest::TearDown();
    }
    // A home whose player holds the archer and whose settings hold the listed rows of table 76.
    static std::unique_ptr<ReadyHome> makeHome(std::vector<const char*> heldTitles) {
        auto home = std::make_unique<ReadyHome>([heldTitles](HomeSettings& settings, HomeModel&) {
            for (const char* title : heldTitles) {
                settings.heldRows.push_back(named(76, title));
            }
        });
        auto& player = const_cast<PlayerState&>(*home->mode->player());
        player.setListValue(0, findBaseTable23Row(named(16, "archer")), 1, 0);
        return home;
    }
    static std::vector<std::string> cellRows(const CollectionScreen& screen) {
        std::vector<std::string> rows;
        for (int i = 0; i < screen.cellCount(); ++i) {
            rows.push_back(screen.cell(i) != nullptr ? rowName(screen.cell(i)->row()) : "(empty entry)");
        }
        return rows;
    }
    static const SetRowChoiceCommand* lastChoice(const ReadyHome& home) {
        const auto& pending = home.mode->logic().getCommandManager().getPending();
        return pending.empty() ? nullptr : dynamic_cast<const SetRowChoiceCommand*>(pending.back().get());
    }
};

// Each tab lists its table's rows after the empty choice ("-"), leaving out what the home does not offer:
// order_knight (its character is neither released nor held, and it asks for a track the home lacks), the
// titles the settings do not hold. Style cells put the empty choice after the rows (the variant order).
TEST_F(CollectionScreenTest, EachTabOffersTheRowsTheHomeAllowsInItsOrder) {
    auto home = makeHome({"badge_grey"});
    const struct {
        int tab;
        std::vector<std::string> rows;
        bool entryFlag;
    } cases[] = {
        {0, {"-", "order_archer"}, false},
        {1, {"-", "order_archer"}, true},
        {2, {"category_archer", "category_plain", "-"}, false},
        {3, {"-", "badge_grey"}, false},
    };
    CollectionScreen screen(named(16, "archer"), home->mode.get(), 400.0f, 300.0f);
    for (const auto& c : cases) {
        screen.selectTab(c.tab);
        EXPECT_EQ(cellRows(screen), c.rows) << "tab " << c.tab;
        EXPECT_EQ(screen.entryFlag(), c.entryFlag) << "tab " << c.tab;
        EXPECT_FALSE(screen.isEmptyListShown()) << "tab " << c.tab;
        for (int t = 0; t < CollectionScreen::kTabCount; ++t) {
            MovieClip* face = screen.tabButton(t)->getOwnerClip();
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->getCurrentFrame(), face->getFrameIndexByLabel(t == c.tab ? CollectionScreen::kSelectedLabel
                                                                                     : CollectionScreen::kUnselectedLabel))
                << "tab " << c.tab << " button " << t;
            EXPECT_FALSE(face->getChildByName(CollectionScreen::kMarkerName)->isVisible());
        }
        // Every cell stands in the view's content, the previous tab's cells are gone.
        EXPECT_EQ(screen.view()->content().getNumChildren(), screen.cellCount()) << "tab " << c.tab;
    }
    EXPECT_EQ(std::string(screen.selectedText().c_str()), "None") << "the archer has no title chosen";
    const TextField* label = screen.tabButton(2)->getOwnerClip()->findTextField(GameButton::kLabelName);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->getText().c_str()), "Style");
}

// What a cell shows: the row's clip in its slot (tabs 0 and 1), twice (tab 2), or its name and number
// (tab 3); the empty choice shows none of them, or "None".
TEST_F(CollectionScreenTest, CellsShowTheRowsClipOrName) {
    auto home = makeHome({"badge_red", "badge_grey"});
    CollectionScreen screen(named(16, "archer"), home->mode.get(), 400.0f, 300.0f);
    screen.selectTab(0);
    ASSERT_EQ(screen.cellCount(), 2);
    EXPECT_EQ(screen.cell(0)->getOwnerClip()->findMovieClip(CollectionScreen::kSlotName), nullptr);
    EXPECT_NE(screen.cell(1)->getOwnerClip()->findMovieClip(CollectionScreen::kSlotName), nullptr);
    EXPECT_FALSE(screen.cell(1)->getOwnerClip()->getChildByName(CollectionScreen::kMarkerName)->isVisible());
    EXPECT_FLOAT_EQ(screen.cellWidth(), 100.0f);
    EXPECT_FLOAT_EQ(screen.cellHeight(), 80.0f);

    screen.selectTab(2);
    ASSERT_EQ(screen.cellCount(), 3);
    for (const char* slot : CollectionScreen::kPairSlotNames) {
        EXPECT_NE(screen.cell(0)->getOwnerClip()->findMovieClip(slot), nullptr) << slot;
        EXPECT_EQ(screen.cell(2)->getOwnerClip()->findMovieClip(slot), nullptr) << slot;
    }

    screen.selectTab(3);
    const std::vector<std::string> names = {"None", "Red badge #1", "Grey badge #2"};
    ASSERT_EQ(screen.cellCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const TextField* field = screen.cell(i)->getOwnerClip()->findTextField(CollectionScreen::kNameField);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(std::string(field->getText().c_str()), names[static_cast<size_t>(i)]);
    }
}

// The selected-item view: the subject's model in its appearance over the view part's placeholder, and the
// current choice of the tab in the selection clip (at scale 1, playing) with the row's own clip in it.
TEST_F(CollectionScreenTest, TheSelectedItemViewShowsTheSubjectAndTheChosenRowsClip) {
    auto home = makeHome({"badge_grey"});
    const GameData* archer = named(16, "archer");
    CollectionScreen screen(archer, home->mode.get(), 400.0f, 300.0f);
    SelectedItemView* view = screen.selectedItemView();
    ASSERT_NE(view, nullptr);
    screen.selectTab(0);
    ASSERT_NE(view->selectionClip(), nullptr);
    EXPECT_EQ(view->rowClip(), nullptr) << "nothing chosen yet";
    EXPECT_FLOAT_EQ(view->selectionClip()->getScaleX(), 1.0f);
    EXPECT_EQ(view->selectionClip()->getPlayState(), MovieClip::kPlaying);
    ASSERT_NE(view->modelView(), nullptr) << "the archer's appearance";

    const GameData* order = named(28, "order_archer");
    ASSERT_NE(order, nullptr);
    home->mode->logic().getHomeContext()->setSlotAssignment(archer, order, 0);
    screen.selectTab(0);
    ASSERT_NE(view->rowClip(), nullptr);
    EXPECT_EQ(view->rowClip()->getParent(), view->selectionClip());
    EXPECT_EQ(std::string(screen.selectedText().c_str()), rowName(order)) << "the name stays beside the view";
    screen.selectTab(3); // no title chosen, and titles have no clip of their own
    EXPECT_EQ(view->rowClip(), nullptr);
    EXPECT_NE(view->selectionClip(), nullptr);

    // A subject that is not a character shows no model.
    CollectionScreen other(order, home->mode.get(), 400.0f, 300.0f);
    other.selectTab(0);
    ASSERT_NE(other.selectedItemView(), nullptr);
    EXPECT_EQ(other.selectedItemView()->modelView(), nullptr);
}

// Tab 3 with nothing but the empty choice keeps one empty entry and shows the empty-list notice; a tab
// the screen does not know is reported and has no cells.
TEST_F(CollectionScreenTest, AnEmptyTitleListAndAnUnknownTab) {
    auto home = makeHome({});
    CollectionScreen screen(named(16, "archer"), home->mode.get(), 400.0f, 300.0f);
    screen.selectTab(3);
    EXPECT_EQ(cellRows(screen), std::vector<std::string>{"(empty entry)"});
    EXPECT_TRUE(screen.isEmptyListShown());
    EXPECT_EQ(screen.view()->content().getNumChildren(), 0);

    EXPECT_EQ(test::errorsDuring([&screen] { screen.selectTab(7); }), 1);
    EXPECT_EQ(screen.cellCount(), 0);
    EXPECT_FALSE(screen.isEmptyListShown());
}

// Whole columns of cells across a vertical view, centred; whole rows down a horizontal one. A view
// narrower than a cell still gets one column.
TEST_F(CollectionScreenTest, CellsFillWholeColumnsCentredAcrossTheView) {
    auto home = makeHome({"badge_red", "badge_grey"});
    const struct {
        float width, height;
        bool horizontal;
        std::vector<std::pair<float, float>> places; // of the three style cells
        float contentWidth, contentHeight;
    } cases[] = {
        {350.0f, 300.0f, false, {{75, 40}, {175, 40}, {275, 40}}, 350, 80},
        {250.0f, 300.0f, false, {{75, 40}, {175, 40}, {75, 120}}, 250, 160},
        {60.0f, 300.0f, false, {{30, 40}, {30, 120}, {30, 200}}, 60, 240},
        {400.0f, 170.0f, true, {{50, 45}, {50, 125}, {150, 45}}, 200, 170},
    };
    for (const auto& c : cases) {
        CollectionScreen screen(named(16, "archer"), home->mode.get(), c.width, c.height, c.horizontal);
        screen.selectTab(2);
        ASSERT_EQ(screen.cellCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(screen.cell(i)->getX(), c.places[static_cast<size_t>(i)].first) << c.width << " cell " << i;
            EXPECT_FLOAT_EQ(screen.cell(i)->getY(), c.places[static_cast<size_t>(i)].second) << c.width << " cell " << i;
        }
        EXPECT_FLOAT_EQ(screen.view()->getContentWidth(), c.contentWidth) << c.width;
        EXPECT_FLOAT_EQ(screen.view()->getContentHeight(), c.contentHeight) << c.width;
    }
}

// A press queues the row-choice command for the subject with the tab's slot code (the empty choice
// removes the subject's choice of that slot) and closes the screen; only the first press counts, and the
// opener's callable runs once.
TEST_F(CollectionScreenTest, APressQueuesTheChoiceWithTheTabsModeAndCloses) {
    auto home = makeHome({"badge_grey"});
    const struct {
        int tab;
        int cell;
        const char* row; // null: the empty choice
        int mode;
    } cases[] = {
        {0, 1, "order_archer", 0}, {1, 1, "order_archer", 1}, {1, 0, nullptr, 1},
        {2, 0, "category_archer", 5}, {3, 1, "badge_grey", 10}, {3, 0, nullptr, 10},
    };
    for (const auto& c : cases) {
        CollectionScreen screen(named(16, "archer"), home->mode.get(), 400.0f, 300.0f);
        screen.selectTab(c.tab);
        ASSERT_GT(screen.cellCount(), c.cell);
        int chosen = 0;
        screen.setOnChosen([&chosen] { ++chosen; });
        const size_t before = home->mode->pendingCount();
        screen.cell(c.cell)->press();
        screen.cell(0)->press(); // a second press while closing chooses nothing more
        ASSERT_EQ(home->mode->pendingCount(), before + 1) << "tab " << c.tab;
        EXPECT_EQ(chosen, 1);
        const SetRowChoiceCommand* command = lastChoice(*home);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->getRow(0), named(16, "archer"));
        EXPECT_EQ(command->getRow(1), c.row != nullptr ? named(c.tab <= 1 ? 28 : c.tab == 2 ? 52 : 76, c.row) : nullptr);
        EXPECT_EQ(command->getBool(2), c.row == nullptr);
        EXPECT_EQ(command->getInt(3), c.mode);
        EXPECT_EQ(screen.modeValue(), c.mode);
        EXPECT_EQ(screen.pendingCount(), 1);
        EXPECT_TRUE(screen.isClosing() || screen.isClosed()) << "tab " << c.tab;
    }
}

// Without a home the choice goes nowhere: the screen says so in a red notice and still closes once.
TEST_F(CollectionScreenTest, AChoiceWithoutAHomeShowsTheRedNotice) {
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    CollectionScreen screen(named(16, "archer"), nullptr, 400.0f, 300.0f);
    screen.selectTab(0);
    ASSERT_EQ(screen.cellCount(), 1) << "only the empty choice without a home";
    const int before = popups->liveFloatingTexts();
    screen.cell(0)->press();
    EXPECT_EQ(popups->liveFloatingTexts(), before + 1);
    EXPECT_EQ(screen.pendingCount(), 0);
    EXPECT_TRUE(screen.choiceMade());
}

// The confirmation a screen's button runs queues its one command and closes the screen, also when there is
// nothing to queue.
TEST_F(CollectionScreenTest, AConfirmationQueuesItsCommandAndClosesTheScreenEvenWhenNothingIsQueued) {
    auto home = makeHome({});
    const bool withCommand[] = {true, false};
    for (const bool given : withCommand) {
        CollectionScreen screen(named(16, "archer"), home->mode.get(), 400.0f, 300.0f);
        const size_t before = home->mode->pendingCount();
        std::unique_ptr<Command> command;
        if (given) {
            command = std::make_unique<EmptyCommand>();
        }
        EXPECT_EQ(confirmHomeCommand(screen, std::move(command), home->mode.get()), given);
        EXPECT_EQ(home->mode->pendingCount(), before + (given ? 1u : 0u));
        EXPECT_TRUE(screen.isClosing() || screen.isClosed()) << given;
    }
}

} // namespace
} // namespace ql
