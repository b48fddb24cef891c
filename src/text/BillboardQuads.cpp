/*
 * Turns a centre and a side length into four corners and two triangles, dropping entries one by
 * one once a list is full.
 */
#include "text/BillboardQuads.h"

namespace ql {

void emitBillboardQuad(BillboardBuilder& builder, float x, float y, float z, float size,
                       const std::array<std::array<float, 2>, 4>& uv) {
    // Taken before the corners go in: with 8 vertices present the indices are 8, 9, 10, 8, 10, 11.
    const auto base = static_cast<uint16_t>(builder.vertices.size());
    for (const int offset : {0, 1, 2, 0, 2, 3}) {
        if (builder.indices.size() < builder.indexCapacity) {
            builder.indices.push_back(static_cast<uint16_t>(base + offset));
        }
    }
    const float s = size * 0.5f;
    const std::array<std::array<float, 2>, 4> corners{{{x - s, y - s}, {x - s, y + s}, {x + s, y + s}, {x + s, y - s}}};
    for (size_t i = 0; i < 4; ++i) {
        if (builder.vertices.size() < builder.vertexCapacity) {
            builder.vertices.push_back({corners[i][0], corners[i][1], z, uv[i][0], uv[i][1]});
        }
    }
}

} // namespace ql
