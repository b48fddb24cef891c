#pragma once

#include <cstddef>
#include <cstdint>

#include "assets/PixelFormat.h"

// The choice between handing a compressed level to the device and decoding it in software, and the one
// entry point to the software decoders (PVRTC, ETC / EAC, ASTC), all to RGBA8.

namespace ql {

// PVRTC, ETC / EAC or ASTC: a format some device takes natively and that decodes here otherwise.
bool isSoftwareDecodableFormat(PixelFormatCode format);

// Process-wide switch: when set, every decodable format counts as unsupported by the device, so the
// software decoders run even where the device would take the format (checking them, or working round a
// driver). Off by default; also set at start when the environment variable QL_FORCE_SOFTWARE_TEXTURES is
// "1".
void setForceSoftwareTextureDecoding(bool force);
bool forceSoftwareTextureDecoding();

// Whether a level of `format` is decoded in software before upload: the format is decodable and either the
// device does not take it or the switch is set.
bool needsSoftwareDecode(PixelFormatCode format, bool deviceSupportsFormat);

// Decodes one width x height level of any decodable format into width * height RGBA8 pixels, rows top
// first. False (nothing written) for other formats, bad sides (PVRTC: powers of two only) or buffers
// shorter than the level needs.
bool decodeTextureLevel(const uint8_t* source, size_t sourceLength, PixelFormatCode format, uint32_t width,
                        uint32_t height, uint8_t* output, size_t outputLength);

} // namespace ql
