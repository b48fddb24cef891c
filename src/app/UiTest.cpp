/*
 * Drives the user interface from a test script that runs on its own thread while the game goes on
 * drawing frames. The script gives up its turn in waitFor and frameStep hands it back, so waits
 * are measured in real time plus frames, while poll deadlines shrink as frames step. Work on the
 * display tree goes through onMain, and an object kept from one such call to the next is looked up
 * again with isLive before use. Scripted touches start as stage or normalised positions, become
 * screen pixels and reach the dispatcher through deliver; touch_ holds the test's own finger
 * between down, move and up, and probe_ a second one. The finders walk the tree for buttons,
 * pollUntil waits for a condition, and check records the outcome.
 */
#include "app/UiTest.h"

#include <algorithm>
#include <cmath>

#include "app/TestLog.h"
#include "app/TestRunner.h"
#include "core/Log.h"
#include "core/Time.h"
#include "render/device/ObjectQueries.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql {

namespace {

constexpr float kUiTestPi = 3.14159265358979323846f;
// These three values select the dispatcher call in deliver. They are separate from the phases in
// ui_test, which describe the state a UiTouch is in.
constexpr int kUiTestBegan = 0;
constexpr int kUiTestMoved = 1;
constexpr int kUiTestEnded = 2;
constexpr const char kUiTestCheckCategory[] = "check";
constexpr const char kUiTestTouchCategory[] = "touch";
constexpr const char kUiTestProbeCategory[] = "probe";

// Exact float comparison works here because the position looked for is a plain copy of
// defaultTouch, not a computed value.
bool uiTestSamePosition(const UiTouch& a, const UiTouch& b) {
    return a.x == b.x && a.y == b.y;
}

} // namespace

// Appends to out without clearing it, parents before children and siblings in child order. That
// order decides which button findButtonByName and waitAndPressByLabel take when several match.
void collectButtonsRecursive(const Sprite& container, std::vector<Button*>& out) {
    // The count is read again at every step: the list is walked as it stands.
    for (int i = 0; i < container.getNumChildren(); ++i) {
        DisplayObject* child = container.getChildAt(i);
        if (child == nullptr || !child->isSprite()) {
            continue;
        }
        if (child->isButton()) {
            out.push_back(static_cast<Button*>(child));
        }
        // A button is walked into as well, so buttons nested inside another button are listed
        // right after it.
        collectButtonsRecursive(*static_cast<Sprite*>(child), out);
    }
}

// A button with an owner clip is judged by its label field alone: when the clip lacks that field
// the label is empty, and the caption is not used in its place.
String buttonLabel(const Button& button, const String& labelField) {
    MovieClip* clip = button.getOwnerClip();
    if (clip == nullptr) {
        return button.caption(); // a plain face: the caption the button was given
    }
    const TextField* field = findLabelField(*clip, labelField);
    return field != nullptr ? field->getText() : String();
}

// Tells whether the object can be reached by a touch: it is on the stage, it and its ancestors are
// visible, and no popup stands in front of it. waitForButton polls this before it hands a button
// out.
bool isOwnedByParentKind(const DisplayObject& object) {
    if (!object.isDescendantOfStage()) {
        return false;
    }
    for (const DisplayObject* at = &object; at != nullptr; at = at->getParent()) {
        if (!at->isVisible()) {
            return false;
        }
    }
    const PopupManager* popups = PopupManager::findInstance();
    const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    // Without a popup on the stage, visibility is enough. With one, only the popup itself and what
    // lies below it in the tree pass, so a visible button behind the popup gives false.
    if (top == nullptr || !top->isDescendantOfStage()) {
        return true;
    }
    for (const DisplayObject* at = &object; at != nullptr; at = at->getParent()) {
        if (at == top) {
            return true;
        }
    }
    return false;
}

namespace {

// Compares addresses and never reads through object, so the pointer may belong to something
// already deleted. Only sprites are entered, as only they have children.
bool uiTestContains(const Sprite& container, const DisplayObject* object) {
    for (int i = 0; i < container.getNumChildren(); ++i) {
        const DisplayObject* child = container.getChildAt(i);
        if (child == object) {
            return true;
        }
        if (child != nullptr && child->isSprite() && uiTestContains(*static_cast<const Sprite*>(child), object)) {
            return true;
        }
    }
    return false;
}

} // namespace

void uiTestDrawCircle(uint32_t, float, float, float, float) {}
void uiTestDrawLine(uint32_t, float, float, float, float, float, float) {}

// The position -1, -1 in defaultTouch doubles as the answer for an object that has no position;
// touchDownOn and pointOnObjectEdge recognise it. The phase is set to none so that the first
// touchDown finds no finger down.
UiTest::UiTest(const String& name) : testName_(name) {
    defaultTouch.x = -1.0f;
    defaultTouch.y = -1.0f;
    touch_.phase = ui_test::kPhaseNone;
}

