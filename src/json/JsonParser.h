#pragma once

#include <memory>

#include <atomic>
#include <cstddef>

#include "core/String.h"

// The JSON text reader: UTF-8 text into a JsonNode tree (json/JsonNode.h).
//
// Reads one value from the start of the text (an optional leading U+FEFF is skipped; text after the first
// complete value is not looked at). Errors are reported to the listener, or else to the debug log unless
// jsonQuietErrors is set, and the parse gives null: the caller receives a complete tree or nothing.
//
// Accepted beyond strict JSON (kept for the documents already written that way): every byte up to 32 and
// every byte from 0x80 to 0xFE counts as whitespace between tokens (a 0xFF byte ends the text), leading
// zeros, "1." and "2e" as floats, a lone '-' as 0, raw control characters inside strings.
// Refused: \u escapes with non-hex digits; nesting deeper than kJsonMaxDepth containers.
// Duplicate keys are kept (lookups give the first member) and reported once per object.
// Numbers are read independently of the C locale. An integer that does not fit 64 bits is kept as a float
// (reported). Surrogate pairs in \u escapes are joined; a lone surrogate reads as U+FFFD; malformed UTF-8
// inside strings reads as U+FFFD.
//
// Reentrant: each call keeps its state on its own stack.

namespace ql {

class JsonNode;
class JsonObject;
class JsonArray;
class JsonString;
class JsonNumber;
class JsonBoolean;
class JsonNull;

// Receives the reader's error messages (the TOML reader uses it too).
class JsonErrorListener {
public:
    virtual ~JsonErrorListener() = default;
    virtual void onError(const String& message) = 0;
};
using ParseErrorListener = JsonErrorListener;

// When set, errors of a parse without a listener are not written to the debug log. Callers that parse
// optional content set it, parse and restore the previous value (JsonQuietErrorsScope does both).
extern std::atomic<bool> jsonQuietErrors;

class JsonQuietErrorsScope {
public:
    JsonQuietErrorsScope() : previous_(jsonQuietErrors.exchange(true)) {}
    ~JsonQuietErrorsScope() { jsonQuietErrors.store(previous_); }
    JsonQuietErrorsScope(const JsonQuietErrorsScope&) = delete;
    JsonQuietErrorsScope& operator=(const JsonQuietErrorsScope&) = delete;

private:
    bool previous_;
};

// Deepest nesting of arrays and objects the reader accepts.
constexpr int kJsonMaxDepth = 512;

// Entries; each result is a new tree owned by the caller, or null.
// Null for an empty text; otherwise the value at the start (after an optional U+FEFF).
JsonNode* parseJson(const String& text, JsonErrorListener* listener = nullptr);
JsonNode* jsonParseText(const String& text, JsonErrorListener* listener = nullptr);
// Null for a null or empty text; else parseJson.
JsonNode* parseJsonDocument(const String* text, JsonErrorListener* listener = nullptr);
// The same, but a result that is not an object is deleted and null returned.
JsonObject* parseJsonObject(const String* text, JsonErrorListener* listener = nullptr);
JsonObject* parseJsonObject(const String& text, JsonErrorListener* listener = nullptr);
// The same over a byte range (not zero-terminated; not read past length).
JsonNode* parseJsonBytes(const char* data, size_t length, JsonErrorListener* listener = nullptr);

// Hands a parsed document's deletion to the process worker pool (a large tree is freed off the calling
// thread); null is ignored. The document is the caller's no longer.
void releaseJsonDocument(JsonNode* document);
void releaseJsonDocument(std::unique_ptr<JsonNode> document);

// A stored document read strictly, for files and records this program writes itself: the whole range must
// be well-formed UTF-8 holding one value with nothing but JSON whitespace after it. Errors go nowhere (the
// caller reports the refusal in its own words); null when refused.
JsonNode* parseJsonStrict(const char* data, size_t length);

// Steps over a text and a byte cursor, each starting at pos (nesting counted from there) and leaving pos
// after what it read.
JsonNode* jsonParseValue(const String& text, int& pos, JsonErrorListener* listener);
JsonObject* jsonParseObject(const String& text, int& pos, JsonErrorListener* listener);
JsonArray* jsonParseArray(const String& text, int& pos, JsonErrorListener* listener);
JsonString* jsonParseStringNode(const String& text, int& pos, JsonErrorListener* listener);
// A new heap String (the caller owns it), or null.
String* jsonParseString(const String& text, int& pos, JsonErrorListener* listener);
// Never null: a text without digits gives the integer 0.
JsonNumber* jsonParseNumber(const String& text, int& pos, JsonErrorListener* listener = nullptr);
JsonBoolean* jsonParseBool(const String& text, int& pos, JsonErrorListener* listener);
JsonNull* jsonParseNull(const String& text, int& pos, JsonErrorListener* listener);

// Byte readers: a negative cursor gives a space and stays; at or past the end -1 and stays; otherwise the
// byte as a signed 8-bit value (0xFF reads like the end) and the cursor moves on. Peek restores the cursor.
int jsonReadByte(const String& text, int& pos);
int jsonPeekByte(const String& text, int pos);
// One UTF-8 code point (U+FFFD for a malformed sequence), with the same rules at the ends.
int jsonReadCodePoint(const String& text, int& pos);
// Moves pos past whitespace (see above).
void jsonSkipWhitespace(const String& text, int& pos);
// To the listener with the byte offset, else to the debug log unless jsonQuietErrors is set.
void jsonReportError(int pos, const char* message, JsonErrorListener* listener);

} // namespace ql
