// Data-flow graphs: node ids, evaluation order, value flow, refused links, documents and copies.

#include <gtest/gtest.h>

#include <algorithm>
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

std::shared_ptr<NodeGraph> makeGraph() {
    auto graph = NodeGraph::create();
    graph->addLibrary(valueNodeLibrary());
    return graph;
}

std::shared_ptr<MathOpNode> addMath(NodeGraph& graph, float a = 0.0f, float b = 0.0f) {
    auto node = std::static_pointer_cast<MathOpNode>(graph.createNode(MathOpNode::kTypeName));
    node->a = a;
    node->b = b;
    node->op = MathOpNode::kAdd;
    graph.addNode(node);
    return node;
}

std::shared_ptr<FloatConstantNode> addConst(NodeGraph& graph, float value) {
    auto node = std::static_pointer_cast<FloatConstantNode>(graph.createNode(FloatConstantNode::kTypeName));
    node->value = value;
    graph.addNode(node);
    return node;
}

bool linkOut(NodeGraph& graph, ReflectedObject& from, ReflectedObject& to, const char* input) {
    GraphPort* out = from.outputs().front();
    GraphPort* in = to.findInput(input);
    return graph.link(*out, *in);
}

std::string document(NodeGraph& graph) {
    JsonObject root;
    {
        JsonRecordWriter writer(&root);
        graph.accept(writer);
    }
    StringBuilder text;
    writeJsonFormatted(&root, text, String(""));
    return text.toString().c_str();
}

std::shared_ptr<NodeGraph> load(const std::string& text) {
    auto graph = makeGraph();
    std::unique_ptr<JsonNode> root(parseJson(String(text.c_str())));
    if (!root) return graph;
    JsonRecordReader reader(root.get());
    graph->accept(reader);
    return graph;
}

void readInto(NodeGraph& graph, const std::string& text) {
    std::unique_ptr<JsonNode> root(parseJson(String(text.c_str())));
    ASSERT_TRUE(root);
    JsonRecordReader reader(root.get());
    graph.accept(reader);
}

std::vector<int32_t> orderIds(NodeGraph& graph) {
    std::vector<int32_t> ids;
    for (const auto& node : graph.evaluationOrder()) ids.push_back(node->idBase());
    return ids;
}

TEST(NodeGraph, IdsCarryTypeKeyAndSerial) {
    auto graph = makeGraph();
    const int32_t key = static_cast<int32_t>(nodeTypeKey(MathOpNode::kTypeName));
    auto first = addMath(*graph);
    auto second = addMath(*graph);
    EXPECT_EQ(first->idBase(), (key << 16) + 256);
    EXPECT_EQ(second->idBase(), (key << 16) + 512);
    // Ports follow their node id, numbered in the order they were added.
    ASSERT_EQ(second->inputs().size(), 2u);
    EXPECT_EQ(second->inputs()[0]->id(), second->idBase() + 1);
    EXPECT_EQ(second->inputs()[1]->id(), second->idBase() + 2);
    EXPECT_EQ(second->outputs()[0]->id(), second->idBase() + 3);

    // A node that arrives with serial 5 keeps later ids from reusing it.
    auto arriving = std::make_shared<MathOpNode>();
    arriving->setIdBase((key << 16) + (5 << 8));
    graph->setNode(arriving, -1);
    EXPECT_EQ(addMath(*graph)->idBase(), (key << 16) + (6 << 8));
    EXPECT_EQ(graph->nodes().size(), 4u);

    // FNV-1a folded to 16 bits of a known text.
    EXPECT_EQ(nodeTypeKey(""), ((0x811C9DC5u >> 16) ^ 0x811C9DC5u) & 0xFFFFu);
    EXPECT_EQ(first->displayName(), "Math");
}

// Order cases: nodes are created in the listed order; links are (from, to, input name).
struct OrderCase {
    const char* name;
    int nodes;
    std::vector<std::tuple<int, int, const char*>> links;
    std::vector<int> expected; // node indices in evaluation order
};

