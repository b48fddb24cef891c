#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/FrameHandOff.h"
#include "core/String.h"
#include "core/Task.h"
#include "ui/TextSearch.h"

// A UI test: a script of steps (taps, drags, swipes, waits for buttons, checks) that runs on a thread of
// its own while the game runs normally. The test thread touches only its own object; every read of the
// display tree and every synthetic touch is a call on the main thread's queue (runOnQueueAndWait), which
// the main thread runs at the start of each frame. The frame side releases the parked test thread once per
// frame (frameStep), so a test advances at most one step per frame; its waits with a time-out count game
// frame time (remainingMs is lowered by the frame step only).
//
// A concrete test supplies run (its script) and onDone; onDone runs on the test thread after the log is
// written and must not wait for the main thread (the main thread may be joining the test thread then).

namespace ql {

class Button;
class DisplayObject;
class Sprite;
class Stage;
class TestLog;
class TouchDispatcher;

// A synthetic touch: positions in pixels of the drawable, as the touch dispatcher takes them.
struct UiTouch {
    int64_t eventTime = 0;
    int64_t beginTime = 0;
    uint8_t details[32] = {}; // left zero by synthetic touches
    int phase = 0;            // 1 down; the test's own touch uses 5 for none
    float x = 0.0f;
    float y = 0.0f;
    float startX = 0.0f;
    float startY = 0.0f;
    float previousX = 0.0f;
    float previousY = 0.0f;
    int extra = 0;
    int touchId = 0;
};

namespace ui_test {
inline constexpr int kPhaseDown = 1;
inline constexpr int kPhaseReleasing = 3;
inline constexpr int kPhaseNone = 5;
inline constexpr int kTimeoutMs = 30000;
inline constexpr int kDurationLimitMs = 300000;
inline constexpr int kStepWaitMs = 20;
inline constexpr int kPollMs = 50;
// The instance name of a button's label text field when the search names none.
inline constexpr const char* kDefaultLabelField = kDefaultLabelFieldName;
} // namespace ui_test

// The buttons under `container`, depth first, each before the buttons inside it.
void collectButtonsRecursive(const Sprite& container, std::vector<Button*>& out);
// The label text of a button: the named text field of its clip, else the default label field (empty when
// the clip has neither); a button without a clip answers its caption.
String buttonLabel(const Button& button, const String& labelField);
// Whether the button sits in the layer that takes touches now: on a stage, shown along its whole parent
// chain and, while a popup is open, inside the top popup.
bool isOwnedByParentKind(const DisplayObject& object);

// The debug-draw hooks of the synthetic touches (no drawing on this client).
void uiTestDrawCircle(uint32_t colour, float x, float y, float radius, float lineWidth);
void uiTestDrawLine(uint32_t colour, float x1, float y1, float x2, float y2, float width1, float width2);

class UiTest {
public:
    explicit UiTest(const String& name);
    virtual ~UiTest();
    UiTest(const UiTest&) = delete;
    UiTest& operator=(const UiTest&) = delete;

    // The test's script; the base version only traces.
    virtual void run();
    // Called on the test thread each time a frame resumed it.
    virtual void onResumed() {}
    // Every button now in the display tree (a test may narrow it).
    virtual std::vector<Button*> collectButtons();
    // Called at the end of the test thread when quitWhenDone is set.
    virtual void onDone() = 0;
    virtual String describe() const;

    // The display tree and touch dispatcher the test acts on (main-thread objects, set before the thread
    // starts).
    void setScreen(Stage* stage, TouchDispatcher* dispatcher) {
        stage_ = stage;
        dispatcher_ = dispatcher;
    }

    // --- the hand-off with the frame loop ---
    // Test thread: returns after at least `ms` and at least one frame more than `extraFrames`.
    void waitFor(int ms, int extraFrames = 0);
    // Test thread: parks until the next frame step releases it.
    void yieldToFrame();
    // Frame side: releases the parked test thread (nothing while it is busy).
    void resumeFromFrame();
    // Frame side, once per frame: counts the waiting step's time-out down, then resumes the thread.
    void frameStep(int frameMs);
    // The duration watchdog (only traces; answers false).
    bool checkDuration();
    // Ends the test early (the program is closing): every wait returns at once and no further main-thread
    // call is made, so the thread runs to its end without the frame loop.
    void abandon();
    bool abandoned() const { return handOff_.released(); }

    // --- positions (test thread) ---
    float contentScale();
    // The drawable's width and height in pixels.
    std::vector<int> screenPixels();
    // The log's device line (deviceDescription) for the screen's pixel size, made on the main thread, where
    // the device texts are kept.
    String deviceLine();
    int usableWidth();
    int usableHeight();
    UiTouch touchPointOf(DisplayObject* object);
    UiTouch touchPointAt(float nx, float ny);
    UiTouch pointOnObjectEdge(DisplayObject* object, float angle);
    UiTouch pointNearObject(DisplayObject* object, float distance, float angle);

    // --- the test's own touch ---
    void touchDown(const UiTouch& event);
    void touchUp();
    void touchMoveTo(const UiTouch& target, float durationMs);
    void touchDownOn(DisplayObject* object);
    void tap(DisplayObject* object);
    void quickTap(DisplayObject* object);
    void drag(DisplayObject* from, DisplayObject* to);
    void dragBetween(int waitMs, float x1, float y1, float x2, float y2, float durationMs);
    void moveTouchToObject(DisplayObject* object, float durationMs);
    void swipe(int direction, int count, int pauseMs, float durationMs, float extent);
    void scribble(const std::function<bool(UiTest&)>& stop);
    void scribbleOn(DisplayObject* object);

