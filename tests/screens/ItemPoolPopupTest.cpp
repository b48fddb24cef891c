// The item-pool popup: the selected item and the pool it answers, building it again in the place of an
// open one or on its own, and what its clip shows on the stage.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HomePressFixture.h"
#include "PopupTestSupport.h"
#include "TestPopupManager.h"
#include "app/PendingLinkRequests.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeSettings.h"
#include "screens/ScreenPopups.h"
#include "screens/cards/ItemPoolPopup.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {
namespace {

// Gives each test a stage and a popup manager, plus bare rows to stand for a pool and its items.
class ItemPoolPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(400, 300);
        popups = test::testPopupManager();
    }
    // The popups are destroyed while the stage and the rows they point to still exist. One test
    // has already destroyed the manager by then, so destroyInstance must accept a second call.
    void TearDown() override {
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    // Compares addresses without looking into the popup asked for, and gives -1 when it is not on
    // the stack.
    int indexOf(const Popup* popup) const {
        for (int i = 0; i < popups->getPopupCount(); ++i) {
            if (popups->getPopupAt(i) == popup) {
                return i;
            }
        }
        return -1;
    }

    Stage stage;
    PopupManager* popups = nullptr;
    // These rows have no data behind them. The tests tell them apart by address, so nothing here
    // may depend on a name or a column.
    GameData pool{nullptr};
    GameData first{nullptr};
    GameData second{nullptr};
    GameData other{nullptr};
};

TEST_F(ItemPoolPopupTest, TheSelectedItemIsTheItemListsEntryAtTheSelectedIndex) {
    // An index answers an item just when it lies within the list. With two items 0 and 1 are
    // valid, so setting 2 gives -1 and a null item, and it also drops the earlier selection of the
    // first item.
    const struct Case {
        const char* name;
        const GameData* selected;
        // -2 serves as the mark for "do not call" because -1 already means that nothing is
        // selected.
        int setIndex; // -2: left as made
        int index;
        const GameData* answer;
    } cases[] = {
        {"the second item", &second, -2, 1, &second},
        {"an item the pool does not show", &other, -2, -1, nullptr},
        {"no item", nullptr, -2, -1, nullptr},
        {"selected by index", nullptr, 0, 0, &first},
        {"an index past the items", &first, 2, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemPoolPopup popup(&pool, {&first, &second}, {}, c.selected, false);
        if (c.setIndex != -2) {
            popup.setSelectedIndex(c.setIndex);
        }
        EXPECT_EQ(popup.getKind(), ItemPoolPopup::kKind);
        EXPECT_EQ(popup.getPool(), &pool);
        EXPECT_EQ(popup.selectedIndex(), c.index);
        EXPECT_EQ(popup.getSelectedItem(), c.answer);
    }
}

TEST_F(ItemPoolPopupTest, ARebuildTakesTheOpenPopupsPlaceAndTheOldOneGoes) {
    // Popups of other kinds go below and above the one to be replaced. With neighbours on both
    // sides, a rebuild that closed it and opened a new one on top would change its index.
    ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(5), false, true, false));
    auto made = std::make_unique<ItemPoolPopup>(&pool, std::vector<const GameData*>{&first, &second},
                                                std::vector<const RewardBundle*>{}, &first, false);
    ItemPoolPopup* open = made.get();
    ASSERT_TRUE(popups->showPopup(std::move(made), false, true, false));
    ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(7), false, true, false));
    // Place and count are noted before the rebuild, since the old popup is gone afterwards and
    // must not be used again.
    const int place = indexOf(open);
    const int count = popups->getPopupCount();

    RewardBundle offer;
    // No item list is passed, yet the new popup must show the same two items in the same order as
    // the one it replaces. The pool, the offers, the selection and the refreshed flag come from
    // the arguments.
    ItemPoolPopup* again = ItemPoolPopup::rebuild(&pool, {&offer}, &second, true, open);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(indexOf(again), place);
    EXPECT_EQ(popups->getPopupCount(), count);
    // The lookup by kind now finds the new popup, and with the count unchanged this shows that the
    // old one did not stay beside it.
    EXPECT_EQ(popups->findPopupByType(ItemPoolPopup::kKind), again);
    EXPECT_EQ(again->items(), (std::vector<const GameData*>{&first, &second}));
    EXPECT_EQ(again->getSelectedItem(), &second);
    EXPECT_EQ(again->bundles(), std::vector<const RewardBundle*>{&offer});
    EXPECT_TRUE(again->isRefreshed());
}

