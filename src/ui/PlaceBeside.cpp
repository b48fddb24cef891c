/*
 * Works out where the object's box should start and shifts the object by the difference, so its
 * origin need not lie on the box's left edge.
 */
#include "ui/PlaceBeside.h"

#include "ui/DisplayObject.h"

namespace ql {

void placeBeside(DisplayObject& object, DisplayObject& anchor, int alignment, bool inside, float gap) {
    const QuadRect box = object.getBounds();
    const QuadRect at = anchor.getBounds();
    float left = 0.0f; // where the object's box starts
    switch (static_cast<BesideAlign>(alignment)) {
    case BesideAlign::kRight:
        left = inside ? at.right - gap - (box.right - box.left) : at.right + gap;
        break;
    case BesideAlign::kCentre:
        left = (at.left + at.right) * 0.5f - (box.right - box.left) * 0.5f;
        break;
    case BesideAlign::kLeft:
    default:
        left = inside ? at.left + gap : at.left - gap - (box.right - box.left);
        break;
    }
    // An object at x 50 whose box starts at 40, wanted at 100, moves to 110.
    object.setPosition(object.getX() + (left - box.left), object.getY());
}

} // namespace ql
