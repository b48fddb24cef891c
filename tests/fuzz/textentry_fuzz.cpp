// Keystroke sequences into an entry field with a length limit and a blocked text: the view's text stays
// within its limit in UTF-16 units and valid, and the field shows what the entry accepted.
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
        const uint8_t op = data[at] % 8;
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
