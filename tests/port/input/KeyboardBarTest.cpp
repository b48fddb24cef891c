// The accessory bar above the keyboard and the keyboard view's one-level revert.
#include "port/input/KeyboardNativeTextfield.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/input/KeyInput.h"
#include "port/input/TextEntryKeys.h"
#include "port/input/TextInput.h"
#include "KeyInputRecorder.h"

namespace ql {
namespace {

// Records what the bar asks of its delegate.
struct BarDelegate : KeyboardNativeTextfieldDelegate {
    void textEditingEnded(const String& text) override { sent.push_back(std::string(text.view())); }
    void focusLost() override { ++focusLosses; }
    int getMaxLength() const override { return max; }
    // Differs from the 0 that the other delegate in these tests gives, so that a text view showing
    // 1 is seen to have asked its delegate.
    int keyboardType() const override { return 1; }
    // Minus one stands for no limit, whereas zero is a real limit that refuses any text left over.
    int max = -1;
    std::vector<std::string> sent;
    int focusLosses = 0;
};

// With a limit, the length after the change is what counts, in UTF-16 units: "abc" plus "de" makes
// 3 - 0 + 2 = 5 and fits a limit of 5, "def" makes 6 and does not. The range must then lie within
// the text too: {1, 2} in "hi" ends at 3 and is refused though the result would be short enough.
// Without a limit the range is not checked, but line breaks inside a longer replacement are still
// refused.
TEST(KeyboardBarTest, ChangesAreCheckedAgainstTheReturnTextLineBreaksAndTheLimit) {
    const struct {
        const char* name;
        const char* text;
        int max;
        int location;
        int length;
        const char* replacement;
        bool allowed;
        // Set for a lone line feed, which is refused as a change and sends the bar's text instead,
        // so allowed and sends are never both true.
        bool sends;
    } cases[] = {
        {"return_text_sends", "hi", -1, 2, 0, "\n", false, true},
        {"line_break_inside_refused", "hi", -1, 2, 0, "a\nb", false, false},
        {"carriage_return_refused", "hi", 10, 0, 0, "a\rb", false, false},
        {"no_limit_allows_any_range", "hi", -1, 5, 9, "xyz", true, false},
        {"range_past_the_end_refused", "hi", 10, 1, 2, "x", false, false},
        {"up_to_the_limit", "abc", 5, 3, 0, "de", true, false},
        {"one_past_the_limit", "abc", 5, 3, 0, "def", false, false},
        {"replacing_keeps_the_length", "abcde", 5, 1, 2, "XY", true, false},
        {"surrogate_pair_counts_two_units", "abcd", 5, 4, 0, "\xF0\x9F\x98\x80", false, false},
        {"zero_refuses_leaving_text", "", 0, 0, 0, "a", false, false},
        {"zero_allows_emptying", "ab", 0, 0, 2, "", true, false},
    };
    for (const auto& c : cases) {
        BarDelegate delegate;
        delegate.max = c.max;
        KeyboardNativeTextfield bar(&delegate, String(c.text), String());
        EXPECT_EQ(bar.shouldChangeTextInRange(c.location, c.length, String(c.replacement)), c.allowed) << c.name;
        EXPECT_EQ(bar.sendCount(), c.sends ? 1 : 0) << c.name;
        // What is sent is the text the bar already held; the line feed that set it off is not part
        // of it.
        EXPECT_EQ(delegate.sent, c.sends ? std::vector<std::string>{c.text} : std::vector<std::string>{}) << c.name;
    }
}

TEST(KeyboardBarTest, ABarWaitingForTheKeyboardBuildsItsViewsWhenTheKeyboardShows) {
    // The screen size is shared by the bars and has to be set before the bar is made, as its frame
    // is checked straight after construction.
    KeyboardNativeTextfield::setScreenSize(800.0f, 600.0f);
    BarDelegate delegate;
    // The last argument makes the bar wait for the keyboard: it has its frame at once, but no text
    // view until keyboardShown().
    KeyboardNativeTextfield bar(&delegate, String("draft"), String("Lato"), true);
    EXPECT_EQ(bar.frame().width, 800.0f);
    EXPECT_EQ(bar.frame().height, KeyboardNativeTextfield::kBarHeight);
    bar.show(); // nothing while waiting
    EXPECT_FALSE(bar.hasTextView());
    // There is no text view to type into yet, so the text is refused and "draft" is what appears
    // later.
    EXPECT_FALSE(bar.typeText(String("x")));
    bar.keyboardShown();
    ASSERT_TRUE(bar.isEditing());
    EXPECT_FALSE(bar.isWaitingForKeyboard());
    EXPECT_EQ(bar.text().view(), "draft");
    // The text view is 70 narrower than the screen, 800 - 70, which leaves room for the button
    // beside it.
    EXPECT_EQ(bar.textView().frame.width, 730.0f);
    EXPECT_EQ(bar.textView().fontName.view(), "Lato");
    EXPECT_EQ(bar.textView().fontSize, KeyboardNativeTextfield::kFontSize);
    EXPECT_EQ(bar.textView().keyboardType, 1);
    EXPECT_FALSE(bar.canBecomeFirstResponder());
    // The end of editing is passed on to the delegate as one loss of focus, with nothing sent.
    bar.textViewDidEndEditing();
    EXPECT_EQ(delegate.focusLosses, 1);
    EXPECT_FALSE(bar.isEditing());
}

// An entry that shows the bar, recording what it hears.
class BarEntry : public TextInput {
public:
    // Asked for before the entry is activated, so the bar is there when the keyboard comes up.
    BarEntry() { setShowAccessoryView(true); }
    void onTextChanged(const String& t) override { calls.push_back("text:" + std::string(t.view())); }
    void onSubmit() override { calls.push_back("submit"); }
    void onEditingEnded() override {
        // The override adds to the base class's handling and does not replace it; the note is
        // written once that has run.
        TextInput::onEditingEnded();
        calls.push_back("ended");
    }
    std::vector<std::string> calls;
};

// While the bar is up, typed text goes into the bar's own copy. The entry gets it in one piece
// when the bar is sent, so its text and its callbacks stay still until then.
TEST(KeyboardBarTest, AnEntryWithTheBarHearsOfItsTextOnlyWhenItIsSent) {
    BarEntry entry;
    entry.setMaxTextLength(5);
    entry.setText(String("ab"));
    entry.setActive(true);
    KeyboardNativeTextfield* bar = entry.view().accessoryBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isEditing());
    EXPECT_EQ(bar->text().view(), "ab");

