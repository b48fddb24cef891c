/*
 * Turns one side of a map cell into a projected line: buildWallEdgeLine gives the integer ends,
 * and the projection maps both before the target receives them.
 */
#include "battle_view/view/WallEdge.h"

#include "battle/TileMap.h"

namespace ql {

bool drawWallEdge(WallEdgeTarget& target, const TileMap& map, const ScreenProjection& project, int32_t x0, int32_t y0,
                  int32_t x1, int32_t y1, int32_t extend, int32_t side, int32_t column, int32_t row) {
    IntPoint start, end;
    // Leaving here keeps start and end unread and the target untouched.
    if (!buildWallEdgeLine(map, x0, y0, x1, y1, extend, side, column, row, start, end)) {
        return false;
    }
    float sx0 = 0.0f, sy0 = 0.0f, sx1 = 0.0f, sy1 = 0.0f;
    project(static_cast<float>(start.x), static_cast<float>(start.y), 0.0f, sx0, sy0);
    project(static_cast<float>(end.x), static_cast<float>(end.y), 0.0f, sx1, sy1);
    target.addWallEdge(sx0, sy0, sx1, sy1);
    return true;
}

} // namespace ql
