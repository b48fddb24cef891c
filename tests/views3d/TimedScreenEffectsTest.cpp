/*
 * Checks how a timed screen effect hides, moves, scales and fades, and how a list of such effects
 * is stepped. makeEffect builds one with known offsets, update drives its sprite, and the tests
 * read position, scale and alpha back from it. The delay is used up before elapsed starts to
 * count, and elapsed picks the point on the curve, so a test can set it directly. The screen point
 * is refreshed separately, from a path put through the host camera.
 */
#include "views3d/TimedScreenEffects.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ql;

namespace {

std::unique_ptr<TimedScreenEffect> makeEffect(float f1, float f2, float delay = 0.0f) {
    auto effect = std::make_unique<TimedScreenEffect>(std::make_unique<Sprite>());
    effect->firstDuration = f1;
    effect->secondDuration = f2;
    effect->delay = delay;
    effect->scale = 2.0f;
    effect->screenPoint = {100, 50};
    effect->startOffset = {0, 0};
    effect->middleOffset = {10, 0};
    effect->endOffset = {10, -40};
    return effect;
}

// Moves by dt along x at each call, so the 1.5 reached from 1 after updateScreenPoint(0.5f) shows
// both the step handed over and that advance ran once.
struct WalkingPath : IScreenEffectPath {
    Vector3 at{1, 2, 3};
    Vector3 advance(float dt) override {
        at.x += dt;
        return at;
    }
};

} // namespace

TEST(TimedScreenEffect, StaysHiddenThroughItsDelay) {
    auto effect = makeEffect(1, 1, 0.5f);
    for (int i = 0; i < 4; ++i) { // steps of an exact binary fraction: the delay reaches 0 after four
        EXPECT_FALSE(effect->update(0.125f));
        EXPECT_FALSE(effect->visual()->isVisible()) << i;
        EXPECT_EQ(effect->elapsed, 0.0f);
    }
    // The fourth step used up the delay yet left the sprite hidden; it takes one more update to
    // show it.
    effect->update(0.125f);
    EXPECT_TRUE(effect->visual()->isVisible());
}

TEST(TimedScreenEffect, CurveOfPositionScaleAndFade) {
    // elapsed before the step -> position x, y, scale, alpha (linear curve, F1 = F2 = 1, scale 2)
    struct Row {
        float e;
        float x, y, scale, alpha;
    } rows[] = {
        {0.0f, 100.0f, 50.0f, 1.0f, 1.0f},                                       // half scale at the start
        {0.25f, 105.0f, 50.0f, 2.0f * (0.5f + 0.5f * std::sin(0.5f * 1.57f)), 1.0f},
        {0.5f, 110.0f, 50.0f, 2.0f * (0.5f + 0.5f * std::sin(1.57f)), 1.0f},     // the first leg done at F1 / 2
        {0.9f, 110.0f, 50.0f, 2.0f * (0.5f + 0.5f * std::sin(1.57f)), 1.1f / 1.2f}, // fading after 0.8
        {1.5f, 110.0f, 30.0f, 2.0f, 0.5f / 1.2f},                                // halfway along the second leg
        {2.0f, 110.0f, 10.0f, 2.0f, 0.0f},
    };
    for (const Row& row : rows) {
        auto effect = makeEffect(1, 1);
        // A step of 0 evaluates the curve exactly at the elapsed set here: 0.25 is half of the
        // first leg's 0.5, so x is 100 + 0.5 x 10 = 105.
        effect->elapsed = row.e;
        effect->update(0.0f);
        EXPECT_NEAR(effect->getX(), row.x, 1e-4f) << row.e;
        EXPECT_NEAR(effect->getY(), row.y, 1e-4f) << row.e;
        EXPECT_NEAR(effect->getScaleX(), row.scale, 1e-4f) << row.e;
        EXPECT_NEAR(effect->getAlpha(), row.alpha, 0.01f) << row.e;
    }
}

TEST(TimedScreenEffect, ScreenPointFollowsItsPathThroughTheHostCamera) {
    auto effect = makeEffect(1, 1);
    Matrix4 camera = Matrix4::fromUniformScale(0.5f);
    camera.m[15] = 2.0f; // w = 2: the point is divided by 2 once more
    effect->hostViewProjection = &camera;
    effect->path = std::make_unique<WalkingPath>();
    effect->updateScreenPoint(0.5f);
    // (1.5, 2, 3) x 300 = (450, 600, 900) -> (450, -600) x 0.5 / 2
    EXPECT_FLOAT_EQ(effect->screenPoint.x, 112.5f);
    EXPECT_FLOAT_EQ(effect->screenPoint.y, -150.0f);
}

TEST(TimedScreenEffect, TheListDeletesFinishedEffectsAndKeepsTheOrderOfTheRest) {
    std::vector<std::unique_ptr<TimedScreenEffect>> list;
    Sprite layer;
    const float lengths[] = {0.1f, 5.0f, 0.1f, 6.0f};
    std::vector<TimedScreenEffect*> survivors;
    for (float f : lengths) {
        list.push_back(makeEffect(f, 0.0f));
        layer.addChild(list.back().get());
        if (f > 1.0f) {
            // These pointers stay good while the list closes its gaps, because moving a unique_ptr
            // leaves the effect itself in place.
            survivors.push_back(list.back().get());
        }
    }
    EXPECT_EQ(updateTimedScreenEffects(list, 0.05f), 0);
    // Elapsed comes to 0.05 + 0.1 = 0.15, past the 0.1 of the first and third effects.
    EXPECT_EQ(updateTimedScreenEffects(list, 0.1f), 2); // two finish in one step
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].get(), survivors[0]);
    EXPECT_EQ(list[1].get(), survivors[1]);
    EXPECT_EQ(layer.getNumChildren(), 2);
}
