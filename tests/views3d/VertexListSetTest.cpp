// The vertex lists of the 3-D views: a set's empty lists and sort bits, the effect parameters of the
// viewport's and the battle's sets, the battle's own renderer, lists keeping what the batch renderer hands.
#include <gtest/gtest.h>

#include "render/device/CommandBuffer.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/null/NullContext.h"
#include "views3d/VertexListSet.h"

namespace ql {
namespace {

TEST(VertexListSet, SevenEmptyListsAndOnlyTheBitsTheCallerSets) {
    VertexListSet set(7, nullptr);
    ASSERT_EQ(set.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        ASSERT_NE(set.list(i), nullptr);
        EXPECT_TRUE(set.list(i)->vertices().empty());
        EXPECT_TRUE(set.spans(i).empty());
        EXPECT_FALSE(set.sortedSpans(i)) << i;
    }
    EXPECT_EQ(set.ownRenderer(), nullptr);
    EXPECT_EQ(set.vertexPool(), nullptr);
    // Indices past the end name nothing and change nothing.
    EXPECT_EQ(set.list(7), nullptr);
    EXPECT_TRUE(set.spans(99).empty());
    set.setSortedSpans(40, true);
    EXPECT_FALSE(set.sortedSpans(40));
    // A count past the most a set holds is cut to it.
    VertexListSet big(1000, nullptr);
    EXPECT_EQ(big.size(), VertexListSet::kMaxLists);
}

TEST(VertexListSet, ViewportAndBattleParametersFollowTheMirroring) {
    struct Case {
        const char* name;
        bool battle;
        bool mirrored;
        float axisAx, axisBy, angle2;
    };
    const Case cases[] = {{"viewport", false, false, 6.25f, -6.25f, 180.0f},
                          {"viewport while mirrored", false, true, 6.25f, -6.25f, 180.0f},
                          {"battle", true, false, 6.25f, -6.25f, 180.0f},
                          {"mirrored battle", true, true, -6.25f, 6.25f, 0.0f}};
    for (const Case& c : cases) {
        battleMirrored = c.mirrored;
        auto set = c.battle ? VertexListSet::createBattleSet(nullptr) : VertexListSet::createViewportSet(nullptr);
        battleMirrored = false;
        EXPECT_FLOAT_EQ(set->params.axisA.x, c.axisAx) << c.name;
        EXPECT_FLOAT_EQ(set->params.axisB.y, c.axisBy) << c.name;
        EXPECT_FLOAT_EQ(set->params.angle1, 180.0f) << c.name;
        EXPECT_FLOAT_EQ(set->params.angle2, c.angle2) << c.name;
        EXPECT_FLOAT_EQ(set->params.scalePair[0], 300.0f) << c.name;
        EXPECT_FLOAT_EQ(set->params.scalePair[1], -300.0f) << c.name;
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(set->sortedSpans(i), i == 4 || i == 6) << c.name << " list " << i;
        }
    }
}

// The camera's matrices and its facing basis: the view's right axis x 6.25 and its up axis x -6.25, each
// normalised first (a view that scales keeps the length), a degenerate row staying zero.
TEST(VertexListSet, TheCameraCopyRefreshesTheCameraFacingBasis) {
    struct Case {
        const char* name;
        Matrix4 view;
        Vector3 right, down;
    };
    const Matrix4 turned = Matrix4::fromRows(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); // a quarter turn about z
    const Matrix4 scaled = Matrix4::fromRows(2, 0, 0, 5, 0, 4, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1);
    const Matrix4 flat = Matrix4::fromRows(0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const Case cases[] = {{"identity", Matrix4{}, {6.25f, 0, 0}, {0, -6.25f, 0}},
                          {"turned", turned, {0, 6.25f, 0}, {6.25f, 0, 0}},
                          {"scaled and moved", scaled, {6.25f, 0, 0}, {0, -6.25f, 0}},
                          {"no right axis", flat, {0, 0, 0}, {0, -6.25f, 0}}};
    const Matrix4 projection = Matrix4::perspective(60, 1.5f, 1, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = VertexListSet::createBattleSet(nullptr);
        set->copyCamera(c.view, projection);
        EXPECT_NEAR(set->params.frameAxisA.x, c.right.x, 1e-5f);
        EXPECT_NEAR(set->params.frameAxisA.y, c.right.y, 1e-5f);
        EXPECT_NEAR(set->params.frameAxisA.z, c.right.z, 1e-5f);
        EXPECT_NEAR(set->params.frameAxisB.x, c.down.x, 1e-5f);
        EXPECT_NEAR(set->params.frameAxisB.y, c.down.y, 1e-5f);
        EXPECT_NEAR(set->params.frameAxisB.z, c.down.z, 1e-5f);
        const Matrix4 viewProjection = projection * c.view;
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(set->matrices[1].m[i], c.view.m[i]);
            EXPECT_FLOAT_EQ(set->matrices[2].m[i], viewProjection.m[i]);
        }
        // The fixed basis stays as the side set it.
        EXPECT_FLOAT_EQ(set->params.axisA.x, 6.25f);
    }
}

TEST(VertexListSet, ThePoolsAndTheBattlesOwnRendererComeFromTheDevice) {
    auto device = std::make_shared<NullContext>();
    auto viewport = VertexListSet::createViewportSet(device);
    ASSERT_NE(viewport->vertexPool(), nullptr);
    EXPECT_EQ(viewport->vertexPool()->blockSize(), 65535u * 24u);
    EXPECT_EQ(viewport->constantPool()->blockSize(), 4096u);
    EXPECT_EQ(viewport->layout().stride, 24u);
    EXPECT_EQ(viewport->ownRenderer(), nullptr);
    auto battle = VertexListSet::createBattleSet(device);
    EXPECT_NE(battle->ownRenderer(), nullptr);
}

// A quad and a strip of the same draw state are one batch: the strip joined to the quad by two repeated
// vertices (4 + 2 + 5).
TEST(MeshBatchSink, KeepsStripsOverTheirVerticesUntilCleared) {
    MeshBatchSink sink;
    const std::array<float, 4> white{1, 1, 1, 1};
    ASSERT_TRUE(sink.beginTextureHolder(nullptr, 5, QuadRect{0, 0, 10, 10}));
    sink.announceQuad();
    for (int i = 0; i < 4; ++i) {
        sink.addVertex(static_cast<float>(i), 0, 0, 0, white);
    }
    sink.announceStrip(3);
    for (int i = 0; i < 5; ++i) {
        sink.addVertex(0, static_cast<float>(i), 0, 0, white);
    }
    sink.announceStrip(0); // no triangles: nothing more expected
    ASSERT_EQ(sink.strips().size(), 1u);
    EXPECT_EQ(sink.strips()[0].firstVertex, 0u);
    EXPECT_EQ(sink.strips()[0].endVertex, 11u);
    EXPECT_EQ(sink.strips()[0].triangles, 9u);
    EXPECT_EQ(sink.strips()[0].state, 5u);
    EXPECT_EQ(sink.vertices().size(), 11u);
    EXPECT_FLOAT_EQ(sink.vertices()[4].x, 3.0f); // the quad's last vertex again
    EXPECT_FLOAT_EQ(sink.vertices()[5].y, 0.0f); // the strip's first vertex twice
    EXPECT_FLOAT_EQ(sink.vertices()[7].y, 1.0f);
    sink.clear();
    EXPECT_TRUE(sink.vertices().empty());
    EXPECT_TRUE(sink.strips().empty());
}

} // namespace
} // namespace ql

