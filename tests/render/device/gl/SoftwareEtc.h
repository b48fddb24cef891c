#pragma once

#include <cstdint>

// The asset library's software ETC decoder, behind a header that does not pull in the asset pixel-format
// names (the device has its own).

namespace ql::test {

// Bytes of one block of an ETC / EAC format code, 0 for others.
uint32_t softwareEtcBlockBytes(uint32_t format);
// Decodes one block into 16 RGBA8 pixels, rows top first.
bool softwareEtcBlock(uint32_t format, const uint8_t* block, uint8_t* rgba);

} // namespace ql::test
