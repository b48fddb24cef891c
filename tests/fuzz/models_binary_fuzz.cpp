// Imports the input as a model file (a binary model file, or any other bytes through the glTF importer).
// Whatever the bytes, the import must end without reading outside the input or allocating without bound;
// a model that imports must hold only meshes whose indices name their vertices and whose skin joints name
// their bones.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "models/ModelImporter.h"

namespace {

void checkModel(const ql::ModelResource& model) {
    for (const auto& mesh : model.meshes()) {
        const ql::VertexStream* positions = mesh->findStream("POSITION");
        const uint32_t vertices = positions != nullptr ? static_cast<uint32_t>(positions->vertexCount) : 0;
        for (const auto& group : mesh->indexGroups) {
            for (size_t i = 0; i < static_cast<size_t>(group->triangleCount) * 3; ++i) {
                if (group->indexAt(i) >= vertices) std::abort();
            }
        }
        for (const uint32_t word : mesh->jointWords) {
            for (int k = 0; k < 4; ++k) {
                if (((word >> (24 - 8 * k)) & 0xFF) >= mesh->bones.size()) std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A heap copy (4-byte aligned, as every loaded file is), so that the sanitizer sees any read past the end.
    std::vector<uint8_t> bytes(data, data + size);
    ql::ModelResource model;
    const ql::ImportResult result =
        ql::ModelImporter::importBytes(bytes.empty() ? nullptr : bytes.data(), size, "fuzz/model.qlm", model);
    if (result.ok) {
        checkModel(model);
    }
    return 0;
}