    EXPECT_TRUE(typeText(String("c")));
    EXPECT_TRUE(typeText(String("d")));
    EXPECT_TRUE(typeText(String("e")));
    typeText(String("f")); // beyond the limit: refused key by key
    EXPECT_EQ(bar->text().view(), "abcde");
    pressEditingKey(EditingKey::kBackspace, false);
    // The bar holds four units here, so "xy" would make six against a limit of five; it is not
    // shortened to the one unit that would fit.
    typeText(String("xy")); // a paste that would exceed the limit is refused whole
    typeText(String("1\n")); // a line break refuses the paste
    EXPECT_EQ(bar->text().view(), "abcd");
    EXPECT_EQ(entry.getText().view(), "ab"); // the entry keeps its text while the bar is edited
    EXPECT_TRUE(entry.calls.empty());

    pressEditingKey(EditingKey::kReturn, false);
    // The order matters to an entry that reads its text in onSubmit: the new text arrives first,
    // then the submit, then the end of the editing.
    EXPECT_EQ(entry.calls, (std::vector<std::string>{"text:abcd", "submit", "ended"}));
    EXPECT_FALSE(entry.view().isShown());
    // The bar fetched before is still used here: it outlives the editing it served, and the next
    // test edits in the same one again.
    EXPECT_FALSE(bar->isEditing());
    EXPECT_EQ(bar->text().view(), ""); // the bar starts empty next time
    EXPECT_EQ(entry.getText().view(), "abcd");
}

TEST(KeyboardBarTest, SendingAnEmptyBarPassesTheEmptyTextAndLeavingItEndsTheEditing) {
    BarEntry entry;
    entry.setActive(true);
    KeyboardNativeTextfield* bar = entry.view().accessoryBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(entry.view().getMaxLength(), 0); // no limit set: the bar refuses text, as its limit reads
    // Sending is not held back by the limit or by an empty bar, and the entry is told of the text
    // even though it was empty before.
    bar->sendText();
    EXPECT_EQ(entry.calls, (std::vector<std::string>{"text:", "submit", "ended"}));
    EXPECT_FALSE(entry.view().isShown());

    entry.calls.clear();
    // The two getters read the same setting differently. In maxLength() 0 means no limit, while
    // getMaxLength(), which the bar goes by, passes on the -1, because a 0 there would refuse all
    // text.
    entry.setMaxTextLength(-1); // no limit in the view, none in the bar
    EXPECT_EQ(entry.view().maxLength(), 0);
    EXPECT_EQ(entry.view().getMaxLength(), -1);
    entry.setActive(true);
    EXPECT_TRUE(bar->isEditing());
    EXPECT_TRUE(typeText(String("long text")));
    EXPECT_EQ(bar->text().view(), "long text");
    // Escape drops what was typed in the bar: the entry hears neither the text nor a submit, just
    // the end.
    pressEditingKey(EditingKey::kEscape, false);
    EXPECT_EQ(entry.calls, (std::vector<std::string>{"ended"}));
    EXPECT_FALSE(entry.view().isShown());
    EXPECT_EQ(currentTextInput(), &entry); // the editing ended; the entry stays the last activated
    entry.setActive(false);
    EXPECT_EQ(currentTextInput(), nullptr);
}

TEST(KeyboardBarTest, TheBarsTextViewTakesTheEntrysKeyboardKind) {
    // Two kinds are set one after the other, and the row tells which one the text view ends up
    // with. 0 and 1 are taken over; 2 and -1 leave the earlier kind in place, so {1, 2} keeps 1
    // and {0, -1} keeps 0.
    const struct {
        int kinds[2];
        int kept;
    } cases[] = {{{1, 2}, 1}, {{1, 0}, 0}, {{0, -1}, 0}, {{1, 1}, 1}};
    for (const auto& c : cases) {
        BarEntry entry;
        for (const int kind : c.kinds) {
            entry.setKeyboardType(kind);
        }
        entry.setActive(true);
        ASSERT_NE(entry.view().accessoryBar(), nullptr);
        EXPECT_EQ(entry.view().accessoryBar()->textView().keyboardType, c.kept) << c.kinds[0] << "," << c.kinds[1];
        // An entry stays the current input until it is deactivated, so this is done before the
        // next row brings in its own.
        entry.setActive(false);
    }
}

TEST(KeyboardBarTest, AnEntryWithoutTheBarGetsNoneAndTypesIntoItsView) {
    TextInput entry;
    entry.setActive(true);
    EXPECT_EQ(entry.view().inputAccessoryView(), nullptr);
    // With no bar between them, typed text reaches the entry at once and needs no sending.
    EXPECT_TRUE(typeText(String("ok")));
    EXPECT_EQ(entry.getText().view(), "ok");
    KeyInput lone; // no listener: no bar even when asked for one
    lone.setShowsAccessory(true);
    EXPECT_EQ(lone.inputAccessoryView(), nullptr);
    EXPECT_EQ(lone.getMaxLength(), 0);
    entry.setActive(false);
}

using CallRecorder = test::KeyInputRecorder;

TEST(KeyInputRevertTest, OneLevelOnlyAndNothingBeforeTheFirstEdit) {
    CallRecorder r;
    KeyInput view(&r);
    // Text set by the program does not count as an edit, so it leaves nothing for revert() to go
    // back to.
    view.setText(String("kept"));
    view.revert(); // no edit yet: the text stays
    EXPECT_EQ(view.text().view(), "kept");
    view.show();
    view.deleteBackward();
    EXPECT_EQ(view.text().view(), "kep");
    view.revert(); // a deletion is undone too
    EXPECT_EQ(view.text().view(), "kept");
    EXPECT_EQ(view.caret(), 4);
    // A revert uses up the saved text, so there is no going back again until another edit saves a
    // new one.
    EXPECT_FALSE(view.canRevert());
    view.insertText("!");
    view.revert();
    // Cleared after the first revert, so the empty list below shows that the second one does not
    // even report to the listener.
    r.calls.clear();
    view.revert(); // the second in a row leaves the text
    EXPECT_EQ(view.text().view(), "kept");
    EXPECT_TRUE(r.calls.empty());
}

TEST(KeyInputRevertTest, BackspaceAtTheStartStillReportsTheText) {
    CallRecorder r;
    KeyInput view(&r);
    view.setText(String("ab"));
    view.show();
    // Puts the caret before "a" with nothing selected, so there is nothing for the backspace to
    // remove.
    view.select(0, 0);
    r.calls.clear();
    view.deleteBackward();
    EXPECT_EQ(view.text().view(), "ab");
    // The text is the same as before, yet the listener gets the full set of reports, in the order
    // a real edit gives: text, composing range, caret.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"text:ab", "marked:0,0", "caret:0"}));
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Finds only the font "Game Sans" and keeps the names it was asked for.
std::vector<std::string> g_askedFonts;
// A plain function, as its address is handed over as the registration hook; that is why the names
// go into a list outside it. The name is noted before it is compared, so refused fonts are listed
// too.
bool registerOnlyGameSans(const String& name) {
    g_askedFonts.emplace_back(name.view());
    return name.view() == "Game Sans";
}

struct LayoutDelegate : KeyboardNativeTextfieldDelegate {
    void textEditingEnded(const String& text) override { sent.emplace_back(text.view()); }
    void focusLost() override {}
    int getMaxLength() const override { return -1; }
    int keyboardType() const override { return 0; }
    std::vector<std::string> sent;
};

TEST(KeyboardBarTest, TheBarIsLaidOutAcrossTheScreenWithItsButtonAndRegistersItsFont) {
    // Screen size and font hook are shared by the bars, so the size is kept here and both are
    // reset at the end for the tests that follow.
    const KeyboardNativeTextfield::Frame screen = KeyboardNativeTextfield::screenSize();
    KeyboardNativeTextfield::setScreenSize(400.0f, 300.0f);
    KeyboardNativeTextfield::setFontRegistration(&registerOnlyGameSans);
    g_askedFonts.clear();
    LayoutDelegate delegate;
    // Made without waiting for the keyboard, so its text view, button and stack are there right
    // after construction.
    KeyboardNativeTextfield bar(&delegate, String("hi"), String("Game Sans"));
    EXPECT_EQ(bar.frame().width, 400.0f);
    // 0.9 has no exact binary form, so it is compared with a small tolerance, unlike the
    // whole-number sizes.
    EXPECT_FLOAT_EQ(bar.backgroundWhite(), 0.9f);
    EXPECT_EQ(bar.autoresizingMask(), KeyboardNativeTextfield::kFlexibleSize);
    const KeyboardNativeTextfield::NativeTextView& view = bar.textView();
    EXPECT_EQ(view.frame.width, 330.0f);
    EXPECT_TRUE(view.editable);
    EXPECT_EQ(view.returnKeyType, 9);
    EXPECT_EQ(view.autocapitalizationType, 2);
    EXPECT_TRUE(view.fontRegistered);
    EXPECT_EQ(view.fontSize, 11.0f);
    const KeyboardNativeTextfield::SendButton& button = bar.sendButton();
    // The button runs from 340 to 395, which leaves the stack's margin of 5 before the screen's
    // right edge at 400.
    EXPECT_EQ(button.frame.x, 340.0f);
    EXPECT_EQ(button.frame.width, 55.0f);
    EXPECT_EQ(button.title.view(), "Send");
    EXPECT_EQ(bar.stackView().frame.width, 400.0f);
    EXPECT_EQ(bar.stackView().layoutMargin, 5.0f);
    // The spacing is tiny but not zero, and the two bounds together hold it to that: above 0 and
    // below 1e-30.
    EXPECT_GT(bar.stackView().spacing, 0.0f);
    EXPECT_LT(bar.stackView().spacing, 1e-30f);

    // A font the game lacks is asked for, not registered, and the bar still shows its text.
    KeyboardNativeTextfield other(&delegate, String("x"), String("Missing"));
    EXPECT_FALSE(other.textView().fontRegistered);
    EXPECT_EQ(g_askedFonts, (std::vector<std::string>{"Game Sans", "Missing"}));

    // The button sends what the bar holds; a bar still waiting for the keyboard has no button yet.
    bar.tapSendButton();
    EXPECT_EQ(delegate.sent, (std::vector<std::string>{"hi"}));
    KeyboardNativeTextfield waiting(&delegate, String("later"), String(), true);
    waiting.tapSendButton();
    // Still the one text from the first bar: the waiting bar's tap sent nothing, although it holds
    // "later".
    EXPECT_EQ(delegate.sent.size(), 1u);
    KeyboardNativeTextfield::setFontRegistration(nullptr);
    KeyboardNativeTextfield::setScreenSize(screen.width, screen.height);
}

} // namespace
} // namespace ql
