#include "app/UiTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "app/BuiltInUiTests.h"
#include "app/TestLog.h"
#include "app/UiTestScreen.h"
#include "core/Log.h"
#include "core/Time.h"
#include "app/TestRunner.h"
#include "core/Log.h"
#include "core/Task.h"
#include "core/Time.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql {
namespace {

// What the touch receivers got, one text per event: "b|m|e id x y" (pixels).
struct TouchRecorder final : ITouchReceiver {
    std::vector<std::string> events;
    void add(char kind, const TouchEvent& e) {
        events.push_back(std::string(1, kind) + " " + std::to_string(e.touchId) + " " +
                         std::to_string(static_cast<int>(e.x)) + " " + std::to_string(static_cast<int>(e.y)));
    }
    void onTouchBeganAt(const TouchEvent& e) override { add('b', e); }
    void onTouchMovedAt(const TouchEvent& e) override { add('m', e); }
    void onTouchEndedAt(const TouchEvent& e) override { add('e', e); }
};

// What the test thread saw of its log when the test ended.
struct TestOutcome {
    int resultLevel = -1;
    std::vector<TestLog::RecordView> records;
    bool finished = false;

    int count(int kind) const {
        int n = 0;
        for (const TestLog::RecordView& r : records) {
            n += r.kind == kind ? 1 : 0;
        }
        return n;
    }
};

class ScriptedUiTest final : public UiTest {
public:
    ScriptedUiTest(std::function<void(ScriptedUiTest&)> script, TestOutcome& outcome)
        : UiTest(String("scripted")), script_(std::move(script)), outcome_(outcome) {}
    void run() override {
        if (script_) {
            script_(*this);
        }
    }
    void onDone() override {
        outcome_.resultLevel = testLog()->resultLevel();
        outcome_.records = testLog()->records();
        outcome_.finished = testLog()->finished();
    }
    using UiTest::pollUntil;
    template <typename F>
    auto onMainCall(F&& callable) {
        return onMain(std::forward<F>(callable));
    }

private:
    std::function<void(ScriptedUiTest&)> script_;
    TestOutcome& outcome_;
};

class UiTestFixture : public testing::Test {
protected:
    void SetUp() override {
        setMainTaskQueue();
        // 800 x 600 pixels at 2 pixels a unit: a usable area of 400 x 300 units.
        stage.setViewport(800.0f, 600.0f);
        stage.setScale(2.0f);
        dispatcher.addReceiver(&recorder);
    }
    void TearDown() override {
        deleteTestRunner();
        clearMainTaskQueue();
        resetAutomationState();
        stage.root().removeAllChildren();
        setTickClockSources(nullptr, nullptr);
    }

    TestRunner* start(std::function<void(ScriptedUiTest&)> script, int timeoutMs = ui_test::kTimeoutMs) {
        auto test = std::make_unique<ScriptedUiTest>(std::move(script), outcome);
        test->setScreen(&stage, &dispatcher);
        test->timeoutMs = timeoutMs;
        scripted = test.get();
        return createTestRunner(std::move(test));
    }

