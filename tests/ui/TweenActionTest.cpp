/*
 * Steps tweens by hand with fixed frame times and checks the values that arrive on a real Sprite,
 * so easing, finishing and property setters are tested together. Single tweens are compared with
 * tables of expected values. InHoldOutAction is built from a template tween and followed through
 * its phases, first undisturbed and then interrupted by retriggers. The sprite is declared before
 * the action that points to it, so it is still alive whenever the action steps.
 */
#include "ui/TweenAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/DisplayObject.h"

namespace ql {
namespace {

constexpr int32_t kX = static_cast<int32_t>(TweenProperty::kX);

// The x values a tween from 0 to 100 over 1 s applies after each 0.25 s step.
std::vector<float> xs(int32_t type, int32_t mode) {
    // The first step applies the value at time 0, so a 1 s tween stepped by 0.25 s gives five
    // values: those at 0, 0.25, 0.5 and 0.75 s, and the end.
    Sprite target;
    TweenAction tween(kX, 1.0f, &target, 0.0f, 100.0f, false, type, mode);
    std::vector<float> out;
    bool finished = false;
    // The limit of 10 steps ends the loop for a tween that does not finish; the size check in the
    // test then reports it.
    for (int i = 0; i < 10 && !finished; ++i) {
        finished = tween.step(0.25f);
        out.push_back(target.getX());
    }
    return out;
}

TEST(TweenActionTest, EachStepAppliesTheValueBeforeItsTimeAndTheEndIsExact) {
    using namespace tween_easing;
    // The expected numbers are the easing curve times the range of 100. Quadratic out at 0.25 is 1
    // - 0.75 * 0.75 = 0.4375, so 43.75; exponential in at 0.5 is 2 to the power -5, so 3.125. The
    // last value is 100 even for types and modes without a curve, because the finishing step
    // applies the end value itself.
    const struct {
        const char* name;
        int32_t type, mode;
        std::vector<float> values;
    } cases[] = {
        {"linear", kLinear, kIn, {0.0f, 25.0f, 50.0f, 75.0f, 100.0f}},
        {"quadratic in", kQuadratic, kIn, {0.0f, 6.25f, 25.0f, 56.25f, 100.0f}},
        {"quadratic: mode 2 eases in too", kQuadratic, kInToo, {0.0f, 6.25f, 25.0f, 56.25f, 100.0f}},
        {"quadratic out", kQuadratic, kOut, {0.0f, 43.75f, 75.0f, 93.75f, 100.0f}},
        {"cubic in and out", kCubic, kInOut, {0.0f, 6.25f, 50.0f, 93.75f, 100.0f}},
        // Back out overshoots at 0.75 s; the end is still exactly 100.
        {"back out", kBack, kOut, {0.0f, 81.74f, 108.77f, 106.41f, 100.0f}},
        {"exponential in", kExponential, kIn, {0.0f, 0.55f, 3.125f, 17.68f, 100.0f}},
        {"no easing type: the start until the end", 0, kIn, {0.0f, 0.0f, 0.0f, 0.0f, 100.0f}},
        {"type 7 likewise", 7, kIn, {0.0f, 0.0f, 0.0f, 0.0f, 100.0f}},
        {"mode 0 likewise", kLinear, 0, {0.0f, 0.0f, 0.0f, 0.0f, 100.0f}},
    };
    for (const auto& c : cases) {
        const std::vector<float> got = xs(c.type, c.mode);
        // This has to stop the test on a mismatch, since the loop below indexes c.values by the
        // length of got.
        ASSERT_EQ(got.size(), c.values.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.values[i], 0.1f) << c.name << " step " << i;
        }
    }
}

TEST(TweenActionTest, PropertiesReachTheirSetters) {
    const struct {
        TweenProperty property;
        float value;
    } cases[] = {{TweenProperty::kX, 3.0f},      {TweenProperty::kY, 4.0f},         {TweenProperty::kScale, 2.0f},
                 {TweenProperty::kBrightness, 1.0f}, {TweenProperty::kScaleY, 0.5f}, {TweenProperty::kAlpha, 0.2f}};
    for (const auto& c : cases) {
        Sprite target;
        // Hidden at first, so the visibility check after the step passes only if the tween has
        // shown the sprite.
        target.setVisible(false);
        // Start and end are the same value and the duration is 0, so a single step finishes and
        // the result does not depend on the easing.
        TweenAction tween(static_cast<int32_t>(c.property), 0.0f, &target, c.value, c.value, true,
                          tween_easing::kLinear, tween_easing::kIn);
        EXPECT_TRUE(tween.step(0.1f));
        EXPECT_TRUE(target.isVisible()) << "shown first";
        const ColorTransform& colour = target.getColorTransform();
        switch (c.property) {
        case TweenProperty::kX: EXPECT_FLOAT_EQ(target.getX(), 3.0f); break;
        case TweenProperty::kY: EXPECT_FLOAT_EQ(target.getY(), 4.0f); break;
        case TweenProperty::kScale:
            EXPECT_FLOAT_EQ(target.getScaleX(), 2.0f);
            EXPECT_FLOAT_EQ(target.getScaleY(), 2.0f);
            break;
        case TweenProperty::kBrightness:
            EXPECT_EQ(colour.addRed, 255);
            EXPECT_EQ(colour.addGreen, 255);
            EXPECT_EQ(colour.addBlue, 255);
            EXPECT_EQ(colour.multiplyAlpha, 255) << "multipliers untouched";
            break;
        case TweenProperty::kScaleY:
            EXPECT_FLOAT_EQ(target.getScaleY(), 0.5f);
            EXPECT_FLOAT_EQ(target.getScaleX(), 1.0f);
            break;
        // Alpha goes into the multiplier, not the added colour: 0.2 * 255 = 51.
        case TweenProperty::kAlpha: EXPECT_EQ(colour.multiplyAlpha, 51); break;
        }
    }
    Sprite target;
    applyTweenProperty(&target, 4, 0.0f);
    EXPECT_EQ(target.getColorTransform().addRed, 0);
    applyTweenProperty(&target, 9, 5.0f); // an unknown property changes nothing
    applyTweenProperty(nullptr, 1, 5.0f);
    EXPECT_FLOAT_EQ(target.getX(), 0.0f);
}

// The template's own duration is 0. The phases take their lengths from the InHoldOutAction
// constructor, which is why the tests can see values half way through a phase.
std::unique_ptr<TweenAction> xTemplate(Sprite& target) {
    return std::make_unique<TweenAction>(kX, 0.0f, &target, 0.0f, 100.0f, false, tween_easing::kLinear,
                                         tween_easing::kIn);
}

TEST(InHoldOutActionTest, GoesInHoldsAndGoesBack) {
    Sprite target;
    InHoldOutAction action(0.5f, 0.5f, 0.5f, xTemplate(target));
    std::vector<int32_t> phases;
    std::vector<float> values;
    bool finished = false;
    // With 0.25 s steps the first call only enters the in phase. Calls 2 to 4 then run in (0, 50,
    // 100), 5 to 7 hold and 8 to 10 run out (100, 50, 0). A call that ends a phase already reports
    // the next one, so phase 2 first appears at the fourth call.
    for (int i = 0; i < 40 && !finished; ++i) {
        finished = action.step(0.25f);
        phases.push_back(action.phase());
        values.push_back(target.getX());
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(phases, (std::vector<int32_t>{1, 1, 1, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_FLOAT_EQ(values[1], 0.0f);   // the first in step applies the start
    EXPECT_FLOAT_EQ(values[2], 50.0f);  // linear in, eased out
    EXPECT_FLOAT_EQ(values[5], 100.0f); // resting at the end
    EXPECT_FLOAT_EQ(values[8], 50.0f);  // on the way back
    EXPECT_FLOAT_EQ(values.back(), 0.0f);
}

TEST(InHoldOutActionTest, ARetriggerRestartsTheHoldOrResumesTheInPhaseWhereTheOutPhaseWas) {
    Sprite target;
    InHoldOutAction action(1.0f, 1.0f, 1.0f, xTemplate(target));
    action.retrigger(); // not started: nothing
    EXPECT_EQ(action.phase(), InHoldOutAction::kNotStarted);
    while (action.phase() != InHoldOutAction::kHold) {
        action.step(0.5f);
    }
    action.step(0.5f);
    ASSERT_NE(action.current(), nullptr);
    EXPECT_FLOAT_EQ(action.current()->elapsed(), 0.5f);
    action.retrigger();
    EXPECT_EQ(action.phase(), InHoldOutAction::kHold);
    EXPECT_FLOAT_EQ(action.current()->elapsed(), 0.0f) << "the hold starts again";

    while (action.phase() != InHoldOutAction::kOut) {
        action.step(0.5f);
    }
    // The step that entered the out phase did not advance its tween, so these two steps bring it
    // to 0.5 s of 1 s, which is x = 50 on the way from 100 to 0.
    action.step(0.25f);
    action.step(0.25f);
    const float reached = evaluateTween(*action.current());
    EXPECT_NEAR(reached, 50.0f, 0.01f) << "half way back";
    action.retrigger();
    EXPECT_EQ(action.phase(), InHoldOutAction::kIn);
    const float resumed = evaluateTween(*action.current());
    // An in phase restarted from its beginning would give 0 here and fail the first check. The
    // upper bound is the tween's range of 100 times one retrigger step, plus a little for
    // rounding.
    EXPECT_GT(resumed, reached);
    EXPECT_LT(resumed, reached + 100.0f * InHoldOutAction::kRetriggerStep + 0.01f)
        << "resumed within one fixed step of the interrupted value, not at the start";
}

} // namespace
} // namespace ql