    // --- other touches ---
    void moveTouchEvent(UiTouch& event, const UiTouch& from, const UiTouch& to, float durationMs);
    void tapObjectDirect(DisplayObject* object);
    void probeTapAt(const UiTouch& event);
    void probeRelease();
    void probeTapAtPixel(float x, float y);
    void probeTapAtNormalised(float nx, float ny);
    void showCalibration();

    // --- recording ---
    bool check(bool passed, const String& category, const String& message);
    void logResult(bool flag, const String& category, const String& message);
    void logNote(const String& category, const String& text);

    // --- finding and pressing ---
    void dumpButtons();
    std::vector<Button*> findButtonsByLabel(const LabelCriteria& criteria);
    // Buttons whose name matches the pattern (matchesNamePattern: a '*' at the start, the end or both ends).
    std::vector<Button*> findButtonsByName(const String& pattern);
    Button* findButtonByName(const String& pattern);
    Button* findChildButton(Sprite* container, const String& name);
    DisplayObject* findInDisplayTree(const std::function<bool(DisplayObject&)>& predicate,
                                     const std::function<void(DisplayObject&)>& action);
    void pressButton(Button* button);
    Button* waitForButton(const String& name);
    bool waitAndPressByLabel(const LabelCriteria& criteria, bool wait, bool expectOne);

    // --- state ---
    const String& testName() const { return testName_; }
    int testState() const { return testState_.load(std::memory_order_acquire); }
    void setTestState(int state) { testState_.store(state, std::memory_order_release); }
    TestLog* testLog() const { return testLog_; }
    void setTestLog(TestLog* log) { testLog_ = log; }
    bool done() const { return done_.load(std::memory_order_acquire); }
    void setDone() { done_.store(true, std::memory_order_release); }
    bool quitWhenDone() const { return quitWhenDone_; }
    int remainingMs() const { return remainingMs_.load(std::memory_order_acquire); }
    void setRemainingMs(int ms) { remainingMs_.store(ms, std::memory_order_release); }
    bool parked() const { return handOff_.parked(); }
    const UiTouch& touch() const { return touch_; }
    const UiTouch& probe() const { return probe_; }
    int64_t startMs() const { return startMs_.load(std::memory_order_acquire); }
    void setStartMs(int64_t ms) { startMs_.store(ms, std::memory_order_release); }
    std::thread& thread() { return thread_; }

    UiTouch defaultTouch;
    bool showMarkers = false;
    // 0: the button's press action on the main thread; 1: a quick tap through hit testing; 2: handed to
    // the frame side (pendingButton, pressed by a test's onResumed).
    int pressMode = 0;
    int timeoutMs = ui_test::kTimeoutMs;
    int durationLimitMs = ui_test::kDurationLimitMs;
    Button* pendingButton = nullptr;

protected:
    // Runs the callable on the main thread and answers its result (a value-initialised one once the test
    // was abandoned). Every such call from the test's thread first waits kStepWaitMs, so that a frame passes
    // between two synthetic operations; a call the main thread makes itself (a developer key's button list)
    // runs at once, as waiting for a frame there would wait for itself.
    template <typename F>
    auto onMain(F&& callable) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if (TaskQueue* main = mainTaskQueue(); main != nullptr && main->isOwnerThread()) {
            return callable();
        }
        waitFor(ui_test::kStepWaitMs);
        if (abandoned()) {
            if constexpr (std::is_void_v<R>) {
                return;
            } else {
                return R{};
            }
        }
        return runOnQueueAndWait(mainTaskQueue(), callable);
    }
    // Polls `found` every 50 ms while it answers false and the time-out has not run out; records the
    // outcome as a check with the message. True when it was found in time.
    bool pollUntil(const std::function<bool()>& found, const String& message);

    // Main thread: whether the object still hangs in the display tree (a pointer the test kept may be gone).
    bool isLive(const DisplayObject* object);

    Stage* stage_ = nullptr;
    TouchDispatcher* dispatcher_ = nullptr;

private:
    struct Metrics {
        float scale = 1.0f;
        int usableWidth = 0;
        int usableHeight = 0;
        float insetLeft = 0.0f;
        float insetTop = 0.0f;
    };
    Metrics metrics();
    UiTouch freshTouch(float x, float y) const;
    void deliver(int which, const UiTouch& event);
    // The move steps toward `to` over the duration: from the current position (from null) or straight
    // from `from`; the last move is exactly at `to`.
    void moveSteps(UiTouch& event, const UiTouch* from, const UiTouch& to, float durationMs);
    void trace(const String& text) const;

    String testName_;
    std::atomic<int64_t> startMs_{0};
    std::thread thread_;
    std::atomic<int> testState_{0};
    TestLog* testLog_ = nullptr;
    std::atomic<int> remainingMs_{0};
    FrameHandOff handOff_; // the parked flag with the resume and yield semaphores
    UiTouch probe_;
    UiTouch touch_;
    std::atomic<bool> done_{false};
    bool quitWhenDone_ = true;
};

} // namespace ql
