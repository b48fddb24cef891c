#pragma once

#include <cstdint>
#include <memory>

#include "render/OffscreenTarget.h"
#include "scene3d/Scene3DModelView.h"
#include "scene3d/SceneDrawLists.h"

// The offscreen side of a 3-D layer of the display list and of a model card: which rectangle of the screen
// the 3-D content covers (fitted to the content's projected bounds plus a margin, the whole layer, or a
// fixed one; cut to the layer and to the screen; at most 4096 pixels a side), the colour target the content
// is rendered into, an optional companion target (the same views drawn again with one override material),
// and the draw list they are drawn through. A card also keeps the cell its picture was packed into in the
// card atlas. Main thread.

namespace ql {

class Material;
class ql3dContext;

// A rectangle in pixels: x and y relative to the layer's screen corner, y upwards.
struct LayerRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

// The largest side of an offscreen rectangle.
inline constexpr int32_t kLayerTargetMaxSide = 4096;

class LayerTarget {
public:
    // A card's target: no colour target of its own (its picture goes into the card atlas).
    LayerTarget() = default;
    // The colour target of width x height (its framebuffer made on the device when first rendered into);
    // the companion target of the same size when a companion material is given (not owned).
    LayerTarget(int32_t width, int32_t height, Material* companionMaterial, std::shared_ptr<ql3dContext> device);
    LayerTarget(const LayerTarget&) = delete;
    LayerTarget& operator=(const LayerTarget&) = delete;

    // The covered rectangle for content at screen corner (X, Y) (pixels, y upwards) of a layer W x H, on a
    // screen of screenWidth x screenHeight pixels; every child (a view's parts projected through its draw
    // state) gives the content bounds. False when the rectangle is empty.
    bool computeRect(Scene3DModelView* const* children, size_t count, float X, float Y, float W, float H,
                     int32_t screenWidth, int32_t screenHeight);
    bool computeRect(const GroupView* views, size_t count, float X, float Y, float W, float H, int32_t screenWidth,
                     int32_t screenHeight);
    // The same from bounds already projected.
    bool computeRectFromBounds(const ProjectedBounds& bounds, float X, float Y, float W, float H, int32_t screenWidth,
                               int32_t screenHeight);

    bool fitToContent = true;
    bool clipToScreen = true;
    bool keepInsideLayer = true;
    bool cullFaces = true;
    bool useFixedRect = false;
    bool wasLimited = false; // the last rectangle had to be cut to the largest side
    int32_t margin = 0;
    std::unique_ptr<OffscreenTarget> colorTarget;
    std::unique_ptr<DirectViewDraw> drawList; // made with the device
    LayerRect rect;
    LayerRect fixedRect;
    Material* companion = nullptr;
    std::unique_ptr<OffscreenTarget> companionTarget;
    std::shared_ptr<ql3dContext> device;

    // A card's picture in the card atlas: its size, the padding it is packed with, and the cell the last
    // packing gave it (-1 while not packed).
    int32_t pixelSize = 0;
    int32_t padding = 1;
    int32_t cellX = -1;
    int32_t cellY = -1;
};

} // namespace ql
