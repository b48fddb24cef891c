/*
 * Drives three text panels by hand: each is built on the stack, its buttons are handed to its
 * handlers, text is put into its entry and frame time is passed to update. What a panel sends or
 * answers is caught by functions swapped into shared slots or given to its constructor, and these
 * append to lists that the cases compare. One derived fixture opens a peer session instead and
 * checks what the server read. The slots, the word panel's settings and its record of the kept
 * text are shared between panels, so they are set around the tests and a leftover value would show
 * up in a later case.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "screens/TextEntryPanels.h"
#include "AppFixtures.h"
#include "MemoryTexts.h"
#include "net/MessageManager.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

class TextEntryPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PopupManager::createInstance();
        // Both functions capture the fixture, so TearDown has to put the previous services back
        // before the fixture is gone. The second one records the low half of the id, a space and
        // the text, as in "42 ok".
        previous = std::exchange(EntryNamePopup::services(),
                                 EntryNamePopup::Services{[this] { return homeClosing; },
                                                           [this](const LongId& id, const String& text) {
                                                               sent.push_back(std::to_string(id.getLow()) + " " +
                                                                              text.c_str());
                                                               return true;
                                                           }});
        // The record outlives the panel that fills it, so a text kept by an earlier test is
        // cleared before this one compares it.
        timedEntryRecord() = String();
        texts_.texts["TID_CONFIRM_WORD"] = String("Delete");
        texts_.texts["TID_CONFIRM_WORD_MESSAGE"] = String("Type <WORD> to remove <SUBJECT> (<DETAIL>).");
        texts_.texts["TID_CONFIRM_WORD_CANCEL"] = String("Cancel");
        texts_.texts["TID_CONFIRM_WORD_KEEP"] = String("Keep");
        texts_.texts["TID_CONFIRM_WORD_TIME_LEFT"] = String("Time left: <TIME>");
        // The subject reaches the panel as this key and appears in the message as these words,
        // while the detail is passed as plain words and appears unchanged.
        texts_.texts["TID_SUBJECT"] = String("the blue team");
    }
    void TearDown() override {
        // These settings belong to the class, not to one panel, so the lengths and the five
        // minutes that single tests set would otherwise carry over. A length of 0 lets the word's
        // own length be the limit.
        ConfirmWordPanel::setConfiguredLength(0);
        ConfirmWordPanel::setTimeLimitMinutes(10);
        EntryNamePopup::services() = previous;
        PopupManager::destroyInstance();
    }
    // Either state counts, since a panel that has begun to close need not have finished when the
    // test looks at it.
    static bool closed(const Panel& panel) { return panel.isClosing() || panel.isClosed(); }

    EntryNamePopup::Services previous;
    MemoryTexts texts_; // installed while the fixture lives
    std::vector<std::string> sent;
    // Read by the first service at each call, so a test can change it after the panel has been
    // made.
    bool homeClosing = false;
};

TEST_F(TextEntryPanelsTest, TheTextPanelSendsAValidTextOnceTheHintIsGone) {
    // One character over the limit and all characters alike, so dropping the first one in the
    // table gives the same text as the entry's cut at the end. It must outlive the cases, which
    // hold a pointer into it.
    const std::string tooLong(EntryNamePopup::kMaxLength + 1, 'x');
    const struct {
        const char* name;
        bool tapField;
        const char* typed;
        bool fromKeyboard; // the keyboard's submit in place of the button
        bool enabled;
        std::vector<std::string> sent;
    } cases[] = {
        {"typed and sent", true, "see you there", false, true, {"42 see you there"}},
        {"sent from the keyboard", true, "ok", true, true, {"42 ok"}},
        {"the hint still shown", false, "see you there", false, false, {}},
        {"only spaces", true, "   ", false, false, {}},
        {"a control character", true, "a\tb", false, false, {}},
        {"nothing typed", true, "", false, false, {}},
        // The entry holds a set text to its limit: what is sent is the text cut there.
        {"too long: cut to the limit", true, tooLong.c_str(), false, true, {"42 " + tooLong.substr(1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        EntryNamePopup panel;
        ASSERT_NE(panel.input(), nullptr);
        ASSERT_NE(panel.submitButton(), nullptr);
        panel.setPlayerId(LongId(0, 42));
        EXPECT_TRUE(panel.isHintShown());
        EXPECT_EQ(panel.input()->text(), String("Write a message"));
        EXPECT_FALSE(panel.submitButton()->isEnabled());
        if (c.tapField) {
            panel.onButtonPressed(*panel.fieldButton());
            EXPECT_FALSE(panel.isHintShown());
            EXPECT_EQ(panel.input()->text(), String()) << "the hint leaves the entry";
            EXPECT_TRUE(panel.input()->isShown()) << "the keyboard opens";
        }
        // In the case without a tap this sets a valid text while the hint still counts as shown,
        // and the button must stay disabled: the text alone is not enough.
        panel.input()->setText(String(c.typed));
        panel.update(0.1f);
        EXPECT_EQ(panel.submitButton()->isEnabled(), c.enabled);
        if (c.fromKeyboard) {
            // The keyboard's submit is followed by a frame before the result is checked, while the
            // button's press is checked straight away.
            panel.input()->onSubmit();
            panel.update(0.1f);
        } else {
            // Pressed in the disabled cases too: the press must then send nothing and leave the
            // panel open.
            panel.submitButton()->press();
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(closed(panel), !c.sent.empty());
    }
}

TEST_F(TextEntryPanelsTest, TheTextPanelClosesWithANoticeOnceTheHomeSaysSo) {
    EntryNamePopup panel;
    homeClosing = true;
    // The first 0.6 s fall short of a second, so the raised flag has no effect yet; 0.5 s more
    // make 1.1 s, and the panel closes.
    panel.update(0.6f);
    EXPECT_FALSE(closed(panel)) << "looked at once per second";
    panel.update(0.5f);
    EXPECT_TRUE(closed(panel));
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(panel.closesOnOutsideTap());
    EXPECT_FALSE(panel.animatesOpen());
    EXPECT_FALSE(panel.keepsHomeElementsVisible());
}

// The player text panel sends what its entry holds, whatever it is, to its player and closes; closing it
// any other way sends nothing.
TEST_F(TextEntryPanelsTest, ThePlayerTextPanelSendsWhatTheEntryHoldsAndCloses) {
    std::vector<std::string> toPlayer;
    const PlayerTextPanel::Sender previousSender = std::exchange(
        PlayerTextPanel::sender(), [&toPlayer](const LongId& id, const String& text) {
            // An empty text is recorded as "7 " with its trailing space, which keeps it apart from
            // nothing having been sent.
            toPlayer.push_back(std::to_string(id.getLow()) + " " + text.c_str());
            return true;
        });
    const struct {
        const char* name;
        int fieldTaps;
        const char* typed; // null: nothing typed
        bool send;         // else the close button
        std::vector<std::string> sent;
    } cases[] = {
        {"typed and sent", 1, "see you there", true, {"7 see you there"}},
        {"an empty text is sent too", 1, nullptr, true, {"7 "}},
        {"the placeholder is what the entry holds untouched", 0, nullptr, true, {"7 Write a message"}},
        {"a second tap keeps the typed text", 2, "ok", true, {"7 ok"}},
        {"closed without sending", 1, "never mind", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toPlayer.clear();
        PlayerTextPanel panel(LongId(0, 7), String("Rival"));
        EXPECT_EQ(panel.getPopupKind(), 13);
        ASSERT_NE(panel.input(), nullptr);
        ASSERT_NE(panel.sendButton(), nullptr);
        ASSERT_NE(panel.fieldButton(), nullptr);
        for (int i = 0; i < c.fieldTaps; ++i) {
            panel.onButtonPressed(*panel.fieldButton());
            EXPECT_TRUE(panel.input()->isShown()) << "the keyboard opens";
            // Typed after the first tap only, so that the case with two taps shows whether a later
            // tap empties the entry again: "ok" has to survive it.
            if (i == 0 && c.typed != nullptr) {
                panel.input()->setText(String(c.typed));
            }
        }
        // The first tap takes the placeholder out, which is why one tap without typing sends an
        // empty text. The flag is false from then on and further taps leave the entry's text
        // alone.
        EXPECT_EQ(panel.isFirstEdit(), c.fieldTaps == 0);
        if (c.send) {
            panel.onButtonPressed(*panel.sendButton());
        } else {
            panel.closeViaCloseButton();
        }
        EXPECT_EQ(toPlayer, c.sent);
        EXPECT_TRUE(closed(panel));
    }
    PlayerTextPanel::sender() = previousSender;
}

// Over a connected session, the panel's own sender puts 14317 on the wire: the server reads the player's
// id and the typed text.
class PlayerTextOverPeerTest : public TextEntryPanelsTest, protected test::PeerSession {
protected:
    // The global message manager is noted before the session opens, so that the one from before it
    // can be brought back. TearDown undoes these steps in reverse order.
    void SetUp() override {
        TextEntryPanelsTest::SetUp();
        previousManager = MessageManager::global();
        openPeerSession();
    }
    void TearDown() override {
        closePeerSession();
        MessageManager::setGlobal(previousManager);
        TextEntryPanelsTest::TearDown();
    }
    MessageManager* previousManager = nullptr;
};

TEST_F(PlayerTextOverPeerTest, TheSentTextReachesTheServerWithThePlayersId) {
    // The two halves of the id differ and neither is zero, so "3-7" at the peer shows that none
    // was lost and that they were not swapped.
    PlayerTextPanel panel(LongId(3, 7), String("Rival"));
    ASSERT_NE(panel.input(), nullptr);
    panel.onButtonPressed(*panel.fieldButton());
    panel.input()->setText(String("see you there"));
    panel.onButtonPressed(*panel.sendButton());
    // The text reaches the peer some time after the press, so its stats are read only after this
    // wait; running into the time limit ends the test here.
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return !s.playerTexts.empty(); }, 3000));
    EXPECT_EQ(peer.stats().playerTexts, (std::vector<std::string>{"3-7 see you there"}));
    EXPECT_TRUE(closed(panel));
}

TEST_F(TextEntryPanelsTest, TheConfirmationAsksForTheWordAndAnswersOnceItIsTyped) {
    struct Case {
        // With 0 the entry takes the length of the word, 6 for "Delete". Another value is used as
        // it stands, even below the word's length: 3 leaves "del", which can never match.
        int configured;
        const char* typed;
        int entryLength;
        const char* kept; // what the entry holds
        bool confirmed;
    };
    const Case cases[] = {
        {0, "delete", 6, "delete", true},     // the word's length; any case
        {0, "deleted", 6, "delete", true},    // trimmed to the word's length
        {3, "delete", 3, "del", false},       // a configured length that cannot hold the word
        {12, "remove", 12, "remove", false},  // another word
        {0, "", 6, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared for each case, because a confirmed one leaves its text here and the unconfirmed
        // cases after it expect an empty record.
        timedEntryRecord() = String();
        ConfirmWordPanel::setConfiguredLength(c.configured);
        std::vector<int> answers;
        // The panel hands this 42 to the function on confirmation, so a list holding a single 42
        // shows that it answered once and with the right value.
        ConfirmWordPanel panel(42, String("TID_SUBJECT"), String("three members"),
                               [&answers](int value) { answers.push_back(value); });
        EXPECT_EQ(panel.getPopupKind(), 7);
        EXPECT_EQ(panel.expectedWord().view(), "Delete");
        EXPECT_EQ(panel.messageText().view(), "Type Delete to remove the blue team (three members).");
        ASSERT_NE(panel.cancelButton(), nullptr);
        ASSERT_NE(panel.keepButton(), nullptr);
        ASSERT_NE(panel.editButton(), nullptr);
        EXPECT_EQ(panel.cancelButton()->getLastLabelText().view(), "Cancel");
        EXPECT_EQ(panel.keepButton()->getLastLabelText().view(), "Keep");
        ASSERT_NE(panel.entry(), nullptr);
        EXPECT_EQ(panel.entry()->field()->getText().view(), "Delete") << "the word field shows the word";
        EXPECT_EQ(panel.entryLength(), c.entryLength);
        EXPECT_FALSE(panel.confirmButton()->isEnabled()); // nothing typed yet
        EXPECT_FALSE(panel.confirmButton()->isInteractive());
        panel.onButtonPressed(*panel.editButton());
        EXPECT_TRUE(panel.entry()->isShown()) << "the button over the word field opens the keyboard";
        panel.entry()->view().insertText(c.typed);
        EXPECT_EQ(panel.entry()->text().view(), c.kept);
        panel.update(0.1f);
        EXPECT_EQ(panel.confirmButton()->isEnabled(), c.confirmed);
        EXPECT_EQ(panel.confirmButton()->isInteractive(), c.confirmed);
        // Handed to the panel even while the button is disabled: the handler itself must then
        // refuse, with no answer given, the panel open and the keyboard still up.
        panel.onButtonPressed(*panel.confirmButton());
        EXPECT_EQ(answers, c.confirmed ? std::vector<int>{42} : std::vector<int>{});
        EXPECT_EQ(closed(panel), c.confirmed);
        EXPECT_EQ(panel.entry()->isShown(), !c.confirmed) << "confirming closes the keyboard";
        EXPECT_EQ(timedEntryRecord().view(), c.confirmed ? c.kept : "") << "the kept text";
        if (!c.confirmed) {
            panel.onButtonPressed(*panel.keepButton());
            EXPECT_EQ(panel.entry()->field()->getText().view(), *c.kept != '\0' ? c.kept : "Delete")
                << "with the keyboard down the field shows the typed text, or the word when none is typed";
        }
        panel.entry()->setActive(false);
    }
}

TEST_F(TextEntryPanelsTest, TheConfirmationCountsDownItsTimeLimit) {
    ConfirmWordPanel::setTimeLimitMinutes(5);
    ConfirmWordPanel panel(1, String("TID_SUBJECT"), String("x"));
    // One panel runs through the steps, so their order matters and the times add up: 300000 ms
    // less 90 s leave 210000, less 209.5 s leave 500, and 10 s more stop at 0 instead of going
    // below it. The half second left already reads "0 s", as the text drops fractions.
    const struct {
        float seconds;
        const char* shown;
        int64_t left;
    } steps[] = {
        {0.0f, "Time left: 5 min 0 s", 300000}, // compact, no hours: the seconds show
        {90.0f, "Time left: 3 min 30 s", 210000},
        {209.5f, "Time left: 0 s", 500},
        {10.0f, "Time left: 0 s", 0},
        {-3.0f, "Time left: 0 s", 0}, // a negative frame time does not give time back
    };
    for (const auto& s : steps) {
        panel.update(s.seconds);
        EXPECT_EQ(panel.timeLeftText(), String(s.shown)) << s.seconds;
        EXPECT_EQ(panel.millisecondsLeft(), s.left) << s.seconds;
    }
    EXPECT_FALSE(closed(panel)) << "the time running out does not close it";
}

TEST_F(TextEntryPanelsTest, TheConfirmationsKeyboardAndItsClosingButtonsKeepNothing) {
    struct Case {
        const char* name;
        bool closes;
    };
    const Case cases[] = {{"cancel", true}, {"close", true}, {"keep", false}, {"touch end", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> answers;
        ConfirmWordPanel panel(5, String("TID_SUBJECT"), String("x"),
                               [&answers](int value) { answers.push_back(value); });
        ASSERT_NE(panel.closeButton(), nullptr);
        panel.onButtonPressed(*panel.editButton());
        ASSERT_TRUE(panel.entry()->isShown());
        // The right word is typed, so the empty list of answers below is due to the way the panel
        // was left and not to a word that fails to match.
        panel.entry()->view().insertText("Delete");
        panel.update(0.0f);
        // The case's name picks the action, and a name without a branch of its own ends in the
        // touch.
        const std::string name = c.name;
        if (name == "cancel") {
            panel.onButtonPressed(*panel.cancelButton());
        } else if (name == "close") {
            panel.onButtonPressed(*panel.closeButton());
        } else if (name == "keep") {
            panel.onButtonPressed(*panel.keepButton());
        } else {
            panel.onTouchEnd(TouchEvent{});
        }
        EXPECT_FALSE(panel.entry()->isShown()) << "the keyboard is hidden";
        EXPECT_EQ(panel.entry()->text().view(), "Delete") << "the typed text stays";
        EXPECT_EQ(closed(panel), c.closes);
        EXPECT_TRUE(answers.empty());
        // The entry still holds the matching word, yet none of the four ways stores it; confirming
        // is what fills the record.
        EXPECT_EQ(timedEntryRecord(), String());
    }
}

} // namespace
} // namespace ql::test