UiTest::~UiTest() {
    // The runner joins the thread it started before deleting the test. A thread the test came with (which
    // the runner refused to run) is not waited for inside a frame: it goes on by itself.
    if (thread_.joinable()) {
        thread_.detach();
    }
}

// The default script does nothing but leave a trace line, so a test that supplies no script of its
// own ends at once.
void UiTest::run() {
    trace(String("no script"));
}

String UiTest::describe() const {
    return String::format("ui test %s", testName_.c_str());
}

void UiTest::trace(const String& text) const {
    debugLog(String::format("ui test %s: %s", testName_.c_str(), text.c_str()));
}

// --- hand-off ---

void UiTest::yieldToFrame() {
    bool alreadyParked = false;
    if (handOff_.yieldToFrame(&alreadyParked)) {
        onResumed();
    }
    if (alreadyParked) {
        trace(String("yield while already parked"));
    }
}

void UiTest::resumeFromFrame() {
    handOff_.resumeFromFrame();
}

// Returns once both conditions hold: ms have passed and the extra frames are used up. It yields at
// least once even for 0 ms, and extraFrames of 2 takes three yields at the least, since the count
// is tested before it is lowered.
void UiTest::waitFor(int ms, int extraFrames) {
    const int64_t start = getTimeTicks();
    int frames = extraFrames;
    for (;;) {
        // An abandoned test must not park again, so the wait ends early; loops that call waitFor
        // test abandoned themselves to stop as well.
        if (abandoned()) {
            return;
        }
        yieldToFrame();
        const float elapsed = elapsedMillisecondsF(start, getTimeTicks());
        const bool framesDone = frames <= 0;
        --frames;
        if (elapsed >= static_cast<float>(ms) && framesDone) {
            return;
        }
    }
}

// Called once per frame step: it lowers the poll countdown first and then lets the test thread
// run, so the thread sees the new value when it wakes.
void UiTest::frameStep(int frameMs) {
    if (testState() == 2) {
        return;
    }
    // One read-modify-write: a countdown the test thread restarts meanwhile is not overwritten.
    int remaining = remainingMs_.load(std::memory_order_acquire);
    // A failed exchange reloads remaining, so the subtraction is redone on the current value. The
    // countdown may end below zero, for instance 10 - 16 = -6, and is then left alone; readers
    // therefore test for greater than 0, not for equality with 0.
    while (remaining >= 1 &&
           !remainingMs_.compare_exchange_weak(remaining, remaining - frameMs, std::memory_order_acq_rel,
                                               std::memory_order_acquire)) {
    }
    resumeFromFrame();
}

bool UiTest::checkDuration() {
    const int64_t started = startMs();
    if (started == 0) {
        return false; // the test thread has not begun: there is no duration yet
    }
    // Ticks are nanoseconds, so the division gives milliseconds, the unit of startMs and
    // durationLimitMs.
    const int64_t now = getTimeTicks() / 1000000;
    const int64_t elapsed = now - started;
    if (elapsed > durationLimitMs && elapsed > 2LL * durationLimitMs) {
        trace(String::format("running for %lld ms (limit %d ms)", static_cast<long long>(elapsed), durationLimitMs));
        // Moving the start to now spaces the trace lines out: with a limit of 1000 ms the next one
        // comes only after more than 2000 further ms, not on each later call.
        setStartMs(now);
    }
    return false;
}

// The countdown is cleared before the hand-off is released, so a thread that wakes inside
// pollUntil already finds its time used up.
void UiTest::abandon() {
    remainingMs_.store(0, std::memory_order_release);
    handOff_.release();
}

bool UiTest::isLive(const DisplayObject* object) {
    // Found by address from the root, never through the object itself: it may be gone already.
    return object != nullptr && stage_ != nullptr && (object == &stage_->root() || uiTestContains(stage_->root(), object));
}

// --- positions ---

UiTest::Metrics UiTest::metrics() {
    return onMain([this] {
        Metrics m;
        if (stage_ == nullptr) {
            return m;
        }
        m.scale = stage_->scale();
        // Only the divisor is replaced when the scale is 0, to avoid dividing by zero; m.scale
        // itself stays 0 for the caller.
        const float scale = m.scale == 0.0f ? 0.1f : m.scale;
        const QuadRect& view = stage_->viewport();
        const float width = (view.right - view.left) / scale;
        const float height = (view.bottom - view.top) / scale;
        // The usable size is in stage units without the insets. A 1000 pixel wide viewport at
        // scale 2 with insets of 50 and 50 gives 500 - 50 = 450. The size and the insets are each
        // cut to whole units before the subtraction.
        m.usableWidth = static_cast<int>(width) - static_cast<int>((stage_->insetLeft() + stage_->insetRight()) / scale);
        m.usableHeight = static_cast<int>(height) - static_cast<int>((stage_->insetTop() + stage_->insetBottom()) / scale);
        m.insetLeft = stage_->insetLeft();
        m.insetTop = stage_->insetTop();
        return m;
    });
}

