#include "assets/AstcDecoder.h"

#include <astcenc.h>

#include <array>

namespace ql {

namespace {

// Decompress-only contexts by block size and colour space, made on first use on each thread (a context
// decodes one image at a time) and freed when the thread ends.
class AstcContexts {
public:
    ~AstcContexts() {
        for (auto& entry : entries_) {
            if (entry.context) {
                astcenc_context_free(entry.context);
            }
        }
    }

    astcenc_context* get(uint32_t blockX, uint32_t blockY, bool srgb) {
        for (auto& entry : entries_) {
            if (entry.context && entry.blockX == blockX && entry.blockY == blockY && entry.srgb == srgb) {
                return entry.context;
            }
        }
        for (auto& entry : entries_) {
            if (!entry.context) {
                astcenc_config config{};
                if (astcenc_config_init(srgb ? ASTCENC_PRF_LDR_SRGB : ASTCENC_PRF_LDR, blockX, blockY, 1,
                                        ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS ||
                    astcenc_context_alloc(&config, 1, &entry.context) != ASTCENC_SUCCESS) {
                    entry.context = nullptr;
                    return nullptr;
                }
                entry.blockX = blockX;
                entry.blockY = blockY;
                entry.srgb = srgb;
                return entry.context;
            }
        }
        return nullptr;
    }

private:
    struct Entry {
        astcenc_context* context = nullptr;
        uint32_t blockX = 0;
        uint32_t blockY = 0;
        bool srgb = false;
    };
    std::array<Entry, 28> entries_{};
};

} // namespace

bool decodeAstcChecked(const uint8_t* source, size_t sourceLength, PixelFormat format, uint32_t width,
                       uint32_t height, uint8_t* output, size_t outputLength) {
    if (!isAstcFormat(format) || !source || !output || width == 0 || height == 0 || width > kMaxTextureSide ||
        height > kMaxTextureSide) {
        return false;
    }
    const uint64_t needed = textureLevelSize(format, width, height, 1);
    if (needed == 0 || sourceLength < needed || outputLength < uint64_t{width} * height * 4) {
        return false;
    }
    thread_local AstcContexts contexts;
    const auto [blockX, blockY] = blockDimensions(format);
    astcenc_context* context = contexts.get(blockX, blockY, isAstcSrgbFormat(format));
    if (!context) {
        return false;
    }
    void* slices[1] = {output};
    astcenc_image image{width, height, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const astcenc_error error =
        astcenc_decompress_image(context, source, static_cast<size_t>(needed), &image, &swizzle, 0);
    astcenc_decompress_reset(context);
    return error == ASTCENC_SUCCESS;
}

} // namespace ql
