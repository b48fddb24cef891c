#pragma once

#include <array>
#include <cstdint>

#include "core/String.h"
#include "ui/DisplayObject.h"

// A display object that shows one text inside its box. The glyphs come from the text engine; until a
// field has a typeset layout it draws its box's background colour only (none by default).

namespace ql {

class TextField : public Sprite {
public:
    bool isTextField() const override { return true; }

    const String& getText() const { return text_; }
    // Sets the text unless it equals the current one (then the layout is marked for a rebuild).
    void setText(const String& text);
    bool isLayoutDirty() const { return dirty_; }
    void markLayoutClean() { dirty_ = false; }

    // The box in local space.
    void setBox(const QuadRect& box) { box_ = box; }
    const QuadRect& getBox() const { return box_; }
    void setTextColour(const std::array<float, 4>& rgba) { textColour_ = rgba; }
    const std::array<float, 4>& getTextColour() const { return textColour_; }
    void setBackground(const std::array<float, 4>& rgba) { background_ = rgba; }

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

private:
    String text_;
    bool dirty_ = true;
    QuadRect box_{0, 0, 0, 0};
    std::array<float, 4> textColour_{1, 1, 1, 1};
    std::array<float, 4> background_{0, 0, 0, 0};
};

} // namespace ql
