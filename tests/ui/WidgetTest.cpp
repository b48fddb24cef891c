/*
 * Tests buttons, scrolling, counter bars, text fields, page swiping, clip set-up and clip slots
 * against small scenes built in memory. Where touches matter, a test adds its widgets to a stage,
 * draws a frame, then feeds touches by id through the dispatcher and reads the widget's state or a
 * press counter. Clip tests write shapes and timelines into a byte buffer, load it as a clip file
 * and instantiate an export, so they need no asset on disk. Many widgets are local objects that a
 * parent refers to by address, and text tables, hooks and the glyph cache are shared by the
 * process, so several tests detach or restore these before they return.
 */
#include <gtest/gtest.h>

#include "render/device/null/NullContext.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

// Gives a button or page a known touch area: one item with the given rectangle, in the shape's own
// coordinates.
std::unique_ptr<Shape> square(float l, float t, float r, float b) {
    auto s = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {l, t, r, b};
    s->setItems({item});
    return s;
}

// Counts completed presses. One counter may listen to several buttons, in which case the number is
// their sum.
struct Counter : IButtonListener {
    int presses = 0;
    void onButtonPressed(Button&) override { ++presses; }
};

// A stage with one frame drawn per step, fed through the one dispatcher.
struct WidgetScreen {
    // The order of these members matters: the renderer is built from the device, so the device has
    // to be declared before it.
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    WidgetScreen() { touches.addReceiver(&stage); }
    ~WidgetScreen() {
        touches.removeReceiver(&stage);
        stage.root().removeAllChildren();
    }
    // The time step is in seconds. With the default of 0 a frame is drawn without moving any
    // animation or timer on, which is how tests prepare a new scene before its first touch.
    void frame(float dt = 0.0f) {
        renderer.beginFrame(256, 256);
        stage.drawFrame(renderer, 256, 256, dt);
        renderer.endFrame();
    }
};

TEST(Button, PressCompletesOnlyWhenReleasedOverIt) {
    WidgetScreen screen;
    Button button;
    Counter counter;
    button.setListener(&counter);
    button.setup(square(0, 0, 40, 40));
    screen.stage.root().addChild(&button);
    screen.frame();

    screen.touches.touchBegan(1, 10, 10);
    EXPECT_EQ(button.getState(), Button::kPressed);
    screen.touches.touchEnded(1, 10, 10);
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(button.getState(), Button::kReleased);
    screen.frame(0.016f); // no clip to wait for: back to normal
    EXPECT_EQ(button.getState(), Button::kNormal);

    // Slid off before the end: no press; sliding off shows the normal state.
    screen.touches.touchBegan(2, 10, 10);
    screen.touches.touchMoved(2, 100, 100);
    EXPECT_EQ(button.getState(), Button::kNormal);
    screen.touches.touchMoved(2, 20, 20);
    // The button keeps following the touch it was pressed with, so sliding back over it presses it
    // again; only the position at the end decides about the press.
    EXPECT_EQ(button.getState(), Button::kPressed);
    screen.touches.touchMoved(2, 100, 100);
    screen.touches.touchEnded(2, 100, 100);
    EXPECT_EQ(counter.presses, 1);

    // Disabled: takes the touch (consumes it) but completes nothing.
    button.setEnabled(false);
    EXPECT_NE(button.getFlags() & RenderFlag::kDisabled, 0u);
    screen.touches.touchBegan(3, 10, 10);
    screen.touches.touchEnded(3, 10, 10);
    EXPECT_EQ(counter.presses, 1);
    button.setEnabled(true);
    EXPECT_EQ(button.getState(), Button::kNormal);
    EXPECT_EQ(button.getFlags() & RenderFlag::kDisabled, 0u);
}

TEST(Button, HoldingRepeatsAndTheReleaseThenAddsNone) {
    WidgetScreen screen;
    Button button;
    Counter counter;
    button.setListener(&counter);
    // The first value is the delay before repeating starts, the second the gap between repeats,
    // both in seconds.
    button.setRepeatOnHold(true, 0.6f, 0.1f);
    button.setup(square(0, 0, 40, 40));
    screen.stage.root().addChild(&button);
    screen.frame();
    screen.touches.touchBegan(1, 10, 10);
    for (int i = 0; i < 9; ++i) {
        screen.frame(0.1f); // 0.9 s held: the first repeat at 0.6 s, then at 0.7, 0.8, 0.9
    }
    EXPECT_EQ(counter.presses, 4);
    // The hold has already reported its presses, so the release must not add a fifth.
    screen.touches.touchEnded(1, 10, 10);
    EXPECT_EQ(counter.presses, 4);
    // A short tap still presses once.
    screen.touches.touchBegan(2, 10, 10);
    screen.frame(0.1f);
    screen.touches.touchEnded(2, 10, 10);
    EXPECT_EQ(counter.presses, 5);
}

// A button clip file whose export "button" labels its up, down (with an end) and disabled frames.
std::unique_ptr<ClipFile> labelledButtonFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 20, 20, 255, 255, 255, 255}});
    std::vector<ClipFileFrame> frames(6);
    for (auto& f : frames) f.placements = {{0, 0xFFFF, 0xFFFF}};
    // Frames 1 and 5 stay without a label. "down" and "down_end" together make the range 2 to 3,
    // while "up" and "disabled" have no end label and so stand for a single frame.
    frames[0].label = "up";
    frames[2].label = "down";
    frames[3].label = "down_end";
    frames[4].label = "disabled";
    w.addTimelineFrames(2, {{1, "face"}}, frames, 30);
    w.addExport("button", 2);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("button.qc"));
}

