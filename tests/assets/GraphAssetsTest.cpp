#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "assets/AssetKinds.h"
#include "assets/GraphAssetNodes.h"
#include "assets/GraphAssets.h"
#include "assets/PropertySetAsset.h"
#include "core/Log.h"
#include "graph/RenderPassNode.h"
#include "graph/ValueNodes.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"
#include "render/device/GpuResource.h"
#include "graph/GraphAsset.h"
#include "graph/NodeGraph.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/JsonRecordReader.h"

namespace ql {
namespace {

std::string shippedGraph(const char* name) {
    const char* root = std::getenv("QL_SOURCE_DIR");
    std::ifstream file(std::string(root != nullptr ? root : ".") + "/content/graphs/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The graph kinds make graph objects of the graph library, read the shipped documents and are found by name.
TEST(GraphAssetsTest, KindsReadGraphDocumentsAndAreFoundByName) {
    registerBuiltInAssetKinds();
    AssetTypeRegistry& registry = AssetTypeRegistry::instance();
    EXPECT_TRUE(assetkinds::gpuGraphAsset().isKindOf(assetkinds::graphAsset()));
    EXPECT_EQ(&registry.findTypeByName("GpuGraphAsset"), &assetkinds::gpuGraphAsset());
    EXPECT_EQ(registry.createObject(assetkinds::graphAsset()), nullptr) << "the base kind has no factory";
    auto plain = std::static_pointer_cast<GraphAssetObject>(registry.createObject(assetkinds::plainGraphAsset()));
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->graph()->kindName(), "PlainGraphAsset");
    ASSERT_NE(registry.importerForExtension(".graph"), nullptr);

    auto object = std::static_pointer_cast<GraphAssetObject>(registry.createObject(assetkinds::gpuGraphAsset()));
    ASSERT_NE(object, nullptr);
    const std::string text = shippedGraph("pulse.graph");
    ASSERT_FALSE(text.empty()) << "run with QL_SOURCE_DIR set to the source folder";
    std::unique_ptr<JsonNode> document(parseJson(String(text.c_str())));
    ASSERT_NE(document, nullptr);
    JsonRecordReader reader(document.get());
    object->visitFields(reader);
    EXPECT_FALSE(reader.hasFailed());
    ASSERT_NE(object->graph()->graph(), nullptr);
    EXPECT_EQ(object->graph()->graph()->nodes().size(), 5u);
    EXPECT_NE(object->graph()->graph()->outputNode(), nullptr);

    AssetDatabase db;
    auto node = db.root()->createPath("graphs/pulse");
    node->setMeta(newAssetMeta(assetkinds::gpuGraphAsset(), derivedAssetId(7, "graphs/pulse")));
    node->setObject(object);
    EXPECT_EQ(findGraphAsset(db, "pulse"), object->graph());
    EXPECT_EQ(findGraphAsset(db, "uv_blur"), nullptr);
}


// The asset-side node classes join the libraries the graph assets share; only the subgraph entry is
// flagged false.
TEST(GraphAssetNodesTest, RegisteredIntoTheSharedLibraries) {
    registerBuiltInAssetKinds();
    struct Case {
        const NodeTypeLibrary* library;
        const char* typeName;
        bool flag;
    };
    const Case cases[] = {
        {valueNodeLibrary().get(), AssetTextureNode::kTypeName, true},
        {valueNodeLibrary().get(), AssetPlayerNode::kTypeName, true},
        {valueNodeLibrary().get(), SubgraphNode::kTypeName, false},
        {PlainGraphAsset::libraries()[0].get(), SubgraphNode::kTypeName, false},
        {GpuGraphAsset::libraries()[0].get(), AssetTextureNode::kTypeName, true},
        {GpuGraphAsset::libraries()[1].get(), ViewNode::kTypeName, true},
        {renderPassNodeLibrary().get(), ViewNode::kTypeName, true},
        {valueNodeLibrary().get(), FloatConstantNode::kTypeName, true},
    };
    for (const Case& c : cases) {
        const NodeTypeEntry* entry = c.library->find(c.typeName);
        ASSERT_NE(entry, nullptr) << c.typeName;
        EXPECT_EQ(entry->flag(), c.flag) << c.typeName;
        std::unique_ptr<ReflectedObject> made(entry->create());
        EXPECT_STREQ(made->typeName(), c.typeName);
    }
    EXPECT_EQ(valueNodeLibrary()->find(ViewNode::kTypeName), nullptr) << "views need the GPU library";
}

class GraphAssetNodesDatabase : public ::testing::Test {
protected:
    void SetUp() override { registerBuiltInAssetKinds(); }
    void TearDown() override { AssetDatabase::destroyInstance(); }

    // A new GPU graph asset registered in the process database under a path.
    std::shared_ptr<GraphAsset> addGraph(const std::string& path, AssetId& id) {
        auto node = AssetDatabase::instance().createTyped(path, assetkinds::gpuGraphAsset());
        id = node->meta()->id;
        auto graph = static_cast<GraphAssetObject*>(node->object().get())->graph();
        graph->initialize();
        return graph;
    }
    static std::shared_ptr<SubgraphNode> addSubgraph(GraphAsset& outer, const AssetId& inner) {
        auto node = std::static_pointer_cast<SubgraphNode>(outer.graph()->createNode(SubgraphNode::kTypeName));
        node->graph.id = inner.bytes;
        outer.graph()->addNode(node);
        return node;
    }
};

// A subgraph evaluates its graph and shows that graph's published ports; references list its own, then
// the inner graph's.
TEST_F(GraphAssetNodesDatabase, SubgraphEvaluatesItsGraphAndShowsItsPublishedPorts) {
    AssetId innerId, outerId;
    auto inner = addGraph("graphs/inner", innerId);
    auto outer = addGraph("graphs/outer", outerId);
    auto time = inner->graph()->createNode(TimeNode::kTypeName);
    auto clamp = inner->graph()->createNode(ClampNode::kTypeName);
    inner->graph()->addNode(time);
    inner->graph()->addNode(clamp);
    ASSERT_TRUE(inner->graph()->link(*time->findOutput("frac"), *clamp->findInput("x")));
    clamp->findOutput("out")->setPublished(true);
    time->findOutput("frac")->setPublished(true);
    clamp->findInput("x")->setPublished(true);
    auto player = std::static_pointer_cast<AssetPlayerNode>(inner->graph()->createNode(AssetPlayerNode::kTypeName));
    inner->graph()->addNode(player); // refers to nothing: one more reference would show

    auto sub = addSubgraph(*outer, innerId);
    EXPECT_TRUE(sub->isSubgraph());
    // The ports are those of the node's own copy of the inner graph, not of the shared asset's graph.
    const std::shared_ptr<NodeGraph> copy = sub->instance();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, inner->graph());
    ASSERT_EQ(copy->nodes().size(), 3u);
    const auto& copyTime = copy->nodes()[0];
    const auto& copyClamp = copy->nodes()[1];
    EXPECT_EQ(copyClamp->idBase(), clamp->idBase());
    EXPECT_EQ(sub->outputPorts(),
              (std::vector<GraphPort*>{copyTime->findOutput("frac"), copyClamp->findOutput("out")}));
    EXPECT_EQ(sub->inputPorts(), std::vector<GraphPort*>{copyClamp->findInput("x")});
    EXPECT_EQ(copy->collectLinks(), inner->graph()->collectLinks()) << "the copy keeps the inner links";
    EXPECT_EQ(sub->instance(), copy) << "made once";
    outer->graph()->setScalar(2.5);
    outer->graph()->evaluate();
    EXPECT_EQ(sub->evaluations, 0) << "a subgraph node without links is not evaluated";
    auto consumer = outer->graph()->createNode(MathOpNode::kTypeName);
    outer->graph()->addNode(consumer);
    ASSERT_TRUE(outer->graph()->link(*copyClamp->findOutput("out"), *consumer->findInput("a")));
    outer->graph()->evaluate();
    EXPECT_EQ(sub->evaluations, 1);
    EXPECT_EQ(copy->scalar(), 2.5);
    EXPECT_EQ(inner->graph()->scalar(), 0.0) << "the shared graph is not evaluated";
    EXPECT_EQ(outer->references(), std::vector<void*>{&sub->graph});

    // The outer graph's own links stay apart from the inner ones, though the node ids are alike.
    auto outerTime = outer->graph()->createNode(TimeNode::kTypeName);
    auto outerClamp = outer->graph()->createNode(ClampNode::kTypeName);
    outer->graph()->addNode(outerTime);
    outer->graph()->addNode(outerClamp);
    ASSERT_EQ(outerClamp->idBase(), clamp->idBase());
    ASSERT_TRUE(outer->graph()->link(*outerTime->findOutput("t"), *outerClamp->findInput("x")));
    EXPECT_EQ(outer->graph()->collectLinks().size(), 2u); // the consumer's, then this one
    EXPECT_EQ(outer->graph()->findNodeByPortId(outerClamp->findInput("x")->id()), outerClamp);
    outer->graph()->removeNode(sub);
    EXPECT_EQ(clamp->findInput("x")->links().size(), 1u) << "removing the subgraph node leaves its graph linked";
}

// The asset object of a graph lists the assets its nodes refer to, each once, so that the database's
// reference walk reaches them.
TEST_F(GraphAssetNodesDatabase, TheGraphsObjectListsWhatItsNodesReferTo) {
    AssetId innerId, outerId;
    auto inner = addGraph("graphs/inner", innerId);
    auto outer = addGraph("graphs/outer", outerId);
    AssetDatabase& database = AssetDatabase::instance();
    const AssetObject& object = *database.findById(outerId)->object();
    EXPECT_TRUE(object.references().empty());
    addSubgraph(*outer, innerId);
    addSubgraph(*outer, innerId);
    addSubgraph(*outer, AssetId()); // refers to nothing
    EXPECT_EQ(object.references(), std::vector<AssetId>{innerId});
    const std::vector<AssetNode*> closure = database.referenceClosure(outerId);
    ASSERT_EQ(closure.size(), 2u);
    EXPECT_EQ(closure[1], database.findById(innerId));
}

// Every subgraph node evaluates its own copy of the inner graph: a clone of a graph keeps its links into
// and out of the subgraph, and the original and the clone (and another graph showing the same subgraph)
// pass their own values.
TEST_F(GraphAssetNodesDatabase, ClonedGraphsKeepTheirSubgraphLinksAndEvaluateApart) {
    AssetId innerId, outerId, otherId;
    auto inner = addGraph("graphs/inner", innerId);
    auto outer = addGraph("graphs/outer", outerId);
    auto other = addGraph("graphs/other", otherId);
    // inner: published a + 1 -> published out
    auto sum = std::static_pointer_cast<MathOpNode>(inner->graph()->createNode(MathOpNode::kTypeName));
    auto one = std::static_pointer_cast<FloatConstantNode>(inner->graph()->createNode(FloatConstantNode::kTypeName));
    inner->graph()->addNode(sum);
    inner->graph()->addNode(one);
    sum->op = MathOpNode::kAdd;
    one->value = 1.0f;
    ASSERT_TRUE(inner->graph()->link(*one->findOutput("value"), *sum->findInput("b")));
    sum->findInput("a")->setPublished(true);
    sum->findOutput("out")->setPublished(true);

    // outer / other: constant -> subgraph a; subgraph out -> product (times 10)
    struct Shown {
        std::shared_ptr<FloatConstantNode> constant;
        std::shared_ptr<SubgraphNode> sub;
        std::shared_ptr<MathOpNode> product;
    };
    auto build = [&](GraphAsset& asset, float value) {
        Shown s;
        NodeGraph& g = *asset.graph();
        s.constant = std::static_pointer_cast<FloatConstantNode>(g.createNode(FloatConstantNode::kTypeName));
        g.addNode(s.constant);
        s.constant->value = value;
        s.sub = addSubgraph(asset, innerId);
        s.product = std::static_pointer_cast<MathOpNode>(g.createNode(MathOpNode::kTypeName));
        g.addNode(s.product);
        s.product->op = MathOpNode::kMultiply;
        s.product->b = 10.0f;
        EXPECT_TRUE(g.link(*s.constant->findOutput("value"), *s.sub->inputPorts().at(0)));
        EXPECT_TRUE(g.link(*s.sub->outputPorts().at(0), *s.product->findInput("a")));
        return s;
    };
    const Shown first = build(*outer, 3.0f);
    const Shown second = build(*other, 7.0f); // linked too: the input it shows is its own
    EXPECT_TRUE(sum->findInput("a")->links().empty()) << "the shared graph takes no outside links";

    std::shared_ptr<NodeGraph> clone = outer->graph()->workingCopy();
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->nodes().size(), 3u);
    EXPECT_TRUE(clone->pendingLinks().empty());
    EXPECT_EQ(clone->collectLinks(), outer->graph()->collectLinks());
    auto cloneConstant = std::static_pointer_cast<FloatConstantNode>(clone->nodes()[0]);
    auto cloneSub = std::static_pointer_cast<SubgraphNode>(clone->nodes()[1]);
    auto cloneProduct = std::static_pointer_cast<MathOpNode>(clone->nodes()[2]);
    ASSERT_NE(cloneSub->instance(), nullptr);
    EXPECT_NE(cloneSub->instance(), first.sub->instance());
    cloneConstant->value = 5.0f;

