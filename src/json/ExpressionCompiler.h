#pragma once

#include "core/StringBuilder.h"

namespace ql {

class String;
class ExpressionContext;
class IntExpression;

// One compile of an IntExpression: a recursive-descent parser, one function per precedence level, that
// emits postfix stack code into the expression's code and tracks the deepest stack the code needs
// (the grammar is in json/IntExpression.h). Its state lives for one compile call.
class ExpressionCompiler {
public:
    explicit ExpressionCompiler(IntExpression& program) : program_(program) {}
    ExpressionCompiler(const ExpressionCompiler&) = delete;
    ExpressionCompiler& operator=(const ExpressionCompiler&) = delete;

    // See IntExpression::compile.
    bool compile(const String& source, ExpressionContext* context, bool allowEmpty, bool fold);

private:
    enum TokenKind : int { kNone = 0, kEnd = 1, kNumber = 2, kIdentifier = 3, kSymbol = 4 };

    int nextToken();
    int peekToken();
    int peekChar() const;
    int readChar();
    bool acceptSymbol(char c);
    bool expectSymbol(char c);
    void fail(const char* message);

    void parseOr();
    void parseAnd();
    void parseEquality();
    void parseRelational();
    void parseAdditive();
    void parseMultiplicative();
    void parseUnary();
    void parsePrimary();
    void parseCall(const String& name);

    bool enterNesting();
    void leaveNesting() { --nesting_; }
    void emit(int op, int depthChange);
    void emit2(int op, int operand, int depthChange);
    void emit3(int op, int first, int second, int depthChange);
    bool reserveCode(int ints);
    void changeDepth(int change);
    void resetState();

    IntExpression& program_;
    ExpressionContext* context_ = nullptr;
    const String* source_ = nullptr;
    int position_ = 0;   // characters read
    int byteOffset_ = 0; // bytes read
    int peekedToken_ = kNone;
    int numberValue_ = 0;
    StringBuilder tokenText_{32};
    int depth_ = 0;
    int nesting_ = 0;
    bool failed_ = false;
};

} // namespace ql
