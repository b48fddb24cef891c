#pragma once

#include <cstdint>
#include <functional>

namespace ql {

class TileMap;

// The receiver of a wall edge's two projected end points (screen coordinates).
class WallEdgeTarget {
public:
    virtual ~WallEdgeTarget() = default;
    virtual void addWallEdge(float x0, float y0, float x1, float y1) = 0;
};

// A logic position (x, y, z) to a screen point: the battle view's camera.
using ScreenProjection = std::function<void(float x, float y, float z, float& sx, float& sy)>;

// The wall edge along one side of cell (column, row) of map (`buildWallEdgeLine`: the ends reach into the
// corners where the cells around stop it): its two ends are projected at height 0 and handed to target.
// False (nothing handed) when the side has no edge.
bool drawWallEdge(WallEdgeTarget& target, const TileMap& map, const ScreenProjection& project, int32_t x0, int32_t y0,
                  int32_t x1, int32_t y1, int32_t extend, int32_t side, int32_t column, int32_t row);

} // namespace ql
