// Value nodes evaluated on their own, and the operation name a math node stores.

#include <gtest/gtest.h>

#include "reflection/TypeRegistry.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"
#include "graph/PackedColor.h"
#include "graph/ValueNodes.h"
#include "json/JsonNode.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace ql {
namespace {

// Each case builds a fresh node, sets only the fields it needs and calls evaluate() directly, with
// no graph, so the expected results also depend on the nodes' default fields. Clamping -2 to 0 and
// 7 to 1, for example, relies on a default range of 0 to 1.
TEST(ValueNodes, Evaluate) {
    struct Case {
        const char* name;
        std::function<float()> run;
        float expected;
    };
    // Smoothstep at 1 between 0 and 2 gives t = 0.5, and 0.5 * 0.5 * (3 - 2 * 0.5) = 0.5. Remap
    // takes 2.5 of 10 as a quarter, so 100 + 0.25 * 100 = 125. Green is the second lowest byte,
    // 0x33 = 51. Composing 0.5 gives 127.5, which is cut to 127, not rounded up. An unknown
    // operation leaves the earlier result of 3 untouched.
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
    // Both input bounds keep their defaults, which are equal, so the remap divides by a zero
    // difference.
    empty.x = 1.0f;
    empty.evaluate();
    EXPECT_FALSE(std::isfinite(empty.out));
}

// Saves a math node into a record and reads it back, then reads a name that matches no operation.
TEST(ValueNodes, MathOperationTravelsByName) {
    auto graph = NodeGraph::create();
    graph->addLibrary(valueNodeLibrary());
    // createNode returns a general node pointer; the unchecked cast is valid because the type name
    // passed in belongs to the same class.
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
    // The copy still holds kDivide from the first read, so the final check proves that an unknown
    // name resets the operation to kNone and does not merely leave the field alone.
    record.setString(JsonKey("op"), String("power"));
    JsonRecordReader reader(&record);
    copy->accept(reader);
    EXPECT_EQ(copy->op, MathOpNode::kNone);
}

// The test registers nothing itself, so both tables have to be filled already by the time it runs.
TEST(ValueNodes, ThePortKindsAndMathOperationsAreRegisteredBeforeMain) {
    const NamedValueType* kinds = getTypeRegistry().findNamedValues("GraphPortKind");
    // A fatal assertion, because the pointer is dereferenced below.
    ASSERT_NE(kinds, nullptr);
    const struct {
        const char* name;
        int32_t value;
    } named[] = {{"trigger", 0}, {"int", 1}, {"float", 2}, {"colour", 3}, {"text", 5}, {"multi", 6}};
    for (const auto& n : named) {
        // Checked apart from the value, since "trigger" maps to 0 and a zero alone says little
        // about whether the name exists.
        EXPECT_TRUE(kinds->hasName(n.name)) << n.name;
        EXPECT_EQ(kinds->valueOf(n.name), n.value) << n.name;
    }
    EXPECT_EQ(kinds->nameOf(4), ""); // no name has the value 4
    const NamedValueType* ops = getTypeRegistry().findNamedValues("MathOperation");
    ASSERT_NE(ops, nullptr);
    EXPECT_EQ(ops->table().count(), 5);
    EXPECT_EQ(ops->valueOf("modulo"), MathOpNode::kModulo);
}

TEST(ValueNodes, TimeFollowsTheGraphScalar) {
    auto graph = NodeGraph::create();
    graph->addLibrary(valueNodeLibrary());
    auto time = std::static_pointer_cast<TimeNode>(graph->createNode(TimeNode::kTypeName));
    graph->addNode(time);
    graph->setScalar(10.0);
    // The first evaluation takes the current scalar, 10, as the node's starting point; without it
    // the later readings would have a different origin.
    time->evaluate();
    graph->setScalar(372.25);
    time->evaluate();
    // 372.25 - 10 = 362.25. The fraction is what follows the point, and the degrees wrap at 360,
    // leaving 2.25.
    EXPECT_FLOAT_EQ(time->t, 362.25f);
    EXPECT_FLOAT_EQ(time->frac, 0.25f);
    EXPECT_FLOAT_EQ(time->deg, 2.25f);
    // Restarting the graph does not restart the clock; its reset input does.
    graph->restart();
    time->evaluate();
    EXPECT_FLOAT_EQ(time->t, 362.25f);
    // Relies on the reset port being the last input; the checked cast gives null if another kind
    // of port ends up there.
    auto* reset = dynamic_cast<TriggerPort*>(time->inputs().back());
    ASSERT_NE(reset, nullptr);
    reset->fire();
    // fire() only marks the port. Pulling the inputs hands the pulse to the node, and the
    // evaluation after it moves the starting point to the current scalar, 372.25, so this order
    // matters.
    time->pullInputs();
    time->evaluate();
    EXPECT_FLOAT_EQ(time->t, 0.0f);
    graph->setScalar(373.0);
    time->evaluate();
    // Measured from the reset: 373 - 372.25 = 0.75.
    EXPECT_FLOAT_EQ(time->t, 0.75f);
}

// Mode 0 fires when x reaches the threshold from below, mode 1 when it drops under it. The
// threshold is left at its default of 1.
TEST(ValueNodes, ThresholdFiresOncePerCrossing) {
    struct Case {
        int32_t mode;
        std::vector<float> xs;
        int32_t expectedPulses;
    };
    // In the first row 2 fires, 3 stays above, 0 arms the node again and the last 2 fires. The
    // second row fires on its very first value, so a new node starts out as if it were below the
    // threshold.
    const std::vector<Case> cases = {
        {0, {0.0f, 2.0f, 3.0f, 0.0f, 2.0f}, 2}, // rises twice; staying above does not fire again
        {0, {1.0f, 1.0f, 1.0f}, 1},              // at the threshold counts as reached
        {1, {2.0f, 0.0f, 0.5f, 2.0f, 0.0f}, 2},  // falls twice
        {7, {0.0f, 5.0f, 0.0f, 5.0f}, 0},        // other modes do nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new graph and node for each case, so that neither the remembered side of the threshold
        // nor the pulse count carries over.
        auto graph = NodeGraph::create();
        graph->addLibrary(valueNodeLibrary());
        auto node = std::static_pointer_cast<ThresholdTriggerNode>(graph->createNode(ThresholdTriggerNode::kTypeName));
        ASSERT_NE(node, nullptr);
        node->mode = c.mode;
        // The port's version grows by one per pulse. Only the difference is compared, so its
        // starting value does not matter.
        const uint64_t before = node->trigger->version();
        for (float x : c.xs) {
            node->x = x;
            node->evaluate();
        }
        EXPECT_EQ(node->fired, c.expectedPulses);
        EXPECT_EQ(node->trigger->version() - before, static_cast<uint64_t>(c.expectedPulses));
    }
}

// A threshold node's pulse starts a stopwatch through a link; the stopwatch counts graph time while it runs.
TEST(ValueNodes, TriggersStartAndStopAStopwatch) {
    auto graph = NodeGraph::create();
    graph->addLibrary(valueNodeLibrary());
    auto source = std::static_pointer_cast<FloatConstantNode>(graph->createNode(FloatConstantNode::kTypeName));
    auto threshold = std::static_pointer_cast<ThresholdTriggerNode>(graph->createNode(ThresholdTriggerNode::kTypeName));
    auto watch = std::static_pointer_cast<StopwatchNode>(graph->createNode(StopwatchNode::kTypeName));
    auto reader = std::static_pointer_cast<ClampNode>(graph->createNode(ClampNode::kTypeName));
    graph->addNode(source);
    graph->addNode(threshold);
    graph->addNode(watch);
    graph->addNode(reader);
    // Trigger links do not order evaluation: the stopwatch is evaluated because its value is read.
    ASSERT_TRUE(graph->link(*watch->findOutput("elapsed"), *reader->findInput("x")));
    ASSERT_TRUE(graph->link(*source->findOutput("value"), *threshold->findInput("x")));
    ASSERT_TRUE(graph->link(*threshold->findOutput("trigger"), *watch->findInput("start")));
    source->value = 0.0f;
    graph->setScalar(5.0);
    graph->evaluate();
    // As trigger links give no order, the stopwatch may be evaluated before the threshold fires in
    // the same pass; a second pass lets the pulse reach it.
    graph->evaluate();
    // A new trigger link counts as one pulse (the input starts one version behind its output).
    EXPECT_TRUE(watch->running);
    // Cleared by hand so that only a new pulse can make the later check true.
    watch->running = false;
    source->value = 2.0f; // crosses the threshold of 1: one pulse
    // The field was written directly, past the port, so the port has to be marked for the linked
    // input to pick up the new value.
    source->findOutput("value")->markDirty();
    graph->setScalar(7.0);
    graph->evaluate();
    graph->evaluate();
    EXPECT_TRUE(watch->running);
    graph->setScalar(9.5);
    graph->evaluate();
    // The stopwatch started at 7, so 9.5 - 7 = 2.5.
    EXPECT_FLOAT_EQ(watch->elapsed, 2.5f);
    auto* stop = static_cast<TriggerPort*>(watch->findInput("stop"));
    stop->fire(); // a parameter input fires itself at its next update
    // The pulse stays pending until the next graph evaluation consumes it.
    EXPECT_TRUE(stop->pending());
    graph->evaluate();
    EXPECT_FALSE(watch->running);
    EXPECT_FALSE(watch->alwaysEvaluate());
}

TEST(ValueNodes, AGraphHoldsOneOutputNode) {
    auto graph = NodeGraph::create();
    graph->addLibrary(valueNodeLibrary());
    const NodeTypeEntry* entry = valueNodeLibrary()->find(GraphOutputNode::kTypeName);
    ASSERT_NE(entry, nullptr);
    // With no graph given there is no existing output node to conflict with, so creation is
    // allowed.
    EXPECT_TRUE(entry->canCreate(nullptr));
    auto output = graph->createNode(GraphOutputNode::kTypeName);
    ASSERT_NE(output, nullptr);
    graph->addNode(output);
    EXPECT_EQ(graph->outputNode(), output.get());
    EXPECT_FALSE(entry->canCreate(graph.get()));
    EXPECT_EQ(graph->createNode(GraphOutputNode::kTypeName), nullptr);
    // A copy of the graph has its own output node.
    std::shared_ptr<NodeGraph> copy;
    // Copying has to create an output node as well, and the limit of one per graph must not get in
    // the way or log an error.
    EXPECT_EQ(test::errorsDuring([&] { copy = graph->workingCopy(); }), 0);
    ASSERT_EQ(copy->nodes().size(), 1u);
    EXPECT_EQ(copy->outputNode(), copy->nodes()[0].get());
    EXPECT_EQ(graph->outputNode(), output.get());
    // Removing the node also clears the graph's pointer to it, which makes room for another.
    graph->removeNode(output);
    EXPECT_EQ(graph->outputNode(), nullptr);
    EXPECT_TRUE(entry->canCreate(graph.get()));
    // Other entries allow any graph, a null one included.
    EXPECT_TRUE(valueNodeLibrary()->find(TimeNode::kTypeName)->canCreate(nullptr));
    EXPECT_TRUE(valueNodeLibrary()->find(TimeNode::kTypeName)->flag());
}

// The library takes over entries passed as raw pointers, including a duplicate that it refuses.
TEST(NodeTypeLibrary, TheFirstRegistrationOfANameStays) {
    NodeTypeLibrary library;
    int actions = 0;
    // Shared with the entries because locals are destroyed in reverse order: the library goes
    // last, and its remaining entry still increments the counter in its destructor.
    auto destroyed = std::make_shared<int>(0);
    struct CountingEntry : NodeTypeEntry {
        CountingEntry(std::shared_ptr<int> counter, Make make, std::function<void()> action)
            : NodeTypeEntry(std::move(make), std::move(action), nullptr, false), counter_(std::move(counter)) {}
        ~CountingEntry() override { ++*counter_; }
        std::shared_ptr<int> counter_;
    };
    registerNodeType(library, "Values|Float",
                     new CountingEntry(destroyed, [] { return static_cast<ReflectedObject*>(new FloatConstantNode()); },
                                       [&actions] { ++actions; }));
    // This entry makes a different node type and has an empty action, so the checks below can tell
    // which registration survived.
    registerNodeType(library, "Values|Float",
                     new CountingEntry(destroyed, [] { return static_cast<ReflectedObject*>(new TimeNode()); }, [] {}));
    EXPECT_EQ(*destroyed, 1) << "the second entry is deleted at once";
    EXPECT_EQ(library.size(), 1u);
    const auto node = library.createNode("Values|Float");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->typeName(), FloatConstantNode::kTypeName);
    library.find("Values|Float")->invokeAction();
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(library.find("Values|Float")->flag());
    EXPECT_EQ(library.createNode("Values|Nothing"), nullptr);
}

