/*
 * Fills asset objects from JSON documents. An import first lets the base importer prepare the
 * node, then loadObjectDocument fetches the document, replaces it by the patched form of the
 * base's fields when the meta names a base, and runs the object's visitFields over the result.
 * Loading a base can re-enter the same path for the base's own base, and a per-thread counter
 * limits that nesting. Failures are reported and end the load early.
 */
#include "assets/AssetDocument.h"

#include "assets/AssetDatabase.h"
#include "assets/JsonDocuments.h"
#include "core/Log.h"
#include "files/VirtualFileSystem.h"
#include "json/JsonNode.h"
#include "json/JsonPatch.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace ql {

std::unique_ptr<JsonNode> readNodeDocument(const AssetNode& node, bool allowPreloaded) {
    const std::string& path = node.filePath();
    if (path.empty()) {
        reportError(("Asset " + node.path() + " has no file to read").c_str(), true);
        return nullptr;
    }
    std::unique_ptr<JsonNode> document;
    if (JsonPreloadCache* cache = allowPreloaded ? JsonPreloadCache::instance() : nullptr) {
        document = cache->take(VirtualFileSystem::instance()->getRealPath(path));
    }
    if (document == nullptr) {
        document = loadJsonDocument(path);
    }
    if (document == nullptr) {
        reportError(("Asset document missing or unreadable: " + path).c_str(), true);
    }
    return document;
}

namespace {

// Bases loading their own bases: a chain longer than this (or a cycle) is refused.
constexpr int kMaxBaseDepth = 16;
// Per thread, so imports running on different threads do not add to each other's depth.
thread_local int baseDepth = 0;

// Counts one nested base import and uncounts it on every way out of the block, exceptions
// included.
struct BaseDepthScope {
    BaseDepthScope() { ++baseDepth; }
    ~BaseDepthScope() { --baseDepth; }
};

// The base object's JSON form patched by the derived document; null (reported) when it cannot be made.
std::unique_ptr<JsonNode> patchedBaseDocument(AssetNode& node, const JsonNode& document, bool force) {
    const AssetId baseId = node.meta()->baseId;
    AssetDatabase* database = node.database();
    AssetNode* base = database != nullptr ? database->findById(baseId) : nullptr;
    if (base == nullptr || base == &node) {
        reportError(("Asset " + node.path() + ": base " + formatAssetId(baseId) + " not found").c_str(), true);
        return nullptr;
    }
    // A base that already has its object is used as it stands. Sixteen nested imports may be open
    // at once; a seventeenth is refused.
    if (base->object() == nullptr && !force) {
        if (baseDepth >= kMaxBaseDepth) {
            reportError(("Asset " + node.path() + ": base chain too long or cyclic").c_str(), true);
            return nullptr;
        }
        BaseDepthScope scope;
        if (auto importer = AssetTypeRegistry::instance().importerForType(base->kind())) {
            importer->import(*base);
        }
    }
    // Catches a base without an importer, an import that attached no object, and a forced load
    // whose base was not loaded before.
    if (base->object() == nullptr) {
        reportError(("Asset " + node.path() + ": base " + base->path() + " has no object").c_str(), true);
        return nullptr;
    }
    auto patched = std::make_unique<JsonObject>();
    {
        JsonRecordWriter writer(patched.get());
        writer.setMode(2); // every value, so that patches can replace members at their defaults
        base->object()->visitFields(writer);
    }
    // Two shapes are accepted: the list itself, or an object holding it under "patch".
    const JsonArray* patch = document.asArray();
    if (patch == nullptr && document.asObject() != nullptr) {
        patch = document.asObject()->getArray(kBasePatchKey);
    }
    if (patch == nullptr) {
        reportError(("Asset " + node.path() + ": derived document without a patch list").c_str(), true);
        return nullptr;
    }
    if (!applyJsonPatch(patched.get(), patch)) {
        reportError(("Asset " + node.path() + ": patch does not apply to its base").c_str(), true);
        return nullptr;
    }
    // Linked only once the patch has applied, and through a weak pointer, so the link does not
    // keep the derived node alive.
    if (!force) {
        base->addDerived(node.weak_from_this());
    }
    return patched;
}

} // namespace

void DocumentImporter::import(AssetNode& node) {
    AssetImporter::import(node);
    loadObjectDocument(node, false);
}

void loadObjectDocument(AssetNode& node, bool force) {
    const std::shared_ptr<AssetObject>& object = node.object();
    if (object == nullptr) {
        return;
    }
    std::unique_ptr<JsonNode> document = readNodeDocument(node, !force);
    if (document == nullptr) {
        return;
    }
    // The derived document stays alive until patchedBaseDocument has returned; only then does the
    // assignment replace it with the patched one.
    if (node.meta() != nullptr && !node.meta()->baseId.isNull()) {
        document = patchedBaseDocument(node, *document, force);
        if (document == nullptr) {
            return;
        }
    }
    JsonRecordReader reader(document.get());
    object->visitFields(reader);
    // Fields read before the error keep their new values; nothing is rolled back here.
    if (reader.hasFailed()) {
        reportError(("Asset document " + node.filePath() + " read with errors").c_str(), true);
    }
}

} // namespace ql
