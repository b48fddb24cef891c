// The vertex lists of the 3-D views: a set's empty lists and sort bits, the effect parameters of the
// viewport's and the battle's sets, the battle's own renderer, lists keeping what the batch renderer hands.
#include <gtest/gtest.h>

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
    sink.announceStrip(0); // no triangles: no strip
    ASSERT_EQ(sink.strips().size(), 2u);
    EXPECT_EQ(sink.strips()[0].triangles, 2u);
    EXPECT_EQ(sink.strips()[0].state, 5u);
    EXPECT_EQ(sink.strips()[1].firstVertex, 4u);
    EXPECT_EQ(sink.strips()[1].triangles, 3u);
    EXPECT_EQ(sink.vertices().size(), 9u);
    sink.clear();
    EXPECT_TRUE(sink.vertices().empty());
    EXPECT_TRUE(sink.strips().empty());
}

} // namespace
} // namespace ql
