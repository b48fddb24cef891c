/*
 * Runs a one-line text bar for a delegate, which supplies the keyboard kind and length limit and
 * receives the text when it is sent. Typing and deleting both end in change(), which asks
 * shouldChangeTextInRange() first, so a return turns into a send instead of an edit. The text is
 * held as UTF-16, so limits and ranges count UTF-16 units; it becomes UTF-8 only on its way out.
 * Layout waits for the keyboard if the constructor was told to, and uses a screen frame shared by
 * all bars.
 */
#include "port/input/KeyboardNativeTextfield.h"

#include <algorithm>
#include <string>

#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "core/Log.h"

namespace ql {

namespace {

KeyboardNativeTextfield::Frame& screenFrame() {
    // Until the shell says otherwise: the stage's design size.
    static KeyboardNativeTextfield::Frame frame{0.0f, 0.0f, 960.0f, 640.0f};
    return frame;
}

std::u16string barUtf16(const String& text) {
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.c_str(), text.length()));
    return std::u16string(u.getBuffer(), u.getBuffer() + u.length());
}

// The `false` constructor makes `u` a read-only alias of the caller's buffer rather than a copy,
// so `u` must not outlive `text`.
String barUtf8(const std::u16string& text) {
    const icu::UnicodeString u(false, text.data(), static_cast<int32_t>(text.size()));
    std::string out;
    u.toUTF8String(out);
    return String(out.c_str(), static_cast<int>(out.size()));
}

KeyboardNativeTextfield::FontRegistration g_fontRegistration = nullptr;

} // namespace

// Read while a bar is being built, so a function set later does not affect bars that already
// exist.
void KeyboardNativeTextfield::setFontRegistration(FontRegistration registration) { g_fontRegistration = registration; }

// Both sizes must be positive or neither is stored. Bars already built keep their old layout.
void KeyboardNativeTextfield::setScreenSize(float width, float height) {
    if (width > 0.0f && height > 0.0f) {
        screenFrame().width = width;
        screenFrame().height = height;
    }
}

KeyboardNativeTextfield::Frame KeyboardNativeTextfield::screenSize() {
    return screenFrame();
}

KeyboardNativeTextfield::KeyboardNativeTextfield(KeyboardNativeTextfieldDelegate* delegate, const String& text,
                                                 const String& fontName, bool waitForKeyboard)
    : m_placeholderText(text), m_fontName(fontName), inputDelegate(delegate) {
    frame_ = Frame{0.0f, 0.0f, screenSize().width, kBarHeight};
    if (waitForKeyboard) {
        waitingForDidShowNotification = true;
    } else {
        createAccessoryView();
    }
}

void KeyboardNativeTextfield::createAccessoryView() {
    const float w = screenSize().width;
    backgroundWhite_ = kBackgroundWhite;
    // With a width of 960 the text view spans 5 to 895 and the button 900 to 955, which leaves 5
    // between them and at the right edge.
    nativeTextView.frame = Frame{5.0f, 5.0f, w - 70.0f, 30.0f};
    nativeTextView.keyboardType = inputDelegate != nullptr ? inputDelegate->keyboardType() : 0;
    if (!m_fontName.isEmpty()) {
        // A failed registration is only logged; the name and size are still assigned below.
        nativeTextView.fontRegistered = g_fontRegistration != nullptr && g_fontRegistration(m_fontName);
        if (!nativeTextView.fontRegistered) {
            debugLog((std::string("keyboard bar: the font ") + std::string(m_fontName.view()) +
                      " could not be registered")
                         .c_str());
        }
        nativeTextView.fontName = m_fontName;
        nativeTextView.fontSize = kFontSize;
    }
    nativeTextView.text = barUtf16(m_placeholderText);
    sendButton_ = SendButton{Frame{w - 60.0f, 5.0f, 55.0f, 30.0f}, String(kSendTitle), kTouchUpInside};
    // The smallest normal float: in effect no gap between the two.
    stackView_ = StackView{frame_, FLT_MIN, 5.0f, true};
    autoresizingMask_ = kFlexibleSize;
    built_ = true;
}

void KeyboardNativeTextfield::tapSendButton() {
    if (built_ && (sendButton_.controlEvents & kTouchUpInside) != 0) {
        sendText();
    }
}

