// Reads the input as a material description (a FlexBuffers map, as binary model files store them) and
// builds the material from it as the importer does, through the game's variant materials, shader keys
// included. Damaged or oddly typed descriptions are refused; none crashes.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "models/ModelMaterialDescription.h"
#include "models/ModelResource.h"
#include "models/VariantModelMaterial.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    ql::installVariantModelMaterials(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    ql::GltfDocument document;
    document.images.resize(2);
    document.images[0].uri = "a.png";
    document.images[1].uri = "-";
    document.textures.resize(3);
    document.textures[0].source = 0;
    document.textures[1].source = 1;
    document.textures[2].source = 7; // an image past the list
    std::set<std::string> textures;
    std::string problem;
    ql::ModelResource model;
    (void)ql::buildDescribedMaterial(&model, bytes.empty() ? nullptr : bytes.data(), size, "fuzz", document, "models/",
                                     "fuzz.qlm", textures, problem);
    return 0;
}
