// Graph assets: lazy graphs, library lists per kind, ownership of copies and loading documents.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "core/Log.h"
#include "graph/FilterNodes.h"
#include "graph/GpuNodeGraph.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/ShaderLibrary.h"
#include "graph/GraphAsset.h"
#include "graph/NodeGraph.h"
#include "graph/RenderPassNode.h"
#include "graph/UvTextureNode.h"
#include "graph/ValueNodes.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"
#include "json/JsonNode.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

TEST(GraphAsset, AcceptMakesTheGraphAndInitializeStartsOver) {
    auto asset = std::make_shared<PlainGraphAsset>();
    EXPECT_FALSE(asset->graph());
    EXPECT_TRUE(asset->references().empty());
    EXPECT_TRUE(asset->propagateContext(nullptr)); // nothing to tell: still true
    JsonObject root;
    {
        JsonRecordWriter writer(&root);
        asset->accept(writer);
    }
    ASSERT_TRUE(asset->graph());
    auto node = asset->graph()->createNode(FloatConstantNode::kTypeName);
    ASSERT_TRUE(node);
    asset->graph()->addNode(node);
    auto before = asset->graph();
    asset->initialize();
    EXPECT_NE(asset->graph(), before);
    EXPECT_TRUE(asset->graph()->nodes().empty());
    EXPECT_EQ(asset->graph()->owner().lock(), std::static_pointer_cast<void>(asset));
}

TEST(GraphAsset, ACloneCarriesNodeTypesAndLinksOnly) {
    auto asset = std::make_shared<PlainGraphAsset>();
    asset->initialize();
    NodeGraph& graph = *asset->graph();
    auto constant = std::static_pointer_cast<FloatConstantNode>(graph.createNode(FloatConstantNode::kTypeName));
    auto math = std::static_pointer_cast<MathOpNode>(graph.createNode(MathOpNode::kTypeName));
    graph.addNode(constant);
    graph.addNode(math);
    constant->value = 4.0f;
    math->b = 9.0f;
    graph.setScalar(1.5);
    ASSERT_TRUE(graph.link(*constant->findOutput("value"), *math->findInput("a")));

    const std::shared_ptr<NodeGraph> clone = asset->cloneGraph();
    ASSERT_TRUE(clone);
    ASSERT_EQ(clone->nodes().size(), 2u);
    auto freshConstant = std::dynamic_pointer_cast<FloatConstantNode>(clone->nodes()[0]);
    auto freshMath = std::dynamic_pointer_cast<MathOpNode>(clone->nodes()[1]);
    ASSERT_TRUE(freshConstant);
    ASSERT_TRUE(freshMath);
    // Fresh nodes in their classes' default state, ids handed out by the new graph in the same order.
    EXPECT_EQ(freshConstant->value, FloatConstantNode().value);
    EXPECT_EQ(freshMath->b, MathOpNode().b);
    EXPECT_EQ(freshMath->idBase(), math->idBase());
    EXPECT_EQ(freshMath->graph(), clone.get());
    EXPECT_EQ(clone->collectLinks(), graph.collectLinks());
    EXPECT_EQ(clone->scalar(), 0.0);
    EXPECT_EQ(clone->libraries(), graph.libraries());
    EXPECT_FALSE(std::make_shared<PlainGraphAsset>()->cloneGraph()); // no graph, no clone
}

TEST(GraphAsset, KindsShareTheirLibraryLists) {
    auto a = std::make_shared<PlainGraphAsset>();
    auto b = std::make_shared<PlainGraphAsset>();
    a->initialize();
    b->initialize();
    ASSERT_EQ(a->graph()->libraries().size(), 1u);
    EXPECT_EQ(a->graph()->libraries()[0], b->graph()->libraries()[0]);
    auto gpu = std::make_shared<GpuGraphAsset>();
    gpu->initialize();
    ASSERT_EQ(gpu->graph()->libraries().size(), 2u);
    EXPECT_NE(gpu->graph()->libraries()[0], a->graph()->libraries()[0]); // its own standard library
    EXPECT_TRUE(gpu->graph()->createNode(UvTextureNode::kTypeName));
    EXPECT_FALSE(a->graph()->createNode(UvTextureNode::kTypeName)); // plain graphs know value nodes only
    // A copy keeps the owner and the libraries.
    auto copy = gpu->cloneGraph();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->owner().lock(), std::static_pointer_cast<void>(gpu));
    EXPECT_EQ(copy->libraries(), gpu->graph()->libraries());
    EXPECT_TRUE(std::dynamic_pointer_cast<GpuNodeGraph>(copy)); // a GPU graph's copy is a GPU graph
    EXPECT_TRUE(createGraphAsset("GpuGraphAsset"));
    EXPECT_FALSE(createGraphAsset("GraphAsset"));
}

