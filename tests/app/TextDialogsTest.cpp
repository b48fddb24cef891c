// The text dialogs against a real peer on 127.0.0.1: what each mode sends, what reaches the listener, and
// the stored text's popup.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PeerServer.h"
#include "app/TextDialogs.h"
#include "port/input/KeyInput.h"
#include "ui/InputField.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "TestPopupManager.h"

namespace ql {
namespace {

// Keeps texts and prompts apart and in arrival order, so a case can tell a refused text, which
// gives a prompt, from one handed on.
class RecordingListener final : public TextDialogListener {
public:
    void onDialogText(const String& text) override { texts.emplace_back(text.c_str()); }
    void onDialogPrompt(const String& prompt) override { prompts.emplace_back(prompt.c_str()); }
    std::vector<std::string> texts;
    std::vector<std::string> prompts;
};

class TextDialogsTest : public ::testing::Test {
protected:
    // The order matters: the peer has to be started before there is a port to connect to, and the
    // manager is built on a connection that is already up.
    void SetUp() override {
        ConnectionSettings settings;
        settings.port = peer.start();
        auto opening = std::make_unique<Message10100>();
        opening->protocolVersion = 1;
        ASSERT_TRUE(connection.connect(settings, std::move(opening), std::make_unique<Message10101>(),
                                       LoginDetails{LongId(1, 2), String("token")}));
        // isConnected can still be false when connect returns, so this polls for up to 3 s; the
        // assert after the loop catches a timeout.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!connection.isConnected() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(connection.isConnected());
        manager = std::make_unique<MessageManager>(&connection);
        // The dialogs' constructors take no manager, so the global one has to be set before a
        // dialog sends.
        MessageManager::setGlobal(manager.get());
        registerPopupParts();
    }
    void TearDown() override {
        // Cleared while the manager still exists: it is freed with the fixture, after TearDown,
        // and the global pointer would otherwise dangle into the next test.
        MessageManager::setGlobal(nullptr);
        PopupManager::destroyInstance();
    }
    // The peer's record of the texts once `count` arrived (or after 3 s).
    std::vector<std::string> received(size_t count) {
        // The wait ends at count or more and its outcome is not checked: after a timeout the
        // shorter list is returned and the caller's comparison fails.
        peer.waitFor([count](const PeerStats& s) { return s.textRequests.size() >= count; }, 3000);
        return peer.stats().textRequests;
    }

