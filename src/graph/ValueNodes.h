#pragma once

// Value nodes: constants and arithmetic on floats, the building blocks of value graphs.

#include <memory>

#include "graph/ReflectedObject.h"

namespace ql {

class FieldVisitor;
class NodeTypeLibrary;

// A float edited on the node, published on its output "value".
class FloatConstantNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Values|Float";
    FloatConstantNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 0; }
    void accept(FieldVisitor& visitor) override;

    float value = 0.0f;
};

// result = a <op> b on floats; op 0 add, 1 subtract, 2 multiply, 3 divide (0 for a zero divisor),
// 4 minimum, 5 maximum. a, b and op are parameters: editable when unlinked.
class MathOpNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Math|Math";
    enum Op : int32_t { kAdd, kSubtract, kMultiply, kDivide, kMin, kMax };
    MathOpNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 2; }
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;

    float a = 0.0f;
    float b = 0.0f;
    int32_t op = kAdd;
    float result = 0.0f;
    int32_t evaluations = 0; // passes that evaluated this node (not stored)
};

// The library of the value node classes, built once and shared by every graph.
std::shared_ptr<NodeTypeLibrary> valueNodeLibrary();

} // namespace ql
