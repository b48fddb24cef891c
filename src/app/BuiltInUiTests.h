#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/String.h"

// The UI tests the client can run on itself (client --ui-test NAME): each presses real buttons of the
// running client through synthetic touches and records its checks in the test log.

namespace ql {

class GameInstance;
class UiTest;

// The test of that name acting on the game's stage and touches; `onDone` gets the log's result line and
// whether the test passed (no check failed; warnings do not fail it) on the test thread when the test has
// ended (it must not wait for the main thread).
using UiTestDone = std::function<void(const String& summary, bool passed)>;
using UiTestFactory = std::function<std::unique_ptr<UiTest>(GameInstance& game, UiTestDone onDone)>;

// Where a test runs: against a game server (client --server), or on a screen of its own without one
// (client --offline).
enum class UiTestRun { kServer, kOffline };

struct BuiltInUiTest {
    std::string name; // with hyphens: account-prompt, home-shell, ...
    std::string summary;
    UiTestFactory factory;
    UiTestRun run = UiTestRun::kServer;
};

// The tests by name, in the order the help lists them: the app's own first, then those registered.
const std::vector<BuiltInUiTest>& builtInUiTests();
// Adds a test of the layers above the app (the client's screens) to the table; a test of a name already
// there replaces it. Main thread, before a test starts.
void registerUiTest(BuiltInUiTest test);
const BuiltInUiTest* findUiTest(const std::string& name);
bool isBuiltInUiTest(const std::string& name);
// Null for an unknown name.
std::unique_ptr<UiTest> makeBuiltInUiTest(const std::string& name, GameInstance& game, UiTestDone onDone);
// The file the log of the test goes to: <outDir>/<name>.log, or without outDir
// <XDG data folder>/<program>/documents/ui-tests/<name>.log (the folder is made either way); empty for an
// unknown name, when there is no data folder or when the folder cannot be made.
String uiTestLogPath(const std::string& name, const String& outDir = String());

} // namespace ql