std::vector<int> UiTest::screenPixels() {
    const std::vector<int> size = onMain([this] {
        if (stage_ == nullptr) {
            return std::vector<int>{0, 0};
        }
        const QuadRect& view = stage_->viewport();
        return std::vector<int>{static_cast<int>(view.right - view.left), static_cast<int>(view.bottom - view.top)};
    });
    // The result has exactly two entries in every case, which deviceLine relies on when it indexes
    // 0 and 1 unchecked.
    return size.size() == 2 ? size : std::vector<int>{0, 0};
}

String UiTest::deviceLine() {
    const std::vector<int> size = screenPixels();
    return onMain([&size] { return deviceDescription(size[0], size[1]); });
}

float UiTest::contentScale() {
    return metrics().scale;
}

int UiTest::usableWidth() {
    // The wait lets at least one frame pass before measuring, so a change made just before the
    // call has had a frame to take effect.
    waitFor(ui_test::kStepWaitMs);
    return metrics().usableWidth;
}

int UiTest::usableHeight() {
    waitFor(ui_test::kStepWaitMs);
    return metrics().usableHeight;
}

// Start, previous and current position are all the same point, so the touch begins without any
// movement. The id 1 marks the test's own finger: touchMoveTo expects it and probeTapAt keeps
// clear of it.
UiTouch UiTest::freshTouch(float x, float y) const {
    UiTouch e;
    e.eventTime = e.beginTime = getTimeTicks();
    e.phase = ui_test::kPhaseDown;
    e.x = e.startX = e.previousX = x;
    e.y = e.startY = e.previousY = y;
    e.touchId = 1;
    return e;
}

// Gives a new touch at the centre of the object in screen pixels, or defaultTouch when the object
// is null or no longer on the stage. A point off the screen is traced but still returned.
UiTouch UiTest::touchPointOf(DisplayObject* object) {
    const Metrics m = metrics();
    const std::vector<float> centre = onMain([this, object] {
        if (!isLive(object)) {
            return std::vector<float>();
        }
        const QuadRect bounds = object->getStageBounds();
        float x = (bounds.left + bounds.right) * 0.5f;
        float y = (bounds.top + bounds.bottom) * 0.5f;
        // Bounds without width give no useful middle, so the object's own origin, mapped to the
        // stage, is taken instead.
        if (bounds.right - bounds.left == 0.0f) {
            object->localToGlobal(0.0f, 0.0f, x, y);
        }
        if (showMarkers) {
            uiTestDrawLine(0xFF20E020u, bounds.left, bounds.top, bounds.right, bounds.bottom, 1.0f, 1.0f);
        }
        return std::vector<float>{x, y};
    });
    if (centre.size() != 2) {
        trace(String("no position for a missing object"));
        return defaultTouch;
    }
    // The stage maps a pixel p to (p - inset) / scale: the object's centre goes the other way.
    const float x = centre[0] * m.scale + m.insetLeft;
    const float y = centre[1] * m.scale + m.insetTop;
    if (x < 0.0f || y < 0.0f) {
        trace(String::format("the object lies off the screen at %.1f, %.1f", static_cast<double>(x), static_cast<double>(y)));
    }
    return freshTouch(x, y);
}

// Takes fractions of the usable area, with nx from the left and ny from the bottom, while pixels
// count from the top. With a usable height of 400, scale 2 and a top inset of 20, ny = 0.25 gives
// 2 * (400 - 100) + 20 = 620.
UiTouch UiTest::touchPointAt(float nx, float ny) {
    const Metrics m = metrics();
    const float width = static_cast<float>(m.usableWidth);
    const float height = static_cast<float>(m.usableHeight);
    return freshTouch(width * nx * m.scale + m.insetLeft, m.scale * (height - height * ny) + m.insetTop);
}

UiTouch UiTest::pointOnObjectEdge(DisplayObject* object, float angle) {
    UiTouch e = touchPointOf(object);
    if (object == nullptr || uiTestSamePosition(e, defaultTouch)) {
        trace(String("no edge for an object without a position"));
        if (object == nullptr) {
            return e;
        }
    }
    const float sum = onMain([this, object] {
        if (!isLive(object)) {
            return 0.0f;
        }
        return object->getHeight() + object->getWidth();
    });
    trace(String::format("edge radius sum %.1f", static_cast<double>(sum)));
    // The radius is half of width plus height, so the point lies on a circle round the centre and
    // not on the outline: 100 by 40 gives 70. The angle is in radians.
    const float r = sum / 2.0f;
    const float cx = e.x;
    const float cy = e.y;
    e.x = cx + std::cos(angle) * r;
    e.y = cy + std::sin(angle) * r;
    // The previous position is the point opposite on the circle, so the event describes a stroke
    // through the centre.
    e.previousX = cx - std::cos(angle) * r;
    e.previousY = cy - std::sin(angle) * r;
    e.eventTime = e.beginTime = getTimeTicks();
    e.phase = ui_test::kPhaseDown;
    return e;
}