TEST(Button, StatesPlayTheirLabelledFrames) {
    auto file = labelledButtonFile();
    Button button;
    std::unique_ptr<MovieClip> clip = file->instantiateExport("button");
    // The button takes ownership of the clip in setup(), so the plain pointer is taken before the
    // move and is good only while the button keeps this clip.
    MovieClip* raw = clip.get();
    button.setup(std::move(clip));
    EXPECT_EQ(raw->getCurrentFrame(), 0); // "up" without an end label: stops there
    EXPECT_EQ(raw->getPlayState(), MovieClip::kStopped);
    button.setState(Button::kPressed);
    EXPECT_EQ(raw->getCurrentFrame(), 2);
    EXPECT_EQ(raw->getRangeEnd(), 3);
    button.setState(Button::kReleased); // no labels of its own: the normal ones
    EXPECT_EQ(raw->getCurrentFrame(), 0);
    button.setEnabled(false);
    EXPECT_EQ(raw->getCurrentFrame(), 4);
    button.setState(Button::kPressed); // ignored while disabled
    EXPECT_EQ(raw->getCurrentFrame(), 4);
}

TEST(Button, ANewClipShowsTheStateTheButtonWasIn) {
    auto file = labelledButtonFile();
    const struct {
        int32_t state;
        int32_t frame; // of the new clip
    } cases[] = {
        {Button::kNormal, 0},
        {Button::kPressed, 2},
        {Button::kDisabled, 4},
    };
    for (const auto& c : cases) {
        Button button;
        button.setup(file->instantiateExport("button"));
        // Disabled is entered through setEnabled() and not setState(), because isEnabled() is
        // checked as well and has to agree with the state after the clip is replaced.
        if (c.state == Button::kDisabled) {
            button.setEnabled(false);
        } else {
            button.setState(c.state);
        }
        std::unique_ptr<MovieClip> next = file->instantiateExport("button");
        MovieClip* raw = next.get();
        // The second setup() swaps the clip but must keep the state. A new clip starts without
        // knowing it, so a pressed button has to send the new one to frame 2 rather than leave it
        // at "up".
        button.setup(std::move(next));
        EXPECT_EQ(button.getState(), c.state) << c.state;
        EXPECT_EQ(raw->getCurrentFrame(), c.frame) << c.state;
        EXPECT_EQ(button.isEnabled(), c.state != Button::kDisabled) << c.state;
    }
}

TEST(Scroller, DragGlidesAndEdgesSpringBack) {
    Scroller s;
    // The view is 100 x 100 and the content 400 x 100, so the visible left edge can run from 0 to
    // 400 - 100 = 300, and there is no room to move vertically.
    s.setGeometry(100, 100, 0, 0, 400, 100); // only x can scroll
    s.setAlignment(8 | 4);
    EXPECT_FLOAT_EQ(s.getVisibleLeft(), 0);
    s.beginTouch(1, 50, 50);
    EXPECT_FALSE(s.moveTouch(1, 47, 50)); // below the threshold
    EXPECT_TRUE(s.moveTouch(1, 30, 50));  // drags: the content follows the finger from its last point
    EXPECT_TRUE(s.isDragging());
    // 17 is 47 - 30. The 3 units moved before the drag began are not made up, so the content does
    // not jump when the threshold is passed.
    EXPECT_FLOAT_EQ(s.getVisibleLeft(), 17);
    s.moveTouch(1, 10, 50);
    s.endTouch(1);
    EXPECT_TRUE(s.isMoving()); // gliding on
    float last = s.getVisibleLeft();
    // Some 3.3 seconds of frames, enough for the glide to end. The position may only grow on the
    // way; the small tolerance allows for float rounding.
    for (int i = 0; i < 200; ++i) {
        s.update(1.0f / 60);
        EXPECT_GE(s.getVisibleLeft(), last - 1e-4f);
        last = s.getVisibleLeft();
    }
    EXPECT_FALSE(s.isMoving());
    EXPECT_LE(s.getVisibleLeft(), 300.0f);

    // Dragged beyond the left edge: half the distance, then back to the edge.
    Scroller e;
    e.setGeometry(100, 100, 0, 0, 400, 100);
    e.setAlignment(8 | 4);
    // Without a threshold the whole 40 units count as a drag, which makes the expected 40 / 2 = 20
    // beyond the edge exact.
    e.setDragThreshold(0);
    e.beginTouch(1, 0, 0);
    e.moveTouch(1, 40, 0);
    EXPECT_NEAR(e.getVisibleLeft(), -20, 1e-3);
    e.endTouch(1);
    for (int i = 0; i < 60; ++i) e.update(1.0f / 60);
    EXPECT_FLOAT_EQ(e.getVisibleLeft(), 0);

    // Content that fits is placed by the alignment and does not move; sizes of 0 count as 1.
    Scroller f;
    f.setGeometry(100, 100, 0, 0, 0, 50);
    f.setDragThreshold(0);
    f.beginTouch(1, 0, 0);
    f.moveTouch(1, 30, 30);
    // The width of 0 is taken as 1, so X is half of it, 0.5, and Y is half of the height 50, 25.
    // The drag by 30 in both directions changes neither.
    EXPECT_FLOAT_EQ(f.getX(), 0.5f);
    EXPECT_FLOAT_EQ(f.getY(), 25.0f);
    f.setZoomLimits(2.0f, 4.0f); // the minimum zoom is at most 1
    EXPECT_FLOAT_EQ(f.getMinScale(), 1.0f);
}

