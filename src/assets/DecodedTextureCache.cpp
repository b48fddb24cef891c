/*
 * Stores decoded textures in cache files and gives them back only for the same source bytes.
 * writeDecodeCache validates the texture, writes a 28-byte header and the pixels to a temporary
 * file, then renames it into place. readDecodeCache checks that header against the source before
 * it slices out the pixels. Both use decodedLevelsSize to work out how many pixel bytes there must
 * be, so a change to the level layout or to a header offset has to be made on both sides, with a
 * new kVersion.
 */
#include "assets/DecodedTextureCache.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "stream/OpenStream.h"
#include "core/Hash.h"
#include "core/Log.h"

namespace ql {

namespace {

constexpr uint16_t kVersion = 1;

// Lowest byte first whatever the host's byte order: 0x0102 in 2 bytes is written as 02 01. Bits
// above the given byte count are dropped, so callers check ranges beforehand.
void store(uint8_t* p, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The inverse of store: it starts at the last byte, which is the most significant one.
uint64_t load(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// Makes the folder part of a cache path (before its last '/', else its last '\\') when it is missing; a path
// without one needs nothing.
void decodeCacheMakeFolder(const char* cachePath) {
    const std::string path(cachePath);
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) {
        cut = path.rfind('\\');
    }
    // A cut at 0 means the file lies directly in the root folder, which needs no making.
    if (cut == std::string::npos || cut == 0) {
        return;
    }
    // The error is dropped here because a folder that could not be made shows up when the file is
    // opened.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path.substr(0, cut)), ignored);
}

// Both formats take 4 bytes per pixel, which the size calculation relies on.
bool isCachedFormat(uint64_t format) { return format == PixelFormats::kRGBA8Unorm || format == PixelFormats::kBGRA8Unorm; }

} // namespace

uint64_t decodedLevelsSize(uint32_t width, uint32_t height, uint32_t levelCount) {
    if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide || levelCount == 0 ||
        levelCount > kDecodeCacheMaxLevels) {
        return 0;
    }
    uint64_t total = 0;
    for (uint32_t level = 0; level < levelCount; ++level) {
        // Widened to 64 bits before multiplying, so large sides do not overflow. For 4 x 2 with 3
        // levels the sum is 32 + 8 + 4 = 44 bytes.
        total += uint64_t{width} * height * 4;
        width = width > 1 ? width >> 1 : 1;
        height = height > 1 ? height >> 1 : 1;
    }
    return total;
}

bool writeDecodeCache(const char* cachePath, const uint8_t* source, uint64_t sourceLength,
                      const DecodedTexture& decoded) {
    const uint64_t pixelBytes = decodedLevelsSize(decoded.width, decoded.height, decoded.levelCount);
    // The sides have 2-byte header fields, so 65536 would be stored as 0; that is why larger ones
    // are refused. Pixels longer than the levels need are accepted, and only pixelBytes of them
    // are written.
    if (!cachePath || !*cachePath || (!source && sourceLength != 0) || pixelBytes == 0 || decoded.pixels.empty() ||
        decoded.pixels.length() < pixelBytes || !isCachedFormat(static_cast<uint64_t>(decoded.pixelFormat)) ||
        decoded.width > 0xFFFF || decoded.height > 0xFFFF) {
        return false;
    }
    decodeCacheMakeFolder(cachePath);
    uint8_t header[kDecodeCacheHeaderSize];
    store(header, kVersion, 2);
    store(header + 2, sourceLength, 8);
    store(header + 10, fnv1a64(source, static_cast<size_t>(sourceLength)), 8);
    store(header + 18, decoded.width, 2);
    store(header + 20, decoded.height, 2);
    store(header + 22, decoded.levelCount, 2);
    store(header + 24, static_cast<uint32_t>(decoded.pixelFormat), 4);
    // The file is written under a name of its own and then renamed over the cache path. Another load of the same
    // file may have the old cache file mapped; rewriting it in place would truncate pages under that mapping.
    static std::atomic<uint64_t> writeCount{0};
    // The process id separates processes and the counter separates writes within one, so no two
    // writers share a part file. Relaxed order is enough because only the uniqueness of the number
    // matters. The name extends the cache path, so the rename stays within one folder.
    const std::string partPath = std::string(cachePath) + ".part" + std::to_string(::getpid()) + "_" +
                                 std::to_string(writeCount.fetch_add(1, std::memory_order_relaxed));
    bool written = false;
    {
        // Declared in an inner block so that this reference to the stream is gone before the file
        // is renamed or removed.
        StreamPtr stream = openStream(partPath.c_str(), StreamMode::kWrite);
        if (stream && stream->isOpen() && stream->isWritable()) {
            written = stream->write(header, sizeof header) == sizeof header &&
                      stream->write(decoded.pixels.data(), pixelBytes) == pixelBytes;
        }
    }
    if (written) {
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(partPath), std::filesystem::path(cachePath), error);
        written = !error;
    }
    if (!written) {
        // Reached after a failed rename as well, so the part file does not stay behind.
        std::remove(partPath.c_str());
    }
    return written;
}

DecodedTexture readDecodeCache(const char* cachePath, const uint8_t* source, uint64_t sourceLength) {
    DecodedTexture result;
    if (!cachePath || !*cachePath || (!source && sourceLength != 0)) {
        return result;
    }
    // The folder is made here already, so that the write after a miss finds it.
    decodeCacheMakeFolder(cachePath);
    StreamPtr stream = openStream(cachePath, 0);
    if (!stream || !stream->isOpen()) {
        return result;
    }
    const MappedBuffer& contents = stream->contents();
    // A header without pixels is useless too, hence <=. The check also keeps the later subtraction
    // of the header size from wrapping.
    if (contents.length() <= kDecodeCacheHeaderSize) {
        return result;
    }
    const uint8_t* header = contents.data();
    // The cheap comparisons come first: the whole source is hashed only when version and length
    // already match.
    if (load(header, 2) != kVersion || load(header + 2, 8) != sourceLength ||
        load(header + 10, 8) != fnv1a64(source, static_cast<size_t>(sourceLength))) {
        return result;
    }
    const auto width = static_cast<uint32_t>(load(header + 18, 2));
    const auto height = static_cast<uint32_t>(load(header + 20, 2));
    const auto levels = static_cast<uint32_t>(load(header + 22, 2));
    const uint64_t format = load(header + 24, 4);
    // The pixel size is not stored but recomputed from the sides and level count, so a header with
    // impossible values yields 0 and is rejected.
    const uint64_t pixelBytes = decodedLevelsSize(width, height, levels);
    if (!isCachedFormat(format) || pixelBytes == 0) {
        debugLog((std::string("decoded-texture cache: unusable header in ") + cachePath).c_str());
        return result;
    }
    if (contents.length() - kDecodeCacheHeaderSize < pixelBytes) {
        debugLog((std::string("decoded-texture cache: pixels missing in ") + cachePath).c_str());
        return result;
    }
    // The result is filled only after every check has passed, so each earlier return hands back
    // empty pixels. Bytes after the last level are ignored.
    result.pixels = contents.sliceAt(kDecodeCacheHeaderSize, pixelBytes);
    result.pixelFormat = static_cast<PixelFormatCode>(format);
    result.width = width;
    result.height = height;
    result.levelCount = levels;
    return result;
}

} // namespace ql
