/*
 * Checks the effects of a log call: counters, breadcrumb, listener line, error hook and printed
 * text. The fixture puts recorders into the process-wide slots before each of its tests and takes
 * them out afterwards, since state left behind would leak into the next test. The recorders also
 * note how far the other effects had got when they were called, so the order can be checked after
 * the call returns. The last tests cover formatting into a bounded buffer, output to standard
 * error, lines held per thread and passed on later, and the guarded call of a possibly empty
 * callable.
 */
#include "core/Log.h"
#include "core/CheckedCall.h"
#include "core/HeldLog.h"
#include "core/LogVerbosity.h"

#include "core/String.h"
#include "port/crashreport/RecordingCrashReporter.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ql {
namespace {

struct LoggedLine {
    std::string text;
    uint32_t colour;
    size_t breadcrumbsAtCall; // breadcrumbs already left when the listener was called
};

class RecordingListener : public IDebugLogListener {
public:
    explicit RecordingListener(const RecordingCrashReporter& reporter) : reporter_(reporter) {}
    // Copies the text by pointer and length, so it outlives the call and keeps embedded null
    // bytes. The breadcrumb count must be read here, during the call; read later, it could not
    // show which effect came first.
    void onLogLine(const String& text, uint32_t argbColour) override {
        lines.push_back({std::string(text.c_str(), static_cast<size_t>(text.length())), argbColour, reporter_.size()});
    }
    std::vector<LoggedLine> lines;

private:
    const RecordingCrashReporter& reporter_;
};

struct HookCall {
    std::string text;
    size_t listenerLinesAtCall;
};
// Kept outside the fixture because the hook is a plain function without a context argument. SetUp
// empties it for each test.
std::vector<HookCall> hookCalls;
const RecordingListener* hookSeesListener = nullptr;

// Builds a std::string from the text, so it needs a non-null pointer; the test that reports a null
// text removes this hook first.
void recordingHook(const char* text) {
    hookCalls.push_back({text, hookSeesListener != nullptr ? hookSeesListener->lines.size() : 0});
}

// Installs a recording listener, crash reporter and error hook; swallows standard output so that the
// error lines and backtraces of these tests do not fill the test log.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetLogCounters();
        hookCalls.clear();
        hookSeesListener = &listener;
        setCrashReporter(&reporter);
        setDebugLogListener(&listener);
        setErrorHook(&recordingHook);
        ::testing::internal::CaptureStdout();
    }
    void TearDown() override {
        // Ends the capture if the test has not read the output itself. GoogleTest allows one
        // standard output capture at a time, so one left open would make the next SetUp fail.
        stdoutText();
        // The slots hold plain addresses, so they are emptied before the fixture's members are
        // destroyed.
        setErrorHook(nullptr);
        setDebugLogListener(nullptr);
        setCrashReporter(nullptr);
        hookSeesListener = nullptr;
        resetLogCounters();
    }
    // What was printed since SetUp (only once per test).
    const std::string& stdoutText() {
        // Reading the captured text also ends the capture, so the first result is kept and
        // returned again, for example when TearDown calls after the test did. Anything printed
        // after the first read is missing from it.
        if (!captured_) {
            printed_ = ::testing::internal::GetCapturedStdout();
            captured_ = true;
        }
        return printed_;
    }

    // Declared before the listener, which keeps a reference to it: members are built in this order
    // and destroyed in reverse.
    RecordingCrashReporter reporter;
    RecordingListener listener{reporter};

private:
    bool captured_ = false;
    std::string printed_;
};

