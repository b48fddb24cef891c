// The software texture decoders (ETC / EAC, ASTC, PVRTC through one entry point) over arbitrary blocks at
// arbitrary level sizes: whatever the bytes, a decoder reads only the source it is given, writes only the
// level's pixels, and refuses sources shorter than the level; the same bytes also go through the KTX / PVR
// file decoding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "assets/PixelFormat.h"
#include "assets/SoftwareTextureDecode.h"
#include "assets/TextureDecoding.h"

namespace {

constexpr ql::PixelFormatCode kFormats[] = {
    ql::PixelFormats::kEtc1RGB8,    ql::PixelFormats::kEtc2RGB8,     ql::PixelFormats::kEtc2RGB8_sRGB,
    ql::PixelFormats::kEtc2RGB8A1,  ql::PixelFormats::kEtc2RGB8A1_sRGB, ql::PixelFormats::kEacRGBA8,
    ql::PixelFormats::kEacR11Unorm, ql::PixelFormats::kEacRG11Unorm, ql::PixelFormats::kPvrtcRgb4,
    ql::PixelFormats::kPvrtcRgba2,  186, 187, 188, 189, 190, 192, 193, 194, 195, 196, 197, 198, 199, 200,
    204, 205, 206, 207, 208, 210, 211, 212, 213, 214, 215, 216, 217, 218,
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    const ql::PixelFormatCode format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
    const uint32_t width = 1u + data[1] % 64;
    const uint32_t height = 1u + data[2] % 64;
    // The blocks are copied to a buffer of their own size so that a read past them is caught.
    std::vector<uint8_t> blocks(data + 3, data + size);
    std::vector<uint8_t> pixels(size_t{width} * height * 4);
    const bool decoded =
        ql::decodeTextureLevel(blocks.data(), blocks.size(), format, width, height, pixels.data(), pixels.size());
    const uint64_t needed = ql::textureLevelSize(format, width, height, 1);
    if (decoded && blocks.size() < needed) {
        __builtin_trap(); // a short source must be refused
    }
    // The same bytes as a whole KTX file (the header steers levels, sides and offsets) or PVR file.
    if ((data[0] & 0x80) != 0) {
        const ql::TextureFileKind kind = (data[1] & 0x80) != 0 ? ql::TextureFileKind::Pvr : ql::TextureFileKind::Ktx;
        const ql::DecodedTexture file = ql::decodeTextureFile(kind, blocks.data(), blocks.size());
        if (!file.pixels.empty() &&
            file.pixels.length() != ql::decodedLevelsSize(file.width, file.height, file.levelCount)) {
            __builtin_trap();
        }
    }
    return 0;
}