    // The frame loop: the main queue's calls, then the runner's step, frames of frameMs of game time a few
    // real milliseconds apart until the runner has gone; bounded in time. The frames run free of the test's
    // thread, as the game's do. eachFrame runs after the step.
    int runFrames(int frameMs = 16, int limitMs = 20000, const std::function<void()>& eachFrame = nullptr) {
        const auto begin = std::chrono::steady_clock::now();
        int frames = 0;
        while (std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(limitMs)) {
            mainTaskQueue()->processTasks();
            TestRunner* runner = getTestRunner();
            if (runner == nullptr) {
                return frames;
            }
            runner->frameStep(frameMs);
            gameMs += frameMs;
            ++frames;
            if (eachFrame) {
                eachFrame();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the test did not end in time";
        return frames;
    }

    // The tick clock from here on is one the frame loop in step (runFramesInStep) moves. Set before the
    // test starts: its thread's waits read that clock from their first step.
    void useSteppedClock() {
        steppedTicks = int64_t{1} << 40;
        setTickClockSources([] { return steppedTicks.load(); }, nullptr);
    }

    // The frame loop in step with the test's thread, on the stepped clock: each frame moves the game by
    // frameMs and the clock by clockMs, runs the main queue's calls and the runner's step, and before it
    // goes on waits until the thread has settled (parked for the next frame, blocked in a main-thread
    // call, or done). What a step of the test costs in frames so no longer hangs on how soon the machine
    // runs that thread. eachFrame runs after the step, with the thread settled. Bounded in real time.
    int runFramesInStep(int frameMs, int clockMs, const std::function<void()>& eachFrame = nullptr) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const auto settle = [&] {
            while (getTestRunner() != nullptr && !scripted->parked() && !scripted->done() &&
                   mainTaskQueue()->pendingCount() == 0) {
                if (std::chrono::steady_clock::now() > limit) {
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            return true;
        };
        int frames = 0;
        while (settle()) {
            gameMs += frameMs;
            steppedTicks += int64_t{clockMs} * 1000000;
            mainTaskQueue()->processTasks();
            if (!settle()) {
                break;
            }
            TestRunner* runner = getTestRunner();
            if (runner == nullptr) {
                return frames;
            }
            runner->frameStep(frameMs);
            ++frames;
            if (!settle()) {
                break;
            }
            if (eachFrame) {
                eachFrame();
            }
        }
        ADD_FAILURE() << "the test did not end in time";
        return frames;
    }

    Stage stage;
    TouchDispatcher dispatcher;
    TouchRecorder recorder;
    TestOutcome outcome;
    std::atomic<int> gameMs{0}; // the game time the frames have counted
    ScriptedUiTest* scripted = nullptr; // the test last started (the runner owns it)
    static inline std::atomic<int64_t> steppedTicks{0};
};

// --- the log ---

TEST(TestLogTest, TheResultLevelFollowsTheRecordKinds) {
    struct Case {
        std::vector<int> kinds;
        int level;
        const char* name;
    };
    const Case cases[] = {
        {{}, 3, "passed"},
        {{0, 3, 3}, 3, "passed"},
        {{3, 5}, 5, "warning"},
        {{4, 5}, 4, "failed"},   // a later warning leaves a failure
        {{5, 4, 3}, 4, "failed"}, // a later pass does not lower it
        {{5, 5, 0}, 5, "warning"},
    };
    for (const Case& c : cases) {
        TestLog log(String("levels"));
        for (const int kind : c.kinds) {
            log.add(String("k"), kind, String("v"), -1);
        }
        EXPECT_EQ(log.resultLevel(), c.level);
        EXPECT_EQ(std::string(log.resultName().c_str()), c.name);
        EXPECT_EQ(log.recordCount(), static_cast<int>(c.kinds.size()));
        EXPECT_GE(log.durationSeconds(), 0.0f);
    }
}

TEST(TestLogTest, LevelNamesAndTheTitleOfANewLog) {
    TestLog log(String("named"));
    EXPECT_EQ(std::string(log.title().c_str()), "named");
    EXPECT_EQ(std::string(log.levelName(0).c_str()), "info");
    EXPECT_EQ(std::string(log.levelName(3).c_str()), "passed");
    EXPECT_EQ(std::string(log.levelName(4).c_str()), "failed");
    EXPECT_EQ(std::string(log.levelName(5).c_str()), "warning");
    EXPECT_EQ(std::string(log.levelName(42).c_str()), "unknown");
    EXPECT_EQ(log.durationSeconds(), 0.0f);
    EXPECT_FALSE(log.finished());
    EXPECT_GT(log.startWallClock(), 0);
}

TEST(TestLogTest, TheFileGetsEachRecordOnceAndNoResultLine) {
    test::TempDir dir;
    TestLog log(String("file"));
    log.setFilePath(String(dir.file("t.log").c_str()));
    log.addPair(String("device"), String("desk"));
    log.add(String("check"), 4, String("first"), -1);
    ASSERT_TRUE(log.writeFile()); // a failed check flushes the log
    log.add(String("check"), 3, String("second"), -1);
    log.setFinished();
    ASSERT_TRUE(log.writeFile());
    ASSERT_TRUE(log.writeFile()); // nothing new: nothing written twice
    const std::string text = test::readFile(dir.file("t.log"));
    EXPECT_EQ(text.find("first"), text.rfind("first"));
    EXPECT_NE(text.find("info    device: desk"), std::string::npos);
    EXPECT_NE(text.find("failed  check: first"), std::string::npos);
    EXPECT_NE(text.find("passed  check: second"), std::string::npos);
    // The result is the summary's, for whoever reports it; the file keeps the records only.
    EXPECT_EQ(text.find("result: "), std::string::npos);
    EXPECT_EQ(std::string(log.summary().c_str()).rfind("result: failed (1 passed, 1 failed, 0 warnings) in ", 0), 0u);
}

TEST(TestLogTest, AFileThatCannotBeOpenedIsReportedAsNotWritten) {
    TestLog log(String("nowhere"));
    EXPECT_FALSE(log.writeFile()); // no path
    log.setFilePath(String("/nonexistent-folder-of-the-test/t.log"));
    log.addPair(String("k"), String("v"));
    EXPECT_FALSE(log.writeFile());
}

// --- gestures: the touch sequences the receivers get ---

TEST_F(UiTestFixture, GesturesDeliverTheirTouchSequences) {
    struct Case {
        const char* name;
        std::function<void(ScriptedUiTest&)> script;
        std::vector<std::string> head; // the first events
        std::vector<std::string> tail; // the last events
        size_t minimum;                // at least this many events
        int warnings;
    };
    const Case cases[] = {
        {"press and release at a point", [](ScriptedUiTest& t) { t.touchDown(t.touchPointAt(0.25f, 0.5f)); t.touchUp(); },
         {"b 1 200 300"}, {"e 1 200 300"}, 2, 0},
        // (0, 0) is the bottom-left corner, (1, 1) the top-right; a negative duration makes only the final move.
        {"a move with a negative duration", [](ScriptedUiTest& t) {
             t.touchDown(t.touchPointAt(0.0f, 0.0f));
             t.touchMoveTo(t.touchPointAt(1.0f, 1.0f), -1.0f);
             t.touchUp();
         },
         {"b 1 0 600", "m 1 800 0"}, {"m 1 800 0", "e 1 800 0"}, 3, 0},
        // Upwards with extent 0.2: from (0.5, 0.8) to (0.5, 0.2); the last move is exactly at the end.
        {"a swipe up", [](ScriptedUiTest& t) { t.swipe(0, 1, 0, 60.0f, 0.2f); },
         {"b 1 400 120"}, {"m 1 400 480", "e 1 400 480"}, 3, 0},
        // Moves to where the touch already is are not offered: only the two presses arrive.
        {"a swipe of an unknown direction stays at the centre", [](ScriptedUiTest& t) { t.swipe(9, 2, 0, -1.0f, 0.3f); },
         {"b 1 400 300", "e 1 400 300", "b 1 400 300"}, {"b 1 400 300", "e 1 400 300"}, 4, 0},
        {"a probe tap is a second finger beside the test's touch", [](ScriptedUiTest& t) {
             t.touchDown(t.touchPointAt(0.5f, 0.5f));
             t.probeTapAtPixel(10.0f, 20.0f);
             t.touchUp();
         },
         {"b 1 400 300", "b 2 10 20", "e 2 10 20"}, {"e 1 400 300"}, 4, 0},
        // Radius: half the usable height in pixels (300); 24 points in pairs across the centre, the first at
        // angle 0, the last at (22 + 1.5) x 2pi / 24 + pi.
        {"a scribble around the touch", [](ScriptedUiTest& t) {
             t.touchDown(t.touchPointAt(0.5f, 0.5f));
             t.scribble(nullptr);
             t.touchUp();
         },
         {"b 1 400 300"}, {"m 1 102 339", "e 1 102 339"}, 26, 0},
        {"a scribble whose predicate holds at once moves nothing", [](ScriptedUiTest& t) {
             t.touchDown(t.touchPointAt(0.5f, 0.5f));
             t.scribble([](UiTest&) { return true; });
             t.touchUp();
         },
         {}, {"b 1 400 300", "e 1 400 300"}, 2, 0},
        {"a touch up without a touch down is a warning", [](ScriptedUiTest& t) { t.touchUp(); }, {}, {}, 0, 1},
        {"nothing to touch down on: the following touch up warns", [](ScriptedUiTest& t) {
             t.touchDownOn(nullptr);
             t.touchUp();
         },
         {}, {}, 0, 1},
        {"a second touch down while down warns and goes on", [](ScriptedUiTest& t) {
             t.touchDown(t.touchPointAt(0.0f, 1.0f));
             t.touchDown(t.touchPointAt(1.0f, 0.0f));
             t.touchUp();
         },
         {"b 1 0 0"}, {"e 1 800 600"}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.events.clear();
        outcome = TestOutcome();
        start(c.script);
        runFrames();
        const std::vector<std::string>& got = recorder.events;
        ASSERT_GE(got.size(), c.minimum);
        if (c.minimum == 0) {
            EXPECT_TRUE(got.empty());
        }
        for (size_t i = 0; i < c.head.size(); ++i) {
            EXPECT_EQ(got[i], c.head[i]);
        }
        for (size_t i = 0; i < c.tail.size(); ++i) {
            EXPECT_EQ(got[got.size() - c.tail.size() + i], c.tail[i]);
        }
        EXPECT_EQ(outcome.count(test_log::kWarning), c.warnings);
        EXPECT_EQ(outcome.resultLevel, c.warnings > 0 ? test_log::kWarning : test_log::kPassed);
    }
}

TEST_F(UiTestFixture, AProbeReleasedWhileUpIsAFailedCheckAndTheReleaseGoesOn) {
    start([](ScriptedUiTest& t) {
        t.probeRelease();              // never pressed
        t.probeTapAtPixel(10.0f, 20.0f); // a later probe tap is whole again
    });
    runFrames();
    EXPECT_EQ(outcome.count(test_log::kFailed), 1);
    EXPECT_EQ(outcome.resultLevel, test_log::kFailed);
    const std::vector<std::string>& got = recorder.events;
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], "b 2 10 20");
    EXPECT_EQ(got.back(), "e 2 10 20");
}

TEST_F(UiTestFixture, AnObjectsPositionAndTheUsableAreaInPixels) {
    Sprite box;
    box.setHitRect(QuadRect{0.0f, 0.0f, 40.0f, 20.0f});
    box.setInteractive(true);
    box.setPosition(100.0f, 50.0f);
    stage.root().addChild(&box);
    std::vector<float> centre;
    start([&](ScriptedUiTest& t) {
        const UiTouch e = t.touchPointOf(&box);
        const UiTouch missing = t.touchPointOf(nullptr);
        centre = {e.x, e.y, missing.x, missing.y, static_cast<float>(t.usableWidth()), static_cast<float>(t.usableHeight())};
    });
    runFrames();
    stage.root().removeChild(&box);
    ASSERT_EQ(centre.size(), 6u);
    // It draws nothing (zero width): its origin on the stage, in pixels.
    EXPECT_FLOAT_EQ(centre[0], 200.0f);
    EXPECT_FLOAT_EQ(centre[1], 100.0f);
    EXPECT_EQ(centre[2], -1.0f); // the default touch for an object that cannot be located
    EXPECT_EQ(centre[3], -1.0f);
    EXPECT_EQ(centre[4], 400.0f);
    EXPECT_EQ(centre[5], 300.0f);
}

TEST_F(UiTestFixture, EveryMainThreadCallWaitsAFrameStepFirst) {
    // Each call on the main thread first lets at least kStepWaitMs and one frame pass.
    struct Row {
        const char* title;
        std::function<void(ScriptedUiTest&)> call;
    };
    const std::vector<Row> rows = {
        {"content scale", [](ScriptedUiTest& t) { t.contentScale(); }},
        {"usable width", [](ScriptedUiTest& t) { t.usableWidth(); }},
        {"screen pixels", [](ScriptedUiTest& t) { t.screenPixels(); }},
        {"a plain call", [](ScriptedUiTest& t) { t.onMainCall([] { return 1; }); }},
    };
    struct Seen {
        std::string title;
        int64_t elapsedMs;
        int gameMsAdvanced;
    };
    std::vector<Seen> seen;
    start([&](ScriptedUiTest& t) {
        for (const Row& row : rows) {
            const int gameBefore = gameMs.load();
            const auto before = std::chrono::steady_clock::now();
            row.call(t);
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - before);
            seen.push_back({row.title, elapsed.count(), gameMs.load() - gameBefore});
        }
    });
    runFrames();
    ASSERT_EQ(seen.size(), rows.size());
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.title);
        EXPECT_GE(s.elapsedMs, ui_test::kStepWaitMs);
        EXPECT_GE(s.gameMsAdvanced, 16); // at least one frame
    }
}

