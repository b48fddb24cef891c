#pragma once

#include <cfloat>
#include <string>

#include "core/String.h"

// The bar shown above the keyboard for entries whose text should be seen while typing: one text view and
// a send button. While its text view has the focus, keystrokes edit the bar's own text (its caret stays at
// the end); the entry hears of the text only when it is sent (the send button, or the return text typed)
// through its delegate's textEditingEnded. Each change of the bar's text is first checked by
// shouldChangeTextInRange: the return text sends, a text with a line break is refused whole, and the
// delegate's maximum length (-1: none) bounds the result.
//
// This headless form is not drawn: it keeps the bar's layout (its frame and background, the text view's
// frame, traits and font, the send button, the stack that arranges the two) for the shell and the tests.
// Main thread only.

namespace ql {

class KeyboardNativeTextfieldDelegate {
public:
    virtual ~KeyboardNativeTextfieldDelegate() = default;
    // The send action with the text view's text.
    virtual void textEditingEnded(const String& text) = 0;
    // The text view lost the focus by itself.
    virtual void focusLost() = 0;
    // The longest text the bar takes in UTF-16 units; -1 for no limit, 0 refuses every change leaving text.
    virtual int getMaxLength() const = 0;
    virtual int keyboardType() const = 0;
};

class KeyboardNativeTextfield {
public:
    static constexpr float kBarHeight = 40.0f;
    static constexpr float kBackgroundWhite = 0.9f;
    static constexpr float kFontSize = 11.0f;
    static constexpr const char* kSendTitle = "Send";
    // The text whose typing sends the bar.
    static constexpr const char* kReturnText = "\n";

    struct Frame {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    // The bar's text view: its text, whether it has the focus, and its settings.
    struct NativeTextView {
        std::u16string text;
        bool firstResponder = false;
        Frame frame;
        int keyboardType = 0;
        String fontName;
        float fontSize = 0.0f;
        // The font was found among the game's fonts and registered for the system's text view.
        bool fontRegistered = false;
        bool editable = true;
        int returnKeyType = 9;          // done
        int autocorrectionType = 0;     // the system's default
        int autocapitalizationType = 2; // sentences
        float backgroundWhite = 1.0f;   // opaque white (the desktop has no system background colour)
        float cornerRadius = 4.0f;
    };

    // The send button right of the text view: a tap (touch up inside, event 64) sends the bar.
    struct SendButton {
        Frame frame;
        String title;
        int controlEvents = 0;
    };

    // The stack arranging the text view and the button over the whole bar, pinned to its four sides.
    struct StackView {
        Frame frame;
        float spacing = 0.0f;
        float layoutMargin = 0.0f; // on every side
        bool layoutMarginsRelativeArrangement = false;
    };
    static constexpr int kTouchUpInside = 64;
    // Flexible width and height.
    static constexpr int kFlexibleSize = 18;

    // Registers the font of a name among the game's fonts for the system's text views; false when the
    // game has no font of that name. The shell installs it; without it no font is registered.
    using FontRegistration = bool (*)(const String& fontName);
    static void setFontRegistration(FontRegistration registration);

    // The screen the bar spans (the window's size; the shell sets it when the window opens or resizes).
    static void setScreenSize(float width, float height);
    static Frame screenSize();

    // Stores the delegate (not owned), the bar's first text and its font name (empty: the system's font).
    // With `waitForKeyboard` the bar builds its views only once the keyboard has shown (keyboardShown);
    // otherwise at once.
    KeyboardNativeTextfield(KeyboardNativeTextfieldDelegate* delegate, const String& text, const String& fontName,
                            bool waitForKeyboard = false);
    KeyboardNativeTextfield(const KeyboardNativeTextfield&) = delete;
    KeyboardNativeTextfield& operator=(const KeyboardNativeTextfield&) = delete;

    void keyboardShown();
    // Gives the text view the focus (building the views first when needed); nothing while waiting.
    void show();
    // Stops waiting; the text view lets go of the focus.
    void hide();
    void setPlaceholderText(const String& text);
    void sendText();
    // The check of one change of the text view's text ({location, length} in UTF-16 units).
    bool shouldChangeTextInRange(int location, int length, const String& replacement);
    // The text view stopped editing by itself (the focus went elsewhere).
    void textViewDidEndEditing();

    // Keystrokes while the text view has the focus: typed (or pasted) text goes at the end, a backspace
    // removes the last code point; each through shouldChangeTextInRange. False when refused or unfocused.
    bool typeText(const String& text);
    bool deleteBackward();

    bool canBecomeFirstResponder() const { return false; }
    Frame intrinsicContentSize() const { return Frame{}; }
    Frame frame() const { return frame_; }
    bool isWaitingForKeyboard() const { return waitingForDidShowNotification; }
    bool hasTextView() const { return built_; }
    bool isEditing() const { return built_ && nativeTextView.firstResponder; }
    String text() const;
    const NativeTextView& textView() const { return nativeTextView; }
    const SendButton& sendButton() const { return sendButton_; }
    const StackView& stackView() const { return stackView_; }
    float backgroundWhite() const { return backgroundWhite_; }
    int autoresizingMask() const { return autoresizingMask_; }
    // A tap on the send button: sends the bar (nothing before its views are built).
    void tapSendButton();
    const String& placeholderText() const { return m_placeholderText; }
    int sendCount() const { return sends_; }

private:
    void createAccessoryView();
    // Applies an allowed change to the text view.
    bool change(int location, int length, const String& replacement);

    String m_placeholderText;
    String m_fontName;
    KeyboardNativeTextfieldDelegate* inputDelegate = nullptr;
    NativeTextView nativeTextView;
    bool waitingForDidShowNotification = false;
    bool built_ = false;
    Frame frame_;
    SendButton sendButton_;
    StackView stackView_;
    float backgroundWhite_ = 0.0f;
    int autoresizingMask_ = 0;
    int sends_ = 0;
};

} // namespace ql
