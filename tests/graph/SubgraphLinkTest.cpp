// Links between a graph and the ports a subgraph node shows from its inner graph: values pass in and out
// during evaluation, documents keep the links (also while the inner graph is missing), and removing the
// node or clearing the graph leaves nothing linked to the inner graph but its own links.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "core/StringBuilder.h"
#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"
#include "graph/ValueNodes.h"
#include "json/JsonFormatter.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace ql {
namespace {

// A node standing for another graph: its ports are that graph's published ports; an evaluation evaluates
// it. The inner graph a new node takes is the one set in `nextInner`.
class InnerGraphNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Test|Inner graph";
    static inline std::shared_ptr<NodeGraph> nextInner;
    InnerGraphNode() : inner(nextInner) {}
    const char* typeName() const override { return kTypeName; }
    bool isSubgraph() const override { return true; }
    bool alwaysEvaluate() const override { return true; }
    void evaluate() override {
        if (inner) inner->evaluate();
    }
    std::vector<GraphPort*> inputPorts() const override {
        std::vector<GraphPort*> out;
        if (inner)
            for (const auto& [node, port] : inner->publishedInputs()) out.push_back(port);
        return out;
    }
    std::vector<GraphPort*> outputPorts() const override {
        std::vector<GraphPort*> out;
        if (inner)
            for (const auto& [node, port] : inner->publishedOutputs()) out.push_back(port);
        return out;
    }
    std::shared_ptr<NodeGraph> inner;
};

std::shared_ptr<NodeTypeLibrary> testLibrary() {
    static const std::shared_ptr<NodeTypeLibrary> library = [] {
        auto lib = std::make_shared<NodeTypeLibrary>();
        lib->add<InnerGraphNode>(false);
        return lib;
    }();
    return library;
}

std::shared_ptr<NodeGraph> linkGraph() {
    auto graph = NodeGraph::create();
    graph->addLibrary(valueNodeLibrary());
    graph->addLibrary(testLibrary());
    return graph;
}

template <typename T>
std::shared_ptr<T> add(NodeGraph& graph) {
    auto node = std::static_pointer_cast<T>(graph.createNode(T::kTypeName));
    graph.addNode(node);
    return node;
}

// inner: (published a) + 1 -> (published out); its "b" input published too, but linked inside.
struct Inner {
    std::shared_ptr<NodeGraph> graph = linkGraph();
    std::shared_ptr<MathOpNode> sum;
    std::shared_ptr<FloatConstantNode> one;
    Inner() {
        sum = add<MathOpNode>(*graph);
        sum->op = MathOpNode::kAdd;
        one = add<FloatConstantNode>(*graph);
        one->value = 1.0f;
        EXPECT_TRUE(graph->link(*one->findOutput("value"), *sum->findInput("b")));
        sum->findInput("a")->setPublished(true);
        sum->findInput("b")->setPublished(true);
        sum->findOutput("out")->setPublished(true);
    }
};

// outer: constant -> subgraph a; subgraph out -> product a (times 10).
struct Outer {
    std::shared_ptr<NodeGraph> graph = linkGraph();
    std::shared_ptr<FloatConstantNode> constant;
    std::shared_ptr<InnerGraphNode> sub;
    std::shared_ptr<MathOpNode> product;
    explicit Outer(const std::shared_ptr<NodeGraph>& inner) {
        constant = add<FloatConstantNode>(*graph);
        constant->value = 3.0f;
        InnerGraphNode::nextInner = inner;
        sub = add<InnerGraphNode>(*graph);
        InnerGraphNode::nextInner.reset();
        product = add<MathOpNode>(*graph);
        product->op = MathOpNode::kMultiply;
        product->b = 10.0f;
    }
    bool linkAll() {
        return graph->link(*constant->findOutput("value"), *sub->inputPorts().at(0)) &&
               graph->link(*sub->outputPorts().at(0), *product->findInput("a"));
    }
};

std::string linkDocument(NodeGraph& graph) {
    JsonObject root;
    {
        JsonRecordWriter writer(&root);
        graph.accept(writer);
    }
    StringBuilder text;
    writeJsonFormatted(&root, text, String(""));
    return text.toString().c_str();
}

std::shared_ptr<NodeGraph> load(const std::string& text, const std::shared_ptr<NodeGraph>& inner) {
    auto graph = linkGraph();
    std::unique_ptr<JsonNode> root(parseJson(String(text.c_str())));
    if (!root) return graph;
    InnerGraphNode::nextInner = inner;
    JsonRecordReader reader(root.get());
    graph->accept(reader);
    InnerGraphNode::nextInner.reset();
    return graph;
}

