#pragma once

// A graph node whose output "result" is the value of an arithmetic expression text (MathExpression).
// Every float input of the node is a variable named by the port's name. The text is compiled once,
// again only when it changes or when a variable lost its input, and evaluated on every evaluation.
// A text that does not compile leaves the output at its last value.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "graph/MathExpression.h"
#include "graph/ReflectedObject.h"

namespace ql {

class ExpressionNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Value|Expression";
    static constexpr size_t kMaxVariables = 64;

    ExpressionNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 0; }
    // The variable inputs (their names) first, so that a document's port ids find their ports; then
    // the ports and the text.
    void accept(FieldVisitor& visitor) override;
    void evaluate() override;

    void setExpression(const std::string& text);
    const std::string& expression() const { return expression_; }
    // Adds a float input (a parameter, 0) named name; false for an empty, repeated or too many names.
    bool addVariable(const std::string& name);
    // Drops the compiled program: the next evaluation compiles again.
    void dropCompiled() { compiled_ = MathExpression(); }

    float result = 0.0f;
    bool compileFailed = false;
    bool recompile = false;
    int32_t errorPosition = 0;

private:
    bool compile();
    void bindVariables();

    MathExpression compiled_;
    std::vector<ExpressionVariable> variables_;
    std::vector<double> values_;
    std::string expression_;
    std::vector<std::string> variableNames_;
    std::deque<float> variableStorage_; // stable addresses for the ports' bindings
};

} // namespace ql
