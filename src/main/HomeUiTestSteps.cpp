/*
 * Supplies the steps that UI tests of the home screen are built from: entering it, opening a popup
 * from one of its buttons, and closing that popup again. Popup and screen state is read inside
 * onMain, and pollUntil repeats such reads until they hold or the wait fails. Opening runs as a
 * chain, side menu, button, tap, popup on top, and stops at the first link that fails. Taps are
 * confirmed by press counters compared before and after, so a lost tap is told apart from a popup
 * that did not open.
 */
#include "main/HomeUiTestSteps.h"

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/GameInstance.h"
#include "app/HomeModelViews.h"
#include "app/TestLog.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "ui/Button.h"
#include "ui/Popup.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

using ql::String;

namespace {

// The home screen a button belongs to (null when it hangs elsewhere). Main thread.
ql::HomeLayoutScreen* homeScreenOf(const ql::DisplayObject* object) {
    // The walk starts at the object itself, so a home screen passed in directly is returned as its
    // own answer.
    for (const ql::DisplayObject* at = object; at != nullptr; at = at->getParent()) {
        if (auto* screen = dynamic_cast<const ql::HomeLayoutScreen*>(at)) {
            return const_cast<ql::HomeLayoutScreen*>(screen);
        }
    }
    return nullptr;
}

} // namespace

HomeUiTestSteps::HomeUiTestSteps(const String& name, ql::GameInstance& game, ql::UiTestDone onDone)
    : UiTest(name), game_(game), onDone_(std::move(onDone)) {
    setScreen(game.getStage(), game.touchDispatcher());
    pressMode = 1; // through hit testing: a covered or disabled button fails its press
}

// Without a log the callback gets an empty summary and a failure; with one, any level other than
// kFailed counts as success.
void HomeUiTestSteps::onDone() {
    if (onDone_) {
        const ql::TestLog* log = testLog();
        onDone_(log != nullptr ? log->summary() : String(), log != nullptr && log->resultLevel() != ql::test_log::kFailed);
    }
}

bool HomeUiTestSteps::enterHome() {
    // The home is up once its group action button is shown; the popups of its entry come next.
    const String actionName(ql::homeName(ql::kHomeGroupActionButton));
    if (!pollUntil([this, &actionName] { return findButtonByName(actionName) != nullptr; },
                   String::format("the home screen is up (%s shown)", actionName.c_str()))) {
        return false;
    }
    closeEntryPopups();
    // With no popup on top the home's buttons take touches again.
    return waitForButton(actionName) != nullptr;
}

// A popup that is closing or finished no longer counts as open here, though the manager may still
// hold it.
bool HomeUiTestSteps::kindOpen(int kind) {
    return onMain([kind] {
        ql::PopupManager* popups = ql::PopupManager::findInstance();
        const ql::Popup* open = popups != nullptr ? popups->findPopupByType(kind) : nullptr;
        return open != nullptr && !open->isClosing() && !open->isFinished();
    });
}

// Stricter than a false kindOpen: the manager must have let go of the popup, so one that is still
// closing keeps the wait going. A missing manager does not count as closed.
bool HomeUiTestSteps::waitKindClosed(int kind, const String& message) {
    return pollUntil(
        [this, kind] {
            return onMain([kind] {
                ql::PopupManager* popups = ql::PopupManager::findInstance();
                return popups != nullptr && popups->findPopupByType(kind) == nullptr;
            });
        },
        message);
}

void HomeUiTestSteps::pressBackKey() {
    onMain([this] { game_.onBackKey(); });
}

// A popup on its way out still counts while the manager returns it as the top one, whereas
// topKind() answers -1 for it.
bool HomeUiTestSteps::noPopupOpen() {
    return onMain([] {
        ql::PopupManager* popups = ql::PopupManager::findInstance();
        return popups != nullptr && popups->getTopPopup() == nullptr;
    });
}

// Reaches the screen through its group action button and climbs from there, so the answer is null
// while that button is not on the stage. It does not switch threads itself: call it from inside
// onMain.
ql::HomeLayoutScreen* HomeUiTestSteps::homeScreen() {
    std::vector<ql::Button*> buttons;
    if (stage_ != nullptr) {
        ql::collectButtonsRecursive(stage_->root(), buttons);
    }
    for (ql::Button* button : buttons) {
        if (button->getName() == String(ql::homeName(ql::kHomeGroupActionButton))) {
            return homeScreenOf(button);
        }
    }
    return nullptr;
}

