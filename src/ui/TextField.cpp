#include "ui/TextField.h"

namespace ql {

void TextField::setText(const String& text) {
    if (!(text == text_)) {
        text_ = text;
        dirty_ = true;
    }
}

bool TextField::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                     uint32_t flags, float dt) {
    bool any = Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    if (background_[3] > 0.0f && box_.right > box_.left && box_.bottom > box_.top) {
        const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
        ColorTransform colour;
        uint32_t ownFlags = flags;
        ColorTransform::concat(colour, colour_, parentColour, ownFlags);
        if (context.addQuad(matrix, box_, nullptr, 0, background_, colour)) {
            any = true;
            if (!context.measuring) {
                flags_ = (flags_ & RenderFlag::kLowBits) | (context.pass & ~RenderFlag::kLowBits);
            }
        }
    }
    return any;
}

} // namespace ql
