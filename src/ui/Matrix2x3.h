#pragma once

// A 2D affine transform: a point (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty).

namespace ql {

struct Matrix2x3 {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    static Matrix2x3 identity() { return {}; }

    // parent * child: the child's transform seen from the parent's parent.
    static Matrix2x3 concat(const Matrix2x3& p, const Matrix2x3& ch) {
        Matrix2x3 m;
        m.a = p.a * ch.a + p.c * ch.b;
        m.b = p.b * ch.a + p.d * ch.b;
        m.c = p.a * ch.c + p.c * ch.d;
        m.d = p.b * ch.c + p.d * ch.d;
        m.tx = p.a * ch.tx + p.c * ch.ty + p.tx;
        m.ty = p.b * ch.tx + p.d * ch.ty + p.ty;
        return m;
    }

    void apply(float x, float y, float& outX, float& outY) const {
        outX = a * x + c * y + tx;
        outY = b * x + d * y + ty;
    }

    // The inverse; false (and `out` left unchanged) when the transform is singular.
    bool invert(Matrix2x3& out) const {
        const float det = a * d - b * c;
        if (det == 0.0f) {
            return false;
        }
        // Computed into locals first so that `m.invert(m)` inverts in place.
        const float inv = 1.0f / det;
        const float na = d * inv;
        const float nb = -b * inv;
        const float nc = -c * inv;
        const float nd = a * inv;
        const float ntx = -(na * tx + nc * ty);
        const float nty = -(nb * tx + nd * ty);
        out.a = na;
        out.b = nb;
        out.c = nc;
        out.d = nd;
        out.tx = ntx;
        out.ty = nty;
        return true;
    }

    bool operator==(const Matrix2x3&) const = default;
};

} // namespace ql
