#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "core/Array.h"
#include "core/String.h"
#include "json/JsonParser.h"

// The TOML reader: TOML text into the program's JSON tree (json/JsonNode.h), so that the rest of the
// program cannot tell a TOML document from a JSON one.
//
// Tables and inline tables become JsonObjects, arrays JsonArrays, integers 64-bit JsonNumbers, floats
// (with inf, and nan after a sign: a bare nan is a bad value) single-precision JsonNumbers, booleans JsonBooleans, dates and times JsonStrings of
// their text, and a quoted value whose content is exactly the null text (toml_texts::kNullText), written
// without escapes, a JsonNull.
//
// Beyond TOML 1.0 the reader accepts: a table header or dotted key that reopens an existing table,
// booleans and inf in any ASCII case, +nan and -nan, a comma before the closing bracket or brace, a leading UTF-8
// byte-order mark.
// Integers take TOML's forms (decimal with '_' between digits, 0x, 0o, 0b); one that does not fit 64 bits
// is an error. A multi-line string drops a line feed right after its opening quotes; a line-ending
// backslash drops the line end and the whitespace after it.
//
// Every error is reported with its line number (to the listener, else to the debug log unless
// tomlQuietErrors is set) and fails the whole parse: the caller receives a complete tree or nothing. A
// table header whose path runs through an empty array goes to reportError instead of the listener. A value
// that starts with 'i' is read as a number (inf, or the digits it starts with: 0).
// Nesting deeper than kTomlMaxDepth containers (the root table counting as one) is an error, and a table
// header holds at most kTomlMaxHeaderKeys keys. The reader never reads outside the text.
//
// Reentrant: each parse keeps its state in its own TomlParser.

namespace ql {

class JsonNode;
class JsonObject;
class JsonArray;

// When set, errors of a parse without a listener are not written to the debug log.
extern std::atomic<bool> tomlQuietErrors;

constexpr int kTomlMaxDepth = kJsonMaxDepth;
constexpr int kTomlMaxHeaderKeys = 10;

// True when a file name ends in the TOML suffix (toml_texts::kFileSuffix): such documents are read with
// parseTomlDocument instead of the JSON reader.
bool isTomlFileName(const String& name);

// The root table of the text, a new tree owned by the caller; null after a reported error.
JsonObject* parseTomlDocument(const String& text, JsonErrorListener* listener = nullptr);

// Value texts, as they stand in a document (one token). Each result is a new node owned by the caller, or
// null after an error reported with the given line.
// By the first character: a quoted string, a date or time, a number, a boolean.
JsonNode* tomlParseValue(std::string_view raw, int line, JsonErrorListener* listener);
// A quoted value: a JsonString of its content, or a JsonNull for the null text written without escapes.
JsonNode* tomlParseStringValue(std::string_view raw, int line, JsonErrorListener* listener);
// A number as TOML writes it. Any other text that starts like a number is reported and read like
// tomlReadNumberPrefix; an integer outside the int64 range is an error (null).
JsonNode* tomlParseNumber(std::string_view raw, int line, JsonErrorListener* listener);
// The number at the start of the text: an optional sign, then digits up to the first other character
// (nothing gives 0; the integer wraps around); a '.' or an 'e' among them makes it the float that strtod
// reads from the whole text.
JsonNode* tomlReadNumberPrefix(std::string_view raw);
JsonNode* tomlParseBool(std::string_view raw, int line, JsonErrorListener* listener);

// The content of a quoted token ('...', "...", '''...''' or """..."""): the characters between the
// opening and the closing quotes, escapes of basic strings resolved. False after a reported error.
bool tomlUnquote(std::string_view raw, int line, JsonErrorListener* listener, String& out);
// Resolves the escapes of a basic string's content into out. Control characters other than tab (and, with
// multiLine, line feed and carriage return) are errors, and so is any malformed escape. False after a
// reported error (the line is advanced by the line feeds before the fault).
bool tomlUnescape(std::string_view text, bool multiLine, int line, JsonErrorListener* listener, String& out);

// 0 when a date YYYY-MM-DD (a time HH:MM:SS) starts at the byte index, else -1. The parsed fields go to
// the outputs that are given.
int tomlScanDate(std::string_view text, int start, int* year = nullptr, int* month = nullptr, int* day = nullptr);
int tomlScanTime(std::string_view text, int start, int* hour = nullptr, int* minute = nullptr, int* second = nullptr);

// With a listener, the message joined with the line goes to onError; without one, a debug-log line unless
// tomlQuietErrors is set. Gives -1.
int tomlReportError(int line, const char* message, JsonErrorListener* listener);

// One parse of a TOML text. Positions are byte indices into the text.
class TomlParser {
public:
    enum TokenKind : uint32_t {
        kDot = 1,          // only while reading keys
        kComma = 2,
        kEquals = 3,
        kLeftBrace = 4,
        kRightBrace = 5,
        kLineEnd = 6,      // a line feed, or the end of the text (atEnd set)
        kLeftBracket = 7,
        kRightBracket = 8,
        kValue = 9,        // a quoted string or a bare word
    };

    struct Token {
        uint32_t kind = kLineEnd;
        int line = 1;
        int start = 0;
        int length = 0;
        bool atEnd = false;
    };

    TomlParser(const String& text, JsonErrorListener* listener);
    TomlParser(const TomlParser&) = delete;
    TomlParser& operator=(const TomlParser&) = delete;

    // The root table (owned by the caller), or null after a reported error.
    JsonObject* parse();

private:
    bool fail(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    std::string_view tokenText(const Token& token) const;

    bool nextToken(bool keyMode);
    bool scanValueToken(int start, bool keyMode);
    // A quoted basic token: its escapes and characters are sound and, on one line, it holds no three
    // apostrophes in a row; false after a reported error.
    bool checkBasicToken(std::string_view raw, int line);
    bool expect(uint32_t kind, bool keyMode);
    bool skipNewlines(bool keyMode);

    bool parseKeyValue(JsonObject* table, int depth);
    bool parseTableHeader();
    bool parseKeyPath();
    bool openPathPrefix();
    JsonObject* openTable(JsonObject* table, const Token& keyToken, const String& key, int depth);
    JsonArray* addArrayMember(JsonObject* table, const Token& keyToken, const String& key, int depth);
    bool addValueMember(JsonObject* table, const Token& keyToken, const String& key, const Token& valueToken);
    bool parseArray(JsonArray* array, int depth);
    bool parseInlineTable(JsonObject* table, int depth);
    bool keySegmentText(const Token& token, String& out);

    const char* text_;
    int size_;
    JsonErrorListener* listener_;
    Token token_;
    JsonObject* root_ = nullptr;
    JsonObject* current_ = nullptr;
    int currentDepth_ = 1; // containers from the root down to the current table, both included
    Array<String> keySegments_;
    Array<Token> keyTokens_;
};

} // namespace ql