TEST(Scroller, PinchZoomsAndSpringsIntoItsLimits) {
    Scroller s;
    s.setGeometry(100, 100, 0, 0, 400, 400);
    s.setZoomLimits(0.5f, 2.0f);
    s.beginTouch(1, 0, 50);
    s.beginTouch(2, 60, 50);
    // Scale follows the ratio of finger distances: 120 / 60 = 2, which is exactly the upper limit
    // and so is reached without resistance.
    s.moveTouch(2, 120, 50); // twice the distance
    EXPECT_FLOAT_EQ(s.getScale(), 2.0f);
    s.moveTouch(2, 240, 50); // beyond the limit: a little past it
    // The fingers are now four times as far apart as at the start. The scale may pass the limit
    // while they are down, but must settle on exactly 2 once both are lifted.
    EXPECT_GT(s.getScale(), 2.0f);
    s.endTouch(2);
    s.endTouch(1);
    for (int i = 0; i < 300; ++i) s.update(1.0f / 60);
    EXPECT_FLOAT_EQ(s.getScale(), 2.0f);
}

TEST(ScrollView, ADragTakesTheTouchFromTheButtonInside) {
    WidgetScreen screen;
    ScrollView view(100, 100);
    view.updateContentSize(100, 400);
    Button button;
    Counter counter;
    button.setListener(&counter);
    button.setup(square(0, 0, 100, 40));
    view.addContent(&button);
    screen.stage.root().addChild(&view);
    screen.frame();

    screen.touches.touchBegan(1, 50, 20);
    EXPECT_EQ(button.getState(), Button::kPressed);
    screen.touches.touchMoved(1, 50, 15); // within the threshold
    screen.touches.touchMoved(1, 50, -30); // drags up: the view captures the touch
    EXPECT_EQ(button.getState(), Button::kNormal);
    // 45 is 15 - (-30): scrolling counts from the last point inside the threshold, so the first 5
    // units are left out.
    EXPECT_NEAR(view.getScroller().getVisibleTop(), 45, 1e-3);
    screen.touches.touchEnded(1, 50, -30);
    // The button went back to normal when the view took the touch over, so lifting the finger
    // later completes nothing.
    EXPECT_EQ(counter.presses, 0);

    // The content outside the view is clipped from touches too.
    view.scrollTo(0, 0);
    screen.frame();
    screen.touches.touchBegan(2, 50, 150);
    EXPECT_EQ(button.getState(), Button::kNormal);
    screen.touches.touchEnded(2, 50, 150);
    // The button is declared after the view and is destroyed before it, so it is taken out of the
    // content while it still exists.
    view.clearContent();
}

TEST(ScrollView, ContentScrolledOutOfTheViewTakesNoTouch) {
    WidgetScreen screen;
    ScrollView view(100, 100);
    view.updateContentSize(100, 400);
    Button inside;
    Button below;
    Counter counter;
    inside.setListener(&counter);
    below.setListener(&counter);
    inside.setup(square(0, 0, 100, 40));
    below.setup(square(0, 0, 100, 40));
    below.setPosition(0, 120); // under the view's bottom edge, still on the screen
    view.addContent(&inside);
    view.addContent(&below);
    screen.stage.root().addChild(&view);
    screen.frame();

    // The button covers y 120 to 160, so this point lies on it and on the screen, but below the
    // view's edge at 100. Only the view's clipping can keep the touch from it.
    screen.touches.touchBegan(1, 50, 130);
    EXPECT_EQ(below.getState(), Button::kNormal);
    screen.touches.touchEnded(1, 50, 130);
    EXPECT_EQ(counter.presses, 0);

    // The same scene with a touch inside the view does press, which shows that the earlier silence
    // came from the clipping and not from a dead scene.
    screen.touches.touchBegan(2, 50, 20);
    EXPECT_EQ(inside.getState(), Button::kPressed);
    screen.touches.touchEnded(2, 50, 20);
    EXPECT_EQ(counter.presses, 1);
    view.clearContent();
}

TEST(ScrollView, AReplacedClipRectangleIsWhereTheViewTakesTouches) {
    WidgetScreen screen;
    ScrollView view(100, 100);
    view.updateContentSize(100, 400);
    Button top;
    Button lower;
    Counter counter;
    top.setListener(&counter);
    lower.setListener(&counter);
    top.setup(square(0, 0, 100, 40));
    lower.setup(square(0, 0, 100, 40));
    lower.setPosition(0, 40);
    view.addContent(&top);
    view.addContent(&lower);
    screen.stage.root().addChild(&view);
    // The view now shows its top half only: the lower button's bottom part stays on screen but outside
    // the cut.
    view.setClipRect({0, 0, 100, 50});
    EXPECT_FLOAT_EQ(view.getClipRect().bottom, 50.0f);
    screen.frame();
    // The press counts are running totals. The top button covers y 0 to 40, the lower one 40 to
    // 80, and the cut is at 50: 70 hits the lower button outside the cut and adds nothing, 20 and
    // 45 each add one, and 55 again adds nothing.
    const struct {
        float y;
        int presses;
    } taps[] = {{70, 0}, {20, 1}, {45, 2}, {55, 2}};
    int id = 1;
    for (const auto& tap : taps) {
        screen.touches.touchBegan(id, 50, tap.y);
        screen.touches.touchEnded(id, 50, tap.y);
        ++id;
        EXPECT_EQ(counter.presses, tap.presses) << "tap at y " << tap.y;
    }
    view.clearContent();
}

} // namespace
} // namespace ql::test

