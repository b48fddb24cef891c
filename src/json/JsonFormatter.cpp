/*
 * Writes a JSON tree as indented text into a StringBuilder, either the caller's or one the
 * formatter owns. formatNode dispatches on the node kind, and the array and object writers call it
 * again for their children with a deeper indent. Each container is first measured against maxDepth
 * and maxSize to choose between one line and one child per line. Arrays without nested containers
 * can instead be laid out in rows of scalarsPerLine values, which skips that measurement.
 */
#include "json/JsonFormatter.h"

#include "core/StringBuilder.h"
#include "json/JsonNode.h"
#include "json/JsonTexts.h"

namespace ql {

namespace texts = json_texts;

namespace {

bool isContainer(const JsonNode* node) {
    return node->isArray() || node->isObject();
}

} // namespace

// The formatter keeps a reference to out, so the builder must outlive it.
JsonFormatter::JsonFormatter(StringBuilder& out, const String& indent) : out_(out), baseIndent_(indent) {}

// out_ is bound to *owned_, so owned_ has to be declared before out_ in the class: members are
// initialised in declaration order, not in the order written here.
JsonFormatter::JsonFormatter(const String& indent)
    : owned_(std::make_unique<StringBuilder>()), out_(*owned_), baseIndent_(indent) {}

JsonFormatter::JsonFormatter(const String& indent, int initialCapacity)
    : owned_(std::make_unique<StringBuilder>(initialCapacity)), out_(*owned_), baseIndent_(indent) {}

// Defined where StringBuilder is a complete type, which unique_ptr needs in order to delete it.
JsonFormatter::~JsonFormatter() = default;

void JsonFormatter::format(const JsonNode* node) {
    formatNode(node, 0, baseIndent_);
}

void JsonFormatter::formatNode(const JsonNode* node, int level, const String& indent) {
    if (node == nullptr) {
        out_.append(texts::kNullLiteral);
    } else if (node->isArray()) {
        formatArray(static_cast<const JsonArray*>(node), level + 1, indent);
    } else if (node->isObject()) {
        formatObject(static_cast<const JsonObject*>(node), level + 1, indent);
    } else {
        node->writeTo(out_);
    }
}

void JsonFormatter::formatArray(const JsonArray* array, int level, const String& indent) {
    const int n = array->size();
    // One nested container is enough to rule out the row layout, so the scan stops at the first.
    bool allScalars = true;
    for (int i = 0; i < n && allScalars; ++i) {
        allScalars = !isContainer(array->get(i));
    }
    if (allScalars && scalarsPerLine > 1) {
        // Rows of scalars, each further row on its own line.
        out_.appendChar('[');
        if (spaceInsideBrackets) {
            out_.appendChar(' ');
        }
        int inRow = 0;
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                out_.appendChar(',');
                if (spaceAfterComma) {
                    out_.appendChar(' ');
                }
            }
            // Tested before a value is written, so a full last row is not followed by an empty
            // line. With scalarsPerLine 3, [1,2,3,4] breaks after the third comma and puts 4 on
            // the second line, while [1,2,3] stays on one.
            if (inRow == scalarsPerLine) {
                out_.appendChar('\n');
                out_.append(indent);
                out_.appendChar('\t');
                inRow = 0;
            }
            array->get(i)->writeTo(out_);
            ++inRow;
        }
        if (spaceInsideBrackets) {
            out_.appendChar(' ');
        }
        out_.appendChar(']');
        return;
    }
    // Children get the deeper indent for their own line breaks; the closing bracket of this array
    // goes back to the plain one.
    const String inner(indent, texts::kIndentUnit);
    out_.append(texts::kArrayOpen);
    // Children of a container that fits are within the limits too, yet a nested array of scalars
    // may still break into rows.
    if (fitsOnOneLine(array)) {
        if (spaceInsideBrackets) {
            out_.appendChar(' ');
        }
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                out_.append(texts::kMemberSeparator);
                if (spaceAfterComma) {
                    out_.appendChar(' ');
                }
            }
            formatNode(array->get(i), level + 1, inner);
        }
        if (spaceInsideBrackets) {
            out_.appendChar(' ');
        }
    } else {
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                out_.append(texts::kMemberSeparator);
            }
            out_.appendChar('\n');
            out_.append(indent);
            out_.appendChar('\t');
            formatNode(array->get(i), level + 1, inner);
        }
        out_.appendChar('\n');
        out_.append(indent);
    }
    out_.appendChar(']');
}

