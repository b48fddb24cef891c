// The model holder's frame: the node's transform from the placement or a bone, its affine inverse, the
// clocks, effects and anchors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "scene3d/ModelHolder.h"

namespace ql {
namespace {

Matrix4 placed(float angle, float scale, Vector3 at) {
    Matrix4 m = Matrix4::rotationDegrees({0, 0, 1}, angle);
    Matrix4 s;
    s.m[0] = scale;
    s.m[5] = scale * 2.0f;
    s.m[10] = scale * 0.5f;
    m.multiply(s);
    m.m[12] = at.x;
    m.m[13] = at.y;
    m.m[14] = at.z;
    return m;
}

void expectNear(const Matrix4& a, const Matrix4& b, float tolerance) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
    }
}

TEST(Matrix4AffineInverseTest, InvertsAffineMatricesAndRefusesSingularOnes) {
    const Matrix4 cases[] = {Matrix4::identity(), placed(30, 2, {1, -2, 3}), placed(-145, 0.01f, {100, 5, 0}),
                             placed(90, 1000, {0, 0, -7})};
    for (const Matrix4& m : cases) {
        Matrix4 inverse = m;
        ASSERT_TRUE(inverse.invertAffine());
        Matrix4 product = m;
        product.multiply(inverse);
        expectNear(product, Matrix4::identity(), 1e-4f);
    }
    Matrix4 flat = placed(10, 1, {1, 2, 3});
    for (int r = 0; r < 3; ++r) {
        flat.m[8 + r] = 0.0f; // the z column gone
    }
    Matrix4 unchanged = flat;
    EXPECT_FALSE(flat.invertAffine());
    expectNear(flat, unchanged, 0.0f);
    // Two equal columns of a turned, scaled matrix; and a tiny but regular scale, which is kept.
    Matrix4 twin = placed(33, 7, {1, 1, 1});
    for (int r = 0; r < 3; ++r) {
        twin.m[4 + r] = twin.m[r];
    }
    EXPECT_FALSE(twin.invertAffine());
    Matrix4 tiny = placed(0, 1e-12f, {0, 0, 0});
    EXPECT_TRUE(tiny.invertAffine());
    EXPECT_NEAR(tiny.m[0] * 1e-12f, 1.0f, 1e-5f);
}

TEST(AnimationClockTest, WrapsWhenLoopingAndStopsAtTheEndOtherwise) {
    const struct {
        float time, speed, length, loopLength;
        bool loops;
        float dt, expected;
    } cases[] = {
        {0.0f, 1.0f, 2.0f, 2.0f, true, 0.5f, 0.5f},   {1.5f, 1.0f, 2.0f, 2.0f, true, 1.0f, 0.5f},
        {1.5f, 2.0f, 2.0f, 1.0f, true, 1.0f, 1.5f},   {1.5f, 1.0f, 2.0f, 2.0f, false, 1.0f, 2.0f},
        {0.0f, 1.0f, 2.0f, 2.0f, true, 1000.5f, 0.5f}, {1.0f, 1.0f, 2.0f, 0.0f, true, 5.0f, 0.0f},
    };
    for (const auto& c : cases) {
        AnimationClock clock{c.time, c.speed, c.length, c.loopLength, c.loops};
        clock.advance(c.dt);
        EXPECT_NEAR(clock.time, c.expected, 1e-3f) << c.time << " + " << c.dt;
    }
}

class CountingEffect final : public HolderEffect {
public:
    explicit CountingEffect(int frames, int* seen) : left_(frames), seen_(seen) {}
    bool advance(float) override {
        ++*seen_;
        return --left_ <= 0;
    }

private:
    int left_;
    int* seen_;
};

class TimedCounter final : public TimedEffect {
public:
    explicit TimedCounter(int untilMs, std::vector<int>* steps) : until_(untilMs), steps_(steps) {}
    bool advanceMs(int ms) override {
        steps_->push_back(ms);
        total_ += ms;
        return total_ >= until_;
    }

private:
    int until_;
    int total_ = 0;
    std::vector<int>* steps_;
};

TEST(ModelHolderTest, WithoutAttachmentTheNodeTakesThePlacementThroughOffsetAndExtra) {
    ModelHolder holder;
    holder.localTransform = placed(40, 3, {5, 6, 7});
    holder.update(0.016f);
    expectNear(holder.node.transform, holder.localTransform, 0.0f);
    Matrix4 product = holder.node.transform;
    product.multiply(holder.node.inverseTransform);
    expectNear(product, Matrix4::identity(), 1e-4f);

    holder.offsetTransform = placed(0, 1, {1, 0, 0});
    holder.extraTransform = placed(90, 1, {0, 0, 0});
    holder.update(0.016f);
    Matrix4 expected = holder.localTransform;
    expected.multiply(holder.offsetTransform);
    expected.multiply(holder.extraTransform);
    expectNear(holder.node.transform, expected, 1e-5f);
}

