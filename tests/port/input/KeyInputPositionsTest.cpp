// The keyboard view's positions, ranges, replacements, word boundaries and platform delegate.
#include "port/input/KeyInput.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KeyInputRecorder.h"

namespace ql {
namespace {

// "a", a pictograph beyond the basic plane (two units), "b", "c": five UTF-16 units, four code points.
constexpr const char* kPictographText = "a\xF0\x9F\x98\x80" "bc";

// Hands back the same view so that a call can be chained onto it. The view is shown because a
// hidden one refuses replaceRange, which the tests rely on.
KeyInput& shownWith(KeyInput& view, const char* text) {
    view.show();
    view.setText(String(text));
    return view;
}

// Ranges are a start and a length in UTF-16 units. A replacement ahead of the selection shifts it
// by the change in length: with "ef" cut down from {4, 1} in mind, putting one unit in place of
// {0, 2} gives 4 - 2 + 1 = 3, so the selection becomes {3, 1}. A selection that lies wholly before
// the range stays put.
TEST(KeyInputPositionsTest, ReplacingARangeWidensItToWholeCharactersAndMovesALaterSelection) {
    const struct {
        const char* name;
        const char* text;
        IndexedRange selection;
        // May cut through a character or run outside the text. {2, 1} is the second half of the
        // pictograph at units 1-2 and grows to {1, 2}; {3, 1} is inside a flag of four units and
        // grows to {1, 4}; {-2, 3} covers -2 up to 1, so just unit 0 is removed and a caret at 3
        // moves to 2.
        IndexedRange range;
        const char* replacement;
        const char* expected;
        IndexedRange expectedSelection;
    } cases[] = {
        {"before the selection moves it", "abcdef", {4, 1}, {0, 2}, "X", "Xcdef", {3, 1}},
        {"at the caret the caret moves past", "abc", {1, 0}, {1, 0}, "ZZ", "aZZbc", {3, 0}},
        {"after the selection leaves it", "abcdef", {1, 2}, {4, 2}, "Q", "abcdQ", {1, 2}},
        {"past the end is clipped", "abc", {0, 0}, {2, 10}, "!", "ab!", {0, 0}},
        {"before the start is clipped", "abc", {3, 0}, {-2, 3}, "", "bc", {2, 0}},
        {"half a surrogate pair takes the pair", kPictographText, {0, 0}, {2, 1}, "", "abc", {0, 0}},
        {"a flag goes whole", "x\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", {0, 0}, {3, 1}, "", "x", {0, 0}},
        {"a mark goes with its letter", "e\xCC\x81x", {3, 0}, {1, 1}, "", "x", {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyInput view;
        // The text has to be in place before the selection, as a selection is clipped to the text
        // the view holds at that moment.
        shownWith(view, c.text).setSelectedTextRange(c.selection);
        view.replaceRange(c.range, String(c.replacement));
        EXPECT_EQ(view.text().view(), c.expected);
        EXPECT_EQ(view.selectedTextRange(), c.expectedSelection);
    }
}

TEST(KeyInputPositionsTest, AReplacementIsReportedAsAnEditAndCanBeReverted) {
    test::KeyInputRecorder recorder;
    KeyInput view(&recorder);
    view.show();
    view.setText(String("hello"));
    // Setting the text leaves the caret at its end, so the composing text goes in at unit 5 and
    // the entry reads "helloxy".
    view.setMarkedText(String("xy"));
    // Drops what the set-up reported, so that the list below holds the replacement's own calls in
    // their order.
    recorder.calls.clear();
    // The position returned is the one just after the inserted text: start 0 plus one unit of "J"
    // is 1. It is not the caret, which stays at 7 because one unit replaced one unit.
    const std::optional<IndexedPosition> after = view.replaceRange(IndexedRange{0, 1}, String("J"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->index, 1);
    // The composing text ends with the replacement; the caret (after it) moves with the text.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"text:Jelloxy", "marked:0,0", "caret:7"}));
    EXPECT_FALSE(view.markedTextRange());
    // Brings back the text as it stood before the replacement, including "xy", which had still
    // been composing then.
    view.revert();
    EXPECT_EQ(view.text().view(), "helloxy");
    // A hidden view takes no replacement.
    view.hide();
    EXPECT_FALSE(view.replaceRange(IndexedRange{0, 1}, String("Q")));
    EXPECT_EQ(view.text().view(), "helloxy");
}

TEST(KeyInputPositionsTest, PositionsAndRangesAreUnitIndicesCheckedAgainstTheText) {
    KeyInput view;
    shownWith(view, kPictographText);
    EXPECT_EQ(view.beginningOfDocument().index, 0);
    EXPECT_EQ(view.endOfDocument().index, 5);
    // The end of the text counts as a position, so an offset of 5 in five units is accepted while
    // 6 gives none. The same holds at the front, where 3 - 3 lands on 0 but 2 - 3 falls outside.
    EXPECT_EQ(view.positionFromPosition(IndexedPosition{0}, 5), IndexedPosition{5});
    EXPECT_FALSE(view.positionFromPosition(IndexedPosition{0}, 6));
    EXPECT_FALSE(view.positionFromPosition(IndexedPosition{2}, -3));
    EXPECT_EQ(view.positionFromPosition(IndexedPosition{3}, -3), IndexedPosition{0});

    EXPECT_EQ(view.textInRange(IndexedRange{1, 2}).view(), "\xF0\x9F\x98\x80");
    // Reading does not clip as replaceRange does: {4, 2} would end at 6, one past the text, and
    // gives an empty string although unit 4 holds "c".
    EXPECT_EQ(view.textInRange(IndexedRange{4, 2}).view(), "");  // runs past the end
    EXPECT_EQ(view.textInRange(IndexedRange{-1, 1}).view(), ""); // before the start
    // The two positions may come in either order; the range starts at the smaller one and its
    // length is the distance, 4 - 1 = 3.
    EXPECT_EQ(view.textRangeFromPosition(IndexedPosition{4}, IndexedPosition{1}), (IndexedRange{1, 3}));
    EXPECT_EQ(view.textRangeFromPosition(IndexedPosition{2}, IndexedPosition{9}), (IndexedRange{2, 7})); // still given

    EXPECT_EQ(KeyInput::comparePosition(IndexedPosition{1}, IndexedPosition{3}), -1);
    EXPECT_EQ(KeyInput::comparePosition(IndexedPosition{3}, IndexedPosition{3}), 0);
    EXPECT_EQ(KeyInput::comparePosition(IndexedPosition{4}, IndexedPosition{3}), 1);
    // Counted from the first position to the second, 1 - 4, so a target that lies earlier gives a
    // negative offset.
    EXPECT_EQ(KeyInput::offsetFromPosition(IndexedPosition{4}, IndexedPosition{1}), -3);

    const IndexedRange range{1, 3};
    // Right and down give the end of the range, 1 + 3 = 4; left and up give its start.
    const std::pair<TextLayoutDirection, int> farthest[] = {
        {TextLayoutDirection::kRight, 4}, {TextLayoutDirection::kDown, 4},
        {TextLayoutDirection::kLeft, 1}, {TextLayoutDirection::kUp, 1}};
    for (const auto& [direction, index] : farthest) {
        EXPECT_EQ(KeyInput::positionWithinRange(range, direction).index, index) << static_cast<int>(direction);
    }
    // A static call with no text to look at, so it takes one unit and not a whole character: left
    // and up the unit before the position, right and down the one after it.
    EXPECT_EQ(KeyInput::characterRangeByExtendingPosition(IndexedPosition{3}, TextLayoutDirection::kLeft), (IndexedRange{2, 1}));
    EXPECT_EQ(KeyInput::characterRangeByExtendingPosition(IndexedPosition{3}, TextLayoutDirection::kUp), (IndexedRange{2, 1}));
    EXPECT_EQ(KeyInput::characterRangeByExtendingPosition(IndexedPosition{3}, TextLayoutDirection::kRight), (IndexedRange{3, 1}));
    EXPECT_EQ(KeyInput::characterRangeByExtendingPosition(IndexedPosition{3}, TextLayoutDirection::kDown), (IndexedRange{3, 1}));

    // The not-found start is refused even with length 0, while an empty range at a real index, as
    // made next, is a valid range whose end equals its start.
    EXPECT_FALSE(IndexedRange::rangeWithNSRange(IndexedRange::kNotFound, 0));
    const std::optional<IndexedRange> made = IndexedRange::rangeWithNSRange(2, 0);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isEmpty());
    EXPECT_EQ(made->end(), IndexedPosition{2});

    EXPECT_FALSE(view.markedTextRange());
    view.setMarkedText(String("xy"));
    // The caret stood at the end of the five units, so the two composed ones occupy 5 and 6.
    EXPECT_EQ(view.markedTextRange(), (IndexedRange{5, 2}));
    // A selection past the end is clipped, and composing text is committed by it.
    view.setSelectedTextRange(IndexedRange{3, 10});
    // The text is seven units long by now, "xy" included, so {3, 10} is cut to the four units left
    // after 3.
    EXPECT_EQ(view.selectedTextRange(), (IndexedRange{3, 4}));
    EXPECT_FALSE(view.markedTextRange());
}

// Answers every move query with a scripted code-point index and keeps what it was asked.
struct ScriptedMoves : test::KeyInputRecorder {
    // Works in code points, unlike the view's own positions, and a negative delta means a move to
    // the left.
    int cursorMoveQuery(int index, int delta) override {
        asked.emplace_back(index, delta);
        return answer;
    }
    int answer = 0;
    std::vector<std::pair<int, int>> asked;
};

// The view turns its unit position into a code point for the question, then turns the answer back
// into units. From unit 1 the listener is asked (1, 1); its answer 2 lies behind the pictograph,
// which is unit 3. An answer that falls between a letter and its mark is carried on in the
// direction of the move, to 2 going right and to 0 going left.
TEST(KeyInputPositionsTest, ADirectedMoveAsksTheListenerAndLandsOnAWholeCharacter) {
    const struct {
        const char* name;
        const char* text;
        int from; // units
        TextLayoutDirection direction;
        int answer; // code points
        std::pair<int, int> asked; // code points, signed offset
        int landed; // units, -1 for none
    } cases[] = {
        {"right over a letter", kPictographText, 0, TextLayoutDirection::kRight, 1, {0, 1}, 1},
        {"left negates the offset", kPictographText, 3, TextLayoutDirection::kLeft, 1, {2, -1}, 1},
        {"past the pictograph", kPictographText, 1, TextLayoutDirection::kRight, 2, {1, 1}, 3},
        {"no position there", kPictographText, 0, TextLayoutDirection::kRight, -1, {0, 1}, -1},
        {"inside a marked letter, forward: its end", "e\xCC\x81x", 0, TextLayoutDirection::kRight, 1, {0, 1}, 2},
        {"inside a marked letter, back: its start", "e\xCC\x81x", 2, TextLayoutDirection::kLeft, 1, {2, -1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMoves moves;
        moves.answer = c.answer;
        KeyInput view(&moves);
        shownWith(view, c.text);
        const std::optional<IndexedPosition> landed = view.positionFromPosition(IndexedPosition{c.from}, c.direction, 1);
        // Comparing the whole list also proves that one move asks the listener exactly once.
        EXPECT_EQ(moves.asked, (std::vector<std::pair<int, int>>{c.asked}));
        EXPECT_EQ(landed ? landed->index : -1, c.landed);
    }
    // With no listener there is nobody to ask, so even a move that stays within the text gives no
    // position.
    KeyInput alone;
    shownWith(alone, "abc");
    EXPECT_FALSE(alone.positionFromPosition(IndexedPosition{0}, TextLayoutDirection::kRight, 1));
}

// Moves to the right stop at the end of a word and moves to the left at its start. From 5, the end
// of "hello", the comma and space are skipped and the move reaches 10; from 8, inside "big", it
// goes to 10 or 7. At the outer ends of the text there is no further stop and the answer is empty.
TEST(KeyInputPositionsTest, TheTokenizerStepsToTheEndsOfWords) {
    KeyInput view;
    shownWith(view, "hello, big world"); // hello 0-5, big 7-10, world 11-16
    const KeyInputTokenizer& words = view.tokenizer();
    EXPECT_EQ(&words, &view.tokenizer()); // made once
    const struct {
        int from;
        TextLayoutDirection direction;
        int to; // -1 for none
    } cases[] = {
        {0, TextLayoutDirection::kRight, 5},   {5, TextLayoutDirection::kRight, 10},
        {8, TextLayoutDirection::kRight, 10},  {10, TextLayoutDirection::kForward, 16},
        {16, TextLayoutDirection::kRight, -1}, {16, TextLayoutDirection::kLeft, 11},
        {11, TextLayoutDirection::kLeft, 7},   {8, TextLayoutDirection::kBackward, 7},
        {6, TextLayoutDirection::kLeft, 0},    {0, TextLayoutDirection::kLeft, -1},
    };
    for (const auto& c : cases) {
        const std::optional<IndexedPosition> to = words.positionFromPositionToWordBoundary(IndexedPosition{c.from}, c.direction);
        EXPECT_EQ(to ? to->index : -1, c.to) << c.from << " " << static_cast<int>(c.direction);
    }
    KeyInput blank;
    shownWith(blank, "  ");
    // With no word ahead the move still runs to the end of the text, 2, and is not refused, since
    // the position is not at the end yet.
    EXPECT_EQ(blank.tokenizer().positionFromPositionToWordBoundary(IndexedPosition{0}, TextLayoutDirection::kRight),
              IndexedPosition{2});
}

// Records the platform side's calls.
struct DelegateRecorder : KeyInputDelegate {
    void selectionWillChange() override { calls.push_back("selection will"); }
    void selectionDidChange() override { calls.push_back("selection did"); }
    void textWillChange() override { calls.push_back("text will"); }
    void textDidChange() override { calls.push_back("text did"); }
    std::vector<std::string> calls;
};

TEST(KeyInputPositionsTest, TheShownViewTellsThePlatformOfTextTheGameReplaces) {
    // The system delegate is shared by the whole program, so the earlier one is kept here and put
    // back at the end.
    KeyInputDelegate* const before = systemTextInputDelegate();
    DelegateRecorder platform;
    // Has to come before show(), which is when the view picks up the delegate.
    setSystemTextInputDelegate(&platform);
    KeyInput view;
    view.setText(String("hidden")); // no platform delegate before the view is shown
    EXPECT_TRUE(platform.calls.empty());
    view.show();
    EXPECT_EQ(view.inputDelegate(), &platform);
    // The text notices are nested inside the selection notices, and the order is part of what is
    // checked.
    const std::vector<std::string> aroundAChange{"selection will", "text will", "text did", "selection did"};
    view.setText(String("ab"));
    EXPECT_EQ(platform.calls, aroundAChange);
    platform.calls.clear();
    view.insertText(String("c")); // typing comes from the platform itself
    EXPECT_TRUE(platform.calls.empty());
    // A revert changes the text without the platform having typed it, so it is announced just as
    // setText is.
    view.revert();
    EXPECT_EQ(platform.calls, aroundAChange);
    EXPECT_EQ(view.text().view(), "ab");
    platform.calls.clear();
    view.hide();
    // Hiding lets go of the delegate, which is why the setText that follows goes unannounced.
    EXPECT_EQ(view.inputDelegate(), nullptr);
    view.setText(String("gone"));
    EXPECT_TRUE(platform.calls.empty());
    // The recorder is a local object, so the shared pointer must not go on naming it after this
    // test returns.
    setSystemTextInputDelegate(before);
}

} // namespace
} // namespace ql

namespace ql::test {
namespace {

// The input method's questions get empty answers whatever the entry holds, and a style it sets for the
// composing text is not given back.
TEST(KeyInputPositionsTest, TheHeadlessViewAnswersNoGeometryAndNoMarkedStyle) {
    KeyInput view;
    view.show();
    view.insertText("abc");
    view.setMarkedText("d");
    view.setMarkedTextStyle({{"colour", "red"}});
    EXPECT_FALSE(view.markedTextStyle().has_value());
    // Covers all four units, composing text included, so the empty answers below do not come from
    // an empty range.
    const IndexedRange all{0, view.utf16Length()};
    EXPECT_EQ(KeyInput::firstRectForRange(all), KeyInput::Rect{});
    EXPECT_EQ(KeyInput::caretRectForPosition(view.caretPosition()), KeyInput::Rect{});
    EXPECT_TRUE(KeyInput::selectionRectsForRange(all).empty());
    EXPECT_FALSE(KeyInput::closestPositionToPoint({10.0f, 2.0f}).has_value());
    EXPECT_FALSE(KeyInput::closestPositionToPoint({10.0f, 2.0f}, all).has_value());
    EXPECT_FALSE(KeyInput::characterRangeAtPoint({1.0f, 1.0f}).has_value());
    EXPECT_EQ(KeyInput::baseWritingDirectionForPosition(view.caretPosition(), 0), 0);
    // Setting a direction is accepted and leaves the entry's text as it was.
    KeyInput::setBaseWritingDirection(1, all);
    EXPECT_EQ(view.text().view(), "abcd");
}

} // namespace
} // namespace ql::test
