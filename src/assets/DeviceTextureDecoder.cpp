/*
 * Connects the software texture decoder to the device layer: installDeviceTextureDecoder registers
 * an adapter that checks the format code and passes the rest on unchanged.
 */
#include "assets/DeviceTextureDecoder.h"

#include "assets/TextureDecoding.h"
#include "render/device/TextureLevelDecoder.h"

namespace ql {

namespace {

bool decodeForDevice(const uint8_t* source, size_t sourceLength, uint32_t pixelFormat, uint32_t width,
                     uint32_t height, uint8_t* output, size_t outputLength) {
    // Codes above 0x7FFFFFFF are refused before the cast to PixelFormatCode, and formats without a
    // software decoder return false with the output untouched.
    if (pixelFormat > 0x7FFFFFFFu || !isSoftwareDecodableFormat(static_cast<PixelFormatCode>(pixelFormat))) return false;
    return decodeTextureLevel(source, sourceLength, static_cast<PixelFormatCode>(pixelFormat), width, height, output,
                              outputLength);
}

} // namespace

void installDeviceTextureDecoder() { setTextureLevelDecoder(&decodeForDevice); }

} // namespace ql
