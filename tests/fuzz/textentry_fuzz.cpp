// Keystroke sequences into an entry field with a length limit and a blocked text: the view's text stays
// within its limit in UTF-16 units and valid, and the field shows what the entry accepted; replacements,
// range reads and word moves over any range stay inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "port/input/KeyInput.h"
#include "ui/InputField.h"
#include "ui/TextField.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ql::TextField field;
    ql::InputField input(&field);
    input.appendString("xx");
    const int limit = size > 0 ? data[0] % 24 : 0;
    input.setMaxTextLength(limit);
    input.setActive(true);
    size_t at = 1;
    while (at + 1 < size) {
        const uint8_t op = data[at] % 11;
        const uint8_t argument = data[at + 1];
        const size_t length = std::min<size_t>(data[at + 1] % 8, size - at - 2);
        const ql::String piece(reinterpret_cast<const char*>(data + at + 2), static_cast<int>(length));
        at += 2 + length;
        ql::KeyInput& view = input.view();
        switch (op) {
        case 0: view.insertText(piece); break;
        case 1: view.setMarkedText(piece); break;
        case 2: view.deleteBackward(); break;
        case 3: view.unmarkText(); break;
        case 4: view.moveCaret(static_cast<int>(length) - 4); break;
        case 5: view.select(static_cast<int>(length) - 2, static_cast<int>(argument >> 3)); break;
        case 6: view.extendSelection(static_cast<int>(length) - 4); break;
        case 7: {
            // A replacement over any range, also one before the start or past the end.
            const ql::IndexedRange range{static_cast<int>(argument % 16) - 4, static_cast<int>(argument >> 4)};
            view.replaceRange(range, piece);
            break;
        }
        case 8: {
            const ql::IndexedRange range{static_cast<int>(argument % 16) - 4, static_cast<int>(argument >> 4) - 2};
            const ql::String inRange = view.textInRange(range);
            if (inRange.length() > view.text().length()) std::abort();
            break;
        }
        case 9: {
            const auto to = view.tokenizer().positionFromPositionToWordBoundary(
                view.caretPosition(), (argument & 1) != 0 ? ql::TextLayoutDirection::kRight : ql::TextLayoutDirection::kLeft);
            if (to && (to->index < 0 || to->index > view.utf16Length())) std::abort();
            if (to) view.setSelectedTextRange(view.textRangeFromPosition(*to, *to));
            break;
        }
        default: input.setActive(true); break;
        }
        if (limit > 0 && view.utf16Length() > limit) {
            std::abort();
        }
        if (view.caret() < 0 || view.caret() > view.text().getCharacterCount()) {
            std::abort();
        }
        if (view.selectionStart() < 0 || view.selectionStart() + view.selectionLength() > view.text().getCharacterCount()) {
            std::abort();
        }
    }
    if (!(field.getText() == input.text())) {
        std::abort();
    }
    return 0;
}
