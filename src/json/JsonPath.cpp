#include "json/JsonPath.h"

#include <climits>
#include <string>

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "json/JsonNode.h"
#include "json/JsonPatchTexts.h"

namespace ql {

namespace {

String textOf(std::string_view text) { return String::fromBytes(text.data(), static_cast<int>(text.size()), -1); }

bool isAtoiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

String jsonChildPath(const String& path, std::string_view key) {
    StringBuilder out(path.length() + static_cast<int>(key.size()) + 2);
    out.append(path);
    out.appendChar('/');
    out.append(key.data(), static_cast<int>(key.size()));
    return out.toString();
}

String jsonChildPath(const String& path, int index) {
    StringBuilder out(path.length() + 16);
    out.append(path);
    out.appendChar('/');
    out.append(index);
    return out.toString();
}

int jsonPathIndex(std::string_view segment) {
    size_t i = 0;
    while (i < segment.size() && isAtoiSpace(segment[i])) {
        ++i;
    }
    bool negative = false;
    if (i < segment.size() && (segment[i] == '+' || segment[i] == '-')) {
        negative = segment[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < segment.size() && segment[i] >= '0' && segment[i] <= '9'; ++i) {
        value = value * 10 + (segment[i] - '0');
        if (value > INT_MAX) {
            return negative ? INT_MIN : INT_MAX;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

JsonNode* jsonPathStep(JsonNode* node, std::string_view segment) {
    if (node == nullptr) {
        return nullptr;
    }
    if (JsonObject* object = node->asObject()) {
        return object->find(segment);
    }
    if (JsonArray* array = node->asArray()) {
        const int index = jsonPathIndex(segment);
        return index >= 0 && index < array->size() ? array->get(index) : nullptr;
    }
    return nullptr;
}

JsonNode* jsonPathLookup(JsonNode* root, std::string_view path) {
    if (path.empty()) {
        return root;
    }
    if (path[0] != '/') {
        const std::string excerpt(path.substr(0, 200));
        reportError(String::format(json_patch_texts::kPathMustStartWithSlash, excerpt.c_str()).c_str(), false);
    }
    JsonNode* current = root;
    size_t position = 1;
    while (current != nullptr && position < path.size()) {
        size_t end = path.find('/', position);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end == position) {
            break; // an empty segment ends the walk where it is
        }
        current = jsonPathStep(current, path.substr(position, end - position));
        position = end + 1;
    }
    return current;
}

JsonNode* jsonPathParent(JsonNode* root, std::string_view path, String& lastSegment) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        lastSegment = textOf(path.empty() ? path : path.substr(1));
        return root;
    }
    lastSegment = textOf(path.substr(slash + 1));
    return slash == 0 ? root : jsonPathLookup(root, path.substr(0, slash));
}

} // namespace ql
