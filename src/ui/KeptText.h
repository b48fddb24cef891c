#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"

// A text field whose owner sets its text again and again without making the field anew: the field's font
// size and y at the start are kept, and each new text is laid out in full. The home screen and the battle
// HUD keep one per field they rewrite. Main thread only.

namespace ql {

class TextField;

class KeptText {
public:
    static constexpr const char kNumberFormat[] = "%d";

    explicit KeptText(TextField& field);

    // The text, laid out again (height fitted, shrink allowed, the font size restored first).
    void setText(const String& text);
    // The number as the stored format writes it.
    void setNumber(int32_t n);

    TextField& field() const { return field_; }
    int startFontSize() const { return fontSize_; }
    float startY() const { return y_; }

private:
    TextField& field_;
    int fontSize_ = 0;
    float y_ = 0.0f;
    int32_t mark_ = -1;
};

// The HUD's rewritten text: the kept text of its one field, the timer a new text starts and whether that
// field is the owner's main one.
struct HudTextOwner {
    static constexpr float kShowTime = 1.18f;

    TextField* mainField = nullptr;
    std::unique_ptr<KeptText> kept;
    float timer = 0.0f;
    bool lastWasMain = false;
};

// Sets the field's text when it differs: the field is marked for layout, the owner's kept text is made
// once for that field (anew when another field comes) and sets it, the owner's timer starts, and the
// owner notes whether the field is its main field. False when the text was the same.
bool setHudText(HudTextOwner& owner, const String& text, TextField& field);

} // namespace ql
