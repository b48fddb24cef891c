// The small listeners popups and pages give to buttons: closing the owner on one button, handing a
// choice's data to a callback object and closing the page, and answering the owner's name.

#include <gtest/gtest.h>

#include <vector>

#include "screens/cards/ButtonForwarding.h"
#include "ui/Button.h"
#include "ui/PagedPopup.h"
#include "ui/Panel.h"

namespace ql {
namespace {

TEST(ButtonForwardingTest, OnlyTheOwnersCloseButtonClosesIt) {
    struct Case {
        const char* name;
        bool pressClose;
        bool withButton;
        bool closes;
    };
    const Case cases[] = {
        {"the close button", true, true, true},
        {"another button", false, true, false},
        {"no close button set", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel owner;
        GameButton close;
        GameButton other;
        PanelCloseButtonListener listener(owner, c.withButton ? &close : nullptr);
        listener.onButtonPressed(c.pressClose ? close : other);
        EXPECT_EQ(owner.isClosed(), c.closes);
    }
}

struct Recorder final : IButtonDataCallback {
    void onButtonData(void* data) override { received.push_back(data); }
    std::vector<void*> received;
};

TEST(ButtonForwardingTest, AChoiceHandsItsDataToTheCallbackThenClosesThePage) {
    int choice = 3;
    TabPage page(7);
    Recorder recorder;
    PageDataButtonListener listener(page, &recorder);
    CallbackButton withData(&choice);
    listener.onButtonPressed(withData);
    ASSERT_EQ(recorder.received.size(), 1u);
    EXPECT_EQ(recorder.received[0], &choice);
    EXPECT_TRUE(page.isClosing());

    // A button without data hands null; without a callback object the page still closes.
    GameButton plain;
    listener.onButtonPressed(plain);
    ASSERT_EQ(recorder.received.size(), 2u);
    EXPECT_EQ(recorder.received[1], nullptr);
    TabPage second(8);
    PageDataButtonListener alone(second, nullptr);
    alone.onButtonPressed(withData);
    EXPECT_TRUE(second.isClosing());
}

TEST(ButtonForwardingTest, TheNameIsTheOwnersTextAsItIsNow) {
    String ownerName("first_name");
    OwnerTextListener listener(ownerName);
    EXPECT_EQ(listener.listenerText(), String("first_name"));
    ownerName = String("renamed");
    EXPECT_EQ(listener.listenerText(), String("renamed"));
    GameButton button;
    listener.onButtonPressed(button);
    EXPECT_EQ(ownerName, String("renamed"));
}

} // namespace
} // namespace ql
