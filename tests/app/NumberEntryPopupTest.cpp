// The number-entry popup (keypad and text entry), the home screen's button event and the purchase
// popup's item reset.
#include "app/ClientEventSenders.h"
#include "app/CodedBreadcrumbs.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/NumberEntryPopup.h"
#include "app/QLIDManager.h"
#include "CurrentPopups.h"
#include "ReadyHome.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "net/HomeDataMessage.h"
#include "home/HomeCommands.h"
#include "net/ClientEvent.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ql {
namespace {

// Collects what a popup sends out, in place of its two outgoing hooks. The hooks capture this, so
// a Sink must not be moved away between attach and the popup's last update.
struct Sink {
    std::vector<std::string> events;
    std::vector<int32_t> numbers;

    void attach(NumberEntryPopup& popup) {
        popup.sendEvent = [this](std::unique_ptr<ClientEvent>& event) {
            // An event is kept as its name, a space and its parameter text, so a test can search
            // either. It is taken by reference and left with the caller.
            events.push_back(std::string(event->name.c_str()) + " " + event->paramsText().c_str());
            return true;
        };
        popup.addCommand = [this](std::unique_ptr<Command> command) {
            auto* typed = dynamic_cast<SetProgressFlag25Command*>(command.get());
            // A command of another type is noted as -1, which no valid entry from 1 to 99 can
            // match. The command itself is destroyed when the hook is done.
            numbers.push_back(typed != nullptr ? typed->getInt(0) : -1);
            return true;
        };
    }
};

// A digit that would take the number past 99 is dropped: 4, 2, 5 stays 42. Leading zeros take no
// place, so 0, 0, 5 is 5. Deleting removes the last digit, and at 0 it changes nothing; 0 is shown
// as two dashes and keeps confirm locked.
TEST(NumberEntryPopupTest, KeypadNumberLocksConfirmOutsideOneTo99) {
    const struct {
        std::vector<int> keys; // -1: delete
        int32_t number;
        bool locked;
        const char* shown;
    } cases[] = {
        {{}, 0, true, "--"},           {{0}, 0, true, "--"},          {{7}, 7, false, "7"},
        {{1, 0}, 10, false, "10"},     {{4, 2}, 42, false, "42"},     {{9, 9}, 99, false, "99"},
        {{4, 2, 5}, 42, false, "42"},  {{4, 2, -1}, 4, false, "4"},   {{5, -1}, 0, true, "--"},
        {{-1, -1}, 0, true, "--"},     {{0, 0, 5}, 5, false, "5"},
    };
    for (const auto& c : cases) {
        NumberEntryPopup popup(NumberEntryPopup::Mode::kKeypad, nullptr);
        Sink sink;
        sink.attach(popup);
        for (int key : c.keys) {
            key < 0 ? popup.pressDelete() : popup.pressDigit(key);
        }
        popup.update(0.016f);
        EXPECT_EQ(popup.number(), c.number);
        EXPECT_EQ(popup.confirmButton().isLocked(), c.locked) << c.number;
        EXPECT_STREQ(popup.shownText().c_str(), c.shown);
    }
}

// The whole text has to be a number from 1 to 99. 4a is refused and not read as 4, and the long
// run of nines, too large for 32 bits, must lock confirm and not wrap into the range.
TEST(NumberEntryPopupTest, TextEntryRejectsOutOfRangeAndNonDigits) {
    const struct {
        const char* text;
        bool locked;
    } cases[] = {{"", true}, {"0", true}, {"1", false}, {"99", false}, {"100", true},
                 {"-5", true}, {"4a", true}, {"99999999999999", true}};
    for (const auto& c : cases) {
        NumberEntryPopup popup(NumberEntryPopup::Mode::kTextEntry, nullptr);
        Sink sink;
        sink.attach(popup);
        popup.setEntryText(String(c.text));
        popup.pressDigit(3); // the keypad is not used in this mode
        popup.update(0.016f);
        EXPECT_EQ(popup.confirmButton().isLocked(), c.locked) << c.text;
    }
}

TEST(NumberEntryPopupTest, ConfirmSendsOnceAndHandsOnTheNumber) {
    NumberEntryPopup popup(NumberEntryPopup::Mode::kKeypad, nullptr);
    Sink sink;
    sink.attach(popup);

    // A locked confirm submits nothing.
    popup.pressConfirm();
    popup.update(0.016f);
    EXPECT_TRUE(sink.numbers.empty());

    popup.pressDigit(2);
    popup.pressDigit(7);
    // Confirm is only noted here; the update that follows hands the number on. The second update
    // shows that the request is used up, since 27 arrives once.
    popup.pressConfirm();
    popup.update(0.016f);
    popup.update(0.016f);
    EXPECT_EQ(sink.numbers, std::vector<int32_t>{27});
    EXPECT_EQ(popup.submissions(), 1);
    // shown went out with the first update, while confirm was still locked, and submit with the
    // later one.
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_NE(sink.events[0].find("\"shown\""), std::string::npos);
    EXPECT_NE(sink.events[1].find("\"submit\""), std::string::npos);
    EXPECT_NE(sink.events[1].find("\"keypad\""), std::string::npos);
}

TEST(NumberEntryPopupTest, KindIsRegisteredAndMakesTheKeypadPopup) {
    registerNumberEntryPopupKind();
    registerNumberEntryPopupKind(); // twice is harmless
    std::unique_ptr<Popup> popup = PopupKindRegistry::instance().create(NumberEntryPopup::kKind);
    auto* entry = dynamic_cast<NumberEntryPopup*>(popup.get());
    ASSERT_NE(entry, nullptr);
    // Text entry ignores pressDigit, so a number of 5 also proves that the registered kind makes
    // the keypad variant.
    entry->pressDigit(5);
    EXPECT_EQ(entry->number(), 5);
}

using test::ReadyHome;

// The popup closes itself when a number is recorded and the ask-again value is not 1. So 27
// recorded with 1 stays open, while with 0 or 2 it closes; with nothing recorded it stays for 0
// and 1 alike.
TEST(NumberEntryPopupTest, StaysWhileTheNumberIsNeededOrAskedAgainElseReportsAndCloses) {
    const struct {
        int32_t askAgain;
        int32_t recorded;
        bool closes;
    } cases[] = {{0, 0, false}, {1, 0, false}, {1, 27, false}, {0, 27, true}, {2, 27, true}};
    for (const auto& c : cases) {
        ReadyHome home(c.askAgain, c.recorded);
        ASSERT_TRUE(home.mode->isReady());
        NumberEntryPopup popup(NumberEntryPopup::Mode::kKeypad, home.mode.get());
        Sink sink;
        sink.attach(popup);
        popup.addBreadcrumb = [](int) {};
        popup.pressDigit(3);
        popup.update(0.016f);
        EXPECT_EQ(popup.isClosed(), c.closes) << c.askAgain << " " << c.recorded;
        // back() on an empty list is undefined, so emptiness is tested first. The closing report
        // is expected as the last event, so no earlier one is searched.
        const bool closedReported = !sink.events.empty() && sink.events.back().find("\"closed\"") != std::string::npos;
        EXPECT_EQ(closedReported, c.closes);
        // A closed popup takes no confirm: only an open one hands the number on (and then closes).
        popup.pressConfirm();
        popup.update(0.016f);
        // 3 was typed before the popup closed, so in the closing cases it is a valid number that
        // must still not be sent.
        EXPECT_EQ(sink.numbers, c.closes ? std::vector<int32_t>{} : std::vector<int32_t>{3});
        EXPECT_TRUE(popup.isClosed());
    }
}

TEST(NumberEntryPopupTest, FirstUpdateReportsAndLeavesOneBreadcrumbUnlessAnotherScreenIsPending) {
    std::vector<int> codes;
    // A static can be used inside the lambda without a capture. It points at the local codes, so
    // the sink has to be removed before this test returns.
    static std::vector<int>* recorded = nullptr;
    recorded = &codes;
    setCodedBreadcrumbSink([](int code) { recorded->push_back(code); });
    GameInstance game;
    game.start(nullptr);
    {
        NumberEntryPopup popup(NumberEntryPopup::Mode::kTextEntry, nullptr);
        Sink sink;
        sink.attach(popup);
        // Three updates, but one breadcrumb and one event: the report belongs to the first update
        // alone.
        for (int i = 0; i < 3; ++i) {
            popup.update(0.016f);
        }
        EXPECT_EQ(codes, std::vector<int>{NumberEntryPopup::kShownBreadcrumb});
        ASSERT_EQ(sink.events.size(), 1u);
        EXPECT_NE(sink.events[0].find("\"shown\""), std::string::npos);
        EXPECT_NE(sink.events[0].find("\"text\""), std::string::npos);
    }
    // Another screen on its way, each case alone on a game instance of its own: an alert held back until a
    // screen can show it (no mode manager here), a screen request parked behind it, a restart. The popup
    // about to be replaced reports nothing.
    const std::vector<std::function<void(GameInstance&)>> pendingScreens = {
        [](GameInstance& g) {
            // The request answers false because no alert can be shown yet; it is held back and not
            // lost, as the next check shows.
            EXPECT_FALSE(requestSystemAlert(3, 0, false));
            EXPECT_TRUE(g.isAlertDeferred());
        },
        [](GameInstance&) {
            EXPECT_FALSE(requestSystemAlert(3, 0, false));
            EXPECT_FALSE(requestSystemAlert(4, 0, false));
            // The alert of kind 3 is the one held back, so 4 is the kind parked behind it.
            EXPECT_EQ(pendingSystemAlertKind(), 4);
        },
        [](GameInstance& g) { g.requestRestart(); },
    };
    for (size_t i = 0; i < pendingScreens.size(); ++i) {
        SCOPED_TRACE(i);
        // Parked requests are not kept in the game instance, so making a new one does not clear
        // them; without this a case could inherit the pending screen of the one before.
        resetSystemAlertRequests();
        GameInstance other;
        other.start(nullptr);
        EXPECT_FALSE(other.hasPendingScreen());
        pendingScreens[i](other);
        EXPECT_TRUE(other.hasPendingScreen());
        NumberEntryPopup popup(NumberEntryPopup::Mode::kKeypad, nullptr);
        Sink sink;
        sink.attach(popup);
        popup.update(0.016f);
        popup.update(0.016f);
        EXPECT_TRUE(sink.events.empty());
        // The one code is still that of the text entry popup above; the popups of this loop add
        // none.
        EXPECT_EQ(codes.size(), 1u);
    }
    resetSystemAlertRequests();
    setCodedBreadcrumbSink(nullptr);
    addAppCodedBreadcrumb(8); // without a sink: a plain breadcrumb, nothing recorded
    EXPECT_EQ(codes.size(), 1u);
}

TEST(NumberEntryPopupTest, ButtonsCountReportOpenTheAccountWindowAndEditTheNumber) {
    GameInstance game;
    game.start(nullptr);
    LocalQLIDManager account;
    account.enabled = true;
    std::vector<std::string> views;
    // The listener notes each view asked for, so a press of the account button can be counted.
    account.setWindowListener([&](const String& view) { views.emplace_back(view.c_str()); });
    setQLIDManager(&account);
    NumberEntryPopup popup(NumberEntryPopup::Mode::kKeypad, nullptr);
    Sink sink;
    sink.attach(popup);
    using P = NumberEntryPopup;
    // The steps run on one popup, so numbers and counters build up from row to row. 4 then 2 gives
    // 42, 7 is dropped, and a delete leaves 4; at the end a delete gives 0 and another leaves it
    // there.
    const struct {
        int id;
        int32_t number;
        int why, help, windows;
        const char* event; // text the last event holds (null: no new event)
    } steps[] = {
        {P::kDigit0 + 4, 4, 0, 0, 0, nullptr},       {P::kDigit0 + 2, 42, 0, 0, 0, nullptr},
        {P::kDigit0 + 7, 42, 0, 0, 0, nullptr},      {P::kDelete, 4, 0, 0, 0, nullptr},
        {P::kWhy, 4, 1, 0, 0, "\"page\":\"why\""},   {P::kHelp, 4, 1, 1, 0, "\"page\":\"help\""},
        {P::kHelp, 4, 1, 2, 0, "\"page\":\"help\""}, {P::kAccount, 4, 1, 2, 1, "age_gate_account {\"action\":\"age_gate\""},
        {P::kDelete, 0, 1, 2, 1, nullptr},            {P::kDelete, 0, 1, 2, 1, nullptr},
    };
    // No update runs during the steps, so shown has not been sent and the list holds nothing but
    // what the presses report.
    size_t events = 0;
    for (const auto& step : steps) {
        Button* button = popup.buttonFor(step.id);
        ASSERT_NE(button, nullptr) << step.id;
        popup.onButtonPressed(*button); // through the popup's button actions
        EXPECT_EQ(popup.number(), step.number) << step.id;
        // The popup was not given the game; its why and help presses land in counters 0 and 1 of
        // the running instance.
        EXPECT_EQ(game.counter(0), step.why);
        EXPECT_EQ(game.counter(1), step.help);
        EXPECT_EQ(static_cast<int>(views.size()), step.windows);
        if (step.event == nullptr) {
            EXPECT_EQ(sink.events.size(), events) << step.id;
        } else {
            ASSERT_EQ(sink.events.size(), events + 1) << step.id;
            EXPECT_NE(sink.events.back().find(step.event), std::string::npos) << sink.events.back();
        }
        events = sink.events.size();
    }
    // Confirm goes through the next update; text entry mode has no keypad.
    popup.onButtonPressed(*popup.buttonFor(P::kDigit0 + 9));
    popup.onButtonPressed(*popup.buttonFor(P::kConfirm));
    popup.update(0.016f);
    // The steps left 0, so the digit makes 9, and one update both sends it and closes the popup.
    EXPECT_EQ(sink.numbers, std::vector<int32_t>{9});
    EXPECT_TRUE(popup.isClosed());
    NumberEntryPopup text(NumberEntryPopup::Mode::kTextEntry, nullptr);
    EXPECT_EQ(text.buttonFor(P::kDigit0), nullptr);
    EXPECT_NE(text.buttonFor(P::kAccount), nullptr);
    // account is a local, so the manager pointer is cleared before it is destroyed.
    setQLIDManager(nullptr);
}

// Value 15 decides whether the prompt opens: at 1 it opens even with 30 already recorded, and at 0
// it stays away even with nothing recorded.
TEST(NumberEntryPopupTest, TheHomeAsksOnceWhileNoNumberIsRecordedAndTheAnswerIsRecorded) {
    GameInstance game;
    game.start(nullptr);
    PopupManager::createInstance();
    const struct {
        int32_t askAgain;
        int32_t recorded;
        bool opens;
    } cases[] = {{1, 0, true}, {0, 0, false}, {1, 30, true}};
    for (const auto& c : cases) {
        ReadyHome home(c.askAgain, c.recorded);
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->runFirstVisitPrompt(), c.opens);
        auto* popup = dynamic_cast<NumberEntryPopup*>(PopupManager::findInstance()->findPopupByType(NumberEntryPopup::kKind));
        ASSERT_EQ(popup != nullptr, c.opens);
        if (!c.opens) {
            continue;
        }
        EXPECT_EQ(popup->mode(), NumberEntryPopup::Mode::kKeypad); // the player is outside the rollout
        // Takes the events so that they go nowhere; the command hook is left alone, so the number
        // goes through the home's own command queue.
        popup->sendEvent = [](std::unique_ptr<ClientEvent>&) { return true; };
        popup->pressDigit(2);
        popup->pressDigit(7);
        popup->pressConfirm();
        PopupManager::findInstance()->update(0.016f);
        EXPECT_EQ(home.mode->pendingCount(), 1u);
        // The queued command runs inside the home's logic steps. Four steps of 0.1 seconds give it
        // time to run, which the empty queue confirms.
        for (int i = 0; i < 4; ++i) {
            home.mode->updateLogicOnly(0.1f);
        }
        EXPECT_EQ(home.mode->pendingCount(), 0u);
        // In the last case 27 replaces the recorded 30.
        EXPECT_EQ(home.config(NumberEntryPopup::kNumberConfig), 27);
        EXPECT_EQ(PopupManager::findInstance()->findPopupByType(NumberEntryPopup::kKind), nullptr);
        PopupManager::findInstance()->update(0.016f);
        // Value 15 alone decides: asked again while it still asks, not once it is cleared.
        EXPECT_TRUE(holder->runFirstVisitPrompt());
        PopupManager::findInstance()->closeAll();
        PopupManager::findInstance()->update(0.016f);
        // The context hands the settings out as const, so the constness is cast away to clear the
        // value in place. Changing the existing entry avoids a second one with the same id.
        auto* settings = const_cast<HomeSettings*>(home.mode->context()->getLinkedContext());
        ASSERT_NE(settings, nullptr);
        for (ConfigValue& value : settings->configValues) {
            if (value.id == NumberEntryPopup::kAskAgainConfig) {
                value.value = 0;
            }
        }
        ASSERT_EQ(home.config(NumberEntryPopup::kAskAgainConfig), 0);
        EXPECT_FALSE(holder->runFirstVisitPrompt());
        EXPECT_EQ(PopupManager::findInstance()->getPopupCount(), 0);
    }
    PopupManager::destroyInstance();
}