TEST_F(UiTestFixture, PointsOnAndNearAnObjectAreTakenFromItsCentreInPixels) {
    Shape box;
    ShapeItem rect;
    rect.rect = {0.0f, 0.0f, 40.0f, 20.0f};
    box.setItems({rect});
    box.setPosition(100.0f, 50.0f);
    stage.root().addChild(&box);
    std::vector<UiTouch> points;
    start([&](ScriptedUiTest& t) {
        points = {t.touchPointOf(&box), t.pointOnObjectEdge(&box, 0.0f), t.pointNearObject(&box, 20.0f, 1.57079633f),
                  t.pointOnObjectEdge(nullptr, 0.0f)};
    });
    runFrames();
    stage.root().removeChild(&box);
    ASSERT_EQ(points.size(), 4u);
    // The centre (120, 60) in units is (240, 120) in pixels.
    EXPECT_FLOAT_EQ(points[0].x, 240.0f);
    EXPECT_FLOAT_EQ(points[0].y, 120.0f);
    // On the edge: the centre moved by half of width plus height (30) along the angle, and the previous
    // position as far the other way.
    EXPECT_FLOAT_EQ(points[1].x, 270.0f);
    EXPECT_FLOAT_EQ(points[1].previousX, 210.0f);
    EXPECT_FLOAT_EQ(points[1].y, 120.0f);
    EXPECT_EQ(points[1].phase, ui_test::kPhaseDown);
    // Near, a quarter turn: half the distance along the angle.
    EXPECT_NEAR(points[2].x, 240.0f, 1e-3f);
    EXPECT_NEAR(points[2].y, 130.0f, 1e-3f);
    // No object: the default touch, unchanged.
    EXPECT_EQ(points[3].x, -1.0f);
    EXPECT_EQ(points[3].y, -1.0f);
}

