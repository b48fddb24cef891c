#pragma once

#include <cstdint>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/Vector3.h"

// The view of an arena's tile map on the screen: where the map lies (an offset and a scale in points per
// tile) and the conversions between screen points and map units (300 units a tile). Positions outside the
// map are clamped to 1 … tiles × 300 − 2 on each axis, so that a touch beside the map edits its edge.
//
// Its 3-D camera looks at the focus position (logic units) from a fixed pitch through a perspective of 15
// degrees on the 1024 x 576 reference screen, widened on screens taller than 16:9 so that the horizontal
// extent stays; worldToScreen places 2D elements over logic positions through it.

namespace ql {

class BatchRenderer;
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

    // Sets the camera up for the screen size (points) of the popup layer; whether the inverse exists.
    bool updateCamera();
    bool updateCamera(float width, float height);
    // The screen point of a logic position (y negated; behind the camera: on the border of the screen).
    void worldToScreen(int32_t x, int32_t y, int32_t z, float& px, float& py) const;
    // The same in the batch renderer's target (its size, scale and insets).
    void worldToBatchScreen(int32_t x, int32_t y, int32_t z, float& px, float& py, const BatchRenderer& batch) const;
    // Scene units per logic unit for a view scale s.
    static float unitsPerLogicX(float s) { return 6.25f / s; }
    static float unitsPerLogicY(float s) { return 8.333333f / s; }

    Matrix4 cameraProjection;
    Matrix4 cameraView;
    Matrix4 cameraViewProjection;
    Matrix4 cameraInverseViewProjection;
    Vector3 cameraEye;
    Vector3 cameraTarget;
    float pixelScale = 1.0f;
    float screenWidth = 1024.0f;
    float screenHeight = 576.0f;
    float zoom = 1.0f;
    const Vector2* focusObject = nullptr; // logic position followed; null: the map's origin
    float cameraPitchDegrees = 40.0f;
    bool cameraLocked = false;

private:
    Vector2 cameraNdc(int32_t x, int32_t y, int32_t z) const;

    const TileMap* map_;
    float left_ = 0.0f;
    float top_ = 0.0f;
    float pointsPerTile_ = 16.0f;
};

} // namespace ql
