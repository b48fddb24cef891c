/*
 * Imports the model files under a folder and reports on them, and lists the mesh-bearing parts of
 * a single file for a caller. The scan has the resource factory make an entry for each path,
 * completes the entry and reads the model out of its payload. The single-file reader chooses by
 * suffix: a binary file is summed up from its loaded model, any other goes to the glTF summary
 * reader.
 */
#include "main/ModelScan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "datatools/DataCheckerRules.h"
#include "data/ResourceRegistry.h"
#include "datatools/ModelSummaryReader.h"
#include "models/ModelPayload.h"

namespace ql {

int scanModels(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(folder) / "models";
    std::error_code error;
    // A missing models folder is not a failure: this overload reports through the error code
    // instead of throwing, and the result is 0, as when each file imports.
    if (!fs::is_directory(dir, error)) {
        return 0;
    }
    // The kinds go in before createEntry is asked for model paths; a null entry is reported below
    // as "no entry kind".
    installModelFileKinds();
    std::vector<std::string> files;
    for (const auto& item : fs::directory_iterator(dir, error)) {
        const std::string ext = item.path().extension().string();
        for (const char* suffix : kModelFileSuffixes) {
            if (ext == suffix) files.push_back(item.path().string());
        }
    }
    // Directory order is unspecified, so sorting keeps the printed lines in the same order from
    // run to run.
    std::sort(files.begin(), files.end());
    int failures = 0;
    for (const std::string& file : files) {
        const std::shared_ptr<ResourceEntry> entry = ResourceFactory::instance().createEntry(ResourcePathRecord(file));
        const String failure = entry != nullptr ? entry->complete() : String("no entry kind");
        const auto payload = entry != nullptr ? std::dynamic_pointer_cast<ModelPayload>(entry->payload()) : nullptr;
        // A null payload stands for no entry, no payload or a payload of another type. Testing it
        // first keeps hasFailed() from being called on a null entry.
        if (payload == nullptr || entry->hasFailed()) {
            std::printf("assets: model %s: not imported: %s\n", fs::path(file).filename().c_str(), failure.c_str());
            ++failures;
            continue;
        }
        const ModelResource& model = payload->model;
        size_t triangles = 0, bones = 0;
        for (const auto& mesh : model.meshes()) {
            for (const auto& group : mesh->indexGroups) triangles += static_cast<size_t>(group->triangleCount);
            bones += mesh->bones.size();
        }
        size_t registered = 0; // the files the entry's completion loaded into the registry
        for (const String& dependency : model.dependencies()) {
            registered += ResourceRegistry::instance().isRegistered(dependency) ? 1 : 0;
        }
        std::printf("assets: model %s: %zu parts, %zu meshes (%zu triangles, %zu bones), %zu materials, %zu cameras, "
                    "%d fps, frames %.0f-%.0f, %zu dependencies (%zu registered)\n",
                    fs::path(file).filename().c_str(), model.parts().size(), model.meshes().size(), triangles, bones,
                    model.materials().size(), model.cameras().size(), model.animationRange().framesPerSecond,
                    model.animationRange().startFrame, model.animationRange().endFrame, model.dependencies().size(),
                    registered);
    }
    return failures;
}

bool readModelFileSummary(const String& path, std::vector<ModelEntrySummary>& entries) {
    entries.clear();
    const std::string_view text = path.view();
    const std::string_view binarySuffix = kModelFileSuffixes[0];
    // The length test comes first because the subtraction would wrap around for a path shorter
    // than the suffix.
    if (text.size() < binarySuffix.size() || text.substr(text.size() - binarySuffix.size()) != binarySuffix) {
        return readModelSummary(path, entries); // glTF files: their mesh names, as the glTF reader gives them
    }
    const ModelResource* model = loadedModelResource(path);
    if (model == nullptr) {
        return false;
    }
    for (const auto& part : model->parts()) {
        ModelEntrySummary entry;
        entry.name = part->name;
        bool hasMesh = false;
        for (const auto& component : part->components) {
            if (component->kind != PartComponent::kMesh && component->kind != PartComponent::kSkinnedMesh) continue;
            hasMesh = true;
            const ModelMesh* mesh = static_cast<const MeshComponent&>(*component).mesh;
            // Counts a mesh once it has an index group: of three mesh components, one with a null
            // mesh and one without groups, only the third adds 1. A part that gains nothing here
            // is still listed.
            entry.partsInUse += mesh != nullptr && !mesh->indexGroups.empty() ? 1 : 0;
        }
        if (hasMesh) entries.push_back(std::move(entry));
    }
    return true;
}

} // namespace ql
