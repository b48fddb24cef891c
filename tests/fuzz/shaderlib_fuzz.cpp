// Shader library files over arbitrary bytes: the variant-library reader checks every count, offset and
// size against the image, and what passes is parsed, specialized and reflected by SPIRV-Cross on the
// null device.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/SpirvVariantLibrary.h"
#include "render/device/null/NullContext.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::shared_ptr<ql::ql3dContext> device = ql::createNullContext();
    if (size == 0) {
        return 0;
    }
    ql::MappedBuffer image = ql::MappedBuffer::createAnonymous(size);
    std::copy(data, data + size, image.data());
    auto options = std::shared_ptr<const ql::SpirvCompilerOptions>(
        ql::createCompilerOptions(ql::DeviceKind::kNull, 0, false));
    ql::SpirvVariantLibrary library(options);
    library.parse(image);
    if (library.hasCompiler()) {
        library.setConstants({{0, ql::makeShaderConstant(true)}, {1, ql::makeShaderConstant(7u)}});
        library.compile();
        library.setDefineMask(size > 1 ? data[1] : 1);
        library.compile();
    }
    // The same bytes through the device's library (registration and a request), on a fresh library.
    auto shaders = std::make_shared<ql::NullShaderLibrary>(options);
    shaders->addFromMemory("fuzz_frag", data, size);
    shaders->getProgramByName("fuzz_frag");
    return 0;
}
