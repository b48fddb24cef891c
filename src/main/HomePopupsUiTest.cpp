#include "main/HomePopupsUiTest.h"

#include <string>
#include <utility>

#include "app/GameInstance.h"
#include "app/UiTest.h"
#include "main/HomeUiTestSteps.h"
#include "screens/cards/CardListPanel.h"
#include "screens/cards/CardPickerPopups.h"
#include "screens/cards/EntryListPage.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/TimedSlotsPopup.h"
#include "screens/home/TrackPopup.h"
#include "ui/Button.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace {

using ql::String;

// What the test does in a popup once it is open.
enum class Action {
    kShowChosenCharacter, // a card of the collection chosen: its character popup opens over the picker
    kShowCentreCollection, // the collection (mode 0) with the centre's character selected, then as above
    kSwitchTrackTab,      // the other tab tapped: its page shows
    kClaimStep,           // the current step's item tapped where it can be claimed
    kSwitchEntryTab,      // the second tab tapped: it becomes the current one
};

// A home button and the popup it opens. kCentreMember stands for the centre place's member button, which
// the home makes per place rather than by role.
constexpr int kCentreMember = -1;

struct PopupStep {
    int role;
    int kind;
    Action action;
};

constexpr PopupStep kSteps[] = {
    {ql::kHomeCharactersButton, ql::CharacterPickerPopup::kKind, Action::kShowChosenCharacter},
    {kCentreMember, ql::CharacterPickerPopup::kKind, Action::kShowCentreCollection},
    {ql::kHomeTrackButton, ql::track_popup::kKind, Action::kSwitchTrackTab},
    {ql::kHomeTimedRewardButton, ql::TimedSlotsPopup::kKind, Action::kClaimStep},
    {ql::kHomeCounterButton1, ql::EntryListPage::kKind, Action::kSwitchEntryTab},
    {ql::kHomeButton38, ql::EntryListPage::kKind, Action::kSwitchEntryTab},
};

// The open popup of the kind that is neither closing nor finished, as the class (null otherwise). Main thread.
template <typename T>
T* openPopup(int kind) {
    ql::PopupManager* popups = ql::PopupManager::findInstance();
    ql::Popup* open = popups != nullptr ? popups->findPopupByType(kind) : nullptr;
    return open != nullptr && !open->isClosing() && !open->isFinished() ? dynamic_cast<T*>(open) : nullptr;
}

class HomePopupsUiTest final : public HomeUiTestSteps {
public:
    HomePopupsUiTest(ql::GameInstance& game, ql::UiTestDone onDone)
        : HomeUiTestSteps(String("home-popups"), game, std::move(onDone)) {
        timeoutMs = 3000;
    }

    String describe() const override {
        return String("home popups: the character pickers, the track, the timed reward and the entry list opened "
                      "by their home buttons, each driven by touch and closed");
    }

    void run() override {
        if (!enterHome()) {
            return;
        }
        for (const PopupStep& step : kSteps) {
            runStep(step);
        }
        // The member panel's cards popup (kind 63) opens from a room member's menu; the home's own screen
        // shows no other player's member to open it for.
        logNote(String("skipped"), String("the member panel's cards popup (63): no other room member at this home"));
        waitFor(500); // a queued command goes out in the home's next batch
        check(noPopupOpen(), String("popup"), String("no popup is left open over the home"));
    }

private:
    void runStep(const PopupStep& step) {
        const char* name = step.role == kCentreMember ? "the centre member"
                                                      : ql::homeName(static_cast<ql::HomeRole>(step.role));
        if (step.role == kCentreMember) {
            ql::Button* member = onMain([this]() -> ql::Button* {
                ql::HomeLayoutScreen* screen = homeScreen();
                ql::Button* button = screen != nullptr ? screen->memberButton(0) : nullptr;
                return button != nullptr && isLive(button) && button->isVisible() ? button : nullptr;
            });
            if (!check(member != nullptr, String("press"), String("the centre member's button is shown")) ||
                !checkReachable(member, "the centre member's button") || !pressHomeButton(member, name) || !waitOpened(name, step.kind)) {
                return;
            }
        } else if (!openFromHome(step.role, step.kind)) {
            return;
        }
        switch (step.action) {
        case Action::kShowChosenCharacter:
            showChosenCharacter();
            break;
        case Action::kShowCentreCollection:
            showCentreCollection();
            break;
        case Action::kSwitchTrackTab:
            switchTrackTab();
            break;
        case Action::kClaimStep:
            claimStep();
            break;
        case Action::kSwitchEntryTab:
            switchEntryTab();
            break;
        }
        closeByTapOrBackKey(name, step.kind);
    }

