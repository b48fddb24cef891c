/*
 * Loads the controls' model from the shipped content and checks how its node matrices and lamp
 * flag follow the inputs of each pose. Expected matrices are built from the rest matrices of a
 * first pose with default inputs, so the tests hold whatever placement the model file gives its
 * nodes. The model also counts its poses by effect, and these counters show which inputs had one.
 * The last test covers a failed load and a model built from null.
 */
#include "battle_view/model/ControlModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "core/Matrix4.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "models/ModelPayload.h"

// The controls' model of the shipped data set (models/controls.qlm): the stick, the two buttons and the
// result lamp, posed from the controls' state.

namespace ql::test {
namespace {

class ControlModelTest : public ::testing::Test {
protected:
    // The file kind and the content root have to be in place before the first load, since every
    // test here loads by a path relative to that root.
    static void SetUpTestSuite() {
        installBinaryModelFileKind();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
    }
    static void TearDownTestSuite() { ResourceRegistry::instance().shutdown(); }

    static void expectMatrix(const Matrix4& actual, const Matrix4& expected, const char* what) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-3f) << what << " element " << i;
    }
};

TEST_F(ControlModelTest, TheStickTiltsTowardTheDragAndHeldButtonsSink) {
    std::unique_ptr<ControlModel> model = ControlModel::load();
    ASSERT_NE(model, nullptr);
    // A negative index means the node was not found. These checks must stop the test, because
    // matrixOf casts the index to size_t and would read far outside the node list.
    ASSERT_GE(model->stickNode, 0);
    ASSERT_GE(model->attackNode, 0);
    ASSERT_GE(model->superNode, 0);
    ASSERT_GE(model->resultNode, 0);
    model->pose({});
    // The lambda returns a copy, so the rest matrices taken below keep their values when later
    // poses rewrite the nodes.
    const auto matrixOf = [&](int32_t node) { return model->skeleton.nodes[static_cast<size_t>(node)].worldMatrix; };
    const Matrix4 stickRest = matrixOf(model->stickNode);
    const Matrix4 attackRest = matrixOf(model->attackNode);
    const Matrix4 superRest = matrixOf(model->superNode);
    struct Case {
        const char* what;
        bool active;
        float x, y, length;
        float degrees; // about (y, x, 0) normalised; 0: the rest pose
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"a short drag tilts by its length", true, 1.0f, 0.0f, 3.0f, 3.0f},
        {"a long drag tilts by 6 degrees at most", true, 0.6f, 0.8f, 40.0f, 6.0f},
        {"a stick let go stands straight", false, 1.0f, 0.0f, 3.0f, 0.0f},
        {"no direction, no tilt", true, 0.0f, 0.0f, 3.0f, 0.0f},
        {"an unreadable length, no tilt", true, 1.0f, 0.0f, nan, 0.0f},
    };
    for (const Case& c : cases) {
        ControlModelInputs in;
        in.moveActive = c.active;
        in.moveVector[0] = c.x;
        in.moveVector[1] = c.y;
        in.moveVectorLength = c.length;
        model->pose(in);
        // This is 0 for the case without a direction. The division below is reached only when
        // degrees is above 0, so that case never divides by it.
        const float axis = std::hypot(c.x, c.y);
        const Matrix4 expected = c.degrees > 0.0f
                                     ? stickRest * Matrix4::rotationDegrees({c.y / axis, c.x / axis, 0.0f}, c.degrees)
                                     : stickRest;
        expectMatrix(matrixOf(model->stickNode), expected, c.what);
        // The next frame starts from the rest pose again: the tilt never adds up.
        model->pose(in);
        expectMatrix(matrixOf(model->stickNode), expected, c.what);
    }
    const Matrix4 sunk = Matrix4::fromTranslation(0.0f, 0.0f, ControlModel::kButtonTravel);
    struct Button {
        bool aiming, super;
    };
    for (const Button& b : {Button{true, false}, Button{false, true}, Button{true, true}, Button{false, false}}) {
        ControlModelInputs in;
        in.aimingActive = b.aiming;
        in.superActive = b.super;
        model->pose(in);
        expectMatrix(matrixOf(model->attackNode), b.aiming ? attackRest * sunk : attackRest, "attack button");
        expectMatrix(matrixOf(model->superNode), b.super ? superRest * sunk : superRest, "super button");
    }
    // Counts poses, not buttons: the pose with both buttons held adds one, and the one with
    // neither adds none.
    EXPECT_EQ(model->sunkFrames, 3);
}

TEST_F(ControlModelTest, TheResultLampIsLitUntilTheOutcomeAndThenBlinksOnceASecond) {
    struct Case {
        bool decided;
        int32_t playbackMs;
        bool lit;
    };
    // Once decided, the time wraps into a 1000 ms period, lit from 0 to 500: 2250 gives 250, lit,
    // and 1999 gives 999, dark. Negative times wrap upward, so -200 counts as 800, dark, and -700
    // as 300, lit; a plain remainder would get -200 wrong.
    const Case cases[] = {{false, 700, true}, {true, 0, true},     {true, 500, true},   {true, 501, false},
                          {true, 1999, false}, {true, 2250, true}, {true, -200, false}, {true, -700, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(ControlModel::resultShown(c.decided, c.playbackMs), c.lit) << c.decided << " " << c.playbackMs;
    }
    std::unique_ptr<ControlModel> model = ControlModel::load();
    ASSERT_NE(model, nullptr);
    // Without a manager the model rests and blinks as after the end.
    poseControlModel(*model, nullptr);
    EXPECT_TRUE(model->resultVisible); // second 0, first half
    EXPECT_EQ(model->tiltedFrames + model->sunkFrames, 0);
}

TEST_F(ControlModelTest, AFileThatDoesNotLoadGivesNoModelAndAModelWithoutNodesPosesNothing) {
    EXPECT_EQ(ControlModel::load(String("models/no_such_controls.qlm")), nullptr);
    ControlModel empty(nullptr);
    ControlModelInputs in;
    in.moveActive = in.aimingActive = in.superActive = true;
    in.moveVector[0] = 1.0f;
    in.moveVectorLength = 3.0f;
    empty.pose(in);
    // The pose is still counted although there is no node to move.
    EXPECT_EQ(empty.poses, 1);
    EXPECT_EQ(empty.tiltedFrames + empty.sunkFrames + empty.litFrames, 0);
}

} // namespace
} // namespace ql::test
