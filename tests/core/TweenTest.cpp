#include "core/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ql {
namespace {

// Keeps the listener calls as a text per call: "start", "update", "complete".
class RecordingListener : public TweenListener {
public:
    void onTweenStart(Tween&) override { calls.push_back("start"); }
    void onTweenUpdate(Tween&) override { calls.push_back("update"); }
    void onTweenComplete(Tween&) override { calls.push_back("complete"); }

    int count(const std::string& name) const {
        int n = 0;
        for (const auto& c : calls) {
            n += c == name ? 1 : 0;
        }
        return n;
    }

    std::vector<std::string> calls;
};

int gCompletions = 0;
void countCompletion() {
    ++gCompletions;
}

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.setEasing(0, &linear);
        manager.addListener(&listener);
        gCompletions = 0;
    }

    // One linear tween of `value` from 0 to 30 over `duration` updates.
    Tween makeTween(float duration, float* target) {
        Tween tween;
        tween.targets.push_back(TweenTarget{target, 30.0f, 0.0f});
        tween.targetCount = 1;
        tween.duration = duration;
        return tween;
    }

    LinearEasing linear;
    RecordingListener listener;
    TweenManager manager;
};

TEST_F(TweenTest, UpdateCountedTweenWritesInnerStepsAndResetsAtCycleEnd) {
    float value = -1.0f;
    Tween tween = makeTween(3, &value);
    tween.repeat1 = 0; // one cycle, with the reset of its end
    tween.onComplete = countCompletion;
    manager.add(tween);

    const float expected[] = {-1.0f, 10.0f, 20.0f}; // update 1 ends the delay; 2 and 3 write t = 1, 2
    for (int i = 0; i < 3; ++i) {
        manager.update(1000 + i);
        EXPECT_FLOAT_EQ(value, expected[i]) << "update " << i + 1;
    }
    manager.update(1003); // t = 3 ends the cycle: no value for t = 3, targets back at the start
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_EQ(manager.tweenCount(), 0);
    EXPECT_EQ(gCompletions, 1);
    EXPECT_EQ(listener.count("start"), 1);
    EXPECT_EQ(listener.count("update"), 4);
    EXPECT_EQ(listener.calls.back(), "complete");
    // The list is empty: the next update starts afresh.
    EXPECT_EQ(manager.lastTime(), 0);
}

TEST_F(TweenTest, ClockBasedTweenAdvancesByTheTimeDifference) {
    float value = -1.0f;
    Tween tween = makeTween(100, &value);
    tween.clockBased = true;
    tween.delay = 50;
    manager.add(tween);

    manager.update(1000); // first update: delta 0
    manager.update(1060); // 60 > 50: running, elapsed restarts at 0
    EXPECT_FLOAT_EQ(value, -1.0f);
    manager.update(1085);
    EXPECT_FLOAT_EQ(value, 0.3f * 25);
    manager.update(1135);
    EXPECT_FLOAT_EQ(value, 0.3f * 75);
}

// With the shared easings installed a tween's easing type is its EasingKind.
TEST(TweenStandardEasings, EasingTypesNameTheKinds) {
    TweenManager manager;
    manager.installStandardEasings();
    struct Case {
        EasingKind kind;
        int16_t variant;
    };
    const Case cases[] = {{EasingKind::Linear, 0}, {EasingKind::Quad, 0}, {EasingKind::Cubic, 1},
                          {EasingKind::Back, 0},   {EasingKind::Back, 2}, {EasingKind::Circular, 1}};
    for (const Case& c : cases) {
        float value = -1.0f;
        Tween tween;
        tween.targets.push_back(TweenTarget{&value, 30.0f, 0.0f});
        tween.targetCount = 1;
        tween.duration = 4;
        tween.easingType = static_cast<int16_t>(c.kind);
        tween.easingVariant = c.variant;
        manager.add(tween);
        manager.update(1); // ends the delay
        manager.update(2); // t = 1 of 4
        EXPECT_FLOAT_EQ(value, easing(c.kind).evaluate(c.variant, 1, 0, 30, 4)) << static_cast<int>(c.kind);
        manager.remove(tween);
    }
}

TEST_F(TweenTest, UnknownVariantOrEasingWritesZero) {
    float unknownVariant = -1.0f, unknownEasing = -1.0f;
    Tween a = makeTween(5, &unknownVariant);
    a.easingVariant = 3;
    Tween b = makeTween(5, &unknownEasing);
    b.easingType = 7;
    manager.add(a);
    manager.add(b);
    manager.update(1);
    manager.update(2);
    EXPECT_EQ(unknownVariant, 0.0f);
    EXPECT_EQ(unknownEasing, 0.0f);
}

