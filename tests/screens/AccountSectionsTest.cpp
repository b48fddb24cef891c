// The account pages' building blocks from the sample clips: the expandable text box, the code section
// (its two cases, its buttons tapped on the stage, its pending work) and the hosted content page.

#include "screens/cards/AccountSections.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CurrentHome.h"
#include "HomePressFixture.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "PopupTestSupport.h"
#include "app/ClientSession.h"
#include "app/HomeScreenActions.h"
#include "app/ModeManager.h"
#include "home/HomeContext.h"
#include "ui/Button.h"
#include "ui/ConnectionPopup.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql {
namespace {

namespace as = account_sections;

std::string labelOf(Button* button) {
    MovieClip* clip = button != nullptr ? button->getDisplayClip() : nullptr;
    TextField* field = clip != nullptr ? clip->findTextField("label") : nullptr;
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

class AccountSectionsTest : public test::PopupStage<HomePressFixture>, protected test::RunningHome {
protected:
    void SetUp() override {
        PopupStage::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        texts = test::memoryTexts({{as::kCodeTitleKey, "Creator code"},
                                   {as::kEnterKey, "Enter"},
                                   {as::kChangeKey, "Change"},
                                   {as::kClearKey, "Remove"},
                                   {as::kHostedTitleKey, "News"}});
        enterRunningHome(LongId(1, 100000));
    }
    void TearDown() override {
        leaveRunningHome(game);
        texts.reset();
        PopupStage::TearDown();
    }

    // Hears the section's buttons and hands them to it, as the account screen does.
    struct Owner final : IButtonListener {
        void onButtonPressed(Button& button) override {
            ++presses;
            if (section != nullptr) {
                section->press(button);
            }
        }
        const String& listenerText() const override { return name; }
        CodeSection* section = nullptr;
        int presses = 0;
        String name{"owner"};
    };

    std::unique_ptr<test::MemoryTexts> texts;
};

TEST_F(AccountSectionsTest, TheTextBoxKeepsTheRoomAroundItsTextAndStartsHidden) {
    for (const bool shortVariant : {false, true}) {
        auto box = ExpandableTextBox::create(shortVariant);
        ASSERT_NE(box->getClip(), nullptr) << shortVariant;
        EXPECT_EQ(std::string(box->getExportName().c_str()), shortVariant ? as::kShortBoxExport : as::kBoxExport);
        ASSERT_NE(box->box(), nullptr);
        ASSERT_NE(box->text(), nullptr);
        EXPECT_NE(box->marker(), nullptr);
        // The sample box is 160 high; the texts' boxes 100 and 40.
        const float margin = shortVariant ? 120.0f : 60.0f;
        EXPECT_FLOAT_EQ(box->boxMargin(), margin) << shortVariant;
        EXPECT_NEAR(box->box()->getScaleY() * 160.0f, margin, 0.01f) << "the box set to that height";
        EXPECT_FALSE(box->isVisible());
    }
}

// Without a code: the enter label, no clear button or code, the hint shown. With one: the change label,
// the code, the clear button and the label shown, the hint hidden.
TEST_F(AccountSectionsTest, TheSectionShowsEitherCaseOfTheStoredCode) {
    for (const char* code : {"", "FRIEND42"}) {
        currentHomeContext()->setStoredCode(String(code));
        ScalableWidget widget{String(as::kClipFile), String(as::kCodeExport)};
        ASSERT_NE(widget.getClip(), nullptr);
        Owner owner;
        CodeSection section;
        section.build(&owner, widget);
        const bool hasCode = code[0] != '\0';
        EXPECT_EQ(std::string(section.storedCode().c_str()), code);
        ASSERT_NE(section.enterButton(), nullptr);
        ASSERT_NE(section.clearButton(), nullptr);
        ASSERT_NE(section.codeText(), nullptr);
        EXPECT_EQ(labelOf(section.enterButton()), hasCode ? "Change" : "Enter") << code;
        EXPECT_EQ(labelOf(section.clearButton()), "Remove");
        EXPECT_EQ(section.clearButton()->isVisible(), hasCode) << code;
        EXPECT_EQ(section.codeText()->isVisible(), hasCode) << code;
        if (hasCode) {
            EXPECT_EQ(std::string(section.codeText()->getText().c_str()), code);
        }
        EXPECT_EQ(widget.getClip()->getChildByName(as::kCodeLabel)->isVisible(), hasCode) << code;
        EXPECT_EQ(widget.getClip()->getChildByName(as::kCodeHint)->isVisible(), !hasCode) << code;
        EXPECT_EQ(std::string(widget.getClip()->findTextField(as::kCodeTitle)->getText().c_str()), "Creator code");
        EXPECT_EQ(section.enterButton()->getListener(), &owner);
        EXPECT_EQ(section.clearButton()->getListener(), &owner);
    }
    currentHomeContext()->setStoredCode(String());
}

// Tapped on the stage: the clear button opens the clear question (the generic dialog in mode 106) over
// what is open; the enter button asks for the code entry panel (kind 54), which nothing registers here.
TEST_F(AccountSectionsTest, TheButtonsOpenTheClearQuestionAndAskForTheCodeEntryPanel) {
    currentHomeContext()->setStoredCode(String("FRIEND42"));
    ScalableWidget widget{String(as::kClipFile), String(as::kCodeExport)};
    game.getStage()->root().addChild(&widget);
    widget.setPosition(100.0f, 100.0f);
    Owner owner;
    CodeSection section;
    owner.section = &section;
    section.build(&owner, widget);
    ASSERT_NE(section.clearButton(), nullptr);

    test::tapStageCentre(touches, *section.clearButton());
    EXPECT_EQ(owner.presses, 1);
    Popup* top = popups->getTopPopup();
    ASSERT_NE(top, nullptr);
    auto* dialog = dynamic_cast<ConnectionPopup*>(top);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getPopupKind(), 3);

    const int shown = popups->getPopupCount();
    int errors = 0;
    if (!PopupKindRegistry::instance().canCreate(as::kCodeEntryKind)) {
        errors = test::errorsDuring([&] { EXPECT_TRUE(section.press(*section.enterButton())); });
        EXPECT_EQ(errors, 1) << "the missing kind is reported";
        EXPECT_EQ(popups->getPopupCount(), shown);
    }
    Button other;
    EXPECT_FALSE(section.press(other));
    game.getStage()->root().removeChild(&widget);
    currentHomeContext()->setStoredCode(String());
}

TEST_F(AccountSectionsTest, PendingWorkGoesOnceItHasFinished) {
    struct Work final : PendingSectionWork {
        explicit Work(int& asked) : asked(asked) {}
        bool finished(float dt) override {
            ++asked;
            total += dt;
            return total >= 1.0f;
        }
        int& asked;
        float total = 0.0f;
    };
    CodeSection section;
    int asked = 0;
    section.setPending(std::make_unique<Work>(asked));
    section.update(0.6f);
    EXPECT_TRUE(section.hasPending());
    section.update(0.6f);
    EXPECT_FALSE(section.hasPending());
    section.update(0.6f);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(section.selectedIndex(), -1);
    EXPECT_EQ(section.itemCount(), 0);
    EXPECT_STREQ(CodeSection::staticName(), "code_section");
}

// The page holds its content, updates it, answers a touch's end, and titles itself.
TEST_F(AccountSectionsTest, TheHostedPageUpdatesItsContentAndTitlesItself) {
    struct Counting final : ScalableWidget {
        void update(float dt) override { total += dt; }
        float total = 0.0f;
    };
    auto content = std::make_unique<Counting>();
    Counting* inside = content.get();
    auto page = HostedContentPage::create(std::move(content));
    EXPECT_EQ(page->getPageId(), HostedContentPage::kPageId);
    EXPECT_EQ(page->content(), inside);
    EXPECT_EQ(inside->getParent(), page.get());
    page->update(0.25f);
    EXPECT_FLOAT_EQ(inside->total, 0.25f);
    EXPECT_TRUE(page->onTouchEnd(TouchEvent{}));
    TextField title;
    page->fillTitle(&title);
    EXPECT_EQ(std::string(title.getText().c_str()), "News");
    page->fillTitle(nullptr);
}

} // namespace
} // namespace ql