namespace ql {
namespace {

std::vector<MeshVertex> rampVertices(size_t count) {
    std::vector<MeshVertex> vertices(count);
    for (size_t i = 0; i < count; ++i) {
        vertices[i] = MeshVertex{static_cast<float>(i), 0.0f, 0.0f, 0, 0, {255, 255, 255, 255}, {0, 0, 0, 0}};
    }
    return vertices;
}

TEST(MeshBatchChunks, LongStripsGoInChunksThatRepeatTheJoinUnlessItIsDegenerate) {
    std::vector<MeshVertex> plain = rampVertices(70000);
    using Chunks = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(meshBatchChunks(plain, 0, 70000), (Chunks{{0, 65535}, {65533, 4467}}));
    // Vertices 65,534 and 65,535 equal: the next chunk starts where the first ended.
    std::vector<MeshVertex> joined = plain;
    joined[65535] = joined[65534];
    EXPECT_EQ(meshBatchChunks(joined, 0, 70000), (Chunks{{0, 65535}, {65535, 4465}}));
    EXPECT_EQ(meshBatchChunks(plain, 10, 14), (Chunks{{10, 4}}));
    // Empty, reversed and past-the-end ranges.
    EXPECT_TRUE(meshBatchChunks(plain, 5, 5).empty());
    EXPECT_TRUE(meshBatchChunks(plain, 9, 3).empty());
    EXPECT_EQ(meshBatchChunks(plain, 69998, 80000), (Chunks{{69998, 2}}));
}

TEST(MeshLayerOrder, ItemsInterleaveWithSegmentsByKeyAndEqualKeysFollowTheSegment) {
    std::vector<MeshSegment> segments{{9, 1, 2}, {4, 0, 1}};
    const std::vector<std::pair<bool, size_t>> order = meshLayerOrder({1, 5, 9}, segments);
    const std::vector<std::pair<bool, size_t>> expected{{false, 0}, {true, 0}, {false, 1}, {true, 1}, {false, 2}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(segments.front().key, 4);
    std::vector<MeshSegment> none;
    EXPECT_EQ(meshLayerOrder({3}, none), (std::vector<std::pair<bool, size_t>>{{false, 0}}));
}

class VertexListDraw : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = std::make_shared<NullContext>();
        set_ = VertexListSet::createViewportSet(device_);
        auto target = device_->createRenderTarget(64, 64, PixelFormat::kRgba8, PixelFormat::kNone, 1, 0, 1);
        RenderPassDesc passDesc;
        commands_ = device_->mainCommandQueue()->commandBuffer();
        encoder_ = commands_->renderEncoder(device_->createPassDescription(passDesc), target);
        RenderPipelineDesc desc;
        pipeline_ = device_->createRenderPipeline(desc);
    }
    void TearDown() override {
        encoder_->endEncoding();
        commands_->commit();
    }
    // A strip of n triangles in list i, a batch of its own.
    void addStrip(size_t i, int n) {
        MeshBatchSink* sink = set_->list(i);
        sink->requestNewBatch();
        sink->beginTextureHolder(nullptr, 0, QuadRect{0, 0, 1, 1});
        sink->announceStrip(n);
        for (int v = 0; v < n + 2; ++v) {
            sink->addVertex(static_cast<float>(v), static_cast<float>(v % 2), 0, 0, {1, 1, 1, 1});
        }
    }
    std::shared_ptr<NullContext> device_;
    std::unique_ptr<VertexListSet> set_;
    std::shared_ptr<CommandBuffer> commands_;
    std::shared_ptr<ql3dRenderEncoder> encoder_;
    std::shared_ptr<RenderPipelineState> pipeline_;
};

TEST_F(VertexListDraw, StripsDrawInChunksAndTheListEmptiesUnlessKept) {
    ASSERT_NE(encoder_, nullptr);
    addStrip(0, 69998); // 70,000 vertices: two chunks
    addStrip(0, 2);
    EXPECT_EQ(set_->drawList(*encoder_, 0, pipeline_, true), 3u);
    EXPECT_EQ(set_->list(0)->strips().size(), 2u);
    EXPECT_EQ(set_->drawList(*encoder_, 0, pipeline_, false), 3u);
    EXPECT_TRUE(set_->list(0)->vertices().empty());
    // Nothing to draw, no pipeline, a list that does not exist.
    EXPECT_EQ(set_->drawList(*encoder_, 0, pipeline_, false), 0u);
    addStrip(1, 2);
    EXPECT_EQ(set_->drawList(*encoder_, 1, nullptr, true), 0u);
    EXPECT_EQ(set_->drawList(*encoder_, 42, pipeline_, false), 0u);
}

TEST_F(VertexListDraw, SortedListsDrawTheirSpansOnlyAndSpansPastTheStripsAreCut) {
    ASSERT_TRUE(set_->sortedSpans(4));
    addStrip(4, 2);
    addStrip(4, 2);
    addStrip(4, 2);
    set_->addSpan(4, {7, 2, 3});
    set_->addSpan(4, {3, 0, 1});
    set_->addSpan(4, {9, 1, 500}); // only strips 1 and 2 exist past its start
    set_->addSpan(4, {1, -5, 0});  // nothing
    EXPECT_EQ(set_->drawList(*encoder_, 4, pipeline_, true), 4u);
    EXPECT_EQ(set_->spans(4).front().key, 1);
    EXPECT_EQ(set_->drawList(*encoder_, 4, pipeline_, false), 4u);
    EXPECT_TRUE(set_->spans(4).empty());
}

} // namespace
} // namespace ql
