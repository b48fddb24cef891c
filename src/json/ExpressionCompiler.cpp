/*
 * Turns the text of an integer expression into postfix stack code with a hand-written parser that
 * reads one token ahead. Characters become tokens, and the parse functions call each other from
 * the loosest operator down to a single operand, emitting each operator after its operands. They
 * all write into the code of one IntExpression and share the read position, the peeked token and
 * the failure flag. After the first failure no token is handed out and no code is added, so the
 * parser unwinds by itself and compile empties the result.
 */
#include "json/ExpressionCompiler.h"

#include <cstdint>

#include "core/Log.h"
#include "core/String.h"
#include "core/Utf8.h"
#include "json/ExpressionContext.h"
#include "json/ExpressionTexts.h"
#include "json/IntExpression.h"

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

bool isAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(int c) { return c >= '0' && c <= '9'; }
bool isIdentifierCharacter(int c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; }

} // namespace

// Only a complete parse leaves code behind; any failure empties it, and empty code evaluates to 0.
// With allowEmpty, a text of nothing but blanks compiles to a push of 0, and the peeked end token
// then passes the check for trailing text. The context and source are borrowed from the caller for
// this call, so the pointers are dropped at the end.
bool ExpressionCompiler::compile(const String& source, ExpressionContext* context, bool allowEmpty, bool fold) {
    shrinkTo(program_.code_, 0);
    program_.maxStackDepth_ = 0;
    context_ = context;
    source_ = &source;
    resetState();

    bool emitted = false;
    if (allowEmpty && peekToken() == kEnd) {
        emit2(kOpPush, 0, 1);
        emitted = true;
    }
    if (!emitted) {
        parseOr();
    }
    if (!failed_ && nextToken() != kEnd) {
        fail(texts::kTrailingText);
    }

    const bool ok = !failed_;
    if (!ok) {
        shrinkTo(program_.code_, 0);
        program_.maxStackDepth_ = 0;
    } else if (fold) {
        program_.optimize();
    }
    context_ = nullptr;
    source_ = nullptr;
    resetState();
    return ok;
}

void ExpressionCompiler::resetState() {
    position_ = 0;
    byteOffset_ = 0;
    peekedToken_ = kNone;
    numberValue_ = 0;
    tokenText_.clear();
    depth_ = 0;
    nesting_ = 0;
    failed_ = false;
}

// ---- Characters and tokens

int ExpressionCompiler::peekChar() const {
    if (source_ == nullptr || byteOffset_ >= source_->length()) {
        return 0;
    }
    const uint8_t byte = static_cast<uint8_t>(source_->c_str()[byteOffset_]);
    if (byte < 0x80) {
        return byte;
    }
    int offset = byteOffset_;
    return utf8::decodeNext(reinterpret_cast<const uint8_t*>(source_->c_str()), source_->length(), offset);
}

int ExpressionCompiler::readChar() {
    if (source_ == nullptr || byteOffset_ >= source_->length()) {
        return 0;
    }
    const uint8_t byte = static_cast<uint8_t>(source_->c_str()[byteOffset_]);
    ++position_;
    if (byte < 0x80) {
        ++byteOffset_;
        return byte;
    }
    return utf8::decodeNext(reinterpret_cast<const uint8_t*>(source_->c_str()), source_->length(), byteOffset_);
}

int ExpressionCompiler::nextToken() {
    if (failed_) {
        return kNone;
    }
    // A peeked token is handed over once; its text and number are still in tokenText_ and
    // numberValue_, which a later scan may overwrite.
    if (peekedToken_ != kNone) {
        const int kind = peekedToken_;
        peekedToken_ = kNone;
        return kind;
    }
    tokenText_.clear();
    const int length = source_ != nullptr ? source_->length() : 0;
    while (byteOffset_ < length && peekChar() <= 32) {
        readChar();
    }
    if (byteOffset_ >= length) {
        return kEnd;
    }
    const int c = readChar();
    if (isAsciiDigit(c)) {
        tokenText_.appendChar(static_cast<char>(c));
        int64_t value = c - '0';
        bool tooLarge = false;
        while (isAsciiDigit(peekChar())) {
            const int digit = readChar();
            tokenText_.appendChar(static_cast<char>(digit));
            value = value * 10 + (digit - '0');
            // Example: 2147483648 is one above INT32_MAX, so it is refused, and so is -2147483648,
            // whose minus sign is a separate operator applied later. The whole run of digits is
            // still read before the error is reported.
            if (value > INT32_MAX) {
                tooLarge = true;
                value = INT32_MAX; // keeps the accumulator small; the number is refused below
            }
        }
        if (isIdentifierCharacter(peekChar())) {
            fail(texts::kMalformedNumber);
            return kNone;
        }
        if (tooLarge) {
            fail(texts::kNumberTooLarge);
            return kNone;
        }
        numberValue_ = static_cast<int>(value);
        return kNumber;
    }
    if (isAsciiLetter(c) || c == '_') {
        tokenText_.appendChar(static_cast<char>(c));
        while (isIdentifierCharacter(peekChar())) {
            tokenText_.appendChar(static_cast<char>(readChar()));
        }
        return kIdentifier;
    }
    tokenText_.appendCodePoint(c);
    return kSymbol;
}

