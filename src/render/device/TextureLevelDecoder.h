#pragma once

#include <cstddef>
#include <cstdint>

// The device's software decoder of compressed texture levels. A back end whose driver lacks a compressed
// format (PVRTC on Mesa) decodes a level through it and uploads RGBA8. The asset layer, which holds the
// decoders, installs it at start; until then there is none. Safe from any thread.

namespace ql {

// Decodes one width x height level of `pixelFormat` into width * height RGBA8 pixels, rows top first; false
// (nothing written) for formats it does not know, bad sides or buffers shorter than the level needs.
using TextureLevelDecoder = bool (*)(const uint8_t* source, size_t sourceLength, uint32_t pixelFormat,
                                     uint32_t width, uint32_t height, uint8_t* output, size_t outputLength);

void setTextureLevelDecoder(TextureLevelDecoder decoder);
// Null when none is installed.
TextureLevelDecoder textureLevelDecoder();

} // namespace ql
