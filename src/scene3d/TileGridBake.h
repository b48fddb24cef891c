#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "scene3d/SceneDrawLists.h"

// Grids of scene nodes baked from straight above into an offscreen target: an orthographic camera over the
// target's pixels looks down the z axis at a slab 32 units deep (z from -16 to 16), every node of the grid's
// cells (and its subtree) is queued into a temporary draw list and drawn in one depth-tested pass. The bake
// renderer opens and closes the target's pass around it. Rendering thread.

namespace ql {

class DrawList;
class Material;
class OffscreenTarget;
class SceneNode;
class ql3dContext;
class ql3dRenderEncoder;

// A grid of width x height cells, cell (x, y) at x + y x width holding one node or none (not owned).
struct SceneNodeGrid {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<SceneNode*> cells;
};

// The renderer of bakes into a target: begin opens a pass over the whole target (pushed as the render
// context) and fills the draw context from the camera; prepareFlush answers the encoder the flush draws
// into; end closes the pass.
class SceneBakeRenderer {
public:
    explicit SceneBakeRenderer(std::shared_ptr<ql3dContext> device);
    ~SceneBakeRenderer();
    SceneBakeRenderer(const SceneBakeRenderer&) = delete;
    SceneBakeRenderer& operator=(const SceneBakeRenderer&) = delete;

    // The draw context (projection x view, the view) of a bake into `target`; null when no pass could be
    // opened (no device or framebuffer, or a bake already open).
    ViewDrawState* begin(OffscreenTarget& target, const Matrix4& projection, const Matrix4& view, const Vector3& eye,
                         int32_t a, int32_t b, int32_t c);
    // The encoder of the open bake when it is `target`'s; null otherwise.
    ql3dRenderEncoder* prepareFlush(OffscreenTarget& target);
    // Closes the open bake (its pass ended and submitted, the render context popped); the draws the bake
    // made (0 when none was open).
    int32_t end();
    // Called by the bake with the flush's draws.
    void addDraws(uint32_t draws) { draws_ += draws; }
    const std::shared_ptr<ql3dContext>& device() const { return device_; }
    // Whether the device keeps texture rows top first (its property 2): the bake's y axis turns round.
    bool deviceRowsTopFirst() const;

    Vector3 eye;
    std::array<int32_t, 3> passValues{};
    int32_t bakes = 0; // bakes closed

private:
    std::shared_ptr<ql3dContext> device_;
    OffscreenTarget* target_ = nullptr;
    ViewDrawState context_;
    uint32_t draws_ = 0;
};

// Visits the node and its subtree depth first in child order; a node with a model view queues the view's
// visible parts at the node's render matrix into the list. The second form also colours them by the
// view's colour. True when any queued something.
bool collectNodeDraws(DrawList& list, ViewDrawState& context, SceneNode& node);
bool collectNodeDrawsWithColour(DrawList& list, ViewDrawState& context, SceneNode& node);

// The orthographic camera of a bake of a width x height target: x from 0 to width, y from 0 to height (from
// -height to 0, rows top first, when `rowsTopFirst`), near 112 and far 144 from the eye at (0, 0, 128).
Matrix4 tileBakeProjection(int32_t width, int32_t height, bool rowsTopFirst);
Matrix4 tileBakeView();

// Bakes the grid into the target: the cells of the target's rows and columns that lie inside the grid's
// own width and height, their nodes through collectNodeDraws (`nested`) or collectNodeDrawsWithColour,
// into a temporary list (first item list by order when `material` is given, else by state; the second
// unsorted; merge thresholds 1; both overridden by `material`), sorted and drawn culling faces, depth
// tested and written less-or-equal, no stencil. The bake renderer's end result (its draws); 0 when the
// bake could not begin. Cells past the grid's cell vector are taken as empty.
int32_t bakeTileGrid(SceneBakeRenderer& renderer, const SceneNodeGrid& grid, OffscreenTarget& target,
                     Material* material, bool nested, int32_t a, int32_t b, int32_t c);

} // namespace ql
