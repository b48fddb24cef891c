#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"

// Makes the objects the importers put into a model resource (materials, cameras, meshes), so that the game
// can use its own material class. One factory is installed at a time; without one the importers make the
// base classes. The factory owns nothing it makes.

namespace ql {

class ModelMaterial;
class ModelMesh;
class ModelResource;
struct ModelCamera;

class ModelObjectFactory {
public:
    virtual ~ModelObjectFactory() = default;
    // A new material; its owner stays null (the resource is not used).
    virtual std::unique_ptr<ModelMaterial> createMaterial(ModelResource* resource);
    virtual std::unique_ptr<ModelCamera> createCamera(ModelResource* resource);
    virtual std::unique_ptr<ModelMesh> createMesh(ModelResource* resource);
    // createMaterial with the resource; the shader name is not used.
    virtual std::unique_ptr<ModelMaterial> createMaterialForShader(ModelResource* resource, const String& shaderName);
    // The feature bit of a feature name (ModelMaterialFeature); 0 for an unknown name.
    virtual uint32_t featureBit(const String& name) const;
};

// The bit of a feature name: the flag texts of material descriptions (json/gltf/GltfTexts.h); 0 for another.
uint32_t modelFeatureBit(const String& name);

// Installs the factory (not owned); takeModelObjectFactory gives the installed one back and clears the slot.
void installModelObjectFactory(ModelObjectFactory* factory);
ModelObjectFactory* takeModelObjectFactory();
ModelObjectFactory* modelObjectFactory();

// The importers' makers: through the installed factory, else the base classes (a base material is owned
// by the resource).
std::unique_ptr<ModelMaterial> makeModelMaterial(ModelResource* resource);
std::unique_ptr<ModelCamera> makeModelCamera(ModelResource* resource);
std::unique_ptr<ModelMesh> makeModelMesh(ModelResource* resource);

} // namespace ql
