#pragma once

#include <memory>

#include "app/BuiltInUiTests.h"

namespace ql {
class GameInstance;
class UiTest;
} // namespace ql

// The group popups driven at a running home against a server that sends the group's messages: the group
// event popup (kind 50) that a group result of code 114 opens and one of code 113 closes, and the one
// left open closed by its close button; a ranking list that arrives while the season ranking's paged
// popup (opened by a tap on its home button) is open still reaches the ranking panel; and the group data
// that the player left empties the member list and the group's stream.
std::unique_ptr<ql::UiTest> makeGroupUiTest(ql::GameInstance& game, ql::UiTestDone onDone);
