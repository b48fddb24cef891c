/*
 * Drives the name entry, the code entry, the notice lines and the two displayability checks on a
 * stage with fonts. Some tests build a popup on the stack and call its handlers directly; others
 * hand it to the test popup manager, whose update call stands for one frame, and keep a raw
 * pointer to look at it. What a popup sends out is caught by lambdas that append to local vectors,
 * so both the values and the number of sends can be compared. The installed services and the event
 * sender outlive a popup, so tests that set them put the former state back at their end.
 */
#include <gtest/gtest.h>

#include "FontStageTest.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/LocalizedText.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/EntryPopups.h"
#include "ui/UiEvents.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

#include "ui/NoticeLines.h"
#include "TestPopupManager.h"

namespace ql::test {
namespace {

class EntryPopupsTest : public FontStageTest {};

// Whitespace counts as nothing, so a run of blanks gets the same answer as an empty string.
// Allowing empty names changes the name check alone: tab, newline and space give true as a name
// and false as a text. Without a font even "Ana" fails both checks.
TEST_F(EntryPopupsTest, NamesAndTextsMustShowSomethingButEmptyNamesMayBeAllowed) {
    // The pointer is dereferenced at once, so the fixture must have a font at index 0 before the
    // test body starts.
    const Font& font = *FontManager::get()->getFont(0);
    struct Case {
        const char* text;
        const Font* font;
        bool emptyAllowed, name, text_;
    };
    const Case cases[] = {
        {"Ana", &font, false, true, true},   {"  Ana ", &font, false, true, true}, {"", &font, false, false, false},
        {"   ", &font, false, false, false}, {"\t\n ", &font, true, true, false}, {"", &font, true, true, false},
        {"Ana", nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNameDisplayable(String(c.text), c.font, c.emptyAllowed), c.name) << "'" << c.text << "'";
        EXPECT_EQ(isTextDisplayable(String(c.text), c.font), c.text_) << "'" << c.text << "'";
    }
}

// Walks one popup through its states: the opener's name pending, an emptied field, blanks, a
// showable name, busy, accepted.
TEST_F(EntryPopupsTest, ANameIsEditedFromScratchAndAcceptedOnlyWhenShowable) {
    std::vector<std::string> accepted;
    auto made = std::make_unique<NameEntryPopup>(String("Ana"), [&](const String& name) { accepted.emplace_back(name.c_str()); });
    // Taken before the move below, which leaves the unique_ptr null; from then on the manager owns
    // the popup.
    NameEntryPopup* popup = made.get();
    ASSERT_NE(popup->input(), nullptr);
    ASSERT_NE(popup->okButton(), nullptr);
    ASSERT_TRUE(ql::test::testPopupManager()->showPopup(std::move(made), true));
    // The current name is pending: OK stays off until a new name is typed.
    EXPECT_TRUE(popup->isNamePending());
    EXPECT_FALSE(popup->okButton()->isEnabled());
    EXPECT_EQ(popup->lastShown(), String("Ana")); // the preview line shows the current name
    popup->onButtonPressed(*popup->editButton());
    EXPECT_TRUE(popup->lastShown().isEmpty()); // and is emptied for the edit
    EXPECT_TRUE(popup->input()->text().isEmpty());
    EXPECT_TRUE(popup->input()->isShown());
    popup->input()->view().insertText(String("   "));
    // The button is looked at after a frame, so that the popup has had the chance to check the
    // changed text.
    ql::test::testPopupManager()->update(0.016f);
    EXPECT_FALSE(popup->okButton()->isEnabled()); // only spaces
    // Inserted behind the three blanks, so the field now holds "   Zed": one visible character is
    // enough to make the name showable.
    popup->input()->view().insertText(String("Zed"));
    ql::test::testPopupManager()->update(0.016f);
    EXPECT_TRUE(popup->okButton()->isEnabled());
    popup->setBusy(true);
    EXPECT_FALSE(popup->okButton()->isEnabled());
    // Busy holds OK off even for a valid name, so it has to be lifted before the press below can
    // be accepted.
    popup->setBusy(false);
    popup->onButtonPressed(*popup->okButton());
    // The blanks arrive too: the check ignores them, but the name is handed on untrimmed. The
    // one-element vector also shows that the handler ran once.
    EXPECT_EQ(accepted, std::vector<std::string>{"   Zed"});
    EXPECT_TRUE(popup->isClosed());
}

TEST_F(EntryPopupsTest, ANameRefusesTheSevenStoredCharacters) {
    NameEntryPopup popup(String(), nullptr);
    ASSERT_NE(popup.input(), nullptr);
    EXPECT_EQ(popup.input()->blockedTexts().size(), 7u);
    popup.onButtonPressed(*popup.editButton());
    popup.input()->view().insertText(String("Ann"));
    // Seven single characters, then "a<b", which shows that one blocked character refuses the
    // whole insertion: dropping just the "<" would have left "Annab".
    for (const char* typed : {"<", ">", "&", "\"", "\\", "|", "^", "a<b"}) {
        popup.input()->view().insertText(String(typed));
        EXPECT_EQ(std::string(popup.input()->text().c_str()), "Ann") << "refused: " << typed;
    }
    // Ordinary input still goes in after the refusals, so a refused insertion leaves the entry
    // usable.
    popup.input()->view().insertText(String("-1"));
    EXPECT_EQ(std::string(popup.input()->text().c_str()), "Ann-1");
}

TEST_F(EntryPopupsTest, EndingWithAnEmptyEntryShowsThePromptAgain) {
    NameEntryPopup popup(String(), nullptr);
    ASSERT_NE(popup.input(), nullptr);
    EXPECT_TRUE(popup.isNamePending()); // the hint from the start
    popup.onButtonPressed(*popup.editButton());
    EXPECT_FALSE(popup.isNamePending());
    // Leaving the field empty brings the pending state back, the same state the popup had before
    // the edit button was pressed.
    popup.input()->view().endEditing();
    EXPECT_TRUE(popup.isNamePending());
    EXPECT_TRUE(popup.input()->text().isEmpty()) << "the prompt is no entered text";
    EXPECT_FALSE(popup.input()->field()->getText().isEmpty()) << "the field shows the prompt";
    EXPECT_FALSE(popup.okButton()->isEnabled());
    // Takes effect at once: this popup is not in the manager, so no frame runs between the call
    // and the check of the button.
    popup.setEmptyNamesAllowed(true);
    EXPECT_TRUE(popup.okButton()->isEnabled());
}

// The field's own text and the entry's text differ while the hint shows: the first is the hint,
// the second is empty, and the submit uses the second. For "Ana" with the edit button pressed, the
// press clears the name and leaving the field brings the hint, not "Ana", so the empty name is
// sent.
TEST_F(EntryPopupsTest, WithoutANameTheHintShowsAndASubmitSendsTheEmptyNameNeverTheHint) {
    const struct {
        const char* kept; // the name the opener keeps
        bool edited;      // the edit button pressed, then left empty
        const char* shown; // null: the hint
        bool hint;
        const char* sent; // the name the submit hands on
    } cases[] = {{"", false, nullptr, true, ""}, {"", true, nullptr, true, ""}, {"Ana", false, "Ana", false, "Ana"},
                 {"Ana", true, nullptr, true, ""}};
    const String key(entry_popups::kNamePromptKey);
    const String* localized = localize(key); // the key itself without a text
    // The expected hint follows whatever texts are loaded; the literal is expected when the lookup
    // gives null.
    const std::string hint = localized != nullptr ? localized->c_str() : "Your name";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kept) + (c.edited ? " edited" : ""));
        std::vector<std::string> accepted;
        NameEntryPopup popup(String(c.kept), [&](const String& name) { accepted.emplace_back(name.c_str()); });
        ASSERT_NE(popup.input(), nullptr);
        // OK is off for an empty entry unless empty names are allowed, and three of the four cases
        // submit one.
        popup.setEmptyNamesAllowed(true);
        if (c.edited) {
            popup.onButtonPressed(*popup.editButton());
            popup.input()->view().endEditing();
        }
        EXPECT_EQ(std::string(popup.input()->field()->getText().c_str()), c.shown != nullptr ? c.shown : hint);
        EXPECT_EQ(std::string(popup.input()->text().c_str()), c.shown != nullptr ? c.shown : "") << "the hint is no text";
        EXPECT_EQ(popup.isHintShown(), c.hint);
        // True for the shown name as well as for the hint: pending means that no new name has been
        // typed, not that the field is empty.
        EXPECT_TRUE(popup.isNamePending());
        popup.submit();
        EXPECT_EQ(accepted, std::vector<std::string>{c.sent});
    }
}