TEST_F(LogTest, ReportErrorCountsLeavesBreadcrumbNotifiesAndCallsHookInOrder) {
    struct Case {
        const char* text;
        bool callHook;
    };
    // Both hook settings are tried with an empty text as well, which must be treated like any
    // other error. Nothing is cleared between cases, so totals grow: after the third case there
    // are 3 errors, 3 breadcrumbs and 3 listener lines, but still 2 hook calls.
    const Case cases[] = {{"disk full", true}, {"", true}, {"quiet failure", false}, {"", false}};
    int expectedHooks = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        reportError(c.text, c.callHook);
        EXPECT_EQ(getErrorCount(), static_cast<int>(i) + 1);

        ASSERT_EQ(reporter.size(), i + 1);
        Breadcrumb crumb = reporter.getBreadcrumbs().back();
        EXPECT_EQ(crumb.level, 4);
        EXPECT_EQ(crumb.message, c.text);
        EXPECT_FALSE(crumb.category.empty());

        ASSERT_EQ(listener.lines.size(), i + 1);
        EXPECT_EQ(listener.lines.back().text, c.text);
        EXPECT_EQ(listener.lines.back().colour, 0xFFFF0000u);
        EXPECT_EQ(listener.lines.back().breadcrumbsAtCall, i + 1); // breadcrumb first

        if (c.callHook) {
            ++expectedHooks;
            ASSERT_EQ(hookCalls.size(), static_cast<size_t>(expectedHooks));
            EXPECT_EQ(hookCalls.back().text, c.text);
            EXPECT_EQ(hookCalls.back().listenerLinesAtCall, i + 1); // hook last
        }
        // Checked outside the condition so that a case with callHook false also proves that the
        // hook stayed silent.
        EXPECT_EQ(hookCalls.size(), static_cast<size_t>(expectedHooks));
    }
    EXPECT_EQ(getDebugLogCount(), 0);
}

TEST_F(LogTest, ReportErrorOfStringAsksForTheHook) {
    reportError(String("from a String"));
    ASSERT_EQ(hookCalls.size(), 1u);
    EXPECT_EQ(hookCalls[0].text, "from a String");
}

TEST_F(LogTest, ReportErrorWithoutHookOrListenerOnlyCountsAndPrints) {
    setErrorHook(nullptr);
    setDebugLogListener(nullptr);
    reportError("no one listens", true);
    // A null text is accepted and still counts and leaves a breadcrumb, which brings both totals
    // to 2.
    reportError(nullptr, true);
    EXPECT_EQ(getErrorCount(), 2);
    EXPECT_EQ(reporter.size(), 2u);
    EXPECT_TRUE(listener.lines.empty());
    EXPECT_TRUE(hookCalls.empty());
}

TEST_F(LogTest, ReportErrorPrintsTheLineThenABacktrace) {
    reportError("visible failure", false);
    const std::string& out = stdoutText();
    size_t line = out.find("visible failure\n");
    ASSERT_NE(line, std::string::npos);
    // backtrace_symbols_fd writes one "[0x...]" frame per line after the message.
    EXPECT_NE(out.find("[0x", line), std::string::npos);
}

TEST_F(LogTest, DebugAndWarningLinesAreYellowAndLeaveNoErrorTrace) {
    struct Case {
        void (*log)(const char*);
        int (*count)();
    };
    const Case cases[] = {{[](const char* t) { debugLog(t); }, &getDebugLogCount},
                          {&warningLog, &getWarningCount}};
    for (const Case& c : cases) {
        // Each kind of line starts from zero, otherwise the second pass would find 4 listener
        // lines instead of 2. The reporter and hook records are not cleared, so the checks after
        // the loop cover both kinds.
        resetLogCounters();
        listener.lines.clear();
        c.log("note");
        c.log("");
        EXPECT_EQ(c.count(), 2);
        ASSERT_EQ(listener.lines.size(), 2u);
        EXPECT_EQ(listener.lines[0].text, "note");
        EXPECT_EQ(listener.lines[1].text, "");
        EXPECT_EQ(listener.lines[0].colour, 0xFFFFFF00u);
        EXPECT_EQ(getErrorCount(), 0);
    }
    EXPECT_EQ(reporter.size(), 0u);
    EXPECT_TRUE(hookCalls.empty());
    const std::string& out = stdoutText();
    EXPECT_NE(out.find("note\n"), std::string::npos);
    EXPECT_EQ(out.find("[0x"), std::string::npos); // no backtrace
}

TEST_F(LogTest, DebugLogOfStringPassesItsText) {
    debugLog(String("a longer debug text"));
    ASSERT_EQ(listener.lines.size(), 1u);
    EXPECT_EQ(listener.lines[0].text, "a longer debug text");
    EXPECT_EQ(stdoutText().find("a longer debug text\n") != std::string::npos, true);
}

