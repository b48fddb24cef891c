#pragma once

#include <cstdint>

#include "assets/DecodedTextureCache.h"

// Whole texture files decoded to linear RGBA8 levels on the CPU, for devices that cannot sample the file's
// block format (or when forceSoftwareTextureDecoding() is set): KTX 1 (ETC1, ETC2, ASTC), KTX 2 (ASTC) and
// PVR (PVRTC) containers. Every header value is checked against the file before use.

namespace ql {

// The containers a texture file may be in.
enum class TextureFileKind { Image = 0, Pvr = 1, Ktx = 2 };

// The file's levels decoded one after the other (DecodedTexture layout), sRGB results made linear (format
// 70). KTX 1 cube maps decode their first face. An empty result, with the reason reported, for an
// unsupported format or face count, supercompressed KTX 2 data, sides or level counts out of range, or data
// running past the file; kind Image gives an empty result.
DecodedTexture decodeTextureFile(TextureFileKind kind, const uint8_t* bytes, uint64_t length);

// decodeTextureFile, then the result written to `cachePath` (only when decoding succeeded).
DecodedTexture decodeAndCache(TextureFileKind kind, const char* cachePath, const uint8_t* bytes, uint64_t length);

} // namespace ql
