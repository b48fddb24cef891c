// A home panel's item slots: featured rows put in the places of the clip's numbered placeholders.

#include "screens/home/HomePanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/SavedTable40Rows.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace ql {
namespace {

// "panel": a backing clip, then placeholders item_1, item_2, item_3 and item_5 (no item_4).
std::shared_ptr<ClipFile> panelFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 20, 255, 255, 255, 255}});
    w.addTimeline(10, {{1, "face"}});
    // Slots are counted from item_1 up to the first missing number, so the gap at 4 ends the count
    // at three and item_5 stays an ordinary child.
    w.addTimeline(11, {{10, "back"}, {10, "item_1"}, {10, "item_2"}, {10, "item_3"}, {10, "item_5"}});
    w.addExport("panel", 11);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("panel.qc"));
}

// Gives each test its own in-memory keychain, freshly loaded content and a new panel clip, so
// neither saved rows nor replaced placeholders carry over. Tests choose the featured rows with
// feature and then let a HomePanel fill the clip.
class HomePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setKeychain(&keychain_);
        setSavedIdEnvironment(String("production"));
        registerAllDataClasses();
        ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ok());
        file_ = panelFile();
        clip_ = file_->instantiateExport("panel");
        ASSERT_NE(clip_, nullptr);
    }
    void TearDown() override {
        // The clip goes before the tables are unloaded, and the keychain is unset last because the
        // global pointer leads to a member of this fixture.
        clip_.reset();
        DataTables::unloadAll();
        setSavedIdEnvironment(String());
        setKeychain(nullptr);
    }
    // Gives 0 when the table or the row comes back null, so a gap in the content shows up as an id
    // without a row instead of a crash.
    static int32_t idOf(int table, int row) {
        const DataTable* t = DataTables::getTable(table);
        const GameData* r = t != nullptr ? t->rowAt(row) : nullptr;
        return r != nullptr ? r->getGlobalId() : 0;
    }
    // Saves the ids in the given order, which is the order the slots are filled in; a later call
    // replaces the earlier list. A failed assertion leaves only this helper, and the test goes on.
    static void feature(std::vector<int32_t> ids) {
        Array<int32_t> saved;
        for (int32_t id : ids) {
            saved.add(id);
        }
        ASSERT_TRUE(saveTable40RowIds(saved));
    }
    // The position among the clip's children, which is also the drawing order. Tests note it
    // before a fill, since the fill takes the named placeholder away.
    int indexOf(const char* name) const { return clip_->getChildIndex(clip_->getChildByName(name)); }

    MemoryKeychain keychain_;
    // Declared before clip_, so the file is also destroyed after the clip made from it.
    std::shared_ptr<ClipFile> file_;
    std::unique_ptr<MovieClip> clip_;
};

