#include "screens/home/LayoutOps.h"

#include <algorithm>

#include "ui/DisplayObject.h"
#include "ui/ListLayout.h"
#include "ui/Panel.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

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

void measureOwnSize(DisplayObject& object, float& width, float& height) {
    const bool visible = object.isVisible();
    object.setVisible(true);
    const QuadRect b = object.getBoundsIn(nullptr);
    object.setVisible(visible);
    width = b.right > b.left ? b.right - b.left : 0.0f;
    height = b.bottom > b.top ? b.bottom - b.top : 0.0f;
}

IconBox::IconBox(const String& clipFile, float width, float height)
    : file_(clipFile), width_(width), height_(height) {}

IconBox::~IconBox() {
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
    if (clipWidth > 0.0f && clipHeight > 0.0f) {
        const float scale = std::min(width_ / clipWidth, height_ / clipHeight);
        icon_->setScale(scale, scale);
    }
    const QuadRect b = icon_->getBounds();
    icon_->setPosition(icon_->getX() + width_ * 0.5f - (b.left + b.right) * 0.5f,
                       icon_->getY() + height_ * 0.5f - (b.top + b.bottom) * 0.5f);
}

AspectBox::AspectBox(MovieClip* content, int ratioX, int ratioY, bool keepsContentSize)
    : content_(content), ratioX_(std::max(ratioX, 1)), ratioY_(std::max(ratioY, 1)),
      keepsContentSize_(keepsContentSize) {}

void AspectBox::fit(const char* name, const QuadRect& fallback) {
    DisplayObject* source = content_;
    if (content_ != nullptr && name != nullptr && name[0] != '\0') {
        source = content_->getChildByName(name);
    }
    const QuadRect b = source != nullptr ? source->getBounds() : fallback;
    float width = b.right - b.left;
    float height = b.bottom - b.top;
    if (!keepsContentSize_) {
        const float ratio = static_cast<float>(ratioX_) / static_cast<float>(ratioY_);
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
