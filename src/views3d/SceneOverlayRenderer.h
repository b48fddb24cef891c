#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Matrix4.h"
#include "ui/ColorTransform.h"
#include "ui/Matrix2x3.h"

// The battle scene's overlay renderer: 2D display objects drawn lying on the arena's floor (the aim sector,
// the target marker, the area circle, the gadget's range) or standing over the scene. A draw names the
// object, a point of the render world (logic x, -logic y) with a height, one of two draw layers and a draw
// slot; the position becomes world-layer units through the two position scales, the height through the
// height scale. Layer 0 lies under the scene's models and is drawn before them, layer 1 over them; within a
// layer the draws go by slot, in the order they were made inside one slot. The entries are objects kept
// by the renderer and drawn every frame while visible. finish closes the frame's batches (forgets its
// draws). Main thread only, inside the frame's render recording.

namespace ql {

class DisplayObject;
struct DrawContext;
struct QuadRect;

struct SceneOverlayEntry {
    DisplayObject* object = nullptr;
    int32_t slot = 0;
    bool secondLayer = false;
    float x = 0.0f, y = 0.0f, height = 0.0f; // render-world units
};

class SceneOverlayRenderer {
public:
    // The slot of what lies on the floor (the indicators).
    static constexpr int32_t kDecalSlot = 5;
    static constexpr int32_t kSlotCount = 8;

    // Render-world units to world-layer units: x right, y down (render y is the logic y negated), heights up
    // the screen as the battle's projection shows them.
    float positionScale[2] = {0.16f, -0.12f};
    float heightScale = 0.16f * 0.66f;
    // The world layer's camera of this frame (world-layer units to the scene's parent).
    Matrix2x3 camera;

    std::vector<SceneOverlayEntry> entries;

    // The floor seen in perspective (null: the layer-0 draws go flat through `camera`): given the map of
    // world-layer units into the frame's pixels (`world`), the parent's matrix and the screen's pixels, the
    // homogeneous map of those pixels through the scene's camera and the box of them the screen shows;
    // false: drawn flat this time. Layer 1 (over the scene) is always flat.
    std::function<bool(const Matrix2x3& world, const Matrix2x3& parentMatrix, const QuadRect& screen, Matrix4& through,
                       QuadRect& seen)>
        floorPerspective;
    int32_t perspectiveFlushes = 0;

    // One draw of `object` this frame; nothing for a null or hidden object or a slot outside 0..7.
    void draw(DisplayObject* object, float x, float y, float height, bool secondLayer, int32_t slot);
    // Every visible entry as a draw of this frame.
    void drawEntries();
    // Draws the layer's draws (by slot) under the parent's transform and colour; true when any drew.
    bool flushLayer(int32_t layer, DrawContext& context, const Matrix2x3& parentMatrix,
                    const ColorTransform& parentColour, uint32_t flags, float dt);
    // Closes the frame: every draw not yet flushed is dropped.
    void finish();

    int32_t pending(int32_t layer) const;
    // What the last flush of each layer drew, and frames finished.
    int32_t drawnLast[2] = {0, 0};
    int32_t framesFinished = 0;

private:
    struct Draw {
        DisplayObject* object;
        float x, y, height;
        int32_t slot;
    };
    std::vector<Draw> layers_[2];
};

} // namespace ql
