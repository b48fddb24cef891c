// The model holder's frame: the node's transform from the placement or a bone, its affine inverse, the
// clocks, effects and anchors.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>
#include <vector>

#include "scene3d/ModelHolder.h"
#include "core/Easing.h"
#include "scene3d/ModelAnimationAction.h"
#include "ui/UiActions.h"

namespace ql {
namespace {

// Turns about z by the angle in degrees and scales the axes unequally: a scale of 2 gives 2, 4 and
// 1 along x, y and z. An inverse or product that assumed one scale for the three axes would show
// up in the tests built on it.
Matrix4 placed(float angle, float scale, Vector3 at) {
    Matrix4 m = Matrix4::rotationDegrees({0, 0, 1}, angle);
    Matrix4 s;
    s.m[0] = scale;
    s.m[5] = scale * 2.0f;
    // The factors 1, 2 and 0.5 multiply to 1, so the determinant is the cube of the scale: 1e-6
    // for a scale of 0.01, 1e9 for a scale of 1000.
    s.m[10] = scale * 0.5f;
    m.multiply(s);
    // The translation is written after the product, so the place given lands in the matrix as it
    // is, neither turned nor scaled.
    m.m[12] = at.x;
    m.m[13] = at.y;
    m.m[14] = at.z;
    return m;
}

// Compares element by element and names the one that differs. A tolerance of 0 asks for equal
// values, which the tests use where a matrix must be passed on or kept rather than recomputed.
void expectNear(const Matrix4& a, const Matrix4& b, float tolerance) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
    }
}

// The inverse works in place and reports success. A matrix that cannot be inverted makes it return
// false and keep its elements, so callers may go on using the matrix after a refusal.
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
    // With the z column zero, depth is lost and the determinant is 0. The translation stays, so
    // the comparison below also notices a refusal that had already changed that part.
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
    // Rounding may leave the determinant of two equal columns slightly off zero, so comparing it
    // with exactly 0 is not enough to refuse this matrix reliably.
    EXPECT_FALSE(twin.invertAffine());
    // The determinant here is about 1e-36, yet the matrix is regular. A fixed cutoff such as 1e-20
    // would refuse it, so the test for singularity has to take the size of the columns into
    // account.
    Matrix4 tiny = placed(0, 1e-12f, {0, 0, 0});
    EXPECT_TRUE(tiny.invertAffine());
    EXPECT_NEAR(tiny.m[0] * 1e-12f, 1.0f, 1e-5f);
}

// A looping clock that passes its length steps back by whole loop lengths until it is below the
// length again. With length 2 and loop length 1, 1.5 + 2 * 1 = 3.5 goes to 2.5 and then 1.5, so
// the part before the loop plays once. A loop length of 0 cannot be stepped back by and gives 0;
// without looping, 2.5 is held at 2.
TEST(AnimationClockTest, WrapsWhenLoopingAndStopsAtTheEndOtherwise) {
    const struct {
        float time, speed, length, loopLength;
        bool loops;
        float dt, expected;
    } cases[] = {
        {0.0f, 1.0f, 2.0f, 2.0f, true, 0.5f, 0.5f},   {1.5f, 1.0f, 2.0f, 2.0f, true, 1.0f, 0.5f},
        {1.5f, 2.0f, 2.0f, 1.0f, true, 1.0f, 1.5f},   {1.5f, 1.0f, 2.0f, 2.0f, false, 1.0f, 2.0f},
        {0.0f, 1.0f, 2.0f, 2.0f, true, 1000.5f, 0.5f}, {1.0f, 1.0f, 2.0f, 0.0f, true, 5.0f, 0.0f},
        // Stopped, it stays where it was set, past its known length too.
        {12.0f, 0.0f, 0.0f, 0.0f, false, 0.5f, 12.0f}, {12.0f, 0.0f, 2.0f, 2.0f, true, 0.5f, 12.0f},
    };
    for (const auto& c : cases) {
        AnimationClock clock{c.time, c.speed, c.length, c.loopLength, c.loops};
        // The step is scaled by the speed before it is added. A speed of 0 must also skip the end
        // handling, or a clock set to 12 with length 2 would be pulled back.
        clock.advance(c.dt);
        EXPECT_NEAR(clock.time, c.expected, 1e-3f) << c.time << " + " << c.dt;
    }
}

