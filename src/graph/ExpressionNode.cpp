/*
 * Evaluates a text formula over the node's float inputs. evaluate() compiles when there is no
 * valid program or the text has changed, copies the port values into values_ and then runs the
 * program, whose variables are bound to addresses inside values_. variables_ and values_ run
 * parallel, both in the order of the float inputs.
 */
#include "graph/ExpressionNode.h"

#include "core/String.h"
#include "graph/GraphPort.h"
#include "reflection/FieldVisitor.h"

namespace ql {

ExpressionNode::ExpressionNode() { addFloatOutput(*this, &result, "result"); }

bool ExpressionNode::addVariable(const std::string& name) {
    if (name.empty() || name.size() > 64 || variableNames_.size() >= kMaxVariables || findInput(name) != nullptr) {
        return false;
    }
    variableStorage_.push_back(0.0f);
    addFloatInput(*this, &variableStorage_.back(), name.c_str())->makeParameter();
    variableNames_.push_back(name);
    return true;
}

void ExpressionNode::setExpression(const std::string& text) {
    // This only marks the change; the compile waits for the next evaluate(), and setting the same
    // text again keeps the program.
    if (text != expression_) recompile = true;
    expression_ = text;
}

void ExpressionNode::accept(FieldVisitor& visitor) {
    int32_t count = visitor.beginArray(static_cast<int32_t>(variableNames_.size()), "variables");
    if (count > 0) {
        std::vector<std::string> names(static_cast<size_t>(count));
        for (size_t i = 0; i < names.size(); ++i) {
            if (visitor.hasFailed()) break;
            const String current(i < variableNames_.size() ? variableNames_[i].c_str() : "");
            names[i] = visitor.visitStringElement(current).c_str();
        }
        visitor.endArray();
        for (const auto& name : names) {
            if (findInput(name) == nullptr) addVariable(name); // bad or surplus names are left out
        }
    }
    ReflectedObject::accept(visitor);
    const String text = visitor.visitString(String(expression_.c_str()), "expression", String(""));
    setExpression(text.c_str());
}

// Returns true on failure, which evaluate() stores in compileFailed.
bool ExpressionNode::compile() {
    values_.clear();
    variables_.clear();
    // values_ reaches its full size before addresses are taken below, since a later push_back
    // could move the slots and leave the variables dangling.
    for (GraphPort* port : inputs()) {
        if (port->kind() == kPortFloat) values_.push_back(0.0);
    }
    size_t i = 0;
    for (GraphPort* port : inputs()) {
        if (port->kind() != kPortFloat) continue;
        variables_.push_back(ExpressionVariable{port->name(), &values_[i++]});
    }
    MathExpression next = MathExpression::compile(expression_, variables_, &errorPosition);
    if (!next.valid()) {
        // The previous program read the old value slots: it is dropped rather than kept unevaluated.
        dropCompiled();
        return true;
    }
    compiled_ = std::move(next);
    return false;
}

void ExpressionNode::bindVariables() {
    for (size_t i = 0; i < variables_.size(); ++i) {
        GraphPort* port = findInput(variables_[i].name);
        if (port == nullptr || port->kind() != kPortFloat || port->activeValue().tag() != PortValue::kFloat) {
            // A missing or non-float input drops the program, so this evaluation leaves result
            // alone and the next one compiles against the inputs present then.
            dropCompiled();
            return;
        }
        values_[i] = static_cast<double>(port->activeValue().asFloat());
    }
}

void ExpressionNode::evaluate() {
    // A text that failed leaves compiled_ invalid, so it is tried again at each evaluation, and a
    // variable added later can make it compile.
    if (!compiled_.valid() || recompile) {
        compileFailed = compile();
        recompile = false;
    }
    bindVariables();
    if (!compileFailed && compiled_.valid()) result = static_cast<float>(compiled_.evaluate());
}

} // namespace ql
