#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/String.h"
#include "json/gltf/GltfDocument.h"
#include "models/ModelFile.h"

// The material description documents of binary model files: a material table's extensions bytes hold a
// FlexBuffers document (the same map a glTF material keeps under extensions, json/gltf/GltfMaterialBuilder.h)
// that names the shader, the features, the blend mode and the shader parameters, textures by index. Both
// the importer and the run-time model builder make their materials from it here, through the installed
// model-object factory.

namespace ql {

class ModelMaterial;
class ModelResource;
class ql3dContext;

// The id of a description feature name: the define number of its feature bit (301 "skinned", 302
// "culling", ...); 0 for an unknown name and for "envMapped", whose defines carry no number.
int modelFeatureId(const String& name);

// The texture and image records of a binary file, against which texture indices are resolved.
void modelFileTextureRecords(const modelfile::Gltf& root, GltfDocument& document);

// The material of a description document: read once (verified FlexBuffers, nesting limited), then built by
// the glTF material builder; its shader name is the description's shader and its shader keys are made
// (for `device`'s features when one is given).
// Null with a problem text for damaged bytes or a document that is no map; null with an empty problem for
// a missing or empty description, a description without parameters (the importer's default material
// stands in) or members of the wrong kinds (reported by the builder). Resolved texture paths are added to
// texturePaths. With unknownFeatures, the description's feature names that no feature bit is known for
// are listed there (in their order), whether or not a material is made.
std::unique_ptr<ModelMaterial> buildDescribedMaterial(ModelResource* resource, const uint8_t* description, size_t size,
                                                      const std::string& materialName, const GltfDocument& textures,
                                                      const std::string& directory, const std::string& modelName,
                                                      std::set<std::string>& texturePaths, std::string& problem,
                                                      const ql3dContext* device = nullptr,
                                                      std::vector<std::string>* unknownFeatures = nullptr);

// The run-time model builder's material for material table `index` of the file (no owning resource).
// Null with a problem for an index outside the tables, a table without description, or what
// buildDescribedMaterial refuses. A feature name of the description that no feature bit is known for is
// written to the debug log naming the model and the material.
std::shared_ptr<ModelMaterial> buildRuntimeMaterial(const modelfile::Gltf& root, int32_t index,
                                                    const std::string& directory, const std::string& modelName,
                                                    std::string& problem, const ql3dContext* device = nullptr);

} // namespace ql
