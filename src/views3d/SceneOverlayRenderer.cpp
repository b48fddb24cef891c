/*
 * Queues display objects for the frame in two lists and draws each list when its layer is flushed.
 * draw and drawEntries fill the lists; flushLayer sorts one by slot, places each object through
 * the camera and empties it; finish drops whatever is left. The entries stay from frame to frame,
 * so drawEntries has to run again for each one.
 */
#include "views3d/SceneOverlayRenderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/DisplayObject.h"
#include "ui/DrawContext.h"
#include "views3d/ProjectedDrawScope.h"

namespace ql {

void SceneOverlayRenderer::draw(DisplayObject* object, float x, float y, float height, bool secondLayer,
                                int32_t slot) {
    // Visibility is read when the draw is queued, not at the flush. The queue holds a bare
    // pointer, so the object must live until its layer is flushed or finish runs.
    if (object == nullptr || !object->isVisible() || slot < 0 || slot >= kSlotCount || !std::isfinite(x) ||
        !std::isfinite(y) || !std::isfinite(height)) {
        return;
    }
    layers_[secondLayer ? 1 : 0].push_back({object, x, y, height, slot});
}

void SceneOverlayRenderer::drawEntries() {
    for (const SceneOverlayEntry& entry : entries) {
        draw(entry.object, entry.x, entry.y, entry.height, entry.secondLayer, entry.slot);
    }
}

bool SceneOverlayRenderer::flushLayer(int32_t layer, DrawContext& context, const Matrix2x3& parentMatrix,
                                      const ColorTransform& parentColour, uint32_t flags, float dt) {
    if (layer != 0 && layer != 1) {
        return false;
    }
    std::vector<Draw>& draws = layers_[layer];
    std::stable_sort(draws.begin(), draws.end(), [](const Draw& a, const Draw& b) { return a.slot < b.slot; });
    const Matrix2x3 world = Matrix2x3::concat(parentMatrix, camera);
    bool any = false;
    int32_t drawn = 0;
    // On the floor, in the camera's perspective when the scene gives one.
    Matrix4 through;
    const QuadRect screen = context.viewport;
    QuadRect seen = screen;
    // Declared outside the if so that the scope stays open over the whole loop and closes on
    // return.
    std::optional<ProjectedDrawScope> perspective;
    if (layer == 0 && !draws.empty() && floorPerspective && !context.measuring && context.renderer != nullptr &&
        floorPerspective(world, parentMatrix, screen, through, seen)) {
        perspective.emplace(context, through, seen);
        ++perspectiveFlushes;
    }
    for (const Draw& d : draws) {
        Matrix2x3 at;
        at.tx = d.x * positionScale[0];
        // With the default scales, the point (100, -50) at height 10 lands at tx = 16, ty = 6 -
        // 1.056 = 4.944.
        at.ty = d.y * positionScale[1] - d.height * heightScale;
        // The object keeps its own scale and turn; the point alone places it (its own offset is taken back).
        const Matrix2x3& own = d.object->getMatrix();
        Matrix2x3 back;
        back.tx = -own.tx;
        back.ty = -own.ty;
        const Matrix2x3 parent = Matrix2x3::concat(Matrix2x3::concat(world, at), back);
        // The call stands left of the ||, so every object is drawn even once any is true.
        any = d.object->draw(context, parent, parentColour, flags, dt) || any;
        ++drawn;
    }
    // Counts the objects handed to draw, including those that returned false.
    drawnLast[layer] = drawn;
    draws.clear();
    return any;
}

void SceneOverlayRenderer::finish() {
    layers_[0].clear();
    layers_[1].clear();
    ++framesFinished;
}

int32_t SceneOverlayRenderer::pending(int32_t layer) const {
    return layer == 0 || layer == 1 ? static_cast<int32_t>(layers_[layer].size()) : 0;
}

} // namespace ql