// The offset is half of distance: 40 at angle 0 moves the point 20 pixels to the right. As y grows
// downwards, an angle of pi / 2 points down.
UiTouch UiTest::pointNearObject(DisplayObject* object, float distance, float angle) {
    UiTouch e = touchPointOf(object);
    e.x += std::cos(angle) * distance / 2.0f;
    e.y += std::sin(angle) * distance / 2.0f;
    return e;
}

// --- delivery ---

void UiTest::deliver(int which, const UiTouch& event) {
    const UiTouch copy = event;
    onMain([this, which, copy] {
        if (dispatcher_ == nullptr) {
            return;
        }
        switch (which) {
        case kUiTestBegan: dispatcher_->touchBegan(copy.touchId, copy.x, copy.y); break;
        case kUiTestMoved: dispatcher_->touchMoved(copy.touchId, copy.x, copy.y); break;
        default: dispatcher_->touchEnded(copy.touchId, copy.x, copy.y); break;
        }
        if (showMarkers && which == kUiTestMoved) {
            uiTestDrawLine(0xFFFF2020u, copy.previousX, copy.previousY, copy.x, copy.y, 1.0f, 1.0f);
        }
    });
}

void UiTest::touchDown(const UiTouch& event) {
    // A finger that is already down is only logged as a warning. The new touch then replaces the
    // old one in touch_, and no release is sent for the old one.
    if (touch_.phase != ui_test::kPhaseNone) {
        logResult(false, String(kUiTestTouchCategory), String("touch down while a touch is down"));
    }
    touch_ = event;
    trace(String::format("touch down at %.1f, %.1f", static_cast<double>(touch_.x), static_cast<double>(touch_.y)));
    waitFor(100);
    waitFor(ui_test::kStepWaitMs);
    deliver(kUiTestBegan, touch_);
}

// Releases at the position touch_ has now, which is where the last move left it. Clearing touch_
// afterwards is what lets the next touchDown start without a warning.
void UiTest::touchUp() {
    if (touch_.phase == ui_test::kPhaseNone) {
        logResult(false, String(kUiTestTouchCategory), String("touch up without a touch down"));
    }
    waitFor(ui_test::kStepWaitMs);
    deliver(kUiTestEnded, touch_);
    touch_ = UiTouch();
    touch_.phase = ui_test::kPhaseNone;
}

// Advances touch_ itself, so successive moves chain from where the last one ended. A wrong phase
// or id is logged as a warning and the move still takes place.
void UiTest::touchMoveTo(const UiTouch& target, float durationMs) {
    if (touch_.phase != ui_test::kPhaseDown || touch_.touchId != 1) {
        logResult(false, String(kUiTestTouchCategory),
                  String::format("touch move in phase %d with touch id %d", touch_.phase, touch_.touchId));
    }
    trace(String::format("move from %.1f, %.1f to %.1f, %.1f", static_cast<double>(touch_.x), static_cast<double>(touch_.y),
                         static_cast<double>(target.x), static_cast<double>(target.y)));
    moveSteps(touch_, nullptr, target, durationMs);
}

// Moves the caller's event instead of touch_, and in even steps along the line between the two
// given points.
void UiTest::moveTouchEvent(UiTouch& event, const UiTouch& from, const UiTouch& to, float durationMs) {
    moveSteps(event, &from, to, durationMs);
}

// Sends move events until durationMs has passed, then one more exactly at the target. Without
// from, the event closes in on the target from its current place; with from, it is placed on the
// line by elapsed time alone.
void UiTest::moveSteps(UiTouch& event, const UiTouch* from, const UiTouch& to, float durationMs) {
    const int64_t start = getTimeTicks();
    if (durationMs > 0.0f) { // a duration of 0 would divide by 0: only the final move
        float elapsed = 0.0f;
        do {
            if (abandoned()) {
                break;
            }
            elapsed = elapsedMillisecondsF(start, getTimeTicks());
            const float f = elapsed / durationMs;
            if (from == nullptr) {
                // Each step covers the fraction f of what remains (the last one may pass the target).
                event.previousX = event.x;
                event.previousY = event.y;
                // The steps are not even. For a way of 100 pixels, f = 0.25 moves to 25, and f =
                // 0.5 then covers half of the remaining 75 and reaches 62.5.
                event.x += (to.x - event.x) * f;
                event.y += (to.y - event.y) * f;
            } else {
                event.x = from->x + (to.x - from->x) * f;
                event.y = from->y + (to.y - from->y) * f;
            }
            event.eventTime = getTimeTicks();
            waitFor(ui_test::kStepWaitMs);
            deliver(kUiTestMoved, event);
            waitFor(10);
        } while (durationMs >= elapsed);
    }
    // This last move sets the end point directly, which corrects a final step whose f went above 1
    // because the time is tested only after the step.
    if (from == nullptr) {
        event.previousX = event.x;
        event.previousY = event.y;
    }
    event.x = to.x;
    event.y = to.y;
    event.eventTime = getTimeTicks();
    waitFor(ui_test::kStepWaitMs);
    deliver(kUiTestMoved, event);
    waitFor(10);
}

