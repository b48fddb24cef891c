#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "core/Time.h"
#include "render/device/null/NullContext.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

using Log = std::vector<std::string>;

// A sprite that writes every touch call into the shared log and consumes what it is told to.
class Recorder : public Sprite {
public:
    Recorder(const char* name, Log& log, bool consumes = false, bool scrollView = false)
        : name_(name), log_(log), consumes_(consumes), scrollView_(scrollView) {
        interactive_ = true;
    }
    bool isScrollView() const override { return scrollView_; }
    bool onTouchBegin(const TouchEvent& e) override {
        Sprite::onTouchBegin(e);
        log_.push_back(name_ + ".begin");
        lastX = e.x;
        lastY = e.y;
        return consumes_;
    }
    bool onTouchMove(const TouchEvent&) override {
        log_.push_back(name_ + ".move");
        return consumes_;
    }
    bool onTouchEnd(const TouchEvent& e) override {
        Sprite::onTouchEnd(e);
        log_.push_back(name_ + ".end");
        return consumes_;
    }
    void markTouchPending(int id) override {
        Sprite::markTouchPending(id);
        log_.push_back(name_ + ".over");
    }
    void clearTouchPending(int id) override {
        Sprite::clearTouchPending(id);
        log_.push_back(name_ + ".out");
    }
    void releaseTouch(int id) override {
        Sprite::releaseTouch(id);
        log_.push_back(name_ + ".release");
    }
    float lastX = 0, lastY = 0;

private:
    std::string name_;
    Log& log_;
    bool consumes_;
    bool scrollView_;
};

Shape* box(std::vector<std::unique_ptr<Shape>>& keep, float l, float t, float r, float b) {
    keep.push_back(std::make_unique<Shape>());
    ShapeItem item;
    item.rect = {l, t, r, b};
    keep.back()->setItems({item});
    return keep.back().get();
}

// stage root > scroll (a scroll view) > content > button (10..30 square, consumes)
//                                              > label (40..60 square, does not consume)
class StageTouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage.root().addChild(&scroll);
        scroll.addChild(&content);
        content.addChild(&button);
        content.addChild(&label);
        button.addChild(box(shapes, 10, 10, 30, 30));
        label.addChild(box(shapes, 40, 10, 60, 30));
        touches.addReceiver(&stage);
        frame();
    }
    void TearDown() override {
        touches.removeReceiver(&stage);
        stage.root().removeAllChildren();
    }
    void frame() {
        renderer.beginFrame(128, 128);
        stage.drawFrame(renderer, 128, 128, 0.0f);
        renderer.endFrame();
        log.clear();
    }

    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    Log log;
    Recorder scroll{"scroll", log, false, true};
    Recorder content{"content", log};
    Recorder button{"button", log, true};
    Recorder label{"label", log};
    std::vector<std::unique_ptr<Shape>> shapes;
};

TEST_F(StageTouchTest, AConsumedBeginStillReachesTheScrollViewAndEveryOverMember) {
    touches.touchBegan(1, 20, 20);
    EXPECT_EQ(log, (Log{"button.begin", "scroll.begin", "button.over", "content.over", "scroll.over"}));
    EXPECT_EQ(button.getTouchMask(), DisplayObject::touchBit(1));
    EXPECT_EQ(content.getTouchMask(), 0);
    log.clear();
    // The deepest member consumes the end: its ancestors are released instead (a release also clears
    // their pending bits); then the members still pending leave.
    touches.touchEnded(1, 20, 20);
    EXPECT_EQ(log, (Log{"button.end", "content.out", "content.release", "scroll.out", "scroll.release", "button.out"}));
    EXPECT_EQ(button.getTouchMask(), 0);
    EXPECT_EQ(stage.activeTouchCount(), 0);
}

TEST_F(StageTouchTest, UnconsumedBeginWalksToTheRoot) {
    touches.touchBegan(2, 50, 20);
    EXPECT_EQ(log, (Log{"label.begin", "content.begin", "scroll.begin", "label.over", "content.over", "scroll.over"}));
}

