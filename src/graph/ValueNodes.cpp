/*
 * Implements the small nodes that hold, compute, time or watch values in a graph, and the library
 * that creates them. Constructors bind ports to the node's own fields by address, so evaluate()
 * reads its inputs and leaves its results in plain members. accept() passes a node's settings
 * through a FieldVisitor, whose return value replaces the field. The time nodes read their clock
 * from the owning graph's scalar, and the output node keeps its graph's pointer to it up to date.
 */
#include "graph/ValueNodes.h"

#include "graph/CurveNode.h"
#include "graph/ExpressionNode.h"
#include "graph/GraphAsset.h"

#include <cmath>
#include <cstring>

#include "core/String.h"
#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"
#include "graph/PackedColor.h"
#include "graph/TextureSource.h"
#include "reflection/FieldVisitor.h"
#include "reflection/TypeRegistry.h"

namespace ql {

namespace {

// Named-value types of the value nodes, registered before main in this order: the kinds of the ports
// that carry values (the four-float kind 4 has no name here), then the math node's operations, which
// its documents store by name.
[[maybe_unused]] NamedValueType* const kValueNodesPortKinds = registerNamedValuesAtLoad(
    "GraphPortKind",
    {{"trigger", kPortTrigger}, {"int", kPortInt}, {"float", kPortFloat}, {"colour", kPortColor}, {"text", kPortText},
     {"multi", kPortMulti}});
// Renaming an entry makes documents that hold the old name read as kNone in MathOpNode::accept().
NamedValueType* const kValueNodesMathOperations = registerNamedValuesAtLoad(
    "MathOperation", {{"add", MathOpNode::kAdd},
                      {"subtract", MathOpNode::kSubtract},
                      {"multiply", MathOpNode::kMultiply},
                      {"divide", MathOpNode::kDivide},
                      {"modulo", MathOpNode::kModulo}});

} // namespace

// The output port reads the value field itself, so this node needs no evaluate().
FloatConstantNode::FloatConstantNode() { addFloatOutput(*this, &value, "value"); }

void FloatConstantNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    // The default is the constructor's value, so that a stored value always reads back.
    value = visitor.visitFloat(value, "value", 1.0f);
}

ColorConstantNode::ColorConstantNode() { addColorOutput(*this, &colour, "colour"); }

void ColorConstantNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    visitColor(visitor, colour, "colour");
}

MathOpNode::MathOpNode() {
    addFloatInput(*this, &a, "a");
    addFloatInput(*this, &b, "b")->makeParameter();
    addFloatOutput(*this, &result, "out");
}

void MathOpNode::accept(FieldVisitor& visitor) {
    // The operation is stored by its name in the registered type; an unknown name reads as no operation.
    const NamedValueType* ops = kValueNodesMathOperations;
    // The type pointer is null until load-time registration has run; in that case an empty name is
    // visited and op ends as kNone.
    const String name(ops != nullptr ? ops->nameOf(op).c_str() : "");
    const String read = visitor.visitString(name, "op", String(""));
    op = ops != nullptr && ops->has(read.view()) ? ops->valueOf(read.view()) : kNone;
    b = visitor.visitFloat(b, "b", 0.0f);
    // The base is visited after op and b here, while the other nodes visit it first; moving the
    // call changes the order in which a visitor meets the fields.
    ReflectedObject::accept(visitor);
}

void MathOpNode::evaluate() {
    ++evaluations;
    switch (op) {
    case kAdd: result = a + b; break;
    case kSubtract: result = a - b; break;
    case kMultiply: result = a * b; break;
    // Float division by zero does not trap: 5 / 0 gives infinity and 0 / 0 gives NaN, and either
    // goes on to the output.
    case kDivide: result = a / b; break;
    // The remainder takes the sign of a, so -5 modulo 3 is -2, not 1. A zero b gives NaN.
    case kModulo: result = std::fmod(a, b); break;
    // Reached for kNone and for values outside the enum; the previous result stays on the output.
    default: break;
    }
}

ClampNode::ClampNode() {
    addFloatInput(*this, &lo, "lo")->makeParameter();
    addFloatInput(*this, &hi, "hi")->makeParameter();
    addFloatInput(*this, &x, "x");
    addFloatOutput(*this, &out, "out");
}

void ClampNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    lo = visitor.visitFloat(lo, "lo", 0.0f);
    hi = visitor.visitFloat(hi, "hi", 0.0f);
}

// Still defined when the bounds are swapped, unlike std::clamp: with lo = 2 and hi = 1, x = 0
// gives 2 and x = 3 gives 1. A NaN x fails both comparisons and passes through.
void ClampNode::evaluate() { out = x < lo ? lo : (hi < x ? hi : x); }

StepNode::StepNode() {
    addFloatInput(*this, &edge, "edge")->makeParameter();
    addFloatInput(*this, &x, "x");
    addFloatOutput(*this, &out, "out");
}

void StepNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    edge = visitor.visitFloat(edge, "edge", 0.0f);
}

// The edge itself counts as reached: x equal to edge gives 1.
void StepNode::evaluate() { out = x < edge ? 0.0f : 1.0f; }

SmoothstepNode::SmoothstepNode() {
    addFloatInput(*this, &x, "x");
    addFloatInput(*this, &edge0, "edge0")->makeParameter();
    addFloatInput(*this, &edge1, "edge1")->makeParameter();
    addFloatOutput(*this, &out, "out");
}

void SmoothstepNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    edge0 = visitor.visitFloat(edge0, "edge0", 0.0f);
    edge1 = visitor.visitFloat(edge1, "edge1", 0.0f);
}

void SmoothstepNode::evaluate() {
    // Guards the division below. The negated form also catches a NaN edge, and a new node, whose
    // edges are both 0, gives 0.
    if (!(edge0 < edge1)) {
        out = 0.0f;
        return;
    }
    float t = (x - edge0) / (edge1 - edge0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // Flat at both ends because t is limited to 0..1 first. With edges 2 and 6 and x = 3, t is
    // 0.25 and out is 0.0625 * 2.5 = 0.15625.
    out = t * t * (3.0f - 2.0f * t);
}

RemapNode::RemapNode() {
    addFloatInput(*this, &x, "x");
    addFloatOutput(*this, &out, "out");
}

void RemapNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    // The bounds are nested one level down. If the visitor does not open the object they keep
    // their values, and endObject() is called only for an object that was opened.
    if (visitor.beginObject("in", nullptr)) {
        inLo = visitor.visitFloat(inLo, "lo", 0.0f);
        inHi = visitor.visitFloat(inHi, "hi", 0.0f);
        visitor.endObject();
    }
    if (visitor.beginObject("out", nullptr)) {
        outLo = visitor.visitFloat(outLo, "lo", 0.0f);
        outHi = visitor.visitFloat(outHi, "hi", 0.0f);
        visitor.endObject();
    }
}

// From 0..10 to 100..200, x = 2.5 gives 125 and x = 12 gives 220. While all four bounds are still
// 0 the result is NaN for every x.
void RemapNode::evaluate() { out = outLo + (x - inLo) / (inHi - inLo) * (outHi - outLo); }

ColorComposeNode::ColorComposeNode() {
    static const char* const kNames[4] = {"c0", "c1", "c2", "c3"};
    for (int i = 0; i < 4; ++i) addFloatInput(*this, &c[i], kNames[i])->makeParameter();
    addColorOutput(*this, &colour, "colour");
}

void ColorComposeNode::evaluate() { colour = packColor(c[0], c[1], c[2], c[3]); }

ColorSplitNode::ColorSplitNode() {
    static const char* const kNames[4] = {"c0", "c1", "c2", "c3"};
    addColorInput(*this, &colour, "colour");
    for (int i = 0; i < 4; ++i) addFloatOutput(*this, &c[i], kNames[i]);
}

void ColorSplitNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    static const char* const kNames[4] = {"c0", "c1", "c2", "c3"};
    for (int i = 0; i < 4; ++i) c[i] = visitor.visitFloat(c[i], kNames[i], 0.0f);
}

void ColorSplitNode::evaluate() {
    // Byte 255 gives exactly 1 and byte 128 about 0.502.
    for (int i = 0; i < 4; ++i) c[i] = static_cast<float>(colorByte(colour, i)) / 255.0f;
}

TimeNode::TimeNode() {
    addTriggerInput(*this, "reset")->makeParameter();
    // Takes the port just added, so this line must directly follow addTriggerInput(). The reset
    // only clears the flag; the next evaluate() then takes the scalar of that moment as its new
    // zero.
    static_cast<TriggerPort*>(inputs().back())->setCallback([this](TriggerPort&) { started = false; });
    addFloatOutput(*this, &t, "t");
    addFloatOutput(*this, &frac, "frac");
    addFloatOutput(*this, &deg, "deg");
    addFloatOutput(*this, &sine, "sine");
    addFloatOutput(*this, &cosine, "cosine");
}

void TimeNode::evaluate() {
    const double s = graph() != nullptr ? graph()->scalar() : 0.0;
    // If the scalar is 12.5 at the first evaluation, that one yields 0, and at 14.75 t is 2.25 and
    // frac 0.25.
    if (!started) {
        start = s;
        started = true;
    }
    // Subtracted in double before narrowing, so a large scalar does not cost the outputs their
    // fine steps.
    elapsed = s - start;
    t = static_cast<float>(elapsed);
    frac = static_cast<float>(elapsed - std::floor(elapsed));
    // One second counts as one degree here, wrapping at 360, whereas sine and cosine below take
    // the seconds as radians.
    deg = static_cast<float>(std::fmod(elapsed, 360.0));
    sine = static_cast<float>(std::sin(elapsed));
    cosine = static_cast<float>(std::cos(elapsed));
}

