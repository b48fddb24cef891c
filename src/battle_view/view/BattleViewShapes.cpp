#include "battle_view/view/BattleViewShapes.h"

#include <cmath>

#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"

namespace ql {

void LineStripShape::setPoints(const std::vector<float>& xy) {
    if (xy == points_) {
        return;
    }
    points_ = xy;
    if (points_.size() % 2 != 0) {
        points_.pop_back();
    }
    build();
}

void LineStripShape::build() {
    ++builds_;
    clearStrips();
    const size_t n = points_.size() / 2;
    if (n < 2) {
        reserveScratch();
        return;
    }
    // At most kMaxVertices: four vertices a segment.
    const size_t segments = std::min(n - 1, static_cast<size_t>(ShapeStrip::kMaxVertices / 4));
    ShapeStrip& strip = addStrip(static_cast<int>(segments * 4));
    const float half = width_ * 0.5f;
    for (size_t s = 0; s < segments; ++s) {
        const float ax = points_[2 * s], ay = points_[2 * s + 1];
        const float bx = points_[2 * s + 2], by = points_[2 * s + 3];
        const float dx = bx - ax, dy = by - ay;
        const float length = std::hypot(dx, dy);
        const float nx = length > 0.0f ? -dy / length * half : 0.0f;
        const float ny = length > 0.0f ? dx / length * half : 0.0f;
        // a+n, a-n, b+n, b-n: two triangles; the next segment's first triangle joins the two (degenerate
        // when the segments meet at a point).
        strip.vertices[4 * s + 0].setPosition(ax + nx, ay + ny);
        strip.vertices[4 * s + 1].setPosition(ax - nx, ay - ny);
        strip.vertices[4 * s + 2].setPosition(bx + nx, by + ny);
        strip.vertices[4 * s + 3].setPosition(bx - nx, by - ny);
        for (int k = 0; k < 4; ++k) {
            strip.vertices[4 * s + static_cast<size_t>(k)].setUv(k / 2 == 0 ? 0.0f : 1.0f, k % 2 == 0 ? 0.0f : 1.0f);
        }
    }
    reserveScratch();
}

namespace {

void setQuad(ShapeStrip& strip, float x0, float y0, float x1, float y1) {
    strip.vertices[0].setPosition(x0, y0);
    strip.vertices[1].setPosition(x1, y0);
    strip.vertices[2].setPosition(x0, y1);
    strip.vertices[3].setPosition(x1, y1);
}

} // namespace

void DiscShape::setRadius(float radius, float aspect) {
    if (radius == radius_ && aspect == aspect_) {
        return;
    }
    radius_ = radius;
    aspect_ = aspect;
    clearStrips();
    if (radius > 0.0f && std::isfinite(radius) && aspect != 0.0f && std::isfinite(aspect)) {
        // Rim and centre in turn: every other triangle is a slice, the ones between are empty.
        ShapeStrip& strip = addStrip(2 * kSegments + 1);
        for (int i = 0; i <= kSegments; ++i) {
            const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(kSegments);
            strip.vertices[static_cast<size_t>(2 * i)].setPosition(radius * std::cos(a), radius * std::sin(a) / aspect);
            if (i < kSegments) {
                strip.vertices[static_cast<size_t>(2 * i + 1)].setPosition(0.0f, 0.0f);
            }
        }
    }
    reserveScratch();
}

void RectShape::setSize(float width, float height) {
    if (width == width_ && height == height_) {
        return;
    }
    width_ = width;
    height_ = height;
    clearStrips();
    setQuad(addStrip(4), 0.0f, 0.0f, width, height);
    reserveScratch();
}

void TileMapSprite::build(const TileMap* map) {
    clearStrips();
    walls_ = others_ = 0;
    if (map == nullptr || map->width() <= 0 || map->height() <= 0 ||
        int64_t{map->width()} * map->height() > kMaxTiles) {
        reserveScratch();
        return;
    }
    const float width = static_cast<float>(map->width()) * kTileWidth;
    const float height = static_cast<float>(map->height()) * kTileHeight;
    ShapeStrip& floor = addStrip(4);
    floor.rgba = {0.16f, 0.36f, 0.16f, 1.0f};
    setQuad(floor, 0.0f, 0.0f, width, height);
    for (int32_t row = 0; row < map->height(); ++row) {
        for (int32_t column = 0; column < map->width(); ++column) {
            const TileCell* cell = map->getCell(column, row);
            const TileKind* kind = cell != nullptr ? cell->tile : nullptr;
            if (kind == nullptr || (!kind->blocksMovement && !kind->hides && kind->hazard == 0)) {
                continue;
            }
            ShapeStrip& tile = addStrip(4);
            if (kind->blocksMovement) {
                tile.rgba = kind->destructible ? std::array<float, 4>{0.55f, 0.40f, 0.25f, 1.0f}
                                               : std::array<float, 4>{0.45f, 0.45f, 0.50f, 1.0f};
                ++walls_;
            } else {
                tile.rgba = kind->hides ? std::array<float, 4>{0.10f, 0.55f, 0.20f, 1.0f}
                                        : std::array<float, 4>{0.60f, 0.20f, 0.60f, 1.0f};
                ++others_;
            }
            const float x = static_cast<float>(column) * kTileWidth;
            const float y = static_cast<float>(row) * kTileHeight;
            setQuad(tile, x, y, x + kTileWidth, y + kTileHeight);
        }
    }
    reserveScratch();
}

} // namespace ql
