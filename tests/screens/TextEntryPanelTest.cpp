// The numbered text-entry panel made from its export: its title and text, its buttons heard by it, the
// entry field limited to 15 characters with its three refused texts, the hint hidden.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HomePressFixture.h"
#include "PopupTestSupport.h"
#include "screens/messages/TextEntryPanel.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace tep = text_entry_panel;

std::string textOf(MovieClip* clip, const char* name) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

using TextEntryPanelTest = HomePressFixture;

TEST_F(TextEntryPanelTest, ItShowsItsNumberAndTextAndLimitsItsEntry) {
    // In place before the panel is made, because the label of the confirm button is read back
    // below as this key's text.
    const auto texts = test::memoryTexts({{tep::kConfirmKey, "Done"}});
    TextEntryPanel panel(3, String("hello"));
    MovieClip* clip = panel.getClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::string(panel.name().c_str()), tep::kName);
    EXPECT_EQ(textOf(clip, tep::kTitleField), "Entry 3");
    EXPECT_EQ(textOf(clip, tep::kTextField), "hello");
    EXPECT_EQ(std::string(panel.initialText().c_str()), "hello");
    ASSERT_NE(panel.confirmButton(), nullptr);
    EXPECT_EQ(std::string(panel.confirmButton()->getLastLabelText().c_str()), "Done");
    ASSERT_NE(panel.extraButton(), nullptr);
    ASSERT_NE(panel.entry(), nullptr);
    EXPECT_EQ(panel.entry()->maxTextLength(), tep::kMaxLength);
    EXPECT_TRUE(panel.entry()->getText().isEmpty());
    // Copied into plain strings so that the whole list is compared at once, its order and length
    // included.
    std::vector<std::string> refused;
    for (const String& text : panel.entry()->blockedTexts()) {
        refused.emplace_back(text.c_str());
    }
    EXPECT_EQ(refused, (std::vector<std::string>{"\n", "\r", "\t"}));
    EXPECT_TRUE(panel.entry()->isAutoFit());
    // Twenty letters, a to t, are set and the first fifteen, a to o, remain: the limit cuts the
    // tail, and it holds for a text set by code too.
    panel.entry()->setText(String("abcdefghijklmnopqrst"));
    EXPECT_EQ(std::string(panel.entry()->getText().c_str()), "abcdefghijklmno") << "at most 15 characters";
    EXPECT_FALSE(clip->getChildByName(tep::kHiddenChild)->isVisible());
}

} // namespace
} // namespace ql
