// Value nodes evaluated on their own, and the operation name a math node stores.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "graph/NodeGraph.h"
#include "graph/ValueNodes.h"
#include "json/JsonNode.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace ql {
namespace {

TEST(ValueNodes, Evaluate) {
    struct Case {
        const char* name;
        std::function<float()> run;
        float expected;
    };
    const std::vector<Case> cases = {
        {"clamp below", [] { ClampNode n; n.x = -2.0f; n.evaluate(); return n.out; }, 0.0f},
        {"clamp above", [] { ClampNode n; n.x = 7.0f; n.evaluate(); return n.out; }, 1.0f},
        {"step below edge", [] { StepNode n; n.x = 0.5f; n.evaluate(); return n.out; }, 0.0f},
        {"step at edge", [] { StepNode n; n.x = 1.0f; n.evaluate(); return n.out; }, 1.0f},
        {"smoothstep middle", [] { SmoothstepNode n; n.edge1 = 2.0f; n.x = 1.0f; n.evaluate(); return n.out; }, 0.5f},
        {"smoothstep empty range", [] { SmoothstepNode n; n.edge0 = 2.0f; n.edge1 = 2.0f; n.x = 5.0f; n.evaluate(); return n.out; }, 0.0f},
        {"remap", [] { RemapNode n; n.inHi = 10.0f; n.outLo = 100.0f; n.outHi = 200.0f; n.x = 2.5f; n.evaluate(); return n.out; }, 125.0f},
        {"math modulo", [] { MathOpNode n; n.op = MathOpNode::kModulo; n.a = 7.5f; n.b = 2.0f; n.evaluate(); return n.result; }, 1.5f},
        {"math unknown op keeps out", [] { MathOpNode n; n.op = MathOpNode::kNone; n.result = 3.0f; n.a = 1.0f; n.evaluate(); return n.result; }, 3.0f},
        {"split green", [] { ColorSplitNode n; n.colour = 0x00003300u; n.evaluate(); return n.c[1]; }, 51.0f / 255.0f},
        {"compose red byte", [] { ColorComposeNode n; n.c[0] = 0.5f; n.evaluate(); return static_cast<float>(n.colour & 0xFF); }, 127.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.run(), c.expected);
    }
    RemapNode empty; // an empty input range gives inf or NaN, without failing
    empty.x = 1.0f;
    empty.evaluate();
    EXPECT_FALSE(std::isfinite(empty.out));
}

TEST(ValueNodes, MathOperationTravelsByName) {
    auto graph = NodeGraph::create();
    graph->addLibrary(valueNodeLibrary());
    auto node = std::static_pointer_cast<MathOpNode>(graph->createNode(MathOpNode::kTypeName));
    node->op = MathOpNode::kDivide;
    graph->addNode(node);
    JsonObject record;
    {
        JsonRecordWriter writer(&record);
        node->accept(writer);
    }
    auto copy = std::make_shared<MathOpNode>();
    {
        JsonRecordReader reader(&record);
        copy->accept(reader);
    }
    EXPECT_EQ(copy->op, MathOpNode::kDivide);
    record.setString(JsonKey("op"), String("power"));
    JsonRecordReader reader(&record);
    copy->accept(reader);
    EXPECT_EQ(copy->op, MathOpNode::kNone);
}

TEST(ValueNodes, TimeFollowsTheGraphScalar) {
    auto graph = NodeGraph::create();
    graph->addLibrary(valueNodeLibrary());
    auto time = std::static_pointer_cast<TimeNode>(graph->createNode(TimeNode::kTypeName));
    graph->addNode(time);
    graph->setScalar(10.0);
    time->evaluate();
    graph->setScalar(372.25);
    time->evaluate();
    EXPECT_FLOAT_EQ(time->t, 362.25f);
    EXPECT_FLOAT_EQ(time->frac, 0.25f);
    EXPECT_FLOAT_EQ(time->deg, 2.25f);
    graph->restart();
    time->evaluate();
    EXPECT_FLOAT_EQ(time->t, 0.0f);
}

} // namespace
} // namespace ql