// Colours and four-float vectors pass through a record and back, then the fallback and the
// single-channel helpers are checked.
TEST(PackedColor, ColourAndVec4Visits) {
    ColorConstantNode node;
    node.colour = packColor(1.0f, 0.5f, 0.0f, 0.25f);
    JsonObject record;
    {
        JsonRecordWriter writer(&record);
        node.accept(writer);
        std::array<float, 4> v{1.0f, 2.0f, 3.0f, 4.0f};
        visitVec4(writer, "v", v, {});
    }
    ColorConstantNode copy;
    // Cleared so that a read that did nothing could not pass.
    copy.colour = 0;
    std::array<float, 4> v{};
    {
        JsonRecordReader reader(&record);
        copy.accept(reader);
        // The default differs from the stored vector, so falling back to it would show up.
        visitVec4(reader, "v", v, {9.0f, 9.0f, 9.0f, 9.0f});
    }
    EXPECT_EQ(copy.colour, node.colour);
    EXPECT_EQ(v, (std::array<float, 4>{1.0f, 2.0f, 3.0f, 4.0f}));
    // An array of another length, or none, gives the default.
    JsonObject shorter;
    auto* three = new JsonArray();
    shorter.add(JsonKey("v"), three);
    three->addFloat(1.0f);
    three->addFloat(2.0f);
    three->addFloat(3.0f);
    JsonRecordReader reader(&shorter);
    // The default replaces the vector as a whole: the three stored numbers are not combined with
    // the default's last one.
    visitVec4(reader, "v", v, {9.0f, 8.0f, 7.0f, 6.0f});
    EXPECT_EQ(v, (std::array<float, 4>{9.0f, 8.0f, 7.0f, 6.0f}));
    visitVec4(reader, "missing", v, {0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(v, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
    uint32_t colour = 0x11223344u;
    // Channel 0 is the lowest byte, so channel 2 covers bits 16 to 23 and turns 0x22 into 0xFF
    // while the other bytes stay.
    packColorChannel(colour, 2, 1.0f);
    EXPECT_EQ(colour, 0x11FF3344u);
    packColorChannel(colour, 4, 0.0f); // no such channel
    EXPECT_EQ(colour, 0x11FF3344u);
    EXPECT_FLOAT_EQ(unpackColorChannel(colour, 3), 0x11 / 255.0f);
}

// The output node takes ports copied from another node; the owner hands values to them by port id.
TEST(ValueNodes, OutputPortsTakeValuesById) {
    auto graph = NodeGraph::create();
    graph->addLibrary(valueNodeLibrary());
    EXPECT_FALSE(graph->applyPortValues({})) << "no output node yet";
    auto output = graph->createNode(GraphOutputNode::kTypeName);
    graph->addNode(output);
    FloatConstantNode source;
    // The copies belong to no node of the graph until the output node adopts them below.
    const std::vector<GraphPort*> copies = source.clonePorts();
    ASSERT_EQ(copies.size(), 1u);
    output->adoptPorts(copies);
    ASSERT_EQ(output->outputs().size(), 1u);
    GraphPort* port = output->outputs().front();
    EXPECT_EQ(port->owner(), output.get());
    // Adoption gives the port an id in its new owner's range: the low byte tells ports of one node
    // apart and the remaining bits are the node's base.
    EXPECT_EQ(port->id() & ~0xFF, output->idBase());
    // The result reports whether a value changed, not whether the id was found, so repeating the
    // same value gives false.
    EXPECT_TRUE(graph->applyPortValues({{port->id(), PortValue::ofFloat(2.5f)}}));
    EXPECT_FALSE(graph->applyPortValues({{port->id(), PortValue::ofFloat(2.5f)}})) << "same value again";
    EXPECT_FALSE(graph->applyPortValues({{port->id() + 7, PortValue::ofFloat(1.0f)}})) << "unknown id";
    // An unknown id removes nothing, which leaves the real port in place for the next call.
    EXPECT_FALSE(output->removePortById(port->id() + 7));
    EXPECT_TRUE(output->removePortById(port->id()));
    EXPECT_TRUE(output->outputs().empty());
    EXPECT_EQ(output->findOutput("value"), nullptr);
}

} // namespace
} // namespace ql
