/*
 * Tests the link marker splitter as a plain function, and the code, ID and name entry popups on a
 * stage that the fixture prepares with its own texts. Most popups are handed to the popup manager
 * and driven through a borrowed pointer; a few are only built and inspected. Input goes in through
 * button presses or the text input, and results come back through callbacks and the popup's child
 * clips. The ID popup also needs manager updates, since its submit is handled on the next frame.
 * The current language and the panel services are shared settings, set around the popups that need
 * them and then reset.
 */
#include <gtest/gtest.h>

#include "FontStageTest.h"
#include "UiTestTexts.h"

#include <map>
#include <string>
#include <vector>

#include "core/LocalizedText.h"
#include "data/rows/Table01Data.h"
#include "ui/Button.h"
#include "ui/CodeEntryPopup.h"
#include "ui/EntryPopups.h"
#include "ui/SmallPanels.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "TestPopupManager.h"

namespace ql::test {
namespace {

// The instruction text names the terms link before the help link, although help is link 0 and
// terms is link 1. Slot order and link number therefore differ, and a mix-up of the two shows in
// the tests.
class CodeEntryPopupTest : public FontStageTest {
protected:
    void SetUp() override {
        FontStageTest::SetUp();
        // Read only after the base set-up has run. When it is false no texts are installed, and
        // TearDown skips them by the same flag.
        if (!ready) {
            return;
        }
        texts = std::make_unique<ScopedTestTexts>();
        texts->set(code_entry::kInstructionKey, "See <LINK_TERMS> or <LINK_HELP>.");
        texts->set(code_entry::kHelpLinkKey, "help");
        texts->set(code_entry::kTermsLinkKey, "terms");
        texts->set(code_entry::kDisplayTextKey, "ABCDEFGHI");
    }
    void TearDown() override {
        if (ready) {
            // The texts go before the base is torn down, the reverse of the order in SetUp.
            texts.reset();
        }
        FontStageTest::TearDown();
    }
    template <class T>
    T* show(std::unique_ptr<T> made) {
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The manager then owns the popup and the caller only borrows it, so a test must not
        // delete it.
        T* popup = made.get();
        EXPECT_TRUE(ql::test::testPopupManager()->showPopup(std::move(made), true));
        return popup;
    }
    std::unique_ptr<ScopedTestTexts> texts;
};

// A split needs both markers. The three segments are the text before, between and after them, and
// order holds the link of each marker as it appears: 0 for help, 1 for terms. Two markers side by
// side still split, with three empty segments.
TEST(CodeEntryLinks, AnInstructionSplitsAtItsTwoMarkersInTheirOrder) {
    struct Case {
        const char* text;
        bool split;
        const char* segments[3];
        int order[2];
    } cases[] = {
        {"Read <LINK_HELP> and <LINK_TERMS>.", true, {"Read ", " and ", "."}, {0, 1}},
        {"<LINK_TERMS><LINK_HELP>", true, {"", "", ""}, {1, 0}},
        {"Only <LINK_HELP> here", false, {}, {}},
        {"Only <LINK_TERMS>", false, {}, {}},
        {"", false, {}, {}},
    };
    for (const Case& c : cases) {
        std::array<String, 3> segments;
        // Filled with -1, which is no link number, so the check after a refused split can tell
        // that the first entry was left alone.
        std::array<int, 2> order{-1, -1};
        ASSERT_EQ(splitAtLinkMarkers(String(c.text), segments, order), c.split) << c.text;
        if (!c.split) {
            EXPECT_EQ(order[0], -1);
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(segments[static_cast<size_t>(i)].c_str(), c.segments[i]) << c.text;
        }
        EXPECT_EQ(order[0], c.order[0]) << c.text;
        EXPECT_EQ(order[1], c.order[1]) << c.text;
    }
}

TEST_F(CodeEntryPopupTest, TheKeypadTypesDeletesAndHandsOnTheCodeWhenConfirmed) {
    std::vector<std::string> codes;
    CodeEntryPopup* popup = show(std::make_unique<CodeEntryPopup>(
        code_entry::kKeypadMode, [&](const String& code) { codes.emplace_back(code.c_str()); }));
    EXPECT_EQ(popup->getKind(), code_entry::kCodeEntryKind);
    EXPECT_FALSE(popup->animatesOpen());
    for (int d = 0; d < 10; ++d) {
        ASSERT_NE(popup->digitButton(d), nullptr) << d;
    }
    ASSERT_NE(popup->confirmButton(), nullptr);
    ASSERT_NE(popup->deleteButton(), nullptr);
    // With nothing typed there is no code to hand on, so confirming is disabled.
    EXPECT_FALSE(popup->confirmButton()->isEnabled());
    for (int d : {4, 0, 7, 9}) {
        popup->onButtonPressed(*popup->digitButton(d));
    }
    // Delete takes off the last digit only: 4079 becomes 407.
    popup->onButtonPressed(*popup->deleteButton());
    EXPECT_STREQ(popup->typedCode().c_str(), "407");
    auto* shown = static_cast<TextField*>(popup->getClip()->getChildByName("code_text"));
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->getText().c_str(), "407");
    // Three digits are in place, so nine of these twenty presses fill the code to twelve and the
    // other eleven are dropped.
    for (int i = 0; i < 20; ++i) { // no more than twelve digits
        popup->onButtonPressed(*popup->digitButton(1));
    }
    EXPECT_EQ(popup->typedCode().getCharacterCount(), code_entry::kMaxCodeDigits);
    EXPECT_TRUE(popup->confirmButton()->isEnabled());
    popup->onButtonPressed(*popup->confirmButton());
    // Comparing the whole vector also proves that the callback ran exactly once.
    EXPECT_EQ(codes, std::vector<std::string>{"407111111111"});
    EXPECT_TRUE(popup->isClosed() || popup->isClosing());
}

// The refusal of the outside tap is checked by the manager's return value and by the popup's own
// state. After close() only the closed state is accepted, not closing as in other tests, because
// closing must finish within the call.
TEST_F(CodeEntryPopupTest, ATapBesideItKeepsItOpenAndItClosesAtOnce) {
    CodeEntryPopup* popup = show(std::make_unique<CodeEntryPopup>(code_entry::kDisplayMode, nullptr));
    PopupManager* popups = ql::test::testPopupManager();
    EXPECT_FALSE(popups->shadeDims());
    EXPECT_FALSE(popups->closeTopPopupFromShade());
    EXPECT_FALSE(popup->isClosing() || popup->isFinished());
    EXPECT_FALSE(popup->keepsHomeElementsVisible());
    popup->close();
    EXPECT_TRUE(popup->isClosed()); // no closing animation to wait for
}

TEST_F(CodeEntryPopupTest, TheInstructionsLinksStandInlineInTheOrderOfTheirMarkers) {
    std::vector<int> opened;
    CodeEntryPopup* popup = show(std::make_unique<CodeEntryPopup>(code_entry::kKeypadMode, nullptr,
                                                                  [&](int link) { opened.push_back(link); }));
    ASSERT_TRUE(popup->linksInline());
    MovieClip* clip = popup->getClip();
    auto* first = static_cast<TextField*>(clip->getChildByName(code_entry::kInstructionFields[0]));
    auto* middle = static_cast<TextField*>(clip->getChildByName(code_entry::kInstructionFields[1]));
    EXPECT_STREQ(first->getText().c_str(), "See ");
    EXPECT_STREQ(middle->getText().c_str(), " or ");
    // The whole-text field and the separate buttons are the other layout of the same instruction.
    // They must be hidden here, or the text and its links would appear twice.
    EXPECT_FALSE(clip->getChildByName(code_entry::kWholeInstructionField)->isVisible());
    EXPECT_FALSE(clip->getChildByName(code_entry::kSeparateLinkNames[0])->isVisible());
    // Terms come first in this text: the first slot opens them.
    EXPECT_EQ(popup->linkOfSlot(0), 1);
    ASSERT_NE(popup->linkButton(0), nullptr);
    popup->onButtonPressed(*popup->linkButton(0));
    popup->onButtonPressed(*popup->linkButton(1));
    // The callback receives link numbers and not slots: slot 0 reports link 1 (terms) and slot 1
    // reports link 0 (help).
    EXPECT_EQ(opened, (std::vector<int>{1, 0}));
    // One row from left to right: segment, link, segment, link, segment; centred on the clip.
    DisplayObject* link0 = clip->getChildByName(code_entry::kInlineLinkNames[0]);
    DisplayObject* link1 = clip->getChildByName(code_entry::kInlineLinkNames[1]);
    auto* last = static_cast<TextField*>(clip->getChildByName(code_entry::kInstructionFields[2]));
    EXPECT_LT(first->getX(), link0->getX());
    EXPECT_LT(link0->getX(), middle->getX());
    EXPECT_LT(middle->getX(), link1->getX());
    EXPECT_LT(link1->getX(), last->getX());
    // The right edge uses the measured text width, since a field's box can be wider than its text.
    // In a row centred on x = 0 the two edges are opposites, for example -80 and 80, so their sum
    // is near zero.
    const float right = last->getX() + last->measureTextWidth();
    EXPECT_NEAR(first->getX() + right, 0.0f, 2.0f);
}

TEST_F(CodeEntryPopupTest, AnInstructionWithoutItsMarkersShowsWholeWithSeparateLinkButtons) {
    // Replaces the fixture's text before the popup is built. With the terms marker missing the
    // split is refused, and the marker that is there is replaced by its link word within the one
    // whole text.
    texts->set(code_entry::kInstructionKey, "See <LINK_HELP> only.");
    CodeEntryPopup* popup = show(std::make_unique<CodeEntryPopup>(code_entry::kKeypadMode, nullptr));
    EXPECT_FALSE(popup->linksInline());
    MovieClip* clip = popup->getClip();
    auto* whole = static_cast<TextField*>(clip->getChildByName(code_entry::kWholeInstructionField));
    ASSERT_NE(whole, nullptr);
    EXPECT_STREQ(whole->getText().c_str(), "See help only.");
    EXPECT_FALSE(clip->getChildByName(code_entry::kInlineLinkNames[0])->isVisible());
    EXPECT_FALSE(clip->getChildByName(code_entry::kInstructionFields[0])->isVisible());
    ASSERT_NE(popup->linkButton(1), nullptr);
    // The link button must be the separate child itself: linkButton follows the layout in use, so
    // callers need not know which of the two is shown.
    EXPECT_EQ(static_cast<DisplayObject*>(popup->linkButton(1)), clip->getChildByName(code_entry::kSeparateLinkNames[1]));
}

// The fixture's text has both markers and could be split, so the language alone turns the inline
// layout off. The left-to-right case is the control that shows this.
TEST_F(CodeEntryPopupTest, ARightToLeftLanguageShowsTheInstructionWholeWithSeparateLinkButtons) {
    struct Case {
        bool rightToLeft;
        bool inlineLinks;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        Table01Data language(nullptr);
        language.swapSides = c.rightToLeft;
        // The language is current only while the popup is built, which is when the layout is
        // chosen. It is cleared before the checks, so the setting does not go on pointing to a
        // local that ends with this round.
        setCurrentLanguage(&language);
        auto popup = std::make_unique<CodeEntryPopup>(code_entry::kKeypadMode, nullptr);
        setCurrentLanguage(nullptr);
        EXPECT_EQ(popup->linksInline(), c.inlineLinks) << c.rightToLeft;
        MovieClip* clip = popup->getClip();
        auto* whole = static_cast<TextField*>(clip->getChildByName(code_entry::kWholeInstructionField));
        ASSERT_NE(whole, nullptr);
        const char* shown = c.inlineLinks ? code_entry::kInlineLinkNames[1] : code_entry::kSeparateLinkNames[1];
        EXPECT_EQ(static_cast<DisplayObject*>(popup->linkButton(1)), clip->getChildByName(shown)) << c.rightToLeft;
        if (!c.inlineLinks) {
            EXPECT_STREQ(whole->getText().c_str(), "See terms or help.");
            EXPECT_FALSE(clip->getChildByName(code_entry::kInstructionFields[0])->isVisible());
        }
    }
}

// With no rule installed the help part is visible, just as with a rule that answers true; only a
// rule that answers false hides it. The same must hold for both code modes, the ID popup and the
// name popup.
TEST_F(CodeEntryPopupTest, TheEntryPopupsHelpPartShowsByTheInstalledRuleAndItsPressOpensHelp) {
    texts->set(small_panels::kHelpTextKey, "Need help?");
    enum class Rule { kNone, kShown, kHidden };
    for (const Rule rule : {Rule::kNone, Rule::kShown, Rule::kHidden}) {
        int helpOpened = 0;
        SmallPanelServices services;
        if (rule != Rule::kNone) {
            services.helpShown = [rule] { return rule == Rule::kShown; };
        }
        services.openHelp = [&helpOpened] { ++helpOpened; };
        // Installing returns the previous services, which are put back at the end of the round
        // because the new ones refer to this round's counter. The popups are built after this, so
        // the rule is in place when they are made.
        const SmallPanelServices saved = setSmallPanelServices(std::move(services));
        std::vector<std::unique_ptr<Popup>> popups;
        popups.push_back(std::make_unique<CodeEntryPopup>(code_entry::kKeypadMode, nullptr));
        popups.push_back(std::make_unique<CodeEntryPopup>(code_entry::kDisplayMode, nullptr));
        popups.push_back(std::make_unique<IdEntryPopup>(LongId(1, 2), String("x"), nullptr));
        popups.push_back(std::make_unique<NameEntryPopup>(String("Ann"), nullptr));
        // Each cast must match the type pushed at that index, since static_cast does not check it.
        // Keep both lists in the same order when adding a popup.
        const EntryHelpPart* parts[] = {static_cast<CodeEntryPopup*>(popups[0].get())->helpPart(),
                                        static_cast<CodeEntryPopup*>(popups[1].get())->helpPart(),
                                        static_cast<IdEntryPopup*>(popups[2].get())->helpPart(),
                                        static_cast<NameEntryPopup*>(popups[3].get())->helpPart()};
        const bool shown = rule != Rule::kHidden;
        for (size_t i = 0; i < popups.size(); ++i) {
            // The tens digit is the rule and the units digit is the popup: 12 means kShown with
            // the ID popup.
            SCOPED_TRACE(static_cast<int>(rule) * 10 + static_cast<int>(i));
            ASSERT_NE(parts[i], nullptr);
            ASSERT_NE(parts[i]->clip(), nullptr);
            ASSERT_NE(parts[i]->button(), nullptr);
            EXPECT_EQ(parts[i]->clip()->getParent(), popups[i]->getClip());
            EXPECT_EQ(parts[i]->clip()->isVisible(), shown);
            EXPECT_EQ(parts[i]->button()->isVisible(), shown);
            EXPECT_NEAR(parts[i]->clip()->getX(), 0.0f, 0.01f); // centred across the popup
            auto* text = static_cast<TextField*>(parts[i]->clip()->getChildByName(small_panels::kHelpText));
            EXPECT_STREQ(text->getText().c_str(), "Need help?");
            static_cast<ClipWidget*>(popups[i].get())->onButtonPressed(*parts[i]->button());
            EXPECT_FALSE(popups[i]->isClosing() || popups[i]->isClosed());
        }
        // Four popups with one press each. The hidden round counts four as well, because the press
        // goes straight to the handler and does not depend on the button being visible.
        EXPECT_EQ(helpOpened, 4);
        setSmallPanelServices(saved);
    }
}

// The parts are filled from the left, each taking a third of the length rounded up. Seven
// characters give 3, 3 and 1, and two give 1, 1 and an empty part.
TEST_F(CodeEntryPopupTest, TheDisplayModeShowsTheCodeInThreeGroupsAndItsConfirmIsLocked) {
    std::vector<std::string> codes;
    CodeEntryPopup* popup = show(std::make_unique<CodeEntryPopup>(
        code_entry::kDisplayMode, [&](const String& code) { codes.emplace_back(code.c_str()); }));
    ASSERT_NE(popup->codeDisplay(), nullptr);
    ASSERT_EQ(popup->codeDisplay()->partCount(), 3);
    EXPECT_EQ(popup->digitButton(0), nullptr);
    struct Case {
        const char* code;
        const char* parts[3];
    } cases[] = {
        {"ABCDEFGHI", {"ABC", "DEF", "GHI"}},
        {"1234567", {"123", "456", "7"}},
        {"12", {"1", "2", ""}},
        {"", {"", "", ""}},
    };
    for (const Case& c : cases) {
        popup->setCodeText(String(c.code));
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(popup->codeDisplay()->part(i)->getText().c_str(), c.parts[i]) << c.code << ' ' << i;
        }
    }
    // The first and the third part are two spacings apart wherever the row itself begins.
    EXPECT_NEAR(popup->codeDisplay()->part(2)->getX() - popup->codeDisplay()->part(0)->getX(),
                2.0f * code_entry::kCodePartSpacing, 0.01f);
    ASSERT_NE(popup->confirmButton(), nullptr);
    EXPECT_TRUE(popup->confirmButton()->isLocked());
    // The press reaches the handler although the button is locked, so the popup itself has to
    // refuse it: no code is handed on and it stays open.
    popup->onButtonPressed(*popup->confirmButton());
    EXPECT_TRUE(codes.empty());
    EXPECT_FALSE(popup->isClosed() || popup->isClosing());
}

