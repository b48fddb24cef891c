/*
 * Runs the crash reporter against real temporary folders and reads the files it writes back as
 * plain text. A typical test starts the reporter on its folder, sends it tags, breadcrumbs and
 * messages, then searches the report whose path the capture call returned. The reporter is shared
 * by the whole process, so the guard that owns a folder also closes the reporter when the test
 * leaves its scope. The fatal signal is raised in a forked child, and the parent looks at the dump
 * left behind.
 */
#include "shell/CrashReportBridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LogCapture.h"
#include "app/LoadingState.h"

namespace ql {
namespace {

// A file that cannot be opened gives an empty string, so a search for an expected line then fails
// instead of stopping the run.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Declare this before anything that starts the reporter: its destructor closes the reporter first
// and removes the folder second, so no session is left open on a deleted folder.
struct TempFolder {
    TempFolder() {
        // Must be a writable array, since mkdtemp replaces the six X characters in place.
        char name[] = "/tmp/ql-crash-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempFolder() {
        closeCrashReporter();
        std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string path;
};

TEST(CrashReportBridge, OnlyALocalFolderTakesReports) {
    TempFolder folder;
    for (const char* address : {"", "https://reports.invalid/api", "ftp://x/y"}) {
        EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(startCrashReporter(String(address), String("test"))); }), 1)
            << address;
        EXPECT_FALSE(isCrashReporterRunning()) << address;
    }
    // A file in the way of the folder.
    const std::string file = folder.path + "/plain";
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // reporter is pointed at it.
    std::ofstream(file) << "x";
    test::errorsDuring([&] { EXPECT_FALSE(startCrashReporter(String(file.c_str()), String("test"))); });
    ASSERT_TRUE(startCrashReporter(String(("file://" + folder.path + "/reports/").c_str()), String("test")));
    EXPECT_EQ(crashReportFolder(), folder.path + "/reports");
}

TEST(CrashReportBridge, ACapturedMessageIsAPrivateReportWithTagsAndBreadcrumbs) {
    TempFolder folder;
    // The count runs on across the tests of this process, so only the difference is checked. The
    // three events are the message sent while off, the message after the start and the exception.
    const int before = capturedEventCount();
    EXPECT_EQ(captureMessageEvent(String("while off"), 3), ""); // only counted and kept as a breadcrumb
    ASSERT_TRUE(startCrashReporter(String(folder.path.c_str()), String("staging")));
    setCrashReporterTag(String("build kind"), String("line one\nline two"));
    addCodedBreadcrumb(5);
    // A code without a text of its own is still recorded, under the general word "step".
    addCodedBreadcrumb(99);
    const std::string path = captureMessageEvent(String("the server closed the connection"), 9);
    ASSERT_FALSE(path.empty());
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string text = readFile(path);
    EXPECT_NE(text.find("event level 5\n"), std::string::npos) << text; // clamped
    EXPECT_NE(text.find("message the server closed the connection\n"), std::string::npos) << text;
    EXPECT_NE(text.find("tag environment=staging\n"), std::string::npos) << text;
    EXPECT_NE(text.find("tag build_kind=line one line two\n"), std::string::npos) << text; // one line
    EXPECT_NE(text.find("step: logged in"), std::string::npos) << text;
    EXPECT_NE(text.find("step: step"), std::string::npos) << text;
    EXPECT_NE(text.find("while off"), std::string::npos) << text;
    const std::string exception = captureExceptionWithReason(String("bad state"));
    EXPECT_NE(readFile(exception).find("exception level 5\nmessage bad state\n"), std::string::npos);
    EXPECT_EQ(capturedEventCount(), before + 3);
}

TEST(CrashReportBridge, CheckEventsCarryThePrefixAndTheirLevels) {
    TempFolder folder;
    ASSERT_TRUE(startCrashReporter(String(folder.path.c_str()), String("test")));
    struct Case {
        std::string (*report)(const String&);
        const char* expected;
    };
    // Both calls put "client check: " before the given reason and differ only in the level they
    // write.
    const Case cases[] = {{reportCrashEventA, "event level 1\nmessage client check: no data\n"},
                          {reportCrashEventB, "event level 2\nmessage client check: no data\n"}};
    for (const Case& c : cases) {
        const std::string path = c.report(String("no data"));
        ASSERT_FALSE(path.empty());
        EXPECT_NE(readFile(path).find(c.expected), std::string::npos) << readFile(path);
    }
}

