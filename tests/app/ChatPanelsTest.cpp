#include "app/ChatPanels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixtures.h"
#include "TestSupport.h"
#include "app/ChatPanelSlot.h"
#include "app/GroupState.h"
#include "net/MessageManager.h"
#include "ui/InputField.h"
#include "ui/TextField.h"

namespace ql {
namespace {

// The drawer opens at 1.9 of its travel per second: fully open after about 0.53 s, with the buttons off
// at once; once it closes they come back when the fraction has fallen below 0.9.
TEST(ChatPanelDrawerTest, TheButtonsFadeWithTheDrawer) {
    GroupChatPanel panel;
    EXPECT_FLOAT_EQ(panel.buttonAlpha(), 1.0f);
    panel.drawerOpen = true;
    EXPECT_FALSE(panel.buttonsEnabled()) << "an open drawer turns the buttons off at once";
    const struct {
        float time;
        float fraction;
    } opening[] = {{0.1f, 0.19f}, {0.5f, 0.95f}, {0.53f, 1.0f}, {1.0f, 1.0f}};
    float elapsed = 0.0f;
    for (const auto& step : opening) {
        panel.update(step.time - elapsed);
        elapsed = step.time;
        EXPECT_NEAR(panel.openFraction(), step.fraction, 0.01f) << step.time;
    }
    panel.drawerOpen = false;
    panel.update(0.05f); // 0.905: alpha below 0.1
    EXPECT_FALSE(panel.buttonsEnabled());
    panel.update(0.01f); // 0.886
    EXPECT_TRUE(panel.buttonsEnabled());
    panel.update(10.0f);
    EXPECT_FLOAT_EQ(panel.openFraction(), 0.0f);
    panel.update(-1.0f);
    panel.update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(panel.openFraction(), 0.0f) << "a broken frame time moves nothing";
}

// A slot that notes its tab requests being cancelled.
class NotingSlot final : public ChatPanelSlot {
public:
    int32_t badgeCount() const override { return 0; }
    StreamList* streamList() const override { return nullptr; }
    MessagePtr makeIdPairMessage(const LongId&, const LongId&) const override { return MessagePtr(); }
    void refresh() override {}
    bool listOption() const override { return false; }
    bool isShown() const override { return false; }
    void collapse() override {}
    void cancelTabRequest() override { ++cancelled; }
    int cancelled = 0;
};

// A drawer the player types into, given to a panel that was not built.
struct TestDrawer {
    explicit TestDrawer(ChatPanelBase& panel) { panel.drawerField = &input; }
    TextField field;
    LimitedInputField input{&field};
};

class ChatPanelsSendTest : public ::testing::Test, protected test::PeerSession {
protected:
    void SetUp() override { openPeerSession(); }
    void TearDown() override {
        closePeerSession();
        GroupState::deleteInstance();
    }
    std::vector<std::string> requests(size_t count) {
        peer.waitFor([count](const PeerStats& s) { return s.accountRequests.size() >= count; }, 3000);
        return peer.stats().accountRequests;
    }
};

// Texts without anything but separators send nothing: the group chat keeps what was typed, the room chat
// empties its drawer either way and cancels its host's tab request.
TEST_F(ChatPanelsSendTest, TypedTextsGoToTheGroupAndTheRoom) {
    GroupChatPanel group;
    RoomChatPanel room;
    TestDrawer groupDrawer(group);
    TestDrawer roomDrawer(room);
    NotingSlot host;
    std::unique_ptr<LazyPanelLink> link(room.attach());
    link->host = &host;
    const struct {
        const char* typed;
        bool sent;
    } lines[] = {{"hi all", true}, {"\n\n", false}, {"", false}, {"a\nb", true}};
    for (const auto& line : lines) {
        group.drawerField->setText(String(line.typed));
        EXPECT_EQ(group.sendTypedText(), line.sent) << line.typed;
        EXPECT_EQ(group.typedText(), line.sent ? String() : String(line.typed)) << line.typed;
        room.drawerField->setText(String(line.typed));
        EXPECT_EQ(room.sendTypedText(), line.sent) << line.typed;
        EXPECT_TRUE(room.typedText().isEmpty()) << line.typed;
    }
    EXPECT_EQ(host.cancelled, 4);
    const std::vector<std::string> expected = {"14315 \"hi all\"", "14359 \"hi all\"", "14315 \"ab\"",
                                               "14359 \"ab\""};
    EXPECT_EQ(requests(expected.size()), expected);
}

// While the connection counts down to its next try the group chat sends nothing and keeps what was typed;
// once the countdown is over the same text goes out.
TEST_F(ChatPanelsSendTest, TheGroupChatWaitsForTheConnectionCountdown) {
    GroupChatPanel group;
    TestDrawer drawer(group);
    manager.setReconnection(MessageManager::kReconnectWaitState, 30.0f);
    group.drawerField->setText(String("held"));
    EXPECT_FALSE(group.sendTypedText());
    EXPECT_EQ(group.typedText(), String("held"));
    manager.setReconnection(0, 0.0f);
    EXPECT_TRUE(group.sendTypedText());
    EXPECT_TRUE(group.typedText().isEmpty());
    EXPECT_EQ(requests(1), std::vector<std::string>{"14315 \"held\""}) << "one send, after the countdown";
}

// A text that the message manager cannot send (no connection) still leaves the group drawer: the drawer
// empties once the text is handed over, as it does for a text that goes out.
TEST(ChatPanelsNoConnectionTest, TheGroupDrawerEmptiesAlsoWhenTheSendFails) {
    MessageManager unconnected;
    MessageManager::setGlobal(&unconnected);
    GroupChatPanel group;
    TestDrawer drawer(group);
    group.drawerField->setText(String("lost"));
    EXPECT_FALSE(group.sendTypedText());
    EXPECT_TRUE(group.typedText().isEmpty());
    MessageManager::setGlobal(nullptr);
    GroupState::deleteInstance();
}

} // namespace
} // namespace ql
