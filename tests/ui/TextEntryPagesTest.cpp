/*
 * Runs a text entry made of two pages in one popup: the first page takes a text, the confirm page
 * asks for it again, and a match goes out through the text page services. The fixture swaps those
 * services for ones that record sent texts and count marks, so a test can tell a send from a
 * refusal without a real receiver. Text enters through the keyboard view of a page's entry, and is
 * confirmed either by a newline or by handing a button to the page's onButtonPressed. The popups
 * live on the shared test manager, so tests that loop destroy it between passes.
 */
#include <gtest/gtest.h>

#include "FontStageTest.h"
#include "MemoryTexts.h"

#include <string>
#include <vector>

#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextEntryPages.h"
#include "ui/TextField.h"
#include "TestPopupManager.h"

namespace ql::test {
namespace {

class TextEntryPagesTest : public FontStageTest {
protected:
    // The base runs first because it decides ready. When that is false nothing is replaced here,
    // and TearDown makes the same check so that it does not install a services value that was
    // never saved.
    void SetUp() override {
        FontStageTest::SetUp();
        if (!ready) {
            return;
        }
        // The tests compare the pages' notices with these exact strings, so a changed wording here
        // must be changed in the expectations too.
        texts.texts["TID_TEXT_ENTRY_WRONG"] = String("That is not the text asked for.");
        texts.texts["TID_TEXT_CONFIRM_MISMATCH"] = String("The two texts differ.");
        texts.texts["entry.too_short"] = String("Too short.");
        // The call hands back the services in force before, which are kept for TearDown. Both
        // callbacks capture this fixture, so they must not stay installed after it is gone.
        saved = setTextPageServices({[this](const String& text) {
                                         sent.emplace_back(text.c_str());
                                         return true;
                                     },
                                     [this] { ++marks; }});
    }
    void TearDown() override {
        if (ready) {
            setTextPageServices(saved);
        }
        FontStageTest::TearDown();
    }
    // A page-stack popup shown on the manager with a first page of the mode.
    PageStackPopup* open(int mode, const char* expected) {
        // The page moves into the popup, and the returned pointer is borrowed: tests must not use
        // it after PopupManager::destroyInstance().
        PageStackPopup* popup =
            openPageStackPopup(ql::test::testPopupManager(), std::make_unique<TextEntryPage>(mode, String(expected)));
        // An ASSERT macro returns without a value and so cannot stand in a function that returns a
        // pointer. A null popup is recorded as a failure and still returned.
        EXPECT_NE(popup, nullptr);
        return popup;
    }
    static void type(SubmitInputField* entry, const char* text) { entry->view().insertText(String(text)); }
    static void typeAndReturn(SubmitInputField* entry, const char* text) {
        type(entry, text);
        // The newline is an insertion of its own, which the view takes as the return key. It
        // submits the entry and does not become part of the text.
        entry->view().insertText(String("\n"));
    }
    // A missing field gives "?", so it cannot pass for a field whose notice was cleared, which
    // gives an empty string.
    static std::string shown(const TextField* field) { return field != nullptr ? field->getText().c_str() : "?"; }

