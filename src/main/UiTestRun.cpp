/*
 * Defines the touch test of a small test screen, collects a test's result, registers the client's
 * tests and runs one without a server. The offline run draws frames at a steady pace, creates the
 * test after the first frame and goes on until the test runner is gone or the frame bound is
 * reached. Results travel through the runner's hooks into a UiTestOutcome, which is printed at the
 * end and gives the exit status. The outcome must therefore outlive the runner that holds its
 * hooks.
 */
#include "main/UiTestRun.h"

#include "main/GroupUiTest.h"
#include "main/HomePopupsUiTest.h"
#include "main/HomeShellUiTest.h"
#include "screens/panels/BattleResultUiTest.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/BuiltInUiTests.h"
#include "app/FrameDriver.h"
#include "app/GameConfig.h"
#include "app/GameInstance.h"
#include "app/SleepAwareClock.h"
#include "app/TestLog.h"
#include "app/UiTest.h"
#include "app/UiTestScreen.h"
#include "core/Log.h"
#include "render/device/ql3dContext.h"
#include "shell/CrashReportBridge.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"

namespace {

constexpr int kOfflineViewWidth = 1136;
constexpr int kOfflineViewHeight = 640;

// The test screen pressed by touch without a server: a button found by name and one by its label, each
// pressed through hit testing; the usable area's corners; a drag in the screen's scroll view moves it by the
// dragged distance; then the screen goes.
class TestScreenUiTest final : public ql::UiTest {
public:
    TestScreenUiTest(ql::GameInstance& game, ql::UiTestDone onDone)
        : UiTest(ql::String("test-screen")), onDone_(std::move(onDone)) {
        setScreen(game.getStage(), game.touchDispatcher());
        pressMode = 1;
        timeoutMs = 5000;
    }
    ~TestScreenUiTest() override { screen_.reset(); } // on the main thread, where the runner deletes it

    ql::String describe() const override {
        return ql::String("test screen: two buttons pressed by touch (by name, by label), the usable area's "
                          "corners, a drag in its scroll view");
    }

    // The steps build on one another: the screen must be up before a button can be awaited, and it
    // goes only after the corner and drag checks have used it. Work on the screen is handed to the
    // main thread through onMain, and the results come back as return values.
    void run() override {
        using ql::String;
        onMain([this] {
            screen_ = std::make_unique<ql::UiTestScreen>(
                std::vector<ql::UiTestScreen::ButtonFace>{{String("first_button"), String("First")},
                                                          {String("second_button"), String("Second")}},
                12);
            if (stage_ != nullptr) {
                screen_->show(*stage_);
            }
        });
        ql::Button* first = waitForButton(String("first_button"));
        pressButton(first);
        // The count must be exactly 1, so a tap delivered twice fails the check just as a lost one
        // does.
        check(onMain([this] { return screen_->presses(String("first_button")) == 1; }), String("press"),
              String("the first button took the tap"));
        // The criteria say SECOND while the button's face was given as Second, so this step also
        // depends on the lookup bridging the difference in case.
        waitAndPressByLabel(ql::LabelCriteria{String("SECOND"), false, false, String()}, true, true);
        check(onMain([this] { return screen_->presses(String("second_button")) == 1 &&
                                     screen_->lastPressed() == String("second_button"); }),
              String("press"), String("the second button took the tap"));
        checkCorners();
        checkScrollDrag();
        onMain([this] { screen_.reset(); });
        // The button is looked up by name until the lookup returns null, which shows that
        // destroying the screen also took its buttons off the stage.
        pollUntil([this] { return findButtonByName(String("first_button")) == nullptr; },
                  String("the test screen is gone"));
    }

    // Passes the log's summary to the callback, with true for any result level except kFailed.
    // Without a log the callback gets an empty summary and false. An empty callback is allowed:
    // the offline run passes none and reads the result from the hooks.
    void onDone() override {
        if (onDone_) {
            const ql::TestLog* log = testLog();
            onDone_(log != nullptr ? log->summary() : ql::String(),
                    log != nullptr && log->resultLevel() != ql::test_log::kFailed);
        }
    }

private:
    // Compares the touch points at fractions 0,0 and 1,1 with the viewport less its insets.
    // Fraction 0,0 is the lower left corner, and y grows downwards, which is why the bottom inset
    // is subtracted and the top one added. With a view from 0 to 1136 across and a left inset of
    // 20, low.x must lie within one unit of 20.
    void checkCorners() {
        const ql::UiTouch low = touchPointAt(0.0f, 0.0f);
        const ql::UiTouch high = touchPointAt(1.0f, 1.0f);
        const std::vector<float> area = onMain([this] {
            const ql::QuadRect& view = stage_->viewport();
            return std::vector<float>{view.left + stage_->insetLeft(), view.bottom - stage_->insetBottom(),
                                      view.right - stage_->insetRight(), view.top + stage_->insetTop()};
        });
        // Within the usable size's whole units.
        const float unit = contentScale();
        const bool corners = area.size() == 4 && std::fabs(low.x - area[0]) <= unit && std::fabs(low.y - area[1]) <= unit &&
                             std::fabs(high.x - area[2]) <= unit && std::fabs(high.y - area[3]) <= unit;
        check(corners, ql::String("position"),
              ql::String::format("the usable area runs from %.0f,%.0f to %.0f,%.0f pixels", static_cast<double>(low.x),
                                 static_cast<double>(low.y), static_cast<double>(high.x), static_cast<double>(high.y)));
    }

