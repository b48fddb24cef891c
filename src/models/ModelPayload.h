#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/String.h"
#include "data/ResourceEntry.h"
#include "data/ResourceFactory.h"
#include "models/ModelResource.h"

// Model files as loaded resources: the registry's entry for ".qlm", ".gltf" and ".glb" paths imports the
// file (ModelImporter::importFile) into the ModelResource of its ModelPayload, on a loading thread.

namespace ql {

namespace ResourcePayloadKind {
constexpr int kModel = 7; // ModelPayload: the kind of its entry (ResourceLoaderKind::kModel)
} // namespace ResourcePayloadKind

class ModelPayload final : public ResourcePayload {
public:
    ModelPayload() = default;
    ~ModelPayload() override;
    int payloadKind() const override { return ResourcePayloadKind::kModel; }
    // The part names (the item table of a model file).
    std::vector<String> itemNames() const override;

    ModelResource model;
    std::shared_ptr<void> extra;
};

// Imports on the loading thread; on the thread that completes it, registers and loads every file the
// model depends on (finishLoad), so that a finished model entry never names a file the registry lacks.
class ModelResourceEntry final : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    int resourceKind() const override { return ResourceLoaderKind::kModel; }
    // The entry kind of model files (the payload's kind).
    int kind() const { return ResourcePayloadKind::kModel; }

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override;
    // A failed model entry holds an empty model.
    std::shared_ptr<ResourcePayload> makeEmptyPayload() const override { return std::make_shared<ModelPayload>(); }
    String finishLoad() override;
};

// The suffix of the scene files whose dependencies are followed when they are themselves a dependency.
inline constexpr const char kNestedModelSuffix[] = ".ql3d";

// Registers and loads now, in order, each dependency of the model that the registry does not hold and
// that some resource kind takes (the rest are left to the code that opens them by path). With
// `followNested`, a loaded dependency that is a scene file (kNestedModelSuffix) has its own dependencies
// appended to the walk: breadth first, each name once (addUniquePath), and a name already registered is
// neither loaded nor followed again.
// The count of files registered.
size_t loadModelDependencies(const ModelResource& model, bool followNested);

// The suffixes of model files.
extern const char* const kModelFileSuffixes[4];
// The one of them whose files a load asking for the requested kind 101 gets as a document entry (kind 8).
extern const char* const kModelDocumentSuffix;
// Registers the model file kind for every suffix (an earlier kind of a suffix is replaced), and the
// lookup that resolves linked model resources through the registry.
void installModelFileKinds();
// Registers the kind for binary model files (".qlm") only, leaving the glTF suffixes to their kind.
void installBinaryModelFileKind();

// Under the registry's lock, frees the per-part caches of every loaded model (ModelResource::purgePartCaches);
// the modes that showed 3-D models call it when they are left. The count of entries freed.
size_t purgeModelPartCaches();

// The model resource of a registered, loaded path (loads it now when it is not registered); null when it
// does not load (a failed entry's empty model is not handed out).
ModelResource* loadedModelResource(const String& path);

} // namespace ql
