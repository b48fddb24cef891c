#pragma once

#include <memory>

#include "core/Array.h"

namespace ql {

class String;

// The host of an integer expression: it resolves names to function ids while an IntExpression compiles,
// computes those functions while it evaluates, and holds the evaluation stack. A function with no
// arguments serves as a variable. The function ids given by lookup and taken by call must agree.
//
// One evaluation at a time uses a context (its stack); not thread-safe.
class ExpressionContext {
public:
    ExpressionContext() = default;
    virtual ~ExpressionContext();
    ExpressionContext(const ExpressionContext&) = delete;
    ExpressionContext& operator=(const ExpressionContext&) = delete;

    // The context itself.
    virtual ExpressionContext& self();
    // Called by IntExpression::evaluateDefault after the evaluation, before the context is let go.
    virtual void finish();
    // The function id of a name, or -1 when the context does not know it. range[0] and range[1] arrive as
    // -1; a known name sets range[0] to the least argument count and may set range[1] to the largest
    // (a largest below the least means exactly the least).
    virtual int lookup(const String& name, int range[2]) = 0;
    // The value of function functionId on its arguments stack[base] .. stack[base + argc - 1], in source
    // order. It must not change the stack.
    virtual int call(int functionId, Array<int>& stack, int base, int argc) = 0;

    // The evaluation stack; empty between evaluations.
    Array<int>& stack() { return stack_; }

private:
    Array<int> stack_;
};

// Knows no names: lookup gives -1, call gives 0, finish does nothing.
class DefaultExpressionContext final : public ExpressionContext {
public:
    int lookup(const String& name, int range[2]) override;
    int call(int functionId, Array<int>& stack, int base, int argc) override;
};

std::unique_ptr<ExpressionContext> createDefaultExpressionContext();

} // namespace ql