    MemoryTexts texts;
    TextPageServices saved;
    std::vector<std::string> sent;
    int marks = 0;
};

TEST_F(TextEntryPagesTest, TheSameTextTwiceSendsOneConfirmedTextAndClosesThePopup) {
    // The second text confirmed by the return key, by the send button, and by the send button pressed twice.
    enum class Send { kReturn, kButton, kButtonTwice };
    for (Send how : {Send::kReturn, Send::kButton, Send::kButtonTwice}) {
        sent.clear();
        marks = 0;
        PageStackPopup* popup = open(TextEntryPage::kNewTextMode, "");
        auto* first = dynamic_cast<TextEntryPage*>(popup->topPage());
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->entry()->isShown()); // the shown page's entry brings the keyboard up
        // Return pushes the confirm page within this call, so the page count is already 2 on the
        // next line with no update() between.
        typeAndReturn(first->entry(), "Blue Fox");
        ASSERT_EQ(popup->pageCount(), 2);
        auto* second = dynamic_cast<TextConfirmPage*>(popup->topPage());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(std::string(second->firstText().c_str()), "Blue Fox");
        EXPECT_EQ(first->getParent(), nullptr) << "the first page left the container";
        EXPECT_EQ(second->getParent(), popup->pageContainer());
        EXPECT_TRUE(second->entry()->isShown());
        EXPECT_EQ(findPageStackPopup(ql::test::testPopupManager()), popup);
        if (how == Send::kReturn) {
            typeAndReturn(second->entry(), "Blue Fox");
        } else {
            type(second->entry(), "Blue Fox");
            second->onButtonPressed(*second->sendButton());
            // The first press has already started closing the popup; the second must add neither a
            // text nor a mark.
            if (how == Send::kButtonTwice) {
                second->onButtonPressed(*second->sendButton());
            }
        }
        // Comparing the whole list checks the text and the count together: a second send would
        // give two elements.
        EXPECT_EQ(sent, std::vector<std::string>{"Blue Fox"}) << static_cast<int>(how);
        EXPECT_EQ(marks, 1);
        EXPECT_TRUE(popup->isClosing() || popup->isFinished());
        // A popup that is closing no longer counts as the open page stack, even if the manager
        // still holds it.
        EXPECT_EQ(findPageStackPopup(ql::test::testPopupManager()), nullptr);
        PopupManager::destroyInstance();
    }
}

TEST_F(TextEntryPagesTest, ADifferentSecondTextShowsTheNoticeUntilTheEntryChanges) {
    PageStackPopup* popup = open(TextEntryPage::kNewTextMode, "");
    typeAndReturn(dynamic_cast<TextEntryPage*>(popup->topPage())->entry(), "Blue Fox");
    auto* second = dynamic_cast<TextConfirmPage*>(popup->topPage());
    ASSERT_NE(second, nullptr);
    // Same length as "Blue Fox" with one letter changed, so a comparison of lengths alone would
    // not pass this test.
    type(second->entry(), "Blue Fix");
    second->onButtonPressed(*second->sendButton());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(marks, 0);
    EXPECT_EQ(shown(second->messageField()), "The two texts differ.");
    EXPECT_FALSE(popup->isClosing());
    // Frames with the same entry keep the notice; pressing send again with it unchanged keeps it too.
    popup->update(0.016f);
    second->onButtonPressed(*second->sendButton());
    popup->update(0.016f);
    EXPECT_EQ(shown(second->messageField()), "The two texts differ.");
    // A change of the entry clears it; the right text then goes out.
    second->entry()->view().deleteBackward();
    popup->update(0.016f);
    EXPECT_EQ(shown(second->messageField()), "");
    // The first deletion left "Blue Fi" and this one leaves "Blue F", so typing "ox" gives "Blue
    // Fox".
    second->entry()->view().deleteBackward();
    type(second->entry(), "ox");
    EXPECT_EQ(std::string(second->entry()->text().c_str()), "Blue Fox");
    second->onButtonPressed(*second->sendButton());
    EXPECT_EQ(sent, std::vector<std::string>{"Blue Fox"});
}

TEST_F(TextEntryPagesTest, TheConfirmPageButtons) {
    // The edit button brings the keyboard up again; any other button closes the popup without sending.
    PageStackPopup* popup = open(TextEntryPage::kNewTextMode, "");
    typeAndReturn(dynamic_cast<TextEntryPage*>(popup->topPage())->entry(), "Blue Fox");
    auto* second = dynamic_cast<TextConfirmPage*>(popup->topPage());
    ASSERT_NE(second, nullptr);
    // The keyboard is put down first, so that finding it shown afterwards proves the edit button
    // raised it.
    second->entry()->setActive(false);
    second->onButtonPressed(*second->editButton());
    EXPECT_TRUE(second->entry()->isShown());
    EXPECT_FALSE(popup->isClosing());
    // The cancel button is found by exclusion, as the one that is neither send nor edit. If there
    // were several, the last would be taken.
    Button* cancel = nullptr;
    for (Button* button : second->buttons()) {
        cancel = button != second->sendButton() && button != second->editButton() ? button : cancel;
    }
    ASSERT_NE(cancel, nullptr);
    second->onButtonPressed(*cancel);
    EXPECT_TRUE(popup->isClosing() || popup->isFinished());
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(second->entry()->isShown());
}

TEST_F(TextEntryPagesTest, AnExpectedTextPageTakesOnlyThatText) {
    struct Case {
        const char* typed;
        bool byReturn;
        int pages;          // after the entry
        const char* notice; // in the hint
        bool locked;
    };
    // The way of confirming matters for the right text: return moves on to a second page, while
    // the accept button stays on the first and locks it. The row "d" is both too short and wrong,
    // and its notice shows that the length is checked before the match.
    const Case cases[] = {
        {"delete", true, 2, "", false},
        {"delate", true, 1, "That is not the text asked for.", false},
        {"delete", false, 1, "", true}, // the accept button locks the entry on the expected text
        {"delate", false, 1, "That is not the text asked for.", false},
        {"d", true, 1, "Too short.", false},
    };
    for (const Case& c : cases) {
        PageStackPopup* popup = open(1, "delete");
        auto* page = dynamic_cast<TextEntryPage*>(popup->topPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->entryMode(), 1);
        if (c.byReturn) {
            typeAndReturn(page->entry(), c.typed);
        } else {
            type(page->entry(), c.typed);
            page->onButtonPressed(*page->acceptButton());
        }
        EXPECT_EQ(popup->pageCount(), c.pages) << c.typed << " " << c.byReturn;
        // The hint and the lock are read only while the first page is still on top; a row that
        // reached the confirm page has nothing to show there.
        if (c.pages == 1) {
            EXPECT_EQ(shown(page->hintField()), c.notice) << c.typed << " " << c.byReturn;
            EXPECT_EQ(page->entry()->isSent(), c.locked) << c.typed << " " << c.byReturn;
            popup->update(0.016f);
            // The accept button shows the lock (its locked frame) and takes no touch while locked.
            EXPECT_EQ(page->acceptButton()->clip()->getCurrentFrame(),
                      c.locked ? text_pages::kAcceptLockedFrame : text_pages::kAcceptOpenFrame);
            EXPECT_EQ(page->acceptButton()->isInteractive(), !c.locked);
            if (c.locked) {
                EXPECT_FALSE(page->entry()->isShown()); // the keyboard went down
                page->onButtonPressed(*page->editButton());
                EXPECT_FALSE(page->entry()->isShown()) << "a locked entry ignores the edit button";
            }
        }
        // The first page never sends by itself, not even for the expected text.
        EXPECT_TRUE(sent.empty());
        PopupManager::destroyInstance();
    }
}

TEST_F(TextEntryPagesTest, TheEditButtonAndAChangedEntryClearTheHint) {
    PageStackPopup* popup = open(1, "delete");
    auto* page = dynamic_cast<TextEntryPage*>(popup->topPage());
    ASSERT_NE(page, nullptr);
    type(page->entry(), "delate");
    page->onButtonPressed(*page->acceptButton());
    EXPECT_EQ(shown(page->hintField()), "That is not the text asked for.");
    popup->update(0.016f);
    EXPECT_EQ(shown(page->hintField()), "That is not the text asked for.") << "the entry did not change";
    page->entry()->setActive(false);
    page->onButtonPressed(*page->editButton());
    EXPECT_TRUE(page->entry()->isShown());
    // No update() runs after the press, so the edit button itself clears the hint although the
    // text is unchanged.
    EXPECT_EQ(shown(page->hintField()), "");
}

TEST_F(TextEntryPagesTest, PushingPagesKeepsOnlyTheTopOneOnTheContainer) {
    auto made = std::make_unique<PageStackPopup>();
    // The raw pointer is taken before the move, since made is empty once the manager owns the
    // popup.
    PageStackPopup* popup = made.get();
    ASSERT_TRUE(ql::test::testPopupManager()->showPopup(std::move(made), true));
    EXPECT_EQ(popup->pageContainer()->getParent(), nullptr) << "no page yet";
    // A null page is ignored: it adds nothing to the count and does not attach the container,
    // which joins the popup's clip only with a real page.
    popup->pushPage(nullptr);
    EXPECT_EQ(popup->pageCount(), 0);
    EXPECT_EQ(popup->pageContainer()->getParent(), nullptr);
    popup->pushPage(std::make_unique<TextConfirmPage>(String("one")));
    popup->pushPage(std::make_unique<TextConfirmPage>(String("two")));
    ASSERT_EQ(popup->pageCount(), 2);
    EXPECT_TRUE(popup->pageContainer()->isVisible());
    EXPECT_EQ(popup->pageContainer()->getParent(), popup->getClip());
    // Two pages are stacked but one child is attached: pushing "two" took "one" off the container
    // without dropping it from the stack.
    EXPECT_EQ(popup->pageContainer()->getNumChildren(), 1);
    EXPECT_EQ(popup->pageContainer()->getChildAt(0), popup->topPage());
    EXPECT_EQ(std::string(static_cast<TextConfirmPage*>(popup->topPage())->firstText().c_str()), "two");
    EXPECT_EQ(popup->getPopupKind(), 16);
}

TEST_F(TextEntryPagesTest, OpeningAPageStackClosesTheOpenOne) {
    PageStackPopup* first = open(TextEntryPage::kNewTextMode, "");
    ASSERT_NE(first, nullptr);
    PageStackPopup* second = open(1, "delete");
    ASSERT_NE(second, nullptr);
    // The replaced popup is closing but not yet destroyed, so its state can still be read here.
    EXPECT_TRUE(first->isClosing() || first->isFinished());
    EXPECT_EQ(findPageStackPopup(ql::test::testPopupManager()), second);
    EXPECT_EQ(second->pageCount(), 1);
    EXPECT_EQ(dynamic_cast<TextEntryPage*>(second->topPage())->entryMode(), 1);
    // A null page gives an open popup with an empty stack, and it still closes the one that was
    // open.
    PageStackPopup* empty = openPageStackPopup(nullptr, nullptr); // the process's manager
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->pageCount(), 0);
    EXPECT_TRUE(second->isClosing() || second->isFinished());
}

} // namespace
} // namespace ql::test
