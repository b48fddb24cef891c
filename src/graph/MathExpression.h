#pragma once

// A small arithmetic expression language over named double variables: numbers, + - * / % ^ (power,
// left to right), unary signs, parentheses, the constants pi and e, and the functions abs, acos, asin,
// atan, ceil, cos, cosh, exp, floor, ln, log (base 10), log10, sin, sinh, sqrt, tan, tanh (one argument)
// and atan2, pow, min, max (two). Compiled once into a postfix program; evaluation allocates nothing.
// Texts are bounded (4096 bytes, nesting 64 deep): anything else fails to compile.

#include <cstdint>
#include <string>
#include <vector>

namespace ql {

struct ExpressionVariable {
    std::string name;
    const double* address = nullptr;
};

class MathExpression {
public:
    static constexpr size_t kMaxText = 4096;
    static constexpr int kMaxDepth = 64;

    // Null-equivalent (valid() false) when the text does not parse; errorPosition is then the byte
    // offset where parsing stopped (1-based, as the classic library reports it).
    static MathExpression compile(const std::string& text, const std::vector<ExpressionVariable>& variables,
                                  int32_t* errorPosition);
    bool valid() const { return valid_; }
    double evaluate() const;

    struct Op {
        int32_t code = 0;
        double value = 0.0;
        const double* variable = nullptr;
    };

private:
    std::vector<Op> program_;
    mutable std::vector<double> stack_;
    bool valid_ = false;
};

} // namespace ql
