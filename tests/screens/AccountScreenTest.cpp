// The account screen's layout from the sample clip in a running home: the list in its placeholder's
// place, the buttons, the name label and entry (its limit and refused characters), the tag and the menu.

#include "screens/cards/AccountScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CurrentHome.h"
#include "HomePressFixture.h"
#include "MemoryTexts.h"
#include "PopupTestSupport.h"
#include "app/ClientSession.h"
#include "app/ModeManager.h"
#include "screens/home/HomePanelSet.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace acs = account_screen;

std::string textOf(TextField* field) { return field != nullptr ? std::string(field->getText().c_str()) : "<none>"; }

class AccountScreenTest : public HomePressFixture, protected test::RunningHome {
protected:
    void SetUp() override {
        HomePressFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        texts = test::memoryTexts({{acs::kTitleKey, "Account"},
                                   {acs::kNameLabelKey, "Name"},
                                   {acs::kTagKey, "Tag <TAG>"},
                                   {acs::kOptionKey, "Options"},
                                   {acs::kNamePlaceholderKey, "Your name"}});
        enterRunningHome(kOwnId);
    }
    void TearDown() override {
        leaveRunningHome(game);
        texts.reset();
        HomePressFixture::TearDown();
    }

    const LongId kOwnId{3, 4242};
    std::unique_ptr<test::MemoryTexts> texts;
};

// On a screen 100.5 units taller than the design the list grows by the whole 100; it scrolls vertically
// only and cannot be pinch-zoomed.
TEST_F(AccountScreenTest, TheListTakesThePlaceholdersPlaceAndGrowsWithTheUsableHeight) {
    Stage* stage = mainStage();
    ASSERT_NE(stage, nullptr);
    const QuadRect viewport = stage->viewport();
    const float scale = stage->scale();
    stage->setViewport(2048.0f, 1353.0f);
    stage->setScale(2.0f);
    {
        AccountScreen screen;
        ASSERT_NE(screen.getClip(), nullptr);
        EXPECT_STREQ(AccountScreen::chosenExport(), acs::kPlainExport) << "no platform feature, no bridge";
        EXPECT_EQ(screen.getClip()->findTextField(acs::kListPlaceholder), nullptr) << "replaced";
        ScrollView* list = screen.list();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getParent(), screen.getClip());
        EXPECT_FLOAT_EQ(list->getX(), 40.0f);
        EXPECT_FLOAT_EQ(list->getY(), 200.0f);
        EXPECT_FLOAT_EQ(list->getViewHeight(), 400.0f);
        EXPECT_TRUE(list->getScrollY());
        EXPECT_FALSE(list->getScrollX());
        EXPECT_EQ(list->getScrollerIntOption(), acs::kListOption);
        EXPECT_FALSE(list->getScroller().isZoomEnabled()) << "a pinch does not zoom the list";
        EXPECT_FALSE(screen.getClip()->getChildByName(acs::kHidden)->isVisible());
    }
    stage->setViewport(viewport.right - viewport.left, viewport.bottom - viewport.top);
    stage->setScale(scale);
}

// The buttons heard by the screen, the option button hidden while the setting flag is off; the texts,
// the tag of the own player and the menu's four panels.
TEST_F(AccountScreenTest, TheButtonsTextsTagAndMenuAreMade) {
    AccountScreen screen;
    ASSERT_NE(screen.getClip(), nullptr);
    for (Button* button : {screen.buttonA(), screen.buttonB(), screen.optionButton(), screen.extraButton()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getListener(), &screen);
    }
    EXPECT_EQ(screen.optionButton()->isVisible(), HomePanelSet::settingPanelAllowed());
    EXPECT_EQ(textOf(screen.getClip()->findTextField(acs::kTitle)), "Account");
    TextField* tag = screen.getClip()->findTextField(acs::kTagField);
    ASSERT_NE(tag, nullptr);
    const std::optional<String> ownTag = screen.tagCodec().makeTag(kOwnId);
    ASSERT_TRUE(ownTag.has_value());
    EXPECT_EQ(textOf(tag), "Tag " + std::string(ownTag->c_str()));
    EXPECT_TRUE(tag->isVisible());
    ASSERT_NE(screen.menu(), nullptr);
    EXPECT_EQ(screen.menu()->panelCount(), 4);
    for (const int panel : acs::kMenuPanels) {
        EXPECT_NE(screen.menu()->getPanel(panel), nullptr) << panel;
    }
}

// The label shows and the entry waits hidden; the entry button brings the entry up in the label's place.
// The entry keeps at most 14 characters and none of the refused ones.
TEST_F(AccountScreenTest, TheNameEntryTakesFourteenCharactersAndRefusesTheBlockedOnes) {
    AccountScreen screen;
    ASSERT_NE(screen.nameLabel(), nullptr);
    ASSERT_NE(screen.nameEntry(), nullptr);
    EXPECT_TRUE(screen.nameLabel()->isVisible());
    EXPECT_EQ(textOf(screen.nameLabel()), "Name");
    EXPECT_FALSE(screen.nameEntry()->field()->isVisible());
    EXPECT_FALSE(screen.nameEntryShown());
    EXPECT_EQ(screen.nameLabel()->getAlignFlags() & 0xF0, 0x10);
    EXPECT_EQ(screen.nameEntry()->field()->getAlignFlags() & 0xF0, 0x10);

    ASSERT_NE(screen.entryButton(), nullptr);
    EXPECT_EQ(screen.entryButton()->getParent(), &screen);
    screen.onButtonPressed(*screen.entryButton());
    EXPECT_TRUE(screen.nameEntryShown());
    EXPECT_FALSE(screen.nameLabel()->isVisible());
    EXPECT_TRUE(screen.nameEntry()->field()->isVisible());

    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"Mia", "Mia"},
                 {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMN"},
                 {"a<b>c&d", "abcd"},
                 {"x\xE2\x80\x8By", "xy"},
                 {"hi\xF0\x9F\x98\x80", "hi"}};
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(screen.nameEntry()->heldToRules(String(c.typed)).c_str()), c.kept) << c.typed;
    }
}

// The name entry's field shows the placeholder text whenever the entry is empty and the keyboard down:
// before the entry is brought up, and again when the keyboard goes away with nothing typed.
TEST_F(AccountScreenTest, TheEmptyNameEntryShowsItsPlaceholder) {
    AccountScreen screen;
    ASSERT_NE(screen.nameEntry(), nullptr);
    ASSERT_NE(screen.entryButton(), nullptr);
    TextField* field = screen.nameEntry()->field();
    EXPECT_EQ(textOf(field), "Your name");
    screen.onButtonPressed(*screen.entryButton());
    EXPECT_EQ(textOf(field), "") << "typing starts on an empty field";
    screen.nameEntry()->setActive(false);
    EXPECT_EQ(textOf(field), "Your name") << "the keyboard went down with nothing typed";
    screen.nameEntry()->setText(String("Mia"));
    EXPECT_EQ(textOf(field), "Mia");
    EXPECT_EQ(std::string(screen.nameEntry()->text().c_str()), "Mia");
    screen.nameEntry()->setText(String());
    EXPECT_EQ(textOf(field), "Your name");
    EXPECT_TRUE(screen.nameEntry()->text().isEmpty()) << "the placeholder is never the entry's text";
}

} // namespace
} // namespace ql
