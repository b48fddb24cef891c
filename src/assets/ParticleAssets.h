#pragma once

#include <string>

#include "assets/AssetDatabase.h"
#include "effects/EffectDefinition.h"
#include "reflection/AssetIdRef.h"

// Particle effect definitions kept as assets: the emitter asset holds an effect definition of the effects
// library, the clip exports and images it draws with, and a resource path; older stored layouts are
// upgraded as they are read.

namespace ql {

class EffectLibrary;

namespace assetkinds {
const AssetType& particleAssetBase();    // every particle asset
const AssetType& particleEmitter();      // an emitter (".particle"), derived from particleAssetBase
} // namespace assetkinds

class ParticleAssetBase : public AssetObject {
public:
    explicit ParticleAssetBase(const AssetType& kind) : AssetObject(kind) {}
    EffectDefinition definition;
};

class ParticleEmitterAsset : public ParticleAssetBase {
public:
    static constexpr int32_t kCurrentVersion = 6;
    static constexpr const char* kVersionKey = "emitterVersion";

    ParticleEmitterAsset();
    // The version, then the definition: versions 0 and 1 in the older layout (upgraded), 2 and later in the
    // current one; then the references and the resource path. Versions below 6 with a resource path are
    // noted in the debug log, below 5 also reported as an error.
    void visitFields(FieldVisitor& visitor) override;
    std::vector<AssetId> references() const override;
    // Lets every referenced object queue its files, then queues the resource path, then lets the settings'
    // file asset queue its own.
    bool queueResources(ResourceLoadQueue& batch) override;
    void onLoaded() override {
        if (counter > 0) counter = 0;
    }

    AssetIdRefList refs; // clip exports and images
    AssetIdRef fileRef;  // the settings' file (a file asset: the particle image), stored before the path
    std::string resourcePath;
    int32_t version = kCurrentVersion;
    int32_t counter = 0;
};

// Effect settings kept as an asset of the base kind (".effect"): the stored version (current 2), then the
// definition; version 0 is the older layout, upgraded as it is read.
class ParticleSettingsAsset : public ParticleAssetBase {
public:
    static constexpr int32_t kCurrentVersion = 2;
    ParticleSettingsAsset() : ParticleAssetBase(assetkinds::particleAssetBase()) {}
    void visitFields(FieldVisitor& visitor) override;
    int32_t version = kCurrentVersion;
};

// Settings with a name, read before the settings.
class NamedParticleSettingsAsset : public ParticleSettingsAsset {
public:
    void visitFields(FieldVisitor& visitor) override;
    String name;
};

// Copies, creates and destroys named settings for the effects library's module registry.
class NamedParticleSettingsTypeHandler {
public:
    virtual ~NamedParticleSettingsTypeHandler() = default;
    // The target's settings part assigned from the source's, then the name.
    virtual void copy(NamedParticleSettingsAsset& target, const NamedParticleSettingsAsset& source) const;
    // New settings with the defaults and an empty name.
    virtual NamedParticleSettingsAsset* create() const { return new NamedParticleSettingsAsset(); }
    // Deletes the object; nothing for null.
    virtual void destroy(NamedParticleSettingsAsset* object) const { delete object; }
};

struct NamedParticleSettingsType {
    std::string typeName;
    std::unique_ptr<NamedParticleSettingsTypeHandler> handler;
};
std::shared_ptr<NamedParticleSettingsType> makeNamedParticleSettingsTypeHandler();

// The process-wide maker of named particle settings (made on first use; the game's start asks for it): the
// description of their class, built once on the first request, and new settings objects.
class ParticleSettingsProvider {
public:
    static ParticleSettingsProvider& instance();
    virtual ~ParticleSettingsProvider() = default;
    virtual const NamedParticleSettingsType& description() const;
    // New settings with the defaults and an empty name.
    virtual std::unique_ptr<NamedParticleSettingsAsset> create() const;
};

// The particle asset of the given name: the first node of kind particleAssetBase (in the database's order)
// with that name whose object is a ParticleAssetBase; null when none.
ParticleAssetBase* findParticleAsset(AssetDatabase& database, const std::string& name);
// The definition of the given name: from the library itself when it is not served from the asset database,
// else from the particle asset found by name; null when none.
const EffectDefinition* findParticleDefinition(const EffectLibrary* library, AssetDatabase& database,
                                               const std::string& name);

void registerParticleAssetKinds();

} // namespace ql