TEST_F(HomePanelTest, EachFeaturedRowTakesAPlaceholdersPlace) {
    const GameData* row40 = DataTables::getTable(40)->rowAt(1);
    const GameData* row52 = DataTables::getTable(52)->rowAt(0);
    // Three slots (item_5 is never reached); the third row is of table 63 and gives no button.
    feature({idOf(40, 1), idOf(52, 0), idOf(63, 0), idOf(52, 1)});
    // Count, index and pointers are taken before the panel is filled, because afterwards the
    // replaced placeholders can no longer be found by name.
    const int children = clip_->getNumChildren();
    const int second = indexOf("item_2");
    DisplayObject* third = clip_->getChildByName("item_3");
    DisplayObject* fifth = clip_->getChildByName("item_5");

    HomePanel panel(clip_.get());
    panel.refresh(0);
    EXPECT_EQ(panel.itemButtons, nullptr); // not the item mode
    panel.refresh(HomePanel::kItemMode);
    ASSERT_NE(panel.itemButtons, nullptr);
    // Four rows are featured but only three slots exist, so the fourth row is not placed.
    ASSERT_EQ(panel.itemButtons->count(), 3);
    auto* a = dynamic_cast<RowItemButton*>((*panel.itemButtons)[0]);
    auto* b = dynamic_cast<RowItemButton*>((*panel.itemButtons)[1]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->row40(), row40);
    EXPECT_EQ(a->row52(), nullptr);
    EXPECT_EQ(b->row40(), DataTables::getTable(40)->rowAt(3)); // the content's first table-40 row of kind 8
    EXPECT_EQ(b->row52(), row52);
    EXPECT_EQ(b->owner(), &panel);
    // The third slot stays in the list although its row gave no button: its entry is the untouched
    // placeholder itself.
    EXPECT_EQ((*panel.itemButtons)[2], third);
    EXPECT_EQ(clip_->getNumChildren(), children);
    // The button stands at the index item_2 had, so it is drawn in the same order against its
    // neighbours.
    EXPECT_EQ(clip_->getChildAt(second), b);
    EXPECT_EQ(clip_->findMovieClip("item_1"), nullptr); // the placeholder is gone
    EXPECT_EQ(clip_->getChildByName("item_5"), fifth);

    // Staying in the mode does nothing; coming back to it replaces the buttons with fresh ones.
    panel.refresh(HomePanel::kItemMode);
    EXPECT_EQ((*panel.itemButtons)[0], a);
    // Leaving the item mode and entering it again is what triggers a new fill; the refresh before
    // it, within the same mode, kept button a.
    panel.refresh(0);
    panel.refresh(HomePanel::kItemMode);
    ASSERT_EQ(panel.itemButtons->count(), 3);
    EXPECT_NE((*panel.itemButtons)[0], a);
    EXPECT_EQ(clip_->getChildAt(second), (*panel.itemButtons)[1]);
    EXPECT_TRUE(clip_->isInstance((*panel.itemButtons)[1]));
    EXPECT_EQ(clip_->getNumChildren(), children);
}

TEST_F(HomePanelTest, FewerRowsThanSlotsKeepTheRestAndLaterFillsUseOnlyThoseFilled) {
    feature({idOf(40, 1)}); // no table-40 row of kind 3 fills up
    DisplayObject* secondSlot = clip_->getChildByName("item_2");
    HomePanel panel(clip_.get());
    panel.fillItemSlots();
    // One featured row fills one slot, and the list holds only that slot, not the two left as
    // placeholders.
    ASSERT_EQ(panel.itemButtons->count(), 1);
    EXPECT_EQ(clip_->getChildByName("item_2"), secondSlot);
    EXPECT_NE(clip_->getChildByName("item_3"), nullptr);

    feature({idOf(52, 0), idOf(52, 1), idOf(40, 1)});
    panel.fillItemSlots();
    // The second fill goes over the list left by the first, not over the clip's placeholders.
    // Three rows now meet a list of one entry, so only the first row, row 0 of table 52, is shown
    // and item_2 is not touched.
    ASSERT_EQ(panel.itemButtons->count(), 1);
    auto* only = dynamic_cast<RowItemButton*>((*panel.itemButtons)[0]);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->row52(), DataTables::getTable(52)->rowAt(0));
    EXPECT_EQ(clip_->getChildByName("item_2"), secondSlot);
}

TEST_F(HomePanelTest, AClipWithoutPlaceholdersOrRowsPlacesNothing) {
    feature({});
    HomePanel panel(clip_.get());
    panel.fillItemSlots(); // three slots, no featured row
    // The list exists but is empty here, as the clip has slots and only the rows are missing.
    // Without a clip, below, no list is made at all, so callers must tell an empty list from a
    // null one.
    EXPECT_EQ(panel.itemButtons->count(), 0);
    EXPECT_NE(clip_->getChildByName("item_1"), nullptr);
    HomePanel without(nullptr);
    without.fillItemSlots();
    EXPECT_EQ(without.itemButtons, nullptr);
}

} // namespace
} // namespace ql