int ExpressionCompiler::peekToken() {
    if (peekedToken_ == kNone) {
        peekedToken_ = nextToken();
    }
    return peekedToken_;
}

bool ExpressionCompiler::acceptSymbol(char c) {
    if (peekToken() == kSymbol && tokenText_.length() > 0 && tokenText_.c_str()[0] == c) {
        peekedToken_ = kNone;
        return true;
    }
    return false;
}

bool ExpressionCompiler::expectSymbol(char c) {
    if (acceptSymbol(c)) {
        return true;
    }
    fail(String::format(texts::kExpectedCharacter, c).c_str());
    return false;
}

void ExpressionCompiler::fail(const char* message) {
    // Only the first error is reported; those that follow from it while the parser unwinds are
    // ignored. The position is the one after the last character read, a peeked token included: for
    // the text 1 2 it is 4, as the 2 has been read when the parser stops.
    if (failed_) {
        return;
    }
    failed_ = true;
    peekedToken_ = kNone;
    tokenText_.clear();
    debugLog(String::format(texts::kCompileError, source_ != nullptr ? source_->c_str() : "", position_ + 1,
                            message));
}

// ---- Code generation

bool ExpressionCompiler::reserveCode(int ints) {
    if (failed_) {
        return false;
    }
    // Room for the whole instruction is checked before its first int is added, so an instruction
    // is not cut off in the middle.
    if (program_.code_.count() > IntExpression::kMaxCodeSize - ints) {
        fail(texts::kTooLong);
        return false;
    }
    return true;
}

// Tracks how many values the code so far leaves on the stack and keeps the highest count. For
// 1+2*3 it runs 1, 2, 3, 2, 1, so the code needs 3 slots before folding.
void ExpressionCompiler::changeDepth(int change) {
    depth_ += change;
    if (depth_ > program_.maxStackDepth_) {
        program_.maxStackDepth_ = depth_;
    }
}

void ExpressionCompiler::emit(int op, int depthChange) {
    if (reserveCode(1)) {
        program_.code_.add(op);
        changeDepth(depthChange);
    }
}

void ExpressionCompiler::emit2(int op, int operand, int depthChange) {
    if (reserveCode(2)) {
        program_.code_.add(op);
        program_.code_.add(operand);
        changeDepth(depthChange);
    }
}

void ExpressionCompiler::emit3(int op, int first, int second, int depthChange) {
    if (reserveCode(3)) {
        program_.code_.add(op);
        program_.code_.add(first);
        program_.code_.add(second);
        changeDepth(depthChange);
    }
}

// Limits the recursion, which would otherwise grow the call stack with the text. The count rises
// even when this gives false, so each caller runs leaveNesting either way. An argument list takes
// a level of its own besides that of each argument: min(1,2) reaches 3, (1) only 2.
bool ExpressionCompiler::enterNesting() {
    ++nesting_;
    if (nesting_ > IntExpression::kMaxNesting) {
        fail(texts::kTooDeep);
        return false;
    }
    return !failed_;
}

// ---- Precedence levels, lowest first

void ExpressionCompiler::parseOr() {
    if (enterNesting()) {
        parseAnd();
        // Each sign is a token of its own, so a single | is an error. Both operands are always
        // computed, as the code has no jumps: in 1 || 1/0 the division still takes place.
        while (!failed_ && acceptSymbol('|')) {
            expectSymbol('|');
            parseAnd();
            emit(kOpOr, -1);
        }
    }
    leaveNesting();
}

void ExpressionCompiler::parseAnd() {
    parseEquality();
    while (!failed_ && acceptSymbol('&')) {
        expectSymbol('&');
        parseEquality();
        emit(kOpAnd, -1);
    }
}

void ExpressionCompiler::parseEquality() {
    parseRelational();
    while (!failed_) {
        int op;
        if (acceptSymbol('=')) {
            op = kOpEqual;
        } else if (acceptSymbol('!')) {
            op = kOpNotEqual;
        } else {
            break;
        }
        expectSymbol('=');
        parseRelational();
        emit(op, -1);
    }
}

