/*
 * Decides whether a texture level is decoded in software and routes it to the decoder of its
 * format family. needsSoftwareDecode combines the format test, the device's answer and a
 * process-wide atomic switch. decodeTextureLevel depends on none of these and picks the decoder by
 * format alone.
 */
#include "assets/TextureDecoding.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "assets/AstcDecoder.h"
#include "assets/Etc.h"
#include "assets/Pvrtc.h"

namespace ql {

namespace {

std::atomic<bool>& forceFlag() {
    // Set up once, at the first call, which C++ makes thread-safe; the environment variable is not
    // read again later.
    static std::atomic<bool> flag{[] {
        const char* value = std::getenv("QL_FORCE_SOFTWARE_TEXTURES");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }()};
    return flag;
}

} // namespace

bool isSoftwareDecodableFormat(PixelFormatCode format) {
    return isPvrtcFormat(format) || isEtcFormat(format) || isAstcFormat(format);
}

void setForceSoftwareTextureDecoding(bool force) { forceFlag().store(force, std::memory_order_relaxed); }

bool forceSoftwareTextureDecoding() { return forceFlag().load(std::memory_order_relaxed); }

bool needsSoftwareDecode(PixelFormatCode format, bool deviceSupportsFormat) {
    // A format outside the three families gives false even when the device lacks it, since no
    // decoder here takes it.
    return isSoftwareDecodableFormat(format) && (!deviceSupportsFormat || forceSoftwareTextureDecoding());
}

bool decodeTextureLevel(const uint8_t* source, size_t sourceLength, PixelFormatCode format, uint32_t width,
                        uint32_t height, uint8_t* output, size_t outputLength) {
    if (isPvrtcFormat(format)) {
        return decodePvrtcChecked(source, sourceLength, isPvrtc2Bpp(format), width, height, output, outputLength);
    }
    if (isEtcFormat(format)) {
        return decodeEtcChecked(source, sourceLength, format, width, height, output, outputLength);
    }
    if (isAstcFormat(format)) {
        return decodeAstcChecked(source, sourceLength, format, width, height, output, outputLength);
    }
    return false;
}

} // namespace ql
