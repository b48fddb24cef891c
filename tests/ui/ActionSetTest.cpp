#include "ui/ActionSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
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

// An action that, when signalled or finished, does something to the set that holds it.
class ReachingAction final : public UiAction {
public:
    enum class Reach { AddMany, Clear };
    ReachingAction(ActionSet& set, Reach reach, std::vector<int>& seen, int id)
        : set_(set), reach_(reach), seen_(seen), id_(id) {}
    bool step(float) override {
        seen_.push_back(id_);
        return false;
    }
    bool signal(int32_t) override {
        reach();
        return true;
    }
    void finish() override { reach(); }

private:
    void reach() {
        seen_.push_back(-id_);
        if (reach_ == Reach::Clear) {
            set_.clear();
            return;
        }
        // Enough new actions to move the set's storage.
        for (int i = 0; i < 64; ++i) {
            set_.add(std::make_unique<ReachingAction>(set_, Reach::AddMany, seen_, 100 + i));
        }
    }
    ActionSet& set_;
    Reach reach_;
    std::vector<int>& seen_;
    int id_;
};

TEST(ActionSetTest, AnActionThatAddsToOrClearsItsSetWhileSignalledOrFinishedLeavesTheWalkSound) {
    using Reach = ReachingAction::Reach;
    const struct {
        bool bySignal;
        Reach reach;
        size_t sizeAfter;         // 2 held + 64 added by each of them, or nothing after a clear
        std::vector<int> reached; // the actions the walk reached, in order (negative ids)
    } cases[] = {
        {true, Reach::AddMany, 2 + 128, {-1, -2}},
        {false, Reach::AddMany, 2 + 128, {-1, -2}},
        {true, Reach::Clear, 0, {-1}},
        {false, Reach::Clear, 0, {-1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.bySignal ? "signal" : "finish") << (c.reach == Reach::Clear ? " clear" : " add"));
        ActionSet set;
        std::vector<int> seen;
        set.add(std::make_unique<ReachingAction>(set, c.reach, seen, 1));
        set.add(std::make_unique<ReachingAction>(set, c.reach, seen, 2));
        if (c.bySignal) {
            EXPECT_TRUE(set.signal(7));
        } else {
            set.finish();
        }
        // Actions added during the walk are not reached by it; they are in the set afterwards.
        EXPECT_EQ(seen, c.reached);
        EXPECT_EQ(set.size(), c.sizeAfter);
        seen.clear();
        set.update(0.016f);
        EXPECT_EQ(seen.size(), c.sizeAfter); // each held action stepped once
        if (c.sizeAfter > 0) {
            EXPECT_EQ(seen[0], 1);
            EXPECT_EQ(seen[2], 100);
            EXPECT_EQ(seen.back(), 163);
        }
    }
}

} // namespace
} // namespace ql
