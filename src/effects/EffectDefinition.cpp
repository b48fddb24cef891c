/*
 * Reads and writes effect definitions as JSON records, converts older stored layouts to the
 * current one, and builds running effects from the result. Type descriptors list the fields by
 * name, and a FieldWalker takes a JSON reader or writer through them, so loading and saving share
 * one field list. The read functions look at the stored version first, then either walk the
 * current layout or fill an older record and convert it. The two definition kinds, one holding
 * asset ids and one holding named references, share the path for version 0. createInstance later
 * resolves the assets through the particle asset registry and passes them on with the settings.
 */
#include "effects/EffectDefinition.h"
#include "effects/ParticleAssetRegistry.h"

#include "core/Log.h"
#include "core/String.h"
#include "effects/ParticleModules.h"
#include "json/JsonNode.h"
#include "reflection/FieldVisitor.h"
#include "reflection/FieldWalker.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"
#include "reflection/ObjectVectorFieldHandler.h"

namespace ql {

namespace {

// The module list: a count, then per entry an object holding the kind's type name and its parameters.
class ModuleListHandler final : public ObjectVectorFieldHandler<std::shared_ptr<ParticleModule>> {
protected:
    // The type name is visited before the parameters because it decides which object receives
    // them. If the visited name equals the current one, the module stays and its parameters are
    // visited in place; a different name replaces the whole module, so the old parameters are
    // gone.
    void visitElement(FieldVisitor& visitor, std::shared_ptr<ParticleModule>& entry) override {
        const String current(entry ? entry->typeName() : "");
        const String wanted = visitor.visitString(current, "type", String());
        if (wanted != current) {
            entry = createModuleByName(std::string(wanted.c_str()));
        }
        // An unknown kind, or an empty entry still without a kind, is noted and left out of the list.
        if (!entry) {
            debugLog(String::format("Effect: no module kind named '%s'", wanted.c_str()).c_str());
            return;
        }
        // The entry describes itself here, so the fields of its concrete kind are visited, not
        // just those of the module base that the list row names.
        FieldWalker(entry->describeType()).walk(entry.get(), visitor);
    }
    int32_t maxCount() const override { return kMaxModulesPerEmitter; }
    void reportTooMany(int32_t count, const char* /*name*/) const override {
        reportError(String::format("Effect: %d modules in one emitter (at most %d)", count, kMaxModulesPerEmitter).c_str(),
                    false);
    }
    // Entries whose kind was unknown stay out of the list.
    void finishList(std::vector<std::shared_ptr<ParticleModule>>& list) override {
        // visitElement can only leave a null in its slot, so the gaps are closed here once the
        // list is done. The order of the remaining modules does not change.
        std::erase_if(list, [](const std::shared_ptr<ParticleModule>& m) { return !m; });
    }
};

// One handler serves every module-list row (emitter settings and definitions), made on first request.
std::shared_ptr<FieldHandler> effectModuleListHandler() {
    // A function-local static is initialised once, even when several threads make the first call,
    // and the rows built by moduleListRow all hold this same handler.
    static const std::shared_ptr<FieldHandler> handler = std::make_shared<ModuleListHandler>();
    return handler;
}

// A module-list row: visited by the list handler; its elements are described by the module base.
FieldDescriptor moduleListRow(int64_t offset) {
    // The row carries no name; callers give it to addField together with the row. The offset must
    // be that of a vector of shared ParticleModule pointers, since the handler treats the memory
    // there as such a list.
    FieldDescriptor row;
    row.typeCode = static_cast<int32_t>(FieldType::Record);
    row.offset = offset;
    row.handler = effectModuleListHandler();
    row.nestedType = ParticleModule::getTypeDescriptor();
    return row;
}

} // namespace

namespace {

// Visits a record stored by value inside another as a nested object under the field's name. It
// keeps the function that returns the descriptor, not the descriptor itself, so the inner type is
// first asked for when a visit happens and not while the outer field list is being built.
class NestedRecordHandler final : public FieldHandler {
public:
    explicit NestedRecordHandler(const TypeDescriptor* (*type)()) : type_(type) {}
    void visit(FieldVisitor& visitor, void* object, const FieldDescriptor& field) override {
        void* address = fieldAddress(object, field);
        if (address != nullptr) {
            visitObject(address, field.name, type_(), visitor);
        }
    }

private:
    const TypeDescriptor* (*type_)();
};

} // namespace

namespace {

// A row holding an AssetIdRefList, visited as the visitor's array of asset references.
class AssetIdListHandler final : public FieldHandler {
public:
    // The cast is unchecked: a row may use this handler only if its offset points at an
    // AssetIdRefList member. A null address skips the field.
    void visit(FieldVisitor& visitor, void* object, const FieldDescriptor& field) override {
        if (void* address = fieldAddress(object, field)) {
            visitor.visitAssetIdRefArray(*static_cast<AssetIdRefList*>(address), field.name);
        }
    }
};

// The texture list as version 2 stored it: name and file pairs.
struct StoredTexturePairs {
    // Stored under the same key, "assets", as the id list of the current layout. The two forms
    // cannot be told apart by key, so readEffectDefinition chooses between them by version.
    std::vector<ResourceNamePair> assets;
    static const TypeDescriptor* getTypeDescriptor() {
        return ql::describeType<StoredTexturePairs>("EffectDefinitionTexturePairs");
    }
    static void describeFields(FieldListBuilder<StoredTexturePairs>& fields) {
        fields.add("assets", &StoredTexturePairs::assets);
    }
};

} // namespace

const TypeDescriptor* EmitterSettings::getTypeDescriptor() {
    return ql::describeType<EmitterSettings>("EmitterSettings");
}

// The names are part of the stored format, and they also link to LegacyEmitterSettings:
// upgradeLegacyEmitterSettings carries over the values whose names match in both lists. Renaming
// "mass" on one side only, for example, would stop the old value from reaching the new settings.
void EmitterSettings::describeFields(FieldListBuilder<EmitterSettings>& fields) {
    using E = EmitterSettings;
    fields.add("maxParticles", &E::maxParticles).add("startDelay", &E::startDelay);
    addCurveField(fields, "lifetimeBase", &E::lifetimeBase);
    addCurveField(fields, "lifetimeSpread", &E::lifetimeSpread);
    fields.add("mass", &E::mass);
    fields.add<FieldType::Vec3>("spawnOrigin", &E::spawnOrigin);
    addCurveField(fields, "gravity", &E::gravity);
    fields.add("followEmitter", &E::followEmitter).add("autoRestart", &E::autoRestart);
    fields.addField("modules", moduleListRow(reflection_detail::memberOffset(&E::modules)));
}

EffectDefinition::~EffectDefinition() = default;

// Members are default-initialised first and then assigned, which keeps the cloning of modules in
// one place, the assignment operator.
EffectDefinition::EffectDefinition(const EffectDefinition& other) {
    *this = other;
}

EffectDefinition& EffectDefinition::operator=(const EffectDefinition& other) {
    if (this != &other) {
        definitionText = other.definitionText;
        emitterSettings = other.emitterSettings;
        // Copying a vector of shared pointers copies only the pointers, so without this loop a
        // parameter changed in one definition would change in the other too. Null entries stay
        // null.
        for (auto& module : emitterSettings.modules) {
            if (module) {
                module = module->clone(); // copies own their modules
            }
        }
        visualSettings = other.visualSettings;
        assets = other.assets;
    }
    return *this;
}

// Returns null when the definition lists no assets. A missing registry does not prevent creation:
// the handles then just have empty names.
std::unique_ptr<EffectInstance> EffectDefinition::createInstance(int32_t userValue) const {
    if (assets.count() < 1) return nullptr;
    ParticleTextureList textures;
    textures.reserve(assets.items.size());
    ParticleAssetRegistry* registry = particleAssetRegistry();
    // One handle per id, in order, so that a particle's texture index picks the texture the file lists at
    // that place; an id the registry does not know gives a handle that names no source (drawn as any
    // texture that cannot be found).
    for (const AssetIdRef& id : assets.items) {
        ParticleAssetView asset;
        // The name is cleared after a failed lookup, but the handle is still added. With ids A,
        // unknown, C the list has three handles and C keeps index 2; skipping the unknown one
        // would make index 2 invalid and index 1 show C.
        if (registry == nullptr || !registry->resolve(id, asset)) asset.name.clear();
        textures.push_back(std::make_shared<ParticleTextureHandle>(ParticleTextureHandle{asset.name, nullptr, -1.0f}));
    }
    return std::make_unique<EffectInstance>(emitterSettings, visualSettings, std::move(textures), userValue);
}

// The file is preferred and the name is used only when the file is empty, the reverse of
// namedRefsOf. A pair with neither gives no entry, so the entries after it move up one place.
AssetIdRefList textureIdsOfPairs(const std::vector<ResourceNamePair>& pairs) {
    AssetIdRefList list;
    for (const ResourceNamePair& pair : pairs) {
        const String& text = pair.getFile().isEmpty() ? pair.getName() : pair.getFile();
        if (text.isEmpty()) continue;
        AssetIdRef ref = assetRefFromPath(text);
        // Text that does not convert to an id is kept as the reference's name, so the entry still
        // holds its place in the list. The clear comes first so that nothing of the failed
        // conversion remains beside the name.
        if (ref.isNull()) {
            ref.clear();
            ref.name.assign(text.c_str(), static_cast<size_t>(text.length()));
        }
        list.items.push_back(std::move(ref));
    }
    return list;
}

// Unlike EffectDefinition::createInstance, this leaves out references that are unset, unresolved
// or give no texture, so the list is packed: with A, unresolved, C, texture C lands at index 1.
// Null is returned only for an empty reference list; if nothing resolves, the system is still
// created with no textures.
std::unique_ptr<ParticleSystem> RefListEffectDefinition::createInstance(int32_t userValue) const {
    if (assets.refs.empty()) return nullptr;
    ParticleTextureList textures;
    ParticleAssetRegistry* registry = particleAssetRegistry();
    for (const NamedRef& reference : assets.refs) {
        if (!reference.isSet() || registry == nullptr) continue;
        ParticleAssetView asset;
        if (!registry->resolve(reference, asset)) continue;
        if (auto handle = particleTextureOf(asset, registry->textureSourceType(), registry->imageAssetType())) {
            textures.push_back(std::move(handle));
        }
    }
    return std::make_unique<ParticleSystem>(emitterSettings, visualSettings, std::move(textures), userValue);
}

const TypeDescriptor* EffectDefinition::getTypeDescriptor() {
    return ql::describeType<EffectDefinition>("EffectDefinition");
}

// This list is walked for the current version and also for version 2, so a change to its names
// affects how both are read.
void EffectDefinition::describeFields(FieldListBuilder<EffectDefinition>& fields) {
    fields.add("definitionText", &EffectDefinition::definitionText);
    fields.addHandler("emitterSettings", FieldType::Record,
                      std::make_shared<NestedRecordHandler>(&EmitterSettings::getTypeDescriptor),
                      reflection_detail::memberOffset(&EffectDefinition::emitterSettings));
    fields.addHandler("visualSettings", FieldType::Record,
                      std::make_shared<NestedRecordHandler>(&ParticleVisualSettings::getTypeDescriptor),
                      reflection_detail::memberOffset(&EffectDefinition::visualSettings));
    fields.addHandler("assets", FieldType::Record, std::make_shared<AssetIdListHandler>(),
                      reflection_detail::memberOffset(&EffectDefinition::assets));
}

const TypeDescriptor* LegacyEmitterSettings::getTypeDescriptor() {
    return ql::describeType<LegacyEmitterSettings>("LegacyEmitterSettings");
}

// Names shared with EmitterSettings are carried over by matching. The others, covering duration,
// rate, bursts, shape mode and radii, have no field there and reach the new settings through
// upgradeLegacyEmission.
void LegacyEmitterSettings::describeFields(FieldListBuilder<LegacyEmitterSettings>& fields) {
    using L = LegacyEmitterSettings;
    fields.add("maxParticles", &L::maxParticles).add("startDelay", &L::startDelay);
    fields.add("emissionDuration", &L::emissionDuration).add("emissionDurationSpread", &L::emissionDurationSpread);
    addCurveField(fields, "lifetimeBase", &L::lifetimeBase);
    addCurveField(fields, "lifetimeSpread", &L::lifetimeSpread);
    addCurveField(fields, "rate", &L::rate);
    addCurveField(fields, "rateJitter", &L::rateJitter);
    fields.add("bursts", &L::bursts).add("mass", &L::mass);
    fields.add<FieldType::Vec3>("spawnOrigin", &L::spawnOrigin);
    fields.add("shapeMode", &L::shapeMode);
    addCurveField(fields, "radiusMin", &L::radiusMin);
    addCurveField(fields, "radiusMax", &L::radiusMax);
    addCurveField(fields, "gravity", &L::gravity);
    fields.add("followEmitter", &L::followEmitter);
}

const TypeDescriptor* LegacyEffectRecord::getTypeDescriptor() {
    return ql::describeType<LegacyEffectRecord>("LegacyEffectRecord");
}

// Here the modules sit at the top level beside the emitter settings, whereas the current layout
// keeps them inside the emitter settings. That is why the upgrade receives them as a separate
// argument.
void LegacyEffectRecord::describeFields(FieldListBuilder<LegacyEffectRecord>& fields) {
    fields.addHandler("emitterSettings", FieldType::Record,
                      std::make_shared<NestedRecordHandler>(&LegacyEmitterSettings::getTypeDescriptor),
                      reflection_detail::memberOffset(&LegacyEffectRecord::emitterSettings));
    fields.addHandler("visualSettings", FieldType::Record,
                      std::make_shared<NestedRecordHandler>(&ParticleVisualSettings::getTypeDescriptor),
                      reflection_detail::memberOffset(&LegacyEffectRecord::visualSettings));
    fields.add("assets", &LegacyEffectRecord::assets);
    fields.addField("modules", moduleListRow(reflection_detail::memberOffset(&LegacyEffectRecord::modules)));
}

// Turns the flat emission fields into modules placed ahead of the supplied ones. The resulting
// order is burst, rate, shape, then supplied, where burst appears only if bursts exist and shape
// only if no radial module was supplied. Supplied {X} without bursts gives {rate, shape, X};
// supplied {radial, X} with bursts gives {burst, rate, radial, X}.
void upgradeLegacyEmission(const std::vector<std::shared_ptr<ParticleModule>>& supplied,
                           const LegacyEmitterSettings& legacy, EmitterSettings& target) {
    // The caller may pass the target's own list, which is then already in place. The supplied list
    // is not read after this point, so the insertions below cannot disturb it in that case.
    if (&target.modules != &supplied) {
        target.modules = supplied;
    }
    bool radialFound = false;
    for (const auto& module : target.modules) {
        // The name comparison is what makes the static_cast valid. The loop does not stop at the
        // first match, so several radial modules all take the old radii, and since the pointers
        // are shared, the change is also seen through the supplied list.
        if (module && std::string(module->typeName()) == RadialSpawnModule::kTypeName) {
            auto& radial = static_cast<RadialSpawnModule&>(*module);
            radial.radiusMin = legacy.radiusMin;
            radial.radiusMax = legacy.radiusMax;
            radialFound = true;
        }
    }
    if (!radialFound) {
        auto shape = std::make_shared<SpawnShapeModule>();
        shape->shapeMode = legacy.shapeMode;
        shape->radiusMin = legacy.radiusMin;
        shape->radiusMax = legacy.radiusMax;
        target.modules.insert(target.modules.begin(), shape);
    }
    auto rate = std::make_shared<RateEmissionModule>();
    rate->rate = legacy.rate;
    rate->rateJitter = legacy.rateJitter;
    // With no bursts and a rate of zero at both ends nothing would be emitted, so the rate becomes
    // 1000. A curve from 0 to 5 is kept, and so is a zero rate when bursts exist. The jitter is
    // carried over either way.
    if (legacy.bursts.empty() && legacy.rate.start[0] == 0.0f && legacy.rate.end[0] == 0.0f) {
        rate->rate = ScalarCurve(1000.0f);
    }
    rate->durationBase = legacy.emissionDuration;
    rate->durationSpread = legacy.emissionDurationSpread;
    // A duration of exactly 0 without bursts means emission without an end, expressed here by
    // looping. With bursts present, the zero duration is passed on and looping keeps its default.
    if (legacy.bursts.empty() && legacy.emissionDuration == 0.0f) {
        rate->looping = true;
    }
    target.modules.insert(target.modules.begin(), rate);
    // Each insertion goes to the front, so the module added last comes first. Moving this block
    // above the rate insertion would put the rate ahead of the bursts.
    if (!legacy.bursts.empty()) {
        auto burst = std::make_shared<BurstEmissionModule>();
        burst->bursts = legacy.bursts;
        target.modules.insert(target.modules.begin(), burst);
    }
}

// Copies the common fields by writing the old settings to a temporary JSON object and reading it
// back through the new field list, so matching names do the mapping and no field is copied by
// hand.
void upgradeLegacyEmitterSettings(LegacyEmitterSettings& legacy,
                                  const std::vector<std::shared_ptr<ParticleModule>>& supplied, EmitterSettings& target) {
    JsonObject shared;
    {
        JsonRecordWriter writer(&shared);
        writer.setMode(2); // every value under its plain name
        FieldWalker(LegacyEmitterSettings::getTypeDescriptor()).walk(&legacy, writer);
    }
    JsonRecordReader reader(&shared);
    // The old settings have no "autoRestart" or "modules", so the target's own values must survive
    // the read. The module list is settled afterwards by upgradeLegacyEmission.
    reader.setKeepAbsentValues(true);
    FieldWalker(EmitterSettings::getTypeDescriptor()).walk(&target, reader);
    upgradeLegacyEmission(supplied, legacy, target);
}

void writeEffectDefinition(EffectDefinition& definition, JsonObject& object) {
    JsonRecordWriter writer(&object);
    writer.visitInt(kEffectDefinitionVersion, "version", 0);
    FieldWalker(EffectDefinition::getTypeDescriptor()).walk(&definition, writer);
}

namespace {

// A definition stored in the older layout (version 0): its visual settings taken, its emitter settings
// upgraded. False (reported) when it cannot be read.
NamedRefList namedRefsOf(const std::vector<ResourceNamePair>& assets) {
    // Takes the name first and the file only when the name is empty; pairs with neither are
    // skipped and use up no room.
    NamedRefList list;
    for (const ResourceNamePair& asset : assets) {
        // Checked before each pair, so a list that fits exactly is not reported; the error appears
        // only when a further pair follows a full list. What was collected so far is returned.
        if (list.refs.size() >= static_cast<size_t>(NamedRefList::kMaxRefs)) {
            reportError("Effect: more asset references than a reference list holds; the rest dropped", false);
            break;
        }
        const String& name = asset.getName().isEmpty() ? asset.getFile() : asset.getName();
        if (!name.isEmpty()) list.refs.emplace_back(name);
    }
    return list;
}

bool readLegacyDefinition(JsonRecordReader& reader, EmitterSettings& emitter, ParticleVisualSettings& visual,
                          std::vector<ResourceNamePair>& assets) {
    // Reads into a local record and hands results over only after the failure check, so a failed
    // read leaves all three outputs as the caller passed them.
    LegacyEffectRecord legacy;
    FieldWalker(LegacyEffectRecord::getTypeDescriptor()).walk(&legacy, reader);
    if (reader.hasFailed()) {
        reportError("Effect: a definition of the older layout could not be read", false);
        return false;
    }
    visual = legacy.visualSettings;
    assets = legacy.assets;
    upgradeLegacyEmitterSettings(legacy.emitterSettings, legacy.modules, emitter);
    return true;
}

} // namespace

// Returns false, with an error reported, for an unsupported version or a failed read. Versions 0,
// 2 and the current one are accepted.
bool readEffectDefinition(EffectDefinition& definition, JsonObject& object) {
    JsonRecordReader reader(&object);
    // The last argument is the value for a record without a version, so unversioned data is
    // treated as the oldest layout.
    const int32_t version = reader.visitInt(kEffectDefinitionVersion, "version", 0);
    if (version == 0) {
        std::vector<ResourceNamePair> pairs;
        const bool read = readLegacyDefinition(reader, definition.emitterSettings, definition.visualSettings, pairs);
        // Runs whether or not the read succeeded. After a failure the pairs are still empty, so
        // the definition ends with no assets while its settings are unchanged.
        definition.assets = textureIdsOfPairs(pairs);
        return read;
    }
    if (version == 2) {
        StoredTexturePairs pairs;
        // The same object is walked twice: once for the name and file pairs, once for everything
        // else.
        FieldWalker(StoredTexturePairs::getTypeDescriptor()).walk(&pairs, reader);
        FieldWalker(EffectDefinition::getTypeDescriptor()).walk(&definition, reader);
        if (reader.hasFailed()) {
            reportError("Effect: a definition of version 2 could not be read", false);
            return false;
        }
        // Must come after the second walk, which also visits "assets" as an id list; the converted
        // pairs replace whatever it left there.
        definition.assets = textureIdsOfPairs(pairs.assets);
        return true;
    }
    if (version != kEffectDefinitionVersion) {
        reportError(String::format("Effect: stored version %d is not supported", version).c_str(), false);
        return false;
    }
    // Walks straight into the caller's definition, so after a failure some fields may already hold
    // new values.
    FieldWalker(EffectDefinition::getTypeDescriptor()).walk(&definition, reader);
    if (reader.hasFailed()) {
        reportError("Effect: a definition could not be read", false);
        return false;
    }
    return true;
}

RefListEffectDefinition::~RefListEffectDefinition() = default;
ReferencedTextRecord::~ReferencedTextRecord() = default;

const TypeDescriptor* RefListEffectDefinition::getTypeDescriptor() {
    return ql::describeType<RefListEffectDefinition>("RefListEffectDefinition");
}

void RefListEffectDefinition::describeFields(FieldListBuilder<RefListEffectDefinition>& fields) {
    fields.add("emitterSettings", &RefListEffectDefinition::emitterSettings);
    fields.add("visualSettings", &RefListEffectDefinition::visualSettings);
    addNamedRefListField(fields, "assets", &RefListEffectDefinition::assets);
}

const TypeDescriptor* LegacyRefListEffectRecord::getTypeDescriptor() {
    return ql::describeType<LegacyRefListEffectRecord>("LegacyRefListEffectRecord");
}

// Uses the same three keys as RefListEffectDefinition, but "assets" holds name and file pairs
// here, so version 1 needs its own record.
void LegacyRefListEffectRecord::describeFields(FieldListBuilder<LegacyRefListEffectRecord>& fields) {
    fields.add("emitterSettings", &LegacyRefListEffectRecord::emitterSettings);
    fields.add("visualSettings", &LegacyRefListEffectRecord::visualSettings);
    fields.add("assets", &LegacyRefListEffectRecord::assets);
}

const TypeDescriptor* ReferencedTextRecord::getTypeDescriptor() {
    return ql::describeType<ReferencedTextRecord>("ReferencedTextRecord");
}

void ReferencedTextRecord::describeFields(FieldListBuilder<ReferencedTextRecord>& fields) {
    using R = ReferencedTextRecord;
    addNamedRefField(fields, "reference", &R::reference);
    fields.add("textValue1", &R::textValue1).add("textValue2", &R::textValue2);
    fields.add("textValue3", &R::textValue3).add("textValue4", &R::textValue4);
    fields.add<FieldType::Vec2>("textOffset", &R::textOffset);
}

void writeRefListEffectDefinition(RefListEffectDefinition& definition, JsonObject& object) {
    JsonRecordWriter writer(&object);
    writer.visitInt(kRefListEffectDefinitionVersion, "version", 0);
    FieldWalker(RefListEffectDefinition::getTypeDescriptor()).walk(&definition, writer);
}

// Follows the same scheme as readEffectDefinition, with version 1 as the intermediate layout and
// named references in place of ids.
bool readRefListEffectDefinition(RefListEffectDefinition& definition, JsonObject& object) {
    JsonRecordReader reader(&object);
    const int32_t version = reader.visitInt(kRefListEffectDefinitionVersion, "version", 0);
    if (version == 0) {
        std::vector<ResourceNamePair> assets;
        const bool read = readLegacyDefinition(reader, definition.emitterSettings, definition.visualSettings, assets);
        definition.assets = namedRefsOf(assets);
        return read;
    }
    if (version == 1) {
        LegacyRefListEffectRecord legacy;
        FieldWalker(LegacyRefListEffectRecord::getTypeDescriptor()).walk(&legacy, reader);
        if (reader.hasFailed()) {
            reportError("Effect: a reference-list definition of version 1 could not be read", false);
            return false;
        }
        // Copied only after the failure check, so an unreadable version 1 record leaves the
        // definition untouched. The local record is destroyed on return, so modules shared by this
        // copy need no cloning.
        definition.emitterSettings = legacy.emitterSettings;
        definition.visualSettings = legacy.visualSettings;
        definition.assets = namedRefsOf(legacy.assets);
        return true;
    }
    if (version != kRefListEffectDefinitionVersion) {
        reportError(String::format("Effect: stored version %d of a reference-list definition is not supported", version)
                        .c_str(),
                    false);
        return false;
    }
    FieldWalker(RefListEffectDefinition::getTypeDescriptor()).walk(&definition, reader);
    if (reader.hasFailed()) {
        reportError("Effect: a reference-list definition could not be read", false);
        return false;
    }
    return true;
}

} // namespace ql
