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

struct BuiltInUiTest {
    const char* name;
    const char* summary;
};

// The tests by name, in the order the help lists them.
const std::vector<BuiltInUiTest>& builtInUiTests();
bool isBuiltInUiTest(const std::string& name);
// The test of that name acting on the game's stage and touches; `onDone` gets the log's result line and
// whether the test passed (no check failed; warnings do not fail it) on the test thread when the test has
// ended (it must not wait for the main thread). Null for an unknown name.
using UiTestDone = std::function<void(const String& summary, bool passed)>;
std::unique_ptr<UiTest> makeBuiltInUiTest(const std::string& name, GameInstance& game, UiTestDone onDone);
// The file the log of the test goes to: <XDG data folder>/<program>/ui-tests/<name>.log (the folder is
// made); empty when there is no data folder.
String uiTestLogPath(const std::string& name);

} // namespace ql
