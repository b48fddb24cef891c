/*
 * Turns stored material descriptions into model materials. DescribedMaterialRecord::describe is a
 * two-way walk in which a FieldVisitor fills or stores a record. MaterialRecordLibrary parses a
 * JSON text, given directly or read from a file, into such records and keeps the first of each
 * name. When findMaterial is asked for a name, the record found goes through
 * importMaterialFromRecord, which builds a material and leaves the record unchanged for the next
 * request.
 */
#include "models/MaterialRecords.h"

#include <limits>
#include <string_view>

#include "core/Log.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "json/gltf/GltfMaterialBuilder.h"
#include "json/gltf/GltfTexts.h"
#include "models/ModelFileOpener.h"
#include "models/ModelMaterial.h"
#include "models/ModelObjectFactory.h"
#include "models/ModelResource.h"
#include "reflection/FieldVisitor.h"

namespace ql {

namespace {

// Most feature names and parameters a record may hold; a longer list is read as empty.
constexpr int32_t kMaxRecordFeatures = 64;
constexpr int32_t kMaxRecordParameters = 256;
// Largest library file read.
constexpr uint64_t kMaxLibraryFileBytes = 1u << 20;

constexpr const char* kLibraryKey = "materials";

// The stored "type" is the index of the alternative the value holds, so storing a value lands on
// its own branch. When reading, the value is first switched to the stored alternative, because
// std::get throws if another one is held; a value already of that type is kept as the starting
// point.
void describeParameter(FieldVisitor& visitor, PropertyValue& parameter) {
    parameter.name = visitor.visitString(parameter.name, "property", String());
    parameter.kind = visitor.visitInt(parameter.kind, "kind", 1);
    const int32_t stored = visitor.visitInt(static_cast<int32_t>(parameter.value.index()), "type", kPropertyScalar);
    switch (stored) {
    case kPropertyTexture: {
        if (parameter.value.index() != kPropertyTexture) parameter.value = AssetIdRef();
        visitor.visitAssetIdRef(std::get<kPropertyTexture>(parameter.value), "texture");
        break;
    }
    case kPropertyVector: {
        if (parameter.value.index() != kPropertyVector) parameter.value = std::array<float, 4>{};
        std::array<float, 4>& values = std::get<kPropertyVector>(parameter.value);
        Array<float> list;
        list.resize(4);
        for (int i = 0; i < 4; ++i) list[i] = values[static_cast<size_t>(i)];
        // The list may come back with another length: [1, 2] ends as {1, 2, 0, 0}, and a fifth
        // number is ignored.
        visitor.visitFloatArray(list, "vector");
        // Elements past the stored ones count as 0.
        for (int i = 0; i < 4; ++i) values[static_cast<size_t>(i)] = i < list.count() ? list[i] : 0.0f;
        break;
    }
    // Any other type number is read as a single number, so an unknown type does not stop the walk.
    default: {
        if (parameter.value.index() != kPropertyScalar) parameter.value = 0.0f;
        float& value = std::get<kPropertyScalar>(parameter.value);
        value = visitor.visitFloat(value, "number", 0.0f);
        break;
    }
    }
}

} // namespace

void DescribedMaterialRecord::describe(FieldVisitor& visitor) {
    name = visitor.visitString(name, "name", String());
    shaderName = visitor.visitString(shaderName, "shader", String());
    blend = visitor.visitInt(blend, "blend", 0);

    // beginArray takes the count held and returns the count to walk. Below 1, the list is emptied
    // and endArray is not called.
    int32_t n = visitor.beginArray(featureNames.count(), "features");
    if (n < 1) {
        featureNames.clear();
    } else {
        // 65 names give an empty list, not the first 64. The loop then does nothing, but endArray
        // still closes the opened array.
        featureNames.resize(n <= kMaxRecordFeatures ? n : 0);
        for (int32_t i = 0; i < featureNames.count() && !visitor.hasFailed(); ++i) {
            featureNames[i] = visitor.visitStringElement(featureNames[i]);
        }
        visitor.endArray();
    }

    n = visitor.beginArray(static_cast<int32_t>(parameters.size()), "parameters");
    if (n < 1) {
        parameters.clear();
        return;
    }
    parameters.resize(n <= kMaxRecordParameters ? static_cast<size_t>(n) : 0);
    for (PropertyValue& parameter : parameters) {
        if (visitor.hasFailed()) break;
        // An element that does not open as an object is passed over without endObject; its
        // parameter keeps its place in the list.
        if (visitor.beginElementObject()) {
            describeParameter(visitor, parameter);
            visitor.endObject();
        }
    }
    visitor.endArray();
}

std::unique_ptr<ModelMaterial> importMaterialFromRecord(ModelResource* resource, const SerializableRecord& object) {
    // The cast accepts derived records as well, and any other kind of record ends in null.
    const auto* record = dynamic_cast<const DescribedMaterialRecord*>(&object);
    if (record == nullptr) {
        debugLog("material record: the object is no described material");
        return nullptr;
    }
    std::unique_ptr<ModelMaterial> material = makeModelMaterial(resource);
    material->name = record->name;
    material->shaderName = record->shaderName;
    material->kindPath = String::format("%s%s%s", gltf_texts::kMaterialKindPathPrefix, record->shaderName.c_str(),
                                        gltf_texts::kMaterialKindPathSuffix);
    material->setRenderMode(record->blend);

    // The feature flags as for a description document: a factory's own bits (an unknown name adds nothing),
    // else the built-in names (an unknown one reported with the resource).
    uint32_t flags = gltf_texts::kDefaultMaterialFlags;
    if (MaterialFactory* factory = getMaterialFactory()) {
        // The factory's bits are added to the default flags, whereas the other branch replaces
        // them with what featureFlagsFromNames returns.
        for (const String& feature : record->featureNames) flags |= factory->flagBits(feature);
    } else {
        std::vector<std::string> names;
        for (const String& feature : record->featureNames) names.emplace_back(feature.c_str());
        flags = featureFlagsFromNames(names, resource != nullptr ? std::string(resource->name().c_str()) : std::string());
    }
    material->setFlags(flags);

    const PropertyTable& table = getPropertyTable();
    // Parameters come last, so each setter works on a material that already has its name, shader,
    // render mode and flags. Of two parameters with one name both are applied, the later one
    // second.
    for (const PropertyValue& parameter : record->parameters) {
        const auto entry = table.find(parameter.name);
        // The table may list a property without a setter, and a null one must not be called.
        if (entry == table.end() || entry->second.setter == nullptr) {
            debugLog(String::format("material record '%s': no property '%s'", record->name.c_str(), parameter.name.c_str()));
            continue;
        }
        entry->second.setter(*material, parameter);
    }
    return material;
}

bool MaterialRecordLibrary::readJsonText(const String& text, std::string& problem) {
    // root owns the parsed tree; object, list and records point into it and are valid only until
    // the function returns. A text that does not parse and a root that is no object, such as a
    // bare array, end in the same message.
    std::unique_ptr<JsonNode> root(parseJson(text));
    const JsonObject* object = root != nullptr && root->isObject() ? root->asObject() : nullptr;
    JsonNode* list = object != nullptr ? object->find(JsonKey(std::string_view(kLibraryKey))) : nullptr;
    if (list == nullptr || !list->isArray()) {
        problem = "the material library is no JSON object with a \"materials\" array";
        return false;
    }
    JsonArray* records = list->asArray();
    // Each record is added as soon as it reads. If the third fails, the message names record 2,
    // and records 0 and 1 are already in the library.
    for (int i = 0; i < records->size(); ++i) {
        JsonNode* element = records->get(i);
        auto record = std::make_unique<DescribedMaterialRecord>();
        if (element == nullptr || !element->isObject() || !record->readJson(*element)) {
            problem = "material record " + std::to_string(i) + " does not read";
            return false;
        }
        // A repeated name is dropped by add without a message, and the read still succeeds.
        add(std::move(record));
    }
    return true;
}

bool MaterialRecordLibrary::readFile(const String& path, std::string& problem) {
    OpenedModelFile file;
    if (!file.open(path, kMaxLibraryFileBytes) || file.reader == nullptr) {
        problem = std::string("the material library '") + path.c_str() + "' does not open or is larger than 1 MiB";
        return false;
    }
    // The limit of 1,048,576 bytes keeps the size well within int, so the cast loses nothing.
    const String text = String::fromBytes(reinterpret_cast<const char*>(file.reader->data()),
                                          static_cast<int>(file.reader->size()), -1);
    return readJsonText(text, problem);
}

// A record whose name is taken is destroyed on return, so reading a changed file into the same
// library does not replace older entries.
void MaterialRecordLibrary::add(std::unique_ptr<DescribedMaterialRecord> record) {
    if (record != nullptr && find(record->name) == nullptr) {
        records_.push_back(std::move(record));
    }
}

// Records are held through unique_ptr, so the returned pointer stays valid when later additions
// make the vector grow.
const DescribedMaterialRecord* MaterialRecordLibrary::find(const String& name) const {
    for (const auto& record : records_) {
        if (record->name == name) return record.get();
    }
    return nullptr;
}

// Nothing is cached: each call builds another material from the same record.
std::unique_ptr<ModelMaterial> MaterialRecordLibrary::findMaterial(ModelResource& resource, const String& name) {
    const DescribedMaterialRecord* record = find(name);
    return record != nullptr ? importMaterialFromRecord(&resource, *record) : nullptr;
}

} // namespace ql
