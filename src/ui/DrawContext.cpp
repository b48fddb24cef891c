/*
 * Decides for each rectangle of a draw pass whether it is drawn, skipped or only measured. addQuad
 * asks touchesViewport first; in a drawing pass that compares the transformed box with the
 * viewport, while in a measuring pass it widens the measured box and reaches no renderer. Masks
 * take part in measuring through a fixed order of calls: beginMeasuredMaskShape, the mask shape's
 * draws, enterMeasuredMask, the content's draws, leaveMeasuredMask.
 */
#include "ui/DrawContext.h"

#include <algorithm>

namespace ql {

QuadRect transformedBox(const Matrix2x3& m, const QuadRect& r) {
    float xs[4];
    float ys[4];
    // All four corners are needed, since a turn can make any of them the outermost: after a
    // quarter turn, the left edge of the box comes from the old top or bottom.
    m.apply(r.left, r.top, xs[0], ys[0]);
    m.apply(r.right, r.top, xs[1], ys[1]);
    m.apply(r.left, r.bottom, xs[2], ys[2]);
    m.apply(r.right, r.bottom, xs[3], ys[3]);
    return {std::min({xs[0], xs[1], xs[2], xs[3]}), std::min({ys[0], ys[1], ys[2], ys[3]}),
            std::max({xs[0], xs[1], xs[2], xs[3]}), std::max({ys[0], ys[1], ys[2], ys[3]})};
}

namespace {

void grow(QuadRect& into, bool& any, const QuadRect& box) {
    // The first box replaces the stored one; merging it with the initial zeros would pull the
    // point 0,0 into the bounds.
    if (!any) {
        into = box;
        any = true;
    } else {
        into.left = std::min(into.left, box.left);
        into.top = std::min(into.top, box.top);
        into.right = std::max(into.right, box.right);
        into.bottom = std::max(into.bottom, box.bottom);
    }
}

} // namespace

void DrawContext::beginMeasuredMaskShape() {
    collectingMask_ = true;
    maskShapeAny_ = false;
}

void DrawContext::enterMeasuredMask() {
    const int level = std::min(measuredMaskDepth, kMaxMeasuredMasks - 1);
    // The content clips to the mask shape drawn since the mask began, and to the masks around it.
    QuadRect clip = maskShape_;
    // A mask that drew no shape gives no clip of its own: its content takes the clip of the mask
    // around it, or stays unclipped if there is none.
    bool valid = collectingMask_ && maskShapeAny_;
    if (level > 0 && maskClipValid_[static_cast<size_t>(level - 1)]) {
        const QuadRect& outer = maskClips_[static_cast<size_t>(level - 1)];
        if (valid) {
            // Masks that do not overlap give an inverted clip: 0 to 10 within 20 to 30 becomes
            // left 20, right 10. growMeasured then drops all content, because its own intersection
            // with that clip stays inverted.
            clip = {std::max(clip.left, outer.left), std::max(clip.top, outer.top), std::min(clip.right, outer.right),
                    std::min(clip.bottom, outer.bottom)};
        } else {
            clip = outer;
            valid = true;
        }
    }
    maskClips_[static_cast<size_t>(level)] = clip;
    maskClipValid_[static_cast<size_t>(level)] = valid;
    collectingMask_ = false;
    ++measuredMaskDepth;
}

void DrawContext::leaveMeasuredMask() {
    if (measuredMaskDepth > 0) {
        --measuredMaskDepth;
    }
}

void DrawContext::growMeasured(const QuadRect& shown) {
    QuadRect box = shown;
    if (measuredMaskDepth > 0) {
        const size_t level = static_cast<size_t>(std::min(measuredMaskDepth, kMaxMeasuredMasks) - 1);
        if (maskClipValid_[level]) {
            const QuadRect& clip = maskClips_[level];
            box = {std::max(box.left, clip.left), std::max(box.top, clip.top), std::min(box.right, clip.right),
                   std::min(box.bottom, clip.bottom)};
            if (box.left > box.right || box.top > box.bottom) {
                return; // wholly outside its mask
            }
        }
    }
    // While a mask shape is being drawn its boxes go to both totals: the shape's, which becomes
    // the clip, and the measured bounds.
    if (collectingMask_) {
        grow(maskShape_, maskShapeAny_, box);
    }
    grow(measured, measuredAny, box);
}

bool DrawContext::touchesViewport(const Matrix2x3& m, const QuadRect& local) {
    const QuadRect box = transformedBox(m, local);
    if (measuring) {
        growMeasured(box);
        return true;
    }
    // Edges count: a zero-width line on the viewport's border is still on screen.
    return box.left <= viewport.right && viewport.left <= box.right && box.top <= viewport.bottom &&
           viewport.top <= box.bottom;
}

bool DrawContext::addQuad(const Matrix2x3& m, const QuadRect& local, const std::shared_ptr<GpuTexture>& texture,
                          uint32_t material, const std::array<float, 4>& rgba, const ColorTransform& colour,
                          const QuadRect& uv) {
    if (!touchesViewport(m, local)) {
        return false;
    }
    if (!measuring && renderer != nullptr) {
        if (m.b == 0.0f && m.c == 0.0f) {
            renderer->addQuad(texture, material, transformedBox(m, local), colour.apply(rgba), uv);
        } else { // turned or skewed: the four corners where the matrix puts them
            std::array<BatchPoint, 4> corners;
            // The corners go round the quad, unlike the row by row order in transformedBox; the
            // same order there would make no difference, but here it defines the outline.
            m.apply(local.left, local.top, corners[0].x, corners[0].y);
            m.apply(local.right, local.top, corners[1].x, corners[1].y);
            m.apply(local.right, local.bottom, corners[2].x, corners[2].y);
            m.apply(local.left, local.bottom, corners[3].x, corners[3].y);
            renderer->addQuadCorners(texture, material, corners, colour.apply(rgba), uv);
        }
        ++quads;
    }
    return true;
}

} // namespace ql
