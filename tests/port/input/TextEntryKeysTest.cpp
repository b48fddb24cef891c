#include "port/input/TextEntryKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/input/KeyInput.h"
#include "port/input/KeyboardNativeTextfield.h"
#include "port/input/TextInput.h"

namespace ql {
namespace {

// An entry whose caret moves by the asked number of characters within its text.
class KeysTestEntry : public TextInput {
public:
    void onSubmit() override { ++submits; }
    int cursorMoveQuery(int index, int delta) override {
        const int moved = index + delta;
        const int count = view().text().countCharacters();
        return moved < 0 ? 0 : moved > count ? count : moved;
    }
    int submits = 0;
};

struct KeyStep {
    enum Kind { kKey, kText, kCompose } kind;
    EditingKey key = EditingKey::kBackspace;
    bool shift = false;
    const char* text = "";
};

KeyStep keyStep(EditingKey key, bool shift = false) { return KeyStep{KeyStep::kKey, key, shift, ""}; }
KeyStep typedStep(const char* text) { return KeyStep{KeyStep::kText, EditingKey::kBackspace, false, text}; }
KeyStep composedStep(const char* text) { return KeyStep{KeyStep::kCompose, EditingKey::kBackspace, false, text}; }

TEST(TextEntryKeysTest, KeysAndTextEditTheEntryWhoseKeyboardIsUp) {
    const struct {
        const char* name;
        std::vector<KeyStep> steps;
        const char* text;
        int caret;
        int submits;
        bool shown;   // the keyboard view after the steps
        bool current; // the entry is still the current input
    } cases[] = {
        {"backspace", {keyStep(EditingKey::kBackspace)}, "ab", 2, 0, true, true},
        {"left twice, then text", {keyStep(EditingKey::kLeft), keyStep(EditingKey::kLeft), typedStep("X")}, "aXbc", 2, 0, true, true},
        {"home", {keyStep(EditingKey::kHome), typedStep("Z")}, "Zabc", 1, 0, true, true},
        {"home, end", {keyStep(EditingKey::kHome), keyStep(EditingKey::kEnd), typedStep("!")}, "abc!", 4, 0, true, true},
        {"right at the end stays", {keyStep(EditingKey::kRight), typedStep("d")}, "abcd", 4, 0, true, true},
        {"shift-left selects, text replaces it",
         {keyStep(EditingKey::kLeft, true), keyStep(EditingKey::kLeft, true), typedStep("Q")}, "aQ", 2, 0, true, true},
        {"select all, backspace", {keyStep(EditingKey::kSelectAll), keyStep(EditingKey::kBackspace)}, "", 0, 0, true, true},
        {"return submits and the keyboard goes down", {keyStep(EditingKey::kReturn)}, "abc", 3, 1, false, true},
        {"composition, cancelled, then committed",
         {composedStep("ka"), composedStep(""), typedStep("\xE3\x81\x8B")}, "abc\xE3\x81\x8B", 4, 0, true, true},
        {"escape puts the keyboard away", {keyStep(EditingKey::kEscape)}, "abc", 3, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeysTestEntry entry;
        entry.setText("abc");
        entry.setActive(true);
        for (const KeyStep& step : c.steps) {
            const bool taken = step.kind == KeyStep::kKey    ? pressEditingKey(step.key, step.shift)
                               : step.kind == KeyStep::kText ? typeText(String(step.text))
                                                             : composeText(String(step.text));
            EXPECT_TRUE(taken);
        }
        EXPECT_STREQ(entry.getText().c_str(), c.text);
        EXPECT_EQ(entry.view().caret(), c.caret);
        EXPECT_EQ(entry.submits, c.submits);
        EXPECT_EQ(entry.view().isShown(), c.shown);
        EXPECT_EQ(currentTextInput() == &entry, c.current);
        entry.setActive(false);
    }
}

TEST(TextEntryKeysTest, WithoutAnEntryUpNothingIsTaken) {
    KeysTestEntry entry;
    entry.setText("abc");
    ASSERT_EQ(currentTextInput(), nullptr);
    EXPECT_FALSE(typeText(String("x")));
    EXPECT_FALSE(composeText(String("x")));
    EXPECT_FALSE(pressEditingKey(EditingKey::kBackspace, false));
    EXPECT_FALSE(pressEditingKey(EditingKey::kEscape, false));
    entry.setMaxTextLength(12);
    EXPECT_EQ(maxTextLength(), 0); // not current
    // Current but with its keyboard gone by itself: still nothing.
    entry.setActive(true);
    EXPECT_EQ(maxTextLength(), 12);
    entry.view().hide();
    EXPECT_FALSE(typeText(String("x")));
    EXPECT_STREQ(entry.getText().c_str(), "abc");
    entry.setActive(false);
}

// Caret stops are whole user-perceived characters: a letter with its combining mark, a surrogate pair and a
// flag of two regional indicators are each stepped over at once; a move past an end answers -1.
TEST(CharacterStopTest, StepsOverWholeCharacters) {
    struct Case {
        const char* text;
        int index;
        int delta;
        int stop;
    } cases[] = {
        {"abc", 1, 1, 2},
        {"abc", 1, -1, 0},
        {"abc", 3, 1, -1},
        {"abc", 0, -1, -1},
        {"abc", 0, 0, 0},
        {"abc", 4, 0, -1},                           // outside the text
        {"e\xCC\x81x", 0, 1, 2},                   // e + combining acute: one character of two code points
        {"e\xCC\x81x", 3, -1, 2},
        {"e\xCC\x81x", 2, -1, 0},
        {"e\xCC\x81x", 1, 1, 2},                   // from inside the character to its end
        {"a\xF0\x9F\x98\x80" "b", 1, 1, 2},        // a pictograph beyond the BMP is one code point
        {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 0, 1, 2}, // a flag: two regional indicators
        {"abc", 0, 3, 3},
        {"abc", 0, 4, -1},
        {"abc", 3, -2147483647 - 1, -1},             // the widest move is bounded by the text
        {"abc", 0, 2147483647, -1},
        {"", 0, 1, -1},
        {"\xFF\xFEz", 0, 1, 1},                      // invalid bytes count as one replacement character each
    };
    for (const Case& c : cases) {
        EXPECT_EQ(characterStop(String(c.text), c.index, c.delta), c.stop) << c.text << " " << c.index << " " << c.delta;
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// An input method's caret inside the text it composes: each row types "ab", composes its text with the
// window's caret and selection, and expects the caret and selection in the entry (code points).
TEST(TextEntryKeysTest, ACompositionPlacesTheCaretInsideTheComposedText) {
    const struct {
        const char* name;
        const char* composed;
        int cursor;
        int length;
        int caret;
        int selectionStart;
        int selectionLength;
    } cases[] = {
        {"at_the_end_by_default", "xyz", -1, 0, 5, 0, 0},
        {"caret_inside", "xyz", 1, 0, 3, 0, 0},
        {"segment_selected", "xyz", 1, 2, 5, 3, 2},
        {"cursor_past_the_end_clamped", "xyz", 40, 3, 5, 0, 0},
        {"length_past_the_end_clamped", "xyz", 2, 1000000, 5, 4, 1},
        {"negative_length_is_none", "xyz", 0, -5, 2, 0, 0},
        {"surrogate_pairs_count_one", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81", 1, 1, 4, 3, 1},
    };
    for (const auto& c : cases) {
        KeysTestEntry entry;
        entry.setActive(true);
        typeText(String("ab"));
        ASSERT_TRUE(composeText(String(c.composed), c.cursor, c.length)) << c.name;
        EXPECT_EQ(entry.view().caret(), c.caret) << c.name;
        EXPECT_EQ(entry.view().selectionStart(), c.selectionStart) << c.name;
        EXPECT_EQ(entry.view().selectionLength(), c.selectionLength) << c.name;
        EXPECT_EQ(entry.view().markedStart(), 2) << c.name;
        // Committing replaces the whole composed text, wherever its caret stood.
        typeText(String("Q"));
        EXPECT_EQ(entry.getText().view(), "abQ") << c.name;
        entry.setActive(false);
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The desktop keyboard's editing keys on an entry holding "one two three" with the caret at the end: word
// moves, pastes, forward deletes and arrow keys on a selection.
TEST(TextEntryKeysTest, WordMovesPastesAndForwardDeletesEditTheEntry) {
    struct Step {
        EditingKey key;
        bool shift;
        const char* paste; // non-null: a paste of this text instead of the key
    };
    const auto key = [](EditingKey k, bool shift = false) { return Step{k, shift, nullptr}; };
    const auto paste = [](const char* text) { return Step{EditingKey::kBackspace, false, text}; };
    const struct {
        const char* name;
        std::vector<Step> steps;
        const char* text;
        int caret;
        int selectionLength;
    } cases[] = {
        {"word left", {key(EditingKey::kWordLeft)}, "one two three", 8, 0},
        {"word left twice, then right", {key(EditingKey::kWordLeft), key(EditingKey::kWordLeft), key(EditingKey::kWordRight)},
         "one two three", 7, 0},
        {"shift and word left select the word", {key(EditingKey::kWordLeft, true)}, "one two three", 8, 5},
        {"paste at the caret", {paste("!?")}, "one two three!?", 15, 0},
        {"paste over the selected word", {key(EditingKey::kWordLeft, true), paste("four")}, "one two four", 12, 0},
        {"an empty clipboard pastes nothing", {paste("")}, "one two three", 13, 0},
        {"left on a selection goes to its start", {key(EditingKey::kWordLeft, true), key(EditingKey::kLeft)},
         "one two three", 8, 0},
        {"right on a selection goes to its end",
         {key(EditingKey::kHome), key(EditingKey::kWordRight, true), key(EditingKey::kRight)}, "one two three", 3, 0},
        {"forward delete at the end changes nothing", {key(EditingKey::kDeleteForward)}, "one two three", 13, 0},
        {"home, forward delete", {key(EditingKey::kHome), key(EditingKey::kDeleteForward)}, "ne two three", 0, 0},
        {"forward delete of a selection", {key(EditingKey::kWordLeft, true), key(EditingKey::kDeleteForward)},
         "one two ", 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeysTestEntry entry;
        entry.setText("one two three");
        entry.setActive(true);
        for (const Step& step : c.steps) {
            if (step.paste != nullptr) {
                EXPECT_EQ(pasteText(String(step.paste)), *step.paste != '\0'); // an empty clipboard pastes nothing
            } else {
                EXPECT_TRUE(pressEditingKey(step.key, step.shift));
            }
        }
        EXPECT_STREQ(entry.getText().c_str(), c.text);
        EXPECT_EQ(entry.view().caret(), c.caret);
        EXPECT_EQ(entry.view().selectionLength(), c.selectionLength);
        entry.setActive(false);
    }
}

TEST(TextEntryKeysTest, APasteReplacesComposedTextAndACopyTakesTheSelection) {
    KeysTestEntry entry;
    entry.setText("ab\xF0\x9F\x98\x80" "c");
    entry.setActive(true);
    String copied;
    EXPECT_FALSE(copySelectedText(copied)); // nothing selected
    ASSERT_TRUE(pressEditingKey(EditingKey::kLeft, true));
    ASSERT_TRUE(pressEditingKey(EditingKey::kLeft, true));
    ASSERT_TRUE(copySelectedText(copied));
    EXPECT_EQ(copied.view(), "\xF0\x9F\x98\x80" "c");
    ASSERT_TRUE(pressEditingKey(EditingKey::kEnd, false));
    ASSERT_TRUE(composeText(String("ka")));
    ASSERT_TRUE(pasteText(String("Z")));
    EXPECT_STREQ(entry.getText().c_str(), "ab\xF0\x9F\x98\x80" "cZ");
    EXPECT_EQ(entry.view().caret(), 5);
    EXPECT_EQ(entry.view().markedLength(), 0);
    entry.setActive(false);
    // Without an entry up nothing is pasted or copied.
    EXPECT_FALSE(pasteText(String("x")));
    EXPECT_FALSE(copySelectedText(copied));
}

// An entry with the accessory bar and a limit of four.
class PasteBarEntry : public TextInput {
public:
    PasteBarEntry() {
        setShowAccessoryView(true);
        setMaxTextLength(4);
    }
};

TEST(TextEntryKeysTest, APasteIntoTheBarIsRefusedWholeWhenTooLong) {
    PasteBarEntry entry;
    entry.setActive(true);
    KeyboardNativeTextfield* bar = entry.view().accessoryBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(pasteText(String("ab")));
    EXPECT_TRUE(pasteText(String("cde"))); // taken, and refused by the bar
    EXPECT_EQ(bar->text().view(), "ab");
    ASSERT_TRUE(pasteText(String("cd")));
    EXPECT_EQ(bar->text().view(), "abcd");
    String copied;
    EXPECT_FALSE(copySelectedText(copied)); // the bar keeps its caret at the end: nothing to copy
    EXPECT_EQ(entry.getText().view(), ""); // the entry hears of the bar only when it is sent
    entry.setActive(false);
}

} // namespace
} // namespace ql
