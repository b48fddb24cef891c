#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Matrix4.h"
#include "render/OffscreenTarget.h"
#include "scene3d/SceneDrawLists.h"
#include "ui/DisplayObject.h"

// A group of model views rendered into one or two offscreen targets: the first time with the views' own
// materials, the second (when a second material is given) with that material over every part, as for a
// silhouette or an outline a later pass reads. The views are placed in the targets' needed region, moved by
// the owner's offset; the display form shows the first target on a textured quad. Rendering thread.

namespace ql {

class Material;
class ql3dContext;
class ql3dRenderEncoder;

class TwoTargetRender {
public:
    // The first target (and the second when `secondMaterial` is given) of width x height, colour only, one
    // sample; their framebuffers made at once on the device (none without one).
    TwoTargetRender(std::shared_ptr<ql3dContext> device, int32_t width, int32_t height, Material* secondMaterial);
    ~TwoTargetRender();
    TwoTargetRender(const TwoTargetRender&) = delete;
    TwoTargetRender& operator=(const TwoTargetRender&) = delete;

    // The clip-space placement of the views: x and y scaled by width / needed width and height / needed
    // height, moved by ((width, height) - needed - 2 offset) / needed; identity without a needed size.
    static Matrix4 placement(float width, float height, const std::array<float, 2>& needed,
                             const std::array<float, 2>& offset);

    // Draws the views into the encoder's pass under placement(width, height) x each view-projection (each
    // restored afterwards), both item lists overridden by `overrideMaterial` meanwhile (none: the views'
    // own), the pass culling by the record's cull switch. The draws made; 0 without a needed size.
    uint32_t drawItems(ql3dRenderEncoder& encoder, const GroupView* items, size_t count, Material* overrideMaterial,
                       float width, float height);
    // Renders the views into the first target, then (with a second material) into the second, each on a
    // pass of its own over the region (0, target height - needed height, needed width, needed height). A
    // needed size past the first target's grows both to (max(current, needed) + 7) & ~3 first. The passes
    // rendered (0 without a needed size or targets, or with a side past 16384).
    int render(const GroupView* items, size_t count);

    // switches[3] is the pass's cull switch; the others are the owners'.
    std::array<uint8_t, 4> switches{1, 1, 1, 1};
    int32_t value = 0;
    uint64_t wideValue = 0;
    std::unique_ptr<OffscreenTarget> firstTarget;
    DirectViewDraw draw; // its draw list and the views' saved matrices
    std::array<float, 2> offset{};     // pixels, set by the owner before rendering
    std::array<float, 2> neededSize{}; // width, height
    std::array<float, 2> contentSize{}; // what drawItems is handed by render: the size made with
    Material* secondMaterial = nullptr; // not owned
    std::unique_ptr<OffscreenTarget> secondTarget;
    int32_t passesRendered = 0;
    uint32_t lastDraws = 0;

private:
    std::shared_ptr<ql3dContext> device_;
};

// A sprite that shows model views through a TwoTargetRender of its size: at each drawn frame the renderer's
// pending 2D work goes first, the views are rendered into the targets and the first target's picture of the
// needed region is drawn over (0, 0, width, height) of the sprite's space, then its 2D children.
class TwoTargetSprite : public Sprite {
public:
    TwoTargetSprite(std::shared_ptr<ql3dContext> device, int32_t width, int32_t height, Material* secondMaterial);
    ~TwoTargetSprite() override;

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour, uint32_t flags,
              float dt) override;

    TwoTargetRender targets;
    std::vector<GroupView> items; // not owned
    int framesShown = 0;

private:
    std::shared_ptr<ql3dContext> device_;
    float width_;
    float height_;
};

} // namespace ql