// Without a position nothing is pressed and touch_ stays as it was, so a touchUp that follows logs
// its own warning.
void UiTest::touchDownOn(DisplayObject* object) {
    const UiTouch e = touchPointOf(object);
    if (object == nullptr || uiTestSamePosition(e, defaultTouch)) {
        trace(String("nothing to touch"));
        return;
    }
    waitFor(ui_test::kStepWaitMs);
    if (showMarkers) {
        onMain([e] { uiTestDrawCircle(0xFFE02020u, e.x, e.y, 15.0f, 1.5f); });
    }
    touchDown(e);
}

void UiTest::tap(DisplayObject* object) {
    touchDownOn(object);
    waitFor(150);
    touchUp();
}

void UiTest::quickTap(DisplayObject* object) {
    touchDownOn(object);
    waitFor(ui_test::kStepWaitMs);
    touchUp();
}

void UiTest::drag(DisplayObject* from, DisplayObject* to) {
    touchDownOn(from);
    waitFor(100);
    // The target is located only after the press and the pause, so if the press shifts the layout
    // the drag still heads for where the target is now.
    touchMoveTo(touchPointOf(to), 700.0f);
    waitFor(300);
    touchUp();
}

void UiTest::dragBetween(int waitMs, float x1, float y1, float x2, float y2, float durationMs) {
    touchDown(touchPointAt(x1, y1));
    touchMoveTo(touchPointAt(x2, y2), durationMs);
    if (waitMs > 0) {
        waitFor(waitMs);
    }
    touchUp();
}

void UiTest::moveTouchToObject(DisplayObject* object, float durationMs) {
    touchMoveTo(touchPointOf(object), durationMs);
}

// The extent is the fraction reached and its complement the start. With 0.8, direction 0 goes from
// ny 0.2 to 0.8, which is upwards as ny counts from the bottom; 1 goes down, 2 right and 3 left.
// An extent below 0.5 turns each way round, and any other direction presses and releases at the
// centre.
void UiTest::swipe(int direction, int count, int pauseMs, float durationMs, float extent) {
    const float c = extent;
    const float d = 1.0f - c;
    float from[2] = {0.5f, 0.5f};
    float to[2] = {0.5f, 0.5f};
    switch (direction) {
    case 0: from[1] = d; to[1] = c; break;
    case 1: from[1] = c; to[1] = d; break;
    case 2: from[0] = d; to[0] = c; break;
    case 3: from[0] = c; to[0] = d; break;
    default: break;
    }
    for (int i = 0; i < count && !abandoned(); ++i) {
        touchDown(touchPointAt(from[0], from[1]));
        touchMoveTo(touchPointAt(to[0], to[1]), durationMs);
        touchUp();
        waitFor(pauseMs);
    }
}

// Drags the finger that is already down to and fro across a circle round its position, and leaves
// it down: the caller lifts it. The stop function is asked before each stroke, and an empty one is
// allowed.
void UiTest::scribble(const std::function<bool(UiTest&)>& stop) {
    const Metrics m = metrics();
    const float r = m.scale * static_cast<float>(m.usableHeight) * 0.5f;
    const float cx = touch_.x;
    const float cy = touch_.y;
    // The points are worked out before the first move, because touchMoveTo changes touch_, the
    // centre of the circle.
    std::vector<UiTouch> points;
    for (int k = 0; k < 24; k += 2) {
        const float a1 = static_cast<float>(k) * 2.0f * kUiTestPi / 24.0f;
        // Each a2 lies 22.5 degrees past the point opposite a1: k = 0 gives 0 and 202.5 degrees, k
        // = 2 gives 30 and 232.5. The twelve pairs make 24 strokes, each crossing near the centre.
        const float a2 = (static_cast<float>(k) + 1.5f) * 2.0f * kUiTestPi / 24.0f + kUiTestPi;
        for (const float a : {a1, a2}) {
            UiTouch e = touch_;
            e.x = cx + std::cos(a) * r;
            e.y = cy + std::sin(a) * r;
            points.push_back(e);
        }
    }
    waitFor(300);
    for (const UiTouch& e : points) {
        if ((stop && stop(*this)) || abandoned()) {
            return;
        }
        touchMoveTo(e, 50.0f);
    }
}

