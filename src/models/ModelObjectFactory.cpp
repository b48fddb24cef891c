/*
 * Importers get their materials, cameras and meshes here from whichever factory is installed, or
 * as plain base objects when there is none. The installed pointer sits in one atomic slot that the
 * install, take and get functions share. Each make function reads that slot once, asks the
 * factory, and builds the base object itself if the factory is absent or returns null.
 */
#include "models/ModelObjectFactory.h"

#include <atomic>

#include "json/gltf/GltfTexts.h"
#include "models/ModelResource.h"

namespace ql {

namespace {

// A function-local static, so the slot exists at its first use, even during another file's static
// initialisation. The atomic guards only the pointer: the factory must outlive every make call
// that has read it.
std::atomic<ModelObjectFactory*>& modelFactorySlot() {
    static std::atomic<ModelObjectFactory*> slot{nullptr};
    return slot;
}

} // namespace

uint32_t modelFeatureBit(const String& name) {
    // The feature names are the material descriptions' flag texts, tested in their order.
    for (const gltf_texts::MaterialFlagText& feature : gltf_texts::kMaterialFlagTexts) {
        if (name == feature.text) {
            return feature.bit;
        }
    }
    return 0;
}

std::unique_ptr<ModelMaterial> ModelObjectFactory::createMaterial(ModelResource*) {
    return std::make_unique<ModelMaterial>(nullptr);
}

std::unique_ptr<ModelCamera> ModelObjectFactory::createCamera(ModelResource*) { return std::make_unique<ModelCamera>(); }

std::unique_ptr<ModelMesh> ModelObjectFactory::createMesh(ModelResource*) { return std::make_unique<ModelMesh>(); }

// Goes through the virtual createMaterial, so a factory that overrides only that method also
// serves this call.
std::unique_ptr<ModelMaterial> ModelObjectFactory::createMaterialForShader(ModelResource* resource, const String&) {
    return createMaterial(resource);
}

uint32_t ModelObjectFactory::featureBit(const String& name) const { return modelFeatureBit(name); }

void installModelObjectFactory(ModelObjectFactory* factory) { modelFactorySlot().store(factory); }

// Reads and clears in one step, so two concurrent callers cannot both receive the factory.
ModelObjectFactory* takeModelObjectFactory() { return modelFactorySlot().exchange(nullptr); }

ModelObjectFactory* modelObjectFactory() { return modelFactorySlot().load(); }

std::unique_ptr<ModelMaterial> makeModelMaterial(ModelResource* resource) {
    if (ModelObjectFactory* factory = modelObjectFactory()) {
        if (auto material = factory->createMaterial(resource)) {
            return material;
        }
    }
    return std::make_unique<ModelMaterial>(resource);
}

std::unique_ptr<ModelCamera> makeModelCamera(ModelResource* resource) {
    if (ModelObjectFactory* factory = modelObjectFactory()) {
        if (auto camera = factory->createCamera(resource)) {
            return camera;
        }
    }
    return std::make_unique<ModelCamera>();
}

std::unique_ptr<ModelMesh> makeModelMesh(ModelResource* resource) {
    if (ModelObjectFactory* factory = modelObjectFactory()) {
        if (auto mesh = factory->createMesh(resource)) {
            return mesh;
        }
    }
    return std::make_unique<ModelMesh>();
}

} // namespace ql
