#pragma once

#include <cstdint>

#include "core/String.h"

// A text field's fitting after each text change: bound to one field, it keeps the field's font size and
// place as they were when bound, and every new text is shown from that size and place and shrunk into the
// field's box again. The field is not owned.

namespace ql {

class TextField;

class TextFitter {
public:
    explicit TextFitter(TextField* field);

    // Sets the text (an equal one changes nothing) and fits it again from the kept size and place.
    void setText(const String& text);
    // Shows a number as its decimal text.
    void setNumber(int32_t value);

    TextField* field() const { return field_; }
    int keptFontSize() const { return fontSize_; }
    float keptY() const { return y_; }
    int32_t fits() const { return fits_; }

private:
    TextField* field_ = nullptr;
    int fontSize_ = 0;
    float y_ = 0.0f;
    int32_t fits_ = 0;
};

} // namespace ql
