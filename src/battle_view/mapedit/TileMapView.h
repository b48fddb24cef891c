#pragma once

#include <cstdint>

// The view of an arena's tile map on the screen: where the map lies (an offset and a scale in points per
// tile) and the conversions between screen points and map units (300 units a tile). Positions outside the
// map are clamped to 1 … tiles × 300 − 2 on each axis, so that a touch beside the map edits its edge.

namespace ql {

class TileMap;

class TileMapView {
public:
    static constexpr int32_t kUnitsPerTile = 300;

    explicit TileMapView(const TileMap* map = nullptr) : map_(map) {}
    void setMap(const TileMap* map) { map_ = map; }
    const TileMap* map() const { return map_; }
    // Screen points of the map's top-left corner, and points per tile (at least 1).
    void setPlacement(float left, float top, float pointsPerTile);
    // The map position under a screen point, clamped into the map; false without a map.
    bool screenToMap(float x, float y, int32_t& mapX, int32_t& mapY) const;
    // The cell of a map position.
    static void cellOf(int32_t mapX, int32_t mapY, int32_t& column, int32_t& row) {
        column = mapX / kUnitsPerTile;
        row = mapY / kUnitsPerTile;
    }
    bool tileFlag = true; // tiles are drawn (the editor's view always shows them)

private:
    const TileMap* map_;
    float left_ = 0.0f;
    float top_ = 0.0f;
    float pointsPerTile_ = 16.0f;
};

} // namespace ql