TEST(CrashReportBridge, ClosingEndsTheSessionsTags) {
    {
        // Leaving this block runs the folder's destructor, which closes the first session before
        // the second one starts.
        TempFolder folder;
        ASSERT_TRUE(startCrashReporter(String(folder.path.c_str()), String("first")));
        setCrashReporterTag(String("old tag"), String("old value"));
    }
    TempFolder folder;
    ASSERT_TRUE(startCrashReporter(String(folder.path.c_str()), String("second")));
    const std::string text = readFile(captureMessageEvent(String("m"), 1));
    EXPECT_EQ(text.find("old tag"), std::string::npos) << text;
    EXPECT_NE(text.find("tag environment=second\n"), std::string::npos) << text;
}

TEST(CrashReportBridge, TagsAreCappedAndAnEmptyKeyIsRefused) {
    TempFolder folder;
    ASSERT_TRUE(startCrashReporter(String(folder.path.c_str()), String("t")));
    EXPECT_EQ(test::errorsDuring([] { setCrashReporterTag(String(""), String("v")); }), 1);
    int refused = 0;
    // With room for 10 tags, for example, 13 keys are tried; "environment" already holds one
    // place, so 9 fit and 4 are refused with one error each. The empty key above took no place.
    for (int i = 0; i < kMaxCrashReporterTags + 3; ++i) {
        refused += test::errorsDuring([i] { setCrashReporterTag(String::format("key%d", i), String("v")); });
    }
    EXPECT_EQ(refused, 4); // "environment" holds one of the places
    setCrashReporterTag(String("key0"), String(std::string(500, 'x').c_str())); // replacing is always allowed
    const std::string text = readFile(captureMessageEvent(String("m"), 1));
    // The newline straight after the 200th character shows that the 500 given were cut at exactly
    // 200.
    EXPECT_NE(text.find("tag key0=" + std::string(200, 'x') + "\n"), std::string::npos);
}

TEST(CrashReportBridge, StateBreadcrumbsStoreTheState) {
    LoadingState loading(ConnectionSettings{}, ClientVersion{});
    addStateBreadcrumb(loading, LoadingState::kStopped);
    EXPECT_EQ(loading.state, LoadingState::kStopped);
    EXPECT_STREQ(codedBreadcrumbText(3), "session stopped");
    EXPECT_STREQ(codedBreadcrumbText(12), "connecting");
    EXPECT_STREQ(codedBreadcrumbText(0), codedBreadcrumbText(16));
}

TEST(CrashReportBridge, AFatalSignalLeavesACrashDumpWithTheBreadcrumbs) {
    TempFolder folder;
    // The signal ends the process that raises it, so it is raised in a child and the test process
    // lives on to read the dump.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit, which skips destructors; a normal return would remove
        // the folder the parent still has to read.
        if (!startCrashReporter(String(folder.path.c_str()), String("crashing"))) {
            ::_exit(3);
        }
        addCodedBreadcrumb(9);
        ::raise(SIGABRT);
        ::_exit(4); // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The signal must still end the child after the dump is written. Status 3 (no start) or 4 (the
    // signal was survived) would be a normal exit and fail here.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    // The dump is named after the process that crashed, hence the child's id and not the parent's.
    const std::string dump = readFile(folder.path + "/crash-" + std::to_string(child) + ".txt");
    // Searching backwards from position 0 can only match at the very start, so the signal's name
    // has to be the first line.
    EXPECT_EQ(dump.rfind("crash SIGABRT\n", 0), 0u) << dump;
    EXPECT_NE(dump.find("tag environment=crashing"), std::string::npos) << dump;
    EXPECT_NE(dump.find("step: connection lost"), std::string::npos) << dump;
}

} // namespace
} // namespace ql
