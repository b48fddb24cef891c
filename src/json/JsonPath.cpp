#include "json/JsonPath.h"

#include <climits>
#include <string>

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "json/JsonNode.h"
#include "json/JsonPatchTexts.h"

namespace ql {

namespace {

std::string excerpt(const String& text) { return std::string(text.view().substr(0, 200)); }

} // namespace

void appendJsonPathSegment(StringBuilder& out, std::string_view key) {
    out.appendChar('/');
    size_t runStart = 0;
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c != '~' && c != '/') {
            continue;
        }
        out.append(key.data() + runStart, static_cast<int>(i - runStart));
        out.append(c == '~' ? "~0" : "~1", 2);
        runStart = i + 1;
    }
    out.append(key.data() + runStart, static_cast<int>(key.size() - runStart));
}

String escapeJsonPathSegment(std::string_view key) {
    StringBuilder out(static_cast<int>(key.size()) + 8);
    appendJsonPathSegment(out, key);
    return String::fromBytes(out.c_str() + 1, out.length() - 1, -1);
}

String jsonChildPath(const String& path, std::string_view key) {
    StringBuilder out(path.length() + static_cast<int>(key.size()) + 8);
    out.append(path);
    appendJsonPathSegment(out, key);
    return out.toString();
}

String jsonChildPath(const String& path, int index) {
    StringBuilder out(path.length() + 16);
    out.append(path);
    out.appendChar('/');
    out.append(index);
    return out.toString();
}

int jsonPathNextSegment(const String& path, int& position, String& segment) {
    const int n = path.length();
    if (position >= n) {
        return 0;
    }
    const char* p = path.c_str();
    if (position < 0 || p[position] != '/') {
        reportError(String::format(json_patch_texts::kPathMustStartWithSlash, excerpt(path).c_str()).c_str(), false);
        return -1;
    }
    int i = position + 1;
    StringBuilder out(16);
    int runStart = i;
    for (; i < n && p[i] != '/'; ++i) {
        if (p[i] != '~') {
            continue;
        }
        if (i + 1 >= n || (p[i + 1] != '0' && p[i + 1] != '1')) {
            reportError(String::format(json_patch_texts::kBadPathEscape, excerpt(path).c_str()).c_str(), false);
            return -1;
        }
        out.append(p + runStart, i - runStart);
        out.appendChar(p[i + 1] == '0' ? '~' : '/');
        ++i;
        runStart = i + 1;
    }
    out.append(p + runStart, i - runStart);
    segment = out.toString();
    position = i;
    return 1;
}

int jsonPathIndex(std::string_view segment) {
    if (segment.empty() || (segment[0] == '0' && segment.size() > 1)) {
        return -1;
    }
    long long value = 0;
    for (char c : segment) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
        if (value > INT_MAX) {
            return -1;
        }
    }
    return static_cast<int>(value);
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

JsonNode* jsonPathLookup(JsonNode* root, const String& path) {
    JsonNode* current = root;
    int position = 0;
    String segment;
    for (;;) {
        const int step = jsonPathNextSegment(path, position, segment);
        if (step <= 0) {
            return step == 0 ? current : nullptr;
        }
        current = jsonPathStep(current, segment.view());
        if (current == nullptr) {
            return nullptr;
        }
    }
}

JsonNode* jsonPathParent(JsonNode* root, const String& path, String& lastSegment) {
    lastSegment.clearToEmpty();
    if (path.isEmpty()) {
        return nullptr;
    }
    JsonNode* current = root;
    int position = 0;
    String segment;
    if (jsonPathNextSegment(path, position, segment) <= 0) {
        return nullptr;
    }
    for (;;) {
        String next;
        const int step = jsonPathNextSegment(path, position, next);
        if (step < 0) {
            return nullptr;
        }
        if (step == 0) {
            lastSegment = std::move(segment);
            return current;
        }
        current = jsonPathStep(current, segment.view());
        if (current == nullptr) {
            return nullptr;
        }
        segment = std::move(next);
    }
}

bool isJsonPathInside(const String& path, const String& prefix) {
    return path.length() > prefix.length() && path.startsWith(prefix) && path.c_str()[prefix.length()] == '/';
}

} // namespace ql
