#pragma once

#include <functional>
#include <map>
#include <memory>

#include "core/String.h"

// The runner of one UI test inside the running game: it owns the test and its log, starts the test thread
// and, once per frame, lets the test advance one step (frameStep, called by the frame loop). When the test
// has set its done byte the next frame step leaves the automation level at 9999 and deletes the runner,
// whose destructor joins the test thread. A runner deleted while its test still runs (the program is
// closing) abandons the test and serves the main queue until the thread has ended, so closing never waits
// on a test that waits for the main thread.
//
// Main thread only, except where said.

namespace ql {

class TestLog;
class UiTest;

struct TestRunnerHooks {
    // Closes the crash reporter once the test has run (the shell's; nothing when empty).
    std::function<void()> closeCrashReporter;
    // On the test thread once the log is finished and written, before the test's onDone (nothing when
    // empty); it must not wait for the main thread.
    std::function<void(const TestLog& log)> logWritten;
};

class TestRunner {
public:
    // Takes the test, makes its log titled with the test's name (written to logFile; empty: no file) and
    // starts the test thread.
    TestRunner(std::unique_ptr<UiTest> test, TestRunnerHooks hooks, const String& logFile = String());
    virtual ~TestRunner();
    TestRunner(const TestRunner&) = delete;
    TestRunner& operator=(const TestRunner&) = delete;

    // One frame of frameMs milliseconds; may delete the runner (see above).
    void frameStep(int frameMs);
    // A developer key: with flag bit 2 set, key 8 lists the screen's buttons, key 15 pauses or resumes the
    // test (toggles active).
    void onKey(int keyCode, int flags);
    void trace(const String& text) const;

    UiTest* test() const { return test_.get(); }
    TestLog* log() const { return log_.get(); }
    bool active() const { return active_; }
    const String& name() const { return name_; }
    // Whether the calling thread is the test thread this runner started (where it must not be deleted).
    bool onTestThread() const;

private:
    friend void testThreadMain(UiTest& test, const TestRunnerHooks& hooks);

    bool active_ = false;
    bool startedThread_ = false;
    std::unique_ptr<TestLog> log_;
    String name_;
    std::unique_ptr<UiTest> test_;
    TestRunnerHooks hooks_;
};

// The body of the test thread around the test's script.
void testThreadMain(UiTest& test, const TestRunnerHooks& hooks);
// One line on the device: model, system, program version, screen size in pixels.
String deviceDescription(int screenWidth, int screenHeight);

// The one runner (null when no test runs). createTestRunner replaces any earlier one. A test that already
// holds a thread is reported and not run (its runner ends at the next frame step with a failed record);
// deleteTestRunner on the runner's own test thread is reported and refused.
TestRunner* createTestRunner(std::unique_ptr<UiTest> test, TestRunnerHooks hooks = {}, const String& logFile = String());
TestRunner* getTestRunner();
void deleteTestRunner();
// A note from anywhere into the running test's log (nothing without one).
void logTestNote(const String& category, const String& text);

// What the end of a test leaves behind: level 1 or more overrides switch 0 to false and sets both skip flags.
void setAutomationLevel(int level);
int getAutomationLevel();
bool skipGameCenterAuth();
bool skipNotificationRegistration();
void setSwitchOverride(int key, bool value);
bool isSwitchOverridden(int key);
bool switchOverrideValue(int key);
// Resets the level, the flags and the overrides to their start values (a new game in the same process).
void resetAutomationState();

// The trace hook of the test steps: no effect, answers its argument.
inline const char* debugMarker(const char* text) {
    return text;
}

} // namespace ql