void UiTest::scribbleOn(DisplayObject* object) {
    touchDownOn(object);
    scribble([object](UiTest&) { return object == nullptr; });
    touchUp();
}

// Calls the object's own touch handlers without the dispatcher, so whatever lies in front of the
// object on the stage plays no part.
void UiTest::tapObjectDirect(DisplayObject* object) {
    if (object == nullptr) {
        trace(String("no object to tap"));
        return;
    }
    const UiTouch e = touchPointOf(object);
    const Metrics m = metrics();
    TouchEvent local;
    local.touchId = e.touchId;
    const float scale = m.scale == 0.0f ? 0.1f : m.scale;
    // The handlers get stage units, so the pixel conversion of touchPointOf is undone: pixel 210
    // with an inset of 10 and scale 2 is 100 again.
    local.x = local.previousX = local.startX = (e.x - m.insetLeft) / scale;
    local.y = local.previousY = local.startY = (e.y - m.insetTop) / scale;
    onMain([this, object, local] {
        if (isLive(object) && (object->isSprite() || object->isTextField())) {
            // As the stage would for the object under the touch: it began on it and lies under it.
            static_cast<Sprite*>(object)->onTouchBegin(local);
            static_cast<Sprite*>(object)->markTouchPending(local.touchId);
        }
    });
    waitFor(15);
    onMain([this, object, local] {
        // Asked again because the object may have left the stage during the wait, for instance
        // through its own touch-begin handler.
        if (isLive(object) && (object->isSprite() || object->isTextField())) {
            static_cast<Sprite*>(object)->onTouchEnd(local);
            static_cast<Sprite*>(object)->clearTouchPending(local.touchId);
        }
    });
    waitFor(15);
}

void UiTest::probeTapAt(const UiTouch& event) {
    probe_ = event;
    // The dispatcher tells fingers apart by id: the probe is a second finger beside the test's own touch.
    if (probe_.touchId == touch_.touchId || probe_.touchId == 1) {
        probe_.touchId = 2;
    }
    waitFor(ui_test::kStepWaitMs);
    deliver(kUiTestBegan, probe_);
    // Set before probeRelease, which reports a failed check when the probe is not down.
    probe_.phase = ui_test::kPhaseDown;
    waitFor(16);
    probeRelease();
}

void UiTest::probeRelease() {
    if (probe_.phase != ui_test::kPhaseDown) {
        check(false, String(kUiTestProbeCategory), String());
    }
    probe_.phase = ui_test::kPhaseReleasing;
    waitFor(ui_test::kStepWaitMs);
    probe_.eventTime = probe_.beginTime = getTimeTicks();
    deliver(kUiTestEnded, probe_);
    probe_ = UiTouch();
    // The probe goes back to an idle state that no real finger has, with id -1 and positions of
    // -1, so a second release without a press is noticed.
    probe_.x = probe_.y = probe_.startX = probe_.startY = probe_.previousX = probe_.previousY = -1.0f;
    probe_.touchId = -1;
    probe_.phase = ui_test::kPhaseNone;
}

// Takes screen pixels from the top left; probeTapAtNormalised takes the fractions of touchPointAt,
// where ny counts from the bottom.
void UiTest::probeTapAtPixel(float x, float y) {
    probeTapAt(freshTouch(x, y));
}

void UiTest::probeTapAtNormalised(float nx, float ny) {
    probeTapAt(touchPointAt(nx, ny));
}

void UiTest::showCalibration() {
    onMain([] { uiTestDrawCircle(0xFFFFFFFFu, 0.0f, 0.0f, 0.0f, 0.0f); });
    for (int i = 1; i <= 4; ++i) {
        const float a = 0.1f * static_cast<float>(i);
        const float b = 0.1f * static_cast<float>(10 - i);
        // Four nested rectangles, from 0.1 to 0.9 for i = 1 down to 0.4 to 0.6 for i = 4. The
        // corners follow one another round the edge, so (k + 1) % 4 closes the shape.
        const UiTouch corners[4] = {touchPointAt(a, a), touchPointAt(a, b), touchPointAt(b, b), touchPointAt(b, a)};
        onMain([&corners, i] {
            for (int k = 0; k < 4; ++k) {
                const UiTouch& p = corners[k];
                const UiTouch& q = corners[(k + 1) % 4];
                uiTestDrawLine(k % 2 == 0 ? 0xFFFF00FFu : 0xFFFF2020u, p.x, p.y, q.x, q.y, 1.0f, static_cast<float>(i));
            }
        });
    }
    onMain([] { uiTestDrawCircle(0xFFFFFFFFu, 0.0f, 0.0f, 0.16f, 0.0f); });
}