// The home's first-visit prompts, run by its update: a player who has played gets the number entry only
// while value 15 asks for it (a number recorded in value 25 does not matter); one who has not played gets
// the prompt to play, again whenever nothing else is open; with a popup open, or inside the rollout of key 8 before the second
// stage, neither opens.
TEST(NumberEntryPopupTest, TheHomesFirstVisitPromptsFollowThePlayedPlayerValue15AndTheRollout) {
    GameInstance game;
    game.start(nullptr);
    // Found anew at each use: each home deletes the manager as it ends.
    test::CurrentPopups popups;
    constexpr int kNone = -1;
    const struct {
        int32_t played;
        int32_t askAgain;
        int32_t recorded;
        int32_t rollout8; // the model's value for key 8 (1: every player)
        int32_t stage;
        bool popupOpen;
        int opens;
    } cases[] = {
        {1, 1, 0, 0, 2, false, NumberEntryPopup::kKind},
        {1, 0, 0, 0, 2, false, kNone},
        {1, 2, 0, 0, 2, false, kNone},
        {1, 1, 30, 0, 2, false, NumberEntryPopup::kKind},
        {0, 0, 0, 0, 2, false, HomeScreenHolder::kFirstBattlePromptKind},
        {0, 1, 0, 0, 2, false, HomeScreenHolder::kFirstBattlePromptKind},
        {0, 0, 0, 0, 2, true, kNone},
        {1, 1, 0, 0, 2, true, kNone},
        {0, 0, 0, 1, 1, false, kNone},
        {1, 1, 0, 1, 1, false, kNone},
        {0, 0, 0, 1, 2, false, HomeScreenHolder::kFirstBattlePromptKind},
        {0, 0, 0, 0, 1, false, HomeScreenHolder::kFirstBattlePromptKind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "played " << c.played << " value15 " << c.askAgain << " number " << c.recorded
                                          << " rollout " << c.rollout8 << " stage " << c.stage << " open " << c.popupOpen);
        ReadyHome home(
            [&c](HomeSettings& settings, HomeModel& model) {
                // A 0 in the table means that the value is left out of the home, not stored as 0;
                // the same goes for the two below.
                if (c.askAgain != 0) {
                    settings.addConfigValue(15, c.askAgain);
                }
                if (c.recorded != 0) {
                    settings.addConfigValue(25, c.recorded);
                }
                if (c.rollout8 != 0) {
                    model.addConfigValue(HomeScreenHolder::kPromptRolloutKey, c.rollout8);
                }
            },
            nullptr, c.stage, [&c](PlayerState& player) { player.countersEtoJ[0] = c.played; });
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        // Popups left open once the home is ready are closed first, and the update lets the
        // manager finish closing them, so that the case starts from none.
        popups->closeAll();
        popups->update(0.016f);
        if (c.popupOpen) {
            ASSERT_TRUE(popups->showPopup(createTextPopup(7, String("open")), true));
        }
        // With popupOpen the count does not start at 0, so the check is on the difference.
        const int before = popups->getPopupCount();
        EXPECT_EQ(holder->runFirstVisitPrompt(), c.opens != kNone);
        EXPECT_EQ(popups->getPopupCount(), before + (c.opens != kNone ? 1 : 0));
        if (c.opens != kNone) {
            EXPECT_EQ(popups->getTopPopup()->getKind(), c.opens);
        }
        if (c.opens == HomeScreenHolder::kFirstBattlePromptKind) {
            // Closed, it comes back at the next frame with nothing open; not while it is open.
            EXPECT_FALSE(holder->runFirstVisitPrompt());
            popups->closeAll();
            popups->update(0.016f);
            EXPECT_TRUE(holder->runFirstVisitPrompt());
        }
        popups->closeAll();
        popups->update(0.016f);
    }
    PopupManager::destroyInstance();
}

