#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "port/input/KeyInput.h"
#include "port/input/TextInput.h"
#include "render/StripMeshSink.h"
#include "ui/InputField.h"
#include "ui/TextField.h"

#include "KeyInputRecorder.h"

namespace ql::test {
namespace {

struct TrimCase {
    const char* name;
    std::u16string text;
    int limit;
    int kept;
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, CutsAtCharacterBoundaries) {
    EXPECT_EQ(trimmedUtf16Length(GetParam().text, GetParam().limit), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrimTest,
    ::testing::Values(TrimCase{"plain", u"abcdef", 4, 4}, TrimCase{"no_limit", u"abcdef", 0, 6},
                      TrimCase{"short_enough", u"abc", 5, 3},
                      TrimCase{"surrogate_pair_not_split", u"a\U0001F600", 2, 1},
                      TrimCase{"surrogate_pair_whole", u"a\U0001F600", 3, 3},
                      TrimCase{"combining_mark_kept_with_base", u"ae\u0301", 2, 1},
                      TrimCase{"flag_pair_is_one_character", u"x\U0001F1EF\U0001F1F5", 4, 1}),
    [](const auto& info) { return std::string(info.param.name); });

using Recorder = KeyInputRecorder;

TEST(KeyInputTest, ReportsEveryChangeInOrderAndTrimsToTheLimit) {
    Recorder r;
    KeyInput view(&r);
    view.setMaxLength(4);
    view.show();
    view.insertText("ab");
    view.setMarkedText("\xC3\xA9"); // é being composed
    view.insertText("xyz");         // replaces the composing text; trimmed to four units
    EXPECT_EQ(view.text().view(), "abxy");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"text:ab", "marked:0,0", "caret:2", "text:ab\xC3\xA9", "marked:2,1",
                                                 "caret:3", "text:abxy", "marked:0,0", "caret:4"}));
    // Revert goes back to the text before the last insertion; the listener hears only of the caret.
    r.calls.clear();
    view.revert();
    EXPECT_EQ(view.text().view(), "ab\xC3\xA9");
    EXPECT_EQ(view.markedLength(), 1);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"caret:3"}));
}

TEST(KeyInputTest, SubmitTextSubmitsAndEndingEditingReportsTheFinalText) {
    Recorder r;
    KeyInput view(&r);
    view.show();
    view.insertText("hi");
    r.calls.clear();
    view.insertText("\n");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"submit"}));
    EXPECT_FALSE(view.isShown());
    EXPECT_EQ(view.text().view(), "hi");
    r.calls.clear();
    view.show();
    view.endEditing();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"text:hi", "submit", "ended"}));
    view.insertText("ignored while hidden");
    EXPECT_EQ(view.text().view(), "hi");
}

TEST(KeyInputTest, DeleteRemovesOneWholeCharacter) {
    Recorder r;
    KeyInput view(&r);
    view.show();
    view.insertText("a\xF0\x9F\x98\x80"); // a + U+1F600
    view.deleteBackward();
    EXPECT_EQ(view.text().view(), "a");
    view.insertText("\xFF"); // invalid UTF-8 becomes U+FFFD
    EXPECT_EQ(view.text().view(), "a\xEF\xBF\xBD");
}

// Selections in the keyboard view: each row types "hello" (caret at the end), runs its steps and
// expects the text, the caret and the selection (code points).
struct SelectionCase {
    const char* name;
    std::vector<std::string> steps; // "sel a n", "ext d", "move d", "all", "ins T", "mark T", "del", "end"
    const char* text;
    int caret;
    int selStart;
    int selLength;
};

class SelectionTest : public ::testing::TestWithParam<SelectionCase> {};

struct SelectionRecorder : Recorder {
    void onSelectionChanged(int s, int l) override { calls.push_back("sel:" + std::to_string(s) + "," + std::to_string(l)); }
};

