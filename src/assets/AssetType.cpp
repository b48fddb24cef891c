/*
 * Keeps a process-wide table of asset kinds, keyed by a 32-bit hash of the kind's name, and fills
 * it with the built-in kinds. Descriptors are static objects linked to their base kind by pointer;
 * the registry stores their addresses, with factories and importers under the same hash. The
 * standard importer asks the registry for an empty object of its kind and hands it to the node.
 * One non-recursive mutex guards the maps, so factories are called after it is let go.
 * registerBuiltInAssetKinds has to run before the built-in kinds can be looked up.
 */
#include "assets/AssetType.h"

#include "assets/AssetCollection.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetDocument.h"
#include "assets/AssetKinds.h"
#include "assets/ClipExportTable.h"
#include "assets/GeneratedImage.h"
#include "assets/GraphAssets.h"
#include "assets/LinkComponents.h"
#include "assets/ParticleAssets.h"
#include "assets/PropertySetAsset.h"
#include "assets/ShaderProgramAsset.h"
#include "assets/TableCollectionAsset.h"
#include "assets/TextureFileAsset.h"

namespace ql {

uint32_t assetKindNameHash(const char* name) {
    uint32_t h = 2166136261u;
    for (const char* p = name; p != nullptr && *p != 0; ++p) {
        // The byte 0xC3 enters as 0xFFFFFFC3, so names with bytes from 0x80 up hash differently
        // from plain FNV-1a, while ASCII names hash the same. A null or empty name skips the loop
        // and gives 2166136261, not the 0 that marks an empty type.
        h = (h ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)))) * 16777619u;
    }
    return h;
}

AssetType::AssetType(const char* kindName) : secondName(kindName != nullptr ? kindName : "") { setName(kindName); }

AssetType::AssetType(const AssetType* base, const char* kindName)
    : secondName(kindName != nullptr ? kindName : ""), parent(base) {
    setName(kindName);
}

AssetType::AssetType(const char* kindName, const char* second) : secondName(second != nullptr ? second : "") {
    setName(kindName);
}

AssetType::AssetType(const AssetType* base, const char* kindName, const char* second)
    : secondName(second != nullptr ? second : ""), parent(base) {
    setName(kindName);
}

void AssetType::setName(const char* kindName) {
    name = kindName != nullptr ? kindName : "";
    nameHash = assetKindNameHash(name.c_str());
}

// Kinds are compared by hash, not by address, so two descriptors of the same name count as one
// kind. For TextureAsset against FileAsset the first step differs and the second, at the parent,
// matches. The limit of 64 steps ends the walk even if the parent links form a loop.
bool AssetType::isKindOf(const AssetType& base) const {
    int depth = 0;
    for (const AssetType* kind = this; kind != nullptr && depth < 64; kind = kind->parent, ++depth) {
        if (kind->nameHash == base.nameHash) {
            return true;
        }
    }
    return false;
}

const AssetType& AssetType::empty() {
    static const AssetType kEmpty;
    return kEmpty;
}

// The node is marked as loaded whatever comes out. It receives a null object when the kind has no
// factory, or when the factory's object is neither of this kind nor derived from it.
void AssetImporter::import(AssetNode& node) {
    node.needsLoad = false;
    std::shared_ptr<AssetObject> object = AssetTypeRegistry::instance().createObject(type());
    if (object != nullptr && !object->kind().isKindOf(type())) {
        object.reset();
    }
    node.setObject(object);
}

std::shared_ptr<AssetMeta> AssetImporter::createDefaultMeta(const std::string& path) const {
    // The two kinds can differ: the built-in texture importer gives a .png file a TextureAsset
    // record, but its id is derived as a FileAsset's.
    return newAssetMeta(type(), AssetDatabase::instance().makeAssetId(idKind(), path, true));
}

AssetTypeRegistry& AssetTypeRegistry::instance() {
    static AssetTypeRegistry registry;
    return registry;
}

void AssetTypeRegistry::registerType(const AssetType& type) {
    std::lock_guard<std::mutex> lock(mutex_);
    // emplace keeps the first descriptor stored for a hash and ignores later ones, whereas
    // registerFactory replaces. Only the address is kept, so the descriptor must outlive its
    // entry.
    types_.emplace(type.nameHash, &type);
}

void AssetTypeRegistry::registerFactory(const AssetType& type, AssetFactory factory) {
    std::lock_guard<std::mutex> lock(mutex_);
    factories_[type.nameHash] = std::move(factory);
}

