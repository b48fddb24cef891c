#pragma once

// Value nodes: constants and arithmetic on floats, the building blocks of value graphs.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "graph/ReflectedObject.h"

namespace ql {

class FieldVisitor;
class GpuTexture;
class NodeTypeLibrary;
class TriggerPort;

// A float edited on the node, published on its output "value".
class FloatConstantNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Values|Float";
    FloatConstantNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 2; }
    void accept(FieldVisitor& visitor) override;

    float value = 1.0f;
};

// A packed RGBA8 colour edited on the node, published on its output "colour".
class ColorConstantNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Values|Colour";
    ColorConstantNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 6; }
    void accept(FieldVisitor& visitor) override;

    uint32_t colour = 0xFFFFFFFFu;
};

// out = a <op> b: 0 add, 1 subtract, 2 multiply, 3 divide, 4 fmodf; any other op leaves out as it is.
// Input a is required, b is a parameter. The operation is stored by name.
class MathOpNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Math|Math";
    enum Op : int32_t { kAdd, kSubtract, kMultiply, kDivide, kModulo, kNone };
    MathOpNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 0; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;

    int32_t op = kMultiply;
    float a = 0.0f;
    float b = 0.0f;
    float result = 0.0f;
    int32_t evaluations = 0; // passes that evaluated this node (not stored)
};

// out = lo below lo, hi above hi, else x.
class ClampNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Math|Clamp";
    ClampNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 0; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;

    float lo = 0.0f;
    float hi = 1.0f;
    float x = 0.0f;
    float out = 0.0f;
};

// out = 0 below edge, else 1.
class StepNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Math|Step";
    StepNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 0; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;

    float edge = 1.0f;
    float x = 0.0f;
    float out = 0.0f;
};

// Hermite step between edge0 and edge1; 0 when edge0 >= edge1.
class SmoothstepNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Math|Smoothstep";
    SmoothstepNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 0; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;

    float x = 0.0f;
    float edge0 = 0.0f;
    float edge1 = 0.0f;
    float out = 0.0f;
};

// Maps x from [inLo, inHi] to [outLo, outHi] (no clamping; an empty input range gives inf or NaN).
class RemapNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Math|Remap";
    RemapNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 0; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;

    float x = 0.0f;
    float inLo = 0.0f;
    float inHi = 0.0f;
    float outLo = 0.0f;
    float outHi = 0.0f;
    float out = 0.0f;
};

// Packs four float parameters c0..c3 (red, green, blue, alpha) into an RGBA8 colour.
class ColorComposeNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Colour|Compose";
    ColorComposeNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 6; }
    void evaluate() override;

    float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t colour = 0;
};

// Splits an RGBA8 colour into four floats 0..1.
class ColorSplitNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Colour|Split";
    ColorSplitNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 6; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;

    uint32_t colour = 0;
    float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Seconds since its first evaluation, read from the graph's scalar: t, frac, deg, sine, cosine.
class TimeNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Time|Time";
    TimeNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 0; }
    bool alwaysEvaluate() const override { return true; }
    void evaluate() override;

    bool started = false;
    double start = 0.0;
    double elapsed = 0.0;
    float t = 0.0f;
    float frac = 0.0f;
    float deg = 0.0f;
    float sine = 0.0f;
    float cosine = 0.0f;
};

// Seconds while running, read from the graph's scalar: "start" and "stop" triggers, output "elapsed".
class StopwatchNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Time|Stopwatch";
    StopwatchNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 0; }
    bool alwaysEvaluate() const override { return running; }
    void evaluate() override;

    double start = 0.0;
    bool running = false;
    float elapsed = 0.0f;
};

// Fires its "trigger" output once per crossing of x over the threshold: mode 0 fires when x rises to or
// above it, mode 1 when x falls below it; the latch clears on the opposite condition. Other modes do
// nothing.
class ThresholdTriggerNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Values|Threshold";
    ThresholdTriggerNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 7; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;

    int32_t mode = 0;
    TriggerPort* trigger = nullptr;
    bool latched = false;
    float x = 0.0f;
    float threshold = 1.0f;
    int32_t fired = 0; // pulses sent since construction
};

// Holds a float handed to the graph by its owner through the input "value".
class FloatInputNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Inputs|Float";
    FloatInputNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 9; }

    float value = 0.0f;
};

// Holds a texture handed to the graph by its owner through the input "texture", with a size hint.
class TextureInputNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Inputs|Texture";
    TextureInputNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 9; }

    int32_t size = 256;
    std::shared_ptr<GpuTexture> texture;
};

// What a graph hands to its owner: texts under numeric keys. A graph holds at most one output node; the
// node registers itself with the graph it joins.
class GraphOutputNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Graph|Output";
    GraphOutputNode() = default;
    ~GraphOutputNode() override;
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 2; }
    bool isGraphOutput() const override { return true; }
    void setGraph(NodeGraph* graph) override;

    std::map<double, std::string> values;
};

// The library of the value node classes, built once and shared by every graph.
std::shared_ptr<NodeTypeLibrary> valueNodeLibrary();

} // namespace ql
