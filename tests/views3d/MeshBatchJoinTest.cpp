// A vertex list's batches: primitives of one texture and draw state joined into one strip by two repeated
// vertices, a new batch on a change of texture or state or when one was requested, coordinates mapped into
// the batch's texture rectangle, colours packed from bytes, and the 2D path leaving the joins out.
#include <gtest/gtest.h>

#include <cstring>

#include "render/BatchRenderer.h"
#include "core/MappedBuffer.h"
#include "render/device/null/NullContext.h"
#include "views3d/VertexListSet.h"

namespace ql {
namespace {

const std::array<float, 4> kWhite{1, 1, 1, 1};

// A quad of four vertices at x0 .. x0 + 3 in the list's current batch.
void quad(MeshBatchSink& sink, float x0, const std::array<float, 4>& rgba = kWhite) {
    sink.announceQuad();
    for (int i = 0; i < 4; ++i) {
        sink.addVertex(x0 + static_cast<float>(i), static_cast<float>(i % 2), 0, 0, rgba);
    }
}

bool sameVertex(const MeshVertex& a, const MeshVertex& b) { return std::memcmp(&a, &b, sizeof(MeshVertex)) == 0; }

std::shared_ptr<GpuTexture> texture(NullContext& device) {
    TextureDesc desc;
    desc.width = 1;
    desc.height = 1;
    MappedBuffer texel = MappedBuffer::createAnonymous(4);
    return device.createTextureWithData(desc, texel, 4);
}

// Two lists of rows combine row by row: a row's first batch, then its first-list sink, then its second;
// each taken batch moved by the vertices before it, only the ranges kept; the sinks are emptied.
TEST(MeshBatchJoin, RowsOfTwoSinkListsCombineRowByRow) {
    MeshBatchSink a0, a1, b0, b1;
    const auto batches = [](MeshBatchSink& sink, int count, float x) {
        for (int i = 0; i < count; ++i) {
            sink.requestNewBatch();
            sink.beginTextureHolder(nullptr, static_cast<uint32_t>(i), QuadRect{0, 0, 1, 1});
            quad(sink, x + static_cast<float>(10 * i));
        }
    };
    batches(a0, 2, 0);   // 8 vertices, batches 0..4, 4..8
    batches(b0, 3, 100); // 12 vertices
    batches(a1, 1, 200); // 4 vertices
    batches(b1, 2, 300); // 8 vertices
    std::vector<MeshSinkRow> first{{&a0, {{1, 2}}}, {&a1, {{0, 1}}}};
    std::vector<MeshSinkRow> second{{&b0, {{0, 1}, {2, 9}}}, {&b1, {}}};
    CombinedSinkMesh mesh;
    combineSinkRows(first, second, mesh);
    EXPECT_EQ(mesh.vertices.size(), 32u);
    EXPECT_EQ(mesh.rowFirstBatch, (std::vector<size_t>{0, 3}));
    ASSERT_EQ(mesh.batches.size(), 4u);
    const std::pair<uint32_t, uint32_t> spans[] = {{4, 8}, {8, 12}, {16, 20}, {20, 24}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh.batches[i].firstVertex, spans[i].first) << i;
        EXPECT_EQ(mesh.batches[i].endVertex, spans[i].second) << i;
    }
    EXPECT_FLOAT_EQ(mesh.vertices[20].x, 200.0f); // row 1 starts after row 0's 20 vertices
    EXPECT_TRUE(a0.vertices().empty());
    EXPECT_TRUE(b1.vertices().empty());
    EXPECT_TRUE(first[0].ranges.empty());
    EXPECT_TRUE(second[0].ranges.empty());
}

TEST(MeshBatchJoin, PrimitivesOfOneTextureAndStateShareABatchJoinedByARepeatedPair) {
    MeshBatchSink sink;
    ASSERT_TRUE(sink.beginTextureHolder(nullptr, 5, QuadRect{0, 0, 1, 1}));
    quad(sink, 0);
    ASSERT_TRUE(sink.beginTextureHolder(nullptr, 5, QuadRect{0, 0, 1, 1}));
    quad(sink, 10);
    ASSERT_EQ(sink.batches().size(), 1u);
    const MeshBatch& batch = sink.batches()[0];
    EXPECT_EQ(batch.firstVertex, 0u);
    EXPECT_EQ(batch.endVertex, 10u);
    EXPECT_EQ(batch.triangles, 8u);
    const std::vector<MeshVertex>& v = sink.vertices();
    ASSERT_EQ(v.size(), 10u);
    EXPECT_TRUE(sameVertex(v[4], v[3])); // the first quad's last vertex again
    EXPECT_TRUE(sameVertex(v[5], v[6])); // the second quad's first vertex twice
    EXPECT_FLOAT_EQ(v[6].x, 10.0f);

    // A strip announced after them joins the same way: n + 2 vertices after the pair.
    sink.beginTextureHolder(nullptr, 5, QuadRect{0, 0, 1, 1});
    sink.announceStrip(3);
    for (int i = 0; i < 5; ++i) sink.addVertex(20, static_cast<float>(i), 0, 0, kWhite);
    EXPECT_EQ(sink.batches().size(), 1u);
    EXPECT_EQ(sink.batches()[0].endVertex, 17u);
}

TEST(MeshBatchJoin, ANewTextureOrStateOrARequestStartsABatch) {
    auto device = std::make_shared<NullContext>();
    const std::shared_ptr<GpuTexture> other = texture(*device);
    ASSERT_NE(other, nullptr);
    struct Case {
        const char* what;
        std::shared_ptr<GpuTexture> texture;
        uint32_t state;
        bool request;
        uint32_t secondBatchVertices; // the second quad's batch: with the repeated pair, or without it
    };
    const Case cases[] = {
        {"another texture", other, 5, false, 6},
        {"another draw state", nullptr, 6, false, 6},
        {"a requested new batch", nullptr, 5, true, 4},
    };
    for (const Case& c : cases) {
        MeshBatchSink sink;
        sink.beginTextureHolder(nullptr, 5, QuadRect{});
        quad(sink, 0);
        if (c.request) sink.requestNewBatch();
        sink.beginTextureHolder(c.texture, c.state, QuadRect{});
        quad(sink, 10);
        ASSERT_EQ(sink.batches().size(), 2u) << c.what;
        const MeshBatch& second = sink.batches()[1];
        EXPECT_EQ(second.firstVertex, 4u) << c.what;
        EXPECT_EQ(second.endVertex - second.firstVertex, c.secondBatchVertices) << c.what;
        EXPECT_EQ(second.texture, c.texture) << c.what;
        if (c.secondBatchVertices == 6) {
            EXPECT_TRUE(sameVertex(sink.vertices()[4], sink.vertices()[3])) << c.what;
            EXPECT_FLOAT_EQ(sink.vertices()[5].x, 10.0f) << c.what;
        }
        // The request is spent: the next quad of the same texture and state joins the second batch.
        sink.beginTextureHolder(c.texture, c.state, QuadRect{});
        quad(sink, 20);
        EXPECT_EQ(sink.batches().size(), 2u) << c.what;
    }
}

TEST(MeshBatchJoin, AClearedListStartsAtVertexZeroWithoutAPair) {
    MeshBatchSink sink;
    sink.beginTextureHolder(nullptr, 5, QuadRect{});
    quad(sink, 0);
    sink.clear();
    EXPECT_TRUE(sink.batches().empty());
    sink.beginTextureHolder(nullptr, 5, QuadRect{});
    quad(sink, 0);
    ASSERT_EQ(sink.batches().size(), 1u);
    EXPECT_EQ(sink.batches()[0].firstVertex, 0u);
    EXPECT_EQ(sink.vertices().size(), 4u);
}

// Coordinates land inside the batch's rectangle: (0.25, 0.2) .. (0.75, 0.6) of the texture; the 16-bit
// halves of a packed pair are unsigned (0xC000 is three quarters, not negative).
TEST(MeshBatchJoin, CoordinatesAreMappedIntoTheBatchRectangle) {
    auto device = std::make_shared<NullContext>();
    const std::shared_ptr<GpuTexture> atlas = texture(*device);
    MeshBatchSink sink;
    EXPECT_FALSE(sink.beginTexture(nullptr, 1));
    EXPECT_TRUE(sink.batches().empty());
    ASSERT_TRUE(sink.beginTexture(atlas, 1));
    sink.addVertex3D({1, 2, 3}, 0xC000u << 16, 0x11223344u, 0x55667788u);
    sink.beginBatch(atlas, 2, 0.25f, 0.2f, 0.75f, 0.6f);
    const uint8_t rgba[4] = {10, 20, 30, 40};
    const uint8_t second[4] = {1, 2, 3, 4};
    sink.addVertexBytes(0, 0, rgba, second, 0, 0);
    sink.addVertexBytes(65535, 65535, rgba, second, 0, 0);
    sink.addVertex(0, 0, 0.5f, 0.5f, kWhite);
    ASSERT_EQ(sink.batches().size(), 2u);
    const MeshBatch& mapped = sink.batches()[1];
    EXPECT_FLOAT_EQ(mapped.uMin, 0.25f);
    EXPECT_FLOAT_EQ(mapped.vMax, 0.6f);
    const std::vector<MeshVertex>& v = sink.vertices();
    ASSERT_EQ(v.size(), 4u);
    struct Case {
        size_t vertex;
        uint16_t u, v;
    };
    const Case cases[] = {{0, 0, 0xC000}, {1, 16384, 13107}, {2, 49151, 39321}, {3, 32768, 26214}};
    for (const Case& c : cases) {
        EXPECT_EQ(v[c.vertex].u, c.u) << c.vertex;
        EXPECT_EQ(v[c.vertex].v, c.v) << c.vertex;
    }
    // The packed colours come apart into bytes R, G, B, A; a 3-D vertex keeps its position as given.
    EXPECT_EQ(v[0].rgba[0], 0x44);
    EXPECT_EQ(v[0].rgba[3], 0x11);
    EXPECT_EQ(v[0].second[0], 0x88);
    EXPECT_FLOAT_EQ(v[0].z, 3.0f);
    EXPECT_EQ(v[1].rgba[2], 30);
    EXPECT_EQ(v[1].second[3], 4);
}

// The matrix places the vertices of addVertex and addVertexBytes, not those of addVertex3D.
TEST(MeshBatchJoin, OnlyPixelVerticesGoThroughTheMatrix) {
    MeshBatchSink sink;
    sink.matrix = Matrix4::fromTranslation(100.0f, 0.0f, 7.0f);
    const uint8_t white[4] = {255, 255, 255, 255};
    sink.beginTextureHolder(nullptr, 0, QuadRect{});
    sink.addVertex(1, 2, 0, 0, kWhite);
    sink.addVertexBytes(0, 0, white, white, 1, 2);
    sink.addVertex3D({1, 2, 0}, 0, 0, 0);
    ASSERT_EQ(sink.vertices().size(), 3u);
    EXPECT_FLOAT_EQ(sink.vertices()[0].x, 101.0f);
    EXPECT_FLOAT_EQ(sink.vertices()[1].z, 7.0f);
    EXPECT_FLOAT_EQ(sink.vertices()[2].x, 1.0f);
    EXPECT_FLOAT_EQ(sink.vertices()[2].z, 0.0f);
}

// Through the 2D path a joined batch of a red and a blue quad is four triangles (the joins' zero-area
// ones left out), each quad in its own colour.
TEST(MeshBatchJoin, TheTwoDimensionalPathLeavesTheJoinsOutAndKeepsEachColour) {
    VertexListSet set(1, nullptr);
    MeshBatchSink& list = *set.list(0);
    list.beginTextureHolder(nullptr, 0, QuadRect{});
    quad(list, 0, {1, 0, 0, 1});
    list.beginTextureHolder(nullptr, 0, QuadRect{});
    quad(list, 10, {0, 0, 1, 1});
    ASSERT_EQ(list.batches().size(), 1u);
    BatchRenderer renderer(nullptr);
    MeshBatchSink seen;
    renderer.setVertexSink(&seen);
    EXPECT_EQ(set.drawLayer(0, renderer), 4u);
    renderer.setVertexSink(nullptr);
    size_t red = 0, blue = 0;
    for (const MeshVertex& v : seen.vertices()) {
        const bool isRed = v.rgba[0] == 255 && v.rgba[2] == 0;
        const bool isBlue = v.rgba[2] == 255 && v.rgba[0] == 0;
        EXPECT_TRUE(v.x < 5.0f ? isRed : isBlue) << v.x;
        red += isRed;
        blue += isBlue;
    }
    EXPECT_GE(red, 6u);  // two triangles of the first quad
    EXPECT_GE(blue, 6u); // two of the second
}

} // namespace
} // namespace ql
