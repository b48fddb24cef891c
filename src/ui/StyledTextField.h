#pragma once

#include "ui/TextField.h"

// A text field that may draw with a text style record and show inline icons. Screens that style a text
// of their clip (the paged popup's title line among them) put one in the place of the clip's plain field
// (see TextField::toStyledField).

namespace ql {

class StyledTextField : public TextField {
public:
    StyledTextField() = default;
    // Shows what `source` shows (its text settings), with no style record and no inline icons.
    explicit StyledTextField(const TextField& source);

    // As an entry field (makeInputField): the object shown with the text (null: none; not owned), whether
    // there is one, and the text last fitted into the box.
    const void* inlineObject = nullptr;
    bool hasInlineObject = false;
    String lastFittedText;
    // As a text source filled it (setChildTextFromTextSource, app/RowTextSupport.h): the id of the style row
    // that decorates the text (0: none) and the source's number.
    int32_t sourceStyle = 0;
    int32_t sourceNumber = 0;
};

} // namespace ql
