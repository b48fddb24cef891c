#pragma once

#include "core/Array.h"

namespace ql {

class String;
class ExpressionContext;

// Operation codes of compiled expressions. An instruction is its code followed by its operands:
// kOpPush value; kOpCallBuiltin id argc; kOpCallContext id argc; every other code stands alone. Binary
// operations take the left operand from below the right one; every instruction pushes one value.
enum ExpressionOpcode : int {
    kOpPush = 1,
    kOpCallBuiltin = 2,
    kOpCallContext = 3,
    kOpAdd = 4,
    kOpSubtract = 5,
    kOpMultiply = 6,
    kOpDivide = 7,
    kOpRemainder = 8,
    kOpLess = 9,
    kOpLessOrEqual = 10,
    kOpGreater = 11,
    kOpGreaterOrEqual = 12,
    kOpEqual = 13,
    kOpNotEqual = 14,
    kOpNegate = 15,
    kOpNot = 16,
    kOpAnd = 17,
    kOpOr = 18,
};

// Built-in functions (kOpCallBuiltin): min(a, b), max(a, b), abs(a), clamp(x, lo, hi), select(c, a, b).
enum ExpressionBuiltin : int {
    kBuiltinMin = 1,
    kBuiltinMax = 2,
    kBuiltinAbs = 3,
    kBuiltinClamp = 4,
    kBuiltinSelect = 5,
};

// A small integer expression language, compiled once into stack code and evaluated any number of times.
//
// Grammar, lowest precedence first (binary levels are left-associative):
//   or := and { "||" and }            and := equality { "&&" equality }
//   equality := relational { ("==" | "!=") relational }
//   relational := additive { ("<" | "<=" | ">" | ">=") additive }
//   additive := multiplicative { ("+" | "-") multiplicative }
//   multiplicative := unary { ("*" | "/" | "%") unary }
//   unary := "-" unary | "!" unary | primary
//   primary := "(" or ")" | number | true | false | name [ "(" [ or { "," or } ] ")" ]
// Two-character operators are two one-character tokens (blanks may stand between them). Names are looked
// up in the ExpressionContext first, then among the built-ins; true, false and the built-in names match in
// any ASCII case. Values are 32-bit with two's-complement wrap-around; comparisons and logic give 0 or 1;
// && and || evaluate both operands. Division truncates toward zero; x / -1 is -x and x % -1 is 0; a zero
// divisor gives 0 and is reported unless the quiet-division flag is 1.
//
// Compile errors are written to the debug log with the source and the 1-based character position; the
// compile then fails and leaves no code. The compiler limits nesting (kMaxNesting) and code size
// (kMaxCodeSize). Evaluation checks every instruction against the code and the stack, so even code that
// did not come from the compiler (loadCode) cannot make it read or write outside them.
//
// Not thread-safe: one thread uses an expression and its context at a time.
class IntExpression {
public:
    static constexpr int kMaxNesting = 100;     // parentheses, argument lists and prefix operators, combined
    static constexpr int kMaxCodeSize = 65536;  // ints of code

    IntExpression() = default;

    // Compiles text, replacing any previous code; with allowEmpty a blank text is the constant 0; with
    // optimise the constant parts are folded. resolver (not kept) resolves names; without one every name
    // other than true and false is an error. True on success.
    bool compile(const String& text, ExpressionContext* resolver, bool allowEmpty, bool optimise);

    // Folds every operation whose inputs are all constants (context calls and divisions by zero stay) and
    // recomputes the stack depth.
    void optimize();

    // The value of the program with context's functions and stack; 0 without code. A null context is
    // reported and gives 0 (even for a constant program).
    int evaluate(ExpressionContext* context) const;
    // evaluate with a context that knows no names.
    int evaluateDefault() const;

    // Takes code from elsewhere (a copy of another expression's code, say); the stack depth is computed from
    // it. Code that is not well formed is kept: evaluation reports it and gives 0.
    void loadCode(const Array<int>& code);

    const Array<int>& code() const { return code_; }
    bool isEmpty() const { return code_.count() <= 0; }
    // The largest number of values the code holds on the stack.
    int maxStackDepth() const { return maxStackDepth_; }
    // 1: division and remainder by zero are not reported.
    int quietDivision() const { return quietDivision_; }
    void setQuietDivision(int quiet) { quietDivision_ = quiet; }

    // The id of a built-in name (any ASCII case) and its argument count in *argMin; -1 when unknown.
    static int lookupBuiltin(const String& name, int* argMin);
    // The built-in id on stack[base] ..; 0 for an unknown id or too few values.
    static int applyBuiltin(int id, const Array<int>& stack, int base);

private:
    friend class ExpressionCompiler;

    Array<int> code_;
    int maxStackDepth_ = 0;
    int quietDivision_ = 0;
};

} // namespace ql
