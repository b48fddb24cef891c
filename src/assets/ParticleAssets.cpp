/*
 * Reads, links and looks up particle effect definitions stored as asset documents. A field visitor
 * drives each asset's visitFields: the version comes first because it chooses the layout in which
 * visitDefinition reads what follows. Once an emitter is in a database, references() lists the ids
 * it depends on, and queueResources follows those ids through its node's database to collect files
 * to load. Importers and factories reach the registry through registerParticleAssetKinds, which
 * has to run before the two file extensions can be handled. The find functions then serve
 * definitions by name, from an effect library or from the database.
 */
#include "assets/ParticleAssets.h"

#include <mutex>

#include "assets/AssetDocument.h"
#include "assets/AssetKinds.h"
#include "core/Log.h"
#include "effects/EffectLibrary.h"
#include "reflection/FieldVisitor.h"
#include "reflection/FieldWalker.h"
#include "reflection/ResourceLoadQueue.h"

namespace ql {

namespace {

constexpr const char* kRefsKey = "refs";
constexpr const char* kResourceKey = "resource";
constexpr const char* kFileKey = "file";

// Carries over the id bytes alone; a name held by the reference is dropped.
AssetId idOf(const AssetIdRef& ref) {
    AssetId id;
    id.bytes = ref.id;
    return id;
}

// The definition in the current layout (version >= 1) or the older one (0, upgraded).
void visitDefinition(EffectDefinition& definition, int32_t version, FieldVisitor& visitor) {
    if (version > 0) {
        FieldWalker(EffectDefinition::getTypeDescriptor()).walk(&definition, visitor);
        return;
    }
    // The older layout is read into a local record, so the caller's definition is not touched
    // while fields are still arriving.
    LegacyEffectRecord legacy;
    FieldWalker(LegacyEffectRecord::getTypeDescriptor()).walk(&legacy, visitor);
    // A failed read leaves the definition as it was. Otherwise the visual settings carry over
    // directly, while the emitter settings are rebuilt from the old emitter settings and modules
    // together.
    if (!visitor.hasFailed()) {
        definition.visualSettings = legacy.visualSettings;
        upgradeLegacyEmitterSettings(legacy.emitterSettings, legacy.modules, definition.emitterSettings);
    }
}

} // namespace

namespace assetkinds {
// Kinds are function-local statics, so asking for a derived kind first builds its parent, whatever
// the order of static initialisation. Each kind is one object for the whole process.
const AssetType& particleAssetBase() {
    static const AssetType kind(&dataAsset(), "ParticleAssetBase");
    return kind;
}
const AssetType& particleEmitter() {
    static const AssetType kind(&particleAssetBase(), "ParticleEmitterAsset");
    return kind;
}
} // namespace assetkinds

ParticleEmitterAsset::ParticleEmitterAsset() : ParticleAssetBase(assetkinds::particleEmitter()) {}

void ParticleEmitterAsset::visitFields(FieldVisitor& visitor) {
    // The visitor is offered kCurrentVersion rather than the member, with 0 as the fallback, so a
    // document without the key counts as the oldest layout. This must precede visitDefinition,
    // which branches on the result.
    version = visitor.visitInt(kCurrentVersion, kVersionKey, 0);
    // Version 1 already holds the current settings record (its extras are not kept); only 0 is the older
    // layout that is upgraded.
    visitDefinition(definition, version, visitor);
    visitor.visitAssetIdRefArray(refs, kRefsKey);
    visitor.visitAssetIdRef(fileRef, kFileKey);
    const String path = visitor.visitString(
        String::fromBytes(resourcePath.data(), static_cast<int>(resourcePath.size()), -1), kResourceKey, String());
    resourcePath.assign(path.view());
    // Version 6 or an empty path ends quietly. With a path, version 5 goes to the debug log, while
    // version 4 goes to the log and is also reported as an error.
    if (version > 5 || resourcePath.empty()) {
        return;
    }
    const std::string line = "Particle emitter of version " + std::to_string(version) +
                             " names its resource by path; save it again: " + resourcePath;
    debugLog(line.c_str());
    if (version <= 4) {
        reportError(line.c_str(), true);
    }
}

// Null references are skipped and repeated ids are kept. The resource path has no id, so it does
// not appear here.
std::vector<AssetId> ParticleEmitterAsset::references() const {
    std::vector<AssetId> ids;
    for (const AssetIdRef& ref : refs.items) {
        if (!ref.isNull()) ids.push_back(idOf(ref));
    }
    if (!fileRef.isNull()) {
        ids.push_back(idOf(fileRef));
    }
    return ids;
}

bool ParticleEmitterAsset::queueResources(ResourceLoadQueue& batch) {
    bool added = false;
    // The node is held for the whole call, since the database pointer is obtained through it. An
    // emitter without a node or database skips its references but still queues its resource path.
    const auto owner = lockNode();
    AssetDatabase* database = owner != nullptr ? owner->database() : nullptr;
    const auto queueOf = [&](const AssetIdRef& ref) {
        AssetNode* target = database != nullptr && !ref.isNull() ? database->findById(idOf(ref)) : nullptr;
        // The comparison with this stops an emitter that refers to itself from calling its own
        // queueResources without end.
        if (target != nullptr && target->object() != nullptr && target->object().get() != this) {
            // The call stands left of ||, so it runs even when added is already true; swapped,
            // later references would be skipped after the first success.
            added = target->object()->queueResources(batch) || added;
        }
    };
    for (const AssetIdRef& ref : refs.items) {
        queueOf(ref);
    }
    if (!resourcePath.empty()) {
        batch.addPath(String::fromBytes(resourcePath.data(), static_cast<int>(resourcePath.size()), -1), -1, -1, -1,
                      -1, false);
        added = true;
    }
    queueOf(fileRef);
    return added;
}

void ParticleSettingsAsset::visitFields(FieldVisitor& visitor) {
    // A missing version reads as 0 and so selects the older layout; 1 and above use the current
    // one.
    version = visitor.visitInt(kCurrentVersion, "version", 0);
    visitDefinition(definition, version, visitor);
}

void NamedParticleSettingsAsset::visitFields(FieldVisitor& visitor) {
    name = visitor.visitString(name, "name", String());
    ParticleSettingsAsset::visitFields(visitor);
}

void NamedParticleSettingsTypeHandler::copy(NamedParticleSettingsAsset& target,
                                            const NamedParticleSettingsAsset& source) const {
    target.definition = source.definition;
    target.version = source.version;
    target.name = source.name;
}

std::shared_ptr<NamedParticleSettingsType> makeNamedParticleSettingsTypeHandler() {
    auto type = std::make_shared<NamedParticleSettingsType>();
    type->typeName = "NamedParticleSettings";
    type->handler = std::make_unique<NamedParticleSettingsTypeHandler>();
    return type;
}

ParticleAssetBase* findParticleAsset(AssetDatabase& database, const std::string& name) {
    const auto nodes = database.nodesOfKind(assetkinds::particleAssetBase());
    if (nodes == nullptr) {
        return nullptr;
    }
    for (const auto& node : *nodes) {
        // The first node with a matching name ends the search. A null object, or one of another
        // class, makes the cast give null. The returned pointer owns nothing, so it depends on the
        // asset staying alive.
        if (node != nullptr && node->name() == name) {
            return dynamic_cast<ParticleAssetBase*>(node->object().get());
        }
    }
    return nullptr;
}

const EffectDefinition* findParticleDefinition(const EffectLibrary* library, AssetDatabase& database,
                                               const std::string& name) {
    // A library that is not asset-backed answers alone: a name it lacks is not looked up in the
    // database. A null library goes straight to the database.
    if (library != nullptr && !library->assetBacked) {
        return library->find(name);
    }
    const ParticleAssetBase* asset = findParticleAsset(database, name);
    return asset != nullptr ? &asset->definition : nullptr;
}

ParticleSettingsProvider& ParticleSettingsProvider::instance() {
    static ParticleSettingsProvider provider;
    return provider;
}

const NamedParticleSettingsType& ParticleSettingsProvider::description() const {
    static const std::shared_ptr<NamedParticleSettingsType> described = makeNamedParticleSettingsTypeHandler();
    return *described;
}

std::unique_ptr<NamedParticleSettingsAsset> ParticleSettingsProvider::create() const {
    // The handler returns a bare pointer, which is wrapped at once so that the caller owns the
    // object.
    return std::unique_ptr<NamedParticleSettingsAsset>(description().handler->create());
}

void registerParticleAssetKinds() {
    static std::once_flag once;
    // Repeated or concurrent calls register once. The base kind goes in before the emitter kind
    // derived from it, and both before their factories and importers.
    std::call_once(once, [] {
        AssetTypeRegistry& registry = AssetTypeRegistry::instance();
        registry.registerType(assetkinds::particleAssetBase());
        registry.registerType(assetkinds::particleEmitter());
        registry.registerFactory(assetkinds::particleEmitter(), [] { return std::make_shared<ParticleEmitterAsset>(); });
        registry.registerFactory(assetkinds::particleAssetBase(), [] { return std::make_shared<ParticleSettingsAsset>(); });
        registry.registerImporter(".effect", assetkinds::particleAssetBase(),
                                  std::make_shared<DocumentImporter>(assetkinds::particleAssetBase()));
        registry.registerImporter(".particle", assetkinds::particleEmitter(),
                                  std::make_shared<DocumentImporter>(assetkinds::particleEmitter()));
    });
}

} // namespace ql