TEST_F(UiTestFixture, TheEdgeRadiusIsTheObjectsOwnSizeUnderAScaledParent) {
    Sprite parent;
    parent.setScale(2.0f, 2.0f);
    Shape box;
    ShapeItem rect;
    rect.rect = {0.0f, 0.0f, 40.0f, 20.0f};
    box.setItems({rect});
    box.setPosition(100.0f, 50.0f);
    parent.addChild(&box);
    stage.root().addChild(&parent);
    UiTouch centre;
    UiTouch edge;
    start([&](ScriptedUiTest& t) {
        centre = t.touchPointOf(&box);
        edge = t.pointOnObjectEdge(&box, 0.0f);
    });
    runFrames();
    parent.removeChild(&box);
    stage.root().removeChild(&parent);
    // The centre (240, 120) in units is (480, 240) in pixels; the radius is half of the box's own width
    // plus height (30), not of its doubled extent on the stage.
    EXPECT_FLOAT_EQ(centre.x, 480.0f);
    EXPECT_FLOAT_EQ(edge.x, 510.0f);
    EXPECT_FLOAT_EQ(edge.previousX, 450.0f);
}

// --- buttons and checks ---

TEST(UiTestButtonsTest, ButtonsAreCollectedDepthFirstEachBeforeTheButtonsInsideIt) {
    Sprite root;
    Button outer;
    Button inner;
    Sprite group;
    Button last;
    outer.setName(String("outer"));
    inner.setName(String("inner"));
    last.setName(String("last"));
    root.addChild(&outer);
    outer.addChild(&inner);
    root.addChild(&group);
    group.addChild(&last);
    std::vector<Button*> found;
    collectButtonsRecursive(root, found);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], &outer);
    EXPECT_EQ(found[1], &inner);
    EXPECT_EQ(found[2], &last);
    root.removeAllChildren();
    outer.removeAllChildren();
    group.removeAllChildren();
}

TEST(UiTestButtonsTest, LabelMatching) {
    struct Case {
        const char* label;
        const char* text;
        bool substring;
        bool exactCase;
        bool matches;
    };
    const Case cases[] = {
        {"Play", "Play", false, true, true},
        {"Play", "play", false, true, false},
        {"Play", "PLAY", false, false, true}, // letter case only: equal without the case flag
        {"Play now", "play", false, false, false},
        {"Play now", "NOW", true, false, true}, // contained, any letter case
        {"Play now", "NOW", true, true, false},
        {"Play now", "now", true, true, true},
        {"", "x", true, false, false},
    };
    for (const Case& c : cases) {
        LabelCriteria criteria{String(c.text), c.substring, c.exactCase, String()};
        EXPECT_EQ(labelMatches(String(c.label), criteria), c.matches) << c.label << " / " << c.text;
    }
}

TEST_F(UiTestFixture, ADisabledButtonIsAFailedCheckAndPressModeZeroStillPressesIt) {
    Button button;
    button.setName(String("ok_button"));
    button.setEnabled(false);
    stage.root().addChild(&button);
    start([&](ScriptedUiTest& t) { t.pressButton(&button); }, 200);
    runFrames();
    stage.root().removeChild(&button);
    EXPECT_EQ(button.pressCount(), 1);
    EXPECT_EQ(outcome.count(test_log::kFailed), 1);
    EXPECT_EQ(outcome.resultLevel, test_log::kFailed);
    EXPECT_TRUE(outcome.finished);
}

