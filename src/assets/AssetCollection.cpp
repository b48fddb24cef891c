/*
 * Loads a JSON file of named items as sub-assets of one asset node. The file is read whole, its
 * items become entries with freshly made objects, and these are then merged into the node's
 * children. The merge matches by id before name, so on a reload a node and its object survive new
 * values and a new name. Bad items are reported and left out one by one, while a file that cannot
 * be read or has no items object leaves the existing children untouched.
 */
#include "assets/AssetCollection.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unordered_set>

#include "core/ByteStream.h"
#include "core/Log.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/BasicStreamReader.h"
#include "reflection/BasicStreamWriter.h"
#include "reflection/JsonRecordReader.h"

namespace ql {

namespace {

// 16 MiB, or 2048 full reads of the 8192-byte buffer; one more byte makes the load fail.
constexpr long kMaxCollectionBytes = 16L << 20;
// The initial room of the stream through which a reloaded item's fields reach the node's object.
constexpr int32_t kCollectionCopyStreamBytes = 10240;

// A missing member and an empty one both give the empty text, so callers need just one test.
std::string stringOf(const JsonObject& object, const char* key) {
    const JsonString* text = object.getString(key);
    return text != nullptr && text->getValue() != nullptr ? std::string(text->getValue()->view()) : std::string();
}

} // namespace

// False means there is no items object at all. An empty one gives true with no entries, and the
// merge then removes the sub-assets of earlier loads.
bool readCollectionItems(const char* text, size_t length, const std::string& path, std::vector<SubAssetEntry>& items) {
    items.clear();
    // Owns the whole tree: root, list, item and data below point into it, so it must outlive the
    // loop.
    std::unique_ptr<JsonNode> document;
    if (text != nullptr && length > 0) {
        JsonQuietErrorsScope quiet;
        document.reset(parseJsonBytes(text, length));
    }
    const JsonObject* root = document != nullptr ? document->asObject() : nullptr;
    const JsonObject* list = root != nullptr ? root->getObject("items") : nullptr;
    if (list == nullptr) {
        reportError(("Asset collection without items: " + path).c_str(), true);
        return false;
    }
    std::unordered_set<std::string> names;
    for (int i = 0; i < list->size(); ++i) {
        const std::string name(list->keyAt(i).view());
        const JsonNode* value = list->childAt(i);
        const JsonObject* item = value != nullptr ? value->asObject() : nullptr;
        AssetId id;
        if (item == nullptr || !parseAssetId(stringOf(*item, "id"), id) || id.isNull()) {
            reportError(("Asset collection " + path + ": item " + name + " has no valid id").c_str(), true);
            continue;
        }
        const std::string kindName = stringOf(*item, "type");
        const AssetType& kind = AssetTypeRegistry::instance().findTypeByName(kindName.c_str());
        std::shared_ptr<AssetObject> object = kind.isEmpty() ? nullptr : AssetTypeRegistry::instance().createObject(kind);
        if (object == nullptr) {
            reportError(("Asset collection " + path + ": item " + name + " has unknown kind " + kindName).c_str(), true);
            continue;
        }
        JsonObject* data = item->getObject("data");
        if (data == nullptr) {
            reportError(("Asset collection " + path + ": item " + name + " has no data object").c_str(), true);
            continue;
        }
        // The name is taken only after the id, kind and data have passed. An invalid item does not
        // block a later valid one of the same name; of two valid ones the first wins.
        if (!names.insert(name).second) {
            reportError(("Asset collection " + path + ": item " + name + " given twice").c_str(), true);
            continue;
        }
        {
            JsonRecordReader reader(data);
            object->visitFields(reader);
            // Read errors do not drop the item: it goes on with the values its object now holds.
            if (reader.hasFailed()) {
                reportError(("Asset collection " + path + ": item " + name + " read with errors").c_str(), true);
            }
        }
        if (AssetReferenceList* refs = object->asReferenceList()) {
            const JsonArray* ids = data->getArray("refs");
            // A missing list adds nothing, and elements that are not strings are passed over: two
            // ids with a number between them give two references.
            for (int k = 0; ids != nullptr && k < ids->size(); ++k) {
                const JsonString* idText = ids->getString(k);
                if (idText != nullptr && idText->getValue() != nullptr) {
                    refs->items.push_back(parseAssetId(idText->getValue()->view()));
                }
            }
        }
        // The entry holds the address of the registry's kind, not a copy, and takes over the
        // object, which must not be used here afterwards.
        items.push_back({name, id, &kind, std::move(object)});
    }
    return true;
}

// Both objects must be of the same kind, since the bytes one writes are read back by the other's
// fields; mergeSubAssets compares the kinds before it calls this.
void copyCollectionItemInto(AssetObject& from, AssetObject& to) {
    // One binary round trip: holders of the node's object keep it and see the reloaded values.
    ByteStream stream(kCollectionCopyStreamBytes);
    {
        BasicStreamWriter<StreamForm::Compact> writer(&stream);
        from.visitFields(writer);
    }
    stream.rewindForReading();
    BasicStreamReader<StreamForm::Compact> reader(&stream);
    to.visitFields(reader);
    if (reader.hasFailed()) {
        reportError("Asset collection item copied with errors", true);
    }
    // The reference list is the item's data itself (read from its refs member, not through its fields).
    AssetReferenceList* fromList = from.asReferenceList();
    AssetReferenceList* toList = to.asReferenceList();
    if (fromList != nullptr && toList != nullptr) {
        toList->items = fromList->items;
    }
}

// Returns the number of nodes created or updated. An entry skipped on the way is not recorded in
// merged, so a sub-asset child it would have matched is removed at the end.
int mergeSubAssets(AssetNode& node, std::vector<SubAssetEntry>& entries) {
    AssetDatabase* db = node.database();
    node.hasSubAssets = true; // the file declares its items (the collection itself is no standalone asset)
    std::unordered_set<AssetNode*> merged;
    for (SubAssetEntry& entry : entries) {
        // Without a database no id can be looked up, and each entry takes the path for new nodes
        // below.
        std::shared_ptr<AssetNode> existing = db != nullptr ? db->nodeById(entry.id) : nullptr;
        if (existing != nullptr && existing->parent().get() == &node && existing->name() != entry.name) {
            // Counts the ids as they stand now, including changes made in this loop. If node D has
            // id X and the file gives X to A and B, A sees two holders and gets a fresh id; B then
            // sees one and takes over D by renaming it.
            const bool shared = std::count_if(entries.begin(), entries.end(), [&](const SubAssetEntry& other) {
                                    return other.id == entry.id;
                                }) > 1;
            if (shared) {
                // Another item keeps the id: this one is a new asset with an id of its own.
                const AssetId fresh = db->makeAssetId(*entry.kind, node.path() + "/" + entry.name, true);
                if (db->nodeById(fresh) != nullptr) {
                    reportError(("Asset " + node.path() + "/" + entry.name + ": no free id; item skipped").c_str(), true);
                    continue;
                }
                // Stored in the entry so that the new node's meta and the later counts use it;
                // clearing existing sends the entry to the path for new nodes.
                entry.id = fresh;
                existing = nullptr;
            } else {
                // The item was renamed: its node follows under the new name, id, object and holders kept.
                if (std::shared_ptr<AssetNode> holder = node.findChild(entry.name); holder != nullptr && holder != existing) {
                    // Frees the name before the move. Names are unique among the entries read, so
                    // this child cannot be one merged earlier in the loop.
                    node.removeChild(entry.name, true);
                }
                existing = db->moveNode(existing->path(), node.path() + "/" + entry.name, std::numeric_limits<int>::max());
                if (existing == nullptr) {
                    continue;
                }
                existing->isSubAsset = true;
            }
        }
        if (existing != nullptr) {
            // Reached with a node of another parent when the id belongs to an asset elsewhere;
            // that asset is left alone.
            if (existing->parent().get() != &node || existing->name() != entry.name) {
                reportError(("Asset " + node.path() + "/" + entry.name + ": its id is held by " + existing->path()).c_str(),
                            true);
                continue;
            }
            // The kinds must agree before the copy below, which replays one object's fields into
            // the other.
            if (existing->kind().nameHash != entry.kind->nameHash) {
                reportError(("Asset " + existing->path() + " changed its kind; item skipped").c_str(), true);
                continue;
            }
            // Reloaded: the node stays (references by id and holders of the node keep working), and so
            // does its object, which takes the item's values.
            if (existing->object() != nullptr) {
                copyCollectionItemInto(*entry.object, *existing->object());
                entry.object.reset();
            } else {
                existing->setObject(entry.object);
            }
            merged.insert(existing.get());
            continue;
        }
        // From here on the entry needs a new node. Its source path is the collection's file, as
        // the item has no file of its own.
        auto meta = newAssetMeta(*entry.kind, entry.id);
        meta->setSourcePath(node.filePath());
        std::shared_ptr<AssetNode> child = node.findChild(entry.name);
        if (child != nullptr) {
            node.removeChild(entry.name, true); // the name now belongs to another id
        }
        // shared_from_this needs the parent node to be owned by a shared_ptr already.
        child = std::make_shared<AssetNode>(entry.name, node.shared_from_this());
        child->isSubAsset = true;
        // The object is set right here from the collection, so there is nothing left to load for
        // the child.
        child->needsLoad = false;
        node.addChild(child);
        child->setMeta(meta);
        child->setObject(entry.object);
        merged.insert(child.get());
    }
    // Children of an earlier load that this load no longer declares go, ids included.
    std::vector<std::string> stale;
    // Names are gathered first because removing a child during the walk would change the container
    // being walked. Children not marked as sub-assets stay.
    for (const auto& [name, child] : node.children()) {
        if (child->isSubAsset && merged.count(child.get()) == 0) {
            stale.push_back(name);
        }
    }
    for (const std::string& name : stale) {
        node.removeChild(name, true);
    }
    return static_cast<int>(merged.size());
}

bool loadObjectCollection(AssetNode& node) {
    // Cleared before the file is opened, so a failed load does not leave the node marked as
    // waiting either.
    node.needsLoad = false;
    FILE* file = std::fopen(node.filePath().c_str(), "rb");
    if (file == nullptr) {
        reportError(("Cannot read asset collection " + node.filePath()).c_str(), true);
        return false;
    }
    std::string text;
    char buffer[8192];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Tested before the append, so the text never grows past the limit.
        if (text.size() + n > static_cast<size_t>(kMaxCollectionBytes)) {
            ok = false;
            break;
        }
        text.append(buffer, n);
    }
    std::fclose(file);
    std::vector<SubAssetEntry> entries;
    if (!ok || !readCollectionItems(text.data(), text.size(), node.filePath(), entries)) {
        return false;
    }
    mergeSubAssets(node, entries);
    return true;
}

void CollectionImporter::import(AssetNode& node) {
    // The base import runs first, then the items are loaded; the load's result is not passed on to
    // the caller.
    AssetImporter::import(node);
    loadObjectCollection(node);
}

} // namespace ql