// The width limit works through a character limit that is worked out again from the current text,
// so the test calls updateMaxLength after each change; no manager runs frames here.
TEST_F(EntryPopupsTest, TheEntryStopsTakingCharactersOnceItsTextIsAsWideAsAllowed) {
    NameEntryPopup popup(String(), nullptr);
    ASSERT_NE(popup.input(), nullptr);
    popup.setMaxWidth(40.0f);
    popup.onButtonPressed(*popup.editButton());
    for (int i = 0; i < 10; ++i) {
        popup.input()->view().insertText(String("W"));
        popup.updateMaxLength();
    }
    const int held = popup.input()->text().getCharacterCount();
    // How many letters fit depends on the font, so only the range is fixed: at least one went in,
    // and fewer than the ten tried, which proves that the limit acted.
    EXPECT_GT(held, 0);
    EXPECT_LT(held, 10);
    popup.input()->view().insertText(String("W"));
    EXPECT_EQ(popup.input()->text().getCharacterCount(), held); // refused
    // Deleting one wide letter leaves held - 1 characters; the new limit then lets the narrow
    // letter in, which brings the count back to held.
    popup.input()->view().deleteBackward();
    popup.updateMaxLength();
    popup.input()->view().insertText(String("i")); // narrower: room again
    EXPECT_EQ(popup.input()->text().getCharacterCount(), held);
}

