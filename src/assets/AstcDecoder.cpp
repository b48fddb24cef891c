/*
 * Decodes ASTC texture levels to RGBA8 with libastcenc, borrowing a context from a shared pool for
 * each decode. The decoder checks format and sizes, acquires a context for the colour profile and
 * block size, decodes straight into the caller's buffer and gives the context back. A mutex guards
 * the idle lists, while a borrowed context belongs to one caller.
 */
#include "assets/AstcDecoder.h"

#include <astcenc.h>

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Log.h"

namespace ql {

namespace {

struct KeyHash {
    size_t operator()(const AstcContextPool::Key& key) const {
        // The shifts keep the three parts in separate bits for ordinary block sizes: profile 0
        // with 4x4 blocks gives 4194308 before hashing. Keys that still collide are told apart by
        // operator==.
        return std::hash<uint64_t>()((uint64_t(uint32_t(key.profile)) << 40) ^ (uint64_t(uint32_t(key.blockWidth)) << 20) ^
                                     uint32_t(key.blockHeight));
    }
};

struct PoolState {
    std::mutex mutex;
    std::unordered_map<AstcContextPool::Key, std::vector<astcenc_context*>, KeyHash> idle;
};

PoolState& pool() {
    // Being a plain pointer, the pool is not destroyed at exit, so a thread still decoding then
    // does not lose it.
    static PoolState* state = new PoolState; // lives for the process, contexts included
    return *state;
}

} // namespace

void* AstcContextPool::acquire(int profile, int blockWidth, int blockHeight) {
    const Key key{profile, blockWidth, blockHeight};
    {
        PoolState& state = pool();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto found = state.idle.find(key);
        if (found != state.idle.end() && !found->second.empty()) {
            astcenc_context* context = found->second.back();
            // Taking the context off the list keeps two threads from decoding with the same one.
            found->second.pop_back();
            return context;
        }
    }
    // The lock is already released here, so the slow creation of a context does not hold up other
    // decodes.
    astcenc_config config{};
    astcenc_context* context = nullptr;
    // The tests run in order: the range check guards the casts to unsigned, and the allocation
    // needs the config filled in before it. The context is made for one thread, which is why
    // decoding uses thread index 0.
    if (profile < 0 || profile > 1 || blockWidth <= 0 || blockHeight <= 0 ||
        astcenc_config_init(profile == 0 ? ASTCENC_PRF_LDR_SRGB : ASTCENC_PRF_LDR, static_cast<unsigned>(blockWidth),
                            static_cast<unsigned>(blockHeight), 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY,
                            &config) != ASTCENC_SUCCESS ||
        astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS) {
        return nullptr;
    }
    return context;
}

// The key must be the one the context was acquired with, or a later decode would get a context set
// up for other blocks.
void AstcContextPool::release(const Key& key, void* context) {
    if (!context) {
        return;
    }
    PoolState& state = pool();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.idle[key].push_back(static_cast<astcenc_context*>(context));
}

bool decodeAstcChecked(const uint8_t* source, size_t sourceLength, PixelFormatCode format, uint32_t width,
                       uint32_t height, uint8_t* output, size_t outputLength) {
    if (!isAstcFormat(format) || !source || !output || width == 0 || height == 0 || width > kMaxTextureSide ||
        height > kMaxTextureSide) {
        return false;
    }
    const uint64_t needed = textureLevelSize(format, width, height, 1);
    // A 10x10 level with 4x4 blocks has 3x3 blocks of 16 bytes, so it needs 144 source bytes and
    // 400 output bytes. The product is taken in 64 bits so that it cannot wrap.
    if (needed == 0 || sourceLength < needed || outputLength < uint64_t{width} * height * 4) {
        return false;
    }
    const auto [blockX, blockY] = blockDimensions(format);
    const AstcContextPool::Key key{isAstcSrgbFormat(format) ? 0 : 1, static_cast<int>(blockX), static_cast<int>(blockY)};
    auto* context = static_cast<astcenc_context*>(AstcContextPool::acquire(key.profile, key.blockWidth, key.blockHeight));
    if (!context) {
        reportError(("ASTC decoder: no context for " + std::to_string(blockX) + "x" + std::to_string(blockY) + " blocks").c_str(),
                    true);
        return false;
    }
    void* slices[1] = {output};
    astcenc_image image{width, height, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const astcenc_error error =
        astcenc_decompress_image(context, source, static_cast<size_t>(needed), &image, &swizzle, 0);
    // A context must be reset before it decodes another image. Reset and release come before the
    // error test, so a failed decode also returns its context.
    astcenc_decompress_reset(context);
    AstcContextPool::release(key, context);
    if (error != ASTCENC_SUCCESS) {
        reportError((std::string("ASTC decoder: ") + astcenc_get_error_string(error)).c_str(), true);
        return false;
    }
    return true;
}

} // namespace ql
