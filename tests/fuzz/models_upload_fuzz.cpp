// Builds the input as a run-time model whose mesh nodes are uploaded as device meshes on the null device.
// Whatever the bytes, the build must end without reading outside the input; every uploaded primitive holds
// whole triangles over vertices it has, and every skinning input holds its vertices' bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "models/RuntimeMeshUpload.h"
#include "models/RuntimeModel.h"
#include "render/Mesh.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    ql::setCurrentDevice(ql::createNullContext());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A heap copy (4-byte aligned, as every loaded file is), so that the sanitizer sees any read past the end.
    std::vector<uint8_t> bytes(data, data + size);
    std::string problem;
    const auto model = ql::buildRuntimeModel(bytes.empty() ? nullptr : bytes.data(), size, "fuzz/model.qlm", problem,
                                             ql::uploadRuntimeMesh);
    if (!model) return 0;
    for (const auto& entry : model->meshes) {
        for (const ql::MeshPrimitiveRecord& record : *entry->instance->geometry) {
            const auto mesh = std::static_pointer_cast<ql::Mesh>(record.deviceMesh);
            if (!mesh || mesh->vertexCount() == 0 || mesh->indexCount() % 3 != 0) std::abort();
        }
    }
    for (const auto& node : model->nodes) {
        for (const auto& attachment : node->attachments) {
            const auto* stream = dynamic_cast<const ql::SkinningStreamComponent*>(attachment.get());
            if (stream != nullptr && !stream->output &&
                (!stream->bytes || stream->bytes->size() != stream->layout.stride * stream->vertexCount))
                std::abort();
        }
    }
    return 0;
}
