/*
 * Layout helpers that measure display objects and then move, show or draw them. The icon centring
 * by name finds its icon and hands over to the general version, and the content height comes from
 * the bounds plus a recursive walk over the text fields. Missing parts lead to a null or false
 * result, or the step is skipped.
 */
#include "ui/DisplayHelpers.h"

#include <algorithm>
#include <cmath>

#include "render/BatchRenderer.h"
#include "text/FontManager.h"
#include "ui/DisplayListHelpers.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

DisplayObject* findChildNamed(const MovieClip& view) { return view.getChildByName(kNamedChildName); }

std::unique_ptr<TextField> addCentredLabel(MovieClip& view, const char* name, const String& text, int index) {
    DisplayObject* anchor = name != nullptr ? view.getChildByName(name) : nullptr;
    if (anchor == nullptr) {
        return nullptr;
    }
    const QuadRect bounds = anchor->getBoundsIn(&view);
    auto label = std::make_unique<TextField>();
    if (Font* font = FontManager::firstFont()) {
        label->setFont(font);
    }
    label->setBox(bounds);
    label->setAlignFlags(0x12); // centred across, and vertically
    label->setText(text);
    // Fitting comes last because it depends on the font, box and text set above.
    label->fitText();
    // A negative index means on top here, whereas addToContainerAt would clamp it to 0, the
    // bottom.
    if (index < 0) {
        view.addChild(label.get());
    } else {
        addToContainerAt(view, label.get(), index);
    }
    // The view was given a raw pointer; the returned pointer is the owner, so a caller that drops
    // it deletes the label at once.
    return label;
}

bool centreIconAndText(TextField& text, DisplayObject& icon) {
    if (text.getParent() == nullptr || text.getParent() != icon.getParent()) {
        return false;
    }
    const QuadRect textBox = text.getBounds();
    const QuadRect iconBox = icon.getBounds();
    // Takes the text to end at the right edge of its box. With that edge at 100, a text width of
    // 60 and the icon's right edge at 130, the span is 40 to 130; the shift is -45 - 40 = -85,
    // which puts it at -45 to 45.
    const float start = textBox.right - text.measureTextWidth();
    const float end = iconBox.right;
    const float shift = std::floor(-(end - start) / 2.0f - start);
    icon.setPosition(std::floor(icon.getX() + shift), icon.getY());
    text.setPosition(std::floor(text.getX() + shift), text.getY());
    return true;
}

bool centreTextWithNamedIcon(TextField& text, const char* iconName) {
    Sprite* parent = text.getParent();
    if (parent == nullptr || !parent->isMovieClip() || iconName == nullptr) {
        return false;
    }
    DisplayObject* icon = static_cast<MovieClip*>(parent)->getChildByName(iconName);
    // The name may match the text field itself, which cannot serve as its own icon.
    return icon != nullptr && icon != &text && centreIconAndText(text, *icon);
}

bool showBadgeCount(MovieClip& badge, int& storedCount, int count, bool force) {
    // The stored count belongs to the caller; force is for a badge that must be set up although
    // its number is the same.
    if (count == storedCount && !force) {
        return false;
    }
    storedCount = count;
    // At 0 the badge is hidden and its field keeps the old number, which is rewritten before the
    // badge shows again.
    badge.setVisible(count > 0);
    if (count > 0) {
        TextField* field = badge.findTextField("count");
        if (field == nullptr) {
            field = badge.findTextField("text");
        }
        if (field != nullptr) {
            field->setText(String::valueOf(count));
        }
    }
    return true;
}

namespace {

// Raises bottom as it goes down through nested sprites; each field's top is converted to the
// content's space first, and a field that cannot be converted is left out.
void lowestTextBottom(Sprite& sprite, const DisplayObject& content, float& bottom) {
    for (int i = 0; i < sprite.getNumChildren(); ++i) {
        DisplayObject* child = sprite.getChildAt(i);
        if (child == nullptr) {
            continue;
        }
        if (child->isTextField()) {
            auto* field = static_cast<TextField*>(child);
            float x = 0.0f;
            float y = 0.0f;
            if (DisplayObject::localToLocal(*field, content, 0.0f, field->getBox().top, x, y)) {
                bottom = std::max(bottom, y + field->measureTextHeight());
            }
        } else if (child->isSprite()) {
            lowestTextBottom(*static_cast<Sprite*>(child), content, bottom);
        }
    }
}

} // namespace

float measureContentHeight(Sprite& content) {
    const QuadRect box = content.getBounds();
    // Starts from the height of the bounds, so text counts when it runs lower: bounds from 0 to
    // 200 and a field at 150 with 80 of text give 230.
    float bottom = box.bottom - box.top;
    lowestTextBottom(content, content, bottom);
    return std::max(bottom, 0.0f);
}

OutlineRectDraw outlineRectCallable(const QuadRect& rect) {
    // The rectangle is captured by value, so the callable may outlive the argument. Multipliers of
    // 0 to 255 become 0 to 1 for the renderer: 51 gives 0.2.
    return [rect](const Matrix2x3& matrix, const ColorTransform& colour, BatchRenderer& renderer) {
        const std::array<float, 4> rgba{colour.multiplyRed / 255.0f, colour.multiplyGreen / 255.0f,
                                        colour.multiplyBlue / 255.0f, colour.multiplyAlpha / 255.0f};
        renderer.drawRectOutline({matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty}, rgba, rect.left,
                                 rect.top, rect.right - rect.left, rect.bottom - rect.top, kOutlineRectLineWidth);
    };
}

} // namespace ql
