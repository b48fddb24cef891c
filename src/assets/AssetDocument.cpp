#include "assets/AssetDocument.h"

#include "assets/AssetDatabase.h"
#include "assets/JsonDocuments.h"
#include "core/Log.h"
#include "files/VirtualFileSystem.h"
#include "json/JsonNode.h"
#include "reflection/JsonRecordReader.h"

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

void DocumentImporter::import(AssetNode& node) {
    AssetImporter::import(node);
    const std::shared_ptr<AssetObject>& object = node.object();
    if (object == nullptr) {
        return;
    }
    std::unique_ptr<JsonNode> document = readNodeDocument(node, true);
    if (document == nullptr) {
        return;
    }
    JsonRecordReader reader(document.get());
    object->visitFields(reader);
    if (reader.hasFailed()) {
        reportError(("Asset document " + node.filePath() + " read with errors").c_str(), true);
    }
}

} // namespace ql
