#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "app/TestRunner.h"

// The client's side of its UI tests: the tests of the client's own screens in the test table beside the
// app's, the outcome of a test as its log ended (printed at the end of the run; exit status 1 at the
// failed level) and the run of a test without a server (client --offline --ui-test NAME).

struct UiTestOutcome {
    std::mutex mutex;
    bool ended = false;
    int level = -1;
    std::string levelName;
    std::string summary;
    std::vector<std::string> failures; // "category: message" of each failed check
    std::string logPath;

    // The hooks of the run: the crash reporter's close and this outcome filled from the written log.
    ql::TestRunnerHooks hooks();
    // "ui test NAME result level N (name)" and one line per failed check.
    void print(const std::string& name, double seconds);
    // 1 when the test ended at the failed level or did not end.
    int exitStatus();
};

// Adds the client's tests to the table (once; again: nothing).
void registerClientUiTests();

// Runs the named test on the null device without a server: frames of dt seconds (1/60 when 0), paced in
// real time, until the test has ended, at most `frames` of them (-1: 60 s of game time). The log goes to outDir
// (empty: the documents folder). Exit status 0 when it passed or warned, 1 when it failed or did not end.
int runOfflineUiTest(const std::string& name, const std::string& outDir, double dt, long frames,
                     const std::string& contentDir);
