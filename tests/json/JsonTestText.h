#pragma once

#include <string>

#include "core/String.h"
#include "json/JsonNode.h"

namespace ql {

// A node as compact JSON text, for comparing trees in tests.
inline std::string compactJson(const JsonNode* node) {
    const String text = JsonNode::toText(node);
    return std::string(text.c_str(), static_cast<size_t>(text.length()));
}

} // namespace ql