#include "ui/CounterBar.h"

namespace ql::test {
namespace {

// Stands in for items flying towards a counter. Counting up reads the pending number, the value
// being target minus pending; counting down reads the arrived number, the value being start minus
// arrived.
struct Flying : ICounterSource {
    int pending = 0;
    int arrived = 0;
    int pendingCount() const override { return pending; }
    int arrivedCount() const override { return arrived; }
};

std::unique_ptr<ClipFile> barFile() {
    ClipFileWriter w;
    w.addShape(1);
    // Eleven frames, 0 to 10, so with a maximum of 10 the frame number equals the value shown. The
    // single child has to carry the name in CounterBar::kFillPart, because another test looks it
    // up by that.
    std::vector<ClipFileFrame> frames(11);
    for (auto& f : frames) f.placements = {{0, 0xFFFF, 0xFFFF}};
    w.addTimelineFrames(2, {{1, "fill"}}, frames, 30);
    w.addExport("bar", 2);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("bar.qc"));
}

TEST(CounterBar, CountsArrivalsUpOrDownAndPlaysTheFullPartOnce) {
    auto file = barFile();
    auto bar = file->instantiateExport("bar");
    auto full = file->instantiateExport("bar");
    TextField text;
    Flying flying;
    std::vector<std::string> sounds;
    CounterBar::Parts parts;
    // The parts are plain pointers to objects this test owns, and the three bars below share the
    // same clip and text, so each check reads what the latest bar wrote.
    parts.barClip = bar.get();
    parts.countText = &text;
    parts.fullPart = full.get();
    // Up from 6 to 10 of 10 with four items flying.
    flying.pending = 4;
    // With 4 items pending the value starts at 10 - 4 = 6; once only one is pending it is 10 - 1 =
    // 9.
    CounterBar up(&flying, true, parts, 6, 10, 10, String(), String("step"), 0, true, false, String("full"));
    up.setSoundPlayer([&](const String& s) { sounds.emplace_back(s.c_str()); });
    up.update(0.016f);
    EXPECT_EQ(up.shownValue(), 6);
    EXPECT_STREQ(text.getText().c_str(), "6 / 10");
    EXPECT_EQ(bar->getCurrentFrame(), 6);
    flying.pending = 1;
    EXPECT_FALSE(up.update(0.016f)); // still counting
    EXPECT_EQ(up.shownValue(), 9);
    flying.pending = 0;
    for (int i = 0; i < 5; ++i) up.update(0.016f);
    EXPECT_TRUE(up.update(0.016f)); // at the target: done
    EXPECT_EQ(up.shownValue(), 10);
    EXPECT_TRUE(up.fullReached());
    // "step" sounds once per rise, for 6 to 9 and for 9 to 10, not once per item. "full" sounds a
    // single time although update() keeps being called at the target.
    EXPECT_EQ(sounds, (std::vector<std::string>{"step", "step", "full"}));

    // Down: start less the arrived items.
    flying.arrived = 3;
    CounterBar down(&flying, false, parts, 8, 2, 10);
    down.update(0.016f);
    EXPECT_EQ(down.shownValue(), 5);
    EXPECT_STREQ(text.getText().c_str(), "5 / 10");

    // Start equal to target: the target at once, no sound; a zero span never divides.
    sounds.clear();
    CounterBar same(&flying, true, parts, 7, 7, 7, String(), String("step"), 7, false);
    same.setSoundPlayer([&](const String& s) { sounds.emplace_back(s.c_str()); });
    EXPECT_TRUE(same.update(0.016f));
    EXPECT_STREQ(text.getText().c_str(), "7");
    // A value equal to its maximum fills the bar, so 7 of 7 is the last frame, 10.
    EXPECT_EQ(bar->getCurrentFrame(), 10);
    EXPECT_TRUE(sounds.empty());
}

TEST(CounterBar, IsBusyWhileItsPulseRunsAndNoBarShowsWithoutAMaximum) {
    auto file = barFile();
    auto bar = file->instantiateExport("bar");
    TextField text;
    Sprite marker;
    Flying flying;
    CounterBar::Parts parts;
    parts.barClip = bar.get();
    parts.countText = &text;
    parts.pulseMarker = &marker;
    flying.pending = 3;
    CounterBar counter(&flying, true, parts, 0, 5, 10);
    EXPECT_FALSE(counter.update(0.016f));
    flying.pending = 0; // all arrived at once: the value is the target, but the pulse still runs
    EXPECT_FALSE(counter.update(0.016f));
    // The limit of 20 frames, one second at 0.05 each, keeps a pulse that never ends from hanging
    // the test. Reaching it fails the check that follows.
    int frames = 0;
    while (!counter.update(0.05f) && frames < 20) ++frames;
    EXPECT_LT(frames, 20);
    // The pulse scales the marker while it runs and has to leave it at its normal size.
    EXPECT_FLOAT_EQ(marker.getScaleX(), 1.0f);
    counter.finish();
    EXPECT_TRUE(counter.update(0.016f));

    // With a maximum of 0 there is no fraction to show, so the bar clip is hidden, yet the counter
    // still reaches its target and reports done.
    CounterBar none(&flying, true, parts, 0, 5, 0);
    EXPECT_TRUE(none.update(0.016f));
    EXPECT_FALSE(bar->isVisible());
}

TEST(CounterBar, TheFillShowsForAValueAndTheMarkersOnceTheValueIsAboveTheStart) {
    auto file = barFile();
    auto bar = file->instantiateExport("bar");
    DisplayObject* fill = bar->getChildByName(CounterBar::kFillPart);
    ASSERT_NE(fill, nullptr);
    TextField text;
    Sprite pulse;
    Sprite end;
    Flying flying;
    CounterBar::Parts parts;
    parts.barClip = bar.get();
    parts.countText = &text;
    parts.pulseMarker = &pulse;
    parts.endMarker = &end;
    // A value shown directly: the fill only for a value that is not 0.
    CounterBar shown(&flying, true, parts, 0, 5, 10);
    shown.showValue(0);
    EXPECT_FALSE(fill->isVisible());
    shown.showValue(3);
    EXPECT_TRUE(fill->isVisible());
    struct Case {
        bool countUp;
        int start, target, pending, arrived;
        bool markers;
    };
    const Case cases[] = {
        {true, 2, 6, 2, 0, true},   // 4, above the start
        {true, 2, 6, 4, 0, false},  // still at the start
        {false, 8, 2, 0, 3, false}, // counting down stays below the start
        {true, 0, 4, 4, 0, false},  // 0: nothing arrived yet, the fill still shows while counting
    };
    // All cases use the same marker objects, so visibility carries over from one to the next. The
    // second case passes only if the counter hides the markers the first one showed.
    for (const Case& c : cases) {
        flying.pending = c.pending;
        flying.arrived = c.arrived;
        // The first case gives 6 - 2 = 4, above its start of 2. The second gives 6 - 4 = 2, which
        // equals the start and is therefore not enough.
        CounterBar counter(&flying, c.countUp, parts, c.start, c.target, 10);
        counter.update(0.016f);
        EXPECT_EQ(pulse.isVisible(), c.markers) << c.start << " -> " << c.target;
        EXPECT_EQ(end.isVisible(), c.markers) << c.start << " -> " << c.target;
        EXPECT_TRUE(fill->isVisible()) << c.start << " -> " << c.target;
    }
}

TEST(TextField, ReplaceAllTextMarksEachReplacementAndMovesLaterRanges) {
    TextField field;
    field.setText(String("{a} and {a} or {a}"));
    // Leaves "OR!" at 12 to 15, the end being one past its last character. This is the earlier
    // range that the next replacement has to move.
    field.replaceText(7, String("or"), String("OR!"));
    ASSERT_EQ(field.styleRanges().size(), 1u);
    // Each replacement contains the search text, so the search must go on behind the inserted
    // text; starting again inside it would find "{a}" without end.
    EXPECT_EQ(field.replaceAllText(1, String("{a}"), String("x{a}x")), 3); // brings the search text in: ends
    EXPECT_STREQ(field.getText().c_str(), "x{a}x and x{a}x OR! x{a}x");
    ASSERT_EQ(field.styleRanges().size(), 4u);
    // Every "{a}" grows from 3 to 5 characters. Two of them stand before "OR!", so 12 becomes 16,
    // while the third stands behind it and has no effect on it.
    EXPECT_EQ(field.styleRanges()[0].start, 16); // the earlier range moved by 2 + 2
    EXPECT_EQ(field.styleRanges()[0].end, 19);
    EXPECT_EQ(field.replaceAllText(1, String("missing"), String("y")), 0);
    field.clearStyleRanges();
    EXPECT_TRUE(field.styleRanges().empty());
}

} // namespace
} // namespace ql::test