// True means the role's button is not held back by a closed side menu. Roles outside the menu, and
// a menu already open, return at once without a tap.
bool HomeUiTestSteps::openSideMenuFor(int role) {
    const ql::ScreenChildName* child = ql::homeLayoutNames().find(role);
    if (child == nullptr || child->parent != ql::kHomeSideMenu) {
        return true;
    }
    const bool open = onMain([this] {
        ql::HomeLayoutScreen* screen = homeScreen();
        return screen != nullptr && screen->sideMenuOpen();
    });
    if (open) {
        return true;
    }
    const char* menuName = ql::homeName(ql::kHomeSideMenuButton);
    ql::Button* menu = waitForButton(String(menuName));
    if (menu == nullptr || !pressHomeButton(menu, menuName)) {
        return false;
    }
    // An accepted tap is not yet an open menu, so the state is polled separately.
    return pollUntil(
        [this] {
            return onMain([this] {
                ql::HomeLayoutScreen* screen = homeScreen();
                return screen != nullptr && screen->sideMenuOpen();
            });
        },
        String::format("the side menu opened for %s", ql::homeName(role)));
}

// Like homeScreen(), to be called from inside onMain.
ql::Button* HomeUiTestSteps::timedRewardButton() {
    ql::HomeLayoutScreen* screen = homeScreen();
    return screen != nullptr ? screen->findRoleButton(ql::kHomeTimedRewardButton) : nullptr;
}

int HomeUiTestSteps::homePresses() {
    return onMain([this] {
        ql::HomeLayoutScreen* screen = homeScreen();
        return screen != nullptr ? screen->pressesSeen() : -1;
    });
}

// Taps a button and reports whether the tap was counted, which says nothing about what it opened.
// Both counters are read before the tap, and either one rising is enough: with 3 home presses
// before, a reading of 4 succeeds, and so does a side bar button whose own count goes from 0 to 1.
bool HomeUiTestSteps::pressHomeButton(ql::Button* button, const char* name) {
    const int before = homePresses();
    // A side bar button tells its own entry, not the screen's press count: its own count shows the tap.
    const int buttonBefore = onMain([this, button] { return isLive(button) ? button->pressCount() : -1; });
    const ql::UiTouch at = touchPointOf(button);
    // A button whose parts stand beside its face (the timed reward button's step and reward) is tapped on
    // its face, as a player would; its bounds' centre may lie over a neighbour.
    ql::DisplayObject* face = onMain([this, button]() -> ql::DisplayObject* {
        return isLive(button) && button->getOwnerClip() != nullptr && button == timedRewardButton()
                   ? button->getOwnerClip()->getChildByName("face")
                   : nullptr;
    });
    if (face != nullptr) {
        quickTap(face);
    } else {
        pressButton(button);
    }
    const bool taken = pollUntil(
        [this, before, button, buttonBefore] {
            return homePresses() > before ||
                   onMain([this, button, buttonBefore] { return isLive(button) && button->pressCount() > buttonBefore; });
        },
        String::format("the home took the tap on %s", name));
    // The note only helps to explain the failure: it lists what the stage finds at the button's
    // centre, such as a popup covering it.
    if (!taken) {
        const String under = touchTargetsUnder(button);
        logNote(String("press"), String::format("%s: tapped at %.0f,%.0f pixels; the stage finds there:%s", name,
                                                static_cast<double>(at.x), static_cast<double>(at.y),
                                                under.isEmpty() ? " nothing" : under.c_str()));
    }
    return taken;
}

// The top popup's kind, or -1 when there is none or when it is already closing or finished.
int HomeUiTestSteps::topKind() {
    return onMain([] {
        ql::PopupManager* popups = ql::PopupManager::findInstance();
        const ql::Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
        return top != nullptr && !top->isClosing() && !top->isFinished() ? top->getKind() : -1;
    });
}

// Closes popups one at a time until none has shown for 600 ms, that is twelve empty looks of 50 ms
// in a row. One that appears after 550 ms of quiet starts the count again, which catches popups
// that are queued behind others. The limit of 32 ends the loop if they keep coming back.
void HomeUiTestSteps::closeEntryPopups() {
    constexpr int kQuietMs = 600;
    constexpr int kMostPopups = 32;
    std::string kinds;
    int count = 0;
    int quietMs = 0;
    while (count < kMostPopups && quietMs < kQuietMs && !abandoned()) {
        const int kind = onMain([] {
            ql::PopupManager* popups = ql::PopupManager::findInstance();
            ql::Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
            if (top == nullptr || top->isClosing() || top->isFinished()) {
                return -1;
            }
            // Read before the handlers run, since they may change the popup.
            const int shown = top->getKind();
            if (auto* model = dynamic_cast<ql::ModelPopup*>(top); model != nullptr && model->onOk) {
                model->onOk(); // a queued reward comes back until it is taken: as its OK button
            } else {
                ql::Button closeButton; // as the popup's close button would: its entry is done with
                top->onCloseButton(closeButton);
            }
            top->close();
            return shown;
        });
        // A popup still closing also gives -1, so it is waited out and not counted twice.
        if (kind < 0) {
            waitFor(50);
            quietMs += 50;
            continue;
        }
        ++count;
        quietMs = 0;
        kinds += String::format(" %d", kind).c_str();
        waitFor(50);
    }
    logNote(String("entry"), String::format("%d popup(s) of the home's entry closed, kinds%s", count, kinds.c_str()));
    // Reaching the limit fails the test, as the home may then still have popups to show.
    check(count < kMostPopups, String("popup"), String("the home's entry popups came to an end"));
}

