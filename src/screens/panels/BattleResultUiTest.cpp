/*
 * Drives a battle result popup through real taps and checks what it does. The run waits for the
 * popup, taps beside its buttons to speed up a running stage, then taps continue until the battle
 * is left. Progress is read as one number: a stage of 0 or more, or a negative value when no popup
 * is up or the battle is left. Popup state is read inside onMain calls, and each looks the popup
 * up again because it may close between steps.
 */
#include "screens/panels/BattleResultUiTest.h"

#include <utility>
#include <vector>

#include "app/TestLog.h"
#include "battle_view/state/ClientBattleManager.h"
#include "core/ActionSequence.h"
#include "screens/panels/CompositePanel.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql {

namespace {

// Both values are negative so that they cannot be mistaken for a stage; the run tests for 0 or
// more to mean that a popup is showing a stage.
constexpr int kLeftState = -2;
constexpr int kNoPopupState = -1;

String stateText(int state) {
    if (state == kLeftState) {
        return String("the battle left");
    }
    if (state == kNoPopupState) {
        return String("no result popup");
    }
    return String::format("stage %d", state);
}

} // namespace

BattleResultUiTest::BattleResultUiTest(Stage* stage, TouchDispatcher* dispatcher, UiTestDone onDone)
    : UiTest(String("battle-result")), onDone_(std::move(onDone)) {
    setScreen(stage, dispatcher);
    pressMode = 1; // through hit testing: a covered or disabled button fails its press
    timeoutMs = 60000; // a battle may run before its result shows
}

String BattleResultUiTest::describe() const {
    return String("battle result popup: a tap beside its buttons speeds the running stage to its end, then its "
                  "continue button is tapped stage by stage until the battle is left");
}

// A popup that is closing or finished counts as gone, even while the manager still finds it. Call
// it on the main thread, as the callers here do through onMain.
CompositePanel* BattleResultUiTest::openPanel() {
    PopupManager* popups = PopupManager::findInstance();
    auto* panel = popups != nullptr ? dynamic_cast<CompositePanel*>(popups->findPopupByType(CompositePanel::kKind))
                                    : nullptr;
    return panel != nullptr && !panel->isClosing() && !panel->isFinished() ? panel : nullptr;
}

int BattleResultUiTest::panelState() {
    return onMain([] {
        const CompositePanel* panel = openPanel();
        if (panel == nullptr) {
            // A battle that is gone, or whose leave went out, took its result popup with it.
            const ClientBattleManager* manager = getClientBattleManager();
            return manager == nullptr || manager->leaveSent ? kLeftState : kNoPopupState;
        }
        // A popup may still be up after its leave went out; that counts as left, not as a stage.
        return panel->hasLeft() ? kLeftState : static_cast<int>(panel->stage());
    });
}

// Returns a part whose centre can be tapped without pressing a button, or null when there is none.
// It reads the display tree, so it must run on the main thread.
DisplayObject* BattleResultUiTest::spotBesideButtons(CompositePanel& panel) {
    if (stage_ == nullptr) {
        return nullptr;
    }
    // Depth first through the shown parts; the first whose centre lands on the popup away from its buttons.
    std::vector<DisplayObject*> open{&panel};
    while (!open.empty()) {
        DisplayObject* object = open.back();
        open.pop_back();
        // Skipping a hidden part also skips everything under it, as its children are never pushed.
        if (!object->isVisible()) {
            continue;
        }
        // The popup itself and its buttons are not candidates, but their children are still
        // searched. Parts inside a button are turned down by the parent walk below.
        if (object != &panel && dynamic_cast<Button*>(object) == nullptr) {
            const QuadRect bounds = object->getStageBounds();
            if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
                // Hit testing at the centre shows what a tap would really reach: bounds from 100
                // to 300 across are tested at 200. A part covered by something outside the popup
                // is thus rejected.
                const std::vector<Sprite*>& targets =
                    stage_->collectTouchTargets((bounds.left + bounds.right) * 0.5f, (bounds.top + bounds.bottom) * 0.5f);
                bool onPanel = false;
                bool onButton = false;
                // Walks from the last target up to the root. One button anywhere on that path
                // rules the spot out, and the popup must be on it too.
                for (const DisplayObject* at = targets.empty() ? nullptr : targets.back(); at != nullptr;
                     at = at->getParent()) {
                    onButton = onButton || dynamic_cast<const Button*>(at) != nullptr;
                    onPanel = onPanel || at == &panel;
                }
                if (onPanel && !onButton) {
                    return object;
                }
            }
        }
        if (auto* sprite = dynamic_cast<Sprite*>(object)) {
            // Pushed from last to first because the list is used as a stack: of three children, 2,
            // 1 and 0 go in and child 0 is looked at first.
            for (int i = sprite->getNumChildren(); i-- > 0;) {
                open.push_back(sprite->getChildAt(i));
            }
        }
    }
    return nullptr;
}

