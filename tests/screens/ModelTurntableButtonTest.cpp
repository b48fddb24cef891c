#include "screens/rewards/ModelTurntableButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ModelViewportDisplay.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "scene3d/ModelHolder.h"
#include "screens/rewards/ItemIconView.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

namespace ql {
namespace {

namespace mt = model_turntable;

constexpr char kTestFile[] = "builtin/model_turntable_test.qc";
constexpr float kFrame = 1.0f / 60.0f;

// A 200 x 200 area, and an icon card holding it as its turntable area.
std::unique_ptr<MovieClip> testClip(const char* exportName) {
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(10, {{0, 0, 200, 200, 90, 90, 90, 255}});
        w.addTimeline(20, {{10, String("face")}});
        w.addExport("area", 20);
        w.addTimeline(21, {{20, String("turntable")}});
        w.addExport("icon_card", 21);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kTestFile)));
    }();
    registerBuiltInClipFile(String(kTestFile), file);
    return loadClipInitNamed(String(kTestFile), String(exportName));
}

struct PressCounter : IButtonListener {
    void onButtonPressed(Button&) override { ++presses; }
    int presses = 0;
};

// The turntable on a stage, touched through the dispatcher as a finger would; a viewport with two models
// and a scene.
class ModelTurntableButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        touches.addReceiver(&stage);
        for (int i = 0; i < 2; ++i) {
            viewport.views.push_back(std::make_unique<ModelView>());
        }
        viewport.setSceneView(std::make_unique<ModelView>());
        freshButton();
    }
    // A new turntable over the viewport, with no samples of earlier drags.
    void freshButton() {
        if (button != nullptr) {
            stage.root().removeChild(button.get());
        }
        button = std::make_unique<ModelTurntableButton>(testClip("area"), &listener);
        stage.root().addChild(button.get());
        button->attach(&viewport);
        frame();
    }
    void TearDown() override {
        stage.root().removeChild(button.get());
        button.reset();
        touches.removeReceiver(&stage);
        setMainStage(nullptr);
    }
    // Touches reach what the last frame drew.
    void frame() {
        renderer.beginFrame(1024, 576);
        stage.drawFrame(renderer, 1024, 576, 0.0f);
        renderer.endFrame();
    }
    // A drag from x 100 through the points, one turntable frame after each move.
    void drag(const std::vector<float>& xs) {
        touches.touchBegan(1, 100.0f, 100.0f);
        for (float x : xs) {
            touches.touchMoved(1, x, 100.0f);
            button->update(kFrame);
        }
    }
    float modelAngle(size_t i) const { return viewport.views[i]->node.rotationZ; }

    Stage stage;
    TouchDispatcher touches;
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    PressCounter listener;
    ModelViewport viewport;
    std::unique_ptr<ModelTurntableButton> button;
};

// A drag turns the models by the finger's way from the point where the drag began, which lies the threshold
// behind the first move past it; moves within the threshold turn nothing.
TEST_F(ModelTurntableButtonTest, ADragTurnsTheModelsFromTheThreshold) {
    struct Case {
        std::vector<float> xs;
        float angle;
        bool dragging;
    };
    const Case cases[] = {
        {{111.0f}, 10.0f, true},           // 11 points right: a first step of 10
        {{111.0f, 131.0f}, 30.0f, true},   // then every move counts in full
        {{89.0f}, 350.0f, true},           // 11 points left: -10, shown as 350
        {{89.0f, 69.0f}, 330.0f, true},
        {{105.0f, 110.0f}, 0.0f, false},   // never past the threshold
        {{110.0f, 125.0f}, 10.0f, true},   // 15 past the start: 10 counted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xs.back());
        button->resetSpin();
        touches.touchBegan(1, 100.0f, 100.0f);
        for (float x : c.xs) {
            touches.touchMoved(1, x, 100.0f);
            button->update(kFrame);
        }
        EXPECT_EQ(button->isDragging(), c.dragging);
        EXPECT_NEAR(button->angle(), c.angle, 1e-3f);
        EXPECT_NEAR(modelAngle(0), c.angle, 1e-3f);
        EXPECT_NEAR(modelAngle(1), c.angle, 1e-3f);
        touches.touchEnded(1, c.xs.back(), 100.0f);
        button->update(kFrame); // the release frame
        button->update(0.0f);
        for (int i = 0; i < 60; ++i) {
            button->update(0.0f); // the coasting dies away without the clock running
        }
    }
    EXPECT_EQ(viewport.sceneView()->node.rotationZ, 0.0f); // the scene stays as it is
}