TEST_F(UiTestFixture, WaitingForAButtonFindsItByNameOrTimesOutInGameTime) {
    Button shown;
    shown.setName(String("shop_button"));
    stage.root().addChild(&shown);
    Button* found = nullptr;
    Button* missing = &shown;
    Button* pattern = nullptr;
    Button* suffix = nullptr;
    Button* inner = nullptr;
    start(
        [&](ScriptedUiTest& t) {
            found = t.waitForButton(String("shop_button"));
            pattern = t.findButtonByName(String("shop*"));
            suffix = t.findButtonByName(String("*_button"));
            inner = t.findButtonByName(String("*op_bu*"));
            missing = t.waitForButton(String("no_button"));
        },
        // Game time: each main-thread call of a find first waits 20 ms of real time, which is many frames
        // of this fast loop.
        3000);
    runFrames();
    stage.root().removeChild(&shown);
    EXPECT_EQ(found, &shown);
    EXPECT_EQ(pattern, &shown);
    EXPECT_EQ(suffix, &shown); // a leading marker: the name ends with the rest
    EXPECT_EQ(inner, &shown);  // markers at both ends: the name contains it
    EXPECT_EQ(missing, nullptr);
    // shown and takes touches; then neither for the missing one
    EXPECT_EQ(outcome.count(test_log::kPassed), 2);
    EXPECT_EQ(outcome.count(test_log::kFailed), 2);
}

// A child button is found by its instance name in its clip, the first of that name; a child of that name
// that is no button (a text field) is passed over rather than handed out as a button. Each search is a
// recorded check.
TEST_F(UiTestFixture, AChildButtonIsTheFirstButtonOfItsInstanceNameAndEachSearchIsAcheck) {
    ClipFileWriter writer;
    writer.addShape(1, {{0, 0, 16, 8, 255, 0, 0, 128}});
    writer.addTextField(2, "Hello");
    writer.addTimeline(3, {{1, ""}});
    writer.addTimeline(4, {{2, "ok_button"}, {3, "ok_button"}, {3, "back_button"}});
    writer.addExport("panel", 4);
    const std::vector<uint8_t> bytes = writer.write();
    std::unique_ptr<ClipFile> file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("panel.qc"));
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> panel = file->instantiateExport("panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getNumChildren(), 3);
    ASSERT_TRUE(panel->getChildAt(0)->isTextField());
    // The second instance becomes a button that does not carry the name itself: the clip names it.
    auto made = std::make_unique<Button>();
    Button* button = made.get();
    std::unique_ptr<DisplayObject> former = panel->replaceChild(panel->getChildAt(1), std::move(made));
    ASSERT_EQ(panel->getChildAt(1), button);
    ASSERT_EQ(instanceNameOf(*button), String("ok_button"));
    stage.root().addChild(panel.get());
    Button* found = nullptr;
    Button* missing = button;
    Button* notButton = button;
    start([&](ScriptedUiTest& t) {
        found = t.findChildButton(panel.get(), String("ok_button"));
        missing = t.findChildButton(panel.get(), String("no_button"));
        notButton = t.findChildButton(panel.get(), String("back_button")); // a clip, no button
    });
    runFrames();
    stage.root().removeChild(panel.get());
    EXPECT_EQ(found, button);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(notButton, nullptr);
    EXPECT_EQ(outcome.count(test_log::kPassed), 1);
    EXPECT_EQ(outcome.count(test_log::kFailed), 2);
}