TEST(NumberEntryPopupTest, RolloutTakesEveryNthPlayerByTheLowHalf) {
    const struct {
        int32_t value;
        int32_t low;
        bool in;
    } cases[] = {{0, 0, false}, {-5, 0, false}, {1, 100000, true}, {1, 99999, false}, {100000, 7, true},
                 {200000, 7, true}, {3, 33333, true}, {3, 33334, false}, {50, -4000, true}};
    for (const auto& c : cases) {
        // The cases fit a period of 100000 / value: 3 gives 33333, so 33333 is in and 33334 is
        // not, 1 takes multiples of 100000, and 50 gives 2000, which divides -4000. The values 0
        // and -5 take nobody. At 200000 the whole-number division would give 0, which cannot be a
        // divisor, and the player is in.
        EXPECT_EQ(HomeScreenHolder::isInRollout(c.value, LongId(0, c.low)), c.in) << c.value << " " << c.low;
    }
}

// The alternative flag changes the value for the shop and mail buttons; battle reports the same
// word either way. With reporting off, or for a button without a name, there is no event.
TEST(HomeButtonEventTest, ValueByButtonAndState) {
    const struct {
        const char* name;
        bool reporting;
        bool alternative;
        const char* value; // null: no event
    } cases[] = {
        {"btn_friends", true, false, "btn_friends"}, {"btn_friends", false, false, nullptr},
        {"", true, false, nullptr},                  {kHomeShopButton, true, false, kHomeShopButton},
        {kHomeShopButton, true, true, "shop_offer"}, {kHomeMailButton, true, true, "mail_unread"},
        {kHomeMailButton, true, false, kHomeMailButton}, {kHomeBattleButton, true, false, "battle"},
        {kHomeBattleButton, true, true, "battle"},
    };
    for (const auto& c : cases) {
        Button button;
        button.setName(String(c.name));
        auto event = makeHomeButtonEvent(&button, c.reporting, c.alternative);
        if (c.value == nullptr) {
            EXPECT_EQ(event, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(event, nullptr) << c.name;
        EXPECT_STREQ(event->name.c_str(), kHomeButtonEventName);
        // The whole text is compared, so an extra parameter or other spacing would fail.
        EXPECT_EQ(std::string(event->paramsText().c_str()), std::string("{\"button\":\"") + c.value + "\"}");
    }
    EXPECT_EQ(makeHomeButtonEvent(nullptr, true, false), nullptr);
    EXPECT_FALSE(sendHomeButtonEvent(nullptr, true));
}

// A purchase popup that records how its items were marked.
class ItemsPopup final : public Popup {
public:
    using Popup::Popup;
    // The call is noted and not passed to the base class, so the list is the full record of what
    // the store events did to this popup.
    void setPopupItemsState(const String& id, bool on) override {
        calls.push_back(std::string(id.c_str()) + (on ? ":on" : ":off"));
    }
    std::vector<std::string> calls;
};

TEST(StoreEventsTest, CancelAndFailureResetTheOpenPurchasePopupsItems) {
    EXPECT_FALSE(sendCancelEvent()); // no popup manager, no server: nothing to reset, nothing sent
    PopupManager::createInstance();
    auto owned = std::make_unique<ItemsPopup>(32);
    // showPopup takes ownership, so plain pointers are kept to read the calls afterwards. They are
    // not used once destroyInstance has run.
    ItemsPopup* purchase = owned.get();
    auto otherOwned = std::make_unique<ItemsPopup>(31);
    ItemsPopup* other = otherOwned.get();
    ASSERT_TRUE(PopupManager::findInstance()->showPopup(std::move(owned)));
    ASSERT_TRUE(PopupManager::findInstance()->showPopup(std::move(otherOwned), false, true));
    sendCancelEvent();
    sendFailureEvent(901206);
    // One reset comes from the cancel and one from the failure. The popup of kind 31 is open as
    // well and gets no call, so the reset is aimed at the purchase popup and not at whatever is
    // open.
    EXPECT_EQ(purchase->calls, (std::vector<std::string>{":off", ":off"}));
    EXPECT_TRUE(other->calls.empty());
    PopupManager::destroyInstance();
}

} // namespace
} // namespace ql
