// The texture loader over arbitrary PVR files (version-3 and legacy headers): through the software decode
// (the null device samples no PVRTC), the header's sides, level counts and data offset are checked against
// the bytes, and the result is a texture or the placeholder.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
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
    ql::MappedBuffer bytes = ql::MappedBuffer::createAnonymous(size);
    if (size > 0) std::memcpy(bytes.data(), data, size);
    ql::TextureLoader loader(gDevice);
    loader.generateMips = size > 0 && (data[size - 1] & 1) != 0;
    if (loader.load(ql::TextureFileKind::Pvr, bytes, 2, nullptr) == nullptr) {
        __builtin_trap();
    }
    return 0;
}
