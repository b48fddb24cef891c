/*
 * Turns an arithmetic text into a flat postfix program and runs it on a small value stack.
 * compile() lets a recursive-descent parser append each operation after its operands, then replays
 * the program's stack effect to size the stack once; evaluate() just walks the program. Variables
 * are kept as addresses, so an evaluation reads their current values and the doubles must outlive
 * the expression. The stack belongs to the expression and is written during evaluation, so two
 * threads must not evaluate one object at the same time.
 */
#include "graph/MathExpression.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ql {

namespace {

enum Code : int32_t {
    kConst,
    kVar,
    kNeg,
    kAdd,
    kSub,
    kMul,
    kDiv,
    kMod,
    kPow,
    // A base plus a table index names one function: sin, at index 12, is 112 and max, at index 3,
    // is 203. kFunctions1 must not grow past 100 entries, or its codes would run into kFunc2Base.
    kFunc1Base = 100, // + index into kFunctions1
    kFunc2Base = 200, // + index into kFunctions2
};

struct Function1 {
    const char* name;
    double (*fn)(double);
};
double lnOf(double x) { return std::log(x); }
double log10Of(double x) { return std::log10(x); }
const Function1 kFunctions1[] = {
    {"abs", [](double x) { return std::fabs(x); }},   {"acos", [](double x) { return std::acos(x); }},
    {"asin", [](double x) { return std::asin(x); }},  {"atan", [](double x) { return std::atan(x); }},
    {"ceil", [](double x) { return std::ceil(x); }},  {"cos", [](double x) { return std::cos(x); }},
    {"cosh", [](double x) { return std::cosh(x); }},  {"exp", [](double x) { return std::exp(x); }},
    {"floor", [](double x) { return std::floor(x); }}, {"ln", lnOf},
    {"log", log10Of},                                 {"log10", log10Of},
    {"sin", [](double x) { return std::sin(x); }},    {"sinh", [](double x) { return std::sinh(x); }},
    {"sqrt", [](double x) { return std::sqrt(x); }},  {"tan", [](double x) { return std::tan(x); }},
    {"tanh", [](double x) { return std::tanh(x); }},
};
struct Function2 {
    const char* name;
    double (*fn)(double, double);
};
// min and max return their second argument when the comparison is false, so min(NaN, 1) is 1 but
// min(1, NaN) is NaN.
const Function2 kFunctions2[] = {
    {"atan2", [](double a, double b) { return std::atan2(a, b); }},
    {"pow", [](double a, double b) { return std::pow(a, b); }},
    {"min", [](double a, double b) { return a < b ? a : b; }},
    {"max", [](double a, double b) { return a > b ? a : b; }},
};

// One method per precedence level, loosest first: expr, term, factor, unary, base. Each returns
// false at the first error and leaves pos_ where parsing stopped, which compile() reports; it also
// throws away what was emitted until then.
class Parser {
public:
    Parser(const std::string& text, const std::vector<ExpressionVariable>& variables)
        : s_(text), variables_(variables) {}