TEST_F(LogTest, QuietDebugLinesAreCountedAndHeardButNotPrinted) {
    struct Case {
        bool printed;
        const char* text;
    };
    const Case cases[] = {{false, "quiet line"}, {true, "loud line"}};
    for (const Case& c : cases) {
        setDebugLinesPrinted(c.printed);
        EXPECT_EQ(debugLinesPrinted(), c.printed);
        debugLog(c.text);
    }
    // Turned off again to show that the switch governs debug lines only: the warning and the error
    // below must still be printed.
    setDebugLinesPrinted(false);
    warningLog("a warning still shows");
    reportError("an error still shows", false);
    // The switch outlives the test and TearDown does not restore it, so it is set back before the
    // first ASSERT, which could leave the function early.
    setDebugLinesPrinted(true);
    EXPECT_EQ(getDebugLogCount(), 2);
    ASSERT_GE(listener.lines.size(), 2u);
    EXPECT_EQ(listener.lines[0].text, "quiet line");
    EXPECT_EQ(listener.lines[1].text, "loud line");
    const std::string& out = stdoutText();
    EXPECT_EQ(out.find("quiet line"), std::string::npos);
    EXPECT_NE(out.find("loud line\n"), std::string::npos);
    EXPECT_NE(out.find("a warning still shows\n"), std::string::npos);
    EXPECT_NE(out.find("an error still shows\n"), std::string::npos);
}

TEST_F(LogTest, ResetClearsEveryCounter) {
    for (int i = 0; i < 3; ++i) {
        reportError("e", false);
    }
    debugLog("d");
    warningLog("w");
    // Shows that there was something to clear; the zero checks below would otherwise prove little.
    EXPECT_EQ(getErrorCount(), 3);
    resetLogCounters();
    EXPECT_EQ(getErrorCount(), 0);
    EXPECT_EQ(getDebugLogCount(), 0);
    EXPECT_EQ(getWarningCount(), 0);
}

TEST_F(LogTest, CountersAreExactUnderConcurrentLogging) {
    setDebugLogListener(nullptr); // the recording listener is not thread-safe
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                debugLog("tick");
                warningLog("tock");
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // 4 threads with 500 rounds each make 2000; an increment that is not atomic could lose updates
    // and end lower.
    EXPECT_EQ(getDebugLogCount(), 2000);
    EXPECT_EQ(getWarningCount(), 2000);
}

TEST_F(LogTest, ListenerCanBeReadBackAndRemoved) {
    EXPECT_EQ(getDebugLogListener(), &listener);
    setDebugLogListener(nullptr);
    EXPECT_EQ(getDebugLogListener(), nullptr);
    debugLog("unheard");
    EXPECT_TRUE(listener.lines.empty());
    EXPECT_EQ(getDebugLogCount(), 1);
}