TEST_F(UiTestFixture, AButtonTakenOutOfTheTreeIsNeverTouchedAgain) {
    auto button = std::make_unique<Button>();
    button->setName(String("gone_button"));
    stage.root().addChild(button.get());
    std::atomic<bool> gone{false};
    start([&](ScriptedUiTest& t) {
        Button* b = t.findButtonByName(String("gone_button"));
        // The screen goes away between two steps of the test.
        t.pollUntil([&] { return gone.load(); }, String("the screen went away"));
        t.pressButton(b);
        t.quickTap(b);
    }, 2000);
    // The main thread frees the button once the test has found it.
    for (int i = 0; i < 2000 && getTestRunner() != nullptr; ++i) {
        mainTaskQueue()->processTasks();
        if (button != nullptr && getTestRunner()->test()->remainingMs() > 0) {
            button.reset();
            gone = true;
        }
        if (TestRunner* runner = getTestRunner()) {
            runner->frameStep(16);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(getTestRunner(), nullptr);
    EXPECT_TRUE(recorder.events.empty()); // no touch on a button that is gone
    EXPECT_GE(outcome.count(test_log::kFailed), 1); // not enabled in time: it is not there
}

TEST_F(UiTestFixture, PressingByLabelTakesTheFirstOfTwoSameLabelledButtonsAndRecordsTheSecond) {
    Button first;
    Button second;
    Button other;
    first.setText(String("Play now"));
    second.setText(String("PLAY NOW"));
    other.setText(String("Settings"));
    stage.root().addChild(&other);
    stage.root().addChild(&first);
    stage.root().addChild(&second);
    bool pressed = true;
    bool missing = true;
    start([&](ScriptedUiTest& t) {
        pressed = t.waitAndPressByLabel(LabelCriteria{String("play"), true, false, String()}, true, true);
        // Without wait and expectOne: nothing matches, nothing is recorded.
        missing = t.waitAndPressByLabel(LabelCriteria{String("shop"), false, false, String()}, false, false);
    });
    runFrames();
    stage.root().removeAllChildren();
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(missing);
    EXPECT_EQ(first.pressCount(), 1);
    EXPECT_EQ(second.pressCount(), 0);
    EXPECT_EQ(other.pressCount(), 0);
    // shown, enabled; and one failed check: two buttons say so
    EXPECT_EQ(outcome.count(test_log::kPassed), 2);
    EXPECT_EQ(outcome.count(test_log::kFailed), 1);
    EXPECT_EQ(outcome.resultLevel, test_log::kFailed);
}

TEST_F(UiTestFixture, ADirectTapPressesThroughTheObjectsOwnHandlersWithoutTheDispatcher) {
    Button button;
    stage.root().addChild(&button);
    start([&](ScriptedUiTest& t) {
        t.tapObjectDirect(&button);
        t.tapObjectDirect(nullptr); // nothing to tap: only traced
    });
    runFrames();
    stage.root().removeChild(&button);
    EXPECT_EQ(button.pressCount(), 1);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(outcome.resultLevel, test_log::kPassed);
}

// --- the runner ---

TEST_F(UiTestFixture, AFinishedTestLeavesTheAutomationLevelAndRemovesTheRunner) {
    const auto begin = std::chrono::steady_clock::now();
    start([](ScriptedUiTest&) {}); // returns at once
    EXPECT_EQ(getAutomationLevel(), 0);
    runFrames();
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(took, std::chrono::milliseconds(100)); // the closing wait gives the frame loop 100 ms
    EXPECT_EQ(getTestRunner(), nullptr);
    EXPECT_EQ(getAutomationLevel(), 9999);
    EXPECT_TRUE(isSwitchOverridden(0));
    EXPECT_FALSE(switchOverrideValue(0));
    EXPECT_FALSE(isSwitchOverridden(1));
    EXPECT_TRUE(switchOverrideValue(1));
    EXPECT_TRUE(skipGameCenterAuth());
    EXPECT_TRUE(skipNotificationRegistration());
    EXPECT_EQ(outcome.resultLevel, test_log::kPassed);
    ASSERT_GE(outcome.records.size(), 2u); // the description and the device
    EXPECT_EQ(std::string(outcome.records[0].key.c_str()), test_log::kDescriptionKey);
    EXPECT_EQ(std::string(outcome.records[1].key.c_str()), test_log::kDeviceKey);
}

TEST_F(UiTestFixture, WhilePausedByItsKeyTheTestStaysParkedAndItsTimeOutStands) {
    TestRunner* runner = start([](ScriptedUiTest& t) {
        t.setRemainingMs(1000);
        t.waitFor(100000); // long enough: the test is looked at while it waits
    });
    // Frames until the test sits in its long wait.
    for (int i = 0; i < 5000 && !(runner->test()->parked() && runner->test()->remainingMs() > 0); ++i) {
        mainTaskQueue()->processTasks();
        runner->frameStep(16);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(runner->test()->parked());
    runner->onKey(15, 0); // without the flag bit: nothing
    EXPECT_FALSE(runner->active());
    runner->onKey(15, 2);
    ASSERT_TRUE(runner->active());
    const int remaining = runner->test()->remainingMs();
    for (int i = 0; i < 10; ++i) {
        runner->frameStep(16);
    }
    EXPECT_EQ(runner->test()->remainingMs(), remaining);
    EXPECT_TRUE(runner->test()->parked());
    runner->onKey(15, 2); // twice: as before
    EXPECT_FALSE(runner->active());
    runner->frameStep(16);
    EXPECT_EQ(runner->test()->remainingMs(), remaining - 16);
}

TEST_F(UiTestFixture, DeletingTheRunnerOfARunningTestAbandonsItWithoutHanging) {
    start([](ScriptedUiTest& t) {
        t.waitFor(600000);
        t.touchDown(t.touchPointAt(0.5f, 0.5f)); // no main-thread call once abandoned
        t.check(true, String("check"), String("after the wait"));
    });
    for (int i = 0; i < 3; ++i) {
        mainTaskQueue()->processTasks();
        getTestRunner()->frameStep(16);
    }
    const auto begin = std::chrono::steady_clock::now();
    deleteTestRunner();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_EQ(getTestRunner(), nullptr);
    EXPECT_TRUE(outcome.finished);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(UiTestFixture, TheCornersOfTheUsableAreaLieInsideTheSafeAreaInsets) {
    // Insets of 40, 20, 60 and 30 pixels (left, top, right, bottom) at 2 pixels a unit.
    stage.setInsets(40.0f, 20.0f, 60.0f, 30.0f);
    std::vector<UiTouch> corners;
    start([&](ScriptedUiTest& t) { corners = {t.touchPointAt(0.0f, 0.0f), t.touchPointAt(1.0f, 1.0f)}; });
    runFrames();
    stage.setInsets(0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_EQ(corners.size(), 2u);
    // (0, 0): the bottom-left corner inside the insets; (1, 1): the top-right one.
    EXPECT_FLOAT_EQ(corners[0].x, 40.0f);
    EXPECT_FLOAT_EQ(corners[0].y, 600.0f - 30.0f);
    EXPECT_FLOAT_EQ(corners[1].x, 800.0f - 60.0f);
    EXPECT_FLOAT_EQ(corners[1].y, 20.0f);
}

TEST_F(UiTestFixture, ADragScrollsAScrollViewByTheDraggedDistance) {
    // The stage itself takes the touches, and each frame draws it (hit testing uses what was drawn).
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    dispatcher.removeReceiver(&recorder);
    dispatcher.addReceiver(&stage);
    const auto drawFrame = [&] {
        renderer.beginFrame(800, 600);
        stage.drawFrame(renderer, 800, 600, 0.0f);
        renderer.endFrame();
    };
    ScrollView view(200.0f, 100.0f);
    view.updateContentSize(200.0f, 800.0f);
    view.setPosition(50.0f, 50.0f);
    stage.root().addChild(&view);
    drawFrame();
    struct Case {
        float units;      // dragged upwards, in stage units
        float durationMs; // 0: a single move
        float lowest;     // the scrolled distance lies within these
        float highest;
    };
    // A drag in steps starts to scroll once it passes the drag threshold (10 units): what it moved within
    // the threshold does not scroll.
    const Case cases[] = {{60.0f, 0.0f, 60.0f, 60.0f}, {120.0f, 0.0f, 120.0f, 120.0f}, {80.0f, 300.0f, 70.0f, 80.0f}};
    for (const Case& c : cases) {
        view.scrollTo(0.0f, 0.0f);
        drawFrame();
        float top = -1.0f;
        outcome = TestOutcome();
        start([&](ScriptedUiTest& t) {
            const UiTouch from = t.touchPointOf(&view);
            UiTouch to = from;
            to.y -= c.units * t.contentScale();
            t.touchDown(from);
            t.touchMoveTo(to, c.durationMs);
            t.waitFor(40); // a few frames: the view follows the touch as it draws
            top = t.onMainCall([&] { return view.getScroller().getVisibleTop(); });
            t.touchUp();
        });
        runFrames(16, 20000, drawFrame);
        EXPECT_GE(top, c.lowest - 1e-3f) << c.units << " units in " << c.durationMs << " ms";
        EXPECT_LE(top, c.highest + 1e-3f) << c.units << " units in " << c.durationMs << " ms";
        EXPECT_EQ(outcome.resultLevel, test_log::kPassed);
    }
    stage.root().removeChild(&view);
    dispatcher.removeReceiver(&stage);
}

TEST_F(UiTestFixture, AWaitForAMissingButtonFailsAfterTheSameGameTimeAtAnyFrameRate) {
    struct Rate {
        int frameMs; // game time a frame
        int clockMs; // clock time a frame
        int gameMs = 0;
        int frames = 0;
    };
    // 10 and 60 frames a second in real time, and 60 a second of game time drawn at 20 a second of the
    // clock (a machine too slow for its rate): a time-out that counted the clock would end there after 8
    // frames, 128 ms of game time.
    Rate rates[] = {{100, 100}, {16, 16}, {16, 50}};
    useSteppedClock();
    for (Rate& rate : rates) {
        outcome = TestOutcome();
        gameMs = 0;
        int begin = 0;
        int end = 0;
        Button* found = nullptr;
        std::atomic<bool> waiting{false};
        start(
            [&](ScriptedUiTest& t) {
                begin = gameMs.load();
                waiting = true;
                found = t.waitForButton(String("missing_button"));
                waiting = false;
                end = gameMs.load();
            },
            400);
        // Only the frames drawn while the script waits.
        runFramesInStep(rate.frameMs, rate.clockMs, [&] { rate.frames += waiting ? 1 : 0; });
        rate.gameMs = end - begin;
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(outcome.count(test_log::kFailed), 2) << rate.frameMs; // not shown, so it takes no touches
    }
    for (const Rate& rate : rates) {
        // Two time-outs of 400 ms of game time each. Past each, at most two rounds of polling (the poll under
        // way, the failed check's button list, the search before the second wait); a round is the 20 ms
        // before a main-thread call, the frame that runs it, then the 50 ms poll wait, each in whole frames
        // of the clock.
        const auto framesOf = [&rate](int ms) { return (ms + rate.clockMs - 1) / rate.clockMs; };
        const int round = framesOf(20) + 1 + framesOf(50) + 1;
        EXPECT_GE(rate.gameMs, 2 * 400) << rate.frameMs << " / " << rate.clockMs;
        EXPECT_LE(rate.gameMs, 2 * (400 + 2 * round * rate.frameMs)) << rate.frameMs << " / " << rate.clockMs;
    }
    // The same game time takes about six times the frames at 60 a second as at 10, however fast they are drawn.
    EXPECT_GT(rates[1].frames, 3 * rates[0].frames);
    EXPECT_GT(rates[2].frames, 3 * rates[0].frames);
}

// The tree walk looks at sprites and marked objects (buttons mark themselves): a plain text field is passed
// over, a sprite inside another is found, and the action runs on what was found.
TEST_F(UiTestFixture, TheTreeWalkVisitsSpritesAndMarkedObjectsOnly) {
    Sprite holder;
    Sprite inner;
    TextField label;
    holder.addChild(&label);
    holder.addChild(&inner);
    stage.root().addChild(&holder);
    DisplayObject* text = &label;
    DisplayObject* foundText = &label;
    DisplayObject* foundInner = nullptr;
    int actions = 0;
    start([&](ScriptedUiTest& t) {
        foundText = t.findInDisplayTree([&](DisplayObject& o) { return &o == text; }, nullptr);
        foundInner = t.findInDisplayTree([&](DisplayObject& o) { return &o == &inner; },
                                         [&](DisplayObject&) { ++actions; });
    });
    runFrames();
    holder.removeChild(&inner);
    holder.removeChild(&label);
    stage.root().removeChild(&holder);
    EXPECT_EQ(foundText, nullptr);
    EXPECT_EQ(foundInner, &inner);
    EXPECT_EQ(actions, 1);
}

TEST_F(UiTestFixture, ATestThatAlreadyHoldsAThreadIsReportedAndNotRun) {
    const int errorsBefore = getErrorCount();
    bool ran = false;
    auto test = std::make_unique<ScriptedUiTest>([&](ScriptedUiTest&) { ran = true; }, outcome);
    test->setScreen(&stage, &dispatcher);
    // The thread outlives the test here: what it reads is shared with it.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    test->thread() = std::thread([release, ended] {
        while (!release->load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ended->store(true);
    });
    const std::thread::id foreignId = test->thread().get_id();
    TestRunner* runner = createTestRunner(std::move(test));
    ASSERT_NE(runner, nullptr);
    EXPECT_TRUE(runner->test()->done());
    EXPECT_EQ(runner->test()->thread().get_id(), foreignId); // still the thread it came with
    EXPECT_EQ(runner->log()->resultLevel(), test_log::kFailed);
    EXPECT_EQ(getErrorCount() - errorsBefore, 1); // reported, and the process goes on
    runFrames(); // the next frame step removes it without waiting for the thread, which still runs
    EXPECT_EQ(getTestRunner(), nullptr);
    EXPECT_FALSE(ended->load());
    release->store(true);
    for (int i = 0; i < 5000 && !ended->load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(ended->load());
    EXPECT_FALSE(ran);
    EXPECT_FALSE(outcome.finished); // never ran: no onDone
}

TEST_F(UiTestFixture, DeletingTheRunnerOnItsOwnTestThreadIsRefused) {
    const int errorsBefore = getErrorCount();
    TestRunner* seen = nullptr;
    start([&](ScriptedUiTest& t) {
        t.waitFor(1); // the runner is in place by the first frame
        deleteTestRunner(); // on the test thread: refused
        seen = getTestRunner();
    });
    runFrames();
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(getErrorCount() - errorsBefore, 1);
    EXPECT_EQ(getTestRunner(), nullptr); // the frame step removed it afterwards
    EXPECT_TRUE(outcome.finished);
}

TEST(UiTestDurationTest, ATestIsTimedFromItsThreadsStartAndNotBefore) {
    struct Lines final : IDebugLogListener {
        std::atomic<int> overruns{0};
        void onLogLine(const String& text, uint32_t) override {
            if (std::string(text.c_str()).find("running for") != std::string::npos) {
                ++overruns;
            }
        }
    } lines;
    setDebugLogListener(&lines);
    TestOutcome outcome;
    ScriptedUiTest test(nullptr, outcome);
    const int64_t nowMs = getTimeTicks() / 1000000;
    struct Case {
        int64_t startMs;
        int overruns;
    };
    // Not started yet (a frame before the thread's first step), started just now, started far past the limit.
    for (const Case c : {Case{0, 0}, Case{nowMs, 0}, Case{nowMs - 3LL * test.durationLimitMs, 1}}) {
        lines.overruns = 0;
        test.setStartMs(c.startMs);
        test.checkDuration();
        EXPECT_EQ(lines.overruns.load(), c.overruns) << c.startMs;
    }
    // The overrun restarts the count: the next check is quiet.
    lines.overruns = 0;
    test.checkDuration();
    EXPECT_EQ(lines.overruns.load(), 0);
    setDebugLogListener(nullptr);
}

// --- the test table and the test screen ---

TEST(UiTestTableTest, TestsRegisteredAboveTheAppJoinTheTableAndReplaceTheirNamesakes) {
    const size_t before = builtInUiTests().size();
    int made = 0;
    const auto factory = [&made](GameInstance&, UiTestDone) -> std::unique_ptr<UiTest> {
        ++made;
        return nullptr;
    };
    registerUiTest({"table-probe", "first", factory, UiTestRun::kOffline});
    registerUiTest({"table-probe", "second", factory, UiTestRun::kServer});
    EXPECT_EQ(builtInUiTests().size(), before + 1);
    ASSERT_NE(findUiTest("table-probe"), nullptr);
    EXPECT_EQ(findUiTest("table-probe")->summary, "second");
    EXPECT_EQ(findUiTest("table-probe")->run, UiTestRun::kServer);
    EXPECT_TRUE(isBuiltInUiTest("account-prompt")); // the app's own stays first
    EXPECT_EQ(builtInUiTests().front().name, "account-prompt");
    EXPECT_FALSE(isBuiltInUiTest("no-such-test"));
    EXPECT_EQ(findUiTest("no-such-test"), nullptr);
}

TEST(UiTestTableTest, TheLogGoesIntoTheOutFolderWhichIsMade) {
    const std::string scratch = ::testing::TempDir() + "ui-test-out-" + std::to_string(::getpid());
    const String out((scratch + "/nested folder").c_str());
    const String path = uiTestLogPath("account-prompt", out);
    EXPECT_EQ(std::string(path.c_str()), scratch + "/nested folder/account-prompt.log");
    struct stat info {};
    EXPECT_EQ(::stat(out.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_TRUE(uiTestLogPath("no-such-test", out).isEmpty());
    // A folder that cannot be made: no file.
    EXPECT_TRUE(uiTestLogPath("account-prompt", String("/proc/no/such/folder")).isEmpty());
    ::rmdir(out.c_str());
    ::rmdir(scratch.c_str());
}

TEST(UiTestScreenTest, TheScreensButtonsCarryTheirNamesAndLabelsAndItsRowsScroll) {
    UiTestScreen screen({{String("first_button"), String("First")}, {String("second_button"), String("Second")}}, 12);
    std::vector<Button*> buttons;
    collectButtonsRecursive(screen, buttons);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0], screen.button(String("first_button")));
    EXPECT_EQ(std::string(buttonLabel(*buttons[0], String(ui_test_screen::kLabelField)).c_str()), "First");
    EXPECT_EQ(std::string(buttonLabel(*buttons[1], String()).c_str()), "Second"); // the default label field
    EXPECT_EQ(screen.presses(String("first_button")), 0);
    EXPECT_EQ(screen.presses(String("missing")), -1);
    buttons[1]->press();
    EXPECT_EQ(screen.lastPressed(), String("second_button"));
    ASSERT_NE(screen.scrollView(), nullptr);
    EXPECT_FLOAT_EQ(screen.scrollView()->getContentHeight(), 12 * ui_test_screen::kRowHeight);
    Stage stage;
    screen.show(stage);
    EXPECT_EQ(screen.getParent(), &stage.root());
    screen.hide();
    EXPECT_EQ(screen.getParent(), nullptr);
}

} // namespace
} // namespace ql
