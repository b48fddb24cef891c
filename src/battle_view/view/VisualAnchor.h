#pragma once

#include <cstdint>

#include "ui/DisplayObject.h"

// Where a battle visual's clip holders stand. A holder is placed by a world point (tiles across, tiles
// down, tiles of height); the scene's projection turns it into the view point the holder is shown at
// (48 view units a tile across, 36 down, a height of one tile lifting it by half a tile) and into its
// draw-order key, the view y of its ground point with the view x as a tie-break, raised or lowered by its
// visual's kind so that shots fly over characters and tall items stand in front. Main thread only.

namespace ql {

class BattleVisual;
class TileMapView;

// The projection of the battle view: the map's size in tiles, which the mirrored view turns around.
struct VisualScene {
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
};

// The view point of a world point; the mirrored view (BattleEffect::isViewMirrored) turns the map around.
void worldToView(const VisualScene* scene, float x, float y, float z, float& viewX, float& viewY);

class VisualHolder : public Sprite {
public:
    static constexpr float kViewPerTileX = 48.0f;
    static constexpr float kViewPerTileY = 36.0f;

    explicit VisualHolder(const VisualScene* scene = nullptr, BattleVisual* owner = nullptr)
        : scene_(scene), owner_(owner) {}

    // Stores the world point, shows the holder at its view point and sets the draw-order key (the ground
    // point's; a visual raises it by its kind through setWorldPositionBiased, BattleVisual::placeHolder).
    virtual void setWorldPosition(float x, float y, float z);
    // setWorldPosition, then the key raised by bias; returns the new key.
    float setWorldPositionBiased(float x, float y, float z, float bias);

    // The holder's one content child (not owned): the old one leaves, the new one becomes child 0.
    void setContent(DisplayObject* content);
    // Takes the content out of the holder and gives it back (null when none).
    DisplayObject* takeContent();
    DisplayObject* content() const { return content_; }
    void setOwner(BattleVisual* owner) { owner_ = owner; }
    bool isOwnerless() const { return owner_ == nullptr; }

    float worldX() const { return worldX_; }
    float worldY() const { return worldY_; }
    float worldZ() const { return worldZ_; }
    float sortKey() const { return sortKey_; }
    bool hasContent() const { return getNumChildren() > 0; }
    const VisualScene* scene() const { return scene_; }
    // The scene went before the holder: points are placed without it from now on.
    void forgetScene() { scene_ = nullptr; }
    BattleVisual* owner() const { return owner_; }
    // The arena view whose draw layers the holder stands in (null while it stands in none).
    TileMapView* tileMapView() const;
    // A culled holder (its visual outside the view window) draws nothing; it keeps its place and content,
    // and a measurement still counts that content (so that the window can tell when it comes back in).
    void setCulled(bool culled) { culled_ = culled; }
    bool isCulled() const { return culled_; }
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour, uint32_t flags,
              float dt) override;

private:
    const VisualScene* scene_;
    BattleVisual* owner_;
    DisplayObject* content_ = nullptr;
    float worldX_ = 0.0f;
    float worldY_ = 0.0f;
    float worldZ_ = 0.0f;
    float sortKey_ = 0.0f;
    bool culled_ = false;
};

} // namespace ql