// The attribute lets the compiler check the arguments from the fourth on against the format in the
// third.
int formatVia(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int formatVia(char* buffer, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Wraps the variadic arguments in the va_list that formatToBuffer takes; va_end must follow
    // before returning.
    int n = formatToBuffer(buffer, size, format, arguments);
    va_end(arguments);
    return n;
}

TEST(FormatToBufferTest, CutsAndAlwaysTerminates) {
    struct Case {
        size_t size;
        const char* text;
        int expected;
        const char* expectedText;
    };
    // The size includes the terminator, so 8 bytes hold 7 characters. For the 20-letter text the
    // result is 7, the characters stored, not the 20 that vsnprintf would return. Size 1 has room
    // for the terminator alone.
    const Case cases[] = {
        {8, "abcdefghijklmnopqrst", 7, "abcdefg"},
        {8, "abc", 3, "abc"},
        {8, "abcdefg", 7, "abcdefg"},
        {8, "abcdefgh", 7, "abcdefg"},
        {1, "abc", 0, ""},
        {8, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[16];
        // The filler makes a stray write visible. The array must stay longer than the largest size
        // in the table, because buffer[c.size] is read below.
        std::fill(std::begin(buffer), std::end(buffer), 'Z');
        EXPECT_EQ(formatVia(buffer, c.size, "%s", c.text), c.expected);
        EXPECT_STREQ(buffer, c.expectedText);
        EXPECT_EQ(buffer[c.size], 'Z'); // nothing written past the buffer
    }
}

TEST(FormatToBufferTest, SizeZeroWritesNothing) {
    char buffer[4] = {'Z', 'Z', 'Z', 'Z'};
    // With no room even for a terminator, the buffer must stay untouched and the result is 0.
    EXPECT_EQ(formatVia(buffer, 0, "%d", 12345), 0);
    EXPECT_EQ(buffer[0], 'Z');
}

TEST(PrintToStderrTest, WritesTheFormattedTextCutTo511Bytes) {
    // The captures below would be empty if this output were switched off.
    EXPECT_TRUE(isStderrOutputEnabled());
    const std::string longText(600, 'x');
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {{longText, longText.substr(0, 511)}, {"short 42", "short 42"}, {"", ""}};
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        printToStderr("%s", c.text.c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
    }
    ::testing::internal::CaptureStderr();
    printToStderr("%d-%s\n", 7, "seven");
    writeToStderr("plain");
    // The one line feed comes from the format string; neither function adds its own.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "7-seven\nplain");
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Lines held on two threads go out, counted, heard, printed and hooked, only when passed on, in the
// order chosen by whoever passes them on; a held action runs in its place; an inner hold passed on inside
// an outer one joins it.
TEST_F(LogTest, HeldLinesGoOutWhenPassedOnInTheirOrder) {
    HeldLogLines first;
    HeldLogLines second;
    std::vector<std::string> actions;
    std::thread a([&] {
        LogHold hold(first);
        reportError("first error", true);
        // The action refers to a local of the test and runs only at passOn, so that local must
        // live until then.
        holdLogAction([&actions] { actions.push_back("first action"); });
        debugLog("first debug");
    });
    std::thread b([&] {
        LogHold hold(second);
        warningLog("second warning");
        {
            // Declared outside the inner block so that innerHold has ended when passOn runs and
            // the thread's hold is `second` again.
            HeldLogLines inner;
            {
                LogHold innerHold(inner);
                reportError("second error", false);
            }
            inner.passOn(); // inside `second`'s hold: joins it
            EXPECT_TRUE(inner.empty());
        }
    });
    a.join();
    b.join();
    // Holding delays the counting too, not just the output.
    EXPECT_EQ(getErrorCount(), 0);
    EXPECT_EQ(getDebugLogCount(), 0);
    EXPECT_EQ(getWarningCount(), 0);
    EXPECT_TRUE(listener.lines.empty());
    EXPECT_TRUE(hookCalls.empty());
    EXPECT_TRUE(actions.empty());
    EXPECT_FALSE(holdLogAction([] {})); // no hold on this thread

    // The order is chosen against the names, so the result cannot come from the order in which the
    // threads started. Both calls run on the main thread after the joins, so the unlocked
    // recorders are used by one thread only.
    second.passOn();
    first.passOn();
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
    std::vector<std::string> heard;
    for (const LoggedLine& line : listener.lines) {
        heard.push_back(line.text);
    }
    // "second error" comes after "second warning" because the inner lines were appended to
    // `second` at the point where they were passed on.
    EXPECT_EQ(heard, (std::vector<std::string>{"second warning", "second error", "first error", "first debug"}));
    EXPECT_EQ(actions, std::vector<std::string>{"first action"});
    EXPECT_EQ(getErrorCount(), 2);
    EXPECT_EQ(getDebugLogCount(), 1);
    EXPECT_EQ(getWarningCount(), 1);
    EXPECT_EQ(reporter.size(), 2u);
    // The hook flag is kept with each held line: "second error" was reported with false and does
    // not reach the hook.
    ASSERT_EQ(hookCalls.size(), 1u);
    EXPECT_EQ(hookCalls[0].text, "first error");
    // Each error is printed with the call stack taken where it was reported.
    const std::string& out = stdoutText();
    const size_t line = out.find("first error\n");
    ASSERT_NE(line, std::string::npos);
    EXPECT_NE(out.find("[0x", line), std::string::npos);
    EXPECT_LT(out.find("second error\n"), line);
}

// An empty callable is reported through the error hook and not called; a set one runs with its arguments.
TEST_F(LogTest, CallOrReportReportsAnEmptyCallableInsteadOfThrowing) {
    // Calling an empty std::function directly would throw std::bad_function_call.
    std::function<void(int)> empty;
    EXPECT_FALSE(callOrReport(empty, "the list's refresh", 3));
    ASSERT_EQ(hookCalls.size(), 1u);
    EXPECT_NE(hookCalls[0].text.find("the list's refresh"), std::string::npos) << hookCalls[0].text;
    EXPECT_EQ(getErrorCount(), 1);
    int seen = 0;
    std::function<void(int)> set = [&seen](int value) { seen = value; };
    EXPECT_TRUE(callOrReport(set, "the list's refresh", 7));
    EXPECT_EQ(seen, 7);
    // Still the one call from the empty callable: a successful call reports nothing.
    EXPECT_EQ(hookCalls.size(), 1u);
}

} // namespace
} // namespace ql