    // Drags by 60 units and expects the visible top to read 60. That compares a position with a
    // distance, so it relies on the view standing at its top beforehand. Touches are in pixels: at
    // a content scale of 2 the finger travels 120 pixels upwards.
    void checkScrollDrag() {
        constexpr float kDragUnits = 60.0f;
        ql::DisplayObject* view = onMain([this]() -> ql::DisplayObject* { return screen_->scrollView(); });
        ql::UiTouch from = touchPointOf(view);
        ql::UiTouch to = from;
        to.y -= kDragUnits * contentScale();
        touchDown(from);
        touchMoveTo(to, 0.0f); // one move: the whole distance at once
        waitFor(50);
        // Read while the finger is still down, so that nothing the scroller does on release can
        // change the measured distance.
        const float top = onMain([this] { return screen_->scrollView()->getScroller().getVisibleTop(); });
        touchUp();
        check(std::fabs(top - kDragUnits) < 0.5f, ql::String("drag"),
              ql::String::format("the scroll view moved %.1f units for a drag of %.0f", static_cast<double>(top),
                                 static_cast<double>(kDragUnits)));
    }

    ql::UiTestDone onDone_;
    // Created and reset on the main thread; null before run() builds it and again after its last
    // steps.
    std::unique_ptr<ql::UiTestScreen> screen_;
};

} // namespace

// The hooks capture this object by pointer, so it must stay in place until the runner is gone. The
// log's contents are copied into strings under the mutex, so print() and exitStatus() don't need
// the log itself.
ql::TestRunnerHooks UiTestOutcome::hooks() {
    ql::TestRunnerHooks hooks;
    hooks.closeCrashReporter = [] { ql::closeCrashReporter(); };
    hooks.logWritten = [this](const ql::TestLog& log) {
        std::lock_guard<std::mutex> guard(mutex);
        ended = true;
        level = log.resultLevel();
        levelName = log.resultName().c_str();
        summary = log.summary().c_str();
        // Cleared first, so a log reported again replaces the earlier failures instead of adding
        // to them.
        failures.clear();
        for (const ql::TestLog::RecordView& record : log.records()) {
            if (record.kind == ql::test_log::kFailed) {
                failures.push_back(std::string(record.key.c_str()) + ": " + record.value.c_str());
            }
        }
    };
    return hooks;
}

void UiTestOutcome::print(const std::string& name, double seconds) {
    std::lock_guard<std::mutex> guard(mutex);
    if (!ended) {
        std::printf("[%7.3f] ui test %s result: none, the test did not end\n", seconds, name.c_str());
    } else {
        std::printf("[%7.3f] ui test %s result level %d (%s)\n", seconds, name.c_str(), level, levelName.c_str());
        for (const std::string& failure : failures) {
            std::printf("[%7.3f] ui test %s failed check: %s\n", seconds, name.c_str(), failure.c_str());
        }
    }
    std::fflush(stdout);
}

// Gives 1 when no log was ever reported or the level is kFailed, and 0 for any other level. Like
// print(), it takes the mutex itself, which is not recursive, so neither may be called with the
// lock held.
int UiTestOutcome::exitStatus() {
    std::lock_guard<std::mutex> guard(mutex);
    return !ended || level == ql::test_log::kFailed ? 1 : 0;
}

// Later calls return at once, so each name is registered from here a single time. Only test-screen
// is marked kOffline; the others are marked kServer.
void registerClientUiTests() {
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    ql::registerUiTest({"test-screen",
                        "presses the buttons of a test screen by touch and drags its scroll view (with --offline)",
                        [](ql::GameInstance& game, ql::UiTestDone onDone) -> std::unique_ptr<ql::UiTest> {
                            return std::make_unique<TestScreenUiTest>(game, std::move(onDone));
                        },
                        ql::UiTestRun::kOffline});
    ql::registerUiTest({"home-shell",
                        "taps through the home screen: its popup buttons open their popups, which close again, and "
                        "the group action button queues its command (with --server)",
                        &makeHomeShellUiTest, ql::UiTestRun::kServer});
    ql::registerUiTest({"home-popups",
                        "drives the home's card pickers, track, timed reward and entry list popups by touch: each "
                        "opened by its home button, its main action tapped, then closed (with --server)",
                        &makeHomePopupsUiTest, ql::UiTestRun::kServer});
    ql::registerUiTest({"group",
                        "drives the group popups at the home against a server sending the group's messages: the group "
                        "event popup opened and closed by its results and its close button, a ranking list under an "
                        "open paged popup, and leaving the group (with --server)",
                        &makeGroupUiTest, ql::UiTestRun::kServer});
    ql::registerUiTest({"battle-result",
                        "taps through the battle result popup by touch once a battle ends: the running stage sped up, "
                        "then the continue button stage by stage until the battle is left (with --server and "
                        "--local-battle)",
                        [](ql::GameInstance& game, ql::UiTestDone onDone) -> std::unique_ptr<ql::UiTest> {
                            // Wrapped in a lambda because this constructor takes the stage and the
                            // touch dispatcher instead of the game instance.
                            return std::make_unique<ql::BattleResultUiTest>(game.getStage(), game.touchDispatcher(),
                                                                            std::move(onDone));
                        },
                        ql::UiTestRun::kServer});
}

