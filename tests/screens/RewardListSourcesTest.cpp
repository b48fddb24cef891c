// The row makers of the scrolling reward lists.

#include "screens/rewards/RewardListSources.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "LogCapture.h"
#include "TestSupport.h"
#include "screens/rewards/RewardItemView.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/RewardEntry.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeSettings.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/RewardClips.h"

namespace ql {
namespace {

// Every entry gets value 7, which the last test reads back through a view. Types are added in list
// order, so an entry's index is its position in the list.
void fill(RewardBundle& bundle, std::initializer_list<int32_t> types) {
    for (int32_t type : types) {
        bundle.rewards.add(new RewardEntry(type, 7, nullptr, 0));
    }
}

// The sample content: its reward display table and the reward clip file.
class RewardListSourcesTest : public ::testing::Test {
protected:
    // The classes, the clip file kind and the content root have to be in place before SetUp loads
    // anything.
    static void SetUpTestSuite() {
        registerAllDataClasses();
        registerClipFileKind();
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    }
    // The loads are shared by the suite's tests, so they are undone once here and not after each
    // test.
    static void TearDownTestSuite() {
        unloadResource(kRewardClipFile);
        DataTables::unloadAll();
    }
    void SetUp() override {
        // Table 45 stands for the whole data set: once it is present, later tests skip the load. A
        // failed assertion in SetUp keeps the test body from running.
        if (DataTables::getTable(45) == nullptr) {
            ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
        }
        ASSERT_TRUE(ResourceRegistry::instance().hasFile(kRewardClipFile) || loadResourceFileNow(kRewardClipFile));
    }
};

// The cast is unchecked, so a non-null argument must be a MovieClip. Null gives "", which matches
// the "" of the expected lists.
std::string exportOf(const DisplayObject* clip) {
    return clip != nullptr ? std::string(static_cast<const MovieClip*>(clip)->getExportName().c_str()) : "";
}

// Each request keeps a view of the entry in the source's layout and hands out its clip; the filtered
// source skips the track types with a debug line. Layout 11 has no reward clip: its row stays empty.
TEST_F(RewardListSourcesTest, LayoutsAndSkippedTypesFollowTheBundle) {
    struct Case {
        std::initializer_list<int32_t> types;
        int32_t plainLayout;                          // the plain source's layout for every entry
        std::initializer_list<const char*> plainClip; // the export of each entry's clip ("" none)
        std::initializer_list<bool> shownFiltered;    // which entries the filtered source gives a view
    };
    // A lone type 4 gets layout 11, while two of them, or a lone type 2, get 3. The lists' backing
    // arrays live as long as this array; a copied Case would not extend them.
    const Case cases[] = {
        {{4}, 11, {""}, {false}},
        {{4, 4}, 3, {"reward_item", "reward_item"}, {false, false}},
        {{2}, 3, {"reward_rarity"}, {true}},
        {{3, 30, 31, 2}, 3, {"reward_character", "", "", "reward_rarity"}, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        // Declared ahead of both sources, which take its address, so it is destroyed after them.
        RewardBundle bundle;
        fill(bundle, c.types);
        RewardListSource plain(&bundle, 0);
        FilteredRewardListSource filtered(&bundle);
        int index = 0;
        int kept = 0;
        // Advanced by hand in step with clipName, so both lists of a case need the same length; a
        // shorter one here would be read past its end.
        const bool* shown = c.shownFiltered.begin();
        for (const char* clipName : c.plainClip) {
            SCOPED_TRACE(testing::Message() << "entry " << index << " of " << c.types.size());
            DisplayObject* clip = plain.createItemClip(index);
            EXPECT_EQ(exportOf(clip), clipName);
            // The count grows even when the clip is null. The assertion guards the indexing that
            // follows.
            ASSERT_EQ(plain.views().count(), index + 1);
            const RewardItemView* view = plain.views()[index];
            EXPECT_EQ(view->layout(), c.plainLayout);
            EXPECT_EQ(view->entry(), bundle.rewards.at(index)) << "the bundle's own entry";
            EXPECT_EQ(view->clip(), clip);
            // Also the index of the view about to be added: in the last case entries 0 and 1 are
            // skipped, so entry 2 finds 0 here and entry 3 finds 1.
            const int before = filtered.views().count();
            test::LoggedLines logged;
            DisplayObject* filteredClip = filtered.createItemClip(index);
            // A null clip alone does not prove a skip: type 31 has no clip either, yet gets a
            // view. Hence the view count and the log line are both checked.
            EXPECT_EQ(filtered.views().count() - before, *shown ? 1 : 0);
            EXPECT_EQ(logged.holding(FilteredRewardListSource::kSkippedEntryLine), *shown ? 0u : 1u);
            if (*shown) {
                EXPECT_EQ(filtered.views()[before]->layout(), 3);
                EXPECT_EQ(exportOf(filteredClip), exportOf(clip));
                ++kept;
            } else {
                EXPECT_EQ(filteredClip, nullptr);
            }
            ++index;
            ++shown;
        }
        EXPECT_EQ(filtered.views().count(), kept);
    }
    RewardBundle bundle;
    fill(bundle, {4});
    RewardListSource plain(&bundle, 0);
    // Index 1 is one past the only entry. Unlike the clipless layout 11, this null comes without a
    // view.
    EXPECT_EQ(plain.createItemClip(1), nullptr) << "no entry";
    EXPECT_EQ(plain.views().count(), 0);
}

TEST_F(RewardListSourcesTest, EveryRequestMakesAFreshViewThatTheSourceKeepsAndMovesOn) {
    RewardBundle bundle;
    fill(bundle, {2, 4});
    RewardListSource source(&bundle, 1);
    DisplayObject* first = source.createItemClip(1);
    DisplayObject* again = source.createItemClip(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(first, again);
    // Four more requests make six views, one more than the first capacity of 5, which forces the
    // list to grow to 10.
    for (int i = 0; i < 4; ++i) {
        source.createItemClip(0);
    }
    ASSERT_EQ(source.views().count(), 6);
    EXPECT_EQ(source.views().capacity(), 10); // 5 from empty, then twice the count
    EXPECT_EQ(source.views()[0]->clip(), first);
    EXPECT_EQ(source.views()[1]->clip(), again);
    EXPECT_EQ(source.views()[5]->entry()->value, 7);
    // Checked beforehand so that the flags found set below can only come from the update call.
    for (int i = 0; i < source.views().count(); ++i) {
        EXPECT_FALSE(source.views()[i]->firstUpdateDone());
    }
    source.update(0.016f);
    for (int i = 0; i < source.views().count(); ++i) {
        EXPECT_TRUE(source.views()[i]->firstUpdateDone()) << i;
    }
}

} // namespace
} // namespace ql
