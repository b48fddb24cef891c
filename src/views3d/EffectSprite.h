#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Matrix4.h"
#include "ui/DisplayObject.h"
#include "views3d/SpriteSceneEffects.h"
#include "views3d/VertexStrips.h"

// A display object that plays effects over the 2D picture: it owns a vertex-list set of seven layers (its
// sprite scene, on a flat view: billboard axes (1, 0, 0) and (0, 1, 0), scale 48) and a list of effects.
// Each draw moves the effects that follow a display object to that object's place, advances every effect
// (a finished one is deleted), lets the others add their quads (updateEffectOverlay: the last added first) and draws the seven layers through the batch renderer under the renderer's
// pixel projection times the parent's transform. Effect positions are in units of 48 pixels
// (effectUnitScale converts pixels to units). Main thread.

namespace ql {

class VertexListSet;

// Pixels to effect units, process-wide (1/48).
extern float effectUnitScale;

class EffectSprite : public Sprite {
public:
    static constexpr size_t kLayers = 7;
    EffectSprite();
    ~EffectSprite() override;

    // Takes the effect (null refused).
    bool addEffect(std::unique_ptr<SceneEffect> effect);
    size_t effectCount() const { return host_.effects.size(); }
    // The host of the sprite's effects: the list each draw advances and collects into the sprite scene.
    SceneEffectHost& getOwnerObject() { return host_; }
    VertexListSet& spriteScene() { return *scene_; }

    // Nothing while the renderer measures or without one, or without effects; always true.
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour, uint32_t flags,
              float dt) override;

    // The last draw's view-projection (projection x the parent's transform as a 4x4 view).
    const Matrix4& viewProjection() const { return viewProjection_; }
    // Triangles handed to the renderer by the last draw (0 when no layer held anything).
    size_t lastTriangles() const { return lastTriangles_; }
    size_t layersDrawn() const { return layersDrawn_; }

private:
    SceneEffectHost host_;
    std::unique_ptr<VertexListSet> scene_;
    Matrix4 viewProjection_;
    size_t lastTriangles_ = 0;
    size_t layersDrawn_ = 0;
};

} // namespace ql