// --- recording ---

bool UiTest::check(bool passed, const String& category, const String& message) {
    const int kind = passed ? test_log::kPassed : test_log::kFailed;
    if (testLog_ != nullptr) {
        trace(String::format("%s %s: %s", testLog_->levelName(kind).c_str(), category.c_str(), message.c_str()));
        testLog_->add(category, kind, message, -1);
    }
    if (!passed) {
        dumpButtons();
        if (testLog_ != nullptr) {
            testLog_->writeFile();
        }
    }
    return passed;
}

// The mild counterpart of check: a false flag is stored as a warning, not a failure, and neither
// the button list nor the log file is written.
void UiTest::logResult(bool flag, const String& category, const String& message) {
    if (testLog_ != nullptr) {
        testLog_->add(category, flag ? test_log::kPassed : test_log::kWarning, message, -1);
    }
}

void UiTest::logNote(const String& category, const String& text) {
    trace(String::format("note %s: %s", category.c_str(), text.c_str()));
    if (testLog_ != nullptr) {
        testLog_->add(category, test_log::kWarning, text, -1);
    }
}

// --- finding and pressing ---

std::vector<Button*> UiTest::collectButtons() {
    // The walk runs inside the main-thread call, so the tree cannot change under it.
    return onMain([this] {
        std::vector<Button*> out;
        if (stage_ != nullptr) {
            collectButtonsRecursive(stage_->root(), out);
        }
        return out;
    });
}

void UiTest::dumpButtons() {
    trace(String("buttons on the screen:"));
    const std::vector<Button*> buttons = collectButtons();
    const std::vector<String> names = onMain([this, &buttons] {
        std::vector<String> out;
        for (const Button* b : buttons) {
            // The buttons were collected in an earlier main-thread call, so one may have left the
            // stage since. It keeps its place in the list under a substitute name.
            out.push_back(isLive(b) ? b->getName() : String("(gone)"));
        }
        return out;
    });
    for (size_t i = 0; i < names.size(); ++i) {
        trace(String::format("  %zu %s", i, names[i].c_str()));
    }
}

// Collecting and reading the labels happen in the same main-thread call, which is why the buttons
// need no isLive test here, unlike in findButtonsByName.
std::vector<Button*> UiTest::findButtonsByLabel(const LabelCriteria& criteria) {
    return onMain([this, &criteria] {
        std::vector<Button*> all;
        if (stage_ != nullptr) {
            collectButtonsRecursive(stage_->root(), all);
        }
        std::vector<Button*> out;
        for (Button* b : all) {
            if (labelMatches(buttonLabel(*b, criteria.labelField), criteria)) {
                out.push_back(b);
            }
        }
        return out;
    });
}

std::vector<Button*> UiTest::findButtonsByName(const String& pattern) {
    const std::vector<Button*> buttons = collectButtons();
    return onMain([this, &buttons, &pattern] {
        std::vector<Button*> out;
        for (Button* b : buttons) {
            // isLive comes first: the list is from an earlier call, and getName may only be asked
            // of a button that still exists.
            if (isLive(b) && matchesNamePattern(pattern, b->getName())) {
                out.push_back(b);
            }
        }
        return out;
    });
}

Button* UiTest::findButtonByName(const String& pattern) {
    const std::vector<Button*> found = findButtonsByName(pattern);
    return found.empty() ? nullptr : found.front();
}

// Looks at direct children only and fails a check when nothing is found, so the caller need not
// report that itself. A null or vanished container counts as not found and leaves the owner's name
// empty in the message.
Button* UiTest::findChildButton(Sprite* container, const String& name) {
    Button* found = onMain([this, container, &name]() -> Button* {
        if (!isLive(container)) {
            return nullptr;
        }
        // The first child whose instance name (in a clip; else a button's own name) is the name. A child
        // of that name that is no button is passed over: only a button is handed out as one.
        for (int i = 0; i < container->getNumChildren(); ++i) {
            DisplayObject* child = container->getChildAt(i);
            if (child == nullptr || !child->isButton()) {
                continue;
            }
            String instance = instanceNameOf(*child);
            if (instance.isEmpty()) {
                instance = static_cast<Button*>(child)->getName();
            }
            if (instance == name) {
                return static_cast<Button*>(child);
            }
        }
        return nullptr;
    });
    const String owner = onMain([this, container] {
        if (!isLive(container)) {
            return String();
        }
        return container->isButton() ? static_cast<Button*>(container)->getName() : instanceNameOf(*container);
    });
    check(found != nullptr, String(kUiTestCheckCategory),
          String::format("child button %s of %s", name.c_str(), owner.c_str()));
    return found;
}

