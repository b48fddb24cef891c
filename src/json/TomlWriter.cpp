/*
 * Turns a tree of JSON nodes into TOML text, appended piece by piece to one StringBuilder that the
 * functions here share. writeTable drives the work: it decides which members can be written, sends
 * plain ones through writeKeyLine to writeValue, then calls itself or writeArrayOfTables for
 * members that get their own header. writeValue picks the form by node kind and recurses through
 * the inline array and inline table writers. Key lines have to precede the headers of the same
 * table, because TOML assigns a key line to the last header above it. A member that cannot be
 * written is reported and passed over, and writing goes on.
 */
#include "json/TomlWriter.h"

#include <cmath>
#include <cstdarg>
#include <string>

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "json/JsonNode.h"
#include "json/TomlParser.h"
#include "json/TomlTexts.h"

namespace ql {

namespace {

namespace tt = toml_texts;

// Copies at most 200 bytes, matching the %.200s in the report texts. The copy also supplies the
// terminating NUL that printf needs and a string_view need not have. The cut counts bytes, so it
// may fall inside a UTF-8 sequence.
std::string excerpt(std::string_view text) { return std::string(text.substr(0, 200)); }

// Declared apart from the definition to carry the format attribute, which lets the compiler check
// the arguments of each call against its format text.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const String text = String::formatV(format, args);
    va_end(args);
    reportError(text.c_str(), false);
}

// A count of zero or less adds nothing, so root members start at the margin.
void appendSpaces(StringBuilder& out, int count) {
    for (int i = 0; i < count; ++i) {
        out.appendChar(' ');
    }
}

void appendHexEscape(StringBuilder& out, int byte) {
    static const char kDigits[] = "0123456789ABCDEF";
    char escape[6] = {'\\', 'u', '0', '0', kDigits[(byte >> 4) & 15], kDigits[byte & 15]};
    out.append(escape, 6);
}

// A basic string's content: the five control characters with letter escapes, the quotation mark and the
// backslash escaped, other control characters as \u00XX, every other byte as it stands.
void appendBasicContent(std::string_view text, StringBuilder& out) {
    int apostrophes = 0; // written in a row; a third one is escaped, as a one-line string may not hold three
    for (char ch : text) {
        // Through unsigned char, bytes of 0x80 and up stay positive; as a signed char they would
        // pass the test for control characters below and UTF-8 text would be escaped byte by byte.
        const int c = static_cast<unsigned char>(ch);
        if (c == '\'') {
            if (++apostrophes == 3) {
                appendHexEscape(out, c);
                apostrophes = 0;
            } else {
                out.appendChar(ch);
            }
            continue;
        }
        // Any other character ends the run, so apostrophes that are spread over the text stay
        // unescaped.
        apostrophes = 0;
        switch (c) {
        case '\b': out.append("\\b", 2); break;
        case '\t': out.append("\\t", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\f': out.append("\\f", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        default:
            if (c < 0x20 || c == 0x7F) {
                appendHexEscape(out, c);
            } else {
                out.appendChar(ch);
            }
            break;
        }
    }
}

// A string value. The null text itself gets its first character escaped, so that it reads back as a string.
void writeValueString(std::string_view text, StringBuilder& out) {
    if (text == std::string_view(tt::kNullText)) {
        out.appendChar('"');
        appendHexEscape(out, static_cast<unsigned char>(text[0]));
        appendBasicContent(text.substr(1), out);
        out.appendChar('"');
        return;
    }
    writeTomlString(text, out, false);
}

// Integers are left to the node's own output. Floats need care for the non-finite values, which
// have their own words in TOML, and for whole values, which would lose their type.
void writeNumber(const JsonNumber& number, StringBuilder& out) {
    if (!number.isFloat()) {
        number.writeTo(out);
        return;
    }
    const float value = number.getFloat();
    if (std::isnan(value)) {
        // With its sign: the reader takes a bare nan for a bad value.
        out.appendChar('+');
        out.append(tt::kNanText);
        return;
    }
    if (std::isinf(value)) {
        if (value < 0) {
            out.appendChar('-');
        }
        out.append(tt::kInfinityText);
        return;
    }
    // Remembers where this number begins, so that the scan below does not take a '.' or an 'e'
    // from text written earlier. A float written as 3 gets .0 added and becomes 3.0, while 1e+20
    // is left alone.
    const int start = out.length();
    number.writeTo(out);
    // A float keeps a fraction or an exponent, so that it does not read back as an integer.
    for (int i = start; i < out.length(); ++i) {
        const char c = static_cast<char>(out.charAt(i));
        if (c == '.' || c == 'e' || c == 'E') {
            return;
        }
    }
    out.append(".0", 2);
}

std::string_view keyView(const JsonObject& table, int index) { return table.keyAt(index).view(); }

// A member is a duplicate when looking up its key leads to another index. The member that the
// lookup finds is the one that gets written.
bool isDuplicateKey(const JsonObject& table, int index) { return table.indexOf(table.keyAt(index)) != index; }

// Containers from the node down (0 for a scalar), counted up to limit + 1.
int containerHeight(const JsonNode* node, int limit) {
    // The limit drops by one per level and both loops stop once it is reached, so a very deep tree
    // is not walked to its end. With limit 2, five nested arrays give 3, which is enough for the
    // caller to see that the limit is passed.
    if (node == nullptr || (!node->isArray() && !node->isObject())) {
        return 0;
    }
    if (limit <= 0) {
        return 1;
    }
    int deepest = 0;
    if (const JsonArray* array = node->asArray()) {
        for (int i = 0; i < array->size() && deepest < limit; ++i) {
            const int h = containerHeight(array->get(i), limit - 1);
            deepest = h > deepest ? h : deepest;
        }
    } else {
        const JsonObject* object = node->asObject();
        for (int i = 0; i < object->size() && deepest < limit; ++i) {
            const int h = containerHeight(object->childAt(i), limit - 1);
            deepest = h > deepest ? h : deepest;
        }
    }
    return 1 + deepest;
}

// Carries the output through the mutual recursion of writeTable and writeArrayOfTables. It holds a
// reference to the builder and no other state; path, indent and depth travel as arguments, so
// nothing has to be restored when a call returns.
class TomlTextWriter {
public:
    explicit TomlTextWriter(StringBuilder& out) : out_(out) {}

    // treeDepth: containers from the root down to this table, both included.
    void writeTable(const JsonObject& table, const String& pathPrefix, int indent, int treeDepth);
    void writeArrayOfTables(std::string_view key, const JsonArray& array, const String& pathPrefix, int indent,
                            int treeDepth);

private:
    // Dereferences the node, so writeTable tests its skipped flag first; a null member has been
    // flagged by then.
    bool isSection(const JsonNode* node) const {
        const JsonArray* array = node->asArray();
        return node->isObject() || (array != nullptr && isTomlArrayOfTables(*array));
    }
    void writeKeyLine(std::string_view key, const JsonNode& node, int indent);
    String childPath(const String& pathPrefix, std::string_view key) const;

    StringBuilder& out_;
};

// Expects a node that passed hasTomlForm. The wrap flag matters to arrays alone, and the default
// branch takes the remaining kinds, whose own output is used unchanged.
void writeValue(const JsonNode& node, StringBuilder& out, bool wrapArrays) {
    switch (node.getType()) {
    case kJsonArray: writeTomlArray(*node.asArray(), out, wrapArrays); break;
    case kJsonObject: writeTomlInlineTable(*node.asObject(), out); break;
    case kJsonString: writeValueString(node.asString()->text().view(), out); break;
    case kJsonNull: writeTomlString(tt::kNullText, out, false); break;
    case kJsonNumber: writeNumber(*node.asNumber(), out); break;
    default: node.writeTo(out); break;
    }
}

// A range test on the kind numbers: it relies on the kinds with a TOML form lying between
// kJsonArray and kJsonNull, so a new kind placed between them would be accepted here.
bool hasTomlForm(const JsonNode* node) {
    return node != nullptr && node->getType() >= kJsonArray && node->getType() <= kJsonNull;
}

// Wrapping is on, so a long array can continue on further rows; writeTomlArray finds the start of
// this line by looking back for the line feed.
void TomlTextWriter::writeKeyLine(std::string_view key, const JsonNode& node, int indent) {
    appendSpaces(out_, indent);
    writeTomlKey(key, out_);
    out_.appendChar('=');
    writeValue(node, out_, true);
    out_.appendChar('\n');
}

// The key is quoted where needed, so a dot inside it does not split the path: prefix a. and key
// b.c give a.'b.c'.
String TomlTextWriter::childPath(const String& pathPrefix, std::string_view key) const {
    StringBuilder path(pathPrefix.length() + static_cast<int>(key.size()) + 8);
    path.append(pathPrefix);
    writeTomlKey(key, path);
    return path.toString();
}

// Works in three passes over the members: decide, write key lines, write sections. The decisions
// are stored once and used by both writing passes, so a member that is left out is reported a
// single time.
void TomlTextWriter::writeTable(const JsonObject& table, const String& pathPrefix, int indent, int treeDepth) {
    const int count = table.size();
    // Members that can be written: first the plain ones as key lines, then every table and array of
    // tables under its own header.
    Array<bool> skipped(count);
    // The order of the tests matters: the null test inside hasTomlForm comes first. The depth test
    // allows a member kTomlMaxDepth - treeDepth containers; at treeDepth equal to kTomlMaxDepth
    // that is 0, so scalars (height 0) pass and even an empty array (height 1) is left out.
    for (int i = 0; i < count; ++i) {
        const JsonNode* node = table.childAt(i);
        bool skip = false;
        if (!hasTomlForm(node)) {
            report(tt::kWriterBadKind, excerpt(keyView(table, i)).c_str(), node != nullptr ? node->getType() : 0);
            skip = true;
        } else if (isDuplicateKey(table, i)) {
            report(tt::kWriterDuplicateKey, excerpt(keyView(table, i)).c_str());
            skip = true;
        } else if (containerHeight(node, kTomlMaxDepth - treeDepth) > kTomlMaxDepth - treeDepth) {
            report(tt::kWriterTooDeep, excerpt(keyView(table, i)).c_str(), kTomlMaxDepth);
            skip = true;
        }
        skipped.add(skip);
    }
    // Past the header key limit the sections go inline.
    const bool sectionsAllowed = indent + 1 <= kTomlMaxHeaderKeys;
    // indent equals the number of keys in this table's header, so a child header would hold indent
    // + 1. Setting the start to count empties the section pass and makes the key-line pass take
    // objects and arrays of tables as well.
    const int firstSection = sectionsAllowed ? 0 : count;

    for (int i = 0; i < count; ++i) {
        const JsonNode* node = table.childAt(i);
        if (skipped[i] || (i >= firstSection && isSection(node))) {
            continue;
        }
        writeKeyLine(keyView(table, i), *node, indent);
    }
    for (int i = firstSection; i < count; ++i) {
        const JsonNode* node = table.childAt(i);
        if (skipped[i] || !isSection(node)) {
            continue;
        }
        if (const JsonObject* sub = node->asObject()) {
            const String path = childPath(pathPrefix, keyView(table, i));
            // Puts a blank line before the header. A root without plain members therefore begins
            // its text with a line feed.
            out_.appendChar('\n');
            appendSpaces(out_, indent);
            out_.append(tt::kTableOpen);
            out_.append(path);
            out_.append(tt::kTableClose);
            out_.appendChar('\n');
            // The child's prefix is its full header path plus the separator, so deeper headers can
            // be built without looking back up the tree.
            writeTable(*sub, path + tt::kPathSeparator, indent + 1, treeDepth + 1);
        } else {
            // Gets this table's own prefix, not a finished path, because writeArrayOfTables adds
            // the key itself.
            writeArrayOfTables(keyView(table, i), *node->asArray(), pathPrefix, indent, treeDepth);
        }
    }
}

// Repeats the same header for every element; TOML reads each repetition as the start of the next
// element.
void TomlTextWriter::writeArrayOfTables(std::string_view key, const JsonArray& array, const String& pathPrefix,
                                        int indent, int treeDepth) {
    const String path = childPath(pathPrefix, key);
    const String elementPrefix = path + tt::kPathSeparator;
    for (int i = 0; i < array.size(); ++i) {
        const JsonObject* element = array.getObject(i);
        if (element == nullptr) {
            continue;
        }
        out_.appendChar('\n');
        appendSpaces(out_, indent);
        out_.append(tt::kArrayOfTablesOpen);
        out_.append(path);
        out_.append(tt::kArrayOfTablesClose);
        out_.appendChar('\n');
        // The depth grows by two because the array and the element are both containers, while the
        // header path gains just one key, so indent grows by one.
        writeTable(*element, elementPrefix, indent + 1, treeDepth + 2);
    }
}

} // namespace

// Keys: a-b gives 1, a b gives 3, it's gives 2. A literal string has no escapes, so a control
// character or an apostrophe forces the basic form at once. Quotation marks and backslashes do
// not: they stand as they are between apostrophes.
int tomlStringForm(std::string_view text, bool keyMode) {
    if (text.empty()) {
        return keyMode ? 2 : 3;
    }
    // Values start as needing quotes, so the bare form 1 can come out for keys alone.
    bool needsQuotes = !keyMode;
    for (char ch : text) {
        const int c = static_cast<unsigned char>(ch);
        if (keyMode && tt::isBareKeyChar(c)) {
            continue;
        }
        if (c < 0x20 || c == 0x7F || c == '\'') {
            return 2;
        }
        needsQuotes = true;
    }
    return needsQuotes ? 3 : 1;
}

void writeTomlString(std::string_view text, StringBuilder& out, bool keyMode) {
    switch (tomlStringForm(text, keyMode)) {
    case 1:
        out.append(text.data(), static_cast<int>(text.size()));
        break;
    case 3:
        out.appendChar('\'');
        out.append(text.data(), static_cast<int>(text.size()));
        out.appendChar('\'');
        break;
    default:
        out.appendChar('"');
        appendBasicContent(text, out);
        out.appendChar('"');
        break;
    }
}

// An empty array has no element to put under a header, so it is not a section and is written as []
// on a key line.
bool isTomlArrayOfTables(const JsonArray& array) {
    if (array.isEmpty()) {
        return false;
    }
    for (int i = 0; i < array.size(); ++i) {
        if (array.typeAt(i) != kJsonObject) {
            return false;
        }
    }
    return true;
}

void writeTomlArray(const JsonArray& array, StringBuilder& out, bool wrap) {
    // Continuation rows start with as many spaces as there are characters from the last line feed
    // (counted) or the start of the output up to and including the '['.
    int lineFeed = -1;
    // Looks back to the start of the current line, since the key and the indentation in front of
    // the bracket were written by the caller.
    if (wrap) {
        lineFeed = out.length() - 1;
        while (lineFeed >= 0 && out.charAt(lineFeed) != '\n') {
            --lineFeed;
        }
    }
    out.appendChar('[');
    const int align = out.length() - (lineFeed >= 0 ? lineFeed : 0);
    int rowStart = out.length();
    bool first = true;
    for (int i = 0; i < array.size(); ++i) {
        const JsonNode* element = array.get(i);
        if (!hasTomlForm(element)) {
            report(tt::kWriterBadElementKind, i, element != nullptr ? element->getType() : 0);
            continue;
        }
        // The comma goes before an element rather than after it, so elements that are left out
        // leave no stray comma behind.
        if (!first) {
            out.appendChar(',');
            // The row length excludes the leading spaces and includes the comma just written: a
            // row of 79 characters goes on, one of 80 is broken.
            if (wrap && out.length() - rowStart > tt::kWrapColumn) {
                out.appendChar('\n');
                appendSpaces(out, align);
                rowStart = out.length();
            }
        }
        first = false;
        writeValue(*element, out, true); // a nested array wraps too; tables stay inline
    }
    out.appendChar(']');
}

// Does no depth test of its own; when reached from writeTable, the height of the whole member has
// been measured before.
void writeTomlInlineTable(const JsonObject& table, StringBuilder& out) {
    out.appendChar('{');
    bool first = true;
    for (int i = 0; i < table.size(); ++i) {
        const JsonNode* node = table.childAt(i);
        if (!hasTomlForm(node)) {
            report(tt::kWriterBadKind, excerpt(keyView(table, i)).c_str(), node != nullptr ? node->getType() : 0);
            continue;
        }
        if (isDuplicateKey(table, i)) {
            report(tt::kWriterDuplicateKey, excerpt(keyView(table, i)).c_str());
            continue;
        }
        if (!first) {
            out.appendChar(',');
        }
        first = false;
        writeTomlKey(keyView(table, i), out);
        out.appendChar('=');
        writeValue(*node, out, false);
    }
    out.appendChar('}');
}

// A table with depth keys in its header path lies below depth tables, so it is container number
// depth + 1.
void writeTomlTable(const JsonObject& table, StringBuilder& out, const String& pathPrefix, int depth) {
    TomlTextWriter(out).writeTable(table, pathPrefix, depth, depth + 1);
}

// Here treeDepth belongs to the table that holds the array, not to the array.
void writeTomlArrayOfTables(const String& key, const JsonArray& array, StringBuilder& out, const String& pathPrefix,
                            int depth) {
    TomlTextWriter(out).writeArrayOfTables(key.view(), array, pathPrefix, depth, depth + 1);
}

String* toTomlText(const JsonObject* root, int initialCapacity) {
    if (root == nullptr) {
        return nullptr;
    }
    // The root has no header: empty prefix, no indentation, and it counts as the first container.
    StringBuilder out(initialCapacity);
    TomlTextWriter(out).writeTable(*root, String(), 0, 1);
    return new String(out.toString());
}

} // namespace ql
