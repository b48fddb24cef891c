/*
 * Geometry for the home screens, built around one measuring routine that draws an object into a
 * measuring context and reads back the box. The icon box uses it to scale a clip into its frame,
 * and the icon row uses it to space icons and centre them on a text. Both own their icons through
 * unique pointers while the display tree holds plain ones, so an icon has to leave its parent
 * before it is destroyed. The point mapping, text lookup and aspect functions stand on their own.
 */
#include "screens/home/LayoutOps.h"

#include <algorithm>

#include "core/Log.h"
#include "ui/DisplayObject.h"
#include "ui/DrawContext.h"
#include "ui/RowAccessors.h"
#include "ui/ListLayout.h"
#include "ui/Panel.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// One axis of the grid. With inner 20..80, outer 0..100 and k 0.5, v = 10 becomes 5, v = 90
// becomes 95 and v = 50 stays. The clamp to the centre keeps the two sides from crossing: with k
// 3, v = 20 would land on 60 and is held at 50.
float nineSlice(float innerLow, float innerHigh, float outerLow, float outerHigh, float v, float k) {
    const float centre = (innerLow + innerHigh) * 0.5f;
    if (v <= innerLow) {
        return std::min(outerLow + (v - outerLow) * k, centre);
    }
    if (v >= innerHigh) {
        return std::max(outerHigh - (outerHigh - v) * k, centre);
    }
    return v;
}

} // namespace

float nineSliceX(const QuadRect& inner, const QuadRect& outer, float x, float k) {
    return nineSlice(inner.left, inner.right, outer.left, outer.right, x, k);
}

float nineSliceY(const QuadRect& inner, const QuadRect& outer, float y, float k) {
    return nineSlice(inner.top, inner.bottom, outer.top, outer.bottom, y, k);
}

void bubbleAnchorPoint(DisplayObject& target, float& x, float& y) {
    const QuadRect b = target.getStageBounds();
    x = b.left + 0.5f * (b.right - b.left);
    y = b.top + 0.4f * (b.bottom - b.top);
}

TextField* findNamedTextInClips(std::span<MovieClip* const> clips, const char* name) {
    for (MovieClip* clip : clips) {
        if (TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr) {
            return field;
        }
    }
    return nullptr;
}

bool screenPointOfNamedText(std::span<MovieClip* const> clips, const char* name, float& x, float& y) {
    x = 0.0f;
    y = 0.0f;
    TextField* field = findNamedTextInClips(clips, name);
    if (field == nullptr) {
        return false;
    }
    const QuadRect& box = field->getBox();
    field->localToStage((box.left + box.right) * 0.5f, (box.top + box.bottom) * 0.5f, x, y);
    // On a usable height of 640 the extra is 64, so the point moves down by 32; at 576 or less it
    // is not shifted.
    const float extra = usableScreenHeight() - 576.0f;
    if (extra > 0.0f) {
        y += extra * 0.5f;
    }
    return true;
}

DisplayObject* findCachedOrNamedChild(DisplayObject* cached, const MovieClip* clip, const char* name) {
    if (cached != nullptr) {
        return cached;
    }
    return clip != nullptr ? clip->getChildByName(name) : nullptr;
}