void JsonFormatter::formatObject(const JsonObject* object, int level, const String& indent) {
    const int n = object->size();
    const String inner(indent, texts::kIndentUnit);
    out_.append(texts::kObjectOpen);
    // Decided once, before any member is written, because the opening, the separators and the
    // closing must all follow the same layout.
    const bool oneLine = fitsOnOneLine(object);
    if (oneLine && spaceInsideBrackets) {
        out_.appendChar(' ');
    }
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            out_.append(texts::kMemberSeparator);
            if (oneLine && spaceAfterComma) {
                out_.appendChar(' ');
            }
        }
        if (!oneLine) {
            out_.appendChar('\n');
            out_.append(indent);
            out_.appendChar('\t');
        }
        writeJsonString(object->keyAt(i), out_);
        out_.append(texts::kKeySeparator);
        if (spaceAfterColon) {
            out_.appendChar(' ');
        }
        formatNode(object->childAt(i), level + 1, inner);
    }
    if (oneLine) {
        if (spaceInsideBrackets) {
            out_.appendChar(' ');
        }
    } else {
        out_.appendChar('\n');
        out_.append(indent);
    }
    out_.appendChar('}');
}

// Each limit is one past the allowed maximum, so the measuring can stop early and still return a
// value that shows the maximum was exceeded.
bool JsonFormatter::fitsOnOneLine(const JsonNode* container) const {
    return measureDepth(container, maxDepth + 1) <= maxDepth && measureSize(container, maxSize + 1) <= maxSize;
}

// Nesting depth, cut off at limit: a scalar or null is 0, an empty or flat container 1. For [[1]]
// with maxDepth 1 the limit is 2; the inner array is measured with limit 1 and gives 1, so the
// outer one returns 2 and does not fit.
int JsonFormatter::measureDepth(const JsonNode* node, int limit) {
    if (limit <= 0 || node == nullptr || !isContainer(node)) {
        return 0;
    }
    const bool isArray = node->isArray();
    const int n = isArray ? static_cast<const JsonArray*>(node)->size() : static_cast<const JsonObject*>(node)->size();
    int deepest = 0;
    for (int i = 0; i < n; ++i) {
        const JsonNode* child =
            isArray ? static_cast<const JsonArray*>(node)->get(i) : static_cast<const JsonObject*>(node)->childAt(i);
        const int depth = measureDepth(child, limit - 1);
        // This container adds one level to its child, so the limit is already reached and the
        // remaining children need no visit.
        if (depth + 1 >= limit) {
            return limit;
        }
        if (depth > deepest) {
            deepest = depth;
        }
    }
    return 1 + deepest;
}

// Counts leaves, with each object key as one more, and stops at limit. {"a":1,"b":[2,3]} starts at
// 2 for its keys, adds 1 for the number and 2 for the array, and gives 5.
int JsonFormatter::measureSize(const JsonNode* node, int limit) {
    if (limit <= 1 || node == nullptr || !isContainer(node)) {
        return 1;
    }
    const bool isArray = node->isArray();
    const int n = isArray ? static_cast<const JsonArray*>(node)->size() : static_cast<const JsonObject*>(node)->size();
    int total = isArray ? 0 : n; // keys count as leaves
    for (int i = 0; i < n; ++i) {
        if (total >= limit) {
            return limit; // cannot come back under the limit
        }
        const JsonNode* child =
            isArray ? static_cast<const JsonArray*>(node)->get(i) : static_cast<const JsonObject*>(node)->childAt(i);
        // The child gets only what is left of the limit, which bounds the work on large trees.
        const int size = measureSize(child, limit - total);
        total += size;
        if (size >= limit) {
            return limit;
        }
    }
    return total;
}

void writeJsonFormatted(const JsonNode* node, StringBuilder& out, const String& indent) {
    JsonFormatter formatter(out, indent);
    formatter.format(node);
}

} // namespace ql
