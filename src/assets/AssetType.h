#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Asset kinds: the descriptor of each kind (name, name hash, base kind), the process-wide registry that maps
// a kind to its descriptor, the factory of its empty objects and the importers of its source files.

namespace ql {

class AssetNode;
class AssetObject;
struct AssetMeta;

// FNV-1a of the name with every byte sign-extended (the kinds' identity).
uint32_t assetKindNameHash(const char* name);

struct AssetType {
    uint32_t reserved = 0;
    uint32_t nameHash = 0; // 0: no type
    std::string name;
    std::string secondName;
    const AssetType* parent = nullptr;

    AssetType() = default;
    explicit AssetType(const char* kindName);
    AssetType(const AssetType* base, const char* kindName);
    // The same with a second stored text (the one-text forms use the name for it).
    AssetType(const char* kindName, const char* second);
    AssetType(const AssetType* base, const char* kindName, const char* second);

    void setName(const char* kindName);
    // This kind or one of its ancestors has base's name hash.
    bool isKindOf(const AssetType& base) const;
    bool isEmpty() const { return nameHash == 0; }

    static const AssetType& empty();
};

using AssetFactory = std::function<std::shared_ptr<AssetObject>()>;

// Turns a source file into a node's object. The standard importer makes an empty object of its kind.
class AssetImporter {
public:
    explicit AssetImporter(const AssetType& type) : type_(&type), idKind_(&type) {}
    // An importer whose derived ids lead with another kind's hash than its own (the file kinds' importers
    // derive every id as FileAsset's, so that a file keeps its id whichever file kind imports it).
    AssetImporter(const AssetType& type, const AssetType& idKind) : type_(&type), idKind_(&idKind) {}
    virtual ~AssetImporter() = default;
    virtual void import(AssetNode& node);
    virtual bool accepts(const std::string& /*path*/) const { return true; }
    const AssetType& type() const { return *type_; }
    // The kind whose hash leads the ids derived for this importer's files.
    const AssetType& idKind() const { return *idKind_; }
    // A meta record of type() whose id is derived from idKind() and the path (random on a clash).
    virtual std::shared_ptr<AssetMeta> createDefaultMeta(const std::string& path) const;
    // One line telling what the importer makes of its files, for logs; empty for the standard import.
    virtual std::string logDescription() const { return {}; }

private:
    const AssetType* type_;
    const AssetType* idKind_;
};

class AssetTypeRegistry {
public:
    static AssetTypeRegistry& instance();

    void registerType(const AssetType& type);
    void registerFactory(const AssetType& type, AssetFactory factory);
    AssetFactory findFactory(const AssetType& type) const;
    std::shared_ptr<AssetObject> createObject(const AssetType& type) const;
    const AssetType& findTypeByHash(uint32_t hash) const;
    const AssetType& findTypeByName(const char* name) const;
    // The descriptor registered under the name, or null.
    const AssetType* findType(const std::string& name) const { return findTypeOrNull(assetKindNameHash(name.c_str())); }
    const AssetType* findTypeOrNull(uint32_t hash) const {
        const AssetType& kind = findTypeByHash(hash);
        return kind.isEmpty() ? nullptr : &kind;
    }
    // Factories of shared per-kind objects: the factory is kept and called once now, its object stored as
    // the kind's instance (both replace earlier ones).
    void registerInstanceFactory(const AssetType& type, AssetFactory factory);
    std::shared_ptr<AssetObject> instanceOf(const AssetType& type) const;
    // A new object from the instance factory of the kind or of its nearest ancestor that has one; null when
    // none of the chain has one.
    std::shared_ptr<AssetObject> createFromChain(const AssetType* type) const;
    // Objects registered under a name (byte-wise order); empty when the name is unknown.
    void registerByName(const std::string& name, std::shared_ptr<AssetObject> object);
    std::shared_ptr<AssetObject> findByName(const char* name) const;
    void registerImporter(const char* extension, const AssetType& type, std::shared_ptr<AssetImporter> importer);
    std::shared_ptr<AssetImporter> importerForType(const AssetType& type) const;
    std::shared_ptr<AssetImporter> importerForExtension(const std::string& extension) const;
    // The extension under which the kind's importer is registered (the first in key order), given its dot
    // when the key has none; empty when none.
    std::string extensionForType(const AssetType& type) const;
    // The registered extensions whose importers describe themselves, each with its importer's line, in
    // extension order.
    std::vector<std::pair<std::string, std::string>> importerDescriptions() const;
    void clear();

private:
    mutable std::mutex mutex_; // scans look kinds up from the worker threads
    std::map<uint32_t, const AssetType*> types_;
    std::map<uint32_t, AssetFactory> factories_;
    std::map<uint32_t, AssetFactory> instanceFactories_;
    std::map<uint32_t, std::shared_ptr<AssetObject>> instances_;
    std::map<std::string, std::shared_ptr<AssetObject>> byName_;
    std::map<std::string, std::shared_ptr<AssetImporter>> importersByExtension_;
    std::map<uint32_t, std::shared_ptr<AssetImporter>> importersByType_;
};

// The built-in kinds, registered (with their factories and importers) by registerBuiltInAssetKinds.
namespace assetkinds {
const AssetType& fileAsset();     // any file loaded as a resource
const AssetType& textureAsset();  // images
const AssetType& clipAsset();     // timeline clips
const AssetType& clipExport();    // one export of a clip file
const AssetType& collection();    // a list of references to other assets
} // namespace assetkinds

// Registers the built-in kinds once (later calls do nothing).
void registerBuiltInAssetKinds();

} // namespace ql