// A code is ready once it has its full length, here 8 characters, after cleaning. Being ready
// decides both whether the send button is on and whether the keyboard stays away.
TEST_F(EntryPopupsTest, ACodeIsCleanedCutAndSentOnce) {
    struct Case {
        const char* initial;
        const char* shown;
        bool ready;
    };
    // The first code loses its hyphen, space and line break, giving the eleven letters
    // ABCDEFGHIJK, and is then cut to the first eight. The second stays at four letters and so is
    // not ready.
    const Case cases[] = {
        {"AB-CD EF\nGHIJK", "ABCDEFGH", true},
        {"ABCD", "ABCD", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> sent;
        CodeRedeemPopup popup(String(c.initial), 8, [&](const String& code) { sent.emplace_back(code.c_str()); });
        ASSERT_NE(popup.input(), nullptr);
        ASSERT_NE(popup.sendButton(), nullptr);
        EXPECT_EQ(std::string(popup.input()->text().c_str()), c.shown) << c.initial;
        EXPECT_EQ(popup.isReadyToSend(), c.ready) << c.initial;
        EXPECT_EQ(popup.input()->isShown(), !c.ready) << c.initial; // the keyboard opens for an incomplete code
        EXPECT_EQ(popup.sendButton()->isEnabled(), c.ready);
        popup.onButtonPressed(*popup.sendButton());
        // The second press must add nothing: a complete code is sent once and then marked as sent,
        // while an incomplete one is not sent by either press.
        popup.onButtonPressed(*popup.sendButton());
        EXPECT_EQ(sent.size(), c.ready ? 1u : 0u) << c.initial;
        EXPECT_EQ(popup.isSent(), c.ready);
    }
}

// The popups the game makes by kind have no handlers of their own: the home's setting decides empty
// names and a complete code goes out through the installed request.
TEST_F(EntryPopupsTest, InstalledServicesDecideEmptyNamesAndTakeTheCodesOfPopupsMadeByKind) {
    bool allowed = false;
    std::vector<std::string> requested;
    // The services are given by position: the empty-name setting, the request that takes a code,
    // the one that takes a name, and the source of the player's name. The call returns the set
    // that was installed before.
    const EntryPopupServices before = setEntryPopupServices(
        {[&] { return allowed; }, [&](const String& code) {
             requested.emplace_back(code.c_str());
             return true;
         },
         nullptr, nullptr, nullptr});
    {
        NameEntryPopup popup(String(), nullptr);
        ASSERT_NE(popup.input(), nullptr);
        popup.onButtonPressed(*popup.editButton());
        popup.input()->view().endEditing(); // empty: the prompt, the name pending
        EXPECT_FALSE(popup.okButton()->isEnabled());
        allowed = true;
        // The setting is asked again when the popup validates, so changing the variable needs this
        // call to reach the button.
        popup.validate();
        EXPECT_TRUE(popup.okButton()->isEnabled());
        popup.setEmptyNamesAllowed(false); // a fixed answer wins over the setting
        EXPECT_FALSE(popup.okButton()->isEnabled());
    }
    {
        // Nine characters with the hyphen, eight without it, so the code is complete from the
        // start and the first press can send it.
        CodeRedeemPopup popup(String("ABCD-EFGH"), 8, nullptr);
        ASSERT_NE(popup.sendButton(), nullptr);
        ASSERT_NE(popup.labelButton(), nullptr);
        popup.onButtonPressed(*popup.sendButton());
        popup.onButtonPressed(*popup.sendButton());
        ASSERT_EQ(requested.size(), 1u);
        EXPECT_EQ(requested[0], "ABCDEFGH");
    }
    // The installed lambdas refer to this test's locals, so the former set goes back before those
    // locals end.
    setEntryPopupServices(before);
}

// Without a handler of its own the name goes to the server: once, at the frame after the return key or
// at OK, while the popup waits (parts faded, close hidden, OK off) until its wait runs out.
TEST_F(EntryPopupsTest, ASubmittedNameIsSentOnceAndThePopupWaitsForItsAnswer) {
    std::vector<std::string> sent;
    const EntryPopupServices before = setEntryPopupServices({nullptr, nullptr, [&](const String& name) {
                                                                 sent.emplace_back(name.c_str());
                                                                 return true;
                                                             },
                                                             nullptr, nullptr});
    auto made = std::make_unique<NameEntryPopup>(String(), nullptr);
    NameEntryPopup* popup = made.get();
    ASSERT_NE(popup->input(), nullptr);
    ASSERT_TRUE(ql::test::testPopupManager()->showPopup(std::move(made), true));
    popup->onButtonPressed(*popup->editButton());
    popup->input()->onSubmit(); // nothing typed: the submit finds OK off
    ql::test::testPopupManager()->update(0.016f);
    EXPECT_TRUE(sent.empty());
    popup->input()->view().insertText(String("Zed"));
    // The submit only notes the wish to send; the name goes out in the next update, which is why
    // the list is still empty right after it.
    popup->input()->onSubmit();
    EXPECT_TRUE(sent.empty()); // at the next frame
    ql::test::testPopupManager()->update(0.016f);
    ASSERT_EQ(sent, std::vector<std::string>{"Zed"});
    EXPECT_TRUE(popup->isWaiting());
    EXPECT_STREQ(popup->enteredText().c_str(), "Zed");
    EXPECT_FALSE(popup->input()->isShown());
    EXPECT_FALSE(popup->okButton()->isEnabled());
    EXPECT_NEAR(popup->getClip()->getChildByName("edit_btn")->getAlpha(), entry_popups::kWaitingAlpha, 0.01f);
    // The entered name stays fully opaque while the edit button fades, so the player can still
    // read what was sent.
    EXPECT_FLOAT_EQ(popup->input()->field()->getAlpha(), 1.0f);
    // The close button is optional in the popup, so its state is checked only where there is one.
    if (popup->closeButton() != nullptr) {
        EXPECT_FALSE(popup->closeButton()->isVisible());
    }
    popup->onButtonPressed(*popup->okButton()); // off while waiting
    EXPECT_EQ(sent.size(), 1u);
    // Forty frames of 0.2 s make 8 s, enough for the wait to run out when no answer comes. The
    // popup then stays open with "Zed" still entered, so OK is on again for another try.
    for (int i = 0; i < 40; ++i) {
        ql::test::testPopupManager()->update(0.2f);
    }
    EXPECT_FALSE(popup->isWaiting());
    EXPECT_FLOAT_EQ(popup->getClip()->getChildByName("edit_btn")->getAlpha(), 1.0f);
    EXPECT_TRUE(popup->okButton()->isEnabled());
    EXPECT_FALSE(popup->isClosed());
    setEntryPopupServices(before);
}

// With the home's player name installed: a first naming brings the keyboard up at once and says so; the
// popup closes (and says so) only once the home holds another name than the one it opened with.
TEST_F(EntryPopupsTest, TheNameEntryFollowsThePlayersNameTheHomeHolds) {
    const struct {
        const char* nameAtOpen;
        bool keyboardUp;
    } cases[] = {{"", true}, {"Ann", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameAtOpen);
        // Captured by reference in the service below, so assigning to it later changes what the
        // popup reads on its next frame.
        String homeName(c.nameAtOpen);
        std::vector<std::string> events;
        setUiEventSender([&events](const String& value) {
            events.emplace_back(value.c_str());
            return true;
        });
        const EntryPopupServices before =
            setEntryPopupServices({nullptr, nullptr, nullptr, [&homeName] { return homeName; }, nullptr});
        auto made = std::make_unique<NameEntryPopup>(homeName, nullptr);
        NameEntryPopup* popup = made.get();
        ASSERT_NE(popup->input(), nullptr);
        ASSERT_TRUE(ql::test::testPopupManager()->showPopup(std::move(made), true));
        ql::test::testPopupManager()->update(0.016f);
        // A second frame with the same name: the exact comparison below then also proves that the
        // opening event was sent once and not per frame.
        ql::test::testPopupManager()->update(0.016f);
        EXPECT_EQ(popup->input()->isShown(), c.keyboardUp);
        EXPECT_EQ(events, c.keyboardUp ? std::vector<std::string>{entry_popups::kNameEntryOpenedEvent}
                                       : std::vector<std::string>{});
        EXPECT_FALSE(popup->isClosing() || popup->isClosed());
        events.clear();
        homeName = String("Zed"); // the server took the new name
        ql::test::testPopupManager()->update(0.016f);
        EXPECT_EQ(events, std::vector<std::string>{entry_popups::kNameEntryDoneEvent});
        // The popup has left the manager within the same update, so from here on the checks use
        // the manager and the event list, not the raw pointer.
        EXPECT_EQ(ql::test::testPopupManager()->getPopupCount(), 0);
        ql::test::testPopupManager()->update(0.016f);
        EXPECT_EQ(events.size(), 1u);
        setEntryPopupServices(before);
        setUiEventSender(nullptr);
    }
}

// The third button asks the installed services for the account window; the popup stays open and the entry
// keeps its state whether or not the window could be opened.
TEST_F(EntryPopupsTest, TheAccountButtonAsksForTheAccountWindowAndLeavesTheEntryAsItWas) {
    // The button is pressed twice in each case. The asked count rises per press when a service is
    // installed; the opened count rises only when the service answers true, so a refusing service
    // gives 2 and 0.
    const struct {
        const char* name;
        bool installed;
        bool opens;
        int asked;
        int opened;
    } cases[] = {{"service in use", true, true, 2, 2}, {"service not in use", true, false, 2, 0},
                 {"no service", false, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        // Left without an opener in the last case, where the presses must do nothing.
        EntryPopupServices services;
        if (c.installed) {
            services.openAccountWindow = [&asked, opens = c.opens] {
                ++asked;
                return opens;
            };
        }
        const EntryPopupServices before = setEntryPopupServices(services);
        auto made = std::make_unique<NameEntryPopup>(String("Ann"), nullptr);
        NameEntryPopup* popup = made.get();
        ASSERT_NE(popup->accountButton(), nullptr);
        ASSERT_TRUE(ql::test::testPopupManager()->showPopup(std::move(made), true));
        popup->onButtonPressed(*popup->accountButton());
        popup->onButtonPressed(*popup->accountButton());
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(popup->accountWindowsOpened(), c.opened);
        EXPECT_FALSE(popup->isClosing() || popup->isClosed());
        EXPECT_TRUE(popup->isNamePending()); // the name shown is not cleared: only the edit button does that
        EXPECT_FALSE(popup->input()->isShown());
        // Empties the shared manager, so that the next case does not start with this popup still
        // open.
        ql::test::testPopupManager()->closeAll();
        setEntryPopupServices(before);
    }
}

TEST_F(EntryPopupsTest, TheNameEntryOpensWithoutAPopAndIsLeftOnlyThroughItsButtons) {
    auto made = std::make_unique<NameEntryPopup>(String(), nullptr);
    NameEntryPopup* popup = made.get();
    ASSERT_TRUE(ql::test::testPopupManager()->showPopup(std::move(made), true));
    EXPECT_FALSE(popup->animatesOpen());
    EXPECT_FALSE(popup->animatesClose());
    EXPECT_FALSE(popup->closesOnOutsideTap());
    // Asks the manager itself to close from the shade, since the popup's own flag alone would not
    // show that the manager respects it.
    EXPECT_FALSE(ql::test::testPopupManager()->closeTopPopupFromShade());
    EXPECT_FALSE(popup->isClosing() || popup->isClosed());
}

// Follows the lines from the first to the fifth: placing, the limit of four with the oldest
// dropped, highlighting, and the removal by age.
TEST_F(EntryPopupsTest, NoticeLinesStackUpwardKeepFourAndExpire) {
    NoticeLines lines;
    MovieClip* first = lines.addLine(String("first"), false, 0.5f);
    ASSERT_NE(first, nullptr);
    // The cast keeps a null pointer null, so the check below still catches a missing child.
    TextField* field = static_cast<TextField*>(first->findDescendantByName(String(notice_lines::kTextField)));
    ASSERT_NE(field, nullptr);
    const float height = field->measureTextHeight();
    ASSERT_GT(height, 0.0f);
    EXPECT_FLOAT_EQ(first->getY(), -height); // up by its own height
    const QuadRect box = field->getBox();
    EXPECT_NEAR(box.left + box.right, 0.0f, 0.01f); // centred on the text
    EXPECT_EQ(field->getLayoutOption(), notice_lines::kLayoutOption);
    // The 0.5 given to addLine is the line's value, not its lifetime, which comes from the default
    // here.
    EXPECT_FLOAT_EQ(lines.lineLifetime(0), static_cast<float>(notice_lines::kDefaultLifetime)); // no settings table

    for (const char* text : {"second", "third", "fourth"}) {
        lines.addLine(String(text), false, 0.0f);
    }
    EXPECT_EQ(lines.lineCount(), 4);
    // Read before the fifth line is added: dropping the first makes this line number 0, and the
    // new line pushes it up by one text height plus the gap.
    const float secondY = lines.line(1)->getY();
    MovieClip* fifth = lines.addLine(String("fifth"), true, 2.0f);
    ASSERT_EQ(lines.lineCount(), 4); // the oldest went
    EXPECT_EQ(lines.getNumChildren(), 4);
    // Only the addresses are compared; the dropped line is not read again.
    EXPECT_NE(lines.line(0), first);
    EXPECT_FLOAT_EQ(lines.line(0)->getY(), secondY - (height + notice_lines::kGap));
    EXPECT_EQ(lines.line(3), fifth);
    EXPECT_FLOAT_EQ(lines.lineValue(3), 2.0f);
    // The highlight is a tint: it lowers the blue factor below its full value of 255.
    EXPECT_LT(fifth->getColorTransform().multiplyBlue, 255); // highlighted

    // No time has passed since the lines were added, so they all have the same age. This step
    // stops half a second short of the lifetime; the next second takes them half a second past it
    // and they go together.
    lines.update(static_cast<float>(notice_lines::kDefaultLifetime) - 0.5f);
    EXPECT_EQ(lines.lineCount(), 4);
    lines.update(1.0f);
    EXPECT_EQ(lines.lineCount(), 0);
    EXPECT_EQ(lines.getNumChildren(), 0);
}

} // namespace
} // namespace ql::test
