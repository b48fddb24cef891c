/*
 * Converts an asset's meta record to and from JSON text and keeps its paired fields in step.
 * Reading parses the text and hands the root object to fromJson, which replaces the stored fields
 * except sourcePath. Writing goes through toJsonText, which leaves out members that are empty or
 * can be derived again; toJson parses that same text, so both forms agree. setId and setType
 * update the hash and the type name together with their source, which direct assignment to the
 * fields would not do.
 */
#include "assets/AssetMeta.h"

#include <cstring>

#include "assets/ControlCodes.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {

const char* const kAssetMetaSuffix = ".meta";

namespace {

void appendJsonString(std::string& out, const std::string& text) {
    out.push_back('"');
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                // The escape holds the low byte of the remapped code: the byte itself.
                static const char kDigits[] = "0123456789abcdef";
                const uint32_t low = remapControlCode(c) & 0xFFu;
                out += "\\u00";
                out.push_back(kDigits[low >> 4]);
                out.push_back(kDigits[low & 15]);
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
}

std::string stringMember(const JsonObject& object, const char* key, bool& present) {
    const JsonNode* node = object.find(key);
    // Presence is about the key alone, so a member without readable text counts as present and
    // returns an empty string. fromJson relies on this to tell a missing type from an empty one.
    present = node != nullptr;
    const JsonString* text = object.has(key) ? object.getString(key, true) : nullptr; // optional: absent unreported
    if (text == nullptr || text->getValue() == nullptr) {
        return {};
    }
    return std::string(text->getValue()->view());
}

} // namespace

void AssetMeta::setId(const AssetId& newId) {
    id = newId;
    idHash = assetIdHash(newId);
}

void AssetMeta::setType(const AssetType& kind) {
    type = kind;
    typeName = kind.name;
}

// Each character is converted before the repeat test, so mixed separators collapse too: a\/b//c
// becomes a/b/c, and a leading double slash becomes one. The argument must not be sourcePath
// itself, which is cleared before the loop reads it.
void AssetMeta::setSourcePath(const std::string& path) {
    sourcePath.clear();
    sourcePath.reserve(path.size());
    for (char c : path) {
        const char d = c == '\\' ? '/' : c;
        if (d == '/' && !sourcePath.empty() && sourcePath.back() == '/') {
            continue;
        }
        sourcePath.push_back(d);
    }
}

bool AssetMeta::fromJsonText(const char* text, size_t length) {
    if (text == nullptr || length == 0) {
        return false;
    }
    std::unique_ptr<JsonNode> document;
    {
        JsonQuietErrorsScope quiet;
        document.reset(parseJsonBytes(text, length));
    }
    // root points into document, which owns the tree and must therefore live until fromJson has
    // copied what it needs.
    const JsonObject* root = document != nullptr ? document->asObject() : nullptr;
    if (root == nullptr) {
        return false;
    }
    fromJson(*root);
    return true;
}

void AssetMeta::fromJson(const JsonObject& object) {
    const JsonObject* root = &object;
    bool present = false;
    id = parseAssetId(stringMember(*root, "id", present));
    baseId = parseAssetId(stringMember(*root, "base", present));
    const std::string kindName = stringMember(*root, "type", present);
    if (present) {
        typeName = kindName;
        if (!kindName.empty()) {
            type = AssetTypeRegistry::instance().findTypeByName(kindName.c_str());
        }
    } else {
        typeName.clear();
        type = AssetType::empty();
    }
    if (root->getNumber("idHash") != nullptr) {
        // The narrowing keeps the low 32 bits, so a hash stored as 4294967295 and one stored as -1
        // both read as -1. Without a stored hash, the id parsed above supplies it.
        idHash = static_cast<int32_t>(root->getInt64("idHash", 0));
    } else {
        idHash = assetIdHash(id);
    }
    labels.clear();
    if (const JsonArray* list = root->has("labels") ? root->getArray("labels", true) : nullptr) {
        for (int i = 0; i < list->size(); ++i) {
            const JsonString* label = list->getString(i, true);
            if (label != nullptr && label->getValue() != nullptr) {
                labels.insert(std::string(label->getValue()->view()));
            }
        }
    }
    const JsonObject* settingsObject = root->getObject("settings");
    // The settings stay as text and are not interpreted here; a missing object becomes "{}", so
    // the field holds an object text after each read.
    settings = settingsObject != nullptr ? std::string(JsonNode::toText(settingsObject).view()) : std::string("{}");
}

std::unique_ptr<JsonObject> AssetMeta::toJson() const {
    const std::string text = toJsonText();
    std::unique_ptr<JsonNode> node(parseJsonBytes(text.data(), text.size()));
    // Ownership leaves node only when the root is an object; any other result is freed with node
    // and an empty object takes its place.
    std::unique_ptr<JsonObject> object(node != nullptr && node->isObject() ? static_cast<JsonObject*>(node.release())
                                                                            : new JsonObject());
    if (!object->has("settings")) {
        object->add("settings", new JsonObject());
    }
    return object;
}

std::string AssetMeta::toJsonText() const {
    std::string out = "{";
    bool first = true;
    auto member = [&](const char* key) {
        if (!first) {
            out += ",";
        }
        first = false;
        out += "\n  ";
        appendJsonString(out, key);
        out += ": ";
    };
    if (!id.isNull()) {
        member("id");
        appendJsonString(out, formatAssetId(id));
        const uint32_t plain = fnv1a32Unsigned(id.bytes.data(), id.bytes.size());
        // The hash is written only when it differs from the plain hash of the id bytes. The cast
        // compares bit patterns, since idHash is signed and the plain hash is not.
        if (static_cast<uint32_t>(idHash) != plain) {
            member("idHash");
            out += std::to_string(idHash);
        }
    }
    if (!type.isEmpty()) {
        member("type");
        appendJsonString(out, type.name);
    }
    if (!labels.empty()) {
        member("labels");
        out += "[";
        bool firstLabel = true;
        for (const std::string& label : labels) {
            if (!firstLabel) {
                out += ", ";
            }
            firstLabel = false;
            appendJsonString(out, label);
        }
        out += "]";
    }
    if (settings.size() > 2 && settings != "{}") {
        member("settings");
        // The text is inserted without escaping, so settings must already be valid JSON or the
        // whole document breaks. Texts of at most two characters, such as "{}", are left out.
        out += settings;
    }
    if (!baseId.isNull()) {
        member("base");
        appendJsonString(out, formatAssetId(baseId));
    }
    // With no member written the result is "{}" and a newline; otherwise the closing brace gets
    // its own line.
    out += first ? "}\n" : "\n}\n";
    return out;
}

std::shared_ptr<AssetMeta> newAssetMeta(const AssetType& kind, const AssetId& id) {
    auto meta = std::make_shared<AssetMeta>();
    meta->setType(kind);
    meta->setId(id);
    return meta;
}

std::shared_ptr<AssetMeta> newAssetMetaWithRandomId(const AssetType& kind) {
    return newAssetMeta(kind, randomAssetId(kind.nameHash));
}

std::string metaFilePathOf(const std::string& sourcePath) { return sourcePath + kAssetMetaSuffix; }

bool isMetaFilePath(const std::string& path) {
    const size_t n = std::strlen(kAssetMetaSuffix);
    // The strict size test refuses a bare ".meta", which names no source file, and keeps the
    // subtraction from wrapping on shorter paths.
    return path.size() > n && path.compare(path.size() - n, n, kAssetMetaSuffix) == 0;
}

} // namespace ql
