#include "models/ModelPayload.h"

#include "data/ResourceRegistry.h"
#include "models/ModelImporter.h"

namespace ql {

namespace {

std::shared_ptr<ResourceEntry> makeModelResourceEntry(const ResourcePathRecord& record) {
    return std::make_shared<ModelResourceEntry>(record.path, record.flags);
}

ModelResource* lookUpLinkedModel(const String& path) { return loadedModelResource(path); }

} // namespace

const char* const kModelFileSuffixes[4] = {".qlm", ".gltf", ".glb", ".ql3d"};

ModelPayload::~ModelPayload() {
    extra.reset();
}

std::vector<String> ModelPayload::itemNames() const {
    std::vector<String> names;
    names.reserve(model.parts().size());
    for (const auto& part : model.parts()) {
        names.push_back(part->name);
    }
    return names;
}

std::shared_ptr<ResourcePayload> ModelResourceEntry::loadPayload(String& failure) {
    auto payload = std::make_shared<ModelPayload>();
    const ImportResult result = ModelImporter::importFile(String(path().c_str()), payload->model);
    if (!result.ok) {
        failure = result.message;
        return nullptr;
    }
    return payload;
}

void installModelFileKinds() {
    ResourceFactory& factory = ResourceFactory::instance();
    for (const char* suffix : kModelFileSuffixes) {
        factory.unregisterKind(suffix);
        factory.registerKind(suffix, &makeModelResourceEntry);
    }
    setModelResourceLookup(&lookUpLinkedModel);
}

void installBinaryModelFileKind() {
    ResourceFactory& factory = ResourceFactory::instance();
    factory.unregisterKind(kModelFileSuffixes[0]);
    factory.registerKind(kModelFileSuffixes[0], &makeModelResourceEntry);
    setModelResourceLookup(&lookUpLinkedModel);
}

size_t purgeModelPartCaches() {
    ResourceRegistry& registry = ResourceRegistry::instance();
    auto held = registry.lock();
    size_t freed = 0;
    for (const auto& payload : registry.getLoadedPayloads(ResourcePayloadKind::kModel)) {
        freed += static_cast<const ModelPayload&>(*payload).model.purgePartCaches();
    }
    return freed;
}

ModelResource* loadedModelResource(const String& path) {
    const std::string text(path.view());
    ResourceRegistry& registry = ResourceRegistry::instance();
    if (text.empty() || (!registry.hasFile(text) && !loadResourceFileNow(text))) {
        return nullptr;
    }
    const std::shared_ptr<ResourcePayload> payload = registry.getPayload(text);
    if (payload == nullptr || payload->payloadKind() != ResourcePayloadKind::kModel) {
        return nullptr;
    }
    // The registry keeps the payload for as long as the path stays registered.
    return &static_cast<ModelPayload&>(*payload).model;
}

} // namespace ql
