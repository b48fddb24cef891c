/*
 * Converts JSON trees to FlexBuffers documents and back, walking the tree recursively in both
 * directions. Writing feeds one builder, which is finished before its bytes are taken. Reading
 * first has the library verify the whole document, then builds nodes from its references; the ok
 * flag shared by the recursion stops the walk at the first refused value, and the part built by
 * then is deleted.
 */
#include "json/FlexBufferJson.h"

#include <flatbuffers/flexbuffers.h>

#include <cstring>
#include <map>
#include <string>

#include "core/Log.h"
#include "core/String.h"

namespace ql {

// The search stops at the end of the buffer, so a key whose zero byte is missing gives false
// instead of reading on. length is set only on success. Example: in a buffer of 10 bytes, a key at
// offset 6 with its zero at offset 9 has length 3.
bool flexKeyLength(const char* key, const uint8_t* begin, size_t size, size_t& length) {
    const char* const first = reinterpret_cast<const char*>(begin);
    if (key == nullptr || begin == nullptr || key < first || key >= first + size) {
        return false;
    }
    const void* end = std::memchr(key, 0, static_cast<size_t>(first + size - key));
    if (end == nullptr) {
        return false;
    }
    length = static_cast<size_t>(static_cast<const char*>(end) - key);
    return true;
}

namespace {

// Deepest nesting of maps and vectors the reader follows.
constexpr int kFlexJsonMaxDepth = 64;

// key is the name under which a map holds the value; it is null for the root and for vector
// elements. It has to go to the builder just before the value, since the builder pairs keys and
// values by their order.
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
            // A null child pointer is left out together with its key.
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
        // Neither typed nor fixed, as the elements may be of different kinds.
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
        // The length is passed along, so zero bytes inside the text do not end it.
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

JsonNode* readFlexJson(const flexbuffers::Reference& ref, int depth, bool& ok, const uint8_t* begin, size_t size) {
    // The root has depth 0, so values at depth 64 still pass and those at 65 are refused.
    if (depth > kFlexJsonMaxDepth) {
        ok = false;
        return nullptr;
    }
    // Maps are tested first, because IsVector is true for them as well and their keys would be
    // lost.
    if (ref.IsMap()) {
        const flexbuffers::Map map = ref.AsMap();
        const flexbuffers::TypedVector keys = map.Keys();
        const flexbuffers::Vector values = map.Values();
        auto* object = new JsonObject();
        const size_t n = keys.size() < values.size() ? keys.size() : values.size();
        for (size_t i = 0; i < n && ok; ++i) {
            JsonNode* child = readFlexJson(values[i], depth + 1, ok, begin, size);
            size_t keyLength = 0;
            const char* key = keys[i].AsKey();
            if (!flexKeyLength(key, begin, size, keyLength)) {
                // The child has no parent yet, so deleting the tree later would not reach it.
                delete child;
                ok = false; // a key that runs past the buffer: the verifier does not look for its end
                break;
            }
            if (child != nullptr) {
                object->add(JsonKey(String::fromBytes(key, static_cast<int>(keyLength), -1)), child);
            }
        }
        return object;
    }
    if (ref.IsVector()) {
        const flexbuffers::Vector vector = ref.AsVector();
        auto* array = new JsonArray(static_cast<int>(vector.size() < 64 ? vector.size() : 64));
        for (size_t i = 0; i < vector.size() && ok; ++i) {
            JsonNode* child = readFlexJson(vector[i], depth + 1, ok, begin, size);
            if (child != nullptr) {
                array->add(child);
            }
        }
        return array;
    }
    if (ref.IsTypedVector() || ref.IsFixedTypedVector()) {
        // An array of one kind (FlexBuffers writers store arrays of numbers so): its elements one by one.
        auto* array = new JsonArray();
        if (ref.IsTypedVector()) {
            const flexbuffers::TypedVector vector = ref.AsTypedVector();
            for (size_t i = 0; i < vector.size() && ok; ++i) {
                if (JsonNode* child = readFlexJson(vector[i], depth + 1, ok, begin, size)) array->add(child);
            }
        } else {
            const flexbuffers::FixedTypedVector vector = ref.AsFixedTypedVector();
            for (size_t i = 0; i < vector.size() && ok; ++i) {
                if (JsonNode* child = readFlexJson(vector[i], depth + 1, ok, begin, size)) array->add(child);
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
    // Null, and kinds not tested above such as blobs, become a JSON null.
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
    // Three bytes are the least a document can have: a root value, its type and its byte width.
    if (data == nullptr || size < 3 || size > kFlexBufferJsonMaxSize) {
        reportError("FlexBuffers document is empty or too large", false);
        return nullptr;
    }
    // Lets the verifier remember what it has visited, so that values shared by several parents are
    // not checked over and over.
    std::vector<uint8_t> reuse;
    if (!flexbuffers::VerifyBuffer(data, size, &reuse)) {
        reportError("FlexBuffers document is damaged", false);
        return nullptr;
    }
    bool ok = true;
    // Reading follows the offsets stored in the document, so it must come after the verification.
    JsonNode* node = readFlexJson(flexbuffers::GetRoot(data, size), 0, ok, data, size);
    if (!ok) {
        delete node;
        reportError("FlexBuffers document nests too deeply or holds an unterminated key", false);
        return nullptr;
    }
    return node;
}

} // namespace ql