// A released drag presses nothing; the next tap presses as before, and so does a press of a detached
// turntable.
TEST_F(ModelTurntableButtonTest, AReleasedDragPressesNothingAndTheNextTapPresses) {
    drag({130.0f, 150.0f});
    touches.touchEnded(1, 150.0f, 100.0f);
    EXPECT_EQ(listener.presses, 0);
    touches.touchBegan(1, 100.0f, 100.0f);
    touches.touchMoved(1, 108.0f, 100.0f); // within the threshold: still a tap
    touches.touchEnded(1, 108.0f, 100.0f);
    EXPECT_EQ(listener.presses, 1);
    button->attach(nullptr);
    touches.touchBegan(1, 100.0f, 100.0f);
    touches.touchEnded(1, 100.0f, 100.0f);
    EXPECT_EQ(listener.presses, 2);
    EXPECT_TRUE(button->getSound().isEmpty()); // taps make no click sound
}

// After the release the models coast at the average of the last four steps, losing a quarter each frame;
// a cancelled touch ends the drag the same way without pressing.
TEST_F(ModelTurntableButtonTest, TheModelsCoastAfterTheRelease) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        freshButton();
        drag({111.0f, 131.0f}); // steps 10 and 20
        if (cancel) {
            touches.touchCancelled(1);
        } else {
            touches.touchEnded(1, 131.0f, 100.0f);
        }
        EXPECT_FALSE(button->isDragging());
        button->update(kFrame);
        EXPECT_FLOAT_EQ(button->velocity(), 7.5f); // (10 + 20 + 0 + 0) / 4
        EXPECT_FLOAT_EQ(button->angle(), 30.0f);
        button->update(kFrame);
        EXPECT_FLOAT_EQ(button->angle(), 37.5f);
        EXPECT_FLOAT_EQ(button->velocity(), 5.625f);
        button->update(kFrame);
        EXPECT_FLOAT_EQ(button->angle(), 43.125f);
        EXPECT_EQ(listener.presses, 0);
        for (int i = 0; i < 200; ++i) {
            button->update(0.0f);
        }
    }
}

// The ring of the last four steps outlives a drag: a short drag after a long one coasts on its own step and
// on the three the long drag left, wherever the ring's index stopped.
TEST_F(ModelTurntableButtonTest, AShortDragCoastsOnTheStepsTheDragBeforeLeft) {
    struct Case {
        std::vector<float> first; // the first drag's moves (from x 100)
        std::vector<float> second;
        float velocity; // at the second drag's release
    };
    const Case cases[] = {
        {{111.0f, 131.0f, 161.0f, 201.0f}, {89.0f}, 20.0f},   // ring 10 20 30 40; -10 replaces the 10
        {{111.0f, 131.0f, 161.0f, 201.0f}, {111.0f}, 25.0f},  // the same step again: the same average
        {{111.0f, 131.0f}, {89.0f}, 5.0f},                     // ring 10 20 -10 0
        {{111.0f, 131.0f, 161.0f, 201.0f, 251.0f}, {89.0f, 79.0f}, 17.5f}, // 50 -10 -10 40: the index had wrapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity);
        freshButton();
        drag(c.first);
        touches.touchEnded(1, c.first.back(), 100.0f);
        button->update(0.0f); // the release
        for (int i = 0; i < 100; ++i) {
            button->update(0.0f); // coasting to a stop
        }
        drag(c.second);
        touches.touchEnded(1, c.second.back(), 100.0f);
        button->update(0.0f);
        EXPECT_FLOAT_EQ(button->velocity(), c.velocity);
        EXPECT_EQ(listener.presses, 0);
    }
}

