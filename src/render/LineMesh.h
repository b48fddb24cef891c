#pragma once

#include <cstdint>
#include <vector>

#include "core/Vector3.h"

// Thick 3D line segments as textured, coloured triangles of a given width facing a given direction,
// appended to a mesh of fixed capacity with 16-bit indices (a triangle list).

namespace ql {

struct LineVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

struct LineColor {
    float r = 1, g = 1, b = 1, a = 1;
};

// Texture coordinates of a line: u runs from `uStart` at the start to `uEnd` at the end, v from `vLeft`
// on the left edge to `vRight` on the right.
struct LineTexCoords {
    float uStart = 0, vLeft = 0, uEnd = 1, vRight = 1;
};

// A mesh that never grows past the capacity it was made with: a line that does not fit is left out whole.
class LineMesh {
public:
    LineMesh(uint16_t vertexCapacity, uint32_t indexCapacity);
    const std::vector<LineVertex>& vertices() const { return vertices_; }
    const std::vector<uint16_t>& indices() const { return indices_; }
    uint16_t vertexCapacity() const { return vertexCapacity_; }
    uint32_t indexCapacity() const { return indexCapacity_; }
    void clear();
    // Appends both, or nothing (false) when either does not fit.
    bool reserveRoom(uint32_t vertexCount, uint32_t indexCount) const;
    void appendVertex(const LineVertex& vertex) { vertices_.push_back(vertex); }
    void appendIndex(uint16_t index) { indices_.push_back(index); }

private:
    std::vector<LineVertex> vertices_;
    std::vector<uint16_t> indices_;
    uint16_t vertexCapacity_;
    uint32_t indexCapacity_;
};

// A quad of `width` along from..to (4 vertices, 6 indices). A segment shorter than about 0.003 appends
// nothing; false also when the mesh has no room.
bool addThickLine(LineMesh& mesh, const Vector3& from, const Vector3& to, const Vector3& facing, float width,
                  const LineColor& color, const LineTexCoords& tex = {});
// The same with a cap of half the width at each end that holds the ends of the texture (u from uStart to
// the middle, and from the middle to uEnd); the middle stretches the texture's centre. A segment longer than
// its width gives 8 vertices and 18 indices, a shorter one 6 and 12 (its end cap then reaches past `to`).
bool addThickLineWithCaps(LineMesh& mesh, const Vector3& from, const Vector3& to, const Vector3& facing, float width,
                          const LineColor& color, const LineTexCoords& tex = {});

} // namespace ql
