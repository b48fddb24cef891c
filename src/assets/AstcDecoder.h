#pragma once

#include <cstddef>
#include <cstdint>

#include "assets/PixelFormat.h"

// Software decoding of 2D ASTC levels (every LDR block size of PixelFormatCode) to RGBA8 through libastcenc.
// sRGB formats keep their sRGB-encoded bytes. Blocks the library finds invalid decode to its error colour
// (magenta); nothing outside the given buffers is read or written.

namespace ql {

// Idle decompress-only libastcenc contexts by profile (0 LDR sRGB, 1 LDR) and block size, shared by the
// whole process. Contexts are costly to make, so they are kept for reuse and never freed; the pool grows to
// the number of decodes that ran at once per key. Safe from any thread.
class AstcContextPool {
public:
    struct Key {
        int profile = 0;
        int blockWidth = 0;
        int blockHeight = 0;
        bool operator==(const Key&) const = default;
    };
    // An idle context of the key, or a new one; null when the library refuses the key.
    static void* acquire(int profile, int blockWidth, int blockHeight);
    // Hands a context from acquire back for reuse.
    static void release(const Key& key, void* context);
};

// Decodes a width x height level into width * height RGBA8 pixels, rows top first. False (nothing
// written) for non-ASTC formats, zero sides or sides above kMaxTextureSide, a source or output shorter
// than the level needs, or a library failure (reported with the library's text).
bool decodeAstcChecked(const uint8_t* source, size_t sourceLength, PixelFormatCode format, uint32_t width,
                       uint32_t height, uint8_t* output, size_t outputLength);

} // namespace ql