// Counts its calls into an integer the test owns, since the holder destroys the effect once it
// finishes and the count has to outlive it.
class CountingEffect final : public HolderEffect {
public:
    explicit CountingEffect(int frames, int* seen) : left_(frames), seen_(seen) {}
    bool advance(float) override {
        ++*seen_;
        // The count is lowered before the comparison, so an effect of 1 frame reports its end on
        // its first call and one of 3 on its third. True means finished.
        return --left_ <= 0;
    }

private:
    int left_;
    int* seen_;
};

// Records the step of each call in a vector the test owns, and finishes once the steps add up to
// the given time. Like the effect above, it can be gone by the time its record is read.
class TimedCounter final : public HolderTimedEffect {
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

// The node's transform is the product of placement, offset and extra, in that order. The defaults
// of the last two leave the placement as it is, hence the tolerance of 0 in the first comparison.
TEST(ModelHolderTest, WithoutAttachmentTheNodeTakesThePlacementThroughOffsetAndExtra) {
    ModelHolder holder;
    holder.localTransform = placed(40, 3, {5, 6, 7});
    holder.update(0.016f);
    expectNear(holder.node.transform, holder.localTransform, 0.0f);
    Matrix4 product = holder.node.transform;
    product.multiply(holder.node.inverseTransform);
    expectNear(product, Matrix4::identity(), 1e-4f);

    // The offset moves along x and the extra transform turns by 90 degrees with unequal scales.
    // The two do not commute, so multiplying them in the other order would fail the comparison.
    holder.offsetTransform = placed(0, 1, {1, 0, 0});
    holder.extraTransform = placed(90, 1, {0, 0, 0});
    holder.update(0.016f);
    Matrix4 expected = holder.localTransform;
    expected.multiply(holder.offsetTransform);
    expected.multiply(holder.extraTransform);
    expectNear(holder.node.transform, expected, 1e-5f);
}

// With an attachment, the node's transform comes from the bone at the holder's index, and the
// holder's update moves the attached model's clock too: 0.5 seconds at speed 2 give a clock time
// of 1.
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
    // A step of 0 recomputes the transform with the clock standing still.
    holder.update(0.0f);
    // A point on the bone's +x axis lands where -x lands without the mirror.
    const Vector3 mirrored = holder.node.transform.transformPoint({1, 0, 0});
    const Vector3 plain = model.bones[1].transformPoint({-1, 0, 0});
    EXPECT_NEAR(mirrored.x, plain.x, 1e-5f);
    EXPECT_NEAR(mirrored.y, plain.y, 1e-5f);
    // A bone index past the bones is the identity.
    holder.mirror = false;
    // The model has two bones, so 7 is out of range. The mirror was switched off first because it
    // would turn the identity's x axis around and the exact comparison would fail.
    holder.boneIndex = 7;
    holder.update(0.0f);
    expectNear(holder.node.transform, Matrix4::identity(), 0.0f);
}

// Code that reads the inverse must not assume that its product with the transform is the identity:
// when the product of the three transforms is singular, both fields hold the same matrix. This
// agrees with the affine inverse keeping a matrix it refuses.
TEST(ModelHolderTest, ASingularTransformLeavesTheInverseEqualToTheTransform) {
    ModelHolder holder;
    holder.localTransform = placed(0, 1, {3, 3, 3});
    holder.extraTransform.m[0] = 0.0f; // x collapses
    holder.update(0.016f);
    expectNear(holder.node.inverseTransform, holder.node.transform, 0.0f);
}