// Three seconds after the last drag the models ease back to the front, the short way round, and snap there
// once within a hundredth of a degree; the angle offset is added to every model's angle.
TEST_F(ModelTurntableButtonTest, TheModelsEaseBackToTheFrontAfterThreeSeconds) {
    struct Case {
        std::vector<float> xs;
        float coasted; // at rest after the coasting (the steps plus four times their average)
        float next;    // after one 60-Hz frame of easing (c = 20)
    };
    const Case cases[] = {
        {{111.0f, 131.0f}, 60.0f, 57.0f},   // 60 x 19 / 20
        {{89.0f, 69.0f}, 300.0f, 303.0f},   // (300 x 19 + 360) / 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coasted);
        freshButton();
        touches.touchBegan(1, 100.0f, 100.0f);
        for (float x : c.xs) {
            touches.touchMoved(1, x, 100.0f);
            button->update(0.0f);
        }
        touches.touchEnded(1, c.xs.back(), 100.0f);
        button->update(0.0f); // the release: the velocity of the steps
        for (int i = 0; i < 100; ++i) {
            button->update(0.0f); // coasting, the idle clock standing
        }
        EXPECT_NEAR(button->angle(), c.coasted, 1e-2f);
        button->update(3.0f); // the clock at three seconds: not past them
        button->update(0.0f);
        EXPECT_NEAR(button->angle(), c.coasted, 1e-2f);
        button->update(0.01f); // now past them; the easing starts with the next frame
        EXPECT_NEAR(button->angle(), c.coasted, 1e-2f);
        button->update(kFrame);
        EXPECT_NEAR(button->angle(), c.next, 1e-2f);
        for (int i = 0; i < 600; ++i) {
            button->update(kFrame);
        }
        EXPECT_EQ(button->angle(), 0.0f);
    }
    button->setAngleOffset(45.0f);
    button->update(kFrame);
    EXPECT_FLOAT_EQ(modelAngle(0), 45.0f);
    EXPECT_FLOAT_EQ(modelAngle(1), 45.0f);
}

// The item icon view's turntable turns the model of the view's current viewport: a drag and a frame of the
// view turn it, and a new row's viewport is the one turned from then on.
TEST_F(ModelTurntableButtonTest, TheIconViewsTurntableTurnsItsCurrentModel) {
    std::unique_ptr<MovieClip> card = testClip("icon_card");
    card->setPosition(400.0f, 0.0f);
    stage.root().addChild(card.get());
    std::unique_ptr<ItemIconView> view = ItemIconView::create(nullptr, card.get(), 1.0f);
    ModelTurntableButton* turntable = view->turntableA();
    ASSERT_NE(turntable, nullptr);
    ASSERT_NE(view->mainViewport(), nullptr);
    EXPECT_EQ(turntable->viewport(), view->mainViewport()->viewport().get());
    frame();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ModelViewport& shown = *view->mainViewport()->viewport();
        shown.views.push_back(std::make_unique<ModelView>());
        touches.touchBegan(2, 500.0f, 100.0f);
        touches.touchMoved(2, 520.0f, 100.0f);
        view->update(kFrame);
        touches.touchEnded(2, 520.0f, 100.0f);
        EXPECT_FLOAT_EQ(shown.views.back()->node.rotationZ, 10.0f + 10.0f * round);
        EXPECT_EQ(view->voiceRequests(), 0); // a drag is no tap
        view->setItem(nullptr, 1.0f);
        EXPECT_EQ(turntable->viewport(), view->mainViewport()->viewport().get());
    }
    view.reset();
    stage.root().removeChild(card.get());
}

// A character portrait takes no touch for itself, so the list under it still scrolls: begin, move and end all
// pass on, while the portrait shows the press.
TEST(CharacterPortraitButtonTest, ItsTouchesPassOnToTheList) {
    CharacterPortraitButton button(nullptr);
    TouchEvent touch;
    touch.touchId = 3;
    touch.phase = 1;
    EXPECT_FALSE(button.onTouchBegin(touch));
    EXPECT_EQ(button.getState(), Button::kPressed);
    touch.phase = 2;
    touch.x = 40.0f;
    EXPECT_FALSE(button.onTouchMove(touch));
    touch.phase = 3;
    EXPECT_FALSE(button.onTouchEnd(touch));
}

} // namespace
} // namespace ql
