/*
 * Turns the material tables of a binary model file into ModelMaterial objects. The run-time path
 * checks the table index, copies the file's image and texture records into a document, and passes
 * the table's extension bytes to the shared builder, which parses them into a glTF material
 * record, builds the material and then makes its shader keys. Failure is a null result with a
 * problem text; an empty text passed from the shared builder to the run-time one means the bytes
 * were read but gave no material. No state is kept between calls.
 */
#include "models/ModelMaterialDescription.h"

#include "core/Log.h"
#include "json/gltf/GltfJson.h"
#include "json/gltf/GltfMaterialBuilder.h"
#include "json/gltf/GltfTexts.h"
#include "models/ModelImporter.h"
#include "models/ModelMaterial.h"
#include "models/ModelObjectFactory.h"

namespace ql {

int modelFeatureId(const String& name) {
    const uint32_t bit = modelFeatureBit(name);
    return bit != 0 ? modelFeatureDefineNumber(bit) : 0;
}

// Texture and image references are positions in these lists, so a null record still adds an entry.
// With images A, null, C, the null becomes an image with an empty uri and C keeps index 2. Entries
// are appended and the document is not cleared first.
void modelFileTextureRecords(const modelfile::Gltf& root, GltfDocument& document) {
    if (root.images() != nullptr) {
        for (const modelfile::Image* record : *root.images()) {
            GltfImage image;
            if (record != nullptr && record->uri() != nullptr) {
                image.uri.assign(record->uri()->c_str(), record->uri()->size());
            }
            document.images.push_back(std::move(image));
        }
    }
    if (root.textures() != nullptr) {
        for (const modelfile::Texture* record : *root.textures()) {
            GltfTexture texture;
            // A null record gets source -1, which is the position of no image.
            texture.source = record != nullptr ? record->source() : -1;
            document.textures.push_back(std::move(texture));
        }
    }
}

std::unique_ptr<ModelMaterial> buildDescribedMaterial(ModelResource* resource, const uint8_t* description, size_t size,
                                                      const std::string& materialName, const GltfDocument& textures,
                                                      const std::string& directory, const std::string& modelName,
                                                      std::set<std::string>& texturePaths, std::string& problem,
                                                      const ql3dContext* device,
                                                      std::vector<std::string>* unknownFeatures) {
    GltfMaterial record;
    record.name = materialName;
    if (!gltfMaterialFromDescription(description, size, record, problem)) {
        return nullptr;
    }
    // Collected before the material is built, so the names reach the caller even when the build
    // gives null. A description that fails to parse has returned by now and leaves the caller's
    // list untouched.
    if (unknownFeatures != nullptr) {
        unknownFeatures->clear();
        const GltfJson* kept = gltfJsonOf(record.extensionsAndExtras);
        const GltfJson* list = kept;
        for (const char* key : {gltf_texts::kMaterialContainer, gltf_texts::kMaterialDescriptionKey,
                                gltf_texts::kMaterialFlagsKey}) {
            // Each level must be an object holding the key before it is indexed, because a lookup
            // through a const object cannot add a missing one.
            if (list == nullptr || !list->is_object() || !list->contains(key)) {
                list = nullptr;
                break;
            }
            list = &(*list)[key];
        }
        if (list != nullptr && list->is_array()) {
            for (const GltfJson& element : *list) {
                // Tests the feature bit rather than modelFeatureId, which is also 0 for the known
                // name "envMapped".
                if (element.is_string() &&
                    modelFeatureBit(String(element.get_ref<const std::string&>().c_str())) == 0) {
                    unknownFeatures->push_back(element.get<std::string>());
                }
            }
        }
    }
    std::unique_ptr<ModelMaterial> material =
        asModelMaterial(buildModelMaterial(resource, textures, record, directory, texturePaths, modelName), resource,
                        materialName);
    if (material == nullptr) {
        problem.clear(); // read, but it describes no material (the builder reported a member of the wrong kind)
        return nullptr;
    }
    material->buildShaderKeys(device);
    return material;
}

std::shared_ptr<ModelMaterial> buildRuntimeMaterial(const modelfile::Gltf& root, int32_t index,
                                                    const std::string& directory, const std::string& modelName,
                                                    std::string& problem, const ql3dContext* device) {
    // Valid indices run from 0 to size minus 1: with 3 tables, 2 is accepted and 3 refused. The
    // null test must precede the call to size().
    if (index < 0 || root.materials() == nullptr || static_cast<uint32_t>(index) >= root.materials()->size()) {
        problem = "material " + std::to_string(index) + " does not exist";
        return nullptr;
    }
    const modelfile::Material* table = root.materials()->Get(static_cast<uint32_t>(index));
    const std::string name = table != nullptr && table->name() != nullptr ? table->name()->str() : std::string();
    if (table == nullptr || table->extensions() == nullptr) {
        problem = "material '" + name + "' has no description";
        return nullptr;
    }
    GltfDocument textures;
    modelFileTextureRecords(root, textures);
    std::set<std::string> texturePaths;
    std::vector<std::string> unknownFeatures;
    std::unique_ptr<ModelMaterial> material =
        buildDescribedMaterial(nullptr, table->extensions()->data(), table->extensions()->size(), name, textures,
                               directory, modelName, texturePaths, problem, device, &unknownFeatures);
    // A feature name the feature table does not know switches nothing on; the material is still built.
    for (const std::string& feature : unknownFeatures) {
        // Logged ahead of the null check below, so a failed material's unknown names are reported
        // too.
        debugLog(("model '" + modelName + "', material '" + name + "': unknown feature '" + feature + "'").c_str());
    }
    if (material == nullptr) {
        // An empty problem here means the description was read without yielding a material, so a
        // general reason takes its place.
        problem = "material '" + name + "': " +
                  (problem.empty() ? std::string("the description has no parameters or a member of the wrong kind") : problem);
        return nullptr;
    }
    return std::shared_ptr<ModelMaterial>(std::move(material));
}

} // namespace ql
