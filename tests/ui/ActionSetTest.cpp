#include "ui/ActionSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ql {
namespace {

TEST(ActionSetTest, ActionsWaitRunToTheirEndOnceAndLeave) {
    ActionSet set;
    std::vector<float> fade, after, instant;
    set.add(0.0f, 0.25f, [&](float p) { fade.push_back(p); });
    set.addAfterLast(0.0f, 0.25f, [&](float p) { after.push_back(p); });
    set.add(std::numeric_limits<float>::quiet_NaN(), -1.0f, [&](float p) { instant.push_back(p); });
    for (int i = 0; i < 6; ++i) {
        set.update(0.125f);
    }
    ASSERT_EQ(fade.size(), 2u);
    EXPECT_FLOAT_EQ(fade[0], 0.5f);
    EXPECT_FLOAT_EQ(fade.back(), 1.0f);
    // The second starts at 0.25 s: progress 0, 0.5, then 1 and it leaves.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NEAR(after[0], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(after.back(), 1.0f);
    EXPECT_EQ(instant, std::vector<float>{1.0f});
    EXPECT_TRUE(set.isEmpty());
}

TEST(ActionSetTest, AnActionAddedWhileRunningStartsNextFrame) {
    ActionSet set;
    int inner = 0;
    set.add(0.0f, 0.0f, [&](float) { set.add(0.0f, 0.0f, [&](float) { ++inner; }); });
    set.update(0.016f);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(set.size(), 1u);
    set.update(0.016f);
    EXPECT_EQ(inner, 1);
    EXPECT_TRUE(set.isEmpty());
}

} // namespace
} // namespace ql