TEST_F(CodeEntryPopupTest, TheIdEntrySendsTheIdWithItsTrimmedTextAndWaits) {
    std::vector<std::pair<int64_t, std::string>> sent;
    IdEntryPopup* popup = show(std::make_unique<IdEntryPopup>(
        LongId(3, 77), String("Old"),
        [&](const LongId& id, const String& text) { sent.emplace_back(id.toInt64(), text.c_str()); }));
    ASSERT_NE(popup->input(), nullptr);
    ASSERT_NE(popup->confirmButton(), nullptr);
    EXPECT_FALSE(popup->isPlaceholderShown());
    EXPECT_STREQ(popup->input()->text().c_str(), "Old");
    EXPECT_GT(popup->boxWidth(), 0.0f);
    popup->input()->setText(String("   "));
    // The confirm button follows the input on an update, so a frame has to run before its state is
    // read. Three spaces count as empty once trimmed.
    ql::test::testPopupManager()->update(0.016f);
    EXPECT_FALSE(popup->confirmButton()->isEnabled());
    popup->input()->setText(String(" Zed "));
    popup->input()->onSubmit();
    EXPECT_TRUE(sent.empty()); // at the next frame
    ql::test::testPopupManager()->update(0.016f);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, LongId(3, 77).toInt64());
    EXPECT_EQ(sent[0].second, "Zed");
    EXPECT_TRUE(popup->isWaiting());
    EXPECT_FALSE(popup->confirmButton()->isEnabled());
    // While the popup waits, a further press must not send the ID a second time.
    popup->onButtonPressed(*popup->confirmButton());
    EXPECT_EQ(sent.size(), 1u);
}

// An empty starting text brings up the placeholder and leaves confirming disabled, without the
// test having to run a frame. The callback can be null here because nothing is sent.
TEST_F(CodeEntryPopupTest, AnEmptyIdEntryKeepsItsPlaceholderAndFitsItsText) {
    IdEntryPopup* popup = show(std::make_unique<IdEntryPopup>(LongId(0, 5), String(), nullptr));
    ASSERT_NE(popup->input(), nullptr);
    EXPECT_TRUE(popup->isPlaceholderShown());
    EXPECT_TRUE(popup->input()->isAutoFit());
    EXPECT_FALSE(popup->closesOnOutsideTap());
    EXPECT_FALSE(popup->confirmButton()->isEnabled());
}

} // namespace
} // namespace ql::test
