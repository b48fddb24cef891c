#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Array.h"
#include "core/String.h"
#include "models/ModelImporter.h"
#include "reflection/PropertyTable.h"
#include "reflection/RecordCodec.h"

// Materials described as records rather than as a model file's description documents: a described
// material record names the material, its shader, its blend value, its feature names and its parameters
// (each a property value under a property name of the material property table). A library of such
// records, read from a JSON file of the content, is a material source: the importers take a material of
// the file from it by name before they build one from the file's own description.

namespace ql {

class ModelMaterial;
class ModelResource;

// One described material. Records of classes derived from it are described materials too.
class DescribedMaterialRecord : public SerializableRecord {
public:
    // Stored as {"name", "shader", "blend", "features": [texts], "parameters": [{"property", "kind", "type",
    // and by type (PropertyValueAlternative: 0 texture reference, 1 number, 2 four numbers) "texture",
    // "number" or "vector"}]}.
    String name;
    String shaderName;
    int32_t blend = 0;
    Array<String> featureNames;
    std::vector<PropertyValue> parameters;

    void describe(FieldVisitor& visitor) override;
};

// The model material of a described record: made through the model-object factory when one is installed
// (else a plain material owned by the resource), named after the record, its shader the record's shader
// (and its kind path the shader's file), its render mode the record's blend value, its feature flags from
// the record's feature names (as for description documents), then every parameter applied through the
// property table's setter of its name, in order. A parameter whose name has no setter is passed over with a
// debug line. Null (with a debug line) when the object is no described material.
std::unique_ptr<ModelMaterial> importMaterialFromRecord(ModelResource* resource, const SerializableRecord& object);

// Described materials by name, a material source for the importers. The first record of a name wins.
class MaterialRecordLibrary : public MaterialSource {
public:
    // Reads the records of a JSON text {"materials": [record, ...]}; false with a problem for a text that
    // does not parse or holds no such array, or a record that does not read (the records before it stay).
    bool readJsonText(const String& text, std::string& problem);
    // The same for a content file (opened through the virtual file system, at most 1 MiB).
    bool readFile(const String& path, std::string& problem);
    void add(std::unique_ptr<DescribedMaterialRecord> record);

    const DescribedMaterialRecord* find(const String& name) const;
    int32_t count() const { return static_cast<int32_t>(records_.size()); }

    // The record's material for the resource; null when the library has no record of the name.
    std::unique_ptr<ModelMaterial> findMaterial(ModelResource& resource, const String& name) override;

private:
    std::vector<std::unique_ptr<DescribedMaterialRecord>> records_;
};

} // namespace ql
