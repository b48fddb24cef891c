#include "main/HomeShellUiTest.h"

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/GameInstance.h"
#include "app/HomeModelViews.h"
#include "app/TestLog.h"
#include "app/UiTest.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/EntryPopup.h"
#include "screens/home/HomeLayoutScreen.h"
#include "ui/Button.h"
#include "ui/Popup.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace {

using ql::String;

// The home's buttons that open a popup, with the kind each opens. Only kinds this program registers are
// tapped; the others are noted.
struct PopupButton {
    ql::HomeRole role;
    int kind;
};

constexpr PopupButton kPopupButtons[] = {
    {ql::kHomePulsingButton, 25},
    {ql::kHomeMapButton, 62},
    {ql::kHomeEntryIndexButton, 75},
    {ql::kHomeTimedRewardButton, 128},
    {ql::kHomeTrackButton, 142},
    {ql::kHomeCounterButton2, 8},
    {ql::kHomeButton5, 5},
    {ql::kHomeCounterButton3, 6},
    {ql::kHomeCharactersButton, 39},
    {ql::kHomeEntryInfoButton, 41},
    {ql::kHomeButton47, 47},
    {ql::kHomePlayerListButton, 37},
    {ql::kHomeCounterButton1, 38},
    {ql::kHomeButton38, 38},
    {ql::kHomeRoomButton3, ql::HomeLayoutScreen::kRoomPopupKind},
    {ql::kHomeEntrySwitchButton, 68},
    {ql::kHomeEntryButton, 75},
    {ql::kHomeCharacterChoiceButton, 75},
    {ql::kHomeButton95, 95},
    {ql::kHomeConnectionQualityButton, 89},
    {ql::kHomeConnectionButton, ql::kConnectionPopupKind},
    {ql::kHomeEntrySelectorButton, ql::HomeLayoutScreen::kEntryListKind},
    // The side bar's entry list button (kind 26 too) opens the list only past the player's progress, which
    // this scenario's player has not reached: the home answers it with a floating text.
    {ql::kHomeRoomButton, ql::HomeLayoutScreen::kRoomPopupKind},
    {ql::kHomeGroupModeRoomButton, ql::HomeLayoutScreen::kRoomPopupKind},
    {ql::kHomeSocialTeamButton, ql::HomeLayoutScreen::kSocialPanelKind},
    {ql::kHomeSocialGroupButton, 65},
};

// The home screen a button belongs to (null when it hangs elsewhere). Main thread.
ql::HomeLayoutScreen* homeScreenOf(const ql::DisplayObject* object) {
    for (const ql::DisplayObject* at = object; at != nullptr; at = at->getParent()) {
        if (auto* screen = dynamic_cast<const ql::HomeLayoutScreen*>(at)) {
            return const_cast<ql::HomeLayoutScreen*>(screen);
        }
    }
    return nullptr;
}

class HomeShellUiTest final : public ql::UiTest {
public:
    HomeShellUiTest(ql::GameInstance& game, ql::UiTestDone onDone)
        : UiTest(String("home-shell")), onDone_(std::move(onDone)) {
        setScreen(game.getStage(), game.touchDispatcher());
        pressMode = 1; // through hit testing: a covered or disabled button fails its press
        timeoutMs = 3000;
    }

    String describe() const override {
        return String("home screen: its popup buttons tapped by touch (each opens its kind and is closed), the "
                      "group action button queues its command");
    }

    void run() override {
        // The home is up once its group action button is shown; the popups of its entry come next.
        const String actionName(ql::homeName(ql::kHomeGroupActionButton));
        pollUntil([this, &actionName] { return findButtonByName(actionName) != nullptr; },
                  String::format("the home screen is up (%s shown)", actionName.c_str()));
        closeEntryPopups();
        // With no popup on top the home's buttons take touches again.
        if (waitForButton(actionName) == nullptr) {
            return;
        }
        std::string skipped;
        for (const PopupButton& entry : kPopupButtons) {
            if (!tapPopupButton(entry)) {
                skipped += String::format(" %s (%d)", ql::homeName(entry.role), entry.kind).c_str();
            }
        }
        if (!skipped.empty()) {
            logNote(String("skipped"), String::format("no popup of their kind in this program:%s", skipped.c_str()));
        }
        if (openSideMenuFor(ql::kHomeGroupActionButton)) {
            if (ql::Button* action = waitForButton(actionName)) {
                pressHomeButton(action, actionName.c_str());
            }
        }
        waitFor(500); // the command goes out in the home's next batch
        check(onMain([] {
                  ql::PopupManager* popups = ql::PopupManager::findInstance();
                  return popups != nullptr && popups->getTopPopup() == nullptr;
              }),
              String("popup"), String("no popup is left open over the home"));
    }

