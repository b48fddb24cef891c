#include "graph/ValueNodes.h"

#include <algorithm>

#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"
#include "reflection/FieldVisitor.h"

namespace ql {

FloatConstantNode::FloatConstantNode() { addFloatOutput(*this, &value, "value"); }

void FloatConstantNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    value = visitor.visitFloat(value, "value", 0.0f);
}

MathOpNode::MathOpNode() {
    addFloatInput(*this, &a, "a")->makeParameter();
    addFloatInput(*this, &b, "b")->makeParameter();
    addIntInput(*this, &op, "op")->makeParameter();
    addFloatOutput(*this, &result, "result");
}

void MathOpNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    a = visitor.visitFloat(a, "a", 0.0f);
    b = visitor.visitFloat(b, "b", 0.0f);
    op = visitor.visitInt(op, "op", kAdd);
}

void MathOpNode::evaluate() {
    ++evaluations;
    switch (op) {
    case kAdd: result = a + b; break;
    case kSubtract: result = a - b; break;
    case kMultiply: result = a * b; break;
    case kDivide: result = b != 0.0f ? a / b : 0.0f; break;
    case kMin: result = std::min(a, b); break;
    case kMax: result = std::max(a, b); break;
    default: result = 0.0f; break;
    }
}

std::shared_ptr<NodeTypeLibrary> valueNodeLibrary() {
    static const std::shared_ptr<NodeTypeLibrary> library = [] {
        auto lib = std::make_shared<NodeTypeLibrary>();
        lib->add<FloatConstantNode>();
        lib->add<MathOpNode>();
        return lib;
    }();
    return library;
}

} // namespace ql
