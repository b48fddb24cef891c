/*
 * Supplies the neutral defaults of an expression host: a finish that does nothing, and a context
 * that resolves no name, which leaves literals, operators and built-ins usable.
 */
#include "json/ExpressionContext.h"

#include "core/String.h"

namespace ql {

ExpressionContext::~ExpressionContext() = default;

void ExpressionContext::finish() {}

ExpressionContext& ExpressionContext::self() {
    return *this;
}

int DefaultExpressionContext::lookup(const String& /*name*/, int /*range*/[2]) {
    return -1;
}

int DefaultExpressionContext::call(int /*functionId*/, Array<int>& /*stack*/, int /*base*/, int /*argc*/) {
    return 0;
}

std::unique_ptr<ExpressionContext> createDefaultExpressionContext() {
    return std::make_unique<DefaultExpressionContext>();
}

} // namespace ql
