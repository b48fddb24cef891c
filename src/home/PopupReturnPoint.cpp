/*
 * Keeps a single return point for the whole process, built on the first current() call and
 * overwritten whole by set().
 */
#include "home/PopupReturnPoint.h"

namespace ql {

PopupReturnPoint& PopupReturnPoint::current() {
    static PopupReturnPoint point;
    return point;
}

void PopupReturnPoint::set(int32_t type, const GameData* row, int32_t offerIndex, int32_t extra) {
    PopupReturnPoint& point = current();
    point.type = type;
    point.row = row;
    point.offerIndex = offerIndex;
    point.extra = extra;
}

} // namespace ql
