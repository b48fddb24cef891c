#include "ui/DrawContext.h"

#include <algorithm>

namespace ql {

QuadRect transformedBox(const Matrix2x3& m, const QuadRect& r) {
    float xs[4];
    float ys[4];
    m.apply(r.left, r.top, xs[0], ys[0]);
    m.apply(r.right, r.top, xs[1], ys[1]);
    m.apply(r.left, r.bottom, xs[2], ys[2]);
    m.apply(r.right, r.bottom, xs[3], ys[3]);
    return {std::min({xs[0], xs[1], xs[2], xs[3]}), std::min({ys[0], ys[1], ys[2], ys[3]}),
            std::max({xs[0], xs[1], xs[2], xs[3]}), std::max({ys[0], ys[1], ys[2], ys[3]})};
}

bool DrawContext::touchesViewport(const Matrix2x3& m, const QuadRect& local) {
    const QuadRect box = transformedBox(m, local);
    if (measuring) {
        if (!measuredAny) {
            measured = box;
            measuredAny = true;
        } else {
            measured.left = std::min(measured.left, box.left);
            measured.top = std::min(measured.top, box.top);
            measured.right = std::max(measured.right, box.right);
            measured.bottom = std::max(measured.bottom, box.bottom);
        }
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
