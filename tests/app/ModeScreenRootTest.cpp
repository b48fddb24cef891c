/*
 * Checks a ModeScreenRoot from outside: what a new root holds, where its touches go, what frame
 * time its layers draw with, and what its destruction waits for and lets go. The touch tests
 * install TouchTaker controllers through the shared battle and editor setters, and both takers
 * write into one log, so the log shows who was asked and in what order. A touch that no controller
 * takes falls back to the root's own pressed bit, read through isTouchPressed. The drawing test
 * hangs probes below the root instead and compares the times they received.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ModeController.h"
#include "app/ModeScreenRoot.h"
#include "ui/DrawContext.h"
#include "ui/TouchDispatcher.h"

namespace ql::test::mode_screen_root {
namespace {

// A controller that records the touches offered to it and takes them when told to.
class TouchTaker final : public ModeController {
public:
    explicit TouchTaker(std::string name, std::vector<std::string>& log) : ModeController(nullptr, true), name_(std::move(name)), log_(log) {}
    void update(float, float) override {}
    bool offerTouchBegan(const TouchEvent&) override { return record("began"); }
    bool offerTouchMoved(const TouchEvent&) override { return record("moved"); }
    bool offerTouchEnded(const TouchEvent&) override { return record("ended"); }
    // A release has no answer to give, so it ignores takes; it logs the touch id, as in
    // "battle:released 4".
    void onTouchCancelled(int touchId) override { log_.push_back(name_ + ":released " + std::to_string(touchId)); }
    bool takes = false;

private:
    // Logs before answering, so an offer that is refused still appears: a taker named "battle"
    // with takes false writes "battle:began" and returns false.
    bool record(const char* what) {
        log_.push_back(name_ + ":" + what);
        return takes;
    }
    std::string name_;
    // Shared by reference so that two takers keep one common order. The vector must outlive them,
    // so the tests declare it first.
    std::vector<std::string>& log_;
};

// Installs the battle's and the map editor's controllers for one test and takes them away after it.
class ControllersInstalled {
public:
    // Either pointer may be null, which leaves that mode without a controller.
    ControllersInstalled(ModeController* battle, ModeController* editor) {
        setBattleController(battle);
        setMapEditController(editor);
    }
    // Sets both to null rather than back to earlier values, so two of these must not overlap.
    // Declared after the takers, it is destroyed before them and no setter is left holding a dead
    // controller.
    ~ControllersInstalled() {
        setBattleController(nullptr);
        setMapEditController(nullptr);
    }
};

// Records the frame time its draws get.
class DtProbe final : public Sprite {
public:
    bool draw(DrawContext&, const Matrix2x3&, const ColorTransform&, uint32_t, float dt) override {
        seen.push_back(dt);
        return false;
    }
    // One entry per draw call, in call order.
    std::vector<float> seen;
};

TEST(ModeScreenRoot, BattleRootsHaveTwoLayersAndEveryRootAnOverlay) {
    for (const bool battle : {true, false}) {
        SCOPED_TRACE(battle);
        std::unique_ptr<ModeScreenRoot> root = ModeScreenRoot::create(battle);
        EXPECT_TRUE(root->isInteractive());
        EXPECT_FALSE(root->isFrozen());
        EXPECT_FLOAT_EQ(root->tint()[0], 255.0f);
        EXPECT_FLOAT_EQ(root->tint()[1], 255.0f);
        EXPECT_FLOAT_EQ(root->tint()[2], 255.0f);
        EXPECT_EQ(root->tintAlpha(), 170);
        EXPECT_FLOAT_EQ(root->firstSpacing(), 10.0f);
        EXPECT_FLOAT_EQ(root->secondSpacing(), 2.0f);
        // At least, not exactly: the display list may reserve more room than asked.
        EXPECT_GE(root->getChildCapacity(), ModeScreenRoot::kChildCapacity);
        EXPECT_FALSE(root->overlay().isInteractive());
        EXPECT_EQ(root->attachment().getParent(), nullptr); // kept beside the display list
        if (battle) {
            // An ASSERT, so that a wrong count ends the test before the children are read by
            // index.
            ASSERT_EQ(root->getNumChildren(), 3);
            EXPECT_EQ(root->getChildAt(0), root->backLayer());
            EXPECT_EQ(root->getChildAt(1), root->frontLayer());
            EXPECT_EQ(root->getChildAt(2), &root->overlay());
            EXPECT_FALSE(root->backLayer()->isInteractive());
            EXPECT_TRUE(root->frontLayer()->isInteractive());
        } else {
            ASSERT_EQ(root->getNumChildren(), 1);
            EXPECT_EQ(root->getChildAt(0), &root->overlay());
            EXPECT_EQ(root->backLayer(), nullptr);
            EXPECT_EQ(root->frontLayer(), nullptr);
        }
        // Only a battle root has the slot for background work.
        EXPECT_EQ(root->runInBackground([] {}), battle);
    }
}

struct RouteCase {
    const char* name;
    bool battle;
    bool editor;
    bool takes; // the handler asked takes the touch
    std::vector<std::string> log;
    bool consumed;
    bool rootBitWhileHeld; // the root's own bit after the began touch
};

class RouteTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteTest, TouchesGoToTheBattleThenTheEditorThenTheSprite) {
    const RouteCase& c = GetParam();
    std::vector<std::string> log;
    TouchTaker battle("battle", log);
    TouchTaker editor("editor", log);
    // Both takers answer alike, so a log without the editor proves it was not asked, even when the
    // battle refused.
    battle.takes = editor.takes = c.takes;
    ControllersInstalled installed(c.battle ? &battle : nullptr, c.editor ? &editor : nullptr);
    // A battle root also serves the editor rows: the route follows the installed controllers, not
    // the kind of root.
    std::unique_ptr<ModeScreenRoot> root = ModeScreenRoot::create(true);
    TouchEvent event;
    event.touchId = 3;

    EXPECT_EQ(root->onTouchBegin(event), c.consumed);
    // The bit is the opposite of consumed here: a taken touch never reaches the sprite, while a
    // refused one sets the bit until the touch ends.
    EXPECT_EQ(root->isTouchPressed(3), c.rootBitWhileHeld);
    EXPECT_EQ(root->onTouchMove(event), c.consumed); // the sprite's own move never consumes
    EXPECT_EQ(root->onTouchEnd(event), c.consumed);
    EXPECT_FALSE(root->isTouchPressed(3));
    EXPECT_EQ(log, c.log);
}

// The last argument names each test after its row, so row names must be unique and hold only
// letters, digits and underscores. In the "nobody" row takes is true but has no effect, since no
// taker is installed.
INSTANTIATE_TEST_SUITE_P(
    Table, RouteTest,
    ::testing::Values(
        // The battle manager takes it: consumed, the root's bit never set.
        RouteCase{"battle_takes", true, true, true, {"battle:began", "battle:moved", "battle:ended"}, true, false},
        // Offered to the battle first, the editor never hears of it; not taken: the sprite keeps its bit.
        RouteCase{"battle_leaves", true, true, false, {"battle:began", "battle:moved", "battle:ended"}, false, true},
        RouteCase{"editor_takes", false, true, true, {"editor:began", "editor:moved", "editor:ended"}, true, false},
        RouteCase{"editor_leaves", false, true, false, {"editor:began", "editor:moved", "editor:ended"}, false, true},
        RouteCase{"nobody", false, false, true, {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModeScreenRoot, ARootThatRoutesNothingLeavesEveryTouchToTheSprite) {
    std::vector<std::string> log;
    TouchTaker battle("battle", log);
    // The battle would consume the touch if asked, so the false result and the empty log both come
    // from the routing switch.
    battle.takes = true;
    ControllersInstalled installed(&battle, nullptr);
    std::unique_ptr<ModeScreenRoot> root = ModeScreenRoot::create(true);
    root->setRoutesTouches(false);
    TouchEvent event;
    EXPECT_FALSE(root->onTouchBegin(event));
    EXPECT_TRUE(root->isTouchPressed(event.touchId));
    // Clears the bit without telling the battle either, as the empty log below shows.
    root->releaseTouch(event.touchId);
    EXPECT_FALSE(root->isTouchPressed(event.touchId));
    EXPECT_TRUE(log.empty());
}

TEST(ModeScreenRoot, ReleasingATouchTellsTheBattleOrElseTheEditorThenEndsIt) {
    std::vector<std::string> log;
    TouchTaker battle("battle", log);
    TouchTaker editor("editor", log);
    std::unique_ptr<ModeScreenRoot> root = ModeScreenRoot::create(true);
    TouchEvent event;
    event.touchId = 4;
    {
        ControllersInstalled installed(&battle, &editor);
        // The battle refuses by default, so the sprite sets its bit and the release has something
        // to clear.
        root->onTouchBegin(event);
        root->releaseTouch(4);
        EXPECT_FALSE(root->isTouchPressed(4));
    }
    {
        ControllersInstalled installed(nullptr, &editor);
        // Touch 5 never began, yet the editor is still told: a release is passed on without
        // checking for a press.
        root->releaseTouch(5);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"battle:began", "battle:released 4", "editor:released 5"}));
}

TEST(ModeScreenRoot, AFrozenRootDrawsEverythingBelowItWithoutTime) {
    std::unique_ptr<ModeScreenRoot> root = ModeScreenRoot::create(true);
    DtProbe back;
    DtProbe front;
    DtProbe onOverlay;
    root->backLayer()->addChild(&back);
    root->frontLayer()->addChild(&front);
    root->overlay().addChild(&onOverlay);
    DrawContext context;
    root->draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.25f);
    root->setFrozen(true);
    root->draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.25f);
    root->setFrozen(false);
    root->draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.5f);
    for (const DtProbe* probe : {&back, &front, &onOverlay}) {
        // The frozen draw still reaches each probe, but with 0. The next one gets 0.5, not 0.75,
        // so time spent frozen is not made up later. These values are exact in binary, so
        // comparing floats for equality works.
        EXPECT_EQ(probe->seen, (std::vector<float>{0.25f, 0.0f, 0.5f}));
    }
    // The probes are declared after the root and would be destroyed before it at the end of the
    // test. Ending the root here keeps them alive to be asked for their parent.
    root.reset();
    // The layers let their children go with the root.
    EXPECT_EQ(back.getParent(), nullptr);
    EXPECT_EQ(front.getParent(), nullptr);
    EXPECT_EQ(onOverlay.getParent(), nullptr);
}

TEST(ModeScreenRoot, GoingWaitsForThePendingTaskAndFreesWhatItOwns) {
    // Declared outside the block, like the parent, because the task writes to it and both are read
    // after the root has gone.
    std::atomic<bool> finished{false};
    Sprite parent;
    {
        std::unique_ptr<ModeScreenRoot> root = ModeScreenRoot::create(true);
        parent.addChild(root.get());
        ASSERT_TRUE(root->runInBackground([&finished] {
            // The delay keeps the task running while the second one is refused and the root is
            // destroyed; a destructor that did not wait would leave finished false.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            finished = true;
        }));
        EXPECT_FALSE(root->runInBackground([] {})); // one task at a time
        EXPECT_TRUE(root->hasPendingTask());
        root->keepRecord(std::make_unique<Sprite>());
        root->keepRecord(std::make_unique<Sprite>());
        EXPECT_EQ(root->recordCount(), 2);
        root->buffer().assign(16, 7);
    }
    EXPECT_TRUE(finished);
    // The parent outlives the root, so the root must take itself out of the child list or leave a
    // dangling pointer there.
    EXPECT_EQ(parent.getNumChildren(), 0);
}

} // namespace
} // namespace ql::test::mode_screen_root