#include "ui/LoadingScreen.h"

namespace ql::test {
namespace {

TEST(LoadingScreen, LanguageVariantsShowOneChildPerSet) {
    namespace ls = loading_screen;
    ClipFileWriter w;
    w.addShape(1);
    w.addTimeline(2, {{1, ""}});
    // The second set is given no child for languages 2 and 3, which is what makes the fallback to
    // its default testable. The build switch child appears in no expected list, so it must end up
    // hidden in every case.
    const char* names[] = {ls::kFirstSetDefault, ls::kFirstSetChild1, ls::kFirstSetChild2, ls::kFirstSetChild3,
                           ls::kFirstSetChild4, ls::kSecondSetDefault, ls::kSecondSetChild1, ls::kSecondSetChild4,
                           ls::kBuildSwitchChild};
    std::vector<ClipFileChild> children;
    for (const char* n : names) children.push_back({2, String(n)});
    w.addTimeline(3, children);
    w.addExport("screen", 3);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("screen.qc"));
    struct Case {
        const char* language;
        std::vector<const char*> shown;
    };
    const Case cases[] = {
        {ls::kVariantLanguage1, {ls::kFirstSetChild1, ls::kSecondSetChild1}},
        {ls::kVariantLanguage3, {ls::kFirstSetChild3, ls::kSecondSetDefault}}, // the second set keeps its default
        {ls::kVariantLanguage4, {ls::kFirstSetChild4, ls::kSecondSetChild4}},
        {"XX", {ls::kFirstSetDefault, ls::kSecondSetDefault}},                 // no match: the defaults stay
    };
    for (const Case& c : cases) {
        // Hiding children changes the clip for good, so each language starts from a fresh
        // instance.
        auto clip = file->instantiateExport("screen");
        showLanguageVariants(String(c.language), *clip);
        showBuildSwitchChild(*clip);
        for (const char* n : names) {
            const bool want = std::find_if(c.shown.begin(), c.shown.end(), [&](const char* s) {
                                  return std::string(s) == n;
                              }) != c.shown.end();
            EXPECT_EQ(clip->getChildByName(n)->isVisible(), want) << c.language << " " << n;
        }
    }
}

} // namespace
} // namespace ql::test