// Four equal frames drive the views, both effect lists, the timed effects and the anchors of one
// holder. Finished effects leave their lists during the run, while the active view and the anchor
// go on to the end.
TEST(ModelHolderTest, ViewsEffectsImagesAndAnchorsRunEveryFrame) {
    ModelHolder holder;
    holder.views.push_back(std::make_unique<ModelView>());
    holder.views.push_back(std::make_unique<ModelView>());
    holder.views[1]->active = false;
    int seen = 0;
    // The two lists finish at different times, on frame 1 and on frame 3. Frame 4 adds nothing to
    // the count, so the total is 4.
    holder.effects[0].push_back(std::make_unique<CountingEffect>(1, &seen));
    holder.effects[1].push_back(std::make_unique<CountingEffect>(3, &seen));
    std::vector<int> steps;
    // A frame of 0.0259 seconds is 25.9 ms and arrives as 25, cut off and not rounded to 26. The
    // total is 25 after the first frame and 50 after the second, which passes 40 and ends the
    // effect.
    holder.timedEffects.push_back(std::make_unique<TimedCounter>(40, &steps));
    std::vector<Vector3> moved;
    // The callback receives the anchor converted, not as stored: 300, 600, 180 arrive as 1, -2, 1,
    // with y changing its sign. It is called in all four frames, although nothing about the anchor
    // changes.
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

// The new value is compared with the stored one. A change that is too small is not stored either:
// after 2.00005 the scalar still reads 2, so small steps are measured from the last accepted value
// and cannot creep away unnoticed.
TEST(SceneNodeTest, OnlyAScalarChangeAbove1e4InvalidatesTheNodeAndItsSubtree) {
    struct Case {
        float value;
        bool changes;
    };
    // The differences from 2 are 0, 0.00005 up and down, 0.0002 and 1. Having one on either side
    // shows that the size of the change counts, not its sign.
    const Case cases[] = {{2.0f, false}, {2.00005f, false}, {1.99995f, false}, {2.0002f, true}, {1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SceneNode parent;
        SceneNode child;
        parent.addChild(&child);
        parent.setScalarAndInvalidate(2.0f);
        // Storing the 2 has just invalidated the parent and dirtied its child. Both states are
        // cleared here, since otherwise the checks below could not tell a new change from this
        // one.
        parent.updateTransform(true); // settled: valid and clean
        child.updateTransform(true);
        parent.validate();
        ASSERT_TRUE(parent.isValid());
        ASSERT_FALSE(child.isDirty());
        parent.setScalarAndInvalidate(c.value);
        EXPECT_EQ(parent.isValid(), !c.changes);
        EXPECT_EQ(child.isDirty(), c.changes);
        EXPECT_FLOAT_EQ(parent.getScalar(), c.changes ? c.value : 2.0f);
        // The parent was given the address of a local that is destroyed before it, so the child is
        // unlinked while both still exist.
        child.removeFromParent();
    }
}

// A nonzero flag makes the viewport use the matrices it was given in place of those of its orbit
// camera. Clipping still applies on top of the given projection.
TEST(ModelViewportTest, AFixedCameraKeepsItsMatricesThroughFramesAndGesturesUntilFlagZero) {
    ModelViewport viewport;
    // The aspect of 0.75 is that of the frame used below, 120 by 160 pixels.
    const Matrix4 projection = Matrix4::perspective(20.0f, 0.75f, 10.5f, 199.5f);
    const Matrix4 view = Matrix4::lookAt({0.0f, 5.0f, 105.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    viewport.setCamera(projection, view, 2);
    EXPECT_EQ(viewport.cameraFlag(), 2);
    for (int frame = 0; frame < 2; ++frame) {
        viewport.update(0.1f);
        // An unclipped frame keeps the projection; the view is the one given.
        viewport.prepareFrame(100.0f, 50.0f, 220.0f, 210.0f, 100, 50, 220, 210);
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(viewport.camera->projection.m[i], projection.m[i]) << i;
            EXPECT_FLOAT_EQ(viewport.camera->view.m[i], view.m[i]) << i;
        }
    }
    // A frame clipped to its left half widens the projection of what is left.
    viewport.prepareFrame(100.0f, 50.0f, 220.0f, 210.0f, 100, 50, 160, 210);
    // The clip keeps columns 100 to 160, which is 60 of 120, so x is stretched by 120 / 60 = 2.
    EXPECT_NEAR(viewport.camera->projection.m[0], projection.m[0] * 2.0f, 1e-4f);
    // Flag 0: the orbit camera's own projection again.
    viewport.setCamera(projection, view, 0);
    viewport.prepareFrame(100.0f, 50.0f, 220.0f, 210.0f, 100, 50, 220, 210);
    // The same view was passed along with flag 0 and must not be used. Element 14 is the view's
    // translation along z, about -105.1 for the given camera, and the orbit camera's differs.
    EXPECT_GT(std::fabs(viewport.camera->view.m[14] - view.m[14]), 1e-3f);
}

// The result is the number of instances started, 0 when there are none. The factor becomes the
// clock's speed, so 0 shows the first frame standing still.
TEST(ModelViewportTest, PlayAnimationStartsEveryInstanceWithoutAFollowerAtItsTimeFactor) {
    ModelViewport viewport;
    EXPECT_EQ(viewport.playAnimation(7, 0.0f), 0);
    viewport.views.push_back(std::make_unique<ModelView>());
    viewport.views.push_back(std::make_unique<ModelView>());
    // Gives the second instance a running animation with a follower, both of which the calls below
    // have to replace.
    viewport.views[1]->setAnimation(3, 4, true, 0.2f);
    // NaN must come out as a speed of 0, because added to a clock's time it would make the time
    // NaN for good.
    const std::pair<float, float> factors[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {NAN, 0.0f}};
    for (const auto& [factor, speed] : factors) {
        ASSERT_EQ(viewport.playAnimation(7, factor), 2);
        for (const auto& model : viewport.views) {
            EXPECT_EQ(model->animation, 7);
            EXPECT_EQ(model->nextAnimation, -1);
            EXPECT_FLOAT_EQ(model->clock.speed, speed);
            EXPECT_FLOAT_EQ(model->clock.time, 0.0f);
        }
    }
    // The one start comes from the direct call before the loop; the three plays added none.
    EXPECT_EQ(viewport.views[1]->effectStarts, 1); // played without its effect
}

// Starting an animation resets the clock and stops it looping, so that its end can be noticed. At
// the end the follower takes over with looping switched on, or the last frame is held when there
// is no follower.
TEST(ModelViewportTest, SetAnimationStartsEveryInstanceAndTheFollowerTakesOverAtTheEnd) {
    ModelViewport viewport;
    EXPECT_EQ(viewport.setAnimation(19, 3, -1.0f), 0); // no instances: nothing
    EXPECT_EQ(viewport.firstModel(), nullptr);
    for (float length : {0.5f, 0.0f}) { // the second instance's length is not known
        auto view = std::make_unique<ModelView>();
        view->clock.length = length;
        // The clocks start part way through and looping, so the checks after the call prove that
        // both were reset.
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
    // The clock reaches 0.3 of 0.5 here and would reach 0.6 with the next step. The 0.1 left over
    // is dropped, as the follower begins at 0.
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
    // The clock's length is still the 0.5 set by the test, since starting an animation leaves it
    // alone, so a step of 1 second is held at 0.5.
    viewport.update(1.0f);
    EXPECT_EQ(viewport.views[0]->animation, 7);
    EXPECT_FLOAT_EQ(viewport.views[0]->clock.time, 0.5f);
}

// The sequence runs one action per step, even when that action ends at once. A step returns true
// only when the sequence is through, and the count gives the actions left.
TEST(ModelViewportTest, AModelAnimationStepStartsItsAnimationOnEveryModelOnceAndEndsAtOnce) {
    ModelViewport viewport;
    viewport.views.push_back(std::make_unique<ModelView>());
    viewport.views.push_back(std::make_unique<ModelView>());
    ActionSequence sequence;
    sequence.add(std::make_unique<ModelAnimationAction>(nullptr, 4, -1)); // no viewport: ends, touching nothing
    sequence.add(std::make_unique<ModelAnimationAction>(&viewport, 12, 2));
    // The delay remains after the animation has been started, so the second step still returns
    // false and the count reads 1.
    sequence.add(std::make_unique<DelayAction>(1.0f));
    EXPECT_FALSE(sequence.step(0.0f));
    EXPECT_EQ(viewport.views[0]->animation, -1) << "the next step waits for the next frame";
    EXPECT_FALSE(sequence.step(0.0f));
    EXPECT_EQ(sequence.count(), 1);
    for (const auto& view : viewport.views) {
        EXPECT_EQ(view->animation, 12);
        EXPECT_EQ(view->nextAnimation, 2);
        EXPECT_FLOAT_EQ(view->fadeTime, -1.0f);
        EXPECT_EQ(view->effectStarts, 1);
    }
}

// The property tween eases every model's node property from the first model's value to the target (cubic,
// easing out), leaves the scene behind the models alone, and ends once its time has passed; one of no time
// or without a viewport ends at once, and finishing sets the target.
TEST(ModelViewportTest, APropertyTweenEasesEveryModelsPropertyFromTheFirstModelsValue) {
    ModelViewport viewport;
    viewport.views.push_back(std::make_unique<ModelView>());
    viewport.views.push_back(std::make_unique<ModelView>());
    viewport.views[0]->node.setScalarAndInvalidate(-10.0f);
    // The second model starts elsewhere on purpose: the tween sets one common value on the models,
    // so this one jumps from 5 onto the curve that begins at -10.
    viewport.views[1]->node.setScalarAndInvalidate(5.0f);
    auto scene = std::make_unique<ModelView>();
    scene->node.setScalarAndInvalidate(3.0f);
    viewport.setSceneView(std::move(scene));
    // The start value is read when the tween is made, before its first step, so the models must
    // have their values by then.
    ModelPropertyTween tween(&viewport, 0.0f, 0.3f);
    EXPECT_FLOAT_EQ(tween.startValue(), -10.0f);
    const struct {
        float dt;
        bool done;
    } steps[] = {{0.1f, false}, {0.1f, false}, {0.2f, true}};
    float elapsed = 0.0f;
    for (const auto& step : steps) {
        const bool done = tween.step(step.dt);
        // The steps add up to 0.4, past the duration of 0.3. Without the limit the expected curve
        // would run beyond its end, while the tween stops at its target.
        elapsed = std::min(elapsed + step.dt, 0.3f);
        // Easing out covers 1 - (1 - t)^3 of the way: at a third of the time that is 19/27, or
        // about -2.96, and at two thirds 26/27, or about -0.37.
        const float expected = -10.0f + 10.0f * CubicEasing().easeOut(elapsed, 0.0f, 1.0f, 0.3f);
        SCOPED_TRACE(elapsed);
        EXPECT_EQ(done, step.done);
        for (const auto& view : viewport.views) {
            if (view.get() != viewport.sceneView()) {
                EXPECT_NEAR(view->node.getScalar(), expected, 1e-4f);
            }
        }
    }
    EXPECT_FLOAT_EQ(viewport.sceneView()->node.getScalar(), 3.0f);

    ModelPropertyTween finished(&viewport, 4.0f, 10.0f);
    // Finishing needs no step before it and takes no account of the 10 seconds left.
    finished.finish();
    EXPECT_FLOAT_EQ(viewport.views[1]->node.getScalar(), 4.0f);
    // A duration of 0 must reach the target in its first step, even one of 0 seconds, without
    // dividing by the duration.
    EXPECT_TRUE(ModelPropertyTween(&viewport, 1.0f, 0.0f).step(0.0f));
    EXPECT_FLOAT_EQ(viewport.views[0]->node.getScalar(), 1.0f);
    EXPECT_TRUE(ModelPropertyTween(nullptr, 1.0f, 0.3f).step(1.0f));
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A point of the whole picture's clip space as the clipped projection places it (x only).
float clippedX(const Matrix4& crop, float x) {
    // Two elements are enough because the tests crop an identity base: x does not mix with y or z,
    // and w stays 1.
    return crop.m[0] * x + crop.m[12];
}

// The crop stretches and shifts the base so that the clipped part fills the clip space. The
// arguments are the edges of the whole picture, then those of the clip, each as left, top, right,
// bottom.
TEST(ModelViewportFrame, ClippedProjectionShowsThePartOfThePictureTheClipLeaves) {
    const Matrix4 base;
    // Unclipped: the base is unchanged.
    const Matrix4 whole = ModelViewport::clippedProjection(base, 0, 0, 400, 300, 0, 0, 400, 300);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(whole.m[i], base.m[i]) << i;
    }
    // 400 x 300 at (0, 0) clipped to columns 100 .. 400.
    const Matrix4 crop = ModelViewport::clippedProjection(base, 0, 0, 400, 300, 100, 0, 400, 300);
    // 400 columns over the 300 left give 4/3. The clip's centre, column 250, lies at 0.25 in the
    // whole picture's clip space and has to move to 0, so the shift is -0.25 * 4/3 = -1/3. The
    // full height is kept, so y does not change.
    EXPECT_FLOAT_EQ(crop.m[0], 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(crop.m[12], -1.0f / 3.0f);
    EXPECT_FLOAT_EQ(crop.m[5], 1.0f);
    EXPECT_FLOAT_EQ(crop.m[13], 0.0f);
    // Pixel column 100 of the whole picture (x = -0.5 in its clip space) lands on the left edge, its right
    // edge stays on the right edge.
    EXPECT_NEAR(clippedX(crop, -0.5f), -1.0f, 1e-6f);
    EXPECT_NEAR(clippedX(crop, 1.0f), 1.0f, 1e-6f);
    // A clip of no area keeps the base.
    const Matrix4 empty = ModelViewport::clippedProjection(base, 0, 0, 400, 300, 100, 0, 100, 300);
    // A width of 0 would make the stretch a division by zero.
    EXPECT_FLOAT_EQ(empty.m[0], 1.0f);
    EXPECT_FLOAT_EQ(empty.m[12], 0.0f);
}

// Clip coordinates run from -1 to 1 and texture coordinates and depth from 0 to 1, so the matrix
// halves and adds a half: -1 gives 0, and 1 gives 1. Two opposite corners settle the scale and the
// shift of an axis.
TEST(ModelViewportFrame, ShadowTextureMatrixMapsLightClipSpaceIntoTheUnitCube) {
    const Matrix4 t = ModelViewport::shadowTextureMatrix(Matrix4{});
    const Vector3 low = t.transformPoint({-1, -1, -1});
    const Vector3 high = t.transformPoint({1, 1, 1});
    EXPECT_NEAR(low.x, 0.0f, 1e-6f);
    EXPECT_NEAR(low.z, 0.0f, 1e-6f);
    EXPECT_NEAR(high.y, 1.0f, 1e-6f);
    EXPECT_NEAR(high.z, 1.0f, 1e-6f);
}

// Mode 0 draws no shadow and computes no box, mode 1 draws it on the first frame, and modes 2 and
// 3 draw it on each of the three frames. The frame preparation returns whether a pass is due.
TEST(ModelViewportFrame, ShadowPassesFollowTheModeAndTheBoxIsComputedOnce) {
    struct Case {
        uint32_t mode;
        bool passes[3]; // the shadow pass on frames 1, 2, 3
    };
    const Case cases[] = {{0, {false, false, false}},
                          {1, {true, false, false}},
                          {2, {true, true, true}},
                          {3, {true, true, true}}};
    for (const Case& c : cases) {
        ModelViewport viewport;
        viewport.shadowMode = c.mode;
        for (int frame = 0; frame < 3; ++frame) {
            const bool due = viewport.prepareFrame(0, 0, 200, 100, 0, 0, 200, 100);
            EXPECT_EQ(due, c.passes[frame]) << "mode " << c.mode << " frame " << frame;
            if (due) {
                // The caller reports the pass back once it is drawn; the viewport does not draw it
                // itself.
                viewport.shadowPassDrawn();
            }
        }
        EXPECT_EQ(viewport.shadowBoundsValid, c.mode != 0);
    }
}

TEST(ModelViewportFrame, TheShadowBoxCoversUnskinnedViewsElseTheFixedBox) {
    // Without views (or with only views that have no box) the box is -10 .. 10.
    ModelViewport none;
    none.prepareFrame(0, 0, 200, 100, 0, 0, 200, 100);
    EXPECT_FLOAT_EQ(none.shadowBoundsMin.x, -10.0f);
    EXPECT_FLOAT_EQ(none.shadowBoundsMax.z, 10.0f);

    ModelViewport viewport;
    viewport.shadow.shadowFitMode = 1;
    auto view = std::make_unique<ModelView>();
    // The box is in the node's own space. Moved by 5 along x, -1 .. 1 becomes 4 .. 6, while z
    // keeps its 0 .. 2.
    view->node.localBounds = Box3::fromCorners({-1, -1, 0}, {1, 1, 2});
    view->node.setPosition(5, 0, 0);
    view->node.updateTransform(true);
    viewport.views.push_back(std::move(view));
    viewport.prepareFrame(0, 0, 200, 100, 0, 0, 200, 100);
    EXPECT_NEAR(viewport.shadowBoundsMin.x, 4.0f, 1e-5f);
    EXPECT_NEAR(viewport.shadowBoundsMax.x, 6.0f, 1e-5f);
    EXPECT_NEAR(viewport.shadowBoundsMax.z, 2.0f, 1e-5f);
    // The box fit takes it; computed once: a moved view changes nothing.
    EXPECT_NEAR(viewport.shadow.shadowBoundsMax.x, 6.0f, 1e-5f);
    // A box computed afresh would now reach 51 along x.
    viewport.views.front()->node.setPosition(50, 0, 0);
    viewport.views.front()->node.updateTransform(true);
    viewport.prepareFrame(0, 0, 200, 100, 0, 0, 200, 100);
    EXPECT_NEAR(viewport.shadowBoundsMax.x, 6.0f, 1e-5f);
}

// The camera receives the clipped projection and size, while the viewport's own projection stays
// unclipped and can serve as the base of the next frame.
TEST(ModelViewportFrame, CameraTakesTheClippedSizeAndBillboardAxesFollowTheView) {
    ModelViewport viewport;
    viewport.shadowMode = 0;
    viewport.prepareFrame(0, 0, 400, 300, 100, 0, 400, 300);
    EXPECT_FLOAT_EQ(viewport.camera->viewportWidth, 300.0f);
    EXPECT_FLOAT_EQ(viewport.camera->viewportHeight, 300.0f);
    EXPECT_NEAR(viewport.camera->projection.m[0], viewport.projection.m[0] * 4.0f / 3.0f, 1e-5f);
    // The billboard axes have a fixed length of 6.25 whatever the scale of the view's rows.
    EXPECT_NEAR(viewport.billboardRight.length(), 6.25f, 1e-4f);
    EXPECT_NEAR(viewport.billboardUp.length(), 6.25f, 1e-4f);
    const Matrix4& v = viewport.camera->view;
    // Elements 1, 5 and 9 form the view's second row, its up direction in world space. The
    // billboard's up points the other way, hence the minus in the check below.
    const float upLength = Vector3{v.m[1], v.m[5], v.m[9]}.length();
    EXPECT_NEAR(-viewport.billboardUp.y, v.m[5] / upLength * 6.25f, 1e-4f);
    const float rightLength = Vector3{v.m[0], v.m[4], v.m[8]}.length();
    EXPECT_NEAR(viewport.billboardRight.x, v.m[0] / rightLength * 6.25f, 1e-4f);
    // The inverse goes with the projection.
    const Matrix4 product = viewport.camera->projection * viewport.camera->inverseProjection;
    // An inverse left over from the unclipped projection would give 4/3 here, not 1, and -1/3 in
    // element 12.
    EXPECT_NEAR(product.m[0], 1.0f, 1e-4f);
    EXPECT_NEAR(product.m[12], 0.0f, 1e-4f);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Mode 1 takes one of the three views and modes 2 and 3 take two. The first view, with both flags
// set, has to be the first caster in each of these modes.
TEST(ModelViewportFrame, ShadowCastersByModeLeaveHiddenAndUndrawnViewsOut) {
    struct Case {
        uint32_t mode;
        size_t casters;
    };
    // Views: drawn and visible; drawn but hidden; not drawn.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 2}}) {
        ModelViewport viewport;
        viewport.shadowMode = c.mode;
        viewport.views.push_back(std::make_unique<ModelView>());
        viewport.views.push_back(std::make_unique<ModelView>());
        // The complement is computed as an int, so it is cast back to the width of the flags.
        // Clearing one bit leaves the other flag set, so this view and the next each lack a single
        // condition.
        viewport.views.back()->node.flags &= static_cast<uint8_t>(~SceneNode::kVisible);
        viewport.views.push_back(std::make_unique<ModelView>());
        viewport.views.back()->node.flags &= static_cast<uint8_t>(~SceneNode::kDrawn);
        const std::vector<const ModelView*> casters = viewport.shadowCasters();
        EXPECT_EQ(casters.size(), c.casters) << "mode " << c.mode;
        EXPECT_EQ(casters.front(), viewport.views.front().get());
    }
}

// The size is the product of the first two arguments, here 64, divided by the distance in mode 1
// and rounded up: 64 / 3 = 21.3 gives 22. At a distance of 0 or less mode 1 gives 0, while mode 0
// ignores the distance.
TEST(ModelViewportFrame, CardPixelSizeShrinksWithDistanceInModeOne) {
    struct Case {
        uint32_t mode;
        float distance;
        int pixels;
    };
    const Case cases[] = {{0, 5.0f, 64}, {1, 1.0f, 64}, {1, 2.0f, 32}, {1, 3.0f, 22},
                          {1, 0.0f, 0},  {1, -1.0f, 0}, {0, 0.0f, 64}};
    for (const Case& c : cases) {
        EXPECT_EQ(ModelViewport::cardPixelSize(32.0f, 2.0f, c.mode, c.distance), c.pixels)
            << "mode " << c.mode << " distance " << c.distance;
    }
    // The product of 1e60 does not fit a float and becomes infinity, whose conversion to int is
    // undefined in C++, so it has to be caught before the conversion.
    EXPECT_EQ(ModelViewport::cardPixelSize(1e30f, 1e30f, 0, 1.0f), 0); // overflows to infinity: hidden
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The camera list is borrowed through a pointer, so it is declared ahead of the viewports and
// outlives them. An index outside the list falls back to the projection the viewport has without
// model cameras.
TEST(ModelViewportFrame, AModelCameraGivesTheBaseProjectionAndABadIndexKeepsTheViewportsOwn) {
    std::vector<std::unique_ptr<ModelCamera>> cameras;
    cameras.push_back(std::make_unique<ModelCamera>());
    cameras.back()->fovDegrees = 40.0f;
    cameras.back()->nearPlane = 2.0f;
    cameras.back()->farPlane = 500.0f;
    // The aspect of 2 is that of the 200 by 100 frame used below.
    const Matrix4 expected = cameras.back()->projection(2.0f);
    struct Case {
        uint32_t index;
        bool fromModel;
    };
    // Index 1 is the first past the end. As a signed 32-bit number, 4000000000 would be negative
    // and could slip past a comparison with the size, so the index has to be compared unsigned.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{4000000000u, false}}) {
        ModelViewport viewport;
        viewport.shadowMode = 0;
        viewport.prepareFrame(0, 0, 200, 100, 0, 0, 200, 100);
        // Copied after a frame without model cameras, because the next frame writes the same
        // member again.
        const Matrix4 own = viewport.projection;
        viewport.modelCameras = &cameras;
        viewport.modelCameraIndex = c.index;
        viewport.prepareFrame(0, 0, 200, 100, 0, 0, 200, 100);
        const Matrix4& want = c.fromModel ? expected : own;
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(viewport.projection.m[i], want.m[i]) << "index " << c.index << " element " << i;
        }
    }
}

namespace {
// Appends each step to a vector shared by the images, so its length tells how many updates were
// made in total.
struct TimedImage final : HolderImage {
    explicit TimedImage(std::vector<float>& seen) : seen_(seen) {}
    void update(float dt) override { seen_.push_back(dt); }
    std::vector<float>& seen_;
};
} // namespace

// The offscreen images advance on their own (an empty slot is passed over) and as the frame's last step.
TEST(ModelHolderTest, TheOffscreenImagesAdvanceAloneAndWithTheFrame) {
    ModelHolder holder;
    std::vector<float> seen;
    holder.images.push_back(std::make_unique<TimedImage>(seen));
    // The empty slot sits between two images, which shows that the walk goes on past it and does
    // not end there.
    holder.images.push_back(nullptr);
    holder.images.push_back(std::make_unique<TimedImage>(seen));
    holder.updateOffscreenImages(0.25f);
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.25f}));
    holder.update(0.5f);
    // The frame adds one entry for each of the two images, so the images are not advanced a second
    // time within it.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.25f, 0.5f, 0.5f}));
}

} // namespace
} // namespace ql