    // The first card of the open picker that a tap can reach, once the cards have come to rest.
    ql::CollectionCard* restingCard() {
        ql::CollectionCard* card = nullptr;
        pollUntil(
            [this, &card] {
                card = onMain([this]() -> ql::CollectionCard* {
                    auto* picker = openPopup<ql::CharacterPickerPopup>(ql::CharacterPickerPopup::kKind);
                    const ql::CardListPanel* list = picker != nullptr ? picker->cardList() : nullptr;
                    if (list == nullptr) {
                        return nullptr;
                    }
                    ql::CollectionCard* first = nullptr;
                    for (const auto& each : list->cards()) {
                        if (each->isMoving()) {
                            return nullptr;
                        }
                        if (first == nullptr && each->row() != nullptr && isLive(each.get()) && each->isVisible() &&
                            each->isEnabled()) {
                            first = each.get();
                        }
                    }
                    return first;
                });
                return card != nullptr;
            },
            String("the picker shows a card at rest"));
        return card;
    }

    // Whether a tap reaches the object, with what the stage finds there when it does not: checked where
    // the sample layout must let it through, else noted.
    bool checkReachable(ql::DisplayObject* object, const char* what, bool required = true) {
        const bool reached = tapReaches(object);
        if (required) {
            check(reached, String("press"), String::format("a tap reaches %s", what));
        }
        if (!reached) {
            const ql::UiTouch at = touchPointOf(object);
            logNote(String("press"), String::format("%s: not reached by a tap at %.0f,%.0f pixels; the stage finds there:%s",
                                                    what, static_cast<double>(at.x), static_cast<double>(at.y),
                                                    touchTargetsUnder(object).c_str()));
        }
        return reached;
    }

    // Mode 0: the chosen card's character popup opens over the picker; the back key closes it again.
    void showChosenCharacter() {
        ql::CollectionCard* card = restingCard();
        if (card == nullptr || !checkReachable(card, "the picker's first card")) {
            return;
        }
        quickTap(card);
        const int characterKind = ql::PopupManager::kCharacterPopupKind;
        if (pollUntil([this, characterKind] { return topKind() == characterKind; },
                      String::format("the chosen card opened its character popup (kind %d)", characterKind))) {
            closeByTapOrBackKey("the chosen card", characterKind);
        }
        check(topKind() == ql::CharacterPickerPopup::kKind, String("popup"),
              String("the picker is on top again after the character popup"));
    }

    // The centre member's picker is the collection (mode 0) with the centre's character selected; a chosen
    // card opens its character popup as the characters button's picker does.
    void showCentreCollection() {
        const int mode = onMain([] {
            auto* picker = openPopup<ql::CharacterPickerPopup>(ql::CharacterPickerPopup::kKind);
            return picker != nullptr ? picker->mode() : -1;
        });
        check(mode == 0, String("popup"), String::format("the centre member's picker shows the collection (mode %d)", mode));
        showChosenCharacter();
    }

    void switchTrackTab() {
        const int tab = onMain([] {
            auto* track = openPopup<ql::TrackPopup>(ql::track_popup::kKind);
            return track != nullptr ? track->tab() : -1;
        });
        if (tab < 0) {
            return;
        }
        const int other = 1 - tab;
        ql::Button* button = onMain([other]() -> ql::Button* {
            auto* track = openPopup<ql::TrackPopup>(ql::track_popup::kKind);
            return track != nullptr ? track->tabButton(other) : nullptr;
        });
        if (!check(button != nullptr, String("popup"), String::format("the track popup has its tab %d", other)) ||
            !checkReachable(button, "the track popup's other tab")) {
            return;
        }
        quickTap(button);
        pollUntil(
            [this, other] {
                return onMain([other] {
                    auto* track = openPopup<ql::TrackPopup>(ql::track_popup::kKind);
                    return track != nullptr && track->tab() == other;
                });
            },
            String::format("the track popup's tab %d shows after its tap", other));
    }

