/*
 * Bakes grid nodes into an offscreen target: the target's pass is opened, draws are queued from
 * each visited node's subtree, then sorted, flushed, and the pass is closed. bakeTileGrid drives
 * this order. The renderer's target_ pointer doubles as the mark of an open bake, so begin refuses
 * while it is set and end does nothing while it is null. The context begin returns goes along with
 * each queued model, and the flush's draw count travels through addDraws to the result of end.
 */
#include "scene3d/TileGridBake.h"

#include "render/DrawList.h"
#include "render/OffscreenTarget.h"
#include "render/RenderContextStack.h"
#include "render/device/ql3dContext.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/SceneDrawLists.h"

namespace ql {

SceneBakeRenderer::SceneBakeRenderer(std::shared_ptr<ql3dContext> device) : device_(std::move(device)) {}

// Closes a bake left open, so the pushed render context does not stay behind when the renderer
// goes.
SceneBakeRenderer::~SceneBakeRenderer() { end(); }

ViewDrawState* SceneBakeRenderer::begin(OffscreenTarget& target, const Matrix4& projection, const Matrix4& view,
                                        const Vector3& bakeEye, int32_t a, int32_t b, int32_t c) {
    if (device_ == nullptr || target_ != nullptr) return nullptr;
    std::shared_ptr<ql3dRenderEncoder> encoder = target.beginFullPass(*device_);
    if (encoder == nullptr) return nullptr;
    // Set only once the pass is open: a begin that failed leaves nothing for end to pop or close.
    target_ = &target;
    pushRenderContext(encoder);
    eye = bakeEye;
    passValues = {a, b, c};
    draws_ = 0;
    context_.reset();
    context_.set(projection * view, view, Matrix4::identity());
    // Points at a member: the next successful begin overwrites what it holds.
    return &context_;
}

bool SceneBakeRenderer::deviceRowsTopFirst() const { return device_ != nullptr && device_->deviceProperty(2) != 0; }

ql3dRenderEncoder* SceneBakeRenderer::prepareFlush(OffscreenTarget& target) {
    return target_ == &target ? target.encoder().get() : nullptr;
}

int32_t SceneBakeRenderer::end() {
    if (target_ == nullptr) return 0;
    popRenderContext();
    target_->endPass();
    target_ = nullptr;
    ++bakes;
    return static_cast<int32_t>(draws_);
}

namespace {

bool visitNode(DrawList& list, ViewDrawState& context, SceneNode& node, bool withColour) {
    bool queued = false;
    if (ModelView* view = node.view) {
        queued = view->drawModel(node.renderMatrix, list, context, withColour ? &view->colour : nullptr);
    }
    for (SceneNode* child : node.children) {
        // The recursive call stands left of the ||, so a child is still visited after an earlier
        // one has queued something.
        if (child != nullptr) queued = visitNode(list, context, *child, withColour) || queued;
    }
    return queued;
}

} // namespace

bool collectNodeDraws(DrawList& list, ViewDrawState& context, SceneNode& node) {
    return visitNode(list, context, node, false);
}

bool collectNodeDrawsWithColour(DrawList& list, ViewDrawState& context, SceneNode& node) {
    return visitNode(list, context, node, true);
}

// With the eye at z 128, the near distance 112 falls on z = 16 and the far distance 144 on z =
// -16.
Matrix4 tileBakeProjection(int32_t width, int32_t height, bool rowsTopFirst) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    return rowsTopFirst ? Matrix4::orthographic(0.0f, w, -h, 0.0f, 112.0f, 144.0f)
                        : Matrix4::orthographic(0.0f, w, 0.0f, h, 112.0f, 144.0f);
}

Matrix4 tileBakeView() { return Matrix4::lookAt({0.0f, 0.0f, 128.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}); }

int32_t bakeTileGrid(SceneBakeRenderer& renderer, const SceneNodeGrid& grid, OffscreenTarget& target,
                     Material* material, bool nested, int32_t a, int32_t b, int32_t c) {
    const int32_t w = target.width, h = target.height;
    const bool rowsTopFirst = target.framebuffer() != nullptr && renderer.deviceRowsTopFirst();
    const Matrix4 projection = tileBakeProjection(w, h, rowsTopFirst);
    const Matrix4 view = tileBakeView();
    ViewDrawState* context = renderer.begin(target, projection, view, {0.0f, 0.0f, 128.0f}, a, b, c);
    // Returns without calling end: when begin refused because another bake is open, that bake must
    // stay open.
    if (context == nullptr) return 0;
    {
        // The inner scope destroys the list before end closes the pass it was drawn into.
        DrawList list(renderer.device());
        list.setFirstSortMode(material != nullptr ? kSortByOrder : kSortByState);
        list.setSecondSortMode(kSortByDepth);
        list.setFirstMergeThreshold(1);
        list.setSecondMergeThreshold(1);
        list.setFirstOverride(material, 0);
        list.setSecondOverride(material, 0);
        // Pixels bound the cell counts here: a 64 x 64 target with a 100 x 20 grid visits columns
        // 0 to 63 and rows 0 to 19.
        for (int32_t i = 0; i < h && i < grid.height; ++i) {
            for (int32_t j = 0; j < w && j < grid.width; ++j) {
                const size_t cell = static_cast<size_t>(j) + static_cast<size_t>(i) * static_cast<size_t>(grid.width);
                SceneNode* node = cell < grid.cells.size() ? grid.cells[cell] : nullptr;
                if (node == nullptr) continue;
                if (nested) {
                    collectNodeDraws(list, *context, *node);
                } else {
                    collectNodeDrawsWithColour(list, *context, *node);
                }
            }
        }
        list.sort();
        if (ql3dRenderEncoder* encoder = renderer.prepareFlush(target)) {
            renderer.addDraws(list.flush(*encoder, depthTestedViewsPass(true)));
        }
        list.endPass();
    }
    return renderer.end();
}

} // namespace ql
