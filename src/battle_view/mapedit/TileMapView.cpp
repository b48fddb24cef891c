#include "battle_view/mapedit/TileMapView.h"

#include <algorithm>
#include <cmath>

#include "battle/TileMap.h"

namespace ql {

void TileMapView::setPlacement(float left, float top, float pointsPerTile) {
    left_ = left;
    top_ = top;
    pointsPerTile_ = std::isfinite(pointsPerTile) && pointsPerTile >= 1.0f ? pointsPerTile : 1.0f;
}

bool TileMapView::screenToMap(float x, float y, int32_t& mapX, int32_t& mapY) const {
    if (map_ == nullptr || map_->width() < 1 || map_->height() < 1 || !std::isfinite(x) || !std::isfinite(y)) {
        return false;
    }
    const double unitsX = (static_cast<double>(x) - left_) / pointsPerTile_ * kUnitsPerTile;
    const double unitsY = (static_cast<double>(y) - top_) / pointsPerTile_ * kUnitsPerTile;
    const double maxX = static_cast<double>(map_->width()) * kUnitsPerTile - 2.0;
    const double maxY = static_cast<double>(map_->height()) * kUnitsPerTile - 2.0;
    mapX = static_cast<int32_t>(std::clamp(std::floor(unitsX), 1.0, maxX));
    mapY = static_cast<int32_t>(std::clamp(std::floor(unitsY), 1.0, maxY));
    return true;
}

} // namespace ql
