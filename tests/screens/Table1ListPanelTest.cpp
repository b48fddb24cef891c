// The table-1 list panel: its title and one row button per row of table 1, a row's tap opening the row's
// detail popup, its dialog buttons, and kind 16 shared with the page stack popup (each refuses the other,
// and the page stack is never the panel).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HomePressFixture.h"
#include "LogCapture.h"
#include "PopupTestSupport.h"
#include "core/LocalizedText.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/LanguageSelection.h"
#include "data/SelectedGameData.h"
#include "data/rows/Table01Data.h"
#include "app/GameInstance.h"
#include "screens/ScreenPopups.h"
#include "screens/cards/Table1ListPanel.h"
#include "ui/Button.h"
#include "ui/ConnectionPopup.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextEntryPages.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace tl = table1_list;

// The detail popup a row opens (kind 3), remembering its row.
class RowDetail final : public Popup {
public:
    QL_POPUP_CLASS(RowDetail, Popup, "test_row_detail")
    explicit RowDetail(const GameData& row) : Popup(3), row(&row) {}
    const GameData* row;
};

class Table1ListPanelTest : public test::PopupStage<test::WithScreensKinds<HomePressFixture>> {
protected:
    void SetUp() override {
        PopupStage::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Table1ListPanel::setRowDetailMaker([this](const GameData& row) {
            opened.push_back(&row);
            return std::unique_ptr<Popup>(std::make_unique<RowDetail>(row));
        });
    }
    void TearDown() override {
        Table1ListPanel::setRowDetailMaker(nullptr);
        PopupStage::TearDown();
    }
    Table1ListPanel& open() {
        Table1ListPanel* panel = openTable1ListPanel(popups);
        EXPECT_NE(panel, nullptr);
        settle();
        return *panel;
    }
    static bool closing(const Popup& popup) { return popup.isClosing() || popup.isClosed(); }
    RowDetail* openDetail() const { return popups->findOpenPopup<RowDetail>(3); }

    std::vector<const GameData*> opened;
};

// Made by name (the kind is shared): the title on the frame, a row button per row of table 1 in table order
// labelled with the row's text, the rows kept beside the buttons.
TEST_F(Table1ListPanelTest, TheListHasAButtonPerRowOfTableOne) {
    std::unique_ptr<Popup> made = PopupKindRegistry::instance().createByName(String("table1_list"));
    auto* panel = queryPopupInterface<Table1ListPanel>(made.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getKind(), 16);
    EXPECT_FALSE(panel->isUnframed());
    ASSERT_NE(panel->title(), nullptr);
    EXPECT_EQ(panel->title()->getText(), localized(String(tl::kTitleKey)));
    EXPECT_FLOAT_EQ(panel->titleY(), -210.0f);
    const DataTable* table = DataTables::getTable(1);
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->rowCount(), 1);
    ASSERT_EQ(static_cast<int>(panel->rowButtons().size()), table->rowCount());
    ASSERT_NE(panel->list(), nullptr);
    EXPECT_EQ(panel->list()->items().size(), panel->rowButtons().size());
    for (int i = 0; i < table->rowCount(); ++i) {
        const Button& button = *panel->rowButtons()[static_cast<size_t>(i)];
        EXPECT_EQ(panel->rowOf(button), table->rowAt(i)) << i;
        TextField* label = button.getDisplayClip()->findTextField(tl::kRowLabel);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), static_cast<const Table01Data*>(table->rowAt(i))->text1) << i;
    }
    EXPECT_NE(panel->firstDialogButton(), nullptr);
    EXPECT_NE(panel->thirdDialogButton(), nullptr);
}

// A tap on a row opens that row's detail popup over the panel, which stays; each row its own.
TEST_F(Table1ListPanelTest, ATapOnARowOpensItsDetailPopup) {
    Table1ListPanel& panel = open();
    ASSERT_GE(panel.rowButtons().size(), 2u);
    for (size_t i : {size_t{1}, size_t{0}}) {
        tap(*panel.rowButtons()[i]);
        ASSERT_EQ(opened.size(), i == 1 ? 1u : 2u);
        EXPECT_EQ(opened.back(), panel.rowOf(*panel.rowButtons()[i]));
        RowDetail* detail = openDetail();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->row, opened.back());
        EXPECT_FALSE(closing(panel));
        detail->close();
        for (int f = 0; f < 30; ++f) {
            frame();
        }
    }
}

// The first dialog button closes the panel; the third and a button of no list leave it open and open
// nothing.
TEST_F(Table1ListPanelTest, TheFirstDialogButtonClosesAndOtherButtonsDoNothing) {
    Table1ListPanel& panel = open();
    GameButton stray;
    panel.onButtonPressed(stray);
    EXPECT_FALSE(closing(panel));
    ASSERT_NE(panel.thirdDialogButton(), nullptr);
    panel.onButtonPressed(*panel.thirdDialogButton());
    EXPECT_FALSE(closing(panel));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(openDetail(), nullptr);
    ASSERT_NE(panel.firstDialogButton(), nullptr);
    tap(*panel.firstDialogButton());
    // Gone from the top (and maybe deleted by the frame), or still there closing.
    const Popup* top = popups->getTopPopup();
    EXPECT_TRUE(top != &panel || closing(panel));
}

// Without an installed detail popup a row's press opens nothing.
TEST_F(Table1ListPanelTest, WithoutADetailMakerARowOpensNothing) {
    Table1ListPanel::setRowDetailMaker(nullptr);
    Table1ListPanel& panel = open();
    panel.onButtonPressed(*panel.rowButtons()[0]);
    EXPECT_EQ(openDetail(), nullptr);
    EXPECT_FALSE(closing(panel));
}

