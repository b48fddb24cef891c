// Keystroke sequences into an entry that shows the keyboard's accessory bar: the bar's text never grows
// past the entry's limit nor holds a line break, and what a send hands to the entry is the bar's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "port/input/KeyboardNativeTextfield.h"
#include "port/input/TextEntryKeys.h"
#include "port/input/TextInput.h"

namespace {

class BarFuzzEntry : public ql::TextInput {
public:
    void onTextChanged(const ql::String& text) override { last = std::string(text.view()); }
    std::string last;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BarFuzzEntry entry;
    entry.setShowAccessoryView(true);
    // -1 (no limit) to 22.
    const int limit = size > 0 ? static_cast<int>(data[0] % 24) - 1 : -1;
    entry.setMaxTextLength(limit);
    entry.setActive(true);
    size_t at = 1;
    while (at + 1 < size) {
        const uint8_t op = data[at] % 6;
        const size_t length = std::min<size_t>(data[at + 1] % 8, size - at - 2);
        const ql::String piece(reinterpret_cast<const char*>(data + at + 2), static_cast<int>(length));
        at += 2 + length;
        ql::KeyboardNativeTextfield* bar = entry.view().accessoryBar();
        if (bar == nullptr) {
            std::abort();
        }
        const std::string before(bar->text().view());
        const bool editing = entry.view().isShown() && bar->isEditing();
        switch (op) {
        case 0: ql::typeText(piece); break;
        case 1: ql::pressEditingKey(ql::EditingKey::kBackspace, false); break;
        case 2: ql::pressEditingKey(ql::EditingKey::kReturn, false); break;
        case 3: ql::pressEditingKey(ql::EditingKey::kEscape, false); break;
        case 4: bar->shouldChangeTextInRange(static_cast<int>(data[at - 1]) - 128, static_cast<int>(length), piece); break;
        default: entry.setActive(true); break;
        }
        if (op == 2 && editing && (entry.view().isShown() || entry.last != before)) {
            std::abort(); // the send hands over the bar's text
        }
        const std::string now(bar->text().view());
        if (now.find_first_of("\n\r") != std::string::npos && now != before) {
            std::abort();
        }
        if (limit >= 0 && now != before && static_cast<int>(std::u16string(bar->textView().text).size()) > limit) {
            std::abort();
        }
    }
    entry.setActive(false);
    return 0;
}
