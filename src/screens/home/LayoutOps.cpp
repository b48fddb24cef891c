#include "screens/home/LayoutOps.h"

#include <algorithm>

#include "ui/DisplayObject.h"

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

void measureOwnSize(DisplayObject& object, float& width, float& height) {
    const bool visible = object.isVisible();
    object.setVisible(true);
    const QuadRect b = object.getBoundsIn(nullptr);
    object.setVisible(visible);
    width = b.right > b.left ? b.right - b.left : 0.0f;
    height = b.bottom > b.top ? b.bottom - b.top : 0.0f;
}

} // namespace ql
