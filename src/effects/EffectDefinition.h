#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "effects/EffectInstance.h"
#include "effects/Emitter.h"
#include "effects/NamedRef.h"
#include "effects/ParticleModules.h"
#include "core/Geometry.h"
#include "reflection/AssetIdRef.h"
#include "reflection/ResourceNamePair.h"
#include "reflection/TypeDescriptor.h"

// The saved form of an effect: its emitter settings (with the module list) and its particle visuals.
// Definitions are described to the reflection registry; a library saves and loads them through it.

namespace ql {

class FieldVisitor;
class JsonObject;

// Version 3 stores the textures as asset ids; version 2 stored them as name and file pairs (each read as
// the asset its file, else its name, is registered under).
constexpr int32_t kEffectDefinitionVersion = 3;
// Most modules one emitter may list (a stored count above it is damaged input).
constexpr int32_t kMaxModulesPerEmitter = 256;

class EffectDefinition {
public:
    virtual ~EffectDefinition();
    EffectDefinition() = default;
    EffectDefinition(const EffectDefinition& other);
    EffectDefinition& operator=(const EffectDefinition& other);

    // A new playing instance with private clones of the modules, drawing with the textures the ids name:
    // each id resolved through the installed asset-id registry (ParticleAssetRegistry) gives a handle of
    // the asset's name; an id that resolves to nothing is skipped. Null when the definition lists no
    // texture id.
    std::unique_ptr<EffectInstance> createInstance(int32_t userValue = 0) const;

    String definitionText;
    EmitterSettings emitterSettings;
    ParticleVisualSettings visualSettings;
    AssetIdRefList assets; // the 16-byte ids of the textures the effect draws with, in order

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<EffectDefinition>& fields);
};

// The texture ids of a stored list of name and file pairs: each the reference the installed asset path
// resolver finds for the pair's file (else its name); without one, a reference by that text alone (null
// id). Empty pairs are left out.
AssetIdRefList textureIdsOfPairs(const std::vector<ResourceNamePair>& pairs);

// The emitter settings of the older layout, in which emission and spawn shape were plain parameters.
struct LegacyEmitterSettings {
    int32_t maxParticles = 1;
    float startDelay = 0.0f;
    float emissionDuration = 0.0f;
    float emissionDurationSpread = 0.0f;
    ScalarCurve lifetimeBase{10.0f};
    ScalarCurve lifetimeSpread{0.0f};
    ScalarCurve rate{60.0f};
    ScalarCurve rateJitter{0.0f};
    std::vector<Burst> bursts;
    float mass = 1.0f;
    Vector3 spawnOrigin;
    int32_t shapeMode = 0;
    ScalarCurve radiusMin{0.0f};
    ScalarCurve radiusMax{0.0f};
    Vector3Curve gravity{Vector3{}};
    bool followEmitter = false;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<LegacyEmitterSettings>& fields);
};

// A definition stored in the older layout (no stored version).
struct LegacyEffectRecord {
    LegacyEmitterSettings emitterSettings;
    ParticleVisualSettings visualSettings;
    std::vector<ResourceNamePair> assets;
    std::vector<std::shared_ptr<ParticleModule>> modules;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<LegacyEffectRecord>& fields);
};

// Turns the legacy emission and shape settings into modules in front of the supplied list: (bursts when
// any), a rate module, (a shape module when no radial spawn module takes the radii), then the supplied
// modules.
void upgradeLegacyEmission(const std::vector<std::shared_ptr<ParticleModule>>& supplied,
                           const LegacyEmitterSettings& legacy, EmitterSettings& target);
// The shared rows carried over by name (through the JSON form), then upgradeLegacyEmission.
void upgradeLegacyEmitterSettings(LegacyEmitterSettings& legacy,
                                  const std::vector<std::shared_ptr<ParticleModule>>& supplied, EmitterSettings& target);

// The reference-list kind of definition: its emitter block, then the named references of the assets it
// needs, then its visuals (stored in that table order: emitter, visuals, references).
constexpr int32_t kRefListEffectDefinitionVersion = 6;

class RefListEffectDefinition {
public:
    // A playing instance drawing with the textures of the references, in order, each resolved through the
    // installed asset-id registry (ParticleAssetRegistry): a texture source gives a new handle of its name,
    // an image asset its own handle, shared. References that are not set, resolve to nothing or name an
    // asset of neither kind are skipped; null when the definition lists no reference.
    std::unique_ptr<ParticleSystem> createInstance(int32_t userValue = 0) const;

    RefListEffectDefinition() = default;
    RefListEffectDefinition(const RefListEffectDefinition&) = default;
    RefListEffectDefinition& operator=(const RefListEffectDefinition&) = default;
    virtual ~RefListEffectDefinition();

    EmitterSettings emitterSettings;
    NamedRefList assets;
    ParticleVisualSettings visualSettings;

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<RefListEffectDefinition>& fields);
    virtual const TypeDescriptor* describeType() const { return getTypeDescriptor(); }
};

// The reference-list kind as stored at version 1: the blocks and an array of asset references (which
// become the references of the list, by name).
struct LegacyRefListEffectRecord {
    EmitterSettings emitterSettings;
    ParticleVisualSettings visualSettings;
    std::vector<ResourceNamePair> assets;
    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<LegacyRefListEffectRecord>& fields);
};

// A text shown by reference: the reference names the text (or its font asset); the four values and the
// offset are the text layer's placement settings (the last value defaults to 72). Stored with its offset
// after the values although it lies in front of them.
class ReferencedTextRecord {
public:
    ReferencedTextRecord() = default;
    ReferencedTextRecord(const ReferencedTextRecord&) = default;
    ReferencedTextRecord& operator=(const ReferencedTextRecord&) = default;
    virtual ~ReferencedTextRecord();

    NamedRef reference;
    Vector2 textOffset{0.0f, 0.0f};
    float textValue1 = 0.0f;
    float textValue2 = 0.0f;
    float textValue3 = 0.0f;
    float textValue4 = 72.0f;

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<ReferencedTextRecord>& fields);
    virtual const TypeDescriptor* describeType() const { return getTypeDescriptor(); }
};

// Definitions through JSON: the described rows as members of the object (defaults left out).
void writeEffectDefinition(EffectDefinition& definition, JsonObject& object);
// Reads a definition written by writeEffectDefinition (or one of the older layout, which has no stored
// version, upgrading it); false (and reported) when the reader failed or the version is unknown.
bool readEffectDefinition(EffectDefinition& definition, JsonObject& object);
// The same for the reference-list kind (its own version; a stored version 0 is read through the older
// layout and upgraded, version 1 through LegacyRefListEffectRecord; the asset arrays of both become the
// reference list, each reference named by the asset's name, else its file).
void writeRefListEffectDefinition(RefListEffectDefinition& definition, JsonObject& object);
bool readRefListEffectDefinition(RefListEffectDefinition& definition, JsonObject& object);

} // namespace ql
