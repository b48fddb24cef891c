/*
 * Makes the inputs of the compression tests: repeatable content, that content packed as an LZMA
 * file or a zstd frame, and buffers that hold their own copy of the bytes. Both packers start with
 * an output larger than the result should need, let the library compress into it and then cut it
 * to the length written. On an encoder error they record a test failure and return no bytes.
 */
#include "CompressionTestSupport.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <cstring>
#include <memory>
#include <new>

#include "core/CompressedContentHeader.h"
#include "lzma/LzmaEnc.h"

namespace ql::test {

namespace {

// The LZMA encoder is C code and expects null when memory runs out, so new must not throw here.
void* allocate(void*, size_t size) { return new (std::nothrow) uint8_t[size]; }
void release(void*, void* address) { delete[] static_cast<uint8_t*>(address); }
ISzAlloc testAllocator = {allocate, release};

} // namespace

Bytes makeContent(size_t size, uint32_t seed) {
    static const char* const kWords[] = {"unit ", "tower ", "hp=", "attack ", "speed ", "0.75 ", "name:", "archer ",
                                         "\n", "level ", "gold ", "reward,", "{id:", "}", "x=12 ", "y=-3 "};
    Bytes out;
    out.reserve(size);
    // Seed 0 gives 12345 rather than 0, a state that the xorshift steps below would never leave.
    uint32_t state = seed * 2654435761u + 12345u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    uint32_t counter = 0;
    while (out.size() < size) {
        // Of ten picks, 0 to 5 give a word, 6 to 8 a table of 32 bytes and 9 gives noise. Table
        // values climb by about 7: counter 2 gives 14 to 17.
        const uint32_t pick = next() % 10;
        if (pick < 6) { // words
            const char* word = kWords[next() % (sizeof kWords / sizeof kWords[0])];
            out.insert(out.end(), word, word + std::strlen(word));
        } else if (pick < 9) { // a small table of little-endian values
            for (int i = 0; i < 8; ++i) {
                const uint32_t value = counter++ * 7 + (next() & 3);
                for (int b = 0; b < 4; ++b) {
                    out.push_back(static_cast<uint8_t>(value >> (8 * b)));
                }
            }
        } else { // noise
            for (int i = 0; i < 12; ++i) {
                out.push_back(static_cast<uint8_t>(next()));
            }
        }
    }
    // The last piece may overshoot, by up to 31 bytes when a table starts one byte before the end.
    out.resize(size);
    return out;
}

Bytes lzmaFile(const Bytes& data, const LzmaOptions& options) {
    CLzmaEncProps properties;
    LzmaEncProps_Init(&properties);
    properties.level = options.level;
    properties.dictSize = options.dictionarySize;
    properties.numThreads = 1;
    Bytes out(CompressedContentHeader::kSize + data.size() + data.size() / 2 + 1024);
    // Goes in as the room behind the header and comes back as the number of bytes written, which
    // the final resize relies on.
    SizeT outSize = out.size() - CompressedContentHeader::kSize;
    uint8_t encodedProperties[LZMA_PROPS_SIZE];
    SizeT propertiesSize = LZMA_PROPS_SIZE;
    const SRes result = LzmaEncode(out.data() + CompressedContentHeader::kSize, &outSize, data.data(), data.size(),
                                   &properties, encodedProperties, &propertiesSize, options.endMark ? 1 : 0, nullptr,
                                   &testAllocator, &testAllocator);
    if (result != SZ_OK || propertiesSize != LZMA_PROPS_SIZE) {
        ADD_FAILURE() << "LzmaEncode failed: " << result;
        return {};
    }
    CompressedContentHeader::writeLzma(out.data(), encodedProperties, static_cast<uint32_t>(data.size()));
    out.resize(CompressedContentHeader::kSize + outSize);
    return out;
}

Bytes zstdFrame(const Bytes& data, const ZstdOptions& options) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, options.level);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, options.checksum ? 1 : 0);
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, options.declareSize ? 1 : 0);
    ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, options.windowLog);
    Bytes out(ZSTD_compressBound(data.size()));
    const size_t written = ZSTD_compress2(context, out.data(), out.size(), data.data(), data.size());
    // Freed before the check, so both ways out release the context. written may be an error code
    // rather than a length, so it must pass ZSTD_isError before it serves as a size.
    ZSTD_freeCCtx(context);
    if (ZSTD_isError(written)) {
        ADD_FAILURE() << "ZSTD_compress2: " << ZSTD_getErrorName(written);
        return {};
    }
    out.resize(written);
    return out;
}

MappedBuffer bufferOf(const uint8_t* bytes, size_t length) {
    if (length == 0) {
        return MappedBuffer();
    }
    // The copy lets callers pass bytes that are gone after the call. It comes from new[], so the
    // shared_ptr needs the array deleter.
    std::shared_ptr<uint8_t> copy(new uint8_t[length], std::default_delete<uint8_t[]>());
    std::memcpy(copy.get(), bytes, length);
    return MappedBuffer(nullptr, std::move(copy), length, true, false);
}

} // namespace ql::test
