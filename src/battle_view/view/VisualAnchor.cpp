/*
 * Projects world points into the flat battle view and keeps a holder's view position, draw-order
 * key and single content child. Placement runs worldToView twice, with the height for the shown
 * point and at height 0 for the key, so lifting a visual does not change its order. A bias is
 * added afterwards and lasts until the next placement computes the key afresh.
 */
#include "battle_view/view/VisualAnchor.h"

#include "battle_view/state/BattleVisual.h"
#include "battle_view/view/EffectPlayers.h"
#include "battle_view/view/TileMapView.h"
#include "ui/DrawContext.h"

namespace ql {

void worldToView(const VisualScene* scene, float x, float y, float z, float& viewX, float& viewY) {
    // The turn comes before the height is subtracted, so height lifts a visual up the view in both
    // modes. On a 20 by 12 map, (4, 5, 2) gives (192, 144), mirrored (768, 216).
    if (BattleEffect::isViewMirrored() && scene != nullptr) {
        x = static_cast<float>(scene->mapWidth) - x;
        y = static_cast<float>(scene->mapHeight) - y;
    }
    viewX = VisualHolder::kViewPerTileX * x;
    viewY = VisualHolder::kViewPerTileY * (y - z / 2.0f);
}

void VisualHolder::setWorldPosition(float x, float y, float z) {
    worldX_ = x;
    worldY_ = y;
    worldZ_ = z;
    float viewX = 0.0f;
    float viewY = 0.0f;
    worldToView(scene_, x, y, z, viewX, viewY);
    setPosition(viewX, viewY);
    float groundX = 0.0f;
    float groundY = 0.0f;
    worldToView(scene_, x, y, 0.0f, groundX, groundY);
    // A ground point at (192, 180) gives 180.0192: x decides only between nearly equal rows.
    sortKey_ = groundY + groundX * 0.0001f;
}

bool VisualHolder::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                        uint32_t flags, float dt) {
    return (!culled_ || context.measuring) && Sprite::draw(context, parentMatrix, parentColour, flags, dt);
}

TileMapView* VisualHolder::tileMapView() const {
    for (Sprite* p = getParent(); p != nullptr; p = p->getParent()) {
        if (auto* view = dynamic_cast<TileMapView*>(p)) return view;
    }
    return nullptr;
}

void VisualHolder::setContent(DisplayObject* content) {
    if (content == content_) {
        return;
    }
    if (content_ != nullptr) {
        content_->removeFromParent();
    }
    content_ = content;
    if (content_ != nullptr) {
        addChildAt(content_, 0);
    }
}

DisplayObject* VisualHolder::takeContent() {
    DisplayObject* content = content_;
    if (content != nullptr) {
        content->removeFromParent();
    }
    content_ = nullptr;
    return content;
}

float VisualHolder::setWorldPositionBiased(float x, float y, float z, float bias) {
    setWorldPosition(x, y, z);
    sortKey_ += bias;
    return sortKey_;
}

} // namespace ql
