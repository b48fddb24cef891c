#pragma once

#include <memory>

#include "app/BuiltInUiTests.h"

namespace ql {
class GameInstance;
class UiTest;
} // namespace ql

// The home screen tapped through by touch at a running home: each of its buttons that opens a popup (found by
// its name in the home's registry) opens a popup of its kind, which is then closed; the group action button
// queues its command for the server.
std::unique_ptr<ql::UiTest> makeHomeShellUiTest(ql::GameInstance& game, ql::UiTestDone onDone);