void ExpressionCompiler::parseRelational() {
    parseAdditive();
    while (!failed_) {
        int op;
        // Comparisons group from the left and give 0 or 1: 3>2>1 becomes 1>1, which is 0.
        if (acceptSymbol('<')) {
            op = acceptSymbol('=') ? kOpLessOrEqual : kOpLess;
        } else if (acceptSymbol('>')) {
            op = acceptSymbol('=') ? kOpGreaterOrEqual : kOpGreater;
        } else {
            break;
        }
        parseAdditive();
        emit(op, -1);
    }
}

void ExpressionCompiler::parseAdditive() {
    parseMultiplicative();
    while (!failed_) {
        int op;
        if (acceptSymbol('+')) {
            op = kOpAdd;
        } else if (acceptSymbol('-')) {
            op = kOpSubtract;
        } else {
            break;
        }
        parseMultiplicative();
        // Emitting inside the loop makes operators of one level group from the left: 10-4-3 is
        // (10-4)-3 = 3.
        emit(op, -1);
    }
}

void ExpressionCompiler::parseMultiplicative() {
    parseUnary();
    while (!failed_) {
        int op;
        if (acceptSymbol('*')) {
            op = kOpMultiply;
        } else if (acceptSymbol('/')) {
            op = kOpDivide;
        } else if (acceptSymbol('%')) {
            op = kOpRemainder;
        } else {
            break;
        }
        parseUnary();
        emit(op, -1);
    }
}

void ExpressionCompiler::parseUnary() {
    int op = 0;
    if (acceptSymbol('-')) {
        op = kOpNegate;
    } else if (acceptSymbol('!')) {
        op = kOpNot;
    }
    if (op == 0) {
        parsePrimary();
        return;
    }
    // The operator is emitted after its operand and works on that operand alone: -2*3 negates 2
    // before multiplying. The recursion accepts runs such as !!5, which gives 1.
    if (enterNesting()) {
        parseUnary();
        emit(op, 0);
    }
    leaveNesting();
}

void ExpressionCompiler::parsePrimary() {
    if (failed_) {
        return;
    }
    if (acceptSymbol('(')) {
        parseOr();
        expectSymbol(')');
        return;
    }
    const int kind = nextToken();
    if (kind == kNumber) {
        emit2(kOpPush, numberValue_, 1);
        return;
    }
    if (kind == kIdentifier) {
        // The name is copied, because parseCall reads further tokens into tokenText_. The two
        // boolean words are tested before any lookup, so a context cannot redefine them.
        const String name = tokenText_.toString();
        if (name.equalsIgnoreCase(texts::kTrue)) {
            emit2(kOpPush, 1, 1);
        } else if (name.equalsIgnoreCase(texts::kFalse)) {
            emit2(kOpPush, 0, 1);
        } else {
            parseCall(name);
        }
        return;
    }
    fail(texts::kUnexpectedToken);
}

void ExpressionCompiler::parseCall(const String& name) {
    // Without a context every other name is refused, built-ins included.
    if (context_ == nullptr) {
        fail(String::format(texts::kNoResolver, name.c_str()).c_str());
        return;
    }
    // The counts are kept locally: the arguments may contain calls of their own.
    int range[2] = {-1, -1};
    int op = kOpCallContext;
    // The context is asked first, so its functions hide built-ins of the same name. The range is
    // reset before the built-in lookup, since the context may have written to it.
    int id = context_->lookup(name, range);
    if (id == -1) {
        range[0] = -1;
        range[1] = -1;
        op = kOpCallBuiltin;
        id = IntExpression::lookupBuiltin(name, &range[0]);
    }
    if (id == -1) {
        fail(String::format(texts::kUnknownName, name.c_str()).c_str());
        return;
    }
    const int argMin = range[0];
    if (argMin < 0) {
        fail(String::format(texts::kBadSignature, argMin, name.c_str()).c_str());
        return;
    }
    const int maxArgs = range[1] > argMin ? range[1] : argMin;

    int argc = 0;
    // A name without parentheses and a name with empty ones both make a call with no arguments,
    // which is how variables are read.
    if (acceptSymbol('(') && !acceptSymbol(')')) {
        if (enterNesting()) {
            for (;;) {
                parseOr();
                ++argc;
                if (failed_ || acceptSymbol(')') || !expectSymbol(',')) {
                    break;
                }
            }
        }
        leaveNesting();
    }
    if (failed_) {
        return;
    }
    if (argc < argMin || argc > maxArgs) {
        fail(String::format(texts::kArgumentCount, name.c_str(), argMin, maxArgs, argc).c_str());
        return;
    }
    // The call replaces its argc arguments by one value: three arguments lower the depth by 2,
    // none raises it by 1.
    emit3(op, id, argc, 1 - argc);
}

} // namespace ql
