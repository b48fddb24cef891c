// The curve node: segment evaluation, play modes and triggers over the graph's time.

#include <gtest/gtest.h>

#include <memory>

#include "graph/CurveNode.h"
#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"

namespace ql {
namespace {

CurveSegment segment(uint32_t kind, float end, float v0, float v1 = 0.0f) {
    CurveSegment s;
    s.kind = kind;
    s.endTime = end;
    s.values[0] = v0;
    s.values[1] = v1;
    return s;
}

TEST(SegmentCurve, EvaluatesEachKindAndHoldsTheLastFirstValuePastTheEnd) {
    SegmentCurve linear;
    linear.segments = {segment(CurveSegment::kLinear, 2.0f, 0.0f, 1.0f)};
    SegmentCurve two;
    two.segments = {segment(CurveSegment::kConstant, 1.0f, 5.0f), segment(CurveSegment::kLinear, 3.0f, 0.0f, 8.0f)};
    SegmentCurve eased;
    CurveSegment e;
    e.kind = CurveSegment::kEased;
    e.endTime = 1.0f;
    const float xs[4] = {0, 0, 1, 0};     // x(u) = u
    const float ys[4] = {0, 1, 0, 0};     // y(u) = u^2
    for (int i = 0; i < 4; ++i) e.values[i] = xs[i], e.values[4 + i] = ys[i];
    eased.segments = {e};
    SegmentCurve skipped;
    skipped.segments = {segment(9, 1.0f, 100.0f), segment(CurveSegment::kLinear, 2.0f, 0.0f, 2.0f)};
    struct Case {
        const SegmentCurve* curve;
        float t, want;
    };
    const Case cases[] = {
        {&linear, 0.5f, 0.25f}, {&linear, 2.0f, 0.0f}, {&two, 0.5f, 5.0f}, {&two, 2.0f, 4.0f},
        {&eased, 0.5f, 0.25f},  {&skipped, 1.0f, 1.0f}, // an unknown kind does not move the start
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve->evaluate(c.t), c.want, 1e-4f) << c.t;
    EXPECT_EQ(SegmentCurve{}.evaluate(1.0f), 0.0f);
    EXPECT_EQ(two.duration(), 3.0f);
}

class Pulse : public ReflectedObject {
public:
    Pulse() { out = addTriggerOutput(*this, "fire"); }
    const char* typeName() const override { return "Test|Pulse"; }
    TriggerPort* out;
};

// Takes the curve's value, so that the curve is linked and in the evaluation order (trigger links alone
// do not order nodes).
class Sink : public ReflectedObject {
public:
    Sink() { addFloatInput(*this, &value, "value"); }
    const char* typeName() const override { return "Test|Sink"; }
    float value = 0.0f;
};

struct Rig {
    std::shared_ptr<NodeGraph> graph = NodeGraph::create();
    std::shared_ptr<CurveNode> curve = std::make_shared<CurveNode>();
    std::shared_ptr<Pulse> pulse = std::make_shared<Pulse>();
    std::shared_ptr<Sink> sink = std::make_shared<Sink>();
    explicit Rig(int mode) {
        graph->addNode(sink);
        curve->playMode = mode;
        curve->curve.segments = {segment(CurveSegment::kLinear, 2.0f, 0.0f, 1.0f)};
        graph->addNode(curve);
        graph->addNode(pulse);
        EXPECT_TRUE(graph->link(*pulse->out, *curve->findInput("start")));
        EXPECT_TRUE(graph->link(*curve->findOutput("value"), *sink->findInput("value")));
        graph->evaluate();
        EXPECT_TRUE(curve->playing) << "a fresh link reaches the trigger as a pulse";
    }
    float at(double t) {
        graph->setScalar(t);
        graph->evaluate();
        EXPECT_EQ(sink->value, curve->value);
        return curve->value;
    }
};

TEST(CurveNode, ModeZeroStartsByItselfAndLoops) {
    auto graph = NodeGraph::create();
    auto curve = std::make_shared<CurveNode>();
    curve->curve.segments = {segment(CurveSegment::kLinear, 2.0f, 0.0f, 1.0f)};
    graph->addNode(curve);
    graph->setScalar(10.0);
    curve->evaluate(); // not linked: driven by hand
    EXPECT_TRUE(curve->playing);
    graph->setScalar(11.0);
    curve->evaluate();
    EXPECT_NEAR(curve->value, 0.5f, 1e-6f);
    graph->setScalar(12.0);
    curve->evaluate(); // the end: starts over from here
    EXPECT_TRUE(curve->playing);
    EXPECT_EQ(curve->startTime, 12.0);
}

TEST(CurveNode, ModeOnePlaysOncePerTriggerAndModeTwoLoops) {
    Rig once(1); // started by the link at time 0
    EXPECT_NEAR(once.at(1.0), 0.5f, 1e-6f);
    EXPECT_EQ(once.at(2.0), 0.0f); // at the end: the start value, and playback stops
    EXPECT_FALSE(once.curve->playing);
    EXPECT_EQ(once.at(3.0), 0.0f); // waits for the next trigger
    once.pulse->out->fire();
    EXPECT_EQ(once.at(3.0), 0.0f);
    EXPECT_NEAR(once.at(4.0), 0.5f, 1e-6f);
    EXPECT_EQ(once.at(5.0), 0.0f);
    EXPECT_FALSE(once.curve->playing);

    Rig loop(2);
    EXPECT_NEAR(loop.at(1.5), 0.75f, 1e-6f);
    loop.at(2.0); // the end: loops
    EXPECT_TRUE(loop.curve->playing);
    EXPECT_NEAR(loop.at(3.0), 0.5f, 1e-6f);
    loop.pulse->out->fire(); // a trigger during playback restarts from the beginning
    EXPECT_EQ(loop.at(3.5), 0.0f);
    EXPECT_NEAR(loop.at(4.5), 0.5f, 1e-6f);
}

// Unlinked, the trigger is the node's own parameter: firing it starts playback at the next pull.
TEST(CurveNode, FiringTheUnlinkedTriggerStartsPlayback) {
    auto graph = NodeGraph::create();
    auto curve = std::make_shared<CurveNode>();
    curve->playMode = 1;
    curve->curve.segments = {segment(CurveSegment::kLinear, 2.0f, 0.0f, 1.0f)};
    graph->addNode(curve);
    graph->setScalar(5.0);
    curve->pullInputs();
    EXPECT_FALSE(curve->playing);
    auto* trigger = dynamic_cast<TriggerPort*>(curve->findInput("start"));
    ASSERT_NE(trigger, nullptr);
    trigger->fire();
    curve->pullInputs();
    EXPECT_TRUE(curve->playing);
    EXPECT_EQ(curve->startTime, 5.0);
}

} // namespace
} // namespace ql