TEST_P(SelectionTest, TypingReplacesAndDeletingRemovesTheSelection) {
    const SelectionCase& c = GetParam();
    SelectionRecorder r;
    KeyInput view(&r);
    view.show();
    view.insertText("h\xC3\xA9llo"); // "héllo": code points differ from bytes and UTF-16 units agree
    for (const std::string& step : c.steps) {
        const std::string op = step.substr(0, step.find(' '));
        const std::string arg = step.find(' ') == std::string::npos ? "" : step.substr(step.find(' ') + 1);
        if (op == "sel") {
            view.select(std::stoi(arg), std::stoi(arg.substr(arg.find(' ') + 1)));
        } else if (op == "ext") {
            view.extendSelection(std::stoi(arg));
        } else if (op == "move") {
            view.moveCaret(std::stoi(arg));
        } else if (op == "all") {
            view.selectAll();
        } else if (op == "ins") {
            view.insertText(arg.c_str());
        } else if (op == "mark") {
            view.setMarkedText(arg.c_str());
        } else if (op == "del") {
            view.deleteBackward();
        } else if (op == "end") {
            view.endEditing();
        }
    }
    EXPECT_EQ(view.text().view(), c.text);
    EXPECT_EQ(view.caret(), c.caret);
    EXPECT_EQ(view.selectionStart(), c.selStart);
    EXPECT_EQ(view.selectionLength(), c.selLength);
    // The listener heard the selection that the view holds now (nothing when it never changed).
    std::string last = "sel:0,0";
    for (const std::string& call : r.calls) {
        if (call.rfind("sel:", 0) == 0) {
            last = call;
        }
    }
    EXPECT_EQ(last, "sel:" + std::to_string(c.selStart) + "," + std::to_string(c.selLength));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectionTest,
    ::testing::Values(
        SelectionCase{"select_range", {"sel 1 3"}, "h\xC3\xA9llo", 4, 1, 3},
        SelectionCase{"clamped_to_the_text", {"sel 3 99"}, "h\xC3\xA9llo", 5, 3, 2},
        SelectionCase{"negative_start_clamped", {"sel -4 2"}, "h\xC3\xA9llo", 2, 0, 2},
        SelectionCase{"typing_replaces", {"sel 1 3", "ins a"}, "hao", 2, 0, 0},
        SelectionCase{"deleting_removes", {"sel 0 2", "del"}, "llo", 0, 0, 0},
        SelectionCase{"extend_left_from_the_end", {"ext -1", "ext -1"}, "h\xC3\xA9llo", 3, 3, 2},
        SelectionCase{"extend_past_the_anchor", {"move -2", "ext 1", "ext -2"}, "h\xC3\xA9llo", 2, 2, 1},
        SelectionCase{"moving_collapses", {"all", "move -1"}, "h\xC3\xA9llo", 4, 0, 0},
        SelectionCase{"select_all_then_type", {"all", "ins x"}, "x", 1, 0, 0},
        SelectionCase{"composing_replaces_the_selection", {"sel 1 1", "mark \xE3\x81\x8B"}, "h\xE3\x81\x8Bllo", 2, 0, 0},
        SelectionCase{"selecting_commits_composing_text", {"mark ab", "sel 0 1"}, "h\xC3\xA9lloab", 1, 0, 1},
        SelectionCase{"ending_editing_collapses", {"sel 1 2", "end"}, "h\xC3\xA9llo", 3, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyInputTest, RevertBringsBackTheSelectionAndTrimmingKeepsItInside) {
    KeyInput view;
    view.show();
    view.insertText("abcdef");
    view.select(2, 3);
    view.insertText("X");
    EXPECT_EQ(view.text().view(), "abXf");
    view.revert();
    EXPECT_EQ(view.text().view(), "abcdef");
    EXPECT_EQ(view.selectionStart(), 2);
    EXPECT_EQ(view.selectionLength(), 3);
    view.setMaxLength(3); // trims the text and the selection with it
    EXPECT_EQ(view.text().view(), "abc");
    EXPECT_EQ(view.selectionStart(), 2);
    EXPECT_EQ(view.selectionLength(), 1);
    view.hide();
    view.select(0, 1); // ignored while hidden
    EXPECT_EQ(view.selectionStart(), 2);
}

TEST(TextInputTest, OnlyOneInputIsCurrent) {
    TextInput a;
    {
        TextInput b;
        a.setActive(true);
        b.setActive(true);
        EXPECT_EQ(currentTextInput(), &b);
        a.setActive(true); // already shown: shown again
        EXPECT_EQ(a.view().showCount(), 1);
        EXPECT_EQ(currentTextInput(), &a);
        b.setActive(true);
    }
    EXPECT_EQ(currentTextInput(), nullptr); // b went away
    a.view().keyboardDidHide();
    EXPECT_FALSE(a.isShown());
}

// Entry-field acceptance: each row types into a field that starts from `start` with "bad" blocked.
struct EntryCase {
    const char* name;
    const char* start;
    const char* composing; // marked text typed first (empty: none)
    const char* typed;
    const char* expected;
    bool reverted;
};

class EntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryTest, BlockedTextsAreRefusedOnEveryInsertion) {
    const EntryCase& c = GetParam();
    TextField field;
    InputField input(&field);
    input.setText(c.start); // held before the block: a start that holds it keeps it
    input.appendString("bad");
    input.appendString(""); // blocks nothing
    input.setActive(true);
    if (*c.composing != 0) {
        input.view().setMarkedText(c.composing);
    }
    input.view().insertText(c.typed);
    EXPECT_EQ(input.text().view(), c.expected);
    EXPECT_EQ(field.getText().view(), c.expected);
    EXPECT_EQ(input.revertCount() > 0, c.reverted);
    if (c.reverted) {
        EXPECT_EQ(input.view().text().view(), std::string(c.start) + c.composing);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EntryTest,
    ::testing::Values(EntryCase{"plain", "go", "", "od", "good", false},
                      EntryCase{"completes_blocked", "ba", "", "d", "ba", true},
                      // Same length: the composing "xyz" becomes "bad".
                      EntryCase{"replacement_of_equal_length", "", "xyz", "bad", "xyz", true},
                      // Shorter: the composing "abcd" becomes "bad".
                      EntryCase{"shorter_replacement", "", "abcd", "bad", "abcd", true},
                      EntryCase{"blocked_already_there_more_allowed", "bad", "", "!", "bad!", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntryFieldTest, AnEntryThatBlocksEmojiRefusesAddingOneButAcceptsDeleting) {
    struct Case {
        const char* start;
        const char* typed; // empty: delete one character
        const char* expected;
        bool reverted;
    };
    const Case cases[] = {
        {"Ana", "\xF0\x9F\x98\x80", "Ana", true},     // U+1F600
        {"Ana", "\xE2\x98\x80", "Ana", true},          // U+2600
        {"Ana", "\xC3\xA9\xE2\x82\xAC", "Ana\xC3\xA9\xE2\x82\xAC", false}, // accented letter, euro sign
        {"A\xF0\x9F\x98\x80" "b", "", "A\xF0\x9F\x98\x80", false}, // deleting next to one that is there
    };
    for (const Case& c : cases) {
        TextField field;
        InputField input(&field);
        input.setText(c.start); // a start holding one keeps it: the block comes after
        input.blockEmoji();
        input.setActive(true);
        if (*c.typed != 0) {
            input.view().insertText(c.typed);
        } else {
            input.view().deleteBackward();
        }
        EXPECT_EQ(input.text().view(), c.expected) << c.start << " + " << c.typed;
        EXPECT_EQ(input.revertCount() > 0, c.reverted) << c.start << " + " << c.typed;
    }
}

TEST(EntryFieldTest, TheValueComesFromTheViewOnlyWhileItIsUp) {
    TextField field;
    InputField input(&field);
    input.setText("kept");
    input.view().setText("typed"); // the view's text changes without the entry hearing of it
    EXPECT_EQ(input.value().view(), "kept");
    input.setActive(true);
    EXPECT_EQ(input.value().view(), "typed");
    input.setActive(false);
    EXPECT_EQ(input.value().view(), "kept");
    // The base entry keeps no value of its own: the view's text either way.
    TextInput plain;
    plain.setText("base");
    EXPECT_EQ(plain.value().view(), "base");
}

TEST(EntryFieldTest, DeletingFromAnEntryThatHoldsABlockedTextIsAccepted) {
    TextField field;
    InputField input(&field);
    input.setText("badx");
    input.appendString("bad"); // blocked after the entry took it
    input.setActive(true);
    input.view().deleteBackward();
    EXPECT_EQ(input.text().view(), "bad");
    EXPECT_EQ(input.revertCount(), 0);
}

TEST(EntryFieldTest, TheFieldShowsTheSelectionWhileTheKeyboardIsUp) {
    TextField field;
    InputField input(&field);
    input.appendString("bad");
    input.setActive(true);
    input.view().insertText("a good day");
    input.view().select(2, 4);
    EXPECT_EQ(input.selectionStart(), 2);
    EXPECT_EQ(field.getSelectionStart(), 2);
    EXPECT_EQ(field.getSelectionLength(), 4);
    // Typing a blocked text over the selection is refused: text and selection come back.
    input.view().insertText("bad");
    EXPECT_EQ(input.revertCount(), 1);
    EXPECT_EQ(field.getText().view(), "a good day");
    EXPECT_EQ(field.getSelectionStart(), 2);
    EXPECT_EQ(field.getSelectionLength(), 4);
    input.view().insertText("fine");
    EXPECT_EQ(field.getText().view(), "a fine day");
    EXPECT_EQ(field.getSelectionLength(), 0);
    input.view().extendSelection(-4);
    EXPECT_EQ(field.getSelectionStart(), 2);
    EXPECT_EQ(field.getSelectionLength(), 4);
    input.setActive(false); // the keyboard goes down: the selection is no longer shown
    EXPECT_EQ(field.getSelectionLength(), 0);
}

TEST(EntryFieldTest, AGroupedCodeShowsItsSelectionInTheGroupedText) {
    TextField field;
    GroupedCodeInputField input(&field, nullptr);
    input.setActive(true);
    input.view().insertText("ABCDEFGHIJ");
    input.view().select(3, 3); // D, E, F: across the first separator
    EXPECT_EQ(field.getText().view(), "ABCD-EFGH-IJ");
    EXPECT_EQ(field.getSelectionStart(), 3);
    EXPECT_EQ(field.getSelectionLength(), 4);
    input.view().select(9, 1); // J
    EXPECT_EQ(field.getSelectionStart(), 11);
    EXPECT_EQ(field.getSelectionLength(), 1);
}

TEST(EntryFieldTest, PanelFieldShowsItsPlaceholderAndUpperCase) {
    TextField field;
    PanelInputField input(&field);
    int ended = 0;
    input.setOnEditingEnded([&](PanelInputField&) { ++ended; });
    input.setPlaceholder("Name");
    EXPECT_EQ(field.getText().view(), "Name");
    input.setUpperCase(true);
    input.setActive(true);
    EXPECT_EQ(field.getText().view(), ""); // the keyboard is up
    input.view().insertText("ab1");
    EXPECT_EQ(field.getText().view(), "AB1");
    input.view().loseFocus();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(input.isShown());
}

// With size tags in force, a popup's entry still shows what the player typed: a tag (or markup) is text there.
TEST(EntryFieldTest, APopupEntryShowsASizeTagAsTyped) {
    TextField::setSizeTagMode(1);
    TextField field;
    field.setMarkup(true); // a clip's field reads markup
    auto input = createPopupTextInput(&field, nullptr);
    EXPECT_FALSE(field.isMarkup()); // typed text is never expanded as markup
    input->setActive(true);
    input->view().insertText("<size=40>ab");
    EXPECT_EQ(field.getText().view(), "<size=40>ab");
    EXPECT_EQ(field.getTagSize(), 0);
    input->setActive(false);
    TextField::setSizeTagMode(0);
}

TEST(EntryFieldTest, LimitedFieldTrimsAndSubmitFieldSendsOnce) {
    TextField field;
    LimitedInputField limited(&field, 3);
    EXPECT_TRUE(limited.view().showsAccessory());
    limited.setActive(true);
    limited.view().insertText("abcdef");
    EXPECT_EQ(limited.text().view(), "abc");

    std::vector<std::string> sent;
    SubmitInputField submit(&field, [&](const String& t, int mode) { sent.push_back(std::string(t.view()) + std::to_string(mode)); },
                            SubmitInputField::kModeOnce);
    submit.setActive(true);
    submit.view().insertText("\n"); // empty: nothing sent
    submit.setActive(true);
    submit.view().insertText("code");
    submit.view().insertText("\n");
    submit.setActive(true);
    submit.view().endEditing(); // a second submit is ignored
    EXPECT_EQ(sent, (std::vector<std::string>{"code1"}));
    EXPECT_FALSE(submit.isShown()); // the keyboard went down with the send
}

// What the program puts into an entry, and a change from a view that does not cut at the limit itself, pass
// the same filter and limit as typing: the submitted text is always one the entry's rules let through.
TEST(EntryFieldTest, SetTextsAndUncutChangesAreHeldToTheFilterAndTheLimit) {
    struct Case {
        const char* what;
        const char* set;
        const char* held;
    };
    const Case cases[] = {
        {"plain", "abc", "abc"},
        {"a blocked text is taken out", "a<b>c", "abc"},
        {"a pictograph is taken out", "a\xF0\x9F\x98\x80" "b", "ab"},
        {"cut to the limit", "abcdefgh", "abcdef"},
        {"cut at a whole character", "abcde\xF0\x9F\x8E\xB5", "abcde"}, // U+1F3B5 takes two units
        {"taken out, then cut", "<<abcdefgh>>", "abcdef"},
    };
    for (const Case& c : cases) {
        TextField field;
        std::vector<std::string> sent;
        SubmitInputField input(&field, [&](const String& t, int) { sent.emplace_back(t.view()); },
                               SubmitInputField::kModeAnyLength);
        input.appendString("<");
        input.appendString(">");
        input.blockEmoji();
        input.setMaxTextLength(6);
        input.setText(String(c.set));
        EXPECT_EQ(input.text().view(), c.held) << c.what;
        EXPECT_EQ(input.view().text().view(), c.held) << c.what;
        input.submitText();
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent[0], c.held) << c.what;
    }
    // A change past the limit that the view did not cut is refused; a shorter one is taken.
    TextField field;
    InputField input(&field);
    input.setMaxTextLength(4);
    input.setText("abcd");
    input.onTextChanged(String("abcde"));
    EXPECT_EQ(input.text().view(), "abcd");
    EXPECT_EQ(input.revertCount(), 1);
    input.onTextChanged(String("abc"));
    EXPECT_EQ(input.text().view(), "abc");
    // A lower limit cuts the accepted text too.
    input.setMaxTextLength(2);
    EXPECT_EQ(input.text().view(), "ab");
}

TEST(EntryFieldTest, SubmitModesDecideHowOftenAndHowShortATextIsSent) {
    const struct {
        int mode;
        const char* typed;
        int sends; // after two submits
        int notices;
    } cases[] = {
        {0, "ab", 2, 0}, // every submit sends
        {7, "ab", 2, 0},
        {SubmitInputField::kModeOnce, "ab", 1, 0},
        {SubmitInputField::kModeAnyLength, "a", 2, 0}, // short texts go out too
        {SubmitInputField::kModeAnyLength, "", 2, 0},
        {0, "a", 0, 2},
        {SubmitInputField::kModeOnce, "a", 0, 2},
    };
    for (const auto& c : cases) {
        TextField field;
        int sends = 0, notices = 0;
        SubmitInputField submit(&field, [&](const String&, int mode) { sends += mode == c.mode ? 1 : 100; }, c.mode);
        submit.setNoticeHook([&](const String& t) { notices += t.isEmpty() ? 0 : 1; });
        submit.setActive(true);
        submit.view().insertText(c.typed);
        submit.submitText();
        submit.submitText();
        EXPECT_EQ(sends, c.sends) << c.mode << " " << c.typed;
        EXPECT_EQ(notices, c.notices) << c.mode << " " << c.typed;
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

struct GroupCase {
    const char* typed;
    const char* shown;
};

class GroupedCodeTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupedCodeTest, ShowsGroupsOfFour) {
    TextField field;
    int submitted = 0;
    GroupedCodeInputField input(&field, [&](GroupedCodeInputField&) { ++submitted; });
    EXPECT_EQ(input.view().keyboardType(), 0);
    input.setActive(true);
    input.view().insertText(GetParam().typed);
    EXPECT_EQ(field.getText().view(), GetParam().shown);
    input.view().insertText("\n");
    EXPECT_EQ(submitted, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, GroupedCodeTest,
                         ::testing::Values(GroupCase{"ABCD", "ABCD"}, GroupCase{"ABCDEF", "ABCD-EF"},
                                           GroupCase{"ABCDEFGH", "ABCD-EFGH"}, GroupCase{"ABCDEFGHIJKL", "ABCD-EFGH-IJKL"},
                                           GroupCase{"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9-\xC3\xA9"}));

TEST(GroupedCodeTest, MarkedRangesAndTheCaretFollowTheGroupedText) {
    struct Row {
        int a, b, start, length;
    };
    for (const Row& r : {Row{0, 3, 0, 3}, Row{2, 3, 2, 4}, Row{3, 7, 3, 9}, Row{5, 2, 6, 2}, Row{6, 4, 7, 5}, Row{9, 2, 11, 2}}) {
        int start = -1, length = -1;
        GroupedCodeInputField::mapMarkedRange(r.a, r.b, start, length);
        EXPECT_EQ(start, r.start) << r.a << "," << r.b;
        EXPECT_EQ(length, r.length) << r.a << "," << r.b;
    }
    TextField field;
    GroupedCodeInputField input(&field, nullptr);
    input.setActive(true);
    input.view().insertText("ABCDEF");
    EXPECT_EQ(input.caretIndex(), 7); // end of "ABCD-EF"
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(ScrollingEntryTest, TheFieldMovesIntoAViewOfItsSizeAndATapBringsTheKeyboardUp) {
    Sprite parent;
    TextField field;
    field.setBox({0, 0, 120, 30});
    field.setPosition(40.6f, 50.4f);
    parent.addChild(&field);
    {
        ScrollingInputField input(&field);
        EXPECT_EQ(field.getParent(), &input.scrollView().content());
        EXPECT_EQ(input.scrollView().getParent(), &parent);
        EXPECT_FLOAT_EQ(input.scrollView().getX(), 40.0f); // whole points
        EXPECT_FLOAT_EQ(input.scrollView().getY(), 50.0f);
        EXPECT_EQ(input.scrollView().getScrollerIntOption(), 8); // pinned to the left
        EXPECT_FALSE(input.scrollView().getScroller().isZoomEnabled());
        EXPECT_FLOAT_EQ(field.getX(), 0.0f);
        input.setText("short");
        // Without a font the text measures 0: the content keeps the view's width.
        EXPECT_FLOAT_EQ(input.contentWidth(), 120.0f);
        EXPECT_FALSE(input.isShown());
        TouchEvent tap;
        tap.touchId = 1;
        EXPECT_FALSE(input.scrollView().onTouchBegin(tap));
        EXPECT_TRUE(input.scrollView().onTouchEnd(tap));
        EXPECT_TRUE(input.isShown());
    }
    EXPECT_EQ(parent.getNumChildren(), 0); // the view went with the entry
}

// The entry's view lands on whole points, never zooms and keeps short text at its left edge.
TEST(ScrollingEntryTest, TheViewIsPlacedOnWholePointsPinnedLeftWithoutZoom) {
    Sprite parent;
    TextField field;
    field.setBox({0.4f, 0.7f, 120, 30});
    field.setPosition(10.6f, 20.5f);
    parent.addChild(&field);
    ScrollingInputField input(&field);
    EXPECT_FLOAT_EQ(input.scrollView().getX(), 11.0f);
    EXPECT_FLOAT_EQ(input.scrollView().getY(), 21.0f);
    EXPECT_EQ(input.scrollView().getScrollerIntOption(), 8);
    EXPECT_FALSE(input.scrollView().getScroller().isZoomEnabled());
    EXPECT_TRUE(input.scrollView().clipEnabled);
}

} // namespace
} // namespace ql::test

#include <cstdio>
#include <memory>

#include "render/device/null/NullContext.h"
#include "text/Font.h"
#include "text/GlyphCache.h"
#include "ui/PriceText.h"
#include "ui/Stage.h"
#include "ui/TooltipBubble.h"

namespace ql::test {
namespace {

// A field with a real font (DejaVu Sans) and a glyph cache, or a skip.
struct FontedField {
    std::unique_ptr<Font> font;
    TextField field;
    bool ready = false;
    FontedField() {
        const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (FILE* f = std::fopen(sans, "rb")) {
            std::fclose(f);
        } else {
            return;
        }
        font.reset(Font::createFromFile(String(sans), 20));
        if (font == nullptr || GlyphCache::create(256, 256) == nullptr) {
            return;
        }
        field.setFont(font.get());
        field.setBox({10, 0, 300, 30});
        ready = true;
    }
    ~FontedField() {
        if (ready) {
            GlyphCache::destroy();
        }
    }
};

TEST(EntryCaret, TheCaretSitsBeforeItsCharacterAndFollowsTheEntry) {
    FontedField f;
    if (!f.ready) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    TextField& field = f.field;
    InputField input(&field);
    input.setActive(true);
    input.view().insertText("abc");
    EXPECT_TRUE(field.isCaretShown());
    EXPECT_EQ(field.getCaretIndex(), 3);
    std::vector<float> xs;
    for (int index = 0; index <= 3; ++index) {
        field.setCaret(index, true);
        QuadRect bar;
        ASSERT_TRUE(field.caretRect(bar));
        xs.push_back(bar.left); // the bar starts at the character's pen
        EXPECT_FLOAT_EQ(bar.right - bar.left, TextField::kCaretWidth);
        EXPECT_GT(bar.bottom, bar.top);
    }
    EXPECT_NEAR(xs[0], 10.0f, 0.5f); // at the box's left edge
    for (size_t i = 1; i < xs.size(); ++i) {
        EXPECT_GT(xs[i], xs[i - 1]) << i; // each character moves it right
    }
    field.setCaret(40, true); // past the end: after the last glyph
    QuadRect end;
    ASSERT_TRUE(field.caretRect(end));
    EXPECT_FLOAT_EQ(end.left, xs[3]);

    input.view().setMarkedText("de"); // composing two characters
    EXPECT_EQ(field.getMarkedStart(), 3);
    EXPECT_EQ(field.getMarkedLength(), 2);
    std::vector<QuadRect> marked;
    EXPECT_EQ(field.markedRects(marked), 2);
    EXPECT_GE(marked[0].left, xs[3] - 0.5f);

    input.setActive(false); // the keyboard goes down: no caret, no marking
    EXPECT_FALSE(field.isCaretShown());
    EXPECT_EQ(field.getMarkedLength(), 0);
}

TEST(ScrollingEntryTest, TheViewKeepsTheCaretSixteenPointsInsideItsWindow) {
    FontedField f;
    if (!f.ready) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    ScrollingInputField input(&f.field);
    ScrollView& view = input.scrollView();
    EXPECT_TRUE(view.getScrollX());
    EXPECT_FALSE(view.getScrollY());
    const float window = input.viewWidth();
    const auto caretX = [&] {
        QuadRect bar;
        EXPECT_TRUE(f.field.caretRect(bar));
        return bar.left;
    };
    const auto settle = [&] {
        for (int i = 0; i < 10; ++i) view.update(0.05f);
    };
    input.setActive(true);
    input.view().insertText("abcdefghijklmnopqrstuvwxyz0123456789 abcdefghijklmnop");
    settle();
    ASSERT_GT(caretX(), window); // the text is longer than the window
    EXPECT_NEAR(caretX() - view.getNegatedX(), window - ScrollingInputField::kCaretMargin, 1.0f);

    // Back towards the start: nothing scrolls while the caret stays inside the margins, then the caret
    // that comes closer than 16 points to the left edge pulls the window along.
    const float left = view.getNegatedX();
    input.view().moveCaret(-5);
    settle();
    EXPECT_FLOAT_EQ(view.getNegatedX(), left);
    while (caretX() - view.getNegatedX() >= ScrollingInputField::kCaretMargin) {
        input.view().moveCaret(-1);
    }
    settle();
    EXPECT_LT(view.getNegatedX(), left);
    EXPECT_NEAR(caretX() - view.getNegatedX(), ScrollingInputField::kCaretMargin, 1.0f);

    while (input.caretIndex() > 0) {
        input.view().moveCaret(-1);
    }
    settle(); // at the start the window cannot go further left than the text

    EXPECT_FLOAT_EQ(view.getNegatedX(), 0.0f);
}

// An empty entry's caret stands where its alignment starts a line (the box is 290 wide from x 10).
TEST(EntryCaret, AnEmptyTextsCaretStandsWhereItsAlignmentStartsALine) {
    FontedField f;
    if (!f.ready) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    struct Case {
        uint8_t align;
        bool inset;
        float left;
    } cases[] = {
        {0x00, false, 10.0f},
        {0x03, false, 10.0f},
        {0x04, false, 10.0f},
        {0x11, false, 300.0f - TextField::kCaretWidth}, // right: the bar ends at the box's edge
        {0x01, true, 296.0f - TextField::kCaretWidth},  // within the usable width
        {0x02, false, 155.0f},                          // centred
    };
    for (const Case& c : cases) {
        f.field.setText(String());
        f.field.setAlignFlags(c.align);
        f.field.setInsetMargin(c.inset);
        f.field.setCaret(0, true);
        QuadRect bar;
        ASSERT_TRUE(f.field.caretRect(bar));
        EXPECT_FLOAT_EQ(bar.left, c.left) << int(c.align);
        EXPECT_FLOAT_EQ(bar.right - bar.left, TextField::kCaretWidth);
        EXPECT_GT(bar.bottom - bar.top, 10.0f); // a line of the 20-point font high
    }
    f.field.setText(String("a")); // with a glyph the layout places it
    f.field.setAlignFlags(0x01);
    f.field.setInsetMargin(false);
    QuadRect before;
    f.field.setCaret(0, true);
    ASSERT_TRUE(f.field.caretRect(before));
    EXPECT_LT(before.left, 300.0f - TextField::kCaretWidth);
}

TEST(EntryCaret, ABubbleWidensToTheEndOfAFieldsText) {
    FontedField f;
    if (!f.ready) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    TooltipBubble bubble(0, false, -1, 0, 0);
    f.field.setBox({0, 0, 10, 30}); // the text is longer than its box
    f.field.setText(String("wide words"));
    f.field.setPosition(30, 0);
    bubble.content().addChild(&f.field);
    const float width = bubble.measureContentWidth();
    EXPECT_NEAR(width, 30.0f + measuredTextWidth(f.field), 0.5f); // the text as shown (fitted)
    EXPECT_GT(width, 40.0f);                                     // past the end of the box
    bubble.content().removeAllChildren();
}

// The text being composed is framed as a whole: four trapezoids (24 vertices) in the frame colour around
// the union of the marked glyphs' boxes; nothing when nothing is marked.
TEST(EntryCaret, MarkedTextIsFramed) {
    FontedField f;
    if (!f.ready) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    struct FrameSink : StripMeshSink {
        std::vector<BatchPoint> framePoints;
        bool beginTextureHolder(const std::shared_ptr<GpuTexture>&, uint32_t, const QuadRect&) override { return true; }
        void announceQuad() override {}
        void announceStrip(int) override {}
        void addVertex(float x, float y, float, float, const std::array<float, 4>& rgba) override {
            if (std::abs(rgba[0] - 0.85f) < 1e-3f && std::abs(rgba[1] - 0.3f) < 1e-3f && std::abs(rgba[3] - 0.5f) < 1e-3f)
                framePoints.push_back({x, y});
        }
    };
    auto device = createNullContext();
    BatchRenderer renderer(device);
    FrameSink sink;
    renderer.setVertexSink(&sink);
    Stage stage;
    stage.root().addChild(&f.field);
    f.field.setText(String("abcde"));
    auto drawOnce = [&] {
        sink.framePoints.clear();
        renderer.beginFrame(320, 64);
        stage.drawFrame(renderer, 320, 64, 0.0f);
        renderer.endFrame();
    };
    drawOnce();
    EXPECT_TRUE(sink.framePoints.empty());
    f.field.setMarkedRange(1, 3);
    std::vector<QuadRect> marked;
    ASSERT_EQ(f.field.markedRects(marked), 3);
    drawOnce();
    ASSERT_EQ(sink.framePoints.size(), 24u);
    float left = 1e9f, right = -1e9f;
    for (const BatchPoint& p : sink.framePoints) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    EXPECT_EQ(left, std::floor(marked[0].left));
    EXPECT_EQ(right, std::ceil(marked[2].right));
    renderer.setVertexSink(nullptr);
    stage.root().removeAllChildren();
}

TEST(EntryCaret, TheCaretBlinksWhileShown) {
    FontedField f;
    if (!f.ready) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    auto device = createNullContext();
    BatchRenderer renderer(device);
    Stage stage;
    stage.root().addChild(&f.field);
    f.field.setText(String("ab"));
    f.field.setCaret(1, true);
    // Caret times 0.1, 0.6, 0.8, 0.15 (a new second), 0.75.
    struct Step {
        float dt;
        bool lit;
    } steps[] = {{0.1f, true}, {0.5f, true}, {0.2f, false}, {0.35f, true}, {0.6f, false}};
    for (const Step& s : steps) {
        renderer.beginFrame(320, 64);
        stage.drawFrame(renderer, 320, 64, s.dt);
        renderer.endFrame();
        EXPECT_EQ(f.field.isCaretLit(), s.lit) << s.dt;
    }
    f.field.setCaret(2, true); // moved: the fade in starts again
    EXPECT_EQ(f.field.getCaretTime(), 0.0f);
    stage.root().removeAllChildren();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(EntryFieldTest, SubmitFieldRefusesShortTextsWithANoticeThatTheNextChangeClears) {
    struct Case {
        const char* typed;
        bool sent;
    };
    const Case cases[] = {{"", false}, {"a", false}, {"\xC3\xA9", false}, {"ab", true}, {"\xC3\xA9\xC3\xA9", true}};
    for (const Case& c : cases) {
        TextField field;
        std::vector<std::string> sent, notices;
        SubmitInputField submit(&field, [&](const String& t, int) { sent.emplace_back(t.view()); }, 0);
        submit.setNoticeHook([&](const String& t) { notices.emplace_back(t.view()); });
        submit.setActive(true);
        submit.view().insertText(c.typed);
        notices.clear();
        submit.view().insertText("\n");
        EXPECT_EQ(sent.size(), c.sent ? 1u : 0u) << c.typed;
        ASSERT_EQ(notices.size(), c.sent ? 0u : 1u) << c.typed;
        if (!c.sent) {
            EXPECT_FALSE(notices[0].empty());
            submit.setActive(true);
            submit.view().insertText("x");
            ASSERT_EQ(notices.size(), 2u);
            EXPECT_EQ(notices[1], "") << "a change clears the notice";
        }
    }
}

} // namespace
} // namespace ql::test

#include "ui/ClipWidget.h"

namespace ql::test {
namespace {

TEST(EntryFieldTest, PopupEntryRefusesLineBreaksAndTabsAndTellsItsOwner) {
    struct Owner : ScalableWidget {
        int filled = 0, refreshed = 0;
        void fillEmptyInput() override { ++filled; }
        void markForRefresh() override { ++refreshed; }
    } owner;
    TextField field;
    std::unique_ptr<PanelInputField> input = createPopupTextInput(&field, &owner);
    input->setActive(true);
    input->view().insertText("ab");
    for (const char* typed : {"c\td", "\r", "x\ny"}) {
        input->view().insertText(typed);
        EXPECT_EQ(input->text().view(), "ab") << "refused: " << typed;
    }
    input->view().insertText("\n"); // the return key submits
    EXPECT_EQ(owner.refreshed, 1);
    EXPECT_EQ(owner.filled, 0);
    input->setActive(true);
    input->view().loseFocus();
    EXPECT_EQ(owner.filled, 1);
    EXPECT_EQ(createPopupTextInput(&field, nullptr)->blockedTexts().size(), 3u);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(EntryFieldTest, HintListenerShowsNoticesAndLetsTheEntrySubmitAgain) {
    TextField field, hint;
    std::vector<std::string> sent;
    SubmitInputField submit(&field, [&](const String& t, int) { sent.emplace_back(t.view()); }, 1);
    SubmitHintListener listener(submit, &hint);
    submit.setActive(true);
    submit.view().insertText("q");
    submit.view().insertText("\n"); // too short: the notice shows in the hint field
    EXPECT_FALSE(hint.getText().isEmpty());
    EXPECT_STREQ(listener.rememberedText().c_str(), "q");
    submit.setActive(true);
    submit.view().insertText("uest");
    EXPECT_TRUE(hint.getText().isEmpty()) << "the change cleared the notice";
    submit.view().insertText("\n");
    EXPECT_EQ(sent, (std::vector<std::string>{"quest"}));
    listener.showHint(String("Sent"));
    EXPECT_FALSE(submit.isSent()) << "a notice lets the entry submit again";
}

} // namespace
} // namespace ql::test

#include "data/CsvSection.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "data/RowFactory.h"
#include "ui/EntryPopups.h"
#include "ui/PopupKinds.h"

namespace ql::test {
namespace {

// Table 3 with the given constants rows (name, IntValue), loaded through the game's own classes.
void loadConstantsRows(const std::string& rows) {
    DataTables::unloadAll();
    registerAllDataClasses();
    const std::string text = "Name,BoolValue,IntValue\nString,Boolean,Int\n" + rows;
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table03.csv")));
    DataTables::createTable(payload->section(), 3, payload);
    DataTables::resolveReferences();
}

TEST(LimitedEntryLengthTest, TheConstantsRowLimitsTheEntryUnlessItsOwnerSetsALength) {
    const bool registeredBefore = areAllDataClassesRegistered();
    struct Case {
        const char* rows; // null: no table 3
        int ownerLength;
        int expected;
    } cases[] = {
        {nullptr, 0, 128},
        {"EntryMaxLength,,5\n", 0, 5},
        {"EntryMaxLength,,5\n", 3, 3},
        {"EntryMaxLength,,0\n", 0, 128},   // a zero row gives the built-in length
        {"OtherConstant,,9\n", 0, 128},    // table 3 without the row
    };
    for (const Case& c : cases) {
        if (c.rows != nullptr) {
            loadConstantsRows(c.rows);
        } else {
            DataTables::unloadAll();
        }
        TextField field;
        LimitedInputField entry(&field, c.ownerLength);
        EXPECT_EQ(entry.view().getMaxLength(), c.expected) << (c.rows ? c.rows : "no table");
        entry.setActive(true);
        entry.view().insertText(std::string(200, 'x').c_str());
        EXPECT_EQ(entry.text().getCharacterCount(), c.expected) << (c.rows ? c.rows : "no table");
        entry.setActive(false);
    }
    DataTables::unloadAll();
    if (!registeredBefore) {
        RowFactory::clearRegistrations();
    }
}

TEST(LimitedEntryLengthTest, TheCodeToRedeemHasTheConstantsLength) {
    const bool registeredBefore = areAllDataClassesRegistered();
    struct Case {
        const char* rows;
        int expected;
    } cases[] = {{nullptr, kRedeemCodeLength}, {"CodeLength,,8\n", 8}, {"CodeLength,,-3\n", kRedeemCodeLength}};
    for (const Case& c : cases) {
        if (c.rows != nullptr) {
            loadConstantsRows(c.rows);
        } else {
            DataTables::unloadAll();
        }
        EXPECT_EQ(CodeRedeemPopup::configuredCodeLength(), c.expected) << (c.rows ? c.rows : "no table");
    }
    DataTables::unloadAll();
    if (!registeredBefore) {
        RowFactory::clearRegistrations();
    }
}

TEST(ScrollingEntryTest, AnEmptyEntryIsNotCutToItsView) {
    Sprite parent;
    TextField field;
    field.setBox({0, 0, 120, 30});
    parent.addChild(&field);
    ScrollingInputField input(&field);
    for (const char* text : {"abc", "", "x"}) {
        input.setText(text);
        EXPECT_EQ(input.scrollView().clipEnabled, *text != '\0') << '"' << text << '"';
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A widget with a native view reads the view's value only while the view is active.
struct HeldViewWidget : NativeBackedWidget {
    const KeyInput* view = nullptr;
    String own{"own"};
    const KeyInput* nativeView() const override { return view; }
    String ownValue() const override { return own; }
};

TEST(NativeBackedWidgetTest, TheViewGivesTheValueOnlyWhileItIsActive) {
    KeyInputRecorder r;
    KeyInput view(&r);
    view.setText("typed");
    struct Case {
        bool holdsView;
        bool shown;
        const char* value;
    };
    for (const Case& c : {Case{false, false, "own"}, Case{false, true, "own"}, Case{true, false, "own"},
                          Case{true, true, "typed"}}) {
        HeldViewWidget widget;
        widget.view = c.holdsView ? &view : nullptr;
        if (c.shown) view.show(); else view.hide();
        EXPECT_EQ(widget.value().view(), c.value) << c.holdsView << c.shown;
    }
    // An entry field's view is its keyboard view and its own value the accepted text.
    TextField field;
    InputField input(&field);
    input.setText("kept");
    EXPECT_EQ(input.nativeView(), &input.view());
    EXPECT_EQ(input.value().view(), "kept");
    input.setActive(true);
    input.view().setMarkedText("x");
    EXPECT_EQ(input.value().view(), input.view().text().view()); // the keyboard's text while it is up
    input.setActive(false);
}

} // namespace
} // namespace ql::test
