#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ui/Button.h"
#include "ui/RequestPanel.h"

namespace ql::test {
namespace {

TEST(RequestPanel, TheActionSendsOnceWhenReadyAndClosesWhenThereIsNothingToSend) {
    struct Case {
        int64_t value;
        int press; // 0 the action button, 1 and 2 the close buttons
        int state;
        int sent;
        bool closing;
        bool outsideCloses;
    };
    const Case cases[] = {
        {42, 0, 3, 1, false, false}, // sent; waiting
        {0, 0, 1, 0, true, true},    // nothing to send: closes
        {42, 1, 2, 0, true, true},   {42, 2, 2, 0, true, true},
    };
    for (const Case& c : cases) {
        // Both lists get one entry per call, so equal indexes belong to the same message; -1
        // records a null value pointer.
        std::vector<std::pair<int, int>> messages;
        std::vector<int64_t> carried;
        RequestPanel panel(&c.value, this, [&](int service, int type, const int64_t* value) {
            messages.emplace_back(service, type);
            carried.push_back(value != nullptr ? *value : -1);
            return true;
        });
        // Made, it asks for the details of its value.
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0], std::make_pair(11, 14302));
        EXPECT_EQ(carried[0], c.value);
        EXPECT_EQ(panel.getPopupKind(), 33);
        EXPECT_EQ(panel.requestValue(), c.value);
        Button* button = c.press == 0 ? static_cast<Button*>(panel.actionButton()) : panel.closeButton(c.press - 1);
        ASSERT_NE(button, nullptr);
        panel.onButtonPressed(*button);
        panel.onButtonPressed(*button); // a second press changes nothing
        EXPECT_EQ(panel.requestState(), c.state);
        EXPECT_EQ(panel.messagesSent(), c.sent);
        // The 1 is the details request made at construction. The second press adds nothing,
        // because the first one has already left the ready state or started closing.
        EXPECT_EQ(static_cast<int>(messages.size()), 1 + c.sent);
        if (c.sent > 0) {
            EXPECT_EQ(messages[1], std::make_pair(11, 14308));
            EXPECT_EQ(carried[1], -1); // no fields of its own
            // While the panel waits after sending, it cannot be closed by its buttons or by a tap
            // outside.
            EXPECT_FALSE(panel.actionButton()->isEnabled());
            EXPECT_FALSE(panel.closeButton(0)->isEnabled());
            EXPECT_FALSE(panel.closeButton(1)->isEnabled());
        }
        EXPECT_EQ(panel.isClosing() || panel.isClosed(), c.closing);
        EXPECT_EQ(panel.closesOnOutsideTap(), c.outsideCloses);
    }
}

TEST(RequestPanel, ANullValueStartsWithNothingToSendAndAFailedSendLeavesItReady) {
    std::unique_ptr<RequestPanel> panel;
    // The details cannot be asked for either: reported.
    EXPECT_EQ(errorsDuring([&] { panel = createRequestPanel(nullptr, nullptr, [](int, int, const int64_t*) { return false; }); }), 1);
    EXPECT_EQ(panel->requestState(), 1);
    EXPECT_TRUE(panel->closesOnOutsideTap());
    // A negative value still counts as something to send, unlike 0 or null.
    const int64_t value = -7;
    int asked = 0;
    // Only the details request succeeds. The && stops at other types, so asked counts details
    // requests alone and the action message fails.
    RequestPanel ready(&value, nullptr, [&asked](int, int type, const int64_t*) { return type == 14302 && ++asked > 0; });
    EXPECT_EQ(asked, 1);
    // The failed send is reported once and not counted, and the panel stays in state 2, so the
    // button can be pressed again.
    EXPECT_EQ(errorsDuring([&] { ready.onButtonPressed(*ready.actionButton()); }), 1);
    EXPECT_EQ(ready.messagesSent(), 0);
    EXPECT_EQ(ready.requestState(), 2); // still ready, its buttons enabled
    EXPECT_TRUE(ready.actionButton()->isEnabled());
}

} // namespace
} // namespace ql::test
