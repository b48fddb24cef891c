#pragma once

#include "ui/DisplayObject.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {

// A tap (touch 1 down and up) at the centre of the object's stage bounds, through the dispatcher's hit
// testing as a finger's would go.
inline void tapStageCentre(TouchDispatcher& touches, DisplayObject& object) {
    const QuadRect box = object.getStageBounds();
    const float x = (box.left + box.right) * 0.5f;
    const float y = (box.top + box.bottom) * 0.5f;
    touches.touchBegan(1, x, y);
    touches.touchEnded(1, x, y);
}

// A tap (touch 1 down and up) at a stage point.
inline void tapStage(TouchDispatcher& touches, float x, float y) {
    touches.touchBegan(1, x, y);
    touches.touchEnded(1, x, y);
}

} // namespace ql::test