    // The current step's item is the one that takes a press while it is unclaimed; with the step already
    // claimed (or no ladder) nothing can be claimed (noted).
    void claimStep() {
        ql::Button* current = onMain([this]() -> ql::Button* {
            auto* slots = openPopup<ql::TimedSlotsPopup>(ql::TimedSlotsPopup::kKind);
            if (slots == nullptr) {
                return nullptr;
            }
            for (const auto& button : slots->stepButtons()) {
                if (button != nullptr && isLive(button.get()) && button->isVisible() && button->isInteractive() &&
                    button->isEnabled()) {
                    return button.get();
                }
            }
            return nullptr;
        });
        const int items = onMain([] {
            auto* slots = openPopup<ql::TimedSlotsPopup>(ql::TimedSlotsPopup::kKind);
            return slots != nullptr ? static_cast<int>(slots->items().size()) : -1;
        });
        if (current == nullptr) {
            logNote(String("claim"), String::format("the timed reward popup shows %d step item(s), none to claim now", items));
            return;
        }
        if (!checkReachable(current, "the current step's item")) {
            return;
        }
        quickTap(current);
        waitFor(300);
        logNote(String("claim"), String::format("the current step tapped; on top: kind %d", topKind()));
    }

    void switchEntryTab() {
        ql::Button* second = onMain([]() -> ql::Button* {
            auto* page = openPopup<ql::EntryListPage>(ql::EntryListPage::kKind);
            return page != nullptr ? page->tabButton(1) : nullptr;
        });
        if (!check(second != nullptr, String("popup"), String("the entry list has its second tab")) ||
            !checkReachable(second, "the entry list's second tab")) {
            return;
        }
        quickTap(second);
        pollUntil(
            [this] {
                return onMain([] {
                    auto* page = openPopup<ql::EntryListPage>(ql::EntryListPage::kKind);
                    return page != nullptr && page->currentTab() == 1;
                });
            },
            String("the entry list's second tab is current after its tap"));
    }

    // A tap on the popup's close button where it takes one; else the back key (noted).
    void closeByTapOrBackKey(const char* opener, int kind) {
        // A popup that came over this one (one the home still had queued, or one its action opened) goes
        // first, as by its close button.
        for (int n = 0; n < 8 && topKind() != kind && kindOpen(kind); ++n) {
            const int over = onMain([] {
                ql::PopupManager* popups = ql::PopupManager::findInstance();
                ql::Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
                if (top == nullptr || top->isClosing() || top->isFinished()) {
                    return -1;
                }
                ql::Button closeButton;
                top->onCloseButton(closeButton);
                top->close();
                return top->getKind();
            });
            if (over >= 0) {
                logNote(String("close"), String::format("kind %d came over kind %d: closed", over, kind));
            }
            waitFor(200);
        }
        ql::Button* close = onMain([this]() -> ql::Button* {
            ql::PopupManager* popups = ql::PopupManager::findInstance();
            ql::Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
            ql::Button* button = top != nullptr ? top->closeButton() : nullptr;
            return top != nullptr && top->canClose() && button != nullptr && isLive(button) && button->isVisible() &&
                           button->isEnabled()
                       ? button
                       : nullptr;
        });
        if (close != nullptr) {
            quickTap(close);
            waitFor(150);
        }
        const bool tapped = close != nullptr && !kindOpen(kind);
        // The back key goes to a popup that has a back button or a shown close button; on any other the
        // home would take it (its quit question), so that popup is closed directly (noted).
        const bool takesBackKey = !tapped && onMain([kind] {
            auto* open = openPopup<ql::Popup>(kind);
            const ql::Button* shownClose = open != nullptr ? open->closeButton() : nullptr;
            return open != nullptr && (open->backButton() != nullptr || (shownClose != nullptr && shownClose->isVisible()));
        });
        if (takesBackKey) {
            pressBackKey();
        } else if (!tapped) {
            check(false, String("close"), String::format("kind %d: neither its close button nor the back key closes it, "
                                                         "closed directly", kind));
            onMain([kind] {
                if (auto* open = openPopup<ql::Popup>(kind)) {
                    open->close();
                }
            });
        }
        waitKindClosed(kind, String::format("the popup of kind %d from %s closed%s", kind, opener,
                                            tapped         ? " by a tap on its close button"
                                            : takesBackKey ? " by the back key"
                                                           : ""));
    }
};

} // namespace

std::unique_ptr<ql::UiTest> makeHomePopupsUiTest(ql::GameInstance& game, ql::UiTestDone onDone) {
    return std::make_unique<HomePopupsUiTest>(game, std::move(onDone));
}