    void onDone() override {
        if (onDone_) {
            const ql::TestLog* log = testLog();
            onDone_(log != nullptr ? log->summary() : String(),
                    log != nullptr && log->resultLevel() != ql::test_log::kFailed);
        }
    }

private:
    // The home screen now on the stage (the home's refresh may have made a new one). Main thread.
    ql::HomeLayoutScreen* homeScreen() {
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

    // A button of the side menu is covered while the menu is shut (every press on the home shuts it again):
    // the side menu button opens it by a tap. True when the role's button can be reached now.
    bool openSideMenuFor(int role) {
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
        return pollUntil(
            [this] {
                return onMain([this] {
                    ql::HomeLayoutScreen* screen = homeScreen();
                    return screen != nullptr && screen->sideMenuOpen();
                });
            },
            String::format("the side menu opened for %s", ql::homeName(role)));
    }

    ql::Button* timedRewardButton() {
        ql::HomeLayoutScreen* screen = homeScreen();
        return screen != nullptr ? screen->findRoleButton(ql::kHomeTimedRewardButton) : nullptr;
    }

    int homePresses() {
        return onMain([this] {
            ql::HomeLayoutScreen* screen = homeScreen();
            return screen != nullptr ? screen->pressesSeen() : -1;
        });
    }

    // Presses the button by a tap through hit testing; true when the home screen took the press.
    bool pressHomeButton(ql::Button* button, const char* name) {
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
        if (!taken) {
            // What the stage finds under the button's centre, deepest first.
            const String under = onMain([this, button] {
                String names;
                if (!isLive(button) || stage_ == nullptr) {
                    return names;
                }
                const ql::QuadRect bounds = button->getStageBounds();
                const std::vector<ql::Sprite*>& targets = stage_->collectTouchTargets(
                    (bounds.left + bounds.right) * 0.5f, (bounds.top + bounds.bottom) * 0.5f);
                if (!targets.empty()) {
                    int depth = 0;
                    for (const ql::Sprite* at = targets.back(); at != nullptr && depth < 4; at = at->getParent(), ++depth) {
                        const auto* named = dynamic_cast<const ql::Button*>(at);
                        names = names + String(" ") + (named != nullptr ? named->getName() : String(typeid(*at).name()));
                    }
                }
                return names;
            });
            logNote(String("press"), String::format("%s: tapped at %.0f,%.0f pixels; the stage finds there:%s", name,
                                                    static_cast<double>(at.x), static_cast<double>(at.y),
                                                    under.isEmpty() ? " nothing" : under.c_str()));
        }
        return taken;
    }

    int topKind() {
        return onMain([] {
            ql::PopupManager* popups = ql::PopupManager::findInstance();
            const ql::Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
            return top != nullptr && !top->isClosing() && !top->isFinished() ? top->getKind() : -1;
        });
    }

    // The popups the home shows one after another as it is entered (offers, notices, news) cover its buttons;
    // they are not what this test taps, so each is closed as by its close button until none has come for a while.
    void closeEntryPopups() {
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
        check(count < kMostPopups, String("popup"), String("the home's entry popups came to an end"));
    }

    // False when this program cannot make a popup of the button's kind by its kind alone (none registered,
    // or one its openers make from their data): nothing tapped.
    bool tapPopupButton(const PopupButton& entry) {
        const char* name = ql::homeName(entry.role);
        const bool registered = onMain([&entry] { return ql::PopupKindRegistry::instance().canCreate(entry.kind); });
        if (!registered && entry.kind != ql::kConnectionPopupKind) {
            return false;
        }
        // The entry popup shows the home's selected entry and closes at once without one.
        if (entry.kind == ql::EntryPopup::kKind && onMain([this] {
                const ql::HomeLayoutScreen* screen = homeScreen();
                return screen == nullptr || screen->selectedEntry() == nullptr;
            })) {
            return false;
        }
        if (!openSideMenuFor(entry.role)) {
            return true;
        }
        ql::Button* button = waitForButton(String(name));
        if (button == nullptr) {
            return true;
        }
        if (!pressHomeButton(button, name)) {
            return true;
        }
        if (!pollUntil([this, &entry] { return topKind() == entry.kind; },
                       String::format("%s opened a popup of kind %d", name, entry.kind))) {
            const std::vector<int> seen = onMain([this] {
                ql::HomeLayoutScreen* screen = homeScreen();
                return screen != nullptr ? std::vector<int>{screen->pressesSeen(), screen->lastOpenedKind()}
                                         : std::vector<int>{-1, -1};
            });
            logNote(String("popup"), String::format("on top: kind %d; the home saw %d press(es), opened kind %d last",
                                                    topKind(), seen[0], seen[1]));
            return true;
        }
        closeTopPopup(name, entry.kind);
        return true;
    }

    // Taps the popup's close button where it can be hit; else closes the popup directly (noted).
    void closeTopPopup(const char* opener, int kind) {
        ql::Button* close = onMain([this]() -> ql::Button* {
            ql::PopupManager* popups = ql::PopupManager::findInstance();
            ql::Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
            ql::Button* button = top != nullptr ? top->closeButton() : nullptr;
            return button != nullptr && isLive(button) && button->isVisible() && button->isEnabled() &&
                           ql::isOwnedByParentKind(*button)
                       ? button
                       : nullptr;
        });
        if (close != nullptr) {
            quickTap(close);
            waitFor(150);
        }
        const bool stillOpen = onMain([kind] {
            ql::PopupManager* popups = ql::PopupManager::findInstance();
            ql::Popup* open = popups != nullptr ? popups->findPopupByType(kind) : nullptr;
            return open != nullptr && !open->isClosing() && !open->isFinished();
        });
        if (stillOpen) {
            logNote(String("close"), String::format(close != nullptr ? "kind %d: its close button did not take the tap"
                                                                     : "kind %d: no close button to hit, closed directly",
                                                    kind));
            onMain([kind] {
                ql::PopupManager* popups = ql::PopupManager::findInstance();
                if (ql::Popup* open = popups != nullptr ? popups->findPopupByType(kind) : nullptr) {
                    open->close();
                }
            });
        }
        pollUntil(
            [this, kind] {
                return onMain([kind] {
                    ql::PopupManager* popups = ql::PopupManager::findInstance();
                    return popups != nullptr && popups->findPopupByType(kind) == nullptr;
                });
            },
            String::format("the popup of kind %d from %s closed%s", kind, opener,
                           stillOpen ? "" : " by a tap on its close button"));
    }

    ql::UiTestDone onDone_;
};

} // namespace

std::unique_ptr<ql::UiTest> makeHomeShellUiTest(ql::GameInstance& game, ql::UiTestDone onDone) {
    return std::make_unique<HomeShellUiTest>(game, std::move(onDone));
}