    // Members are destroyed in reverse order, so the manager goes before the connection it points
    // to, and the connection before the peer.
    PeerServer peer{PeerScenario::kSession, 10};
    ServerConnection connection;
    std::unique_ptr<MessageManager> manager;
};

TEST_F(TextDialogsTest, EachModeSendsOrHandsOnByTheTextsLength) {
    struct Case {
        int mode;
        std::vector<const char*> submitted;
        int sent;                      // messages the dialog sent
        std::vector<std::string> texts; // what reached the listener
        size_t prompts;
    };
    const Case cases[] = {
        {TextDialog::kConfirmMode, {"Red Owl", "Red Owl"}, 2, {}, 0}, // every confirm goes out
        {TextDialog::kConfirmMode, {"x", ""}, 0, {}, 2},              // too short: the prompt, nothing sent
        {TextDialog::kOnceMode, {"Blue Fox", "Blue Fox"}, 1, {}, 0},  // once per dialog
        {TextDialog::kOnceMode, {"y", "Blue Fox"}, 1, {}, 1},         // a short text does not use the once
        {TextDialog::kListenerMode, {"Green Elk", "z"}, 0, {"Green Elk", "z"}, 0},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        // A new dialog per case starts the once mode and the sent counter afresh, while the
        // connection and the peer's record carry on through the whole table.
        TextDialog dialog(c.mode, String("Name"), &listener);
        for (const char* text : c.submitted) {
            dialog.submit(String(text));
        }
        EXPECT_EQ(dialog.messagesSent(), c.sent) << c.mode << " " << c.submitted[0];
        EXPECT_EQ(listener.texts, c.texts) << c.mode << " " << c.submitted[0];
        EXPECT_EQ(listener.prompts.size(), c.prompts) << c.mode << " " << c.submitted[0];
        for (const std::string& prompt : listener.prompts) {
            EXPECT_EQ(prompt, "Type at least two characters.");
        }
    }
    // A two-byte single character is one character: still too short.
    RecordingListener listener;
    TextDialog dialog(TextDialog::kConfirmMode, String("Name"), &listener);
    EXPECT_FALSE(dialog.submit(String("\xc3\xa9")));
    EXPECT_EQ(listener.prompts.size(), 1u);

    // The record spans the whole test in sending order: two from the first case, none from the
    // second, one each from the third and fourth, none from the listener mode, which makes four.
    EXPECT_EQ(received(4), (std::vector<std::string>{"10212 \"Red Owl\" confirmed", "10212 \"Red Owl\" confirmed",
                                                     "14600 \"Blue Fox\"", "14600 \"Blue Fox\""}));
}

TEST_F(TextDialogsTest, TheReturnKeyInTheEntrySubmitsAsTheOkButtonDoes) {
    struct Case {
        int mode;
        std::vector<const char*> typed; // each typed into an emptied entry, then the return key
        int sent;
        std::vector<std::string> texts;
        size_t prompts;
    };
    const Case cases[] = {
        {TextDialog::kConfirmMode, {"Red Owl", "x"}, 1, {}, 1},
        {TextDialog::kOnceMode, {"Blue Fox", "Blue Fox"}, 1, {}, 0}, // the entry sends once only
        {TextDialog::kOnceMode, {"y"}, 0, {}, 1},
        {TextDialog::kListenerMode, {"Green Elk", "z"}, 0, {"Green Elk", "z"}, 0},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        TextDialog dialog(c.mode, String("Name"), &listener);
        ASSERT_NE(dialog.entry(), nullptr);
        for (const char* text : c.typed) {
            // Without this the next text could be added to the last one: "x" would become "Red
            // Owlx", long enough to send, and no prompt would be seen.
            dialog.entry()->setText(String());
            dialog.entry()->setActive(true);
            dialog.entry()->view().insertText(text);
            // The newline goes in on its own as the return key, so the submission starts in the
            // entry's view and not with a call to submit.
            dialog.entry()->view().insertText("\n");
        }
        EXPECT_EQ(dialog.messagesSent(), c.sent) << c.mode << " " << c.typed[0];
        EXPECT_EQ(listener.texts, c.texts) << c.mode << " " << c.typed[0];
        EXPECT_EQ(listener.prompts.size(), c.prompts) << c.mode << " " << c.typed[0];
    }
    EXPECT_EQ(received(2), (std::vector<std::string>{"10212 \"Red Owl\" confirmed", "14600 \"Blue Fox\""}));
}

TEST_F(TextDialogsTest, TheStoredTextGoesOutFromTheFirstButtonOnly) {
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    auto made = std::make_unique<StoredTextPopup>(String("Your link"), String("group-link-42"));
    // showPopup takes ownership, so a raw pointer is kept to press the buttons and read the
    // popup's state afterwards.
    StoredTextPopup* sending = made.get();
    ASSERT_TRUE(popups->showPopup(std::move(made), true));
    // The button pointer is null for both popups; the id alone tells OK from the other button.
    sending->onActionButton(nullptr, text_dialogs::kOkId);
    EXPECT_TRUE(sending->hasSent());
    EXPECT_TRUE(sending->isClosing() || sending->isClosed());

    made = std::make_unique<StoredTextPopup>(String("Your link"), String("not this one"));
    StoredTextPopup* cancelled = made.get();
    ASSERT_TRUE(popups->showPopup(std::move(made), true));
    cancelled->onActionButton(nullptr, 0);
    EXPECT_FALSE(cancelled->hasSent());
    EXPECT_TRUE(cancelled->isClosing() || cancelled->isClosed());

    // Waits for two although one is expected, so that a text wrongly sent by the second popup gets
    // time to arrive. A passing run therefore waits out the 3 s.
    EXPECT_EQ(received(2), (std::vector<std::string>{"17683 \"group-link-42\""}));
}

} // namespace
} // namespace ql