    bool parse(std::vector<MathExpression::Op>& out) {
        if (s_.size() > MathExpression::kMaxText) return false;
        out_ = &out;
        skip();
        if (!expr()) return false;
        skip();
        return pos_ == s_.size();
    }
    size_t position() const { return pos_; }

private:
    void skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    bool eat(char c) {
        skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    void emit(int32_t code, double value = 0.0, const double* variable = nullptr) {
        out_->push_back(MathExpression::Op{code, value, variable});
    }
    bool expr() {
        // The outermost call counts as 1, which leaves 63 levels for nested parentheses and
        // function calls. The early returns leave depth_ raised, which has no effect because the
        // whole parse ends with them.
        if (++depth_ > MathExpression::kMaxDepth) return false;
        if (!term()) return false;
        for (;;) {
            if (eat('+')) {
                if (!term()) return false;
                emit(kAdd);
            } else if (eat('-')) {
                if (!term()) return false;
                emit(kSub);
            } else {
                break;
            }
        }
        --depth_;
        return true;
    }
    bool term() {
        if (!factor()) return false;
        for (;;) {
            int32_t code = -1;
            if (eat('*')) code = kMul;
            else if (eat('/')) code = kDiv;
            else if (eat('%')) code = kMod;
            if (code < 0) return true;
            if (!factor()) return false;
            emit(code);
        }
    }
    bool factor() {
        if (!unary()) return false;
        // The loop groups powers from the left: 2^3^2 becomes 2 3 ^ 2 ^, which is 64. A sign
        // belongs to its operand, so -2^2 is 4 and 2^-1 is 0.5.
        while (eat('^')) {
            if (!unary()) return false;
            emit(kPow);
        }
        return true;
    }
    // Signs are counted in a loop instead of by recursion, so a long run of them uses no call
    // stack. An even number of minus signs cancels out and emits nothing.
    bool unary() {
        int negations = 0;
        for (;;) {
            if (eat('-')) ++negations;
            else if (eat('+')) continue;
            else break;
            if (negations > MathExpression::kMaxDepth) return false;
        }
        if (!base()) return false;
        if (negations % 2 == 1) emit(kNeg);
        return true;
    }
    bool base() {
        skip();
        if (pos_ >= s_.size()) return false;
        const char c = s_[pos_];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            const char* start = s_.c_str() + pos_;
            char* end = nullptr;
            // strtod decides where the number ends, exponent included, so 1e3 is one constant;
            // c_str() supplies the terminating null it needs. A lone dot converts nothing and
            // fails.
            const double v = std::strtod(start, &end);
            if (end == start) return false;
            pos_ += static_cast<size_t>(end - start);
            emit(kConst, v);
            return true;
        }
        if (c == '(') {
            ++pos_;
            if (!expr()) return false;
            return eat(')');
        }
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '_') return false;
        size_t end = pos_;
        while (end < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[end])) || s_[end] == '_')) ++end;
        const std::string name = s_.substr(pos_, end - pos_);
        pos_ = end;
        // Variables are tried first, so one named e or sin hides the constant or function. One
        // without an address is passed over, and its name may still match below.
        for (const auto& v : variables_) {
            if (v.name == name && v.address != nullptr) {
                emit(kVar, 0.0, v.address);
                return true;
            }
        }
        if (name == "pi") {
            emit(kConst, 3.14159265358979323846);
            return true;
        }
        if (name == "e") {
            emit(kConst, 2.71828182845904523536);
            return true;
        }
        for (size_t i = 0; i < sizeof kFunctions1 / sizeof kFunctions1[0]; ++i) {
            if (name != kFunctions1[i].name) continue;
            if (!eat('(') || !expr() || !eat(')')) return false;
            emit(kFunc1Base + static_cast<int32_t>(i));
            return true;
        }
        for (size_t i = 0; i < sizeof kFunctions2 / sizeof kFunctions2[0]; ++i) {
            if (name != kFunctions2[i].name) continue;
            // The first argument is emitted before the second and so lies deeper on the stack;
            // evaluate() relies on this for atan2 and pow.
            if (!eat('(') || !expr() || !eat(',') || !expr() || !eat(')')) return false;
            emit(kFunc2Base + static_cast<int32_t>(i));
            return true;
        }
        return false; // unknown name
    }

    const std::string& s_;
    const std::vector<ExpressionVariable>& variables_;
    std::vector<MathExpression::Op>* out_ = nullptr;
    size_t pos_ = 0;
    int depth_ = 0;
};

} // namespace

MathExpression MathExpression::compile(const std::string& text, const std::vector<ExpressionVariable>& variables,
                                       int32_t* errorPosition) {
    MathExpression e;
    Parser parser(text, variables);
    e.valid_ = parser.parse(e.program_);
    // An unknown name has already been stepped over when it is refused, so foo+1 reports 4. On
    // success the position is 0.
    if (errorPosition != nullptr) *errorPosition = e.valid_ ? 0 : static_cast<int32_t>(parser.position()) + 1;
    if (!e.valid_) {
        e.program_.clear();
        return e;
    }
    // The deepest the value stack gets, so that evaluation never grows it.
    int depth = 0, deepest = 0;
    // Constants and variables push, two-operand codes remove one value, the rest replace the top.
    // 1+2*3 is stored as 1 2 3 * +, with depths 1, 2, 3, 2, 1, so deepest is 3 and the stack gets
    // 4 slots. A new code must be counted here too, or evaluate() could write past the end.
    for (const Op& op : e.program_) {
        if (op.code == kConst || op.code == kVar) ++depth;
        else if (op.code == kAdd || op.code == kSub || op.code == kMul || op.code == kDiv || op.code == kMod ||
                 op.code == kPow || op.code >= kFunc2Base)
            --depth;
        deepest = depth > deepest ? depth : deepest;
    }
    e.stack_.resize(static_cast<size_t>(deepest) + 1);
    return e;
}

double MathExpression::evaluate() const {
    if (!valid_) return std::nan("");
    size_t top = 0; // number of values held
    double* st = stack_.data();
    for (const Op& op : program_) {
        switch (op.code) {
        case kConst: st[top++] = op.value; break;
        case kVar: st[top++] = *op.variable; break;
        case kNeg: st[top - 1] = -st[top - 1]; break;
        // top drops first, so st[top] is the right operand and st[top - 1] the left one, which
        // takes the result.
        case kAdd: --top, st[top - 1] += st[top]; break;
        case kSub: --top, st[top - 1] -= st[top]; break;
        case kMul: --top, st[top - 1] *= st[top]; break;
        case kDiv: --top, st[top - 1] /= st[top]; break;
        case kMod: --top, st[top - 1] = std::fmod(st[top - 1], st[top]); break;
        case kPow: --top, st[top - 1] = std::pow(st[top - 1], st[top]); break;
        default:
            if (op.code >= kFunc2Base) {
                --top;
                st[top - 1] = kFunctions2[op.code - kFunc2Base].fn(st[top - 1], st[top]);
            } else {
                st[top - 1] = kFunctions1[op.code - kFunc1Base].fn(st[top - 1]);
            }
        }
    }
    return top == 1 ? st[0] : std::nan("");
}

} // namespace ql