TEST_F(StageTouchTest, SlidingOffClearsThePendingBitAndBackSetsIt) {
    touches.touchBegan(1, 20, 20);
    log.clear();
    touches.touchMoved(1, 100, 100); // over nothing
    EXPECT_EQ(log, (Log{"button.out", "content.out", "scroll.out", "button.move"}));
    EXPECT_EQ(button.getPendingTouchMask(), 0);
    EXPECT_EQ(button.getTouchMask(), DisplayObject::touchBit(1));
    log.clear();
    touches.touchMoved(1, 25, 25);
    EXPECT_EQ(log, (Log{"button.over", "content.over", "scroll.over", "button.move"}));
    EXPECT_EQ(button.getPendingTouchMask(), DisplayObject::touchBit(1));
}

TEST_F(StageTouchTest, TakingAHeldSpriteOffTheStageEndsItsTouches) {
    touches.touchBegan(1, 20, 20);
    log.clear();
    content.removeChild(&button);
    EXPECT_EQ(button.getTouchMask(), 0);
    EXPECT_EQ(button.getPendingTouchMask(), 0);
    log.clear();
    touches.touchEnded(1, 20, 20);
    for (const std::string& line : log) {
        EXPECT_EQ(line.rfind("button", 0), std::string::npos) << line;
    }
    // Off stage a sprite keeps its masks when it leaves its parent.
    Sprite loose;
    Recorder held{"held", log};
    loose.addChild(&held);
    TouchEvent e;
    e.touchId = 3;
    held.onTouchBegin(e);
    loose.removeChild(&held);
    EXPECT_EQ(held.getTouchMask(), DisplayObject::touchBit(3));
}

// The receiver after the stage (the mode manager's place) gets only what no display object took: a touch
// the button consumed is not offered to it, and the button's end cancels the touch there instead.
TEST_F(StageTouchTest, TheReceiverAfterTheStageGetsOnlyTouchesNoSpriteTook) {
    struct After : ITouchReceiver {
        Log& log;
        explicit After(Log& l) : log(l) {}
        void onTouchBeganAt(const TouchEvent& e) override { log.push_back("after.begin " + std::to_string(e.touchId)); }
        void onTouchMovedAt(const TouchEvent& e) override { log.push_back("after.move " + std::to_string(e.touchId)); }
        void onTouchEndedAt(const TouchEvent& e) override { log.push_back("after.end " + std::to_string(e.touchId)); }
        void onTouchCancelled(int id) override { log.push_back("after.cancel " + std::to_string(id)); }
    } after(log);
    touches.addReceiver(&after);
    const auto seen = [this] {
        Log mine;
        std::copy_if(log.begin(), log.end(), std::back_inserter(mine),
                     [](const std::string& line) { return line.rfind("after.", 0) == 0; });
        log.clear();
        return mine;
    };
    touches.touchBegan(1, 20, 20); // on the button, which consumes
    touches.touchMoved(1, 22, 22);
    touches.touchEnded(1, 22, 22);
    EXPECT_EQ(seen(), (Log{"after.cancel 1"})) << "the button consumes its begin, moves and end";
    touches.touchBegan(2, 50, 20); // on the label, which does not
    touches.touchMoved(2, 52, 20);
    touches.touchEnded(2, 52, 20);
    EXPECT_EQ(seen(), (Log{"after.begin 2", "after.move 2", "after.end 2"}));
    touches.removeReceiver(&after);
}

TEST_F(StageTouchTest, UnknownTouchIdsChangeNothing) {
    touches.touchMoved(9, 20, 20);
    touches.touchEnded(9, 20, 20);
    EXPECT_FALSE(stage.touchMoved(TouchEvent{9, 20, 20}));
    EXPECT_FALSE(stage.touchEnded(TouchEvent{9, 20, 20}));
    EXPECT_TRUE(log.empty());
}

