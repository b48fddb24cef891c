/*
 * Checks a popup that sends one typed text and closes by itself once an awaited condition holds.
 * Its hooks record sent texts and notices, and a flag plays the awaited condition.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/TextEntryPopup.h"

namespace ql::test {
namespace {

// The hooks capture this object, so it must outlive the popup; the tests declare it first, which
// destroys it last.
struct TextEntryTestHooks {
    std::vector<std::string> sent;
    std::vector<std::string> notices;
    bool done = false;
    TextEntryHooks hooks(int maxLength) {
        TextEntryHooks h;
        h.maxLength = maxLength;
        h.send = [this](const String& text) { sent.emplace_back(text.c_str()); };
        h.showFloatingText = [this](const String& text) { notices.emplace_back(text.c_str()); };
        h.waitedFor = [this] { return done; };
        return h;
    }
};

TEST(TextEntryPopup, AnEmptyTextIsRefusedAndAnyOtherSentOnce) {
    TextEntryTestHooks t;
    TextEntryPopup popup(String("Report"), String("Send"), t.hooks(0));
    ASSERT_NE(popup.entry(), nullptr);
    ASSERT_NE(popup.sendButton(), nullptr);
    // A maximum length of 0 in the hooks leaves the entry with 255, while a positive one such as
    // 40 is used as given.
    EXPECT_EQ(popup.entry()->view().maxLength(), 255);
    popup.onButtonPressed(*popup.sendButton());
    EXPECT_TRUE(t.sent.empty());
    EXPECT_EQ(t.notices, std::vector<std::string>{"Write something first."});
    EXPECT_TRUE(popup.isOpenOrIdle());
    popup.entry()->setText(String("A bug near the gate"));
    popup.onButtonPressed(*popup.sendButton());
    EXPECT_EQ(t.sent, std::vector<std::string>{"A bug near the gate"});
    EXPECT_FALSE(popup.entry()->isShown());
    popup.onButtonPressed(*popup.editButton()); // the keyboard again
    EXPECT_TRUE(popup.entry()->isShown());
}

TEST(TextEntryPopup, ClosesWithANoticeOnceWhatItWaitsForHappened) {
    TextEntryTestHooks t;
    TextEntryPopup popup(String("Report"), String("Send"), t.hooks(40));
    EXPECT_EQ(popup.entry()->view().maxLength(), 40);
    // This step makes a check that finds nothing done, and the wait starts again from zero. After
    // 0.5 more no check is due; after 0.5 + 0.6 = 1.1 seconds one is, and it sees the flag.
    popup.update(1.5f);
    EXPECT_FALSE(popup.isClosing() || popup.isClosed());
    t.done = true;
    popup.update(0.5f); // the next check is a second after the last
    EXPECT_FALSE(popup.isClosing() || popup.isClosed());
    popup.update(0.6f);
    EXPECT_TRUE(popup.isClosing() || popup.isClosed());
    EXPECT_EQ(t.notices, std::vector<std::string>{"Sent."});
}

} // namespace
} // namespace ql::test
