/*
 * Turns a compressed texture file held in memory into linear RGBA8 mip levels. decodeTextureFile
 * picks a container parser; the parsers read only headers and fill a small array of pointer and
 * length pairs that point into the caller's bytes. decodeLevels then does the pixel work for all
 * of them, into one anonymous mapping. The parsers check a level's range against the file length
 * before recording it, so decodeLevels takes the pointers as given. A failure yields a result with
 * empty pixels, which is what decodeAndCache tests before it writes.
 */
#include "assets/SoftwareTextureDecode.h"

#include <cstring>
#include <string>

#include "assets/TextureDecoding.h"
#include "assets/Pvrtc.h"
#include "assets/WholeFileReaders.h"
#include "core/Log.h"
#include "render/TextureSlot.h"

namespace ql {

namespace {

constexpr uint8_t kKtx2Identifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x32, 0x30, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
// KTX 1 levels start after these 64 bytes plus the key/value block. KTX 2 has its level index at
// byte 80, with one 24-byte entry per level.
constexpr uint64_t kKtx1HeaderSize = 64;
constexpr uint64_t kKtx2HeaderSize = 80;
constexpr uint64_t kKtx2LevelEntrySize = 24;

// Builds the value byte by byte from the highest address down, so it works at unaligned offsets
// and on any host byte order: the bytes 01 02 give 0x0201.
uint64_t loadLe(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// Reverses the four bytes, 0x01020304 to 0x04030201, for KTX 1 files written in the other byte
// order.
uint32_t swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

void fail(const std::string& text) { reportError(("texture decode: " + text).c_str(), true); }

// One level's source bytes.
struct LevelData {
    // Points into the caller's file bytes and owns nothing, so those bytes must stay alive until
    // decodeLevels returns.
    const uint8_t* data = nullptr;
    uint64_t length = 0;
};

// Decodes `levels` levels of `format` into a new result; sRGB formats are made linear.
DecodedTexture decodeLevels(PixelFormatCode format, uint32_t width, uint32_t height, uint32_t levelCount,
                            const LevelData* levels) {
    DecodedTexture result;
    // The loop below advances by w * h * 4 per level and relies on this total covering the sum:
    // 5x3 with 3 levels takes 60 + 8 + 4 = 72 bytes. Zero means that the sides or the level count
    // were refused.
    const uint64_t total = decodedLevelsSize(width, height, levelCount);
    if (total == 0) {
        fail("sides " + std::to_string(width) + "x" + std::to_string(height) + " or " + std::to_string(levelCount) +
             " levels out of range");
        return result;
    }
    MappedBuffer pixels = MappedBuffer::createAnonymous(static_cast<size_t>(total));
    if (pixels.empty()) {
        return result;
    }
    const bool srgb = isAstcSrgbFormat(format) || format == PixelFormats::kEtc2RGB8_sRGB ||
                      format == PixelFormats::kEtc2RGB8A1_sRGB || format == PixelFormats::kPvrtcRgba2_sRGB ||
                      format == PixelFormats::kPvrtcRgba4_sRGB;
    uint64_t offset = 0;
    uint32_t w = width, h = height;
    for (uint32_t level = 0; level < levelCount; ++level) {
        const uint64_t bytes = uint64_t{w} * h * 4;
        if (!decodeTextureLevel(levels[level].data, static_cast<size_t>(levels[level].length), format, w, h,
                                pixels.data() + offset, static_cast<size_t>(bytes))) {
            fail("level " + std::to_string(level) + " of format " + std::to_string(format) + " cannot be decoded");
            return result;
        }
        if (srgb) {
            // Converted in place while w and h are still this level's sides. This is why the
            // result can carry the plain kRGBA8Unorm format for sRGB sources too.
            srgbToLinearPixels(pixels.data() + offset, PixelFormats::kRGBA8Unorm_sRGB, w, h);
        }
        offset += bytes;
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }
    // The pixels move into the result only once every level has decoded; one bad level leaves the
    // result empty rather than partly filled.
    result.pixels = std::move(pixels);
    result.pixelFormat = PixelFormats::kRGBA8Unorm;
    result.width = width;
    result.height = height;
    result.levelCount = levelCount;
    return result;
}

DecodedTexture decodeKtx1(const uint8_t* bytes, uint64_t length) {
    if (length < kKtx1HeaderSize) {
        fail("KTX file shorter than its header");
        return {};
    }
    // The writer stores 0x04030201 in its own byte order. Read as little-endian, a big-endian file
    // gives 0x01020304 here, and then every header word and level size has to be swapped.
    const bool swap = loadLe(bytes + 12, 4) != 0x04030201u;
    auto word = [&](uint64_t offset) {
        const auto v = static_cast<uint32_t>(loadLe(bytes + offset, 4));
        return swap ? swap32(v) : v;
    };
    const uint32_t glInternalFormat = word(28);
    const PixelFormatCode format = glInternalFormatToPixelFormat(glInternalFormat);
    if (format < 0) {
        fail("unsupported KTX internal format " + std::to_string(glInternalFormat));
        return {};
    }
    const uint32_t width = word(36);
    // A height of 0 marks a one-dimensional texture, treated as one row.
    const uint32_t height = word(40) == 0 ? 1 : word(40);
    // Only reported: decoding goes on with the width and height.
    if (word(44) > 1) {
        fail("KTX depth " + std::to_string(word(44)) + " read as a 2D texture");
    }
    const uint32_t faces = word(52);
    if (faces != 1 && faces != 6) {
        fail("KTX face count " + std::to_string(faces));
        return {};
    }
    const uint32_t levelCount = word(56) == 0 ? 1 : word(56);
    // Has to come before the level loop, which writes into an array of kDecodeCacheMaxLevels
    // entries.
    if (levelCount > kDecodeCacheMaxLevels) {
        fail("KTX level count " + std::to_string(levelCount));
        return {};
    }
    uint64_t cursor = kKtx1HeaderSize + word(60);
    LevelData levels[kDecodeCacheMaxLevels];
    for (uint32_t level = 0; level < levelCount; ++level) {
        // The cursor is compared first so that the unsigned subtraction cannot wrap. Four bytes
        // must remain for the size word that precedes the level.
        if (cursor > length || length - cursor < 4) {
            fail("KTX level " + std::to_string(level) + " runs past the file");
            return {};
        }
        const uint64_t imageSize = word(cursor);
        cursor += 4;
        // The stored size is that of one face, so a cube map level takes six times as much. With a
        // size of 64 and 6 faces the cursor moves 384 bytes, while the recorded level covers the
        // first 64. The 64-bit product cannot overflow, since the size comes from a 32-bit word.
        if (imageSize * faces > length - cursor) {
            fail("KTX level " + std::to_string(level) + " runs past the file");
            return {};
        }
        levels[level] = {bytes + cursor, imageSize};
        cursor += imageSize * faces;
    }
    return decodeLevels(format, width, height, levelCount, levels);
}

DecodedTexture decodeKtx2(const uint8_t* bytes, uint64_t length) {
    if (length < kKtx2HeaderSize) {
        fail("KTX 2 file shorter than its header");
        return {};
    }
    const auto vkFormat = static_cast<uint32_t>(loadLe(bytes + 12, 4));
    const PixelFormatCode format = vkFormatToPixelFormat(vkFormat);
    if (format < 0) {
        fail("unsupported KTX 2 format " + std::to_string(vkFormat));
        return {};
    }
    const auto width = static_cast<uint32_t>(loadLe(bytes + 20, 4));
    const auto rawHeight = static_cast<uint32_t>(loadLe(bytes + 24, 4));
    const uint32_t height = rawHeight == 0 ? 1 : rawHeight;
    const auto faces = static_cast<uint32_t>(loadLe(bytes + 36, 4));
    const auto rawLevels = static_cast<uint32_t>(loadLe(bytes + 40, 4));
    const uint32_t levelCount = rawLevels == 0 ? 1 : rawLevels;
    // Such levels hold packed data rather than texture blocks, so the block decoder could not read
    // them.
    if (loadLe(bytes + 44, 4) != 0) {
        fail("supercompressed KTX 2 data");
        return {};
    }
    if (faces != 1 && faces != 6) {
        fail("KTX 2 face count " + std::to_string(faces));
        return {};
    }
    // Dividing the bytes after the header gives the number of whole index entries the file can
    // hold: 128 bytes leave 48, enough for 2 levels. This must pass before any entry is read.
    if (levelCount > kDecodeCacheMaxLevels || (length - kKtx2HeaderSize) / kKtx2LevelEntrySize < levelCount) {
        fail("KTX 2 level index out of range");
        return {};
    }
    LevelData levels[kDecodeCacheMaxLevels];
    for (uint32_t level = 0; level < levelCount; ++level) {
        const uint8_t* entry = bytes + kKtx2HeaderSize + level * kKtx2LevelEntrySize;
        // Offsets count from the start of the file, so levels may lie in any order. Comparing size
        // with length - offset avoids the overflow that offset + size could have.
        const uint64_t offset = loadLe(entry, 8);
        const uint64_t size = loadLe(entry + 8, 8);
        if (offset > length || size > length - offset) {
            fail("KTX 2 level " + std::to_string(level) + " runs past the file");
            return {};
        }
        levels[level] = {bytes + offset, size};
    }
    return decodeLevels(format, width, height, levelCount, levels);
}

DecodedTexture decodePvr(const uint8_t* bytes, uint64_t length) {
    PvrImageHeader header;
    if (!readPvrImageHeader(bytes, length, &header)) {
        fail("PVR header not readable");
        return {};
    }
    // The level count the header records: version 3 gives mipMapCount; the legacy header holds the whole
    // chain when its mipMapCount is at least 2 and a side is at least 2, else one level. A non-zero colour
    // space of version 3 marks sRGB data, made linear after decoding.
    const bool version3 = loadLe(bytes, 4) == 0x03525650u;
    uint32_t recorded = 1;
    if (version3) {
        const auto mips = static_cast<uint32_t>(loadLe(bytes + 44, 4));
        recorded = mips == 0 ? 1 : mips;
    } else if (loadLe(bytes + 12, 4) >= 2 && (header.width >= 2 || header.height >= 2)) {
        recorded = textureLevelCount(header.width, header.height);
    }
    const bool srgb = version3 && loadLe(bytes + 16, 4) != 0;
    PixelFormatCode format = header.twoBitsPerPixel ? PixelFormats::kPvrtcRgba2 : PixelFormats::kPvrtcRgba4;
    if (srgb) {
        // Relies on the sRGB code of each PVRTC format following its linear code directly;
        // decodeLevels recognises the sRGB codes and converts the pixels.
        format += 1;
    }
    // Levels follow one another, each max(2, w / blockWidth) x max(2, h / 4) words; a file that ends
    // before a recorded level keeps the levels it holds.
    LevelData levels[kDecodeCacheMaxLevels];
    uint32_t count = 0;
    uint64_t offset = header.dataOffset;
    uint32_t w = header.width, h = header.height;
    // Limits the loop to the size of the array, while recorded keeps the header's own count for
    // the message below.
    const uint32_t wanted = recorded < kDecodeCacheMaxLevels ? recorded : kDecodeCacheMaxLevels;
    while (count < wanted) {
        const uint64_t size = pvrtcDataSize(header.twoBitsPerPixel, w, h);
        if (offset > length || size > length - offset) {
            break;
        }
        levels[count++] = {bytes + offset, size};
        offset += size;
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }
    // A shortfall is reported but does not stop the decoding: the levels that were found go on to
    // decodeLevels with the reduced count.
    if (count < recorded) {
        fail("PVR data holds " + std::to_string(count) + " of its " + std::to_string(recorded) + " levels");
    }
    return decodeLevels(format, header.width, header.height, count, levels);
}

} // namespace

DecodedTexture decodeTextureFile(TextureFileKind kind, const uint8_t* bytes, uint64_t length) {
    if (!bytes) {
        return {};
    }
    switch (kind) {
    case TextureFileKind::Ktx:
        // Both KTX versions arrive as one kind, so the twelve identifier bytes decide; the length
        // is tested first to keep memcmp inside the file. Data without the KTX 2 identifier goes
        // to the KTX 1 parser.
        if (length >= sizeof kKtx2Identifier && std::memcmp(bytes, kKtx2Identifier, sizeof kKtx2Identifier) == 0) {
            return decodeKtx2(bytes, length);
        }
        return decodeKtx1(bytes, length);
    case TextureFileKind::Pvr:
        return decodePvr(bytes, length);
    default:
        return {};
    }
}

DecodedTexture decodeAndCache(TextureFileKind kind, const char* cachePath, const uint8_t* bytes, uint64_t length) {
    DecodedTexture decoded = decodeTextureFile(kind, bytes, length);
    // Failed decodes, null bytes included, have no pixels and leave no cache file. The source
    // bytes are handed over along with the result.
    if (!decoded.pixels.empty()) {
        writeDecodeCache(cachePath, bytes, length, decoded);
    }
    return decoded;
}

} // namespace ql