#include <fstream>

#include "text/Font.h"
#include "text/ITextLayout.h"

namespace ql::test {
namespace {

constexpr const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(TextField, FitsOneLineToTheWidthAndWrappedLinesToTheHeight) {
    // The measurements need a real font from a fixed path. A machine without it skips the test
    // instead of failing it.
    if (!std::ifstream(kSans).good()) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::unique_ptr<Font> font(Font::createFromFile(String(kSans), 20));
    ASSERT_NE(font, nullptr);
    TextField field;
    field.setFont(font.get());
    field.setText(String("A rather long line of text"));
    const int natural = font->measureTextWidth(field.getText());
    // Half the natural width asks for a scale of about one half. The tolerance covers the rounding
    // of glyph widths at a changed size.
    field.setBox({0, 0, static_cast<float>(natural) / 2.0f, 30});
    EXPECT_NEAR(field.fitText(), 0.5f, 0.01f);
    field.setBox({0, 0, static_cast<float>(natural) * 2.0f, 30});
    EXPECT_FLOAT_EQ(field.fitText(), 1.0f); // never grows
    field.setBox({0, 0, 1, 30});
    // One unit of width would need a far smaller scale, so the result stops at the lower limit and
    // the text is allowed to overflow.
    EXPECT_FLOAT_EQ(field.fitText(), TextField::kMinScale);

    field.setMultiline(true);
    field.setText(String("one two three four five six seven eight nine ten eleven twelve"));
    field.setBox({0, 0, 120, 40});
    const float scale = field.fitText();
    EXPECT_LT(scale, 1.0f);
    EXPECT_GE(scale, TextField::kMinScale);
    // Checks the scale independently: the text is laid out at full size in a box enlarged by 1 /
    // scale, and its height is then scaled down. At a scale of 0.5 that would be a 240 x 80 box
    // whose text may be up to 80 high.
    std::unique_ptr<ITextLayout> layout(font->createLayout(field.getText(), 0, true, 0, 120 / scale, 40 / scale, 1, 0));
    EXPECT_LE(layout->textHeight() * scale, 40.0f + 0.01f);
}

} // namespace
} // namespace ql::test

#include "ui/PageSwiper.h"

namespace ql::test {
namespace {

TEST(PageSwiper, SwipesAPageWithResistanceAtTheEnds) {
    WidgetScreen screen;
    PageSwiper swiper(0, 0, 100, 100);
    std::vector<std::unique_ptr<Shape>> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(square(0, 0, 100, 100));
        // The pages lie side by side, one page width apart, so page 1 is at rest when the offset
        // is 100.
        pages.back()->setX(100.0f * static_cast<float>(i));
        swiper.content().addChild(pages.back().get());
    }
    swiper.setPageCount(3);
    screen.stage.root().addChild(&swiper);
    screen.frame();

    // A short move is not a swipe; a long one drags and, released past half a page, turns it.
    screen.touches.touchBegan(1, 80, 50);
    screen.touches.touchMoved(1, 70, 50);
    EXPECT_FLOAT_EQ(swiper.getOffset(), 0.0f);
    screen.frame(0.016f);
    screen.touches.touchMoved(1, 20, 50);
    // The offset counts from the last point before the swipe was recognised, so 70 - 20 = 50 and
    // not 60.
    EXPECT_FLOAT_EQ(swiper.getOffset(), 50.0f);
    screen.frame(0.016f);
    // Brings the offset to 55, past half of the 100 wide page, so the release turns to page 1.
    screen.touches.touchMoved(1, 15, 50);
    screen.touches.touchEnded(1, 15, 50);
    EXPECT_EQ(swiper.getCurrentPage(), 1);
    for (int i = 0; i < 60; ++i) screen.frame(0.016f);
    EXPECT_FLOAT_EQ(swiper.getOffset(), 100.0f);
    // The fraction is measured over the whole scroll range: three pages leave 200 to scroll, and
    // 100 / 200 is 0.5.
    EXPECT_FLOAT_EQ(swiper.getScrollFraction(), 0.5f);

    // Before the first page the drag meets resistance and never passes maxOverscroll.
    swiper.showPage(0);
    screen.frame();
    screen.touches.touchBegan(2, 10, 50);
    screen.touches.touchMoved(2, 40, 50); // captured: 30 along
    screen.touches.touchMoved(2, 95, 50);
    EXPECT_LT(swiper.getOffset(), 0.0f);
    // The finger goes 30 and then 55 to the right, 85 in all. Without resistance the offset would
    // be -85, so a value above -75 shows that the drag was damped.
    EXPECT_GT(swiper.getOffset(), -75.0f);
    screen.touches.touchEnded(2, 95, 50);
    EXPECT_EQ(swiper.getCurrentPage(), 0);
    // The pages are destroyed before the swiper, having been declared after it, so they are
    // detached while they still exist.
    swiper.content().removeAllChildren();
}

// The release is the drag's last step: a finger that ends further on moves the content there first, and
// one that ends past half a page turns it (the end was dropped, so the page stayed).
TEST(PageSwiper, TheReleaseIsTheDragsLastStep) {
    struct Case {
        float lastMoveX, endX;
        float offsetAtEnd;
        int page;
    };
    // Every case reaches an offset of 80 - 40 = 40 before the release, which alone is not enough
    // to turn the page. Ending at 20 adds 20 and gives 60, past the half; ending at 35 gives only
    // 45 and falls back to page 0.
    const Case cases[] = {{40, 40, 40, 0}, {40, 20, 60, 1}, {40, 35, 45, 0}};
    for (const Case& c : cases) {
        WidgetScreen screen;
        PageSwiper swiper(0, 0, 100, 100);
        swiper.setPageCount(3);
        screen.stage.root().addChild(&swiper);
        screen.frame();
        screen.touches.touchBegan(1, 80, 50);
        screen.touches.touchMoved(1, c.lastMoveX, 50); // captured: the content follows by 40
        const float before = swiper.getOffset();
        screen.touches.touchEnded(1, c.endX, 50);
        EXPECT_FLOAT_EQ(swiper.getOffset() - before, c.lastMoveX - c.endX) << c.endX;
        // Together with the check above this pins the offset before the release to 40, so a swiper
        // that moved by the right amount from a wrong place would still fail.
        EXPECT_FLOAT_EQ(before + (c.lastMoveX - c.endX), c.offsetAtEnd) << c.endX;
        EXPECT_EQ(swiper.getCurrentPage(), c.page) << c.endX;
    }
}

} // namespace
} // namespace ql::test

