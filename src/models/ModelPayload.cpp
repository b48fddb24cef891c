#include "models/ModelPayload.h"

#include <algorithm>
#include <set>

#include "core/Log.h"
#include "data/ResourceRegistry.h"
#include "models/ModelFileOpener.h"
#include "models/ModelImporter.h"
#include "models/ModelLinks.h"

namespace ql {

namespace {

std::shared_ptr<ResourceEntry> makeModelResourceEntry(const ResourcePathRecord& record) {
    return std::make_shared<ModelResourceEntry>(record.path, record.flags);
}

ModelResource* lookUpLinkedModel(const String& path) { return loadedModelResource(path); }

bool modelPayloadIsSceneFile(const std::string& name) {
    const std::string_view nested = kNestedModelSuffix;
    return name.size() >= nested.size() && name.compare(name.size() - nested.size(), nested.size(), nested) == 0;
}

// Set while a walk that follows scene files runs on this thread: the scene files it loads leave their own
// dependencies to that walk, which keeps the order breadth first.
thread_local bool tModelDependencyWalk = false;

constexpr const char kModelOpenFailedFormat[] = "The model file of '%s' could not be opened";
constexpr const char kModelImportFailedFormat[] = "The model file of '%s' could not be imported";

} // namespace

const char* const kModelFileSuffixes[4] = {".qlm", ".gltf", ".glb", ".ql3d"};
const char* const kModelDocumentSuffix = kModelFileSuffixes[1];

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
    // A path naming a part of a file ("file#part") opens the file part.
    std::string file = path();
    file.resize(std::min(file.size(), file.find(kSubResourceMark)));
    // A binary model's external buffers come from its folder under the auxiliary root.
    const ModelAuxiliaryFiles auxiliary(modelAuxiliaryRoot(kModelAuxiliaryRoot, file));
    if (modelPayloadIsSceneFile(file)) {
        // A scene file reports its own failures, naming the entry, and completes with an empty model.
        if (!OpenedModelFile().open(String(file.c_str()), 0)) { // opened only, nothing read
            reportError(String::format(kModelOpenFailedFormat, path().c_str()));
            return std::make_shared<ModelPayload>();
        }
        const ImportResult imported = ModelImporter::importFile(String(file.c_str()), payload->model, nullptr, &auxiliary);
        if (!imported.ok) {
            reportError(String::format(kModelImportFailedFormat, path().c_str()));
            return std::make_shared<ModelPayload>();
        }
        return payload;
    }
    const ImportResult result = ModelImporter::importFile(String(file.c_str()), payload->model, nullptr, &auxiliary);
    if (!result.ok) {
        failure = result.message;
        return nullptr;
    }
    return payload;
}

String ModelResourceEntry::finishLoad() {
    const auto payload = std::dynamic_pointer_cast<ModelPayload>(this->payload());
    const bool sceneFile = modelPayloadIsSceneFile(path());
    if (payload != nullptr && !(sceneFile && tModelDependencyWalk)) {
        loadModelDependencies(payload->model, sceneFile);
    }
    return String();
}

size_t loadModelDependencies(const ModelResource& model, bool followNested) {
    ResourceRegistry& registry = ResourceRegistry::instance();
    // The walk's list keeps the first spelling of each name (a marked and a plain spelling count as one).
    std::set<std::string> seen;
    std::vector<String> names;
    for (const String& name : model.dependencies()) {
        addUniquePath(&name, seen, names);
    }
    size_t registered = 0;
    const bool outerWalk = tModelDependencyWalk;
    tModelDependencyWalk = followNested;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string name(names[i].view());
        if (!name.empty() && name.front() == kDependencyPathMarker) name.erase(0, 1);
        if (name.empty() || registry.isRegistered(name)) {
            continue;
        }
        if (!registry.registerAndLoadNow(ResourcePathRecord(name))) {
            continue;
        }
        ++registered;
        if (!followNested || !modelPayloadIsSceneFile(name)) {
            continue;
        }
        const std::shared_ptr<ResourcePayload> loaded = registry.getPayload(name);
        if (loaded != nullptr && loaded->payloadKind() == ResourcePayloadKind::kModel) {
            for (const String& more : static_cast<const ModelPayload&>(*loaded).model.dependencies()) {
                addUniquePath(&more, seen, names);
            }
        }
    }
    tModelDependencyWalk = outerWalk;
    return registered;
}

void installModelFileKinds() {
    ResourceFactory& factory = ResourceFactory::instance();
    for (const char* suffix : kModelFileSuffixes) {
        factory.unregisterKind(suffix); // every rule of the suffix, the document rule included
        factory.registerKind(suffix, &makeModelResourceEntry);
    }
    // A glTF file asked for as its document (the requested kind 101) is read as its bytes, not as a model.
    ResourceKindRule document;
    document.creator = [](const ResourcePathRecord& record) -> std::shared_ptr<ResourceEntry> {
        return std::make_shared<DocumentResourceEntry>(record.path, record.flags);
    };
    document.requestedKind = ResourceFactory::kDocumentRequestKind;
    factory.registerKind(kModelDocumentSuffix, document);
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
    const std::shared_ptr<ResourceEntry> entry = registry.find(text);
    if (entry == nullptr || entry->hasFailed()) {
        return nullptr;
    }
    // The registry keeps the payload for as long as the path stays registered.
    return &static_cast<ModelPayload&>(*payload).model;
}

} // namespace ql