void AssetTypeRegistry::registerInstanceFactory(const AssetType& type, AssetFactory factory) {
    // Called outside the lock: a factory may look kinds up itself.
    std::shared_ptr<AssetObject> instance = factory ? factory() : nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty factory is stored too, with a null instance; createFromChain passes over it and
    // goes on to the parent.
    instanceFactories_[type.nameHash] = std::move(factory);
    instances_[type.nameHash] = std::move(instance);
}

std::shared_ptr<AssetObject> AssetTypeRegistry::instanceOf(const AssetType& type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = instances_.find(type.nameHash);
    return it != instances_.end() ? it->second : nullptr;
}

std::shared_ptr<AssetObject> AssetTypeRegistry::createFromChain(const AssetType* type) const {
    // The factory is copied out under the lock and called after it is released, since a factory
    // that uses the registry would otherwise lock the same mutex twice.
    AssetFactory factory;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int depth = 0;
        for (const AssetType* kind = type; kind != nullptr && depth < 64; kind = kind->parent, ++depth) {
            auto it = instanceFactories_.find(kind->nameHash);
            if (it != instanceFactories_.end() && it->second) {
                factory = it->second;
                break;
            }
        }
    }
    return factory ? factory() : nullptr;
}

void AssetTypeRegistry::registerByName(const std::string& name, std::shared_ptr<AssetObject> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    byName_[name] = std::move(object);
}

std::shared_ptr<AssetObject> AssetTypeRegistry::findByName(const char* name) const {
    // Searching the map would build a std::string from the pointer, which is undefined for null.
    if (name == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byName_.find(name);
    return it != byName_.end() ? it->second : nullptr;
}

// Returns a copy, so createObject can call it with the mutex free and a replacement made meanwhile
// does not disturb the call. Only the exact kind is searched, not its ancestors.
AssetFactory AssetTypeRegistry::findFactory(const AssetType& type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = factories_.find(type.nameHash);
    return it != factories_.end() ? it->second : AssetFactory();
}

std::shared_ptr<AssetObject> AssetTypeRegistry::createObject(const AssetType& type) const {
    AssetFactory factory = findFactory(type);
    return factory ? factory() : nullptr;
}

const AssetType& AssetTypeRegistry::findTypeByHash(uint32_t hash) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = types_.find(hash);
    // An unknown hash gives the shared empty descriptor, so callers test isEmpty() instead of a
    // pointer.
    return it != types_.end() ? *it->second : AssetType::empty();
}

const AssetType& AssetTypeRegistry::findTypeByName(const char* name) const {
    return findTypeByHash(assetKindNameHash(name));
}

void AssetTypeRegistry::registerImporter(const char* extension, const AssetType& type,
                                         std::shared_ptr<AssetImporter> importer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first map takes a copy and the second takes the pointer itself; moving first would leave
    // a null importer in one of them. With several extensions for one kind, the kind's entry holds
    // the importer registered last.
    importersByExtension_[extension != nullptr ? extension : ""] = importer;
    importersByType_[type.nameHash] = std::move(importer);
}

std::shared_ptr<AssetImporter> AssetTypeRegistry::importerForType(const AssetType& type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = importersByType_.find(type.nameHash);
    return it != importersByType_.end() ? it->second : nullptr;
}

std::shared_ptr<AssetImporter> AssetTypeRegistry::importerForExtension(const std::string& extension) const {
    // The key must match exactly, dot and letter case included: "png" does not find an importer
    // registered as ".png".
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = importersByExtension_.find(extension);
    return it != importersByExtension_.end() ? it->second : nullptr;
}

std::vector<std::pair<std::string, std::string>> AssetTypeRegistry::importerDescriptions() const {
    std::vector<std::pair<std::string, std::shared_ptr<AssetImporter>>> importers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The copied pointers also keep the importers alive if clear() runs while they are being
        // asked.
        importers.assign(importersByExtension_.begin(), importersByExtension_.end());
    }
    // Asked outside the lock: an importer's description may look kinds up itself.
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& [extension, importer] : importers) {
        std::string line = importer != nullptr ? importer->logDescription() : std::string();
        if (!line.empty()) lines.emplace_back(extension, std::move(line));
    }
    return lines;
}

