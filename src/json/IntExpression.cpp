/*
 * Holds, folds and runs the postfix code of integer expressions. Code arrives from the compiler or
 * through loadCode as a flat run of ints, each operation code followed by its operands; optimize
 * replaces operations on constants by their results, and evaluate runs what remains on the stack
 * of a context. Folding and running must give the same values, so they share the arithmetic
 * helpers or, for the common operations, repeat the same wrapping arithmetic. The stack is sized
 * from the stored depth, and evaluate checks its use against that size, as loaded code may be
 * malformed.
 */
#include "json/IntExpression.h"

#include <cstdint>
#include <vector>

#include "core/Log.h"
#include "core/String.h"
#include "json/ExpressionCompiler.h"
#include "json/ExpressionContext.h"
#include "json/ExpressionTexts.h"

namespace ql {

namespace texts = expression_texts;

namespace {

// Lowers the count to n (storage kept). Kept out of line: with a constant count in view, GCC warns about
// the array's growth path, which lowering never takes.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((noipa))
#endif
void shrinkTo(Array<int>& values, int n) {
    values.resize(n);
}

// One decoded instruction.
struct Instruction {
    int op = 0;
    int first = 0;  // the constant of a push, the function id of a call
    int second = 0; // the argument count of a call
    int pops = 0;   // values taken off the stack
    int length = 1; // ints of code
    // False for an operation code outside the known set, which counts as one int with no operands.
    bool known = true;
};

// Decodes the instruction at pc; false when its operands are cut off by the end of the code or its argument
// count is negative.
bool decodeInstruction(const int* code, int count, int pc, Instruction& out) {
    out = Instruction{};
    out.op = code[pc];
    switch (out.op) {
    case kOpPush:
        if (pc + 1 >= count) {
            return false;
        }
        out.first = code[pc + 1];
        out.length = 2;
        return true;
    case kOpCallBuiltin:
    case kOpCallContext:
        if (pc + 2 >= count || code[pc + 2] < 0) {
            return false;
        }
        out.first = code[pc + 1];
        out.second = code[pc + 2];
        out.pops = out.second;
        out.length = 3;
        return true;
    case kOpNegate:
    case kOpNot:
        out.pops = 1;
        return true;
    default:
        // Binary operations are recognised by range, here and in evaluate, so a new one must lie
        // between kOpAdd and kOpOr, and any other operation placed there needs a case of its own.
        if (out.op >= kOpAdd && out.op <= kOpOr) {
            out.pops = 2;
        } else {
            out.known = false;
        }
        return true;
    }
}

int builtinArity(int id) {
    switch (id) {
    case kBuiltinMin:
    case kBuiltinMax:
        return 2;
    case kBuiltinAbs:
        return 1;
    case kBuiltinClamp:
    case kBuiltinSelect:
        return 3;
    default:
        return -1;
    }
}

// A built-in on exactly its number of arguments; 0 for an unknown id or another count.
int builtinValue(int id, const int* args, int argc) {
    if (argc != builtinArity(id)) {
        return 0;
    }
    switch (id) {
    case kBuiltinMin:
        return args[0] < args[1] ? args[0] : args[1];
    case kBuiltinMax:
        return args[0] > args[1] ? args[0] : args[1];
    case kBuiltinAbs:
        // The most negative int stays itself.
        return args[0] < 0 ? static_cast<int>(0u - static_cast<uint32_t>(args[0])) : args[0];
    case kBuiltinClamp:
        // The lower bound is tested first and wins when the bounds cross: clamp(5, 10, 1) gives
        // 10, while clamp(20, 10, 1) gives 1.
        if (args[0] <= args[1]) {
            return args[1];
        }
        return args[0] < args[2] ? args[0] : args[2];
    case kBuiltinSelect:
        return args[0] != 0 ? args[1] : args[2];
    default:
        return 0;
    }
}

// The value of a binary operation; a zero divisor gives 0 and sets divisionByZero.
int binaryValue(int op, int a, int b, bool& divisionByZero) {
    // Sums, differences and products are computed unsigned, so they wrap instead of overflowing,
    // which is undefined for int: 2147483647 + 1 gives -2147483648.
    const uint32_t ua = static_cast<uint32_t>(a);
    const uint32_t ub = static_cast<uint32_t>(b);
    switch (op) {
    case kOpAdd:
        return static_cast<int>(ua + ub);
    case kOpSubtract:
        return static_cast<int>(ua - ub);
    case kOpMultiply:
        return static_cast<int>(ua * ub);
    case kOpDivide:
        if (b == 0) {
            divisionByZero = true;
            return 0;
        }
        // Dividing the most negative int by -1 overflows and can trap, so -1 is handled by a
        // wrapping negation; the remainder for -1 is set to 0 for the same reason.
        return b == -1 ? static_cast<int>(0u - ua) : a / b;
    case kOpRemainder:
        if (b == 0) {
            divisionByZero = true;
            return 0;
        }
        return b == -1 ? 0 : a % b;
    case kOpLess:
        return a < b;
    case kOpLessOrEqual:
        return a <= b;
    case kOpGreater:
        return a > b;
    case kOpGreaterOrEqual:
        return a >= b;
    case kOpEqual:
        return a == b;
    case kOpNotEqual:
        return a != b;
    case kOpAnd:
        return a != 0 && b != 0;
    case kOpOr:
        return a != 0 || b != 0;
    default:
        return 0;
    }
}

int unaryValue(int op, int a) {
    return op == kOpNegate ? static_cast<int>(0u - static_cast<uint32_t>(a)) : (a == 0 ? 1 : 0);
}

void reportUnknownOpcode(int op) {
    reportError(String::format(texts::kUnknownOpcode, op));
}

// The largest running sum of (1 - pops) over the decodable instructions, from 0.
int computeMaxStackDepth(const Array<int>& code) {
    // An unknown operation counts as one value here although evaluate skips it, so the result may
    // be larger than needed but not too small. A cut-off instruction ends the count; evaluate
    // stops there as well.
    int64_t depth = 0;
    int64_t deepest = 0;
    Instruction instruction;
    for (int pc = 0; pc < code.count(); pc += instruction.length) {
        if (!decodeInstruction(code.data(), code.count(), pc, instruction)) {
            break;
        }
        depth += 1 - static_cast<int64_t>(instruction.pops);
        if (depth > deepest) {
            deepest = depth;
        }
    }
    return static_cast<int>(deepest); // at most the number of ints
}

} // namespace

bool IntExpression::compile(const String& text, ExpressionContext* resolver, bool allowEmpty, bool optimise) {
    ExpressionCompiler compiler(*this);
    return compiler.compile(text, resolver, allowEmpty, optimise);
}

// Runs once over the code and keeps the result so far in folded. An operation whose operands are
// the constants at the end of folded is replaced by its value, which can then be an operand of the
// next. Example: 1+2*3 takes 8 ints, becomes push 1, push 6, add after the product, and push 7
// after the sum. With a context variable x, x+1+2 is not shortened, as x+1 comes first; x+(1+2)
// is.
void IntExpression::optimize() {
    const int count = code_.count();
    if (count <= 0) {
        return;
    }
    std::vector<Instruction> folded;
    folded.reserve(static_cast<size_t>(count));
    Instruction instruction;
    for (int pc = 0; pc < count; pc += instruction.length) {
        if (!decodeInstruction(code_.data(), count, pc, instruction)) {
            reportError(String::format(texts::kMalformedCode, pc));
            return; // the code is left as it is
        }
        if (!instruction.known) {
            reportUnknownOpcode(instruction.op);
            folded.push_back(instruction);
            continue;
        }
        const int k = instruction.pops;
        // A context call is kept, because its value is known only when the context runs it. Each
        // push leaves exactly one value, so if the last k entries are pushes, they are the k
        // operands.
        bool foldable = k > 0 && instruction.op != kOpCallContext && static_cast<int>(folded.size()) >= k;
        for (int i = 1; foldable && i <= k; ++i) {
            foldable = folded[folded.size() - static_cast<size_t>(i)].op == kOpPush;
        }
        // Matching the arity also keeps k within the three slots of args; the other foldable
        // operations take at most two.
        if (foldable && instruction.op == kOpCallBuiltin) {
            foldable = builtinArity(instruction.first) == k;
        }
        if (!foldable) {
            folded.push_back(instruction);
            continue;
        }
        int args[3] = {0, 0, 0};
        const size_t base = folded.size() - static_cast<size_t>(k);
        for (int i = 0; i < k; ++i) {
            args[i] = folded[base + static_cast<size_t>(i)].first;
        }
        int value;
        if (instruction.op == kOpCallBuiltin) {
            value = builtinValue(instruction.first, args, k);
        } else if (k == 1) {
            value = unaryValue(instruction.op, args[0]);
        } else {
            bool divisionByZero = false;
            value = binaryValue(instruction.op, args[0], args[1], divisionByZero);
            if (divisionByZero) {
                folded.push_back(instruction); // left for run time, which reports it
                continue;
            }
        }
        folded.resize(base);
        Instruction constant;
        constant.op = kOpPush;
        constant.first = value;
        constant.length = 2;
        folded.push_back(constant);
    }

    // The code is replaced only now, when all of it has been decoded. The depth is counted again,
    // as folding can lower it: 1+2*3 goes from 3 to 1.
    shrinkTo(code_, 0);
    int64_t depth = 0;
    int64_t deepest = 0;
    for (const Instruction& item : folded) {
        depth += 1 - static_cast<int64_t>(item.pops);
        if (depth > deepest) {
            deepest = depth;
        }
        code_.add(item.op);
        if (item.length >= 2) {
            code_.add(item.first);
        }
        if (item.length >= 3) {
            code_.add(item.second);
        }
    }
    maxStackDepth_ = static_cast<int>(deepest);
}

// A failed compile leaves empty code, which gives 0 without a report. The context is required even
// for a constant, as it is tested before the shortcut for a single push.
int IntExpression::evaluate(ExpressionContext* context) const {
    const int count = code_.count();
    if (count <= 0) {
        return 0;
    }
    if (context == nullptr) {
        reportError(texts::kNoContext, true);
        return 0;
    }
    const int* code = code_.data();
    if (count == 2 && code[0] == kOpPush) {
        return code[1];
    }

    // The stack is grown to its full depth at once, so values can be used as a plain array and top
    // alone says how much of it is in use.
    Array<int>& stack = context->stack();
    const int capacity = maxStackDepth_;
    shrinkTo(stack, 0);
    if (!stack.resize(capacity)) {
        return 0; // reported by the array
    }
    int* values = stack.data();
    int top = 0;
    int pc = 0;
    // One dispatch per instruction; every case checks the code and the stack it uses.
    while (pc < count) {
        const int op = code[pc];
        switch (op) {
        case kOpPush:
            if (pc + 1 >= count || top >= capacity) {
                goto malformed;
            }
            values[top++] = code[pc + 1];
            pc += 2;
            continue;
        case kOpCallBuiltin:
        case kOpCallContext: {
            if (pc + 2 >= count) {
                goto malformed;
            }
            const int id = code[pc + 1];
            const int argc = code[pc + 2];
            // The result takes the place of the first argument; only a call without arguments
            // needs a free slot.
            if (argc < 0 || argc > top || (argc == 0 && top >= capacity)) {
                goto malformed;
            }
            const int base = top - argc;
            int value;
            if (op == kOpCallBuiltin) {
                value = builtinValue(id, values + base, argc);
            } else {
                // The context sees a stack of exactly the values below and including the arguments.
                stack.resize(top);
                value = context->call(id, stack, base, argc);
                if (!stack.resize(capacity)) {
                    return 0;
                }
                // Resizing may move the storage, so the pointer is fetched again.
                values = stack.data();
            }
            top = base;
            values[top++] = value;
            pc += 3;
            continue;
        }
        case kOpNegate:
        case kOpNot:
            if (top < 1) {
                goto malformed;
            }
            values[top - 1] = unaryValue(op, values[top - 1]);
            pc += 1;
            continue;
        default:
            break;
        }
        if (op < kOpAdd || op > kOpOr) {
            reportUnknownOpcode(op);
            pc += 1;
            continue;
        }
        if (top < 2) {
            goto malformed;
        }
        {
            // The right operand is on top, and the result overwrites the left one: for 7-2, b is 2
            // and a turns from 7 into 5.
            const int b = values[--top];
            int& a = values[top - 1];
            switch (op) {
            case kOpAdd:
                a = static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
                break;
            case kOpSubtract:
                a = static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
                break;
            case kOpMultiply:
                a = static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
                break;
            case kOpLess:
                a = a < b;
                break;
            case kOpLessOrEqual:
                a = a <= b;
                break;
            case kOpGreater:
                a = a > b;
                break;
            case kOpGreaterOrEqual:
                a = a >= b;
                break;
            case kOpEqual:
                a = a == b;
                break;
            case kOpNotEqual:
                a = a != b;
                break;
            case kOpAnd:
                a = a != 0 && b != 0;
                break;
            case kOpOr:
                a = a != 0 || b != 0;
                break;
            default: { // division and remainder
                bool divisionByZero = false;
                a = binaryValue(op, a, b, divisionByZero);
                // quietDivision_ silences only the report; the result is 0 either way.
                if (divisionByZero && quietDivision_ != 1) {
                    reportError(texts::kDivisionByZero, true);
                }
                break;
            }
            }
        }
        pc += 1;
    }
    {
        // Well-formed code leaves one value, at index 0. The stack is emptied before returning, as
        // the next evaluation with this context shares it.
        const int result = top > 0 ? values[0] : 0;
        shrinkTo(stack, 0);
        return result;
    }

// pc still stands at the refused instruction here, since it moves on only after an instruction is
// done.
malformed:
    reportError(String::format(texts::kMalformedCode, pc));
    shrinkTo(stack, 0);
    return 0;
}

int IntExpression::evaluateDefault() const {
    // One context per thread, reused: it knows no names, and its stack keeps its storage between calls.
    thread_local DefaultExpressionContext context;
    // Context calls in the code give 0 here, whatever their arguments.
    const int result = evaluate(&context);
    context.finish();
    return result;
}

// The ints are taken over unchecked and unfolded; malformed ones are found by evaluate. The depth
// must be computed here, because evaluate sizes its stack from it.
void IntExpression::loadCode(const Array<int>& code) {
    code_ = code;
    maxStackDepth_ = computeMaxStackDepth(code_);
}

int IntExpression::lookupBuiltin(const String& name, int* argMin) {
    // The index plus one is the id, so this order must match the built-in constants: clamp, at
    // index 3, gets id 4.
    static constexpr const char* kNames[] = {texts::kMin, texts::kMax, texts::kAbs, texts::kClamp, texts::kSelect};
    for (int i = 0; i < 5; ++i) {
        if (name.equalsIgnoreCase(kNames[i])) {
            const int id = i + 1;
            if (argMin != nullptr) {
                *argMin = builtinArity(id);
            }
            return id;
        }
    }
    return -1;
}

int IntExpression::applyBuiltin(int id, const Array<int>& stack, int base) {
    const int arity = builtinArity(id);
    // Subtracting the arity from the count avoids the overflow that base + arity could have. With
    // 5 values on the stack and clamp, base may be 2 at most.
    if (arity < 0 || base < 0 || base > stack.count() - arity) {
        return 0;
    }
    return builtinValue(id, stack.data() + base, arity);
}

} // namespace ql
