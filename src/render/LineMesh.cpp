/*
 * Turns a line segment into a flat strip of triangles that faces a given direction and appends it
 * to a fixed-capacity mesh. Both line builders first ask lineFrame for the direction, half-width
 * side vector and length, then check for room, and only then append. Because of that order a
 * refused line leaves the mesh untouched.
 */
#include "render/LineMesh.h"

#include <cmath>

#include "core/Log.h"

namespace ql {
namespace {

struct Frame {
    Vector3 dir;
    Vector3 side; // half the width, to the right of the line
    float length;
};

// Crosses the line direction with the facing vector to get the side. With width 2 the stored side
// has length 1, so from - side and from + side lie 2 apart.
bool lineFrame(const Vector3& from, const Vector3& to, const Vector3& facing, float width, Frame* out) {
    const Vector3 d = to - from;
    const float squared = d.dot(d);
    if (!(squared >= 1e-5f)) return false; // degenerate (or NaN)
    out->length = std::sqrt(squared);
    out->dir = d * (1.0f / out->length);
    Vector3 side = out->dir.cross(facing);
    side.normalize(); // a side too short to normalise stays as it is, and is caught below
    if (!(side.lengthSquared() > 1e-10f)) {
        debugLog("thick line: the segment runs along its facing vector; widened along x");
        side = {1.0f, 0.0f, 0.0f};
    }
    out->side = side * (width * 0.5f);
    return true;
}

LineVertex vertexAt(const Vector3& p, float u, float v, const LineColor& c) {
    return {p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a};
}

} // namespace

LineMesh::LineMesh(uint16_t vertexCapacity, uint32_t indexCapacity)
    : vertexCapacity_(vertexCapacity), indexCapacity_(indexCapacity) {
    vertices_.reserve(vertexCapacity);
    indices_.reserve(indexCapacity);
}

void LineMesh::clear() {
    vertices_.clear();
    indices_.clear();
}

// Only compares and changes nothing, so callers must ask before their first append. Filling the
// mesh exactly to capacity is allowed.
bool LineMesh::reserveRoom(uint32_t vertexCount, uint32_t indexCount) const {
    return vertices_.size() + vertexCount <= vertexCapacity_ && indices_.size() + indexCount <= indexCapacity_;
}

bool addThickLine(LineMesh& mesh, const Vector3& from, const Vector3& to, const Vector3& facing, float width,
                  const LineColor& color, const LineTexCoords& tex) {
    Frame f{};
    if (!lineFrame(from, to, facing, width, &f) || !mesh.reserveRoom(4, 6)) return false;
    // The cast cannot lose bits: the room check has kept the vertex count within a 16-bit
    // capacity.
    const auto b = static_cast<uint16_t>(mesh.vertices().size());
    mesh.appendVertex(vertexAt(from - f.side, tex.uStart, tex.vLeft, color));
    mesh.appendVertex(vertexAt(from + f.side, tex.uStart, tex.vRight, color));
    mesh.appendVertex(vertexAt(to + f.side, tex.uEnd, tex.vRight, color));
    mesh.appendVertex(vertexAt(to - f.side, tex.uEnd, tex.vLeft, color));
    for (uint16_t offset : {0, 1, 2, 0, 2, 3}) mesh.appendIndex(static_cast<uint16_t>(b + offset));
    return true;
}

bool addThickLineWithCaps(LineMesh& mesh, const Vector3& from, const Vector3& to, const Vector3& facing, float width,
                          const LineColor& color, const LineTexCoords& tex) {
    Frame f{};
    if (!lineFrame(from, to, facing, width, &f)) return false;
    const float half = width * 0.5f;
    // Length 10 and width 2 leave a middle of 8 between two caps of 1. Length 1 and width 2 give
    // -1, so the middle is dropped and the caps meet.
    const float middle = f.length - 2.0f * half;
    const bool hasMiddle = middle > 0.0f;
    if (!mesh.reserveRoom(hasMiddle ? 8 : 6, hasMiddle ? 18 : 12)) return false;
    const float uMid = (tex.uStart + tex.uEnd) * 0.5f;
    const Vector3 cap = f.dir * half;
    const auto b = static_cast<uint16_t>(mesh.vertices().size());
    Vector3 left = from - f.side, right = from + f.side;
    mesh.appendVertex(vertexAt(left, tex.uStart, tex.vLeft, color));
    mesh.appendVertex(vertexAt(right, tex.uStart, tex.vRight, color));
    left = left + cap;
    right = right + cap;
    mesh.appendVertex(vertexAt(left, uMid, tex.vLeft, color));
    mesh.appendVertex(vertexAt(right, uMid, tex.vRight, color));
    // The second pair at uMid keeps u constant along the middle, so only the caps run through the
    // texture.
    if (hasMiddle) {
        left = left + f.dir * middle;
        right = right + f.dir * middle;
        mesh.appendVertex(vertexAt(left, uMid, tex.vLeft, color));
        mesh.appendVertex(vertexAt(right, uMid, tex.vRight, color));
    }
    mesh.appendVertex(vertexAt(left + cap, tex.uEnd, tex.vLeft, color));
    mesh.appendVertex(vertexAt(right + cap, tex.uEnd, tex.vRight, color));
    // Vertices come in left, right pairs, so neighbouring quads share a pair and start 2 apart: b,
    // b + 2 and b + 4 with a middle. Both triangles wind the same way as those of addThickLine.
    auto quad = [&](uint16_t k) {
        for (uint16_t offset : {0, 1, 2, 2, 1, 3}) mesh.appendIndex(static_cast<uint16_t>(k + offset));
    };
    quad(b);
    if (hasMiddle) quad(static_cast<uint16_t>(b + 2));
    quad(static_cast<uint16_t>(b + (hasMiddle ? 4 : 2)));
    return true;
}

} // namespace ql
