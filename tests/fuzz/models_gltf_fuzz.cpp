// Imports the input as a glTF document (text, or GLB by its magic) into a model resource. Whatever the
// bytes, the import ends without reading outside the input; a failed read fails the import.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "models/GltfModelImporter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    ql::ModelResource model;
    (void)ql::importGltfModel(bytes.empty() ? nullptr : bytes.data(), size, "fuzz/model.gltf", model);
    return 0;
}
