// The expression language and the expression node.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/StringBuilder.h"
#include "graph/ExpressionNode.h"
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

// Compiles short texts with MathExpression against doubles the caller owns, then runs
// ExpressionNode inside a graph and through a JSON round trip. Variables are passed as pairs of
// name and address, so the numbers must outlive their use. On the node, addVariable gives a float
// input of that name and setExpression sets the text; after evaluate the outcome is in result and
// compileFailed.
TEST(MathExpression, EvaluatesTheLanguage) {
    double a = 3.0, b = -2.0;
    const std::vector<ExpressionVariable> vars{{"a", &a}, {"b", &b}};
    struct Case {
        const char* text;
        double want;
    };
    // Unary minus binds tighter than ^, so -a^2 is (-3)^2 = 9, while 2^3^2 is 8^2 = 64 and not 2^9
    // = 512. log is base 10, ln base e.
    const Case cases[] = {
        {"a*2+1", 7},        {"1 + 2 * 3", 7},      {"(1 + 2) * 3", 9},    {"2^3^2", 64}, // left to right
        {"-a^2", 9},         {"--a", 3},            {"7 % 4", 3},          {"a / b", -1.5},
        {"sqrt(16) + abs(b)", 6}, {"max(a, b) - min(a, b)", 5}, {"pow(2, 10)", 1024}, {"floor(2.7)", 2},
        {"log(1000)", 3},    {"ln(e)", 1},          {"cos(pi)", -1},       {"1e3 + .5", 1000.5},
    };
    for (const Case& c : cases) {
        int32_t error = -1;
        const MathExpression e = MathExpression::compile(c.text, vars, &error);
        ASSERT_TRUE(e.valid()) << c.text << " error at " << error;
        EXPECT_NEAR(e.evaluate(), c.want, 1e-9) << c.text;
    }
    a = 10.0; // variables are read at evaluation
    EXPECT_EQ(MathExpression::compile("a+1", vars, nullptr).evaluate(), 11.0);
}

TEST(MathExpression, RefusesWhatDoesNotParse) {
    double a = 1.0;
    const std::vector<ExpressionVariable> vars{{"a", &a}};
    // The brackets match, so this text is refused for its depth or length, not for its grammar.
    const std::string deep = std::string(200, '(') + "1" + std::string(200, ')');
    for (const std::string& text : {std::string(""), std::string("1 +"), std::string("a b"), std::string("c + 1"),
                                    std::string("sin 2"), std::string("max(1)"), std::string("(1"), std::string("1)"),
                                    std::string("#"), deep, std::string(5000, '1')}) {
        // Starting from 0 makes the check below fail if compile leaves the position unwritten.
        // Even the empty text has to report one above 0.
        int32_t error = 0;
        EXPECT_FALSE(MathExpression::compile(text, vars, &error).valid()) << text.substr(0, 20);
        EXPECT_GT(error, 0);
    }
}

struct Source : ReflectedObject {
    Source() { addFloatOutput(*this, &value, "value"); }
    const char* typeName() const override { return "Test|Source"; }
    float value = 3.0f;
};

TEST(ExpressionNode, ComputesFromItsFloatInputsAndKeepsItsValueOnFailure) {
    auto graph = NodeGraph::create();
    auto node = std::make_shared<ExpressionNode>();
    // The variable has to exist before the link below, which finds the input port by this name.
    ASSERT_TRUE(node->addVariable("a"));
    EXPECT_FALSE(node->addVariable("a"));
    node->setExpression("a*2+1");
    graph->addNode(node);
    auto source = std::make_shared<Source>();
    graph->addNode(source);
    ASSERT_TRUE(graph->link(*source->findOutput("value"), *node->findInput("a")));
    graph->evaluate();
    EXPECT_EQ(node->result, 7.0f);

    // A variable added after compiling is not one until the text changes.
    ASSERT_TRUE(node->addVariable("b"));
    node->setExpression("a*2+1"); // unchanged: no recompilation
    node->evaluate();
    EXPECT_EQ(node->result, 7.0f);
    // New text compiles against the variables present now, so b resolves; the source still gives
    // 3, and 3 + 0 is 3.
    node->setExpression("a + b");
    node->evaluate();
    EXPECT_FALSE(node->compileFailed);
    EXPECT_EQ(node->result, 3.0f); // b is a parameter at 0

    node->setExpression(""); // fails: the output keeps its value
    node->evaluate();
    EXPECT_TRUE(node->compileFailed);
    EXPECT_EQ(node->result, 3.0f);
}

TEST(ExpressionNode, SavesItsVariablesAndTextAndLoadsThemBack) {
    auto graph = NodeGraph::create();
    graph->addLibrary(valueNodeLibrary());
    auto node = std::make_shared<ExpressionNode>();
    node->addVariable("x");
    node->addVariable("y");
    node->setExpression("x - y");
    graph->addNode(node);
    JsonObject root;
    {
        JsonRecordWriter writer(&root);
        graph->accept(writer);
    }
    StringBuilder text;
    writeJsonFormatted(&root, text, String(""));
    // The reader gets a raw pointer, so parsed keeps ownership and has to live until accept
    // returns.
    std::unique_ptr<JsonNode> parsed(parseJson(text.toString()));
    ASSERT_TRUE(parsed);
    auto loaded = NodeGraph::create();
    // Loading creates nodes from their type names, so this graph needs the library too.
    loaded->addLibrary(valueNodeLibrary());
    JsonRecordReader reader(parsed.get());
    loaded->accept(reader);
    ASSERT_EQ(loaded->nodes().size(), 1u);
    auto* copy = dynamic_cast<ExpressionNode*>(loaded->nodes()[0].get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->expression(), "x - y");
    ASSERT_NE(copy->findInput("y"), nullptr);
    EXPECT_EQ(copy->findInput("y")->id(), node->findInput("y")->id());
    // This succeeds if both names came back as variables; an unknown name does not compile, as c +
    // 1 shows above.
    copy->evaluate();
    EXPECT_FALSE(copy->compileFailed);
}

} // namespace
} // namespace ql
