// The texture loader over arbitrary KTX 1 / KTX 2 files (and, with the first byte's low bit set, image
// files): whatever the header says, the loader reads only the bytes it is given, copies no more into its
// staging buffer than a level holds, and answers with a texture or the placeholder. Both the direct
// upload (a device that takes every format) and the software decode run.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "assets/TextureDecoding.h"
#include "assets/TextureLoader.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace {
std::shared_ptr<ql::ql3dContext> gDevice;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    gDevice = ql::createNullContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    ql::MappedBuffer bytes = ql::MappedBuffer::createAnonymous(size - 1);
    if (size > 1) std::memcpy(bytes.data(), data + 1, size - 1);
    ql::setForceSoftwareTextureDecoding((data[0] & 2) != 0);
    ql::TextureLoader loader(gDevice);
    loader.generateMips = (data[0] & 4) != 0;
    loader.convertTo16Bit = (data[0] & 8) != 0;
    loader.premultiplyAlpha = (data[0] & 16) != 0;
    const auto kind = (data[0] & 1) != 0 ? ql::TextureFileKind::Image : ql::TextureFileKind::Ktx;
    if (loader.load(kind, bytes, 2, nullptr) == nullptr) {
        __builtin_trap(); // the placeholder stands in for every failure
    }
    return 0;
}
