#pragma once

#include <memory>

#include "app/BuiltInUiTests.h"

namespace ql {
class GameInstance;
class UiTest;
} // namespace ql

// The home's card, track, reward and list popups driven by touch at a running home: each is opened by a
// tap on the home button that opens it, its main action is tapped where the home's data allows (a card
// chosen, a tab switched, a step claimed), and it is closed by a tap on its close button or the back key.
std::unique_ptr<ql::UiTest> makeHomePopupsUiTest(ql::GameInstance& game, ql::UiTestDone onDone);
