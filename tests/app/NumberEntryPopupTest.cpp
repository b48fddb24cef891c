// The number-entry popup (keypad and text entry), the home screen's button event and the purchase
// popup's item reset.
#include "app/ClientEventSenders.h"
#include "app/NumberEntryPopup.h"
#include "home/HomeCommands.h"
#include "net/ClientEvent.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ql {
namespace {

struct Sink {
    std::vector<std::string> events;
    std::vector<int32_t> numbers;

    void attach(NumberEntryPopup& popup) {
        popup.sendEvent = [this](std::unique_ptr<ClientEvent>& event) {
            events.push_back(std::string(event->name.c_str()) + " " + event->paramsText().c_str());
            return true;
        };
        popup.addCommand = [this](std::unique_ptr<Command> command) {
            auto* typed = dynamic_cast<SetProgressFlag25Command*>(command.get());
            numbers.push_back(typed != nullptr ? typed->getInt(0) : -1);
            return true;
        };
    }
};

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
    popup.pressConfirm();
    popup.update(0.016f);
    popup.update(0.016f);
    EXPECT_EQ(sink.numbers, std::vector<int32_t>{27});
    EXPECT_EQ(popup.submissions(), 1);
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
    entry->pressDigit(5);
    EXPECT_EQ(entry->number(), 5);
}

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
        EXPECT_EQ(std::string(event->paramsText().c_str()), std::string("{\"button\":\"") + c.value + "\"}");
    }
    EXPECT_EQ(makeHomeButtonEvent(nullptr, true, false), nullptr);
    EXPECT_FALSE(sendHomeButtonEvent(nullptr, true));
}

// A purchase popup that records how its items were marked.
class ItemsPopup final : public Popup {
public:
    using Popup::Popup;
    void setPopupItemsState(const String& id, bool on) override {
        calls.push_back(std::string(id.c_str()) + (on ? ":on" : ":off"));
    }
    std::vector<std::string> calls;
};

TEST(StoreEventsTest, CancelAndFailureResetTheOpenPurchasePopupsItems) {
    EXPECT_FALSE(sendCancelEvent()); // no popup manager, no server: nothing to reset, nothing sent
    PopupManager::createInstance();
    auto owned = std::make_unique<ItemsPopup>(32);
    ItemsPopup* purchase = owned.get();
    auto otherOwned = std::make_unique<ItemsPopup>(31);
    ItemsPopup* other = otherOwned.get();
    ASSERT_TRUE(PopupManager::findInstance()->showPopup(std::move(owned)));
    ASSERT_TRUE(PopupManager::findInstance()->showPopup(std::move(otherOwned), false, true));
    sendCancelEvent();
    sendFailureEvent(901206);
    EXPECT_EQ(purchase->calls, (std::vector<std::string>{":off", ":off"}));
    EXPECT_TRUE(other->calls.empty());
    PopupManager::destroyInstance();
}

} // namespace
} // namespace ql
