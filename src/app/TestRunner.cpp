#include "app/TestRunner.h"

#include "port/social/GameCenter.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/DeviceReport.h"
#include "app/TestLog.h"
#include "app/UiTest.h"
#include "core/BuildInfo.h"
#include "core/Log.h"
#include "core/Task.h"
#include "core/Time.h"

namespace ql {

namespace {

constexpr const char kTestRunnerThreadFailed[] = "ui test: the test thread could not be started";
constexpr const char kTestRunnerSecondThread[] = "ui test: the test already has a thread; it is not run";
constexpr const char kTestRunnerDeletedOnTestThread[] =
    "ui test: the runner was deleted on its own test thread; the test and its log are left as they are";

struct TestRunnerSwitch {
    bool overridden = false;
    bool value = false;
};

struct TestRunnerGlobals {
    std::mutex mutex;
    TestRunner* runner = nullptr;
    int automationLevel = 0;
    bool skipGameCenterAuth = false;
    bool skipNotificationRegistration = false;
    std::map<int, TestRunnerSwitch> switchOverrides{{0, {false, true}}, {1, {false, true}}};
};

TestRunnerGlobals& testRunnerGlobals() {
    static TestRunnerGlobals globals;
    return globals;
}

// The test whose thread this is (null on every other thread).
thread_local const UiTest* currentThreadTest = nullptr;

int64_t testRunnerNowMs() {
    return getTimeTicks() / 1000000;
}

} // namespace

String deviceDescription(int screenWidth, int screenHeight) {
    return String::format("%s, %s, client %s, %dx%d%s", cachedDeviceModel().c_str(),
                          deviceQueryProvider().systemVersion().c_str(), buildInfo().version, screenWidth, screenHeight, "");
}

void testThreadMain(UiTest& test, const TestRunnerHooks& hooks) {
    currentThreadTest = &test;
    test.setStartMs(testRunnerNowMs());
    pthread_setname_np(pthread_self(), std::string(test.testName().c_str()).substr(0, 15).c_str());
    test.setTestState(1);
    if (TestLog* log = test.testLog()) {
        log->addPair(String(test_log::kDescriptionKey), test.describe());
        log->addPair(String(test_log::kDeviceKey), test.deviceLine());
    }
    test.run();
    if (hooks.closeCrashReporter) {
        hooks.closeCrashReporter();
    }
    // The frame loop gets at least 100 ms more before the log is written.
    test.waitFor(100, 0);
    test.setTestState(2);
    if (TestLog* log = test.testLog()) {
        log->setFinished();
        log->writeFile();
        if (hooks.logWritten) {
            hooks.logWritten(*log);
        }
    }
    test.setDone();
    if (test.quitWhenDone()) {
        test.onDone();
    }
}

TestRunner::TestRunner(std::unique_ptr<UiTest> test, TestRunnerHooks hooks, const String& logFile)
    : test_(std::move(test)), hooks_(std::move(hooks)) {
    name_ = String();
    log_ = std::make_unique<TestLog>(test_->testName());
    log_->setFilePath(logFile);
    test_->setTestLog(log_.get());
    if (test_->thread().joinable()) {
        // Somebody else's thread: the test is not run, and counts as done with a failed record so the next
        // frame step removes the runner. That thread stays the test's own (its destructor lets it go).
        reportError(kTestRunnerSecondThread, false);
        log_->add(String("runner"), test_log::kFailed, String(kTestRunnerSecondThread), -1);
        log_->setFinished();
        log_->writeFile();
        if (hooks_.logWritten) {
            hooks_.logWritten(*log_);
        }
        test_->setTestState(2);
        test_->setDone();
        return;
    }
    startedThread_ = true; // before the thread can read it
    try {
        // The thread holds its own copy of the hooks: it needs nothing of the runner.
        test_->thread() = std::thread([test = test_.get(), hooks = hooks_] { testThreadMain(*test, hooks); });
    } catch (const std::system_error&) {
        startedThread_ = false;
        // No thread: the test counts as done, so the next frame step removes the runner.
        reportError(kTestRunnerThreadFailed, false);
        test_->setTestState(2);
        test_->setDone();
    }
}

TestRunner::~TestRunner() {
    if (onTestThread()) {
        // Joining would wait for this very thread: refused. The test and its log stay alive (leaked), as
        // the thread still runs on them; the thread goes on to its end by itself.
        reportError(kTestRunnerDeletedOnTestThread, false);
        test_->thread().detach();
        (void)test_.release();
        (void)log_.release();
        return;
    }
    if (startedThread_ && test_ && test_->thread().joinable()) {
        if (!test_->done()) {
            // Still running: let it run out without the frame loop, serving its main-thread calls meanwhile.
            test_->abandon();
            while (!test_->done()) {
                if (MainTaskQueue* queue = mainTaskQueue()) {
                    queue->processTasks();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        test_->thread().join();
    }
    // The thread is gone before the test and the log it writes to.
    test_.reset();
    log_.reset();
}

bool TestRunner::onTestThread() const {
    return startedThread_ && test_ != nullptr && currentThreadTest == test_.get();
}

void TestRunner::frameStep(int frameMs) {
    if (!test_ || active_) {
        return;
    }
    test_->frameStep(frameMs);
    test_->checkDuration();
    if (test_->done()) {
        setAutomationLevel(9999);
        deleteTestRunner(); // this runner is gone now
    }
}

void TestRunner::onKey(int keyCode, int flags) {
    if ((flags & 2) == 0) {
        return;
    }
    if (keyCode == 8) {
        if (test_) {
            test_->dumpButtons();
        }
    } else if (keyCode == 15) {
        trace(String(active_ ? "resumed" : "paused"));
        active_ = !active_;
    }
}

void TestRunner::trace(const String& text) const {
    debugLog(String::format("test runner %s: %s", name_.c_str(), text.c_str()));
}

TestRunner* createTestRunner(std::unique_ptr<UiTest> test, TestRunnerHooks hooks, const String& logFile) {
    deleteTestRunner();
    auto* runner = new TestRunner(std::move(test), std::move(hooks), logFile);
    std::lock_guard<std::mutex> guard(testRunnerGlobals().mutex);
    testRunnerGlobals().runner = runner;
    return runner;
}

TestRunner* getTestRunner() {
    std::lock_guard<std::mutex> guard(testRunnerGlobals().mutex);
    return testRunnerGlobals().runner;
}

void deleteTestRunner() {
    TestRunner* runner = nullptr;
    {
        std::lock_guard<std::mutex> guard(testRunnerGlobals().mutex);
        runner = testRunnerGlobals().runner;
        if (runner != nullptr && runner->onTestThread()) {
            // The runner joins its test thread: deleting it there is refused, and the runner stays.
            reportError(kTestRunnerDeletedOnTestThread, false);
            return;
        }
        testRunnerGlobals().runner = nullptr;
    }
    delete runner;
}

void logTestNote(const String& category, const String& text) {
    // Held while the note is added: the runner cannot be deleted meanwhile (deleting takes the same lock).
    std::lock_guard<std::mutex> guard(testRunnerGlobals().mutex);
    TestRunner* runner = testRunnerGlobals().runner;
    if (runner == nullptr || runner->test() == nullptr) {
        return;
    }
    runner->test()->logNote(category, text);
}

void setAutomationLevel(int level) {
    debugLog(String::format("automation level %d", level));
    TestRunnerGlobals& g = testRunnerGlobals();
    std::lock_guard<std::mutex> guard(g.mutex);
    g.automationLevel = level;
    if (level >= 1) {
        debugLog("automation: switch 0 overridden to off");
        g.switchOverrides[0] = {true, false};
        debugLog("automation: game-player sign-in skipped");
        g.skipGameCenterAuth = true;
        setGameCenterSwitch(true);
        debugLog("automation: notification registration skipped");
        g.skipNotificationRegistration = true;
    }
}

int getAutomationLevel() {
    std::lock_guard<std::mutex> guard(testRunnerGlobals().mutex);
    return testRunnerGlobals().automationLevel;
}

bool skipGameCenterAuth() {
    std::lock_guard<std::mutex> guard(testRunnerGlobals().mutex);
    return testRunnerGlobals().skipGameCenterAuth;
}

bool skipNotificationRegistration() {
    std::lock_guard<std::mutex> guard(testRunnerGlobals().mutex);
    return testRunnerGlobals().skipNotificationRegistration;
}

void setSwitchOverride(int key, bool value) {
    std::lock_guard<std::mutex> guard(testRunnerGlobals().mutex);
    testRunnerGlobals().switchOverrides[key] = {true, value};
}

bool isSwitchOverridden(int key) {
    std::lock_guard<std::mutex> guard(testRunnerGlobals().mutex);
    return testRunnerGlobals().switchOverrides[key].overridden;
}

bool switchOverrideValue(int key) {
    std::lock_guard<std::mutex> guard(testRunnerGlobals().mutex);
    return testRunnerGlobals().switchOverrides[key].value;
}

void resetAutomationState() {
    TestRunnerGlobals& g = testRunnerGlobals();
    std::lock_guard<std::mutex> guard(g.mutex);
    g.automationLevel = 0;
    g.skipGameCenterAuth = false;
    setGameCenterSwitch(false);
    g.skipNotificationRegistration = false;
    g.switchOverrides = {{0, {false, true}}, {1, {false, true}}};
}

} // namespace ql
