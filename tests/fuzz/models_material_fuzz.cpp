// Reads the input as a material description (a FlexBuffers map, as binary model files store them) and
// builds the material from it. Damaged or oddly typed descriptions are refused; none crashes.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "json/gltf/GltfMaterialBuilder.h"
#include "models/ModelImporter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    ql::GltfMaterial material;
    std::string problem;
    if (!ql::gltfMaterialFromDescription(bytes.empty() ? nullptr : bytes.data(), size, material, problem)) {
        return 0;
    }
    ql::GltfDocument document;
    document.images.resize(1);
    document.images[0].uri = "a.png";
    document.textures.resize(1);
    document.textures[0].source = 0;
    std::set<std::string> textures;
    ql::ModelResource model;
    (void)ql::asModelMaterial(ql::buildModelMaterial(&model, document, material, "models/", textures, "fuzz"), &model);
    return 0;
}