TEST_F(ItemPoolPopupTest, WithoutAPopupToReplaceItOpensForcedAndWithoutAManagerNothingOpens) {
    ItemPoolPopup* shown = ItemPoolPopup::rebuild(&pool, {}, &first, false, nullptr);
    ASSERT_NE(shown, nullptr);
    // A selection outside a popup's items answers null, as the first test shows. Getting the item
    // back here means it is among the new popup's items, although there was no list to pass and no
    // popup to take one from.
    EXPECT_EQ(shown->getSelectedItem(), &first);
    EXPECT_FALSE(shown->isRefreshed());
    // Forced: a second one opens over the first.
    ItemPoolPopup* over = ItemPoolPopup::rebuild(&pool, {}, &second, false, nullptr);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(popups->getPopupCount(), 2);
    // One to replace that is not on the stack: nothing changes.
    ItemPoolPopup loose(&pool, {&first}, {}, &first, false);
    EXPECT_EQ(ItemPoolPopup::rebuild(&pool, {}, &first, true, &loose), nullptr);
    EXPECT_EQ(popups->getPopupCount(), 2);
    // From here on shown, over and the fixture's popups pointer must not be used; the next call
    // goes through the static function alone.
    PopupManager::destroyInstance();
    EXPECT_EQ(ItemPoolPopup::rebuild(&pool, {}, &first, false, nullptr), nullptr);
}

// A link's item-pool screen (screen 12) opens the popup with the offers the link collected.
TEST_F(ItemPoolPopupTest, TheLinksItemPoolScreenIsThisPopup) {
    // Fills the opener in the shared link requests, which is checked before it is called.
    installScreenPopups();
    PendingLinkRequests& links = PendingLinkRequests::instance();
    ASSERT_TRUE(links.itemPoolScreenOpener);
    RewardBundle offer;
    // The opener takes the pool, the offers and the item, and its true result means that the popup
    // opened. The popup is then looked up in the manager, because the opener hands back no pointer
    // to it.
    EXPECT_TRUE(links.itemPoolScreenOpener(&pool, {&offer}, &first));
    auto* shown = queryPopupInterface<ItemPoolPopup>(popups->findPopupByType(ItemPoolPopup::kKind));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getPool(), &pool);
    EXPECT_EQ(shown->getSelectedItem(), &first);
    EXPECT_EQ(shown->bundles(), std::vector<const RewardBundle*>{&offer});
    EXPECT_FALSE(shown->isRefreshed());
    // The link requests are a single shared instance, so an opener left in place would still be
    // there for later tests.
    links.itemPoolScreenOpener = nullptr;
}

// On the stage of a home: the popup shows the pool's name as its title and the selected item's name (empty
// when none is selected, and following a new selection); a tap on its close button closes it.
class ItemPoolPopupOnStageTest : public test::PopupStage<test::WithScreensKinds<HomePressFixture>> {
protected:
    static bool closing(const Popup& popup) { return popup.isClosing() || popup.isClosed(); }
    // Searches the clip of the popup's content and checks every step for null. The text for a
    // missing field differs from an empty one, so the case without a selection cannot pass merely
    // because the field is absent.
    static String fieldText(const ItemPoolPopup& popup, const char* name) {
        const MovieClip* frame = popup.content() != nullptr ? popup.content()->getClip() : nullptr;
        const TextField* field = frame != nullptr ? frame->findTextField(name) : nullptr;
        return field != nullptr ? field->getText() : String("(no field)");
    }
};

TEST_F(ItemPoolPopupOnStageTest, ItShowsThePoolAndTheSelectedItemAndItsCloseButtonClosesIt) {
    const GameData* pool = DataTables::findInTable(String("level_2"), 56, nullptr);
    const GameData* bow = DataTables::findInTable(String("bow"), 29, nullptr);
    const GameData* sword = DataTables::findInTable(String("sword"), 29, nullptr);
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(sword, nullptr);
    // The pool's title is the same in both cases; the item's name must be blank when nothing is
    // selected.
    const struct {
        const GameData* selected;
        const char* item;
    } cases[] = {{sword, "sword"}, {nullptr, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ItemPoolPopup* popup = ItemPoolPopup::rebuild(pool, {}, c.selected, false, nullptr);
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->getClip(), nullptr) << "the popup's clip is in the content";
        settle();
        EXPECT_EQ(std::string(fieldText(*popup, item_pool::kTitleField).c_str()), "level_2");
        EXPECT_EQ(std::string(fieldText(*popup, item_pool::kItemField).c_str()), c.item);
        ASSERT_NE(popup->closeButton(), nullptr);
        EXPECT_FALSE(closing(*popup));
        tap(*popup->closeButton());
        const Popup* top = popups->getTopPopup();
        // The order of the two conditions matters. The tap may already have destroyed the popup,
        // so its address is compared first, and it is looked into just when the manager still has
        // it on top.
        EXPECT_TRUE(top != popup || closing(*popup)) << "gone from the top, or closing";
        settle();
    }
    // This one is never handed to the manager, which shows that the item's name is written when
    // the popup is built and again on each change of index, without a frame having to pass.
    auto made = std::make_unique<ItemPoolPopup>(pool, std::vector<const GameData*>{bow, sword},
                                                std::vector<const RewardBundle*>{}, bow, false);
    EXPECT_EQ(std::string(fieldText(*made, item_pool::kItemField).c_str()), "bow");
    made->setSelectedIndex(1);
    EXPECT_EQ(std::string(fieldText(*made, item_pool::kItemField).c_str()), "sword");
    // Index 5 lies past the two items, so the selection is dropped and the name is cleared, not
    // left at the last item shown.
    made->setSelectedIndex(5);
    EXPECT_EQ(std::string(fieldText(*made, item_pool::kItemField).c_str()), "");
}

} // namespace
} // namespace ql