// Works by a trial draw, so the object's visibility, flags and matrix may be changed for a moment
// and must all be back before returning.
void BoundsVisitor::measureInAncestor(DisplayObject& object, std::span<const DisplayObject* const> chain,
                                      QuadRect& bounds, bool forceVisible) {
    DrawContext context;
    context.measuring = true;
    Matrix2x3 above;
    // The order matters: each ancestor's matrix is joined to the product of those outside it, so
    // the chain has to run from the outermost inwards.
    for (const DisplayObject* ancestor : chain) {
        if (ancestor != nullptr) {
            above = Matrix2x3::concat(above, ancestor->getMatrix());
        }
    }
    // Both are read before visibility is forced, because they are what the restore after the draw
    // puts back.
    const bool wasVisible = object.isVisible();
    const uint32_t flags = object.getFlags();
    if (forceVisible) {
        // The qualified call runs the base class version even if the object's class overrides
        // setVisible, so no side effects of an override are set off by a measurement.
        object.DisplayObject::setVisible(true);
    }
    if (!object.isVisible()) {
        // A hidden object not forced visible draws nothing.
    } else if (chain.empty()) {
        // Its own space: the object's transform is left out for this draw.
        const Matrix2x3 own = object.getMatrix();
        object.setMatrix(Matrix2x3{});
        object.draw(context, above, ColorTransform{}, 0, 0.0f);
        object.setMatrix(own);
    } else {
        object.draw(context, above, ColorTransform{}, 0, 0.0f);
    }
    object.restoreMeasuredState(wasVisible, flags);
    // An inverted box marks that nothing was measured; the test below recognises it by its left
    // edge.
    bounds = QuadRect{100000.0f, 100000.0f, -100000.0f, -100000.0f};
    if (context.measuredAny) {
        bounds = context.measured;
    }
    // Written as a negation so that a left edge that is not a number also falls back to the single
    // point.
    if (!(bounds.left < 100000.0f)) {
        // Nothing drawn: the object's position in the measuring space.
        const Matrix2x3 at = chain.empty() ? above : Matrix2x3::concat(above, object.getMatrix());
        bounds = QuadRect{at.tx, at.ty, at.tx, at.ty};
    }
}

void measureOwnSize(DisplayObject& object, float& width, float& height) {
    QuadRect b{};
    BoundsVisitor::measureInAncestor(object, {}, b, true);
    // A single point or an inverted box gives 0, never a negative size, so callers can test for >
    // 0 before dividing.
    width = b.right > b.left ? b.right - b.left : 0.0f;
    height = b.bottom > b.top ? b.bottom - b.top : 0.0f;
}

IconBox::IconBox(const String& clipFile, float width, float height)
    : file_(clipFile), width_(width), height_(height) {}

IconBox::~IconBox() {
    // Members are destroyed before the Sprite base, so without this the child list would still
    // point at a deleted clip.
    if (icon_ != nullptr) {
        removeChild(icon_.get());
    }
}

void IconBox::setIcon(const String& exportName) {
    if (exportName == shown_) {
        return;
    }
    if (icon_ != nullptr) {
        removeChild(icon_.get());
        icon_.reset();
    }
    // Recorded before the clip is made, so an export that cannot be instantiated is not tried
    // again until another name is set.
    shown_ = exportName;
    if (exportName.isEmpty()) {
        return;
    }
    icon_ = instantiatePanelPart(file_, exportName);
    if (icon_ == nullptr) {
        return;
    }
    addChild(icon_.get());
    float clipWidth = 0.0f;
    float clipHeight = 0.0f;
    measureOwnSize(*icon_, clipWidth, clipHeight);
    // An empty clip keeps its scale, which also avoids a division by zero. Otherwise the smaller
    // factor wins: a 160 x 40 clip in an 80 x 60 box gets min(0.5, 1.5) = 0.5 and becomes 80 x 20.
    if (clipWidth > 0.0f && clipHeight > 0.0f) {
        const float scale = std::min(width_ / clipWidth, height_ / clipHeight);
        icon_->setScale(scale, scale);
    }
    // Read after scaling, since the move must centre the bounds as they are now; the clip's origin
    // need not be its middle.
    const QuadRect b = icon_->getBounds();
    icon_->setPosition(icon_->getX() + width_ * 0.5f - (b.left + b.right) * 0.5f,
                       icon_->getY() + height_ * 0.5f - (b.top + b.bottom) * 0.5f);
}

void IconBox::setIcon(const GameData* row, int item) {
    // A null row passes an empty name, which clears the icon shown.
    setIcon(row != nullptr ? rowTextAt(row, kIconColumn, item) : String());
}

IconRow::~IconRow() {
    for (int i = count_ - 1; i >= 0; --i) {
        DisplayObject* icon = icons_[static_cast<size_t>(i)].get();
        // The icons hang in the text field's parent, not in this row, so each is taken out there
        // before its pointer is reset.
        if (icon != nullptr && icon->getParent() != nullptr) {
            icon->removeFromParent();
        }
        icons_[static_cast<size_t>(i)].reset();
    }
}

void IconRow::reserve(int n) {
    if (n <= capacity_) {
        return;
    }
    auto grown = std::make_unique<std::unique_ptr<DisplayObject>[]>(static_cast<size_t>(n));
    for (int i = 0; i < count_; ++i) {
        // Only the owning pointers move; the icons stay where they are, so plain pointers held by
        // the display tree remain valid.
        grown[static_cast<size_t>(i)] = std::move(icons_[static_cast<size_t>(i)]);
    }
    icons_ = std::move(grown);
    capacity_ = n;
}

