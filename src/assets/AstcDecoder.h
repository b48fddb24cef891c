#pragma once

#include <cstddef>
#include <cstdint>

#include "assets/PixelFormat.h"

// Software decoding of 2D ASTC levels (every LDR block size of PixelFormat) to RGBA8 through libastcenc.
// sRGB formats keep their sRGB-encoded bytes. Blocks the library finds invalid decode to its error colour
// (magenta); nothing outside the given buffers is read or written.

namespace ql {

// Decodes a width x height level into width * height RGBA8 pixels, rows top first. False (nothing
// written) for non-ASTC formats, zero sides or sides above kMaxTextureSide, a source or output shorter
// than the level needs, or a library failure.
bool decodeAstcChecked(const uint8_t* source, size_t sourceLength, PixelFormat format, uint32_t width,
                       uint32_t height, uint8_t* output, size_t outputLength);

} // namespace ql
