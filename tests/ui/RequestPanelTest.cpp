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
        std::vector<std::pair<int, int>> messages;
        RequestPanel panel(&c.value, this, [&messages](int service, int type) {
            messages.emplace_back(service, type);
            return true;
        });
        EXPECT_EQ(panel.getPopupKind(), 33);
        EXPECT_EQ(panel.requestValue(), c.value);
        Button* button = c.press == 0 ? static_cast<Button*>(panel.actionButton()) : panel.closeButton(c.press - 1);
        ASSERT_NE(button, nullptr);
        panel.onButtonPressed(*button);
        panel.onButtonPressed(*button); // a second press changes nothing
        EXPECT_EQ(panel.requestState(), c.state);
        EXPECT_EQ(panel.messagesSent(), c.sent);
        EXPECT_EQ(static_cast<int>(messages.size()), c.sent);
        if (c.sent > 0) {
            EXPECT_EQ(messages[0], std::make_pair(11, 14308));
            EXPECT_FALSE(panel.actionButton()->isEnabled());
            EXPECT_FALSE(panel.closeButton(0)->isEnabled());
            EXPECT_FALSE(panel.closeButton(1)->isEnabled());
        }
        EXPECT_EQ(panel.isClosing() || panel.isClosed(), c.closing);
        EXPECT_EQ(panel.closesOnOutsideTap(), c.outsideCloses);
    }
}

TEST(RequestPanel, ANullValueStartsWithNothingToSendAndAFailedSendLeavesItReady) {
    auto panel = createRequestPanel(nullptr, nullptr, [](int, int) { return false; });
    EXPECT_EQ(panel->requestState(), 1);
    EXPECT_TRUE(panel->closesOnOutsideTap());
    const int64_t value = -7;
    RequestPanel ready(&value, nullptr, [](int, int) { return false; });
    EXPECT_EQ(errorsDuring([&] { ready.onButtonPressed(*ready.actionButton()); }), 1);
    EXPECT_EQ(ready.messagesSent(), 0);
    EXPECT_EQ(ready.requestState(), 2); // still ready, its buttons enabled
    EXPECT_TRUE(ready.actionButton()->isEnabled());
}

} // namespace
} // namespace ql::test
