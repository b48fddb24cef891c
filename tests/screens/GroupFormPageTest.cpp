// The group form page: its form, its title, and what the server's group results do to the form and the page.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FontStageTest.h"
#include "TestPopupManager.h"
#include "UiTestTexts.h"
#include "net/CatalogueMessage.h"
#include "screens/cards/GroupFormPage.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/SettingsForm.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace gfp = group_form_page;

// Hands group messages straight to a form page and reads back the state of the form and the page,
// with no server involved. Each result case first puts the form in its sent state by hand; without
// that, a form released by the answer would look the same as one that never waited.
class GroupFormPageTest : public test::FontStageTest {
protected:
    // The form as a sent one: waiting for the answer, its submit button disabled.
    static void markSent(SettingsForm& form) {
        // Both are set because the answer has to undo both: the flag and the disabled button are
        // checked separately.
        form.sending = true;
        form.submitButton->setEnabled(false);
    }
};

TEST_F(GroupFormPageTest, TheFormIsTheCreateFormAndThePagesOnlyContent) {
    test::ScopedTestTexts texts;
    texts.set(gfp::kTitleKey, "New group");
    std::unique_ptr<GroupFormPage> page = GroupFormPage::create();
    EXPECT_EQ(page->getPageId(), gfp::kPageId);
    ASSERT_NE(page->form(), nullptr);
    EXPECT_FALSE(page->form()->editMode);
    EXPECT_EQ(page->form()->allowedValues().size(), static_cast<size_t>(settings_form::kTrophyChoiceCount));
    EXPECT_EQ(page->form()->getParent(), page.get());
    EXPECT_EQ(page->getChildCountShort(), 1);
    TextField title;
    page->fillTitle(&title);
    EXPECT_EQ(std::string(title.getText().c_str()), "New group");
    // A null field must be accepted and simply ignored.
    page->fillTitle(nullptr);
    EXPECT_FALSE(page->isBusy());
}

TEST_F(GroupFormPageTest, AGroupResultLetsTheFormSendAgainAndCode10ClosesThePage) {
    const struct Case {
        int32_t type;
        int32_t code;
        bool answered; // the form takes presses again
        bool closes;
    } cases[] = {
        {gfp::kResultType, 3, true, false},
        {gfp::kResultType, 0, true, false},
        {gfp::kResultType, gfp::kCreatedCode, true, true},
        {14302, gfp::kCreatedCode, false, false}, // another message leaves the form waiting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " code " << c.code);
        // Each row needs its own page: the created code leaves its page closing, which would fail
        // the 14302 row after it.
        std::unique_ptr<GroupFormPage> page = GroupFormPage::create();
        SettingsForm& form = *page->form();
        markSent(form);
        auto message = makeCatalogueMessage(c.type);
        ASSERT_NE(message, nullptr);
        // Only a result message is given the code. In the 14302 row the code appears in the trace
        // alone, so that row tests the message type.
        if (c.type == gfp::kResultType) {
            message->fields().setNumber("code", c.code);
        }
        // The return is 0 in all four rows, handled or not, so only the state checked below shows
        // whether the page acted.
        EXPECT_EQ(page->handleMessage(*message), 0);
        EXPECT_EQ(form.sending, !c.answered);
        EXPECT_EQ(form.submitButton->isEnabled(), c.answered);
        EXPECT_EQ(page->isClosing(), c.closes);
    }
}

} // namespace
} // namespace ql
