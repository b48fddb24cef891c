/*
 * Summarizes a glTF model as one entry per mesh, with the mesh's name and its number of primitives
 * if a node uses it. installModelSummaryReader registers the model suffixes as plain byte
 * resources and sets the reader; the reader depends on that registration, because it accepts only
 * a payload that holds raw bytes.
 */
#include "datatools/ModelSummaryReader.h"

#include <cstring>
#include <memory>
#include <string>

#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "json/gltf/GltfDocument.h"
#include "json/gltf/GltfLoader.h"

namespace ql {

namespace {

constexpr const char* kModelSuffixes[] = {".glb", ".gltf"};
constexpr char kGlbMagic[4] = {'g', 'l', 'T', 'F'};

std::shared_ptr<ResourceEntry> makeModelEntry(const ResourcePathRecord& record) {
    return std::make_shared<BytesResourceEntry>(record.path, record.flags);
}

} // namespace

bool readModelSummary(const String& text, std::vector<ModelEntrySummary>& entries) {
    // Cleared first, so each failure returns false with an empty list; a model without meshes
    // returns true with an empty list.
    entries.clear();
    const std::string path(text.view());
    // A load is tried only when the file is not registered yet.
    if (path.empty() || (!ResourceRegistry::instance().hasFile(path) && !loadResourceFileNow(path))) {
        return false;
    }
    const std::shared_ptr<ResourcePayload> payload = ResourceRegistry::instance().getPayload(path);
    // Gives null both for a missing payload and for one of another kind. The shared pointer above
    // keeps the bytes alive while they are parsed.
    const auto* held = dynamic_cast<const BytesPayload*>(payload.get());
    if (held == nullptr) {
        return false;
    }
    const MappedBuffer& bytes = held->bytes();
    const uint8_t* data = bytes.data();
    const size_t size = bytes.length();

    GltfLoadContext context;
    const size_t slash = path.rfind('/');
    // models/a.glb gives models; a path without a slash gives an empty directory.
    context.baseDirectory = slash == std::string::npos ? std::string() : path.substr(0, slash);
    context.sourceName = path;
    GltfDocument document;
    // The first four bytes choose the parser, not the suffix, and the size is tested first so that
    // a shorter file is never read past its end.
    const bool binary = size >= sizeof(kGlbMagic) && std::memcmp(data, kGlbMagic, sizeof(kGlbMagic)) == 0;
    const bool parsed = binary ? parseGltfBinary(data, size, context, document) : parseGltfText(data, size, context, document);
    if (!parsed) {
        return false;
    }
    // The loader checked every index: node.mesh is -1 or a mesh of the document.
    std::vector<bool> placed(document.meshes.size(), false);
    for (const GltfNode& node : document.nodes) {
        // The sign is tested before the cast, which would turn -1 into a huge index.
        if (node.mesh >= 0 && static_cast<size_t>(node.mesh) < placed.size()) {
            placed[static_cast<size_t>(node.mesh)] = true;
        }
    }
    entries.reserve(document.meshes.size());
    for (size_t m = 0; m < document.meshes.size(); ++m) {
        const GltfMesh& mesh = document.meshes[m];
        ModelEntrySummary entry;
        entry.name = String::fromBytes(mesh.name.data(), static_cast<int>(mesh.name.size()), -1);
        // A mesh of 3 primitives counts 3 however many nodes use it, and 0 if none does; it keeps
        // its entry either way, so entries follow the mesh order.
        entry.partsInUse = placed[m] ? static_cast<int>(mesh.primitives.size()) : 0;
        entries.push_back(std::move(entry));
    }
    return true;
}

void installModelSummaryReader() {
    ResourceFactory& factory = ResourceFactory::instance();
    for (const char* suffix : kModelSuffixes) {
        // Any earlier kind for the suffix is removed before the byte entry is registered.
        factory.unregisterKind(suffix);
        factory.registerKind(suffix, &makeModelEntry);
    }
    setModelSummaryReader(&readModelSummary);
}

} // namespace ql