#include <map>

#include "core/LocalizedText.h"
#include "ui/ClipInit.h"

namespace ql::test {
namespace {

// A one-language text table in memory.
class Texts : public ITextTable {
public:
    std::map<std::string, String> texts;
    int getLoadedCount() const override { return 1; }
    int findLanguageIndex(const String&) const override { return 0; }
    // A missing key gives an empty Lookup. For a found one the result points at the String inside
    // the map, which stays in place because map nodes do not move.
    Lookup find(std::string_view key, int) override {
        auto it = texts.find(std::string(key));
        return it == texts.end() ? Lookup{} : Lookup{&it->second, 0};
    }
    // The row is the pointer that find() returned, so the cast back to String holds only for rows
    // that came from this table.
    const String& getUnescapedString(void* row, int) override { return *static_cast<String*>(row); }
};

TEST(ClipInit, KeyNamedFieldsAreLocalisedAndMarkedClipsBecomeButtons) {
    Texts texts;
    texts.texts["TID_TITLE"] = String("Welcome");
    // The label's key is derived from the child's name: "ok_btn" in upper case behind
    // "TID_BUTTON_".
    texts.texts["TID_BUTTON_OK_BTN"] = String("OK");
    // The table is global and is about to point at a local object, so the previous one is kept and
    // put back before this test returns.
    ITextTable* saved = getTextTable();
    setTextTable(&texts);
    setCurrentLanguageIndex(0);

    ClipFileWriter w;
    w.addShape(1, {{0, 0, 20, 10, 255, 255, 255, 255}});
    w.addTextField(2, "placeholder");
    w.addTimeline(3, {{1, "face"}, {2, "label"}});                       // a button face with its label
    // "ok_btn" and "panel" use the same timeline and differ only in name, so the name alone
    // decides which of them becomes a button.
    w.addTimeline(4, {{2, "TID_TITLE"}, {2, "TID"}, {3, "ok_btn"}, {3, "panel"}});
    w.addTimeline(5, {{4, "inner"}});
    w.addExport("screen", 5);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("screen.qc"));
    auto clip = file->instantiateExport("screen");
    // Called on the outer clip, while the fields sit one level down in "inner", so the search has
    // to go through nested clips.
    localizeTextFields(*clip);
    MovieClip* inner = clip->findMovieClip("inner");
    EXPECT_STREQ(inner->findTextField("TID_TITLE")->getText().c_str(), "Welcome");
    EXPECT_STREQ(inner->findTextField("TID")->getText().c_str(), "placeholder"); // too short to be a key