TEST(ModelHolderTest, AnAttachedHolderFollowsItsBoneMirroredOnRequestAndAdvancesTheModelsClock) {
    AnimatedModel model;
    model.clock = AnimationClock{0.0f, 2.0f, 10.0f, 10.0f, true};
    model.bones = {Matrix4::identity(), placed(30, 1, {4, 0, 0})};
    ModelHolder holder;
    holder.attachment = &model;
    holder.boneIndex = 1;
    holder.update(0.5f);
    expectNear(holder.node.transform, model.bones[1], 1e-6f);
    EXPECT_FLOAT_EQ(model.clock.time, 1.0f);

    holder.mirror = true;
    holder.update(0.0f);
    // A point on the bone's +x axis lands where -x lands without the mirror.
    const Vector3 mirrored = holder.node.transform.transformPoint({1, 0, 0});
    const Vector3 plain = model.bones[1].transformPoint({-1, 0, 0});
    EXPECT_NEAR(mirrored.x, plain.x, 1e-5f);
    EXPECT_NEAR(mirrored.y, plain.y, 1e-5f);
    // A bone index past the bones is the identity.
    holder.mirror = false;
    holder.boneIndex = 7;
    holder.update(0.0f);
    expectNear(holder.node.transform, Matrix4::identity(), 0.0f);
}

TEST(ModelHolderTest, ASingularTransformLeavesTheInverseEqualToTheTransform) {
    ModelHolder holder;
    holder.localTransform = placed(0, 1, {3, 3, 3});
    holder.extraTransform.m[0] = 0.0f; // x collapses
    holder.update(0.016f);
    expectNear(holder.node.inverseTransform, holder.node.transform, 0.0f);
}

TEST(ModelHolderTest, ViewsEffectsImagesAndAnchorsRunEveryFrame) {
    ModelHolder holder;
    holder.views.push_back(std::make_unique<ModelView>());
    holder.views.push_back(std::make_unique<ModelView>());
    holder.views[1]->active = false;
    int seen = 0;
    holder.effects[0].push_back(std::make_unique<CountingEffect>(1, &seen));
    holder.effects[1].push_back(std::make_unique<CountingEffect>(3, &seen));
    std::vector<int> steps;
    holder.timedEffects.push_back(std::make_unique<TimedCounter>(40, &steps));
    std::vector<Vector3> moved;
    holder.anchors.push_back({{300, 600, 180}, [&moved](float x, float y, float depth) { moved.push_back({x, y, depth}); }});
    for (int frame = 0; frame < 4; ++frame) {
        holder.update(0.0259f);
    }
    EXPECT_EQ(holder.views[0]->updates, 4);
    EXPECT_EQ(holder.views[1]->updates, 0);
    EXPECT_EQ(seen, 1 + 3); // each effect until it finished
    EXPECT_TRUE(holder.effects[0].empty());
    EXPECT_TRUE(holder.effects[1].empty());
    EXPECT_EQ(steps, (std::vector<int>{25, 25})); // whole milliseconds; removed once complete
    EXPECT_TRUE(holder.timedEffects.empty());
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_FLOAT_EQ(moved[0].x, 1.0f);
    EXPECT_FLOAT_EQ(moved[0].y, -2.0f);
    EXPECT_FLOAT_EQ(moved[0].z, 1.0f);
}

TEST(SceneNodeTest, TheScalarMarksTheNodeInvalid) {
    SceneNode node;
    EXPECT_TRUE(node.isValid());
    node.setScalarAndInvalidate(1500.0f);
    EXPECT_FALSE(node.isValid());
    EXPECT_FLOAT_EQ(node.getScalar(), 1500.0f);
}

TEST(ModelViewportTest, SetAnimationStartsEveryInstanceAndTheFollowerTakesOverAtTheEnd) {
    ModelViewport viewport;
    EXPECT_EQ(viewport.setAnimation(19, 3, -1.0f), 0); // no instances: nothing
    EXPECT_EQ(viewport.firstModel(), nullptr);
    for (float length : {0.5f, 0.0f}) { // the second instance's length is not known
        auto view = std::make_unique<ModelView>();
        view->clock.length = length;
        view->clock.time = 0.3f;
        view->clock.loops = true;
        viewport.views.push_back(std::move(view));
    }
    EXPECT_EQ(viewport.setAnimation(-2, 3, 0.0f), 0); // a negative id is no animation
    ASSERT_EQ(viewport.setAnimation(19, 3, -1.0f), 2);
    for (const auto& view : viewport.views) {
        EXPECT_EQ(view->animation, 19);
        EXPECT_EQ(view->nextAnimation, 3);
        EXPECT_FLOAT_EQ(view->fadeTime, -1.0f);
        EXPECT_EQ(view->effectStarts, 1);
        EXPECT_FLOAT_EQ(view->clock.time, 0.0f); // from its beginning, once
        EXPECT_FALSE(view->clock.loops);
    }
    viewport.update(0.3f);
    EXPECT_EQ(viewport.views[0]->animation, 19);
    viewport.update(0.3f); // past the end of the first: its follower loops from the start
    EXPECT_EQ(viewport.views[0]->animation, 3);
    EXPECT_EQ(viewport.views[0]->nextAnimation, -1);
    EXPECT_TRUE(viewport.views[0]->clock.loops);
    EXPECT_FLOAT_EQ(viewport.views[0]->clock.time, 0.0f);
    EXPECT_EQ(viewport.views[1]->animation, 19); // no known end: still playing
    // Without a follower the animation holds its last frame.
    EXPECT_EQ(viewport.setAnimation(7, -1, 0.0f), 2);
    viewport.update(1.0f);
    EXPECT_EQ(viewport.views[0]->animation, 7);
    EXPECT_FLOAT_EQ(viewport.views[0]->clock.time, 0.5f);
}

} // namespace
} // namespace ql