// The client's start installs the row's detail: a row's press shows the language switch question (the
// system message panel, kind 3, in mode 20) forced, made from the row with its label in the message. Its
// first button hands the row to the language switch and closes; its second only closes. A row of another
// table makes none.
TEST_F(Table1ListPanelTest, TheInstalledDetailIsTheLanguageSwitchOfTheRow) {
    installScreenPopups();
    std::vector<const GameData*> switched;
    SystemMessageServices services = systemMessageServices();
    EXPECT_TRUE(services.switchToRow) << "the game's start installs the switch";
    services.switchToRow = [&switched](const GameData& row) { switched.push_back(&row); };
    const SystemMessageServices previous = setSystemMessageServices(services);
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirm" : "cancel");
        switched.clear();
        Table1ListPanel& panel = open();
        ASSERT_GT(panel.rowButtons().size(), 1u);
        const auto* row = static_cast<const Table01Data*>(panel.rowOf(*panel.rowButtons()[1]));
        ASSERT_NE(row, nullptr);
        ASSERT_FALSE(row->text1.isEmpty());
        tap(*panel.rowButtons()[1]);
        auto* detail = popups->findOpenPopup<ConnectionPopup>(ConnectionPopup::kKind);
        ASSERT_NE(detail, nullptr);
        EXPECT_TRUE(detail->isSystemMessage());
        EXPECT_EQ(detail->popupMode(), ConnectionPopup::kValueMode);
        EXPECT_EQ(detail->dataRow(), row);
        EXPECT_NE(std::string(detail->shownMessage().c_str()).find(row->text1.c_str()), std::string::npos);
        EXPECT_FALSE(closing(panel));
        for (int f = 0; f < 30; ++f) {
            frame();
        }
        Button* pressed = confirm ? detail->firstButton() : detail->secondButton();
        ASSERT_NE(pressed, nullptr);
        tap(*pressed);
        EXPECT_EQ(switched, confirm ? std::vector<const GameData*>{row} : std::vector<const GameData*>{});
        for (int f = 0; f < 30; ++f) {
            frame();
        }
        EXPECT_EQ(popups->findOpenPopup<ConnectionPopup>(ConnectionPopup::kKind), nullptr) << "the question closed";
        panel.close();
        for (int f = 0; f < 30; ++f) {
            frame();
        }
    }
    setSystemMessageServices(previous);
    const DataTable* other = DataTables::getTable(16);
    ASSERT_NE(other, nullptr);
    ASSERT_GT(other->rowCount(), 0);
    EXPECT_EQ(Table1ListPanel::rowDetailDialog(*other->rowAt(0)), nullptr);
}

// The switch stores the row's name as the language choice and restarts the game, reloading its data only
// for a row other than the selected game-data row.
TEST_F(Table1ListPanelTest, TheLanguageSwitchStoresTheRowAndRestartsReloadingForAnotherRow) {
    const DataTable* table = DataTables::getTable(1);
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->rowCount(), 1);
    const GameData* selected = table->rowAt(0);
    const GameData* previousSelection = getSelectedGameData();
    setSelectedGameData(selected);
    const String previousChoice = readLanguageSetting();
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const GameData* row = table->rowAt(i);
        game.setReloadDataOnRestart(false);
        switchLanguageToRow(*row);
        EXPECT_EQ(readLanguageSetting(), row->getName());
        EXPECT_TRUE(game.isRestartRequested());
        EXPECT_EQ(game.reloadsDataOnRestart(), row != selected);
    }
    game.setReloadDataOnRestart(false);
    storeLanguageSetting(previousChoice);
    setSelectedGameData(previousSelection);
}

// Kind 16 is the panel's and the page stack's: the registry lists both, the page stack finders never take
// the panel, and an open one of the two refuses the other.
TEST_F(Table1ListPanelTest, ThePanelAndThePageStackShareKind16AndRefuseEachOther) {
    const PopupKindRegistry& registry = PopupKindRegistry::instance();
    EXPECT_TRUE(registry.holdsClass<Table1ListPanel>(16));
    EXPECT_TRUE(registry.holdsClass<PageStackPopup>(16));
    EXPECT_TRUE(isSharedPopupClass(16, String("Table1ListPanel")));
    EXPECT_TRUE(isSharedPopupClass(16, String("PageStackPopup")));

    Table1ListPanel& panel = open();
    EXPECT_EQ(popups->findPopupByType(16), &panel);
    EXPECT_EQ(popups->findPopupKind16(), nullptr);
    EXPECT_EQ(findPageStackPopup(popups), nullptr);
    EXPECT_EQ(openPageStackPopup(popups, nullptr), nullptr);
    EXPECT_FALSE(closing(panel)) << "the page stack does not close the panel";
    EXPECT_EQ(openTable1ListPanel(popups), nullptr) << "one panel at a time";

    panel.close();
    settle();
    EXPECT_EQ(popups->findPopupByType(16), nullptr);
    PageStackPopup* stack = openPageStackPopup(popups, nullptr);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(popups->findPopupKind16(), stack);
    EXPECT_EQ(findPageStackPopup(popups), stack);
    EXPECT_EQ(openTable1ListPanel(popups), nullptr);
    EXPECT_EQ(popups->findOpenPopup<Table1ListPanel>(16), nullptr);
}

} // namespace
} // namespace ql