void KeyboardNativeTextfield::keyboardShown() {
    if (!waitingForDidShowNotification) {
        return;
    }
    // Cleared before show(), which returns early while the flag is set. Repeated notifications
    // then do nothing.
    waitingForDidShowNotification = false;
    createAccessoryView();
    show();
}

void KeyboardNativeTextfield::show() {
    if (waitingForDidShowNotification) {
        return;
    }
    // Reached unbuilt when hide() cancelled the wait before the keyboard appeared.
    if (!built_) {
        createAccessoryView();
    }
    nativeTextView.firstResponder = true;
}

void KeyboardNativeTextfield::hide() {
    waitingForDidShowNotification = false;
    nativeTextView.firstResponder = false;
}

void KeyboardNativeTextfield::setPlaceholderText(const String& text) {
    m_placeholderText = text;
    nativeTextView.text = barUtf16(text);
}

String KeyboardNativeTextfield::text() const {
    return barUtf8(nativeTextView.text);
}

void KeyboardNativeTextfield::sendText() {
    ++sends_;
    if (inputDelegate != nullptr) {
        // text() yields a separate string, so the delegate may empty the bar during the call
        // without altering its argument.
        inputDelegate->textEditingEnded(text());
    }
}

bool KeyboardNativeTextfield::shouldChangeTextInRange(int location, int length, const String& replacement) {
    // Tested before the line-break check, which would refuse a return text containing a break
    // without sending it.
    if (replacement.view() == std::string_view(kReturnText)) {
        sendText();
        return false;
    }
    if (replacement.view().find_first_of("\n\r") != std::string_view::npos) {
        return false;
    }
    const int max = inputDelegate != nullptr ? inputDelegate->getMaxLength() : 0;
    if (max == -1) {
        return true;
    }
    const int64_t textLength = static_cast<int64_t>(nativeTextView.text.size());
    if (location < 0 || length < 0 || static_cast<int64_t>(location) + length > textLength) {
        return false;
    }
    // Replacing 2 of 8 units with 5 gives 8 + 5 - 2 = 11, which a limit of 10 refuses; 4 units
    // give 10 and pass.
    const int64_t result = textLength + static_cast<int64_t>(barUtf16(replacement).size()) - length;
    return result <= max;
}

bool KeyboardNativeTextfield::change(int location, int length, const String& replacement) {
    if (!shouldChangeTextInRange(location, length, replacement)) {
        return false;
    }
    // The check passes ranges inside the text only when there is a limit: clip for the unlimited case.
    const size_t size = nativeTextView.text.size();
    // Negatives are raised to 0 before the unsigned cast, which would make them huge. With 5
    // units, location 3 and length 10 remove 2.
    const size_t at = std::min(static_cast<size_t>(std::max(location, 0)), size);
    const size_t count = std::min(static_cast<size_t>(std::max(length, 0)), size - at);
    nativeTextView.text.replace(at, count, barUtf16(replacement));
    return true;
}

bool KeyboardNativeTextfield::typeText(const String& text) {
    if (!isEditing() || text.isEmpty()) {
        return false;
    }
    return change(static_cast<int>(nativeTextView.text.size()), 0, text);
}

bool KeyboardNativeTextfield::deleteBackward() {
    if (!isEditing() || nativeTextView.text.empty()) {
        return false;
    }
    const int end = static_cast<int>(nativeTextView.text.size());
    int start = end - 1;
    // A surrogate pair goes as a whole: for a letter plus a pair, end is 3 and start moves from 2
    // to 1. Combining marks are removed one at a time.
    if (start > 0 && U16_IS_TRAIL(nativeTextView.text[static_cast<size_t>(start)]) &&
        U16_IS_LEAD(nativeTextView.text[static_cast<size_t>(start - 1)])) {
        --start;
    }
    return change(start, end - start, String());
}

void KeyboardNativeTextfield::textViewDidEndEditing() {
    debugLog("keyboard bar: editing ended");
    if (inputDelegate != nullptr) {
        // firstResponder is still set during this call, and the bar must survive it because the
        // flag is written afterwards.
        inputDelegate->focusLost();
    }
    nativeTextView.firstResponder = false;
}

} // namespace ql