// Taps the top popup's close button and falls back to closing by kind, so the popup of this kind
// should be the one on top. Either way it ends by waiting until the manager has dropped that
// popup.
void HomeUiTestSteps::closeTopPopup(const char* opener, int kind) {
    ql::Button* close = onMain([this]() -> ql::Button* {
        ql::PopupManager* popups = ql::PopupManager::findInstance();
        ql::Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
        ql::Button* button = top != nullptr ? top->closeButton() : nullptr;
        // A button that is hidden, disabled or already gone could not take a tap, so it is treated
        // as no button at all.
        return button != nullptr && isLive(button) && button->isVisible() && button->isEnabled() &&
                       ql::isOwnedByParentKind(*button)
                   ? button
                   : nullptr;
    });
    if (close != nullptr) {
        quickTap(close);
        waitFor(150);
    }
    // False as soon as the popup starts to close, so one that is still animating away is not
    // closed a second time.
    const bool stillOpen = kindOpen(kind);
    if (stillOpen) {
        logNote(String("close"), String::format(close != nullptr ? "kind %d: its close button did not take the tap"
                                                                 : "kind %d: no close button to hit, closed directly",
                                                kind));
        onMain([kind] {
            ql::PopupManager* popups = ql::PopupManager::findInstance();
            // Looked up again by kind, because the popup may have gone since the check above.
            if (ql::Popup* open = popups != nullptr ? popups->findPopupByType(kind) : nullptr) {
                open->close();
            }
        });
    }
    waitKindClosed(kind, String::format("the popup of kind %d from %s closed%s", kind, opener,
                                        stillOpen ? "" : " by a tap on its close button"));
}

bool HomeUiTestSteps::openFromHome(int role, int kind) {
    const char* name = ql::homeName(static_cast<ql::HomeRole>(role));
    if (!openSideMenuFor(role)) {
        return false;
    }
    ql::Button* button = waitForButton(String(name));
    return button != nullptr && pressHomeButton(button, name) && waitOpened(name, kind);
}

// The kind has to be on top, not merely open beneath another popup. On a timeout the home's own
// record is logged, which separates a press it never saw from one that opened a different kind.
bool HomeUiTestSteps::waitOpened(const char* opener, int kind) {
    if (pollUntil([this, kind] { return topKind() == kind; }, String::format("%s opened a popup of kind %d", opener, kind))) {
        return true;
    }
    // Both numbers are fetched in one visit, so they describe the same moment; -1 for each means
    // no home screen was found.
    const std::vector<int> seen = onMain([this] {
        ql::HomeLayoutScreen* screen = homeScreen();
        return screen != nullptr ? std::vector<int>{screen->pressesSeen(), screen->lastOpenedKind()}
                                 : std::vector<int>{-1, -1};
    });
    logNote(String("popup"), String::format("on top: kind %d; the home saw %d press(es), opened kind %d last", topKind(),
                                            seen[0], seen[1]));
    return false;
}

// Names what lies under the object's centre: bounds from 100 to 300 across and 40 to 80 down are
// probed at 200, 60. It starts at the last target collected and climbs at most four levels, giving
// buttons by name and other objects by their class. The text is empty when nothing is hit or the
// object is gone.
String HomeUiTestSteps::touchTargetsUnder(ql::DisplayObject* object) {
    return onMain([this, object] {
        String names;
        if (!isLive(object) || stage_ == nullptr) {
            return names;
        }
        const ql::QuadRect bounds = object->getStageBounds();
        const std::vector<ql::Sprite*>& targets = stage_->collectTouchTargets((bounds.left + bounds.right) * 0.5f,
                                                                             (bounds.top + bounds.bottom) * 0.5f);
        if (!targets.empty()) {
            int depth = 0;
            for (const ql::Sprite* at = targets.back(); at != nullptr && depth < 4; at = at->getParent(), ++depth) {
                const auto* named = dynamic_cast<const ql::Button*>(at);
                names = names + String(" ") + (named != nullptr ? named->getName() : String(typeid(*at).name()));
            }
        }
        return names;
    });
}

// Probes the same centre point and climbs from the last target all the way up. A hit on one of the
// object's children therefore counts as reaching it, while a hit on something outside it does not.
bool HomeUiTestSteps::tapReaches(ql::DisplayObject* object) {
    return onMain([this, object] {
        if (!isLive(object) || stage_ == nullptr) {
            return false;
        }
        const ql::QuadRect bounds = object->getStageBounds();
        const std::vector<ql::Sprite*>& targets = stage_->collectTouchTargets((bounds.left + bounds.right) * 0.5f,
                                                                             (bounds.top + bounds.bottom) * 0.5f);
        for (const ql::Sprite* at = targets.empty() ? nullptr : targets.back(); at != nullptr; at = at->getParent()) {
            if (at == object) {
                return true;
            }
        }
        return false;
    });
}
