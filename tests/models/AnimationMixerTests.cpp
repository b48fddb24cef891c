// Layers, fades, masks and the mixer's blend weights, on small run-time models built in the test.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LogCapture.h"
#include "models/AnimationMixer.h"
#include "models/ModelResource.h"

namespace ql {
namespace {

// A model of `names` (each node's parent is the one before it, the first a root) whose animation turns
// every node about z from 0 to `degrees` over frames 0..`endFrame`, at `rate` frames a second.
std::shared_ptr<RuntimeModel> turningModel(const std::vector<const char*>& names, float degrees, float endFrame,
                                           float rate) {
    std::shared_ptr<RuntimeModel> model = RuntimeModel::create(String("turning"));
    std::vector<uint64_t> hashes;
    std::vector<std::vector<AnimationKeyframe>> tracks;
    for (size_t i = 0; i < names.size(); ++i) {
        RuntimeNode* node = model->addNode(String(names[i]));
        if (i > 0) {
            model->setParent(node->transform(), model->node(i - 1)->transform());
        }
        // Tracks are matched to nodes by this hash, so hashes and tracks must be filled in the
        // same order.
        hashes.push_back(node->nameHash);
        AnimationKeyframe first;
        AnimationKeyframe last;
        last.time = endFrame;
        // A quaternion holds half the angle, and the division by 360 covers both that and the
        // change to radians: 90 degrees give about 0.785.
        const float half = degrees * 3.14159265f / 360.0f;
        last.rotation = {0.0f, 0.0f, std::sin(half), std::cos(half)};
        tracks.push_back({first, last});
    }
    model->setAnimation(ModelAnimation::create(hashes, tracks, 0.0f, endFrame, rate));
    return model;
}

AnimationLayer weighted(float weight, int32_t priority) {
    AnimationLayer layer;
    layer.weight = weight;
    // This is the layer's priority for nodes that have no mask entry of their own.
    layer.defaultMaskValue = priority;
    return layer;
}

TEST(AnimationMixer, BlendWeightTable) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, int32_t>> layers; // weight, priority
        bool base;
        std::vector<float> expected;
        float expectedBase;
    };
    // Layers of equal priority share, and a higher priority takes its weight first and leaves the
    // rest. Without a base, 0.3 and 0.3 are scaled up by their sum to 0.5 each; with a base, a
    // single 0.4 stays as it is and the base fills the missing 0.6. Two layers of 0.6 exceed 1 and
    // are scaled down, which leaves the base nothing.
    const Case cases[] = {
        {"two equal halves", {{0.5f, 0}, {0.5f, 0}}, false, {0.5f, 0.5f}, 0.0f},
        {"two light layers are normalised", {{0.3f, 0}, {0.3f, 0}}, false, {0.5f, 0.5f}, 0.0f},
        {"a full layer of higher priority hides the other", {{1.0f, 2}, {1.0f, 1}}, false, {1.0f, 0.0f}, 0.0f},
        {"the base layer takes what one layer leaves", {{0.4f, 0}}, true, {0.4f}, 0.6f},
        {"an upper layer at 0.5 leaves half to the lower", {{0.5f, 1}, {1.0f, 0}}, false, {0.5f, 0.5f}, 0.0f},
        {"a filled blend leaves nothing to the base", {{0.6f, 0}, {0.6f, 0}}, true, {0.5f, 0.5f}, 0.0f},
        {"no weight at all stays zero without a division", {{0.0f, 0}}, false, {0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<AnimationLayer> layers;
        for (const auto& [w, p] : c.layers) layers.push_back(weighted(w, p));
        std::vector<const AnimationLayer*> pointers;
        // Pointers are taken only once the vector is full, as a later push_back could move the
        // layers and leave them dangling.
        for (const AnimationLayer& layer : layers) pointers.push_back(&layer);
        const NodeBlendWeights got = blendWeightsForNode(pointers.data(), int(pointers.size()), 0, c.base);
        for (size_t j = 0; j < c.expected.size(); ++j) {
            EXPECT_NEAR(got.layerWeights[j], c.expected[j], 1e-6f) << "layer " << j;
        }
        EXPECT_NEAR(got.baseWeight, c.expectedBase, 1e-6f);
    }
}

TEST(AnimationMixer, NodeFlagsAndMasksChangeOneNodesShare) {
    AnimationLayer upper = weighted(1.0f, 0);
    upper.mask = {0, 5}; // node 1 has priority 5
    AnimationLayer full = weighted(1.0f, 1);
    full.nodeFlags = {1, 0}; // node 1 left out of the full layer
    const AnimationLayer* layers[] = {&upper, &full};
    // The same two layers give opposite results on the two nodes. On node 0 the full layer has the
    // higher priority and weight 1, so nothing is left for the other; on node 1 its flag is 0, so
    // the masked layer has the node to itself.
    const NodeBlendWeights node0 = blendWeightsForNode(layers, 2, 0, false);
    EXPECT_NEAR(node0.layerWeights[0], 0.0f, 1e-6f); // the full layer's priority 1 beats 0
    EXPECT_NEAR(node0.layerWeights[1], 1.0f, 1e-6f);
    const NodeBlendWeights node1 = blendWeightsForNode(layers, 2, 1, false);
    EXPECT_NEAR(node1.layerWeights[0], 1.0f, 1e-6f);
    EXPECT_NEAR(node1.layerWeights[1], 0.0f, 1e-6f);
}

TEST(AnimationMixer, AtMostTenActiveLayersHeaviestFirst) {
    AnimationMixer mixer;
    // Eleven layers of weights 0.50, 0.55, ... : the lightest (0.50, first added) is not chosen.
    for (int i = 0; i < 11; ++i) {
        auto layer = std::make_unique<AnimationLayer>();
        layer->id = i;
        layer->weight = 0.5f + 0.05f * float(i);
        // The mixer takes ownership, so the local pointer is empty afterwards.
        mixer.adoptLayer(std::move(layer));
    }
    mixer.chooseActiveLayers();
    ASSERT_EQ(mixer.activeCount, 10);
    EXPECT_EQ(mixer.activeLayers[0]->id, 10);
    // The tenth place goes to id 1 with weight 0.55, which is the mark a new layer has to beat.
    EXPECT_EQ(mixer.activeLayers[9]->id, 1);
    // A new layer lighter than the tenth is skipped; equal weights keep their order.
    auto light = std::make_unique<AnimationLayer>();
    light->id = 99;
    light->weight = 0.52f;
    mixer.adoptLayer(std::move(light));
    // The active list is rebuilt only by this call, so it has to run again after a layer is added.
    mixer.chooseActiveLayers();
    for (int j = 0; j < mixer.activeCount; ++j) EXPECT_NE(mixer.activeLayers[j]->id, 99);
    // Adopting a layer also points it back at its mixer, whether or not it is chosen as active.
    EXPECT_EQ(mixer.layers.back()->mixer, &mixer);
}

TEST(AnimationLayer, PlayPositionLoopsAndEnds) {
    const auto source = turningModel({"a"}, 90.0f, 9.0f, 10.0f);
    const auto target = source->clone();
    struct Case {
        const char* what;
        bool loop;
        float start, end, seconds;
        float frame;
        bool wrapped;
    };
    // At 10 frames a second the range 0 to 9 loops after ten frames, as the step from 9 back to 0
    // counts as one. So 9.5 is still inside, 10.5 wraps to 0.5, and 100.5 also lands on 0.5 in a
    // single update. The one-shot would reach 20 and is held at 9. The range 20 to 10 is played
    // from 10, so half a second leads to 15.
    const Case cases[] = {
        {"no wrap inside the extra frame", true, 0, 9, 0.95f, 9.5f, false},
        {"wraps by one more frame than the range", true, 0, 9, 1.05f, 0.5f, true},
        {"a long pause wraps at once", true, 0, 9, 10.05f, 0.5f, true},
        {"a one-shot stops at its end", false, 0, 9, 2.0f, 9.0f, false},
        {"a reversed range is swapped", true, 20, 10, 0.5f, 15.0f, false},
        {"a negative start is 0", false, -5, 9, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimationLayer layer(target, source, 1, c.start, c.end);
        layer.loop = c.loop;
        // The result tells only of a wrap; a one-shot reaching its end returns false.
        const bool wrapped = layer.update(c.seconds);
        EXPECT_NEAR(layer.currentFrame, c.frame, 1e-3f);
        EXPECT_EQ(wrapped, c.wrapped);
    }
}

TEST(AnimationLayer, FadesAndTheirGuards) {
    AnimationLayer layer;
    layer.weight = 0.5f;
    layer.fadeIn(1.0f);
    // Half of the way is left, so the fade takes half a second and its progress runs at 2 per
    // second. After 0.25 s it is halfway from 0.5 to 1, at 0.75.
    EXPECT_FLOAT_EQ(layer.fadeRate, 2.0f); // a partial fade lasts its share of the duration
    layer.update(0.25f);
    EXPECT_NEAR(layer.weight, 0.75f, 1e-6f);
    layer.update(0.25f);
    EXPECT_FLOAT_EQ(layer.weight, 1.0f);
    layer.fadeOut(0.0f); // 0: at once
    EXPECT_EQ(layer.weight, 0.0f);
    EXPECT_EQ(layer.weightTo, 0.0f);
    layer.fadeInSeconds = 0.5f;
    // A negative duration selects fadeInSeconds. The weight is 0 by now, so the whole 0.5 s is
    // used and the rate is again 2.
    layer.fadeIn(-1.0f); // the layer's own duration
    EXPECT_FLOAT_EQ(layer.fadeRate, 2.0f);

    // A stopped layer: no division by a zero speed, rate or span.
    AnimationLayer stopped;
    stopped.endFrame = 10.0f;
    stopped.speed = 0.0f;
    EXPECT_EQ(stopped.durationSeconds(), 0.0f);
    // At speed 0 no time leads to another frame, so the seek leaves the layer where it is.
    stopped.seekSeconds(3.0f);
    EXPECT_EQ(stopped.currentFrame, 0.0f);
    EXPECT_TRUE(std::isfinite(stopped.remainingSeconds()));
    AnimationLayer empty;
    EXPECT_EQ(empty.remainingSeconds(), 0.0f);
    EXPECT_EQ(empty.progressSeconds(), 0.0f);
}

TEST(AnimationLayer, SetWeightEndsAnyFadeAndSetDurationFitsOnePass) {
    AnimationLayer layer;
    layer.weight = 0.2f;
    layer.fadeIn(1.0f);
    layer.setWeight(0.6f);
    EXPECT_EQ(layer.weight, 0.6f);
    EXPECT_EQ(layer.weightFrom, 0.6f);
    EXPECT_EQ(layer.weightTo, 0.6f);
    // A progress of 1 marks the fade as finished; together with equal ends it keeps later updates
    // from moving the weight.
    EXPECT_EQ(layer.fadeProgress, 1.0f);
    layer.update(0.5f);
    EXPECT_EQ(layer.weight, 0.6f) << "no fade runs after it";

    // Frames 0..9 at 10 frames a second: a loop takes ten frames (the step back to the start counts), a
    // one-shot nine.
    const auto source = turningModel({"a"}, 90.0f, 9.0f, 10.0f);
    // The speed is the natural length divided by the wanted one: a loop lasts 1 s, so 2 s give
    // 0.5, and a one-shot lasts 0.9 s, so 0.45 s give 2. Zero, negative and infinite durations are
    // ignored and the speed stays 1.
    const struct {
        bool loop;
        float seconds;
        float speed;
    } cases[] = {{true, 2.0f, 0.5f}, {false, 0.45f, 2.0f}, {true, 0.0f, 1.0f}, {true, -1.0f, 1.0f},
                 {true, std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        AnimationLayer timed(source->clone(), source, 1, 0.0f, 9.0f);
        timed.loop = c.loop;
        timed.setDuration(c.seconds);
        EXPECT_NEAR(timed.speed, c.speed, 1e-5f);
        if (c.seconds > 0.0f && std::isfinite(c.seconds)) { EXPECT_NEAR(timed.durationSeconds(), c.seconds, 1e-4f); }
    }
    AnimationLayer empty;
    // With looping off there is no extra frame for the step back, so the range really has length
    // zero.
    empty.loop = false;
    empty.setDuration(0.25f);
    EXPECT_EQ(empty.speed, 1.0f) << "a range without frames keeps its speed";
}

TEST(AnimationLayer, AutomaticFadeOutStartsBeforeTheEnd) {
    const auto source = turningModel({"a"}, 90.0f, 10.0f, 10.0f);
    AnimationLayer layer(source->clone(), source, 0, 0.0f, 10.0f);
    layer.loop = false;
    layer.autoFadeOutSeconds = 0.5f;
    // A zero fade brings the weight to 1 at once, so the later fade-out starts from full weight.
    layer.fadeIn(0.0f);
    layer.update(0.7f); // 0.3 s left
    EXPECT_EQ(layer.weightTo, 0.0f);
    // Only 0.3 s remain when the fade starts, so it is shortened from 0.5 s to end together with
    // the animation.
    EXPECT_NEAR(layer.fadeRate, 1.0f / 0.3f, 1e-3f);
    layer.update(1.0f); // past the end: weight 0
    EXPECT_EQ(layer.weight, 0.0f);
    EXPECT_EQ(layer.currentFrame, 10.0f);
}

TEST(AnimationLayer, MaskSpecSetsSubtrees) {
    const auto source = turningModel({"root", "upper", "hand"}, 90.0f, 10.0f, 30.0f);
    AnimationLayer layer(source->clone(), source, 0, 0.0f, 10.0f);
    layer.applyMaskSpec(String("1,UPPER:0"));
    // The spec is read from left to right: "1" sets all nodes, then the named node and those below
    // it get 0. The hand changes with its parent, and the name matches in spite of its case.
    EXPECT_EQ(layer.mask, (std::vector<int8_t>{1, 0, 0}));
    EXPECT_EQ(std::string(layer.maskSpec.c_str()), "1,UPPER:0");
    const int debugBefore = getDebugLogCount();
    ::testing::internal::CaptureStdout();
    layer.setMaskForNode(String("tail"), 3);
    ::testing::internal::GetCapturedStdout();
    // An unknown node name is only noted in the debug log, and the mask stays as it was.
    EXPECT_EQ(getDebugLogCount() - debugBefore, 1);
    EXPECT_EQ(layer.mask, (std::vector<int8_t>{1, 0, 0}));
    // A reset puts one priority on all nodes and replaces the stored spec text as well.
    layer.resetMask(2);
    EXPECT_EQ(std::string(layer.maskSpec.c_str()), "2");
    EXPECT_EQ(layer.priorityOf(1), 2);
}

TEST(AnimationMixer, CrossFadeBlendsTwoLayersIntoTheModel) {
    const auto source = turningModel({"a"}, 90.0f, 30.0f, 30.0f);
    const auto target = source->clone();
    auto animator = ModelAnimator::create(*target);
    AnimationMixer& mixer = *animator->mixer;
    // Start and end are the same frame, so the layer keeps one pose while time passes and only the
    // weights change in this test.
    AnimationLayer* still = mixer.addLayer(source, 0, 0.0f, 0.0f);  // holds frame 0: no turn
    AnimationLayer* turned = mixer.addLayer(source, 1, 15.0f, 15.0f); // holds frame 15: 45 degrees
    ASSERT_NE(still, nullptr);
    ASSERT_EQ(still->nodeCount, 1);
    mixer.crossFadeTo(0, 0.0f);
    mixer.currentAnimationId = 0;
    mixer.crossFadeTo(1, 1.0f);
    // The return value tells whether anything moved, and so whether the pose needs applying again.
    EXPECT_TRUE(mixer.advance(0.5f)); // both weigh 0.5
    mixer.applyToModel(*target);
    target->updateTransforms();
    const float angle = Quaternion::angleBetweenDegrees(Quaternion::identity(), target->transforms[0].rotation.normalized());
    // Equal shares of 0 and 45 degrees meet at 22.5.
    EXPECT_NEAR(angle, 22.5f, 0.5f);
    EXPECT_NEAR(turned->weight, 0.5f, 1e-5f);
    EXPECT_TRUE(mixer.isPlaying());
    // Nothing moved: advance says so.
    mixer.advance(0.6f);
    // The fade has ended after 1.1 s in all and both layers hold a single frame, so a step of zero
    // time changes nothing.
    EXPECT_FALSE(mixer.advance(0.0f));

    // A model whose source is gone is left as it is.
    auto orphan = RuntimeModel::create(String("orphan"));
    // This model was built directly and not cloned, so it has no source to take a pose from, and
    // its rotation must stay the identity.
    orphan->addNode(String("a"));
    ::testing::internal::CaptureStdout();
    mixer.applyToModel(*orphan);
    ::testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(orphan->transforms[0].rotation.w, 1.0f);
}

TEST(AnimationMixer, QueuedAnimationStartsWhenThePlayingOneEnds) {
    const auto source = turningModel({"a"}, 90.0f, 10.0f, 10.0f);
    const auto target = source->clone();
    ModelAnimator animator(*target);
    AnimationMixer& mixer = *animator.mixer;
    AnimationLayer* first = mixer.addLayer(source, 0, 0.0f, 10.0f);
    AnimationLayer* second = mixer.addLayer(source, 1, 0.0f, 10.0f);
    // Only a one-shot comes to an end; this one lasts 1 s, and its end is what releases the queue.
    first->loop = false;
    mixer.crossFadeTo(0, 0.0f);
    mixer.queuedAnimationId = 1;
    mixer.queuedFadeTime = 0.0f;
    mixer.advance(0.5f);
    EXPECT_EQ(second->weight, 0.0f);
    // The queue id returns to -1 so that the animation starts once. With a queued fade time of 0
    // both weights switch within this same call.
    mixer.advance(0.6f); // 0.5 s were left: the queue fires
    EXPECT_EQ(mixer.queuedAnimationId, -1);
    EXPECT_EQ(second->weight, 1.0f);
    EXPECT_EQ(first->weight, 0.0f);
    // No layer has id 7: the call returns false and reports one error.
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(mixer.fadeInLayer(7, 1.0f)); }), 1);
    // The animator's copy poses the model it is cloned into.
    auto copy = target->clone();
    std::unique_ptr<ModelComponent> cloned = animator.clone(*copy);
    // The clone must be tied to the model passed in; with the old pointer it would go on posing
    // the original.
    EXPECT_EQ(static_cast<ModelAnimator*>(cloned.get())->model, copy.get());
    EXPECT_TRUE(cloned->isKind(ModelAnimator::kindHashOfClass()));
    // Snapshots are copies of every layer and of the current one.
    mixer.currentAnimationId = 1;
    std::vector<std::unique_ptr<AnimationLayer>> layers;
    std::unique_ptr<AnimationLayer> current;
    mixer.snapshotLayers(layers, current);
    ASSERT_EQ(layers.size(), 2u);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->id, 1);
    // The current layer is handed out as a copy with the same id, so changing or freeing the
    // snapshot does not touch the mixer's own layer.
    EXPECT_NE(current.get(), second);
}

} // namespace
} // namespace ql