void IconRow::add(std::unique_ptr<DisplayObject> icon) {
    if (count_ == capacity_) {
        // The capacity runs 0, 5, 10, 20 and so on.
        reserve(capacity_ == 0 ? 5 : capacity_ * 2);
    }
    icons_[static_cast<size_t>(count_++)] = std::move(icon);
}

bool IconRow::build(const std::vector<int32_t>* modeIds, MovieClip& clip, const char* textName, const char* rowName,
                    float gap) {
    DisplayObject* sample = clip.getChildByName(rowName);
    if (sample == nullptr) {
        debugLog(String::format("an icon row has no sample icon %s", rowName).c_str());
        return false;
    }
    float w = 0.0f;
    float h = 0.0f;
    measureOwnSize(*sample, w, h);
    // The sample is hidden even if the text field turns out to be missing and the build fails.
    sample->setVisible(false);
    TextField* text = clip.findTextField(textName);
    if (text == nullptr) {
        debugLog(String::format("an icon row has no text field %s", textName).c_str());
        return false;
    }
    std::vector<int> kinds;
    if (modeIds != nullptr) {
        for (int32_t id : *modeIds) {
            if (id >= 0) {
                kinds.push_back(id);
            }
        }
    }
    // The final kind is always added, so the list is never empty and size() - 1 below cannot wrap
    // around.
    kinds.push_back(kFinalKind);
    QuadRect b{};
    BoundsVisitor::measureInAncestor(*text, {}, b, true);
    const float step = w + gap;
    // Half of the row's span goes to the left of the text's centre. With w 30 and gap 10 the step
    // is 40; ids 2, -1, 4 give kinds 2, 4, 17, standing at centre - 40, centre and centre + 40.
    const float startX = text->getX() + (b.left + b.right) * 0.5f - step * 0.5f * static_cast<float>(kinds.size() - 1);
    const float y = text->getY() + (b.top + b.bottom) * 0.5f;
    Sprite* holder = text->getParent();
    for (size_t i = 0; i < kinds.size(); ++i) {
        std::unique_ptr<DisplayObject> icon = maker_ ? maker_(kinds[i], rowName) : nullptr;
        // A kind without an icon leaves its place empty, because the positions follow i and not
        // the number of icons made.
        if (icon == nullptr) {
            continue;
        }
        icon->setPosition(startX + static_cast<float>(i) * step, y);
        if (holder != nullptr) {
            holder->addChild(icon.get());
        }
        add(std::move(icon));
    }
    return true;
}

// Raising both ratio parts to at least 1 keeps the divisions in fit away from zero.
AspectBox::AspectBox(MovieClip* content, int ratioX, int ratioY, bool keepsContentSize)
    : content_(content), ratioX_(std::max(ratioX, 1)), ratioY_(std::max(ratioY, 1)),
      keepsContentSize_(keepsContentSize) {}

void AspectBox::fit(const char* name, const QuadRect& fallback) {
    DisplayObject* source = content_;
    if (content_ != nullptr && name != nullptr && name[0] != '\0') {
        // A name that is not found leaves source null, so the fallback is used and not the
        // content's own bounds.
        source = content_->getChildByName(name);
    }
    const QuadRect b = source != nullptr ? source->getBounds() : fallback;
    float width = b.right - b.left;
    float height = b.bottom - b.top;
    if (!keepsContentSize_) {
        const float ratio = static_cast<float>(ratioX_) / static_cast<float>(ratioY_);
        // For a ratio of 2:1, bounds of 300 x 100 shrink to 200 x 100 and bounds of 100 x 100 to
        // 100 x 50, so the box never grows past the bounds.
        if (width > height * ratio) {
            width = height * ratio;
        } else {
            height = width / ratio;
        }
    }
    const float cx = (b.left + b.right) * 0.5f;
    const float cy = (b.top + b.bottom) * 0.5f;
    box_ = {cx - width * 0.5f, cy - height * 0.5f, cx + width * 0.5f, cy + height * 0.5f};
}

} // namespace ql
