#pragma once

#include <cstdint>

#include "core/String.h"
#include "ui/Popup.h"

// A popup that shows a code for the player to pass on (a friend or invitation code): the code in groups
// of four characters joined by a separator, an explaining text under it and an ok button that closes it.

namespace ql {

class GameButton;

class CodeDisplayPopup : public Popup {
public:
    static constexpr int kKind = engine_popup_kinds::kCodeDisplay;
    static constexpr const char kSeparator[] = "-";
    static constexpr const char kTextKey[] = "code.share_text";

    CodeDisplayPopup(const String& code, int32_t value);

    // The code as shown: its characters 0..3, 4..7 and 8.. joined by the separator (empty groups and
    // their separators left out).
    static String groupedCode(const String& code);
    const String& code() const { return code_; }
    int32_t value() const { return value_; }
    GameButton* okButton() const { return ok_; }
    // The code and text fields found (2 when both show).
    int fieldCount() const { return fieldCount_; }

private:
    String code_;
    int32_t value_ = 0;
    GameButton* ok_ = nullptr;
    int fieldCount_ = 0;
};

} // namespace ql
