#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A builder of camera-facing quads with fixed room: vertices (position and texture pair) and 16-bit
// triangle indices, each list taking entries only while its capacity allows.

namespace ql {

struct BillboardVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float u = 0.0f, v = 0.0f;
};

struct BillboardBuilder {
    BillboardBuilder(size_t vertexRoom, size_t indexRoom) : vertexCapacity(vertexRoom), indexCapacity(indexRoom) {
        vertices.reserve(vertexRoom);
        indices.reserve(indexRoom);
    }
    size_t vertexCapacity;
    size_t indexCapacity;
    std::vector<BillboardVertex> vertices;
    std::vector<uint16_t> indices;
};

// Appends one quad centred on (x, y, z) of side `size`: the indices base, base+1, base+2, base, base+2,
// base+3 (base = the vertex count before the call), each while the index room allows, then the corners
// (x - s, y - s), (x - s, y + s), (x + s, y + s), (x + s, y - s) at z (s = size / 2), each with its texture
// pair, while the vertex room allows.
void emitBillboardQuad(BillboardBuilder& builder, float x, float y, float z, float size,
                       const std::array<std::array<float, 2>, 4>& uv);

} // namespace ql
