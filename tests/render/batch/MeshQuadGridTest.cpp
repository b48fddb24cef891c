#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GlTestSupport.h"
#include "render/device/MeshQuadGrid.h"
#include "render/device/GpuResource.h"

namespace ql {
namespace {

template <typename T>
std::vector<T> quadGridTestRead(GpuBuffer& buffer) {
    std::vector<T> out(static_cast<size_t>(buffer.length() / sizeof(T)));
    const uint8_t* bytes = buffer.map(0, 0, 1);
    if (bytes != nullptr) std::memcpy(out.data(), bytes, out.size() * sizeof(T));
    buffer.unmap();
    return out;
}

// A 2 x 2 grid over the unit square: nine vertices numbered row by row, the vertex of row 1 and column 2 at
// (1, 0.5) with UV (1, 0.5), indices 0, 1, 3, 3, 1, 4 first; a copy has UV bytes of its own; the
// full-screen quad is made once per device.
TEST(MeshQuadGrid, GridCopyAndFullScreenQuad) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    const QuadGridMesh grid = makeQuadGridMesh(device, 2, {0, 0, 1, 1});
    ASSERT_TRUE(grid.positions && grid.uvs && grid.indices);
    EXPECT_EQ(grid.vertexCount(), 9u);
    const auto positions = quadGridTestRead<float>(*grid.positions);
    const auto uvs = quadGridTestRead<float>(*grid.uvs);
    const auto indices = quadGridTestRead<uint16_t>(*grid.indices);
    ASSERT_EQ(positions.size(), 18u);
    ASSERT_EQ(indices.size(), 24u);
    const size_t v = 1 * 3 + 2;
    EXPECT_FLOAT_EQ(positions[2 * v], 1.0f);
    EXPECT_FLOAT_EQ(positions[2 * v + 1], 0.5f);
    EXPECT_FLOAT_EQ(uvs[2 * v], 1.0f);
    EXPECT_FLOAT_EQ(uvs[2 * v + 1], 0.5f);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6), (std::vector<uint16_t>{0, 1, 3, 3, 1, 4}));
    EXPECT_EQ(indices.back(), 8);
    QuadGridMesh copy;
    copy.assign(grid);
    EXPECT_EQ(copy.n, 2);
    EXPECT_EQ(copy.positions, grid.positions);
    ASSERT_EQ(copy.uvCopy.length(), grid.uvCopy.length());
    EXPECT_NE(copy.uvCopy.data(), grid.uvCopy.data());
    EXPECT_EQ(std::memcmp(copy.uvCopy.data(), grid.uvCopy.data(), static_cast<size_t>(grid.uvCopy.length())), 0);
    copy.assign(QuadGridMesh{});
    EXPECT_EQ(copy.uvCopy.data(), nullptr);
    const QuadGridMesh& quad = fullScreenQuadMesh(device);
    const auto first = quad.positions;
    EXPECT_EQ(quad.vertexCount(), 4u);
    EXPECT_EQ(quad.indexCount(), 6u);
    EXPECT_EQ(fullScreenQuadMesh(device).positions, first); // not made again
    EXPECT_FLOAT_EQ(quadGridTestRead<float>(*first)[0], -1.0f);
    device->shutdown();
}

// Two streams, 12-byte positions and 8-byte UVs, at stride 20: vertex 1's UV lands at bytes 32 to 39 and the
// layout's offsets follow the element sizes; no streams give an empty buffer; a stream too short for its
// elements is left out.
TEST(MeshQuadGrid, InterleavedStreams) {
    const float positions[6] = {1, 2, 3, 4, 5, 6};
    const float uvs[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::vector<MappedBuffer> streams;
    for (auto [data, bytes] : {std::pair{static_cast<const void*>(positions), sizeof positions},
                               std::pair{static_cast<const void*>(uvs), sizeof uvs}}) {
        MappedBuffer stream = MappedBuffer::createAnonymous(bytes);
        std::memcpy(stream.data(), data, bytes);
        streams.push_back(stream);
    }
    VertexLayout layout;
    layout.add(VertexSemantic::kPosition, 30, 0, 0);
    layout.add(VertexSemantic::kUv0, 29, 0, 0);
    layout.bufferIndex = 3;
    const MappedBuffer out = interleaveVertexStreams(layout, 20, 2, streams);
    ASSERT_EQ(out.length(), 40u);
    float uv1[2];
    std::memcpy(uv1, out.data() + 32, sizeof uv1);
    EXPECT_FLOAT_EQ(uv1[0], 0.75f);
    EXPECT_FLOAT_EQ(uv1[1], 1.0f);
    float p1[3];
    std::memcpy(p1, out.data() + 20, sizeof p1);
    EXPECT_FLOAT_EQ(p1[2], 6.0f);
    EXPECT_EQ(layout.attributes[1].offset, 12u);
    EXPECT_EQ(layout.stride, 20u);
    EXPECT_EQ(layout.bufferIndex, 0u);
    EXPECT_EQ(interleaveVertexStreams(layout, 20, 2, {}).length(), 0u);
    std::vector<MappedBuffer> shortStreams{streams[0], MappedBuffer::createAnonymous(4)};
    const MappedBuffer partial = interleaveVertexStreams(layout, 20, 2, shortStreams);
    ASSERT_EQ(partial.length(), 40u);
    float untouched[2];
    std::memcpy(untouched, partial.data() + 32, sizeof untouched);
    EXPECT_FLOAT_EQ(untouched[0], 0.0f);
}

} // namespace
} // namespace ql