int runOfflineUiTest(const std::string& name, const std::string& outDir, double dt, long frames,
                     const std::string& contentDir) {
    (void)contentDir;
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const float step = dt > 0.0 ? static_cast<float>(dt) : 1.0f / 60.0f;
    // A negative frame count means 60 seconds of game time: a step of 0.25 gives 240 frames. A
    // count of 0 skips the loop, so no test is created and the exit status is 1.
    const long limit = frames >= 0 ? frames : static_cast<long>(60.0f / step);
    ql::SleepAwareClock::start();
    ql::GameConfig config;
    ql::GameInstance* game = ql::GameInstance::getInstance();
    ql::SurfaceConfig surface;
    game->defaultSettings(surface);
    // Set after defaultSettings() has filled the surface, so the defaults can't replace the
    // choice.
    surface.allowedGraphicsApi = ql::GraphicsApi::kNull;
    std::shared_ptr<ql::ql3dContext> device = ql::selectRenderDevice(surface);
    if (!device) {
        std::fprintf(stderr, "client: no render device\n");
        return 1;
    }
    device->loadShaderLibraries();
    game->onResize(kOfflineViewWidth, kOfflineViewHeight);
    // Declared outside the block because it is read after the driver has gone, and because the
    // runner's hooks point to it.
    UiTestOutcome outcome;
    long frame = 0;
    {
        ql::FrameDriver driver(device, game, &config, kOfflineViewWidth, kOfflineViewHeight);
        bool started = false;
        // Paced in real time: the test's steps wait on the clock as well as on frames.
        auto next = std::chrono::steady_clock::now();
        const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(static_cast<double>(step)));
        for (; frame < limit; ++frame) {
            driver.drawFrame(step);
            // The deadline advances by a fixed interval rather than from the current time, so a
            // slow frame is made up by shorter sleeps. With a 50 ms step, a frame that took 60 ms
            // leaves the next one 40 ms.
            next += interval;
            std::this_thread::sleep_until(next);
            if (!started) {
                // After the first frame: the main queue is registered and the game has started.
                started = true;
                // A name that yields no test leaves the loop with the outcome not ended, so the
                // run still reaches the teardown below and returns 1.
                std::unique_ptr<ql::UiTest> test = ql::makeBuiltInUiTest(name, *game, nullptr);
                if (test == nullptr) {
                    std::fprintf(stderr, "client: no ui test %s\n", name.c_str());
                    break;
                }
                outcome.logPath = ql::uiTestLogPath(name, ql::String(outDir.c_str())).c_str();
                ql::createTestRunner(std::move(test), outcome.hooks(), ql::String(outcome.logPath.c_str()));
                std::printf("[%7.3f] ui test %s started offline (log %s)\n", seconds(), name.c_str(),
                            outcome.logPath.empty() ? "not written: no folder" : outcome.logPath.c_str());
                std::fflush(stdout);
            } else if (ql::getTestRunner() == nullptr) {
                // The runner's absence is the sign that the test is over. Leaving here skips the
                // loop's increment, so the frame just drawn isn't counted: a break on the tenth
                // pass reports 9.
                break;
            }
        }
        if (ql::getTestRunner() != nullptr) {
            ql::deleteTestRunner(); // the frame bound came first: abandoned, its log written
            std::printf("[%7.3f] ui test %s abandoned after %ld frames\n", seconds(), name.c_str(), frame);
        }
    }
    std::printf("[%7.3f] ui test %s ended after %ld frames (%.3f s of game time): %s\n", seconds(), name.c_str(), frame,
                static_cast<double>(step) * static_cast<double>(frame), outcome.summary.c_str());
    outcome.print(name, seconds());
    // The driver was destroyed at the end of the block above, so the game instance and then the
    // device go after the object that was using both.
    ql::GameInstance::releaseInstance();
    device->shutdown();
    ql::setCurrentDevice(nullptr);
    return outcome.exitStatus();
}