TEST(GraphAsset, AGpuGraphRunsEachPassInACommandBufferOfItsOwn) {
    auto device = std::static_pointer_cast<NullContext>(createNullContext());
    auto asset = std::make_shared<GpuGraphAsset>();
    asset->initialize();
    auto graph = std::dynamic_pointer_cast<GpuNodeGraph>(asset->graph());
    ASSERT_TRUE(graph);
    auto uv = graph->createNode(UvTextureNode::kTypeName);
    auto copy = graph->createNode(PlainFilterNode::kTypeName);
    graph->addNode(uv);
    graph->addNode(copy);
    ASSERT_TRUE(graph->link(*uv->findOutput("texture"), *copy->findInput("input")));
    EXPECT_FALSE(graph->evaluate()); // no device yet: the image node is not ready
    GraphRenderContext given{device, nullptr};
    asset->propagateContext(&given);
    const uint64_t commits = device->record().commits.load();
    EXPECT_TRUE(graph->evaluate());
    EXPECT_EQ(device->record().commits.load() - commits, 1u);
    EXPECT_FALSE(graph->context().commandBuffer); // released after the pass
    EXPECT_EQ(std::static_pointer_cast<RenderPassNode>(copy)->frames(), 1);
    // The pass made the context's batch (1024-byte uniform blocks) and popped it with the command buffer; the
    // context keeps the device's program builder, and the next pass reuses both.
    const std::shared_ptr<UploadBufferPool> batch = graph->context().batch;
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->blockSize(), 1024u);
    EXPECT_EQ(batch->usage(), 4u);
    EXPECT_EQ(batch->pushedCommandBuffers(), 0u);
    EXPECT_GE(batch->blockCount(), 1u); // the nodes' constants went into its ranges
    EXPECT_EQ(graph->context().programBuilder, device->shaderLibrary());
    graph->evaluate();
    EXPECT_EQ(graph->context().batch, batch);
    // A copy has a context of its own that shares the source context's objects.
    const GpuNodeGraph twin(*graph);
    EXPECT_NE(&twin.context(), &graph->context());
    EXPECT_EQ(twin.context().batch, batch);
    EXPECT_EQ(twin.context().device, graph->context().device);
    EXPECT_EQ(twin.context().programBuilder, graph->context().programBuilder);
    asset->propagateContext(nullptr);
}

TEST(GraphAsset, LoadsTheShippedGraphAndRefusesBadFiles) {
    const char* root = std::getenv("QL_SOURCE_DIR");
    const std::string dir = std::string(root != nullptr ? root : ".") + "/content/graphs/";
    const int errors = getErrorCount();
    auto asset = loadGraphAssetFile(dir + "uv_blur.graph");
    ASSERT_TRUE(asset);
    EXPECT_EQ(getErrorCount(), errors);
    EXPECT_GE(asset->graph()->nodes().size(), 3u);
    EXPECT_GE(asset->graph()->evaluationOrder().size(), 3u);

    const std::string bad = ::testing::TempDir() + "graph_not_json.json";
    std::ofstream(bad) << "{ nodes: [";
    EXPECT_FALSE(loadGraphAssetFile(bad));
    EXPECT_FALSE(loadGraphAssetFile(::testing::TempDir() + "no_such_graph.json"));
    EXPECT_EQ(getErrorCount(), errors + 2);
    std::remove(bad.c_str());
}

} // namespace
} // namespace ql
