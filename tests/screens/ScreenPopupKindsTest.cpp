/*
 * Checks which popup kinds the registry can make once the screens' popups are installed beside the
 * game's own. The fixture installs them first and then registers the game's kinds, because that
 * registration takes the screens' kinds from the installed maker. The tests then ask the registry
 * for classes by kind, for kinds it holds but cannot make, and for what remains when the maker is
 * empty. The registry and the maker are shared between tests, so the last test puts back what it
 * takes out.
 */
#include "screens/ScreenPopups.h"

#include <gtest/gtest.h>

#include <memory>

#include "LogCapture.h"
#include "PopupKindCases.h"
#include "TestPopupManager.h"
#include "app/AppPopupKinds.h"
#include "app/ScreenPopupMaker.h"
#include "screens/HomeWatchPopups.h"
#include "screens/LinkPopup.h"
#include "screens/RevealPopup.h"
#include "screens/RowRewardPopup.h"
#include "screens/RowStagePopup.h"
#include "screens/SavedDataPanels.h"
#include "screens/TextEntryPanels.h"
#include "screens/cards/ListPopup30.h"
#include "screens/cards/PlayerListPopup.h"
#include "screens/cards/RowValuesPopup.h"
#include "screens/cards/Table64TrackPopup.h"
#include "screens/cards/Table14PickerPopup.h"
#include "screens/cards/Table1ListPanel.h"
#include "screens/messages/ConfirmationPopups.h"
#include "screens/messages/EntryActionPopup.h"
#include "screens/messages/EntryListPopup.h"
#include "screens/messages/GroupEventPopup.h"
#include "ui/Popup.h"
#include "ui/PopupKinds.h"
#include "ui/Stage.h"

namespace ql::test {
namespace {

// The game's kinds with the screens' popups installed, as the client starts the game.
class ScreenPopupKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stage and its size are set before the popup manager is made.
        setMainStage(&stage);
        stage.setViewport(1136, 640);
        testPopupManager();
        installScreenPopups();
        // The number of errors logged here is dropped on purpose; the last test is the one that
        // requires a repeated registration to log none.
        errorsDuring([] { registerGamePopupKinds(); });
    }
    void TearDown() override {
        // The manager goes first, while the main stage is still set; the stage itself is a member
        // and lives until the fixture is destroyed.
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    Stage stage;
};

// The screens' popups that the game opens by kind (or by name, where the kind is shared) are registered for
// their classes once the game's kinds are, and the registry makes that class with that kind.
TEST_F(ScreenPopupKindsTest, TheScreensKindsAreRegisteredWithTheGamesForTheirClasses) {
    // Each row gives the kind, the name or null when the kind alone is enough, and a test that the
    // popup made is of the expected class. A new screen popup that the registry makes needs a row
    // here.
    test::expectRegisteredClasses(PopupKindRegistry::instance(), {
        {ConfirmWordPanel::kKind, nullptr, test::isPopupOf<ConfirmWordPanel>},
        {EntryNamePopup::kKind, nullptr, test::isPopupOf<EntryNamePopup>},
        {PlayerTextPanel::kKind, nullptr, test::isPopupOf<PlayerTextPanel>},
        {SlotPanel::kKind, nullptr, test::isPopupOf<SlotPanel>},
        {RevealPopup::kKind, nullptr, test::isPopupOf<RevealPopup>},
        {WatchPopup::kKind, nullptr, test::isPopupOf<WatchPopup>},
        {TwoTabRowPopup::kKind, nullptr, test::isPopupOf<TwoTabRowPopup>},
        {RowRewardPopup::kKind, "row_reward", test::isPopupOf<RowRewardPopup>},
        {RowStagePopup::kKind, nullptr, test::isPopupOf<RowStagePopup>},
        {RowValuesPopup::kKind, nullptr, test::isPopupOf<RowValuesPopup>},
        {Table64TrackPopup::kKind, nullptr, test::isPopupOf<Table64TrackPopup>},
        {Table14PickerPopup::kKind, nullptr, test::isPopupOf<Table14PickerPopup>},
        {ListPopup30::kKind, nullptr, test::isPopupOf<ListPopup30>},
        {PlayerListPopup::kKind, nullptr, test::isPopupOf<PlayerListPopup>},
        {Table1ListPanel::kKind, "table1_list", test::isPopupOf<Table1ListPanel>},
        {group_event_popup::kKind, nullptr, test::isPopupOf<GroupEventPopup>},
        {entry_list_popup::kKind, nullptr, test::isPopupOf<EntryListPopup>},
        {entry_action_popup::kKind, nullptr, test::isPopupOf<EntryActionPopup>},
        {player_action_panel::kKind, nullptr, test::isPopupOf<PlayerActionPanel>},
        {record_list_popup::kKind, "record_list", test::isPopupOf<RecordListPopup>},
    });
}

// The classes their openers make from what they show hold their kinds all the same, and the registry makes
// none of them.
TEST_F(ScreenPopupKindsTest, ClassesMadeByTheirOpenersHoldTheirKinds) {
    const PopupKindRegistry& registry = PopupKindRegistry::instance();
    const struct {
        int kind;
        // Worked out while the table is built, because holdsClass takes the class as a template
        // argument and the loop has only the number.
        bool held;
    } cases[] = {
        {ConnectionModePanel::kKind, registry.holdsClass<ConnectionModePanel>(ConnectionModePanel::kKind)},
        {LinkPopup::kKind, registry.holdsClass<LinkPopup>(LinkPopup::kKind)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.held) << "kind " << c.kind;
        // One call checks two things: the inner expectation wants no popup, the outer one exactly
        // one logged error. Kinds like these are held for their class but have nothing to make
        // them.
        EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(registry.create(c.kind), nullptr); }), 1) << "kind " << c.kind;
    }
}

// Installing twice registers nothing twice; without the maker the game's start leaves the screens' kinds out.
TEST_F(ScreenPopupKindsTest, WithoutTheMakerTheScreensKindsAreNotRegistered) {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    // SetUp has already installed and registered everything, so this is the second round, and it
    // must not log a single error.
    installScreenPopups();
    EXPECT_EQ(errorsDuring([] { registerGamePopupKinds(); }), 0);
    // An empty maker takes the place of the real one, which is kept so that it can be installed
    // again below.
    const ScreenPopupMaker saved = installScreenPopupMaker({});
    for (int kind : {ConfirmWordPanel::kKind, EntryNamePopup::kKind, PlayerTextPanel::kKind}) {
        // SetUp registered these kinds, so without this step they would still be found and the
        // check below would say nothing about the maker.
        registry.unregisterKind(kind);
    }
    errorsDuring([] { registerGamePopupKinds(); });
    for (int kind : {ConfirmWordPanel::kKind, EntryNamePopup::kKind, PlayerTextPanel::kKind}) {
        EXPECT_FALSE(registry.isRegistered(kind)) << kind;
    }
    // The real maker has to be back before the next registration, or the three kinds would stay
    // out for this test and for later ones that share the registry.
    installScreenPopupMaker(saved);
    registerGamePopupKinds();
    for (int kind : {ConfirmWordPanel::kKind, EntryNamePopup::kKind, PlayerTextPanel::kKind}) {
        EXPECT_TRUE(registry.isRegistered(kind)) << kind;
    }
}

} // namespace
} // namespace ql::test