TEST_F(TweenTest, RepeatCountersGiveTheNumberOfCycles) {
    struct Case {
        int32_t r1;
        int32_t r2;
        int cycles;
    };
    const Case cases[] = {{2, -1, 3}, {0, 2, 3}, {1, 2, 4}, {-1, 5, 1}, {-1, -1, 1}};
    for (const Case& c : cases) {
        TweenManager m;
        RecordingListener l;
        m.setEasing(0, &linear);
        m.addListener(&l);
        float value = 0;
        Tween tween = makeTween(2, &value);
        tween.repeat1 = c.r1;
        tween.repeat2 = c.r2;
        m.add(tween);
        for (int now = 1; now < 100 && m.tweenCount() > 0; ++now) {
            m.update(now);
        }
        EXPECT_EQ(m.tweenCount(), 0);
        EXPECT_EQ(l.count("start"), c.cycles) << c.r1 << ", " << c.r2;
        EXPECT_EQ(l.count("complete"), 1);
    }
}

TEST_F(TweenTest, WithoutRepeatsTheTargetsAreNotResetAtTheEnd) {
    float value = 0;
    manager.add(makeTween(3, &value)); // R1 = R2 = -1
    for (int now = 1; now <= 4; ++now) {
        manager.update(now);
    }
    EXPECT_EQ(manager.tweenCount(), 0);
    EXPECT_FLOAT_EQ(value, 20.0f);
}

TEST_F(TweenTest, YoyoPlaysTheNextCycleBackwards) {
    float value = 0;
    Tween tween = makeTween(3, &value);
    tween.yoyo = true;
    tween.repeat1 = 1;
    manager.add(tween);
    for (int now = 1; now <= 4; ++now) {
        manager.update(now);
    }
    EXPECT_FLOAT_EQ(value, 30.0f); // end of cycle 1: start and end swapped, target at the new start
    manager.update(5); // cycle 2 runs at once (no delay again): t = 1 from 30 towards 0
    EXPECT_FLOAT_EQ(value, 20.0f);
    manager.update(6);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(listener.count("start"), 2);
}

TEST_F(TweenTest, RemoveTakesTheFirstEqualTweenWhateverItsTargets) {
    float first = 0, second = 0;
    Tween a = makeTween(3, &first);
    a.delay = 1;
    manager.add(a);
    manager.add(makeTween(3, &second));
    Tween probe = makeTween(3, nullptr);
    manager.remove(probe);
    ASSERT_EQ(manager.tweenCount(), 1);
    EXPECT_EQ(manager.tweens().front().targets[0].target, &second);

    Tween different = makeTween(4, nullptr);
    manager.remove(different);
    EXPECT_EQ(manager.tweenCount(), 1);
}

TEST_F(TweenTest, EqualsComparesValuesNotPointers) {
    float x = 0, y = 0;
    Tween a = makeTween(3, &x);
    Tween b = makeTween(3, &y);
    b.delay = 9;
    b.yoyo = true;
    EXPECT_TRUE(a.equals(b));
    b.targets[0].end = 31;
    EXPECT_FALSE(a.equals(b));
    b.targets[0].end = 30;
    b.easingVariant = 1;
    EXPECT_FALSE(a.equals(b));
    // A target count beyond the other's targets cannot match (and is not read).
    Tween c = makeTween(3, &y);
    c.targetCount = 5;
    EXPECT_FALSE(a.equals(c));
}

TEST_F(TweenTest, CompletionRemovesTheCompletedTweenNotAnEarlierEqualOne) {
    float slow = -1, fast = -1;
    Tween waiting = makeTween(3, &slow);
    waiting.delay = 10; // equal to the next tween, but still waiting for its delay
    manager.add(waiting);
    manager.add(makeTween(3, &fast));
    for (int now = 1; now <= 4; ++now) {
        manager.update(now);
    }
    ASSERT_EQ(manager.tweenCount(), 1);
    EXPECT_EQ(manager.tweens().front().targets[0].target, &slow);
    EXPECT_EQ(listener.count("complete"), 1);
    // The remaining tween still runs to its own end.
    for (int now = 5; now <= 20; ++now) {
        manager.update(now);
    }
    EXPECT_EQ(manager.tweenCount(), 0);
    EXPECT_FLOAT_EQ(slow, 20.0f);
}

} // namespace
} // namespace ql
