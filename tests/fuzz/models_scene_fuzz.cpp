// Reads the input as a scene file (the older chunked model file). Whatever the bytes, the reading must end
// without reading outside the input or allocating more than the input's chunks can hold; the meshes it
// keeps hold exactly the values their counts promise.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "core/Log.h"
#include "models/ModelResource.h"
#include "models/SceneFileReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    ql::setErrorBacktraces(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A heap copy, so that the sanitizer sees any read past the end.
    std::vector<uint8_t> bytes(data, data + size);
    ql::ModelResource model;
    ql::SceneFileReader reader("fuzz/scene.ql3d", bytes.empty() ? nullptr : bytes.data(), size);
    ql::readSceneFile(model, reader);
    for (const auto& mesh : model.meshes()) {
        for (const auto& stream : mesh->streams) {
            if (stream->shorts.size() != static_cast<size_t>(stream->vertexCount) * static_cast<size_t>(stream->componentCount)) {
                std::abort();
            }
        }
        if (mesh->weights.size() != mesh->jointWords.size() * 4) std::abort();
    }
    return 0;
}