TEST(SubgraphLinks, ValuesPassIntoAndOutOfTheInnerGraph) {
    Inner inner;
    Outer outer(inner.graph);
    EXPECT_FALSE(outer.sub->isReady()) << "the shown input a is required and not linked";
    ASSERT_TRUE(outer.linkAll());
    EXPECT_TRUE(outer.sub->isReady());
    // The shown ports are numbered after the node's own: inputs first, then outputs.
    const int32_t base = outer.sub->idBase();
    EXPECT_EQ(outer.sub->graphPortId(*inner.sum->findInput("a")), base + 1);
    EXPECT_EQ(outer.sub->graphPortId(*inner.sum->findOutput("out")), base + 3);
    EXPECT_EQ(outer.sub->findGraphPort(base + 3), inner.sum->findOutput("out"));
    EXPECT_EQ(outer.sub->findGraphPort(base + 4), nullptr);
    EXPECT_EQ(outer.graph->findNodeByPortId(base + 1), outer.sub);

    const std::vector<std::shared_ptr<ReflectedObject>> order = outer.graph->evaluationOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], outer.constant);
    EXPECT_EQ(order[1], outer.sub);
    EXPECT_EQ(order[2], outer.product);

    EXPECT_TRUE(outer.graph->evaluate());
    EXPECT_FLOAT_EQ(outer.product->result, 40.0f); // (3 + 1) * 10
    outer.constant->value = 5.0f;
    outer.graph->evaluate();
    EXPECT_FLOAT_EQ(outer.product->result, 60.0f);

    // The inner graph's own link is not the outer graph's: two links, by the outer ids.
    const std::vector<GraphLink> links = outer.graph->collectLinks();
    const std::vector<GraphLink> expected = {{outer.constant->findOutput("value")->id(), base + 1},
                                             {base + 3, outer.product->findInput("a")->id()}};
    EXPECT_EQ(links, expected);
    EXPECT_EQ(inner.graph->collectLinks().size(), 1u);
}

TEST(SubgraphLinks, DocumentsKeepTheLinksAndTheGraphLetsGoOfTheInnerPorts) {
    Inner inner;
    std::string first;
    {
        Outer outer(inner.graph);
        ASSERT_TRUE(outer.linkAll());
        first = linkDocument(*outer.graph);
    }
    // The outer graph is gone: only the inner graph's own link is left.
    EXPECT_TRUE(inner.sum->findInput("a")->links().empty());
    EXPECT_TRUE(inner.sum->findOutput("out")->links().empty());
    EXPECT_EQ(inner.sum->findInput("b")->links().size(), 1u);

    auto loaded = load(first, inner.graph);
    EXPECT_EQ(linkDocument(*loaded), first);
    EXPECT_TRUE(loaded->pendingLinks().empty());
    loaded->evaluate();
    EXPECT_FLOAT_EQ(std::static_pointer_cast<MathOpNode>(loaded->nodes()[2])->result, 40.0f);

    // Removing the subgraph node cuts the links to its shown ports; the inner link stays.
    const auto sub = loaded->nodes()[1];
    loaded->removeNode(sub);
    EXPECT_TRUE(inner.sum->findInput("a")->links().empty());
    EXPECT_TRUE(inner.sum->findOutput("out")->links().empty());
    EXPECT_EQ(inner.sum->findInput("b")->links().size(), 1u);
    EXPECT_TRUE(loaded->collectLinks().empty());
}

TEST(SubgraphLinks, LinksWaitForAnInnerGraphThatIsNotThereYet) {
    Inner inner;
    std::string first;
    {
        Outer outer(inner.graph);
        ASSERT_TRUE(outer.linkAll());
        first = linkDocument(*outer.graph);
    }
    std::shared_ptr<NodeGraph> loaded;
    EXPECT_EQ(test::errorsDuring([&] { loaded = load(first, nullptr); }), 0);
    EXPECT_EQ(loaded->pendingLinks().size(), 2u);
    EXPECT_EQ(linkDocument(*loaded), first) << "links waiting for the inner graph are saved as they were";

    std::static_pointer_cast<InnerGraphNode>(loaded->nodes()[1])->inner = inner.graph;
    loaded->evaluate(); // the waiting links are made first
    EXPECT_TRUE(loaded->pendingLinks().empty());
    loaded->markOrderStale();
    loaded->evaluate();
    EXPECT_FLOAT_EQ(std::static_pointer_cast<MathOpNode>(loaded->nodes()[2])->result, 40.0f);
    EXPECT_EQ(linkDocument(*loaded), first);

    // A waiting link that names a port number no node has is dropped when its node leaves.
    auto again = load(first, nullptr);
    again->removeNode(again->nodes()[1]);
    EXPECT_TRUE(again->pendingLinks().empty());
}

TEST(SubgraphLinks, RefusesWhatDoesNotFit) {
    Inner inner;
    Outer outer(inner.graph);
    GraphPort* shownIn = outer.sub->inputPorts().at(0);
    GraphPort* shownLinked = outer.sub->inputPorts().at(1); // "b": linked inside the inner graph
    GraphPort* shownOut = outer.sub->outputPorts().at(0);
    struct Case {
        const char* name;
        GraphPort* from;
        GraphPort* to;
    };
    const std::vector<Case> cases = {
        {"a node feeding itself", shownOut, shownIn},
        {"an inner port that is not shown", inner.one->findOutput("value"), outer.product->findInput("a")},
        {"a shown input linked inside", outer.constant->findOutput("value"), shownLinked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(test::errorsDuring([&] { EXPECT_FALSE(outer.graph->link(*c.from, *c.to)); }), 1);
    }
    // A cycle through the subgraph node: both are left out of the order and the pass ends.
    ASSERT_TRUE(outer.graph->link(*shownOut, *outer.product->findInput("a")));
    ASSERT_TRUE(outer.graph->link(*outer.product->findOutput("out"), *shownIn));
    const auto& order = outer.graph->evaluationOrder();
    EXPECT_TRUE(order.empty()) << order.size();
    outer.graph->evaluate();
}

} // namespace
} // namespace ql
