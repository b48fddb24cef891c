#pragma once

#include <memory>

#include "app/BuiltInUiTests.h"
#include "app/UiTest.h"

// The battle result popup (kind 28) tapped through by synthetic touches, as a player would: once the popup
// stands, a tap on it beside its buttons speeds the running stage up to its end (the continue button shows);
// then the continue button is tapped, each time once the stage has ended, until the battle is left. Each tap
// is checked against what the popup did with it (the stage it started, or the leave). The test only
// touches; what the popup does is its own.

namespace ql {

class CompositePanel;
class DisplayObject;

class BattleResultUiTest final : public UiTest {
public:
    // More continue taps than the stages there are: a popup that neither moves on nor leaves fails.
    static constexpr int kMostContinueTaps = 4;

    BattleResultUiTest(Stage* stage, TouchDispatcher* dispatcher, UiTestDone onDone);

    String describe() const override;
    void run() override;
    void onDone() override;

private:
    // The open result popup on the manager's stack (null when none, or when it closes). Main thread.
    static CompositePanel* openPanel();
    // A shown part of the popup whose centre the stage hits on the popup and on none of its buttons (null
    // when there is none). Main thread.
    DisplayObject* spotBesideButtons(CompositePanel& panel);
    // The popup's stage; -2 once the battle is left (the popup has left it, or the battle has gone or sent its
    // leave and taken the popup with it); -1 without a popup.
    int panelState();

    UiTestDone onDone_;
};

} // namespace ql