StopwatchNode::StopwatchNode() {
    TriggerPort* startInput = addTriggerInput(*this, "start");
    startInput->makeParameter();
    // Firing start again while running begins again from the present scalar.
    startInput->setCallback([this](TriggerPort&) {
        running = true;
        start = graph() != nullptr ? graph()->scalar() : 0.0;
    });
    TriggerPort* stopInput = addTriggerInput(*this, "stop");
    stopInput->makeParameter();
    // running is what alwaysEvaluate() returns, so stopping ends the request to be evaluated on
    // every pass. The start time is left alone.
    stopInput->setCallback([this](TriggerPort&) { running = false; });
    addFloatOutput(*this, &elapsed, "elapsed");
}

void StopwatchNode::evaluate() {
    const double now = graph() != nullptr ? graph()->scalar() : 0.0;
    elapsed = static_cast<float>(now - start);
}

ThresholdTriggerNode::ThresholdTriggerNode() {
    trigger = addTriggerOutput(*this, "trigger");
    addFloatInput(*this, &x, "x");
    addFloatInput(*this, &threshold, "threshold")->makeParameter();
}

void ThresholdTriggerNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    threshold = visitor.visitFloat(threshold, "threshold", 0.0f);
    mode = visitor.visitInt(mode, "mode", 0);
}

void ThresholdTriggerNode::evaluate() {
    // Leaves before the latch is touched, so an unsupported mode keeps its state.
    if (mode != 0 && mode != 1) return;
    const bool beyond = mode == 0 ? x >= threshold : x < threshold;
    // With mode 0 and threshold 1, the inputs 0.5, 1.2, 1.5, 0.8, 1.0 fire at 1.2 and at 1.0: 1.5
    // is held back by the latch and 0.8 clears it. The latch starts clear, so an x already beyond
    // the threshold fires on the first evaluation.
    if (latched) {
        if (!beyond) latched = false;
        return;
    }
    if (beyond) {
        // Set before the pulse goes out, so that an evaluation caused by fire() itself would find
        // the latch closed.
        latched = true;
        ++fired;
        if (trigger != nullptr) trigger->fire();
    }
}

FloatInputNode::FloatInputNode() { addFloatInput(*this, &value, "value"); }

TextureInputNode::TextureInputNode() { addTextureInput(*this, &texture, "texture"); }

GraphOutputNode::~GraphOutputNode() {
    // Keeps the graph from holding a pointer to a destroyed node. The comparison leaves the entry
    // alone when another output node has taken it over.
    if (graph() != nullptr && graph()->outputNode() == this) graph()->setOutputNode(nullptr);
}

void GraphOutputNode::setGraph(NodeGraph* next) {
    // Has to come before the base call, after which graph() no longer returns the graph being
    // left.
    if (graph() != nullptr && graph()->outputNode() == this) graph()->setOutputNode(nullptr);
    ReflectedObject::setGraph(next);
    if (next != nullptr) next->setOutputNode(this);
}

// The output type gets a hand-made entry because it carries a condition: its last function accepts
// a null graph or one that has no output node yet. The remaining types need only their class.
void registerStandardNodeTypes(NodeTypeLibrary& lib) {
    // A graph holds at most one output node.
    registerNodeType(lib, GraphOutputNode::kTypeName,
                     new NodeTypeEntry([] { return static_cast<ReflectedObject*>(new GraphOutputNode()); }, [] {},
                                       [](NodeGraph* graph) { return graph == nullptr || graph->outputNode() == nullptr; }));
    lib.add<FloatConstantNode>();
    lib.add<ThresholdTriggerNode>();
    lib.add<ColorConstantNode>();
    lib.add<ColorSplitNode>();
    lib.add<ColorComposeNode>();
    lib.add<FloatInputNode>();
    lib.add<TimeNode>();
    lib.add<StopwatchNode>();
    lib.add<CurveNode>();
    lib.add<MathOpNode>();
    lib.add<ExpressionNode>();
    lib.add<SmoothstepNode>();
    lib.add<ClampNode>();
    lib.add<StepNode>();
    lib.add<RemapNode>();
}

std::shared_ptr<NodeTypeLibrary> valueNodeLibrary() {
    // Built on the first call and filled before anyone can see it; C++ makes this initialisation
    // thread-safe. Callers share one object, so a type added through one pointer appears for all.
    static const std::shared_ptr<NodeTypeLibrary> library = [] {
        auto lib = std::make_shared<NodeTypeLibrary>();
        registerStandardNodeTypes(*lib);
        return lib;
    }();
    return library;
}

} // namespace ql
