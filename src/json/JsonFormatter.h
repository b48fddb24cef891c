#pragma once

#include <memory>

#include "core/String.h"

// Human-readable JSON text for logs, debug output and files people read. Small containers stay on one
// line, long runs of scalars wrap, everything else takes one member per line. The output is JSON text that
// the reader reads back into an equal tree. The compact text (JsonNode::writeTo) is the exchange form.

namespace ql {

class JsonNode;
class JsonArray;
class JsonObject;
class StringBuilder;

// One formatting run: layout settings, the output builder and the base indent. The builder is the caller's,
// or one the formatter creates and owns (released with it).
class JsonFormatter {
public:
    JsonFormatter(StringBuilder& out, const String& indent);
    // Writes into a builder of its own: the default capacity, or the given initial capacity.
    explicit JsonFormatter(const String& indent);
    JsonFormatter(const String& indent, int initialCapacity);
    ~JsonFormatter();
    JsonFormatter(const JsonFormatter&) = delete;
    JsonFormatter& operator=(const JsonFormatter&) = delete;

    // The builder written into (the owned one when the formatter made it).
    StringBuilder& output() { return out_; }

    int maxDepth = 3;       // deepest container nesting written on one line
    int maxSize = 16;       // most leaves (keys and scalars) of a one-line container
    int scalarsPerLine = 10; // values per line in an array of scalars
    bool spaceAfterColon = false;
    bool spaceAfterComma = false;
    bool spaceInsideBrackets = false;

    // formatNode at level 0 with the base indent.
    void format(const JsonNode* node);
    void formatNode(const JsonNode* node, int level, const String& indent);
    void formatArray(const JsonArray* array, int level, const String& indent);
    void formatObject(const JsonObject* object, int level, const String& indent);

    // measureDepth(container, maxDepth + 1) <= maxDepth and measureSize(container, maxSize + 1) <= maxSize.
    bool fitsOnOneLine(const JsonNode* container) const;
    // Nesting depth of containers (1 for an empty container, 0 for a scalar), stopping at limit.
    static int measureDepth(const JsonNode* node, int limit);
    // Leaves: every key and every scalar counts one (an empty container 0), stopping at limit.
    static int measureSize(const JsonNode* node, int limit);

private:
    std::unique_ptr<StringBuilder> owned_; // declared before out_, which may refer to it
    StringBuilder& out_;
    String baseIndent_;
};

// A JsonFormatter with the default settings on out with the given base indent, run on node.
void writeJsonFormatted(const JsonNode* node, StringBuilder& out, const String& indent);

} // namespace ql