    for (int pass = 0; pass < 2; ++pass) {
        outer->graph()->evaluate();
        clone->evaluate();
        other->graph()->evaluate();
        EXPECT_FLOAT_EQ(first.product->result, 40.0f);  // (3 + 1) * 10
        EXPECT_FLOAT_EQ(cloneProduct->result, 60.0f);   // (5 + 1) * 10
        EXPECT_FLOAT_EQ(second.product->result, 80.0f); // (7 + 1) * 10
    }
    EXPECT_EQ(cloneSub->evaluations, 2);
    EXPECT_FLOAT_EQ(sum->result, 0.0f) << "the shared graph itself is not evaluated";

    // Removing the clone's subgraph node leaves the original's links as they were.
    clone->removeNode(cloneSub);
    EXPECT_EQ(clone->collectLinks().size(), 0u);
    EXPECT_EQ(outer->graph()->collectLinks().size(), 2u);
    outer->graph()->evaluate();
    EXPECT_FLOAT_EQ(first.product->result, 40.0f);

    // A new reference drops the copy and the links to its ports.
    first.sub->graph.id = otherId.bytes;
    EXPECT_EQ(outer->graph()->collectLinks().size(), 0u);
    EXPECT_NE(first.sub->instance(), nullptr);
}

// A player advances the graph it plays by the change of its own graph's scalar and shows that graph's
// published texture.
TEST_F(GraphAssetNodesDatabase, PlayerAdvancesItsGraphAndShowsItsTexture) {
    const char* root = std::getenv("QL_SOURCE_DIR");
    setGraphContentFolder(std::string(root != nullptr ? root : ".") + "/content");
    auto device = createNullContext();
    GraphRenderContext context{device, nullptr};
    AssetId playedId, outerId;
    auto played = addGraph("graphs/played", playedId);
    auto outer = addGraph("graphs/outer", outerId);
    auto file = std::static_pointer_cast<AssetTextureNode>(played->graph()->createNode(AssetTextureNode::kTypeName));
    auto input = played->graph()->createNode(TextureInputNode::kTypeName);
    played->graph()->addNode(file);
    played->graph()->addNode(input);
    file->texture.name = "textures/checker.png";
    file->findOutput("texture")->setPublished(true);
    ASSERT_TRUE(played->graph()->link(*file->findOutput("texture"), *input->findInput("texture")));

    auto player = std::static_pointer_cast<AssetPlayerNode>(outer->graph()->createNode(AssetPlayerNode::kTypeName));
    outer->graph()->addNode(player);
    EXPECT_FALSE(player->alwaysEvaluate()) << "no asset yet";
    player->asset.id = playedId.bytes;
    EXPECT_TRUE(player->alwaysEvaluate());
    player->setContext(&context);
    for (double scalar : {1.0, 1.5, 1.25, 2.0}) {
        outer->graph()->setScalar(scalar);
        player->evaluate();
    }
    EXPECT_DOUBLE_EQ(player->played, 1.25) << "0.5 and 0.75 forward; going back does not rewind";
    EXPECT_DOUBLE_EQ(played->graph()->scalar(), 1.25);
    ASSERT_NE(player->texture, nullptr);
    EXPECT_EQ(player->texture->desc().width, 32u);
    player->output = "image";
    player->evaluate();
    EXPECT_EQ(player->texture, nullptr) << "no published output of that name";
    setGraphContentFolder({});
    played->propagateContext(nullptr);
    device->shutdown();
}

// Subgraphs that lead back to a graph being evaluated are refused, not followed: a pair, and a graph
// inside itself. Without links of their own the subgraph nodes are not evaluated.
TEST_F(GraphAssetNodesDatabase, SubgraphCyclesAreRefused) {
    AssetId aId, bId, selfId;
    auto a = addGraph("graphs/a", aId);
    auto b = addGraph("graphs/b", bId);
    auto self = addGraph("graphs/self", selfId);
    auto aToB = addSubgraph(*a, bId);
    auto bToA = addSubgraph(*b, aId);
    auto selfToSelf = addSubgraph(*self, selfId);

    resetLogCounters();
    a->graph()->evaluate();
    EXPECT_EQ(aToB->evaluations + aToB->refusals, 0);
    // Inside a's node, the copy of b holds its own node leading back to a: it makes no copy.
    ASSERT_NE(aToB->instance(), nullptr);
    auto bToAInside = std::static_pointer_cast<SubgraphNode>(aToB->instance()->nodes().at(0));
    EXPECT_EQ(bToAInside->instance(), nullptr);
    EXPECT_EQ(bToA->evaluations + bToA->refusals, 0) << "b's own node is not the one a runs";
    self->graph()->evaluate();
    EXPECT_EQ(selfToSelf->instance(), nullptr);
    // Evaluated directly, a refusing node reports once.
    bToAInside->evaluate();
    bToAInside->evaluate();
    selfToSelf->evaluate();
    EXPECT_EQ(bToAInside->refusals, 2);
    EXPECT_EQ(selfToSelf->refusals, 1);
    EXPECT_EQ(getErrorCount(), 2) << "each refusing node reports once";
    // The references of a cycle end where it closes.
    EXPECT_EQ(a->references(), (std::vector<void*>{&aToB->graph, &bToAInside->graph}));
    EXPECT_EQ(self->references(), std::vector<void*>{&selfToSelf->graph});
}

// An id that names no graph asset (unknown, or another kind) is reported once and skipped; the rest of
// the graph runs.
TEST_F(GraphAssetNodesDatabase, UnknownGraphIdIsReportedAndSkipped) {
    AssetId outerId;
    auto outer = addGraph("graphs/outer", outerId);
    auto other = AssetDatabase::instance().createTyped("data/table", assetkinds::propertySet());
    for (const AssetId& id : std::vector<AssetId>{derivedAssetId(3, "graphs/missing"), other->meta()->id}) {
        auto sub = addSubgraph(*outer, id);
        auto time = outer->graph()->createNode(TimeNode::kTypeName);
        auto clamp = std::static_pointer_cast<ClampNode>(outer->graph()->createNode(ClampNode::kTypeName));
        outer->graph()->addNode(time);
        outer->graph()->addNode(clamp);
        ASSERT_TRUE(outer->graph()->link(*time->findOutput("t"), *clamp->findInput("x")));
        resetLogCounters();
        outer->graph()->setScalar(0.5);
        outer->graph()->evaluate();
        EXPECT_EQ(sub->refusals, 0) << "a subgraph node without links is not evaluated";
        sub->evaluate();
        sub->evaluate();
        EXPECT_EQ(sub->refusals, 2);
        EXPECT_EQ(getErrorCount(), 1);
        EXPECT_TRUE(sub->outputPorts().empty());
        outer->graph()->clearNodes();
    }
}

// Texture files load through the texture loader; paths that would leave the content folder are refused.
TEST(GraphAssetNodesTest, TextureNodeLoadsContentFilesOnly) {
    const char* root = std::getenv("QL_SOURCE_DIR");
    setGraphContentFolder(std::string(root != nullptr ? root : ".") + "/content");
    auto device = createNullContext();
    GraphRenderContext context{device, nullptr};
    struct Case {
        const char* file;
        uint32_t width; // 0: nothing loaded
    };
    const Case cases[] = {
        {"textures/checker.png", 32}, {"content:textures/hero.png", 16}, {"../content/textures/checker.png", 0},
        {"textures/../../etc/passwd", 0}, {"/etc/passwd", 0}, {"textures/missing.png", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        AssetTextureNode node;
        node.setContext(&context);
        node.texture.name = c.file;
        node.evaluate();
        EXPECT_EQ(node.output != nullptr ? node.output->desc().width : 0u, c.width) << c.file;
    }
    AssetTextureNode masked;
    masked.setContext(&context);
    masked.texture.name = "textures/hero.png";
    masked.mask.name = "textures/hero-mask.png";
    masked.evaluate();
    ASSERT_NE(masked.output, nullptr);
    EXPECT_EQ(masked.output->desc().width, 16u);
    setGraphContentFolder({});
    device->shutdown();
}

// A view node hands its rectangle to the attached view, again on restart, and drops the view when it
// leaves its graph.
TEST(GraphAssetNodesTest, ViewNodeSendsItsRectangle) {
    struct Recorder : GraphView {
        std::vector<std::array<int32_t, 4>> rects;
        void setRect(int32_t x, int32_t y, int32_t w, int32_t h) override { rects.push_back({x, y, w, h}); }
    };
    auto graph = NodeGraph::create();
    graph->addLibrary(renderPassNodeLibrary());
    registerBuiltInAssetKinds();
    auto view = std::static_pointer_cast<ViewNode>(graph->createNode(ViewNode::kTypeName));
    ASSERT_NE(view, nullptr);
    graph->addNode(view);
    auto recorder = std::make_shared<Recorder>();
    view->x = 4;
    view->width = 100;
    view->height = 50;
    view->attachView(recorder);
    view->evaluate();
    view->restart();
    EXPECT_EQ(recorder->rects.size(), 3u);
    EXPECT_EQ(recorder->rects.back(), (std::array<int32_t, 4>{4, 0, 100, 50}));
    graph->removeNode(view);
    EXPECT_EQ(view->view(), nullptr);
}

} // namespace
} // namespace ql
