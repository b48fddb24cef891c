#include "json/FlexBufferJson.h"

#include <flatbuffers/flexbuffers.h>

#include <map>
#include <string>

#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

// Deepest nesting of maps and vectors the reader follows.
constexpr int kFlexJsonMaxDepth = 64;

void writeFlexJson(flexbuffers::Builder& builder, const JsonNode& node, const char* key) {
    switch (node.getType()) {
    case kJsonObject: {
        const auto& object = static_cast<const JsonObject&>(node);
        const size_t start = key != nullptr ? builder.StartMap(key) : builder.StartMap();
        // FlexBuffers maps are sorted by key; duplicate keys are not allowed there, so the first one wins.
        std::map<std::string, const JsonNode*> sorted;
        for (int i = 0; i < object.count(); ++i) {
            sorted.emplace(object.keyAt(i).c_str(), object.childAt(i));
        }
        for (const auto& [k, child] : sorted) {
            if (child != nullptr) {
                writeFlexJson(builder, *child, k.c_str());
            }
        }
        builder.EndMap(start);
        return;
    }
    case kJsonArray: {
        const auto& array = static_cast<const JsonArray&>(node);
        const size_t start = key != nullptr ? builder.StartVector(key) : builder.StartVector();
        for (int i = 0; i < array.count(); ++i) {
            if (const JsonNode* child = array.get(i)) {
                writeFlexJson(builder, *child, nullptr);
            }
        }
        builder.EndVector(start, false, false);
        return;
    }
    case kJsonNumber: {
        const auto& number = static_cast<const JsonNumber&>(node);
        if (key != nullptr) {
            builder.Key(key);
        }
        if (number.isFloat()) {
            builder.Float(number.getFloat());
        } else {
            builder.Int(number.getInt64());
        }
        return;
    }
    case kJsonString: {
        if (key != nullptr) {
            builder.Key(key);
        }
        const String& text = static_cast<const JsonString&>(node).text();
        builder.String(text.c_str(), static_cast<size_t>(text.length()));
        return;
    }
    case kJsonBoolean:
        if (key != nullptr) {
            builder.Key(key);
        }
        builder.Bool(static_cast<const JsonBoolean&>(node).getValue());
        return;
    default:
        if (key != nullptr) {
            builder.Key(key);
        }
        builder.Null();
        return;
    }
}

JsonNode* readFlexJson(const flexbuffers::Reference& ref, int depth, bool& ok) {
    if (depth > kFlexJsonMaxDepth) {
        ok = false;
        return nullptr;
    }
    if (ref.IsMap()) {
        const flexbuffers::Map map = ref.AsMap();
        const flexbuffers::TypedVector keys = map.Keys();
        const flexbuffers::Vector values = map.Values();
        auto* object = new JsonObject();
        const size_t n = keys.size() < values.size() ? keys.size() : values.size();
        for (size_t i = 0; i < n && ok; ++i) {
            JsonNode* child = readFlexJson(values[i], depth + 1, ok);
            if (child != nullptr) {
                const flexbuffers::String k = keys[i].AsString();
                object->add(JsonKey(String::fromBytes(k.c_str(), static_cast<int>(k.length()), -1)), child);
            }
        }
        return object;
    }
    if (ref.IsVector()) {
        const flexbuffers::Vector vector = ref.AsVector();
        auto* array = new JsonArray(static_cast<int>(vector.size() < 64 ? vector.size() : 64));
        for (size_t i = 0; i < vector.size() && ok; ++i) {
            JsonNode* child = readFlexJson(vector[i], depth + 1, ok);
            if (child != nullptr) {
                array->add(child);
            }
        }
        return array;
    }
    if (ref.IsBool()) {
        return new JsonBoolean(ref.AsBool());
    }
    if (ref.IsFloat()) {
        return new JsonNumber(ref.AsFloat());
    }
    if (ref.IsInt() || ref.IsUInt()) {
        return new JsonNumber(static_cast<long long>(ref.AsInt64()));
    }
    if (ref.IsString()) {
        const flexbuffers::String s = ref.AsString();
        return new JsonString(String::fromBytes(s.c_str(), static_cast<int>(s.length()), -1));
    }
    return new JsonNull();
}

} // namespace

std::vector<uint8_t> jsonToFlexBuffer(const JsonNode& node) {
    flexbuffers::Builder builder;
    writeFlexJson(builder, node, nullptr);
    builder.Finish();
    return builder.GetBuffer();
}

JsonNode* flexBufferToJson(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 3 || size > kFlexBufferJsonMaxSize) {
        reportError("FlexBuffers document is empty or too large", false);
        return nullptr;
    }
    std::vector<uint8_t> reuse;
    if (!flexbuffers::VerifyBuffer(data, size, &reuse)) {
        reportError("FlexBuffers document is damaged", false);
        return nullptr;
    }
    bool ok = true;
    JsonNode* node = readFlexJson(flexbuffers::GetRoot(data, size), 0, ok);
    if (!ok) {
        delete node;
        reportError("FlexBuffers document nests too deeply", false);
        return nullptr;
    }
    return node;
}

} // namespace ql