std::string AssetTypeRegistry::extensionForType(const AssetType& type) const {
    // importerForType takes the mutex itself, so this call has to end before the lock below is
    // taken.
    std::shared_ptr<AssetImporter> importer = importerForType(type);
    if (importer == nullptr) {
        return {};
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [extension, candidate] : importersByExtension_) {
        // Importers are matched by identity, which works because one object is shared by its
        // extensions. With only the built-in extensions, TextureAsset gives ".jpg", the first of
        // its four in key order.
        if (candidate == importer) {
            return extension.empty() || extension.front() == '.' ? extension : "." + extension;
        }
    }
    return {};
}

// registerBuiltInAssetKinds runs its body once per process, so calling it after a clear does not
// bring the built-in kinds back.
void AssetTypeRegistry::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    types_.clear();
    factories_.clear();
    instanceFactories_.clear();
    instances_.clear();
    byName_.clear();
    importersByExtension_.clear();
    importersByType_.clear();
}

namespace assetkinds {
const AssetType& fileAsset() {
    static const AssetType kind("FileAsset");
    return kind;
}
const AssetType& textureAsset() {
    // Calling fileAsset() here builds the base descriptor first, whichever kind is asked for
    // first. The static's address stays the same for the whole run, as the registry and the parent
    // links need.
    static const AssetType kind(&fileAsset(), "TextureAsset");
    return kind;
}
const AssetType& clipAsset() {
    static const AssetType kind("ClipAsset");
    return kind;
}
const AssetType& clipExport() {
    static const AssetType kind("ClipExportAsset");
    return kind;
}
const AssetType& collection() {
    static const AssetType kind("AssetCollection");
    return kind;
}
} // namespace assetkinds

void registerBuiltInAssetKinds() {
    static std::once_flag once;
    // Threads that arrive during the first run wait until it has finished. Nothing called in here
    // may call registerBuiltInAssetKinds again, as it would wait on itself.
    std::call_once(once, [] {
        AssetTypeRegistry& registry = AssetTypeRegistry::instance();
        const AssetType* kinds[] = {&assetkinds::fileAsset(), &assetkinds::textureAsset(), &assetkinds::clipAsset(),
                                    &assetkinds::clipExport(), &assetkinds::collection()};
        for (const AssetType* kind : kinds) {
            registry.registerType(*kind);
        }
        registry.registerFactory(assetkinds::fileAsset(),
                                 [] { return std::make_shared<FileBackedAsset>(assetkinds::fileAsset()); });
        registry.registerFactory(assetkinds::textureAsset(),
                                 [] { return std::make_shared<TextureFileAsset>(assetkinds::textureAsset()); });
        // Images made at run time: abstract kinds (their objects are made by the components publishing them).
        registry.registerType(assetkinds::imageAsset());
        registry.registerType(assetkinds::generatedImage());
        registry.registerFactory(assetkinds::clipExport(),
                                 [] { return std::make_shared<AssetObject>(assetkinds::clipExport()); });
        for (const AssetType* kind : {&assetkinds::clipAsset(), &assetkinds::collection()}) {
            // The pointer is captured by value: the loop variable is gone when the factory runs,
            // but the static descriptor it points to remains.
            registry.registerFactory(*kind, [kind] { return std::make_shared<AssetReferenceList>(*kind); });
        }
        auto file = std::make_shared<AssetImporter>(assetkinds::fileAsset());
        registry.registerImporter(".bin", assetkinds::fileAsset(), file);
        // One importer serves the four image extensions, and its second argument makes their ids
        // derive from FileAsset.
        auto texture = std::make_shared<AssetImporter>(assetkinds::textureAsset(), assetkinds::fileAsset());
        for (const char* extension : {".png", ".jpg", ".ktx", ".pvr"}) {
            registry.registerImporter(extension, assetkinds::textureAsset(), texture);
        }
        registry.registerImporter(".clip", assetkinds::clipAsset(), std::make_shared<ClipImporter>());
        registry.registerImporter(".collection", assetkinds::collection(), std::make_shared<CollectionImporter>());
        registry.registerType(assetkinds::propertySet());
        registry.registerFactory(assetkinds::propertySet(), [] { return std::make_shared<PropertySetAsset>(); });
        registry.registerImporter(".props", assetkinds::propertySet(),
                                  std::make_shared<DocumentImporter>(assetkinds::propertySet()));
        registerDataAssetKinds();
        registerShaderProgramKind();
        registerTableCollectionKind();
        registerParticleAssetKinds();
        registerGraphAssetKinds();
        registerGpuGraphAssetClass();
        registerLinkComponentTypes();
    });
}

} // namespace ql
