/*
 * Forwards both calls to the asset library's ETC functions, casting the plain format number to its
 * PixelFormatCode.
 */
#include "SoftwareEtc.h"

#include "assets/Etc.h"

namespace ql::test {

uint32_t softwareEtcBlockBytes(uint32_t format) { return etcBlockBytes(static_cast<PixelFormatCode>(format)); }

bool softwareEtcBlock(uint32_t format, const uint8_t* block, uint8_t* rgba) {
    return decodeEtcBlock(static_cast<PixelFormatCode>(format), block, rgba);
}

} // namespace ql::test
