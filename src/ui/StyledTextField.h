#pragma once

#include <array>
#include <vector>

#include "ui/TextField.h"

// A text field that may draw with a text style record and show inline icons. Screens that style a text
// of their clip (the paged popup's title line among them) put one in the place of the clip's plain field
// (see TextField::toStyledField).

namespace ql {

class GameData;

class StyledTextField : public TextField {
public:
    StyledTextField() = default;
    // Shows what `source` shows (its text settings), with no style record and no inline icons.
    explicit StyledTextField(const TextField& source);

    // As an entry field (makeInputField): the row shown with the text (null: none; not owned), whether
    // there is one, and the text last fitted into the box. A row of table 46 (an icon row) is drawn as
    // its icon right after the text's last character: one square a line high per value of the row, each
    // in that value's colour (0xRRGGBB opaque, or 0xAARRGGBB), kInlineIconGap apart.
    const GameData* inlineObject = nullptr;
    bool hasInlineObject = false;
    String lastFittedText;
    // Set while the field shows its text alone: a field made styled starts so, and makeInputField clears
    // it. The inline icon is drawn only when it is clear.
    bool plainText = true;
    // As a text source filled it (setChildTextFromTextSource, app/RowTextSupport.h): the id of the style row
    // that decorates the text (0: none) and the source's number.
    int32_t sourceStyle = 0;
    int32_t sourceNumber = 0;

    static constexpr float kInlineIconGap = 2.0f;
    struct InlineIconSquare {
        QuadRect rect; // in the field's own space
        std::array<float, 4> rgba;
    };
    // The squares of the inline icon where the field draws them (none without an icon row, or while the
    // field is plain): after the last character on its line, at the box's top-left without text; a line
    // high (the box's height without a font).
    std::vector<InlineIconSquare> inlineIconSquares();

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
};

} // namespace ql