// Three touches grow the pool to three trackers, active ones first in the order their touches began.
// An ended touch's tracker moves behind all others (the others move down one place); the next begin
// reuses it, and the pool does not grow.
TEST_F(StageTouchTest, ReleasedTrackersMoveToTheEndOfThePoolAndAreReusedFirst) {
    const auto pool = [this] {
        std::vector<int> ids;
        for (int i = 0; i < stage.touchTrackerCount(); ++i) {
            ids.push_back(stage.trackerTouchId(i));
        }
        return ids;
    };
    touches.touchBegan(1, 20, 20);
    touches.touchBegan(2, 50, 20);
    touches.touchBegan(3, 100, 100); // on nothing: still a tracker
    EXPECT_EQ(pool(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(stage.activeTouchCount(), 3);
    touches.touchEnded(1, 20, 20);
    EXPECT_EQ(pool(), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(stage.activeTouchCount(), 2);
    touches.touchCancelled(2);
    EXPECT_EQ(pool(), (std::vector<int>{3, 1, 2}));
    touches.touchBegan(4, 20, 20); // takes the idle tracker right behind the active one
    EXPECT_EQ(pool(), (std::vector<int>{3, 4, 2}));
    touches.touchBegan(5, 50, 20);
    touches.touchBegan(6, 50, 20);
    EXPECT_EQ(pool(), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(stage.activeTouchCount(), 4);
    log.clear();
    // Moves and ends find their tracker among the active ones only: 1 and 2 are gone.
    EXPECT_FALSE(stage.touchMoved(TouchEvent{1, 20, 20}));
    EXPECT_FALSE(stage.touchEnded(TouchEvent{2, 50, 20}));
    EXPECT_TRUE(log.empty());
}

// A begin for an id that is still down takes a further tracker; the id's later events reach the earlier
// tracker, the first in pool order, and a second end reaches the later one.
TEST_F(StageTouchTest, ABeginForAnIdStillDownTakesAFurtherTracker) {
    EXPECT_TRUE(stage.touchBegan(TouchEvent{7, 20, 20}));  // on the button
    EXPECT_FALSE(stage.touchBegan(TouchEvent{7, 50, 20})); // on the label, which does not consume
    EXPECT_EQ(stage.activeTouchCount(), 2);
    log.clear();
    EXPECT_TRUE(stage.touchMoved(TouchEvent{7, 22, 22})); // the button's begin chain
    EXPECT_EQ(log.front(), "button.move");
    log.clear();
    EXPECT_TRUE(stage.touchEnded(TouchEvent{7, 22, 22}));
    EXPECT_EQ(log.front(), "button.end");
    EXPECT_EQ(stage.activeTouchCount(), 1);
    log.clear();
    EXPECT_FALSE(stage.touchEnded(TouchEvent{7, 50, 20}));
    EXPECT_EQ(log.front(), "label.end");
    EXPECT_EQ(stage.activeTouchCount(), 0);
}

TEST_F(StageTouchTest, HitRectShieldsChildrenUnlessItExtends) {
    content.setHitRect({0, 0, 35, 35});
    frame();
    touches.touchBegan(1, 50, 20); // the label lies outside the rectangle
    EXPECT_TRUE(log.empty());
    touches.touchEnded(1, 50, 20);
    content.setHitRect({0, 0, 35, 35}, true);
    frame();
    touches.touchBegan(2, 50, 20);
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "label.begin");
}

TEST_F(StageTouchTest, HiddenAndUndrawnSpritesTakeNoTouches) {
    button.setVisible(false);
    touches.touchBegan(1, 20, 20);
    EXPECT_TRUE(log.empty()); // hidden: not asked (its stamp is from the last frame, the walk skips it)
    touches.touchEnded(1, 20, 20);
    button.setVisible(true);
    frame();
    content.setX(1000); // moved off screen but not redrawn: the old stamp still holds
    frame();            // redrawn off screen: no stamp of this pass
    touches.touchBegan(2, 1020, 20);
    EXPECT_TRUE(log.empty());
}

TEST_F(StageTouchTest, CaptureReleasesTheDeeperMembers) {
    touches.touchBegan(1, 20, 20);
    log.clear();
    stage.captureTouch(1, &scroll);
    EXPECT_EQ(log, (Log{"button.out", "button.release", "content.out", "content.release"}));
    log.clear();
    touches.touchMoved(1, 22, 22);
    EXPECT_EQ(log.back(), "scroll.move");
}

TEST(Stage, PositionsBecomeStageUnits) {
    Log log;
    Stage stage;
    stage.setScale(2.0f);
    stage.setInsets(10, 20);
    Recorder target{"t", log, true};
    Shape area;
    ShapeItem item;
    item.rect = {0, 0, 50, 50};
    area.setItems({item});
    target.addChild(&area);
    stage.root().addChild(&target);
    auto device = createNullContext();
    BatchRenderer renderer(device);
    renderer.beginFrame(200, 200);
    stage.drawFrame(renderer, 200, 200, 0.0f);
    EXPECT_TRUE(stage.touchBegan(TouchEvent{4, 50, 60, 50, 60, 50, 60}));
    EXPECT_FLOAT_EQ(target.lastX, 20);
    EXPECT_FLOAT_EQ(target.lastY, 20);
    stage.root().removeAllChildren();
}

TEST_F(StageTouchTest, ARemovedChildIsOutOfTheTreeWhenItsTouchesAreReleased) {
    struct Watcher : Recorder {
        using Recorder::Recorder;
        void releaseTouch(int id) override {
            Recorder::releaseTouch(id);
            detachedAtRelease = getParent() == nullptr;
        }
        void clearTouchPending(int id) override {
            Recorder::clearTouchPending(id);
            detachedAtLeave = getParent() == nullptr;
        }
        bool detachedAtRelease = false;
        bool detachedAtLeave = false;
    };
    Watcher held{"held", log, true};
    held.addChild(box(shapes, 80, 80, 100, 100));
    content.addChild(&held);
    frame();
    touches.touchBegan(4, 90, 90);
    ASSERT_TRUE(held.isTouchPressed(4));
    content.removeChild(&held);
    EXPECT_TRUE(held.detachedAtRelease);
    EXPECT_TRUE(held.detachedAtLeave);
    EXPECT_FALSE(held.isTouchPressed(4));
    EXPECT_EQ(held.getPendingTouchMask(), 0);
    log.clear();
    touches.touchEnded(4, 90, 90); // its chains no longer reach it
    EXPECT_EQ(std::find(log.begin(), log.end(), "held.end"), log.end());
}

TEST(TouchDispatcher, PositionsPreviousAndStartTravelWithTheTouch) {
    struct Receiver : ITouchReceiver {
        std::vector<TouchEvent> events;
        std::vector<int> cancelled;
        void onTouchBeganAt(const TouchEvent& e) override { events.push_back(e); }
        void onTouchMovedAt(const TouchEvent& e) override { events.push_back(e); }
        void onTouchEndedAt(const TouchEvent& e) override { events.push_back(e); }
        void onTouchCancelled(int id) override { cancelled.push_back(id); }
    } r;
    TouchDispatcher d;
    d.addReceiver(&r);
    d.touchBegan(5, 1, 2);
    d.touchBegan(5, 9, 9); // already down: ignored
    d.touchMoved(5, 3, 4);
    d.touchEnded(5);       // at the last position
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_FLOAT_EQ(r.events[1].previousX, 1);
    EXPECT_FLOAT_EQ(r.events[1].x, 3);
    EXPECT_FLOAT_EQ(r.events[2].x, 3);
    EXPECT_FLOAT_EQ(r.events[2].startY, 2);
    // Each event carries its host-clock time and the time of the touch's event before it.
    EXPECT_GT(r.events[0].time, 0);
    EXPECT_EQ(r.events[0].previousTime, r.events[0].time);
    for (size_t i = 1; i < r.events.size(); ++i) {
        EXPECT_EQ(r.events[i].previousTime, r.events[i - 1].time) << i;
        EXPECT_GE(r.events[i].time, r.events[i - 1].time) << i;
    }
    d.touchBegan(6, 0, 0);
    d.touchCancelled(6);
    d.touchCancelled(6); // no longer down
    EXPECT_EQ(r.cancelled, (std::vector<int>{6}));
    EXPECT_EQ(d.slotTouchId(0), -1);
}

// A move is offered only when the touch went somewhere (or, with pressure counted, pressed differently);
// the dispatcher answers whether a receiver took it.
TEST(TouchDispatcher, OnlyAChangedMoveIsOfferedAndItsTakingIsAnswered) {
    struct Receiver : ITouchReceiver {
        bool take = false;
        std::vector<TouchEvent> moves;
        bool offerTouchMoved(const TouchEvent& e) override {
            moves.push_back(e);
            return take;
        }
    } r;
    TouchDispatcher d;
    d.addReceiver(&r);
    d.touchBegan(4, 10, 20, 0.5f);
    const struct {
        float x, y, pressure;
        bool pressureCounts, take;
        bool offered, answer;
    } steps[] = {
        {10, 20, 0.5f, false, true, false, false}, // where it began: not offered
        {11, 20, 0.5f, false, false, true, false}, // moved, nobody takes it
        {11, 20, 0.9f, false, true, false, false}, // pressure alone, not counted
        {11, 20, 0.2f, true, true, true, true},    // pressure alone, counted: offered and taken
        {11, 20, 0.2f, true, true, false, false},  // nothing changed
        {11, 25, 0.2f, false, true, true, true},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto& s = steps[i];
        d.setPressureCounts(s.pressureCounts);
        r.take = s.take;
        const size_t before = r.moves.size();
        EXPECT_EQ(d.touchMoved(4, s.x, s.y, s.pressure), s.answer) << i;
        EXPECT_EQ(r.moves.size() - before, s.offered ? 1u : 0u) << i;
    }
    ASSERT_EQ(r.moves.size(), 3u);
    EXPECT_FLOAT_EQ(r.moves[1].pressure, 0.2f);
    EXPECT_FLOAT_EQ(r.moves[2].previousY, 20);
    EXPECT_EQ(r.moves[2].phase, 2);
    EXPECT_EQ(r.moves[0].moveTime, r.moves[2].moveTime) << "the move time is stamped on the first move only";
    EXPECT_FALSE(d.touchMoved(9, 1, 1)) << "a touch that is not down";
}

// The events carry their phase, the touch's pressure and tick-clock times (getTimeTicks: the host clock
// plus the time the device slept), on clocks the test steps.
TEST(TouchDispatcher, EventsCarryPhasePressureAndTickClockTimes) {
    static int64_t host = 0;
    static int64_t bootMicros = 0;
    host = 1000000;
    bootMicros = 5000000;
    setTickClockSources([] { return host; }, [] { return bootMicros; });
    initTickClock();
    bootMicros += 60 * 1000000; // a minute asleep: the boot clock runs on, the host clock stands
    resyncTickOffset();
    ASSERT_GT(tickOffset(), 0);
    struct Receiver : ITouchReceiver {
        std::vector<TouchEvent> events;
        void onTouchBeganAt(const TouchEvent& e) override { events.push_back(e); }
        void onTouchMovedAt(const TouchEvent& e) override { events.push_back(e); }
        void onTouchEndedAt(const TouchEvent& e) override { events.push_back(e); }
    } r;
    TouchDispatcher d;
    d.addReceiver(&r);
    const int64_t began = getTimeTicks();
    d.touchBegan(3, 10, 20, 0.75f);
    host += 16000000;
    const int64_t moved = getTimeTicks();
    d.touchMoved(3, 11, 21, 0.75f);
    host += 16000000;
    const int64_t movedAgain = getTimeTicks();
    d.touchMoved(3, 12, 21, 0.75f);
    host += 16000000;
    const int64_t ended = getTimeTicks();
    d.touchEnded(3, 12, 22);
    ASSERT_EQ(r.events.size(), 4u);
    // The touch's start, first-move and end times: each set once, when it happens, and carried on.
    struct Expected {
        int phase;
        int64_t time, previousTime, startTime, moveTime, endTime;
    };
    const Expected want[] = {
        {1, began, began, began, 0, 0},
        {2, moved, began, began, moved, 0},
        {2, movedAgain, moved, began, moved, 0},
        {3, ended, movedAgain, began, moved, ended},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.events[i].phase, want[i].phase) << i;
        EXPECT_EQ(r.events[i].time, want[i].time) << i;
        EXPECT_EQ(r.events[i].previousTime, want[i].previousTime) << i;
        EXPECT_EQ(r.events[i].startTime, want[i].startTime) << i;
        EXPECT_EQ(r.events[i].moveTime, want[i].moveTime) << i;
        EXPECT_EQ(r.events[i].endTime, want[i].endTime) << i;
        EXPECT_FLOAT_EQ(r.events[i].pressure, 0.75f) << i;
    }
    const TouchEvent at = makePointerEvent(4, 5);
    EXPECT_EQ(at.touchId, 1); // the default touch
    EXPECT_EQ(at.phase, 1);
    EXPECT_EQ(at.time, getTimeTicks());
    EXPECT_EQ(at.previousTime, at.time);
    EXPECT_FLOAT_EQ(at.startX, 4);
    EXPECT_FLOAT_EQ(at.previousX, 4);
    EXPECT_FLOAT_EQ(at.y, 5);
    EXPECT_FLOAT_EQ(at.startY, 5);
    setTickClockSources(nullptr, nullptr);
    initTickClock();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The shell numbers touches upwards from 1 to 65535: every id, however large, presses the sprite it
// begins on and lets go when it ends.
TEST(DisplayObjectTouchMask, EveryShellTouchIdPressesAndReleases) {
    for (const int id : {1, 15, 16, 17, 31, 32, 33, 4097, 65535}) {
        Sprite sprite;
        TouchEvent e;
        e.touchId = id;
        sprite.onTouchBegin(e);
        EXPECT_TRUE(sprite.isTouchPressed(id)) << id;
        sprite.onTouchEnd(e);
        EXPECT_FALSE(sprite.isTouchPressed(id)) << id;
    }
}

// A touch id owns bit (id mod 32) of the two 32-bit masks: ids 16 to 31 no longer share a bit with 0 to
// 15, and "no touch" (-1) lands on bit 31.
TEST(DisplayObjectTouchMask, EachIdOwnsBitIdModThirtyTwo) {
    struct Case {
        int id;
        uint32_t bit;
        int sharesWith; // an id that must not read as pressed, or the id whose bit it is
        bool shared;
    };
    const Case cases[] = {
        {0, 1u, 16, false},         {15, 1u << 15, 31, false}, {16, 1u << 16, 0, false},
        {31, 1u << 31, 15, false},  {-1, 1u << 31, 31, true},  {32, 1u, 0, true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(DisplayObject::touchBit(k.id), k.bit) << k.id;
        Sprite sprite;
        TouchEvent e;
        e.touchId = k.id;
        sprite.onTouchBegin(e);
        sprite.markTouchPending(k.id);
        EXPECT_EQ(sprite.getTouchMask(), k.bit) << k.id;
        EXPECT_EQ(sprite.getPendingTouchMask(), k.bit) << k.id;
        EXPECT_EQ(sprite.isTouchPressed(k.sharesWith), k.shared) << k.id << " against " << k.sharesWith;
    }
}

// Letting go of a subtree calls the release of every touch over it, the high ids included, and leaves
// both masks empty.
TEST(DisplayObjectTouchMask, CancellingReleasesTouchesAboveFifteen) {
    Log log;
    Recorder held{"held", log};
    TouchEvent e;
    for (const int id : {3, 20, 31}) {
        e.touchId = id;
        held.onTouchBegin(e);
        held.markTouchPending(id);
    }
    log.clear();
    held.cancelTouches();
    EXPECT_EQ(std::count(log.begin(), log.end(), "held.release"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "held.out"), 3);
    EXPECT_EQ(held.getTouchMask(), 0u);
    EXPECT_EQ(held.getPendingTouchMask(), 0u);
}

// The releases re-read the masks after each call and clear only what the calls clear: a sprite whose
// leave keeps a bit still has it afterwards (nothing zeroes the masks behind the calls).
class StickySprite : public Sprite {
public:
    void clearTouchPending(int id) override {
        if (id != kSticky) Sprite::clearTouchPending(id);
    }
    static constexpr int kSticky = 4;
};

TEST(DisplayObjectTouchMask, ReleasesKeepWhatAnOverrideKeeps) {
    StickySprite sprite;
    TouchEvent e;
    for (const int id : {2, StickySprite::kSticky, 9}) {
        e.touchId = id;
        sprite.onTouchBegin(e);
        sprite.markTouchPending(id);
    }
    sprite.releaseTouch(9);
    EXPECT_EQ(sprite.getPendingTouchMask(), DisplayObject::touchBit(StickySprite::kSticky));
    EXPECT_FALSE(sprite.isTouchPressed(9));
    EXPECT_TRUE(sprite.isTouchPressed(2));
    sprite.cancelTouches();
    EXPECT_EQ(sprite.getPendingTouchMask(), DisplayObject::touchBit(StickySprite::kSticky));
    EXPECT_EQ(sprite.getTouchMask(), 0u);
}

TEST_F(StageTouchTest, ShapesHitByTheirStageBoxOrPreciselyByTheirOutline) {
    // A 20 x 20 square turned by 45 degrees about (100, 100): on the stage a diamond inside a box of
    // half-width 14.1. (111, 111) lies in the box but outside the diamond; (108, 100) lies in both.
    Recorder spin{"spin", log};
    Shape* square = box(shapes, -10, -10, 10, 10);
    const float c = std::sqrt(0.5f);
    square->setMatrix(Matrix2x3{c, c, -c, c, 100, 100});
    spin.addChild(square);
    stage.root().addChild(&spin);
    struct Case {
        bool ownFlag;
        bool processWide;
        float x, y;
        bool hits;
    };
    const Case cases[] = {
        {false, false, 111, 111, true}, {false, false, 108, 100, true}, {false, false, 116, 100, false},
        {true, false, 111, 111, false}, {true, false, 108, 100, true},  {false, true, 111, 111, false},
        {false, true, 108, 100, true},
    };
    int id = 0;
    for (const Case& k : cases) {
        square->setPreciseHitTest(k.ownFlag);
        Shape::setPreciseTouches(k.processWide);
        frame();
        touches.touchBegan(id, k.x, k.y);
        const bool hit = std::find(log.begin(), log.end(), "spin.begin") != log.end();
        EXPECT_EQ(hit, k.hits) << k.ownFlag << k.processWide << " at " << k.x << "," << k.y;
        touches.touchEnded(id, k.x, k.y);
        id = (id + 1) % 8;
    }
    Shape::setPreciseTouches(false);
    stage.root().removeChild(&spin);
}


TEST_F(StageTouchTest, TheScreenTakesTouchesOnItsLeftAndTopEdgesButNotOnItsRightAndBottomOnes) {
    // A hit rectangle reaching past the 128 x 128 screen on every side.
    Recorder pad{"pad", log};
    pad.setHitRect({-50, -50, 200, 200});
    stage.root().addChild(&pad);
    frame();
    struct Case {
        float x, y;
        bool hits;
    };
    const Case cases[] = {{0, 0, true},   {127.5f, 127.5f, true}, {128, 64, false},
                          {64, 128, false}, {-0.5f, 64, false},   {64, -0.5f, false}};
    for (const Case& k : cases) {
        touches.touchBegan(3, k.x, k.y);
        const bool hit = std::find(log.begin(), log.end(), "pad.begin") != log.end();
        EXPECT_EQ(hit, k.hits) << k.x << "," << k.y;
        touches.touchEnded(3, k.x, k.y);
        log.clear();
    }
    stage.root().removeChild(&pad);
}

} // namespace
} // namespace ql::test
