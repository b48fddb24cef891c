#include "main/HomeShellUiTest.h"

#include <string>
#include <utility>


#include "app/GameInstance.h"
#include "app/UiTest.h"
#include "main/HomeUiTestSteps.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/EntryPopup.h"
#include "screens/home/HomeLayoutScreen.h"
#include "ui/PopupKinds.h"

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

class HomeShellUiTest final : public HomeUiTestSteps {
public:
    HomeShellUiTest(ql::GameInstance& game, ql::UiTestDone onDone)
        : HomeUiTestSteps(String("home-shell"), game, std::move(onDone)) {
        timeoutMs = 3000;
    }

    String describe() const override {
        return String("home screen: its popup buttons tapped by touch (each opens its kind and is closed), the "
                      "group action button queues its command");
    }

    void run() override {
        if (!enterHome()) {
            return;
        }
        const String actionName(ql::homeName(ql::kHomeGroupActionButton));
        std::string skipped;
        for (const PopupButton& entry : kPopupButtons) {
            if (!tapPopupButton(entry)) {
                skipped += String::format(" %s (%d)", ql::homeName(entry.role), entry.kind).c_str();
            }
        }
        if (!skipped.empty()) {
            logNote(String("skipped"), String::format("no popup of their kind in this program, or kept out of touches by the home:%s", skipped.c_str()));
        }
        if (openSideMenuFor(ql::kHomeGroupActionButton)) {
            if (ql::Button* action = waitForButton(actionName)) {
                pressHomeButton(action, actionName.c_str());
            }
        }
        waitFor(500); // the command goes out in the home's next batch
        check(noPopupOpen(), String("popup"), String("no popup is left open over the home"));
    }

private:
    // False when this program cannot make a popup of the button's kind by its kind alone (none registered,
    // or one its openers make from their data) or the home keeps the button out of touches: nothing tapped.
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
        // A button the home keeps out of touches takes no tap (the connection quality button, whose kind-89
        // entry list popup its screens tests open by kind).
        if (!openSideMenuFor(entry.role)) {
            return true;
        }
        ql::Button* button = waitForButton(String(name));
        if (button != nullptr && !onMain([this, button] { return isLive(button) && button->isInteractive(); })) {
            return false;
        }
        if (button == nullptr || !pressHomeButton(button, name) || !waitOpened(name, entry.kind)) {
            return true;
        }
        closeTopPopup(name, entry.kind);
        return true;
    }
};

} // namespace

std::unique_ptr<ql::UiTest> makeHomeShellUiTest(ql::GameInstance& game, ql::UiTestDone onDone) {
    return std::make_unique<HomeShellUiTest>(game, std::move(onDone));
}
