#pragma once

#include <string_view>

#include "core/String.h"

// The TOML writer: a JsonObject tree as TOML text that the reader (json/TomlParser.h) reads back into an
// equal tree.
//
// Plain members are key=value lines (no spaces around '='), nested objects [table] sections indented by
// one space per level, arrays whose elements are all objects [[array of tables]] sections, and other
// arrays and objects inside values inline. A table or array of tables that comes before a plain member of
// the same table is written inline on its own key line, so that member order survives the round trip;
// so is a table whose header would hold more than kTomlMaxHeaderKeys keys.
//
// Every value has a form: strings are literal ('...') when they can be, else basic ("...") with escapes
// (control characters as \u00XX); a string equal to the null text is written with an escape so that it
// does not read back as null; null nodes are the null text in quotes; floats always carry a '.' or an
// exponent (inf, -inf and +nan for the non-finite ones); an empty key is "". What cannot be written is
// reported through reportError and left out: a member whose key repeats an earlier one, and a container
// nested deeper than kTomlMaxDepth.

namespace ql {

class JsonNode;
class JsonArray;
class JsonObject;
class StringBuilder;

// The TOML text of the tree as a new heap String owned by the caller (null for a null root).
String* toTomlText(const JsonObject* root, int initialCapacity = 1024);

// The members of one table at indent depth (the number of keys in its header path), plain members first,
// then its sections; pathPrefix is the table's header path followed by the path separator (empty at the
// root).
void writeTomlTable(const JsonObject& table, StringBuilder& out, const String& pathPrefix, int depth);
// One [[...]] section per element of an array of tables.
void writeTomlArrayOfTables(const String& key, const JsonArray& array, StringBuilder& out, const String& pathPrefix,
                            int depth);
// An inline array; with wrap, a line feed follows the first comma after which a row is longer than the wrap
// column, and continuation rows are aligned under the opening bracket.
void writeTomlArray(const JsonArray& array, StringBuilder& out, bool wrap);
void writeTomlInlineTable(const JsonObject& table, StringBuilder& out);
// A string as a key (bare when it can be) or as a value (always quoted).
void writeTomlString(std::string_view text, StringBuilder& out, bool keyMode);
inline void writeTomlKey(std::string_view text, StringBuilder& out) { writeTomlString(text, out, true); }

// The form writeTomlString uses: 1 bare, 2 basic (quotation marks, with escapes), 3 literal (apostrophes).
int tomlStringForm(std::string_view text, bool keyMode);
// True when the array has elements and every element is an object.
bool isTomlArrayOfTables(const JsonArray& array);

} // namespace ql
