/*
 * Drives two text entry panels directly, with setText, button calls and update standing in for the
 * player and for passing time. The message panel reaches the rest of the app through a replaceable
 * set of services, which the fixture swaps for closures that record what is sent and answer
 * whether the home is closing. The timed panel leaves its result in a global record instead. Both
 * the services and the record outlive a panel, so SetUp prepares them before one is made and
 * TearDown puts the services back.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/TextEntryPanels.h"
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
        // The closures capture the fixture, so the former services have to be back before it is
        // destroyed. A sent text is noted as the low id, a space and the text: id 42 with "ok"
        // gives "42 ok".
        previous = std::exchange(PlayerTextPanel::services(),
                                 PlayerTextPanel::Services{[this] { return homeClosing; },
                                                           [this](const LongId& id, const String& text) {
                                                               sent.push_back(std::to_string(id.getLow()) + " " +
                                                                              text.c_str());
                                                               return true;
                                                           }});
        // Emptied because the close button's test expects an empty record, and another test leaves
        // "new name" in it.
        timedEntryRecord() = String();
    }
    void TearDown() override {
        PlayerTextPanel::services() = previous;
        PopupManager::destroyInstance();
    }
    // Either state counts, so the checks do not depend on whether closing has finished.
    static bool closed(const Panel& panel) { return panel.isClosing() || panel.isClosed(); }

    PlayerTextPanel::Services previous;
    std::vector<std::string> sent;
    bool homeClosing = false;
};

TEST_F(TextEntryPanelsTest, TheTextPanelSendsAValidTextOnceTheHintIsGone) {
    // Has to outlive the table, which holds only its c_str(). One character over the limit is
    // enough to be refused.
    const std::string tooLong(PlayerTextPanel::kMaxLength + 1, 'x');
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
        {"too long", true, tooLong.c_str(), false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        PlayerTextPanel panel;
        ASSERT_NE(panel.input(), nullptr);
        ASSERT_NE(panel.submitButton(), nullptr);
        panel.setPlayerId(LongId(0, 42));
        EXPECT_TRUE(panel.isHintShown());
        EXPECT_EQ(panel.input()->text(), String("Write a message"));
        EXPECT_FALSE(panel.submitButton()->isEnabled());
        // Without the tap the text set below is valid, but the hint still counts as shown and the
        // button stays disabled.
        if (c.tapField) {
            panel.onButtonPressed(*panel.fieldButton());
            EXPECT_FALSE(panel.isHintShown());
            EXPECT_EQ(panel.input()->text(), String()) << "the hint leaves the entry";
            EXPECT_TRUE(panel.input()->isShown()) << "the keyboard opens";
        }
        panel.input()->setText(String(c.typed));
        panel.update(0.1f);
        EXPECT_EQ(panel.submitButton()->isEnabled(), c.enabled);
        if (c.fromKeyboard) {
            panel.input()->onSubmit();
            panel.update(0.1f);
        } else {
            // Pressed in the disabled cases too: nothing may be sent then, and the panel has to
            // stay open.
            panel.submitButton()->press();
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(closed(panel), !c.sent.empty());
    }
}

TEST_F(TextEntryPanelsTest, TheTextPanelClosesWithANoticeOnceTheHomeSaysSo) {
    PlayerTextPanel panel;
    homeClosing = true;
    // 0.6 s falls short of the one-second check, while 0.6 + 0.5 = 1.1 s passes it, so the closing
    // is noticed on the second update.
    panel.update(0.6f);
    EXPECT_FALSE(closed(panel)) << "looked at once per second";
    panel.update(0.5f);
    EXPECT_TRUE(closed(panel));
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(panel.closesOnOutsideTap());
    EXPECT_FALSE(panel.animatesOpen());
    EXPECT_FALSE(panel.keepsHomeElementsVisible());
}

TEST_F(TextEntryPanelsTest, TheTimedPanelCountsDownAndKeepsAChangedText) {
    TimedTextPanel panel(String("old name"), 5);
    ASSERT_NE(panel.input(), nullptr);
    ASSERT_NE(panel.okButton(), nullptr);
    EXPECT_EQ(panel.input()->text(), String("old name"));
    EXPECT_FALSE(panel.okButton()->isEnabled()) << "the text it opened with";
    // The steps add up on one panel: 300 s less 90 is 210, or 3 min 30 s; less 209.5 leaves 500
    // ms, shown as 0 s because part seconds are dropped; the last 10 s stop at zero and do not go
    // negative.
    const struct {
        float seconds;
        const char* shown;
        int64_t left;
    } steps[] = {
        {0.0f, "Time left: 5 min", 300000},
        {90.0f, "Time left: 3 min 30 s", 210000},
        {209.5f, "Time left: 0 s", 500},
        {10.0f, "Time left: 0 s", 0},
    };
    for (const auto& s : steps) {
        panel.update(s.seconds);
        EXPECT_EQ(panel.timeLeftText(), String(s.shown)) << s.seconds;
        EXPECT_EQ(panel.millisecondsLeft(), s.left) << s.seconds;
    }
    panel.onButtonPressed(*panel.editButton());
    EXPECT_TRUE(panel.input()->isShown());
    panel.input()->setText(String("new name"));
    panel.update(0.0f);
    EXPECT_TRUE(panel.okButton()->isEnabled());
    // The time ran out above, yet the panel is still open and OK still keeps the changed text.
    panel.okButton()->press();
    EXPECT_TRUE(closed(panel));
    EXPECT_EQ(timedEntryRecord(), String("new name"));
}

TEST_F(TextEntryPanelsTest, TheTimedPanelsCloseButtonKeepsNothingAndATouchHidesTheKeyboard) {
    TimedTextPanel panel(String("old"), 1);
    panel.onButtonPressed(*panel.editButton());
    ASSERT_TRUE(panel.input()->isShown());
    panel.onTouchEnd(TouchEvent{});
    EXPECT_FALSE(panel.input()->isShown());
    // The text differs from the opening one, so there is something to lose when the close button
    // leaves the record empty.
    panel.input()->setText(String("changed"));
    ASSERT_NE(panel.closeButton(), nullptr);
    panel.onButtonPressed(*panel.closeButton());
    EXPECT_TRUE(closed(panel));
    EXPECT_EQ(timedEntryRecord(), String());
}

} // namespace
} // namespace ql::test