void BattleResultUiTest::run() {
    // Nothing is tapped unless a popup in some stage appears in time.
    if (!pollUntil([this] { return panelState() >= 0; }, String("the battle result popup is up"))) {
        return;
    }
    // The description is taken now, for the message after the tap, when the popup may no longer be
    // there to ask.
    const String shown = onMain([] {
        const CompositePanel* panel = openPanel();
        return panel != nullptr ? String::format("the kind-%d result's", static_cast<int>(panel->fields().battleKind))
                                : String("the result's");
    });
    // The running stage: a tap on the popup beside its buttons speeds it to its end.
    DisplayObject* spot = onMain([this]() -> DisplayObject* {
        CompositePanel* panel = openPanel();
        // Without a running animation there is nothing to speed up, so no spot is searched for and
        // the run notes that instead of failing.
        return panel != nullptr && panel->stageAnimation() != nullptr ? spotBesideButtons(*panel) : nullptr;
    });
    if (spot != nullptr) {
        // Read before the tap, so that the message names the stage that was tapped.
        const int before = panelState();
        quickTap(spot);

        check(onMain([] {
                  const CompositePanel* panel = openPanel();
                  return panel != nullptr && panel->speedUp();
              }),
              String("touch"), String::format("the tap beside the buttons sped %s %s up", shown.c_str(), stateText(before).c_str()));
    } else {
        logNote(String("touch"), String("no stage ran, or no spot of the popup beside its buttons: nothing tapped"));
    }
    int last = panelState();
    // The limit on taps ends the run even if the popup keeps offering another stage.
    for (int taps = 0; taps < kMostContinueTaps; ++taps) {
        const bool ended = pollUntil(
            [this] {
                return onMain([] {
                    const CompositePanel* panel = openPanel();
                    // The wait also ends when the popup is gone or has left, so it does not run to
                    // its timeout for a button that will not come. Otherwise the animation must be
                    // over and the button visible before it is pressed.
                    return panel == nullptr || panel->hasLeft() ||
                           (panel->stageAnimation() == nullptr && panel->continueButton() != nullptr &&
                            panel->continueButton()->isVisible());
                });
            },
            String("the stage has run to its end and the continue button shows"));
        // A failed wait or a negative state means there is no stage to continue from, so the loop
        // stops without a tap.
        const int before = panelState();
        if (!ended || before < 0) {
            break;
        }
        Button* button = onMain([]() -> Button* {
            CompositePanel* panel = openPanel(); // the popup may have gone since the last look
            return panel != nullptr ? panel->continueButton() : nullptr;
        });
        if (button == nullptr) {
            check(false, String("result"), String("the popup's continue button went before its tap"));
            break;
        }
        pressButton(button);
        pollUntil([this, before] { return panelState() != before; }, String("the popup took the continue tap"));
        last = panelState();
        const String outcome = last == kLeftState ? String("the battle left") : String("started ") + stateText(last);
        // From stage 1, moving to stage 2 or to the left state passes; staying in stage 1 or
        // losing the popup without a leave fails.
        check(last != before && last != kNoPopupState, String("result"),
              String::format("the continue tap in %s: %s", stateText(before).c_str(), outcome.c_str()));
        if (last < 0) {
            break;
        }
    }
    // Passing single taps is not enough: the last recorded state must be the left one, so running
    // out of taps in a stage fails here.
    check(last == kLeftState, String("result"), String("the popup's last continue tap left the battle"));
}

void BattleResultUiTest::onDone() {
    // The callback is optional. Without a log it gets an empty summary and false, so a run that
    // recorded nothing does not count as passed.
    if (onDone_) {
        const TestLog* log = testLog();
        onDone_(log != nullptr ? log->summary() : String(), log != nullptr && log->resultLevel() != test_log::kFailed);
    }
}

} // namespace ql