TEST(NodeGraph, EvaluationOrder) {
    const std::vector<OrderCase> cases = {
        {"unlinked", 3, {}, {}},
        {"chain listed backwards", 3, {{2, 1, "a"}, {1, 0, "a"}}, {2, 1, 0}},
        {"two roots feed one", 3, {{1, 0, "a"}, {2, 0, "b"}}, {1, 2, 0}},
        {"released in id order", 3, {{0, 2, "a"}, {0, 1, "a"}}, {0, 1, 2}},
        {"cycle and what it feeds left out", 4, {{0, 1, "a"}, {1, 2, "a"}, {2, 1, "b"}, {2, 3, "a"}}, {0}},
        {"lone node beside a chain", 3, {{0, 1, "a"}}, {0, 1}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto graph = makeGraph();
        std::vector<std::shared_ptr<MathOpNode>> nodes;
        for (int i = 0; i < c.nodes; ++i) nodes.push_back(addMath(*graph));
        for (const auto& [from, to, input] : c.links) ASSERT_TRUE(linkOut(*graph, *nodes[from], *nodes[to], input));
        std::vector<int32_t> expected;
        for (int i : c.expected) expected.push_back(nodes[i]->idBase());
        EXPECT_EQ(orderIds(*graph), expected);
        graph->evaluate(); // never hangs, cycle or not
    }
}

TEST(NodeGraph, ValuesFlowAndOnlyChangesReevaluate) {
    auto graph = makeGraph();
    auto two = addConst(*graph, 2.0f);
    auto three = addConst(*graph, 3.0f);
    auto sum = addMath(*graph);
    auto product = addMath(*graph, 0.0f, 10.0f);
    product->op = MathOpNode::kMultiply;
    ASSERT_TRUE(linkOut(*graph, *two, *sum, "a"));
    ASSERT_TRUE(linkOut(*graph, *three, *sum, "b"));
    ASSERT_TRUE(linkOut(*graph, *sum, *product, "a"));

    EXPECT_TRUE(graph->evaluate());
    EXPECT_FLOAT_EQ(sum->result, 5.0f);
    EXPECT_FLOAT_EQ(product->result, 50.0f);
    EXPECT_EQ(product->evaluations, 1);

    graph->evaluate(); // nothing changed: the consumers stay as they are
    EXPECT_EQ(sum->evaluations, 1);
    EXPECT_EQ(product->evaluations, 1);

    two->value = 4.0f;
    graph->evaluate();
    EXPECT_FLOAT_EQ(product->result, 70.0f);
    EXPECT_EQ(product->evaluations, 2);

    // Unlinking returns the input to its parameter value.
    graph->removeNode(sum);
    graph->evaluate();
    EXPECT_EQ(product->findInput("a")->links().size(), 0u);
    EXPECT_TRUE(graph->evaluationOrder().empty());
}

TEST(NodeGraph, RefusesLinksThatDoNotFit) {
    auto graph = makeGraph();
    auto constant = addConst(*graph, 1.0f);
    auto math = addMath(*graph);
    auto other = addMath(*graph);
    auto outsider = std::make_shared<MathOpNode>();
    auto split = std::static_pointer_cast<ColorSplitNode>(graph->createNode(ColorSplitNode::kTypeName));
    graph->addNode(split);
    struct Case {
        const char* name;
        GraphPort* out;
        GraphPort* in;
    };
    ASSERT_TRUE(graph->link(*constant->outputs()[0], *math->findInput("a")));
    const std::vector<Case> cases = {
        {"float into colour", constant->outputs()[0], split->findInput("colour")},
        {"same node", math->outputs()[0], math->findInput("b")},
        {"input already linked", other->outputs()[0], math->findInput("a")},
        {"two inputs", math->findInput("b"), other->findInput("a")},
        {"node outside the graph", outsider->outputs()[0], math->findInput("b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool linked = true;
        EXPECT_EQ(test::errorsDuring([&] { linked = graph->link(*c.out, *c.in); }), 1);
        EXPECT_FALSE(linked);
    }
    EXPECT_EQ(graph->collectLinks().size(), 1u);
}

// Plain ports of the multi kind (untyped outputs) between themselves answer by the plain rules rather than
// handing the question back and forth without end.
TEST(GraphPort, TwoPlainMultiKindPortsAnswerByThePlainRules) {
    MathOpNode first, second;
    GraphPort* out = first.addPort(new GraphPort("any", kPortMulti, GraphPort::kOutput));
    GraphPort* in = second.addPort(new GraphPort("any", kPortMulti, GraphPort::kInput));
    GraphPort* sameNode = first.addPort(new GraphPort("other", kPortMulti, GraphPort::kInput));
    GraphPort* secondOut = second.addPort(new GraphPort("other", kPortMulti, GraphPort::kOutput));
    EXPECT_TRUE(out->canConnect(*in));
    EXPECT_TRUE(in->canConnect(*out));
    EXPECT_FALSE(out->canConnect(*sameNode));
    EXPECT_FALSE(out->canConnect(*secondOut));
    EXPECT_FALSE(first.outputs()[0]->canConnect(*out)) << "a float output and an untyped one";
}

std::shared_ptr<NodeGraph> sampleGraph() {
    auto graph = makeGraph();
    auto two = addConst(*graph, 2.5f);
    auto sum = addMath(*graph, 0.0f, -1.0f);
    auto product = addMath(*graph, 0.0f, 3.0f);
    product->op = MathOpNode::kMultiply;
    addConst(*graph, 7.0f); // unlinked
    linkOut(*graph, *two, *sum, "a");
    linkOut(*graph, *sum, *product, "a");
    return graph;
}

TEST(NodeGraph, SaveLoadSaveGivesEqualDocuments) {
    auto graph = sampleGraph();
    const std::string first = document(*graph);
    auto loaded = load(first);
    EXPECT_EQ(document(*loaded), first);
    ASSERT_EQ(loaded->nodes().size(), 4u);
    EXPECT_EQ(loaded->collectLinks(), graph->collectLinks());
    // Writing twice changes nothing.
    EXPECT_EQ(document(*loaded), first);
    EXPECT_TRUE(loaded->forceEvaluate());
    EXPECT_TRUE(loaded->evaluate());
    EXPECT_FLOAT_EQ(std::static_pointer_cast<MathOpNode>(loaded->nodes()[2])->result, 4.5f);
}

TEST(NodeGraph, LinksAreWrittenAsObjectsAndTheFlatListIsReadToo) {
    auto graph = sampleGraph();
    const std::vector<GraphLink> links = graph->collectLinks();
    ASSERT_EQ(links.size(), 2u);
    const std::string written = document(*graph);
    std::string objects;
    std::string flat;
    for (const GraphLink& link : links) {
        objects += std::string(objects.empty() ? "" : ",") + "{\"from\":" + std::to_string(link.first) +
                   ",\"to\":" + std::to_string(link.second) + "}";
        flat += std::string(flat.empty() ? "" : ",") + std::to_string(static_cast<uint32_t>(link.first)) + "," +
                std::to_string(static_cast<uint32_t>(link.second));
    }
    std::string compact = written;
    compact.erase(std::remove_if(compact.begin(), compact.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; }),
                  compact.end());
    EXPECT_NE(compact.find("\"links\":[" + objects + "]"), std::string::npos) << written;

    // A document holding the ids as one flat list (from, to, from, to) gives the same links.
    const size_t at = compact.find("\"links\":[");
    ASSERT_NE(at, std::string::npos);
    const size_t end = compact.find(']', compact.find(objects, at) + objects.size());
    std::string older = compact;
    older.replace(at, end + 1 - at, "\"links\":[" + flat + "]");
    auto loaded = load(older);
    EXPECT_EQ(loaded->collectLinks(), links);
    EXPECT_EQ(document(*loaded), written);
}

TEST(NodeGraph, LabelsTravelWithTheDocument) {
    struct Case {
        const char* name;
        const char* labels; // the document's "labels" member, or "" for none
        const char* written; // what the graph writes back
    };
    const std::vector<Case> cases = {
        {"kept in key order", R"("labels":[{"id":9,"text":"late"},{"id":2,"text":"early"}])",
         R"("labels":[{"id":2,"text":"early"},{"id":9,"text":"late"}])"},
        {"the first of a repeated key wins", R"("labels":[{"id":4,"text":"first"},{"id":4,"text":"second"}])",
         R"("labels":[{"id":4,"text":"first"}])"},
        {"an element that is no object reads as key 0", R"("labels":[3,{"id":1,"text":"one"}])",
         R"("labels":[{},{"id":1,"text":"one"}])"}, // the writer leaves default values out
        {"no labels", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto graph = makeGraph();
        readInto(*graph, std::string("{\"nodes\":[]") + (*c.labels != 0 ? "," : "") + c.labels + "}");
        std::string written = document(*graph);
        written.erase(std::remove_if(written.begin(), written.end(), [](char ch) { return ch == ' ' || ch == '\n'; }),
                      written.end());
        if (*c.written == 0) {
            EXPECT_EQ(written.find("labels"), std::string::npos) << written;
        } else {
            EXPECT_NE(written.find(c.written), std::string::npos) << written;
        }
    }
    // Read again without labels: they are gone.
    auto graph = makeGraph();
    readInto(*graph, R"({"labels":[{"id":5,"text":"x"}]})");
    EXPECT_NE(document(*graph).find("\"x\""), std::string::npos);
    readInto(*graph, R"({"nodes":[]})");
    EXPECT_EQ(document(*graph).find("\"x\""), std::string::npos);
}

TEST(NodeGraph, ReadingKeepsNodesTheDocumentDoesNotReplace) {
    auto graph = sampleGraph();
    const std::string good = document(*graph);
    const auto first = graph->nodes()[0];
    const auto second = graph->nodes()[1];
    ASSERT_NE(first->typeName(), second->typeName());
    // An element that is no object keeps the node held at its index, links and all.
    std::string text = good;
    const size_t open = text.find('{', text.find("\"nodes\""));
    size_t close = open;
    for (int depth = 0; close < text.size(); ++close) {
        depth += text[close] == '{' ? 1 : text[close] == '}' ? -1 : 0;
        if (depth == 0) break;
    }
    ASSERT_LT(close, text.size());
    text.replace(open, close - open + 1, "7");
    readInto(*graph, text);
    ASSERT_EQ(graph->nodes().size(), 4u);
    EXPECT_EQ(graph->nodes()[0], first);
    EXPECT_EQ(graph->collectLinks(), sampleGraph()->collectLinks());

    // A node kept on load is not replaced by a document that names another type at its index.
    second->setKeepOnLoad(true);
    text = good;
    const std::string secondType = std::string("\"") + second->typeName() + "\"";
    const size_t at = text.find(secondType);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, secondType.size(), std::string("\"") + first->typeName() + "\"");
    readInto(*graph, text);
    EXPECT_EQ(graph->nodes()[1], second);
    // Its type is not written: only node 2 of the same type names it.
    const std::string after = document(*graph);
    const size_t named = after.find(secondType);
    ASSERT_NE(named, std::string::npos);
    EXPECT_EQ(after.find(secondType, named + 1), std::string::npos);
}

TEST(NodeGraph, ACopyHoldsUnattachedClonesAndNothingElse) {
    auto graph = sampleGraph();
    graph->setScalar(2.0);
    graph->setOwner(graph);
    const NodeGraph copy(*graph);
    ASSERT_EQ(copy.nodes().size(), graph->nodes().size());
    for (size_t i = 0; i < copy.nodes().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(copy.nodes()[i], graph->nodes()[i]);
        EXPECT_STREQ(copy.nodes()[i]->typeName(), graph->nodes()[i]->typeName());
        EXPECT_EQ(copy.nodes()[i]->idBase(), graph->nodes()[i]->idBase());
        EXPECT_EQ(copy.nodes()[i]->graph(), nullptr); // not members of the copy
    }
    EXPECT_FLOAT_EQ(std::static_pointer_cast<MathOpNode>(copy.nodes()[2])->b, 3.0f); // fields cloned
    EXPECT_TRUE(copy.collectLinks().empty());
    EXPECT_TRUE(copy.libraries().empty());
    EXPECT_TRUE(copy.owner().expired());
    EXPECT_EQ(copy.scalar(), 0.0);
    EXPECT_FALSE(copy.forceEvaluate());
    EXPECT_EQ(graph->collectLinks().size(), 2u); // the source keeps its links
}

TEST(NodeGraph, WorkingCopyEqualsOriginal) {
    auto graph = sampleGraph();
    auto copy = graph->workingCopy();
    EXPECT_EQ(document(*copy), document(*graph));
    copy->evaluate();
    graph->evaluate();
    EXPECT_FLOAT_EQ(std::static_pointer_cast<MathOpNode>(copy->nodes()[2])->result, 4.5f);

    auto single = graph->nodes()[1]->clone();
    ASSERT_TRUE(single);
    EXPECT_EQ(single->idBase(), graph->nodes()[1]->idBase());
    EXPECT_FLOAT_EQ(std::static_pointer_cast<MathOpNode>(single)->b, -1.0f);
    EXPECT_EQ(single->graph(), nullptr);
    // The copy takes clones of the source's ports after its own; lookups by name find its own, and the
    // clones write the copy's members.
    const ReflectedObject& source = *graph->nodes()[1];
    ASSERT_EQ(single->inputs().size(), 2 * source.inputs().size());
    ASSERT_EQ(single->outputs().size(), 2 * source.outputs().size());
    const size_t own = source.inputs().size();
    EXPECT_EQ(single->findInput("a"), single->inputs()[0]);
    EXPECT_EQ(single->inputs()[own]->name(), "a");
    EXPECT_EQ(single->inputs()[own]->id(), source.inputs()[0]->id());
    EXPECT_EQ(single->inputs()[own]->owner(), single.get());
    auto* clonedB = dynamic_cast<FloatPort*>(single->inputs()[own + 1]);
    ASSERT_NE(clonedB, nullptr);
    EXPECT_EQ(clonedB->binding(), &std::static_pointer_cast<MathOpNode>(single)->b);

    // Without a graph: through a library; an unknown type gives nothing.
    auto viaJson = graph->nodes()[2]->cloneViaJson(*valueNodeLibrary());
    ASSERT_TRUE(viaJson);
    EXPECT_EQ(std::static_pointer_cast<MathOpNode>(viaJson)->op, MathOpNode::kMultiply);
    EXPECT_EQ(viaJson->findInput("b")->id(), graph->nodes()[2]->findInput("b")->id());
    // Only the ports its constructor made: clones of the source's ports after them would be written a
    // second time, and a working copy of a graph made of such nodes would not evaluate like the original.
    EXPECT_EQ(viaJson->inputs().size(), graph->nodes()[2]->inputs().size());
    EXPECT_EQ(viaJson->outputs().size(), graph->nodes()[2]->outputs().size());
    EXPECT_FALSE(graph->nodes()[2]->cloneViaJson(NodeTypeLibrary()));
}

TEST(NodeGraph, DocumentFaultsAreReportedAndTheRestKept) {
    const std::string good = document(*sampleGraph());
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        size_t nodes;
        size_t links;
    };
    const std::vector<Case> cases = {
        {"unknown type", "\"Values|Float\"", "\"Values|Nothing\"", 3, 1},
        {"link to a missing port", "\"links\":[", "\"links\":[{\"from\":5,\"to\":6},", 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = good;
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        std::shared_ptr<NodeGraph> loaded;
        EXPECT_GE(test::errorsDuring([&] { loaded = load(text); }), 1);
        EXPECT_EQ(loaded->nodes().size(), c.nodes);
        EXPECT_EQ(loaded->collectLinks().size(), c.links);
    }
    // Repeated node ids: the second node gets a fresh one.
    auto graph = makeGraph();
    std::shared_ptr<NodeGraph> loaded;
    const std::string twin = R"({"nodes":[{"type":"Math|Math","id":256},{"type":"Math|Math","id":256}]})";
    EXPECT_GE(test::errorsDuring([&] { loaded = load(twin); }), 1);
    ASSERT_EQ(loaded->nodes().size(), 2u);
    EXPECT_NE(loaded->nodes()[0]->idBase(), loaded->nodes()[1]->idBase());

    // A port id outside its node's ids (here the constant's output id on the sum's input) is reported and
    // the port keeps its own number, so links by id still find the right ports.
    const std::string foreign = R"({"nodes":[
        {"type":"Values|Float","id":256,"outputs":{"value":{"id":257}}},
        {"type":"Math|Math","id":512,"inputs":{"a":{"id":257},"b":{"id":514}},"outputs":{"out":{"id":515}}}],
        "links":[257,513]})";
    EXPECT_GE(test::errorsDuring([&] { loaded = load(foreign); }), 1);
    ASSERT_EQ(loaded->nodes().size(), 2u);
    EXPECT_EQ(loaded->nodes()[1]->findInput("a")->id(), 513);
    EXPECT_EQ(loaded->nodes()[1]->findInput("b")->id(), 514);
    const std::vector<GraphLink> links = loaded->collectLinks();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], (GraphLink{257, 513}));
}

