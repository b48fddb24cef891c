#pragma once

#include <cstddef>
#include <cstdint>

#include "assets/PixelFormat.h"

// Software decoding of ETC1, ETC2 (RGB8, RGB8 with punch-through alpha, RGBA8 with an EAC alpha block)
// and EAC R11 / RG11 levels to RGBA8. Blocks are 4 x 4 pixels, big-endian 64-bit words. ETC1 data is decoded
// by its own rules: a differential block whose second colour leaves 0..31 keeps its colours (wrapped as
// ETC1 expands them) instead of taking the ETC2 T, H or planar modes.

namespace ql {

// ETC1, ETC2 and EAC formats (sRGB variants included: the bytes are passed through unconverted).
bool isEtcFormat(PixelFormatCode format);
// Bytes of one block: 8, or 16 for ETC2 RGBA8 and EAC RG11; 0 for other formats.
uint32_t etcBlockBytes(PixelFormatCode format);

// Decodes one block into 16 RGBA8 pixels, rows top first (64 bytes). EAC R11 gives red only (green and
// blue 0, alpha 255), RG11 red and green, both 11-bit values scaled to 8 bits. False for non-ETC formats.
bool decodeEtcBlock(PixelFormatCode format, const uint8_t* block, uint8_t* rgba);

// The 11-bit value (0..2047) of pixel `index` (column-major: x * 4 + y) of an EAC R11 block.
uint32_t eacR11Value(const uint8_t* block, uint32_t index);

// Decodes a width x height level into width * height RGBA8 pixels, rows top first. False (nothing
// written) for non-ETC formats, zero sides or sides above kMaxTextureSide, or a source or output shorter
// than the level needs.
bool decodeEtcChecked(const uint8_t* source, size_t sourceLength, PixelFormatCode format, uint32_t width,
                      uint32_t height, uint8_t* output, size_t outputLength);

// ETC1 images into 32-bit pixels 0xFF000000 | red << 16 | green << 8 | blue, rows top first.
// decodeEtc1Blocks: the block loop over width x height (the blocks must cover it); returns width x height / 2.
int32_t decodeEtc1Blocks(const uint8_t* blocks, uint32_t width, uint32_t height, uint32_t* pixels);
// decodeEtc1Image: the whole image; returns the compressed bytes the decoded area spans, max(width, 4) x
// max(height, 4) / 2. Answers 0 and writes nothing for a zero side, a side above kMaxTextureSide, or blocks
// or pixels shorter than the image needs.
int32_t decodeEtc1Image(const uint8_t* blocks, size_t blocksLength, uint32_t width, uint32_t height, uint32_t* pixels,
                        size_t pixelCount);

} // namespace ql
