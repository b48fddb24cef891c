// The row makers of the scrolling reward lists.

#include "screens/rewards/RewardListSources.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "screens/rewards/RewardViews.h"
#include "core/Log.h"
#include "home/HomeSettings.h"

namespace ql {
namespace {

void fill(RewardBundle& bundle, std::initializer_list<int32_t> types) {
    for (int32_t type : types) {
        bundle.rewards.add(new RewardEntry(type, 7, nullptr, 0));
    }
}

TEST(RewardListSourcesTest, LayoutsAndSkippedTypesFollowTheBundle) {
    struct Case {
        std::initializer_list<int32_t> types;
        int32_t plainLayout;             // the plain source's layout for every entry
        std::initializer_list<bool> shownFiltered; // which entries the filtered source gives a view
    };
    const Case cases[] = {
        {{4}, 11, {false}},
        {{4, 4}, 3, {false, false}},
        {{2}, 3, {true}},
        {{3, 30, 31, 1}, 3, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        RewardBundle bundle;
        fill(bundle, c.types);
        RewardListSource plain(&bundle, 0);
        FilteredRewardListSource filtered(&bundle);
        int index = 0;
        int kept = 0;
        for (bool shown : c.shownFiltered) {
            auto* view = dynamic_cast<RewardSlotView*>(plain.createItemClip(index));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->mode(), c.plainLayout) << index;
            EXPECT_EQ(view->amount(), 7);
            const int debugLines = getDebugLogCount();
            auto* skipped = dynamic_cast<RewardSlotView*>(filtered.createItemClip(index));
            EXPECT_EQ(skipped != nullptr, shown) << index;
            EXPECT_EQ(getDebugLogCount() - debugLines, shown ? 0 : 1) << index;
            if (skipped != nullptr) {
                EXPECT_EQ(skipped->mode(), 3);
                ++kept;
            }
            ++index;
        }
        EXPECT_EQ(plain.views().count(), index);
        EXPECT_EQ(filtered.views().count(), kept);
    }
}

TEST(RewardListSourcesTest, EveryRequestMakesAFreshViewThatTheSourceKeeps) {
    RewardBundle bundle;
    fill(bundle, {2, 5});
    RewardListSource source(&bundle, 1);
    DisplayObject* first = source.createItemClip(1);
    DisplayObject* again = source.createItemClip(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(first, again);
    for (int i = 0; i < 4; ++i) {
        source.createItemClip(0);
    }
    ASSERT_EQ(source.views().count(), 6);
    EXPECT_EQ(source.views().capacity(), 10); // 5 from empty, then twice the count
    EXPECT_EQ(source.views()[0], first);
    EXPECT_EQ(source.views()[1], again);
    EXPECT_EQ(source.views()[5]->item().value, 7);
}

} // namespace
} // namespace ql