TEST(GraphPort, VersionsAndParameters) {
    auto graph = makeGraph();
    auto constant = addConst(*graph, 1.0f);
    auto math = addMath(*graph, 0.0f, 8.0f);
    GraphPort* out = constant->outputs()[0];
    out->update();
    const uint64_t v = out->version();
    out->update();
    EXPECT_EQ(out->version(), v); // same value: no new version
    constant->value = 2.0f;
    out->update();
    EXPECT_EQ(out->version(), v + 1);

    // An unlinked parameter never overwrites its member.
    GraphPort* b = math->findInput("b");
    b->markDirty();
    EXPECT_TRUE(b->update());
    EXPECT_FLOAT_EQ(math->b, 8.0f);
    // A fresh link reports a change even though the output did not change.
    ASSERT_TRUE(graph->link(*out, *b));
    EXPECT_TRUE(b->update());
    EXPECT_FLOAT_EQ(math->b, 2.0f);
    EXPECT_FALSE(b->update());
    // Unlinked again: back to the parameter value, the member is left as it is.
    graph->removeNode(constant);
    EXPECT_FALSE(math->isReady()); // input a is required and unlinked
    EXPECT_TRUE(b->links().empty());
}

// An input made a parameter while linked stores its member in its own parameter slot: the linked output's
// published value stays what the output published.
TEST(GraphPort, AParameterMadeOfALinkedInputLeavesTheOutputsValue) {
    auto graph = makeGraph();
    auto constant = addConst(*graph, 2.0f);
    auto math = addMath(*graph, 5.0f, 0.0f);
    GraphPort* out = constant->outputs()[0];
    GraphPort* a = math->findInput("a");
    ASSERT_TRUE(graph->link(*out, *a));
    out->update();
    a->makeParameter();
    EXPECT_TRUE(out->publishedValue().equals(PortValue::ofFloat(2.0f)));
    EXPECT_TRUE(a->activeValue().equals(PortValue::ofFloat(5.0f)));
}

} // namespace
} // namespace ql