    Counter counter;
    std::vector<Button*> buttons;
    createGameButtonsByName(*clip, &counter, buttons);
    ASSERT_EQ(buttons.size(), 1u);
    Button* ok = buttons[0];
    // The button takes over the clip's name and its place under the same parent; the original clip
    // lives on inside it and is reached through clip().
    EXPECT_EQ(inner->getChildByName("ok_btn"), ok);
    EXPECT_EQ(ok->getParent(), inner);
    EXPECT_STREQ(ok->getName().c_str(), "ok_btn");
    EXPECT_STREQ(ok->clip()->findTextField("label")->getText().c_str(), "OK");
    EXPECT_TRUE(inner->getChildByName("panel")->isMovieClip()); // not marked: stays a clip
    setTextTable(saved);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(GameButton, ClickSoundLockAndPulse) {
    WidgetScreen screen;
    GameButton button;
    Counter counter;
    button.setListener(&counter);
    button.setup(square(0, 0, 40, 40));
    screen.stage.root().addChild(&button);
    std::vector<std::string> sounds, messages;
    // The hooks are static and capture local vectors by reference, so they are cleared at the end
    // of the test; otherwise a later button press would write into vectors that no longer exist.
    GameButton::setSoundHook([&](const String& s) { sounds.emplace_back(s.c_str()); });
    GameButton::setMessageHook([&](const String& s) { messages.emplace_back(s.c_str()); });
    button.setSound(String("click"));
    int clicks = 0;
    button.setOnClick([&] { ++clicks; });
    screen.frame();
    screen.touches.touchBegan(1, 5, 5);
    screen.touches.touchEnded(1, 5, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(counter.presses, 0); // the callback instead of the listener

    button.setLocked(true, String("Not yet"));
    EXPECT_NE(button.getFlags() & RenderFlag::kDisabled, 0u);
    screen.frame(0.1f);
    screen.touches.touchBegan(2, 5, 5);
    screen.touches.touchEnded(2, 5, 5);
    // A locked button still takes the touch and plays its sound, but shows the message in place of
    // running the callback.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(messages, (std::vector<std::string>{"Not yet"}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"click", "click"}));

    // Two pulses, then the highlight ends on its own and leaves no tint.
    button.setPulse(true, 2);
    // 30 frames of 0.016 s are about half a second, which is still within the two pulses. The 200
    // frames that follow add 3.2 seconds and run past their end.
    for (int i = 0; i < 30; ++i) screen.frame(0.016f);
    EXPECT_TRUE(button.isPulsing());
    EXPECT_GT(button.target()->getColorTransform().addRed, 0);
    for (int i = 0; i < 200; ++i) screen.frame(0.016f);
    EXPECT_FALSE(button.isPulsing());
    EXPECT_EQ(button.target()->getColorTransform().addRed, 0);
    EXPECT_FLOAT_EQ(button.target()->getScaleX(), 1.0f);
    GameButton::setSoundHook(nullptr);
    GameButton::setMessageHook(nullptr);
}

} // namespace
} // namespace ql::test

#include "ui/ClipSlot.h"

namespace ql::test {
namespace {

TEST(ClipSlot, PlacesAndFitsAClipAtAPlaceholder) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}}); // the placeholder box
    w.addShape(2, {{0, 0, 20, 5, 255, 0, 0, 255}});      // the slot's clip content
    w.addTimeline(3, {{2, ""}});
    w.addTimeline(4, {{1, "slot_here"}, {1, "other"}});
    w.addExport("icon", 3);
    w.addExport("panel", 4);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("slots.qc"));
    auto panel = file->instantiateExport("panel");
    DisplayObject* placeholder = panel->getChildByName("slot_here");
    // The fractions are there on purpose: the slot lands on whole units, so 30.7 becomes 30.
    placeholder->setPosition(30.7f, 40.2f);

    ClipSlot beside;
    beside.setClip(file->instantiateExport("icon"));
    // The slot goes in directly below the placeholder, which moves up to index 1 and stays in the
    // panel. Proportions are kept, so the smaller ratio wins: 10 / 20 = 0.5 against 10 / 5 = 2.
    beside.placeAtPlaceholder(panel.get(), String("slot_here"), 4, 0);
    EXPECT_EQ(beside.getParent(), panel.get());
    EXPECT_EQ(panel->getChildIndex(&beside), 0);
    EXPECT_EQ(panel->getChildIndex(placeholder), 1);
    EXPECT_FLOAT_EQ(beside.getX(), 30.0f);
    EXPECT_FLOAT_EQ(beside.getClip()->getScaleX(), 0.5f); // fits 20 x 5 into 10 x 10

    auto slot = std::make_unique<ClipSlot>();
    slot->setClip(file->instantiateExport("icon"));
    // The name is matched without regard to case. This time each axis is scaled by itself, so the
    // height takes the full 10 / 5 = 2.
    ClipSlot* placed = ClipSlot::replacePlaceholder(std::move(slot), panel.get(), String("SLOT_HERE"), 3, 0);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(panel->getChildByName("slot_here"), placed); // the panel owns the slot now
    EXPECT_FLOAT_EQ(placed->getClip()->getScaleY(), 2.0f);  // stretched to 10 high
    // This slot is a local object inside the panel and is destroyed before it, so it is taken out
    // first.
    panel->removeChild(&beside);

    auto empty = std::make_unique<ClipSlot>();
    EXPECT_EQ(ClipSlot::replacePlaceholder(std::move(empty), panel.get(), String("other"), 0, 0), nullptr);
    EXPECT_EQ(panel->getChildByName("other"), nullptr); // the placeholder went
}

} // namespace
} // namespace ql::test

#include "text/GlyphCache.h"

namespace ql::test {
namespace {

TEST(TextField, AlignmentPlacesTheGlyphsInTheBox) {
    if (!std::ifstream(kSans).good()) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::unique_ptr<Font> font(Font::createFromFile(String(kSans), 20));
    // Glyph bounds come from cached glyphs, so the shared cache is set up before the field is
    // measured and is destroyed again at the end.
    ASSERT_NE(GlyphCache::create(256, 256), nullptr);
    TextField field;
    field.setFont(font.get());
    field.setText(String("abc"));
    field.setBox({0, 0, 200, 100});
    // The bounds are those of the glyphs and not of the 200 x 100 box. Glyphs do not fill their
    // line exactly, hence the loose limits in these checks.
    const QuadRect left = field.getBounds();
    EXPECT_LT(left.left, 5.0f);
    EXPECT_LT(left.top, 30.0f);
    field.setAlignFlags(0x01); // right
    const QuadRect right = field.getBounds();
    EXPECT_GT(right.right, 195.0f);
    field.setAlignFlags(0x22); // centre, bottom
    const QuadRect centre = field.getBounds();
    EXPECT_NEAR((centre.left + centre.right) / 2.0f, 100.0f, 3.0f);
    EXPECT_GT(centre.bottom, 90.0f);
    field.setAlignShrink(); // middle, still centred
    // Only the vertical part changes: the bottom bit 0x20 gives way to the middle bit 0x10, and
    // the centre bit 0x02 stays, so 0x22 becomes 0x12.
    EXPECT_EQ(field.getAlignFlags(), 0x12);
    const QuadRect middle = field.getBounds();
    EXPECT_NEAR((middle.top + middle.bottom) / 2.0f, 50.0f, 6.0f);
    GlyphCache::destroy();
}

} // namespace
} // namespace ql::test