namespace {

// Tests a child before its own children and stops at the first match. The container it starts from
// is not tested itself.
DisplayObject* uiTestFindAndAct(Sprite& container, const std::function<bool(DisplayObject&)>& predicate,
                                const std::function<void(DisplayObject&)>& action) {
    for (int i = 0; i < container.getNumChildren(); ++i) {
        DisplayObject* child = container.getChildAt(i);
        // A child that is no sprite is offered to the predicate only when its walkMark is not 0.
        if (child == nullptr || (!child->isSprite() && child->walkMark == 0)) {
            continue;
        }
        if (predicate(*child)) {
            // The action runs before the walk returns, inside the same main-thread call, so the
            // object cannot vanish between being found and being acted on. An empty action is
            // allowed.
            if (action) {
                action(*child);
            }
            return child;
        }
        if (child->isSprite()) {
            if (DisplayObject* found = uiTestFindAndAct(*static_cast<Sprite*>(child), predicate, action)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

DisplayObject* UiTest::findInDisplayTree(const std::function<bool(DisplayObject&)>& predicate,
                                         const std::function<void(DisplayObject&)>& action) {
    return onMain([this, &predicate, &action]() -> DisplayObject* {
        return stage_ != nullptr ? uiTestFindAndAct(stage_->root(), predicate, action) : nullptr;
    });
}

// The condition is tried before the first wait, so one that already holds costs no frames. The
// deadline is the countdown that frameStep lowers and not a clock, so it stands still while no
// frames step. One countdown serves the whole test, so a condition must not start another poll.
bool UiTest::pollUntil(const std::function<bool()>& found, const String& message) {
    setRemainingMs(timeoutMs);
    trace(String::format("waiting: %s", message.c_str()));
    while (!found() && remainingMs() > 0 && !abandoned()) {
        waitFor(ui_test::kPollMs);
    }
    // A run-out countdown fails the check, and so does an abandoned test, because abandon sets the
    // countdown to 0.
    return check(remainingMs() > 0, String(kUiTestCheckCategory), message);
}

// A null button is reported as a failed check rather than being followed, so the result of
// waitForButton can be passed in directly.
void UiTest::pressButton(Button* button) {
    if (button == nullptr) {
        check(false, String("press"), String("no button to press"));
        trace(String("press without a button"));
        dumpButtons();
        return;
    }
    const String name = onMain([this, button] { return isLive(button) ? button->getName() : String("(gone)"); });
    // The poll asks isLive each time, so a button that is removed while waiting counts as not
    // enabled and is never read.
    pollUntil([this, button] { return onMain([this, button] { return isLive(button) && button->isEnabled(); }); },
              String::format("%s 294: button %s enabled", testName_.c_str(), name.c_str()));
    switch (pressMode) {
    // Mode 0 calls the button directly, mode 1 goes through a real touch at its position, and mode
    // 2 leaves the button in pendingButton and gives up the turn. Other values only trace a line.
    case 0:
        onMain([this, button] {
            if (isLive(button)) {
                button->press();
            }
        });
        break;
    case 1: quickTap(button); break;
    case 2:
        pendingButton = button;
        yieldToFrame();
        break;
    default: trace(String::format("press mode %d presses nothing", pressMode)); break;
    }
    waitFor(150);
}

// Waits in two stages, first for a button of that name and then for it to be reachable by touch.
// Each stage has the full timeout. The result may be null when the first stage ran out.
Button* UiTest::waitForButton(const String& name) {
    pollUntil([this, &name] { return findButtonByName(name) != nullptr; },
              String::format("%s 447: button %s shown", testName_.c_str(), name.c_str()));
    Button* b = findButtonByName(name);
    // This poll follows the one button found above. If it is removed and another of the same name
    // appears, the new one is not picked up.
    pollUntil([this, b] { return b != nullptr && onMain([this, b] { return isLive(b) && isOwnedByParentKind(*b); }); },
              String::format("%s 449: button %s takes touches", testName_.c_str(), name.c_str()));
    return b;
}

bool UiTest::waitAndPressByLabel(const LabelCriteria& criteria, bool wait, bool expectOne) {
    if (wait) {
        pollUntil([this, &criteria] { return !findButtonsByLabel(criteria).empty(); },
                  String::format("%s 1183: label \"%s\" shown", testName_.c_str(), criteria.text.c_str()));
    }
    // Searched again, since the poll keeps only whether something was found.
    const std::vector<Button*> list = findButtonsByLabel(criteria);
    // A count other than one fails the check but does not stop the press: with two matches the
    // failure is recorded, the first in tree order is pressed and the result is true.
    if (expectOne) {
        check(list.size() == 1, String(kUiTestCheckCategory),
              String::format("one button labelled \"%s\" (%zu found)", criteria.text.c_str(), list.size()));
    }
    if (list.empty()) {
        return false;
    }
    pressButton(list.front());
    return true;
}

} // namespace ql
