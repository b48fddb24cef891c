/*
 * Draws small coloured squares after a field's text and swaps a clip's plain text field for one
 * that can do so. The squares are worked out from the text's last line and the values of an icon
 * row, then draw adds them on top of what TextField draws. toStyledField keeps the field's place
 * in its clip but destroys the old object.
 */
#include "ui/StyledTextField.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "core/Log.h"
#include "data/rows/Table46Data.h"
#include "text/Font.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"

namespace ql {

StyledTextField::StyledTextField(const TextField& source) {
    copyTextSettings(source);
    setInteractive(source.isInteractive());
}

std::vector<StyledTextField::InlineIconSquare> StyledTextField::inlineIconSquares() {
    std::vector<InlineIconSquare> squares;
    // The cast also sorts out rows: a null inlineObject, or a row of another table, gives null and
    // so no squares.
    const auto* row = hasInlineObject && !plainText ? dynamic_cast<const Table46Data*>(inlineObject) : nullptr;
    if (row == nullptr) {
        return squares;
    }
    const QuadRect& box = getBox();
    float side = box.bottom - box.top;
    float x = box.left;
    float top = box.top;
    std::vector<QuadRect> lines;
    if (!getText().isEmpty() && rangeRects(0, INT_MAX, lines) > 0) {
        const QuadRect& last = lines.back(); // the last line (the rectangles follow the text)
        if (const Font* font = getFont()) {
            side = font->getSize() * (getGlyphScale() > 0.0f ? getGlyphScale() : 1.0f);
        }
        side = std::min(side, last.bottom - last.top);
        x = last.right + kInlineIconGap;
        top = last.bottom - side;
    }
    if (side <= 0.0f) {
        return squares;
    }
    const int count = row->values.count() > 0 ? row->values.count() : 1;
    for (int i = 0; i < count; ++i) {
        std::array<float, 4> rgba = getTextColour(); // a row without values: the text's colour
        if (i < row->values.count()) {
            const auto v = static_cast<uint32_t>(row->values[i]);
            // A value above 0xFFFFFF carries its alpha in the top byte: 0x80FF0000 is red at
            // 128/255, while 0x00FF0000 is opaque red.
            const uint32_t alpha = v > 0xFFFFFFu ? (v >> 24) : 0xFFu;
            rgba = {static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
                    static_cast<float>(v & 0xFF) / 255.0f, static_cast<float>(alpha) / 255.0f};
        }
        squares.push_back({{x, top, x + side, top + side}, rgba});
        x += side + kInlineIconGap;
    }
    return squares;
}

bool StyledTextField::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                           uint32_t flags, float dt) {
    bool any = TextField::draw(context, parentMatrix, parentColour, flags, dt);
    if (!hasInlineObject || plainText) {
        return any;
    }
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    ColorTransform colour;
    uint32_t ownFlags = (flags | (flags_ & RenderFlag::kLowBits)) & RenderFlag::kLowBits;
    ColorTransform::concat(colour, colour_, parentColour, ownFlags);
    bool icon = false;
    for (const InlineIconSquare& square : inlineIconSquares()) {
        // addQuad stands before the || so that it runs for each square, even after one has been
        // drawn.
        icon = context.addQuad(matrix, square.rect, nullptr, 0, square.rgba, colour) || icon;
    }
    // When only the icon was drawn, the flag bits above the low ones are taken from the current
    // pass; a measuring pass leaves them alone.
    if (icon && !any && !context.measuring) {
        flags_ = (flags_ & RenderFlag::kLowBits) | (context.pass & ~RenderFlag::kLowBits);
    }
    return any || icon;
}

StyledTextField* TextField::toStyledField(TextField* field) {
    if (field == nullptr) {
        reportError("no text field to style");
        return nullptr;
    }
    if (auto* styled = dynamic_cast<StyledTextField*>(field)) {
        return styled;
    }
    Sprite* parent = field->getParent();
    auto* clip = parent != nullptr && parent->isMovieClip() ? static_cast<MovieClip*>(parent) : nullptr;
    if (clip == nullptr || !clip->isInstance(field)) {
        reportError(String::format("text field \"%s\" is not an instance of a clip: it cannot be styled",
                                   instanceNameOf(*field).c_str()));
        return nullptr;
    }
    // The settings are copied while the plain field still lives. After the swap the clip owns the
    // new field, and the caller's old pointer must not be used again.
    auto made = std::make_unique<StyledTextField>(*field);
    StyledTextField* styled = made.get();
    std::unique_ptr<DisplayObject> old = clip->replaceChild(field, std::move(made));
    old.reset(); // the plain field is gone; its place is the styled one's
    return styled;
}

} // namespace ql
