/*
 * Turns PVR, KTX, KTX2 and ordinary image bytes into device textures. The loaders for the
 * compressed containers check the header, then either gather one byte range per level for
 * uploadLevels or send the whole file through softwarePath and uploadDecoded. Image files are
 * decoded, converted and uploaded by loadImage. A loader returns null on failure, and the public
 * entry points replace that null with a checkerboard. Software decoding of a named texture goes
 * through a cache file whose path derives from the name.
 */
#include "assets/TextureLoader.h"

#include "core/Task.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "assets/PixelFormat.h"
#include "assets/TextureDecoding.h"
#include "stream/OpenStream.h"
#include "core/Log.h"
#include "files/Paths.h"
#include "files/StandardDirectories.h"
#include "render/ImagePixels.h"
#include "render/UtilityTextures.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

constexpr uint8_t kKtx2Magic[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x32, 0x30, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kPvrVersion3 = 0x03525650;
// Length of the range arrays in loadKtx, loadKtx2 and loadPvr, so each of them must test its level
// count against this before filling its array.
constexpr uint32_t kMaxLevels = 16;
constexpr const char* kCacheFolder = "decoded-textures";

// Builds the word byte by byte, so neither the host's byte order nor the alignment of p matters.
// Each byte is widened before its shift, as a plain int could overflow at 24 bits. The caller must
// know that four bytes are there.
uint32_t ktxLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The low word comes first; the high one is widened to 64 bits before it is shifted by 32.
uint64_t ktxLe64(const uint8_t* p) { return ktxLe32(p) | static_cast<uint64_t>(ktxLe32(p + 4)) << 32; }

const char* orUnnamed(const char* name) { return name != nullptr && *name != 0 ? name : "(unnamed texture)"; }

void reportTexture(const std::string& text) { reportError(text.c_str(), false); }

bool sidesOk(uint32_t width, uint32_t height) {
    return width > 0 && height > 0 && width <= kMaxTextureSide && height <= kMaxTextureSide;
}

} // namespace

// Reads one word and moves the cursor past it. When fewer than four bytes remain it returns 0 and
// parks the cursor at the end, so later reads give 0 too; a caller that must tell a stored 0 from
// a short file has to test the remaining length first.
uint32_t readKtxWord(const uint8_t* bytes, uint64_t length, uint64_t& cursor, bool swap) {
    // The cursor is compared with the length first, since the unsigned subtraction would wrap for
    // a cursor beyond the end.
    if (bytes == nullptr || cursor > length || length - cursor < 4) {
        cursor = length;
        return 0;
    }
    uint32_t word = ktxLe32(bytes + cursor);
    cursor += 4;
    if (swap) {
        // Reverses the four bytes: 0x11223344 becomes 0x44332211.
        word = (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
    }
    return word;
}

String decodedTextureCachePath(const String& sourcePath) {
    // Both paths are compared normalised, so "x/./y" and "x/../y" forms of one file share a cache file.
    std::string path(sourcePath.view());
    normalizePath(path);
    std::string resources(getResourceDirectory().view());
    normalizePath(resources);
    // The prefix must end at a separator: with resources in /app/res, the path /app/res2/a.ktx is
    // not cut.
    if (!resources.empty() && path.size() > resources.size() && path.compare(0, resources.size(), resources) == 0 &&
        (path[resources.size()] == '/' || resources.back() == '/')) {
        path.erase(0, resources.size());
    }
    // The cache file stays under the cache folder whatever the name holds.
    std::string safe;
    size_t start = 0;
    // Rebuilds the path from its segments, split at either slash. Empty and "." segments are
    // dropped, which also removes a leading slash, and ".." becomes "__", so "../a.pvr" gives
    // "__/a.pvr" and cannot climb out of the folder. The loop ends because the last segment sets
    // start to one past the size.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        std::string segment = path.substr(start, end - start);
        if (segment == "..") segment = "__";
        if (!segment.empty() && segment != ".") {
            if (!safe.empty()) safe += '/';
            safe += segment;
        }
        start = end + 1;
    }
    if (safe.empty()) safe = "unnamed";
    return joinPath(joinPath(getCachesDirectory(), String(kCacheFolder)), String(safe.c_str()));
}

TextureLoader::TextureLoader(std::shared_ptr<ql3dContext> target) {
    device = target != nullptr ? std::move(target) : currentDevice();
}

// Takes the device from the command buffer, and falls back to the current one when there is no
// buffer or it has no device.
TextureLoader::TextureLoader(std::shared_ptr<CommandBuffer> commands) {
    commandBuffer = std::move(commands);
    device = commandBuffer != nullptr ? commandBuffer->device() : nullptr;
    if (device == nullptr) device = currentDevice();
}

TextureLoader::~TextureLoader() = default;

// Passes a made texture through unchanged. For null it logs the name and answers a checkerboard
// from the device's utility textures, so the result is null only when those cannot be had or give
// none.
std::shared_ptr<GpuTexture> TextureLoader::placeholder(const std::shared_ptr<GpuTexture>& made, const char* name) {
    if (made != nullptr) {
        return made;
    }
    debugLog((std::string("texture: cannot load ") + orUnnamed(name)).c_str());
    auto utilities = utilityTexturesOf(resolvedDevice());
    return utilities != nullptr ? utilities->checkerboard(70, 64, 64, kTextureType2D) : nullptr;
}

std::shared_ptr<GpuTexture> TextureLoader::loadByName(const String& name, Stream& stream, uint32_t storageMode) {
    return loadByName(name, stream.contents(), storageMode);
}

std::shared_ptr<GpuTexture> TextureLoader::loadByName(const String& name, StreamPtr stream, uint32_t storageMode) {
    // A null stream is loaded as an empty buffer, so it takes the same failure path as unreadable
    // bytes and also ends in the placeholder.
    std::shared_ptr<GpuTexture> made =
        stream != nullptr ? loadByName(name, stream->contents(), storageMode) : loadByName(name, MappedBuffer(), storageMode);
    // The stream is given up only after the load, because its contents are read while the texture
    // is being made.
    releaseInBackground(std::move(stream));
    return made;
}

std::shared_ptr<GpuTexture> TextureLoader::loadByName(const String& name, const MappedBuffer& bytes,
                                                      uint32_t storageMode) {
    const std::string_view text = name.view();
    std::shared_ptr<GpuTexture> made;
    // The kind comes from the name, not from the bytes. The match is case-sensitive, may lie
    // anywhere in the name and tries .pvr first, so "a.pvr.ktx" is read as PVR and "a.KTX" as an
    // image.
    if (text.find(".pvr") != std::string_view::npos) {
        made = loadPvr(bytes, name.c_str(), storageMode);
    } else if (text.find(".ktx") != std::string_view::npos) {
        made = loadKtx(bytes, name.c_str(), storageMode);
    } else {
        made = loadImage(bytes, name.c_str(), storageMode);
    }
    made = placeholder(made, name.c_str());
    if (made != nullptr) {
        made->setLabel(name.c_str());
    }
    return made;
}

std::shared_ptr<GpuTexture> TextureLoader::load(TextureFileKind kind, const MappedBuffer& bytes, uint32_t storageMode,
                                                const char* name) {
    // Stays null for a kind outside the three cases, which then gives the placeholder like a
    // failed load.
    std::shared_ptr<GpuTexture> made;
    switch (kind) {
    case TextureFileKind::Image: made = loadImage(bytes, name, storageMode); break;
    case TextureFileKind::Pvr: made = loadPvr(bytes, name, storageMode); break;
    case TextureFileKind::Ktx: made = loadKtx(bytes, name, storageMode); break;
    }
    made = placeholder(made, name);
    if (made != nullptr) {
        made->setNativeLabel(name != nullptr ? name : "");
    }
    return made;
}

void TextureLoader::generateMipmaps(const std::shared_ptr<GpuTexture>& texture) { generateMipmapsFor(*this, texture); }

DecodedTexture TextureLoader::decodeInSoftware(TextureFileKind kind, const MappedBuffer& bytes) {
    return decodeTextureFile(kind, bytes.data(), bytes.length());
}

DecodedTexture TextureLoader::readDecodeCache(const char* name, const MappedBuffer& bytes) {
    // An empty result means a miss. Without a name there is no cache path, and without bytes there
    // is no source to pass along.
    if (name == nullptr || *name == 0 || bytes.empty()) {
        return DecodedTexture();
    }
    const String path = decodedTextureCachePath(String(name));
    // The ql:: prefix is needed: inside the class the member of the same name hides the free
    // function.
    return ql::readDecodeCache(path.c_str(), bytes.data(), bytes.length());
}

DecodedTexture TextureLoader::decodeAndCache(TextureFileKind kind, const char* name, const MappedBuffer& bytes) {
    if (name == nullptr || *name == 0) {
        return decodeInSoftware(kind, bytes);
    }
    const String path = decodedTextureCachePath(String(name));
    return ql::decodeAndCache(kind, path.c_str(), bytes.data(), bytes.length());
}

// Tries the cache first and decodes only on a miss, which shows as empty pixels; the decode then
// goes through decodeAndCache. A texture without a name has no cache path and is decoded at each
// load.
DecodedTexture TextureLoader::softwarePath(TextureFileKind kind, const MappedBuffer& bytes, const char* name) {
    if (name != nullptr && *name != 0) {
        DecodedTexture cached = readDecodeCache(name, bytes);
        if (!cached.pixels.empty()) {
            return cached;
        }
        return decodeAndCache(kind, name, bytes);
    }
    return decodeInSoftware(kind, bytes);
}

// Uploads fileLevels levels, largest first, from base through one staging buffer. The ranges give
// each level's place in the source; the caller must have checked them against the source length,
// as the copy here does not.
std::shared_ptr<GpuTexture> TextureLoader::uploadLevels(uint32_t pixelFormat, uint32_t width, uint32_t height,
                                                        uint32_t fileLevels, const LevelRange* ranges,
                                                        const uint8_t* base, uint32_t storageMode) {
    auto target = resolvedDevice();
    if (target == nullptr || fileLevels == 0) {
        return nullptr;
    }
    // Levels beyond what the sides allow are dropped before the texture is made. With generateMips
    // the texture gets the full count even when the file brings fewer levels.
    fileLevels = std::min(fileLevels, textureLevelCount(width, height));
    const uint32_t levels = generateMips ? textureLevelCount(width, height) : fileLevels;
    auto texture = makeTexture(target, width, height, pixelFormat, kTextureType2D, storageMode, 1, levels, 1, 1);
    if (texture == nullptr) {
        return nullptr;
    }
    // The levels are packed without gaps in the staging buffer, whatever their spacing in the
    // source: sizes 64, 16 and 4 give a total of 84 and offsets 0, 64 and 80.
    uint64_t total = 0;
    for (uint32_t i = 0; i < fileLevels; ++i) total += ranges[i].size;
    auto staging = target->createBuffer(total, 1, 255);
    uint8_t* write = staging != nullptr ? staging->map(0, 0, 2) : nullptr;
    if (write == nullptr) {
        if (staging != nullptr) staging->unmap();
        reportTexture("texture: no staging buffer for the upload");
        return nullptr;
    }
    uint64_t offset = 0;
    for (uint32_t i = 0; i < fileLevels; ++i) {
        std::memcpy(write + offset, base + ranges[i].offset, static_cast<size_t>(ranges[i].size));
        offset += ranges[i].size;
    }
    staging->unmap();
    auto commands = uploadCommandBuffer();
    auto blit = commands != nullptr ? commands->blitEncoder() : nullptr;
    if (blit == nullptr) {
        return nullptr;
    }
    // Walks the same offsets as the memcpy loop, so both loops must add the sizes in the same
    // order. The row pitch passed to the copy is the size of a level w wide and one pixel high.
    offset = 0;
    for (uint32_t i = 0; i < fileLevels; ++i) {
        const uint32_t w = ranges[i].width;
        const uint32_t h = ranges[i].height;
        blit->copyBufferToTexture(staging, offset, static_cast<uint32_t>(textureLevelSize(
                                                       static_cast<PixelFormatCode>(pixelFormat), w, 1, 1)),
                                  texture, i, 0, 0, w, h);
        offset += ranges[i].size;
    }
    // Asked for only when the texture has more levels than were copied, and only after the copies,
    // since the generated levels derive from the uploaded ones.
    if (fileLevels < levels) {
        blit->generateMipmaps(texture);
    }
    blit->endEncoding();
    finishCommands(commands);
    return texture;
}

std::shared_ptr<GpuTexture> TextureLoader::loadKtx(const MappedBuffer& bytes, const char* name, uint32_t storageMode) {
    // loadKtx2 answers null without a report when its magic is absent, so other files go on to the
    // KTX 1 header below.
    if (auto texture = loadKtx2(bytes, name, storageMode)) {
        return texture;
    }
    const uint8_t* data = bytes.data();
    const uint64_t length = bytes.length();
    if (data == nullptr || length < 64) {
        reportTexture(std::string("KTX: file too short: ") + orUnnamed(name));
        return nullptr;
    }
    uint64_t cursor = 12;
    // The word at byte 12 shows the writer's byte order. Stored as 01 02 03 04 it reads as
    // 0x04030201 and nothing is swapped; any other value makes the later words swap.
    const bool swap = readKtxWord(data, length, cursor, false) != 0x04030201u;
    cursor = 28;
    const uint32_t internalFormat = readKtxWord(data, length, cursor, swap);
    // From here seven words are read in file order, bytes 36 to 63, each read moving the cursor.
    cursor = 36;
    const uint32_t width = readKtxWord(data, length, cursor, swap);
    uint32_t height = readKtxWord(data, length, cursor, swap);
    const uint32_t depth = readKtxWord(data, length, cursor, swap);
    // The value is dropped, but the read is needed: without it the face count would be taken from
    // this word.
    readKtxWord(data, length, cursor, swap); // array elements
    const uint32_t faces = readKtxWord(data, length, cursor, swap);
    uint32_t levels = readKtxWord(data, length, cursor, swap);
    const uint32_t keyValueBytes = readKtxWord(data, length, cursor, swap);
    const PixelFormatCode format = glInternalFormatToPixelFormat(internalFormat);
    if (format < 0) {
        reportTexture("KTX: unsupported glInternalFormat 0x" + [&] {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", internalFormat);
            return std::string(hex);
        }() + " in " + orUnnamed(name));
        return nullptr;
    }
    // KTX stores height 0 for a one-dimensional texture; it is treated as one row.
    if (height == 0) height = 1;
    if (depth > 1) {
        reportTexture("KTX: depth " + std::to_string(depth) + " read as a 2D texture: " + orUnnamed(name));
    }
    if (faces != 1 && faces != 6) {
        reportTexture("KTX: unsupported face count " + std::to_string(faces) + " in " + orUnnamed(name));
        return nullptr;
    }
    // Zero in a KTX file asks the loader to make the mipmaps; the file still holds one level.
    if (levels == 0) levels = 1;
    if (!sidesOk(width, height) || levels > kMaxLevels) {
        reportTexture("KTX: sides or level count out of range in " + std::string(orUnnamed(name)));
        return nullptr;
    }
    // The length is at least 64 here, so the subtraction cannot wrap.
    if (keyValueBytes > length - 64) {
        reportTexture(std::string("KTX: key-value data runs past the file: ") + orUnnamed(name));
        return nullptr;
    }
    auto target = resolvedDevice();
    if (target == nullptr) {
        return nullptr;
    }
    // The native path uploads the file's own blocks. Otherwise the whole file goes to the software
    // path, which does not use the ranges gathered here.
    if (!needsSoftwareDecode(format, target->supportsPixelFormat(static_cast<uint32_t>(format)))) {
        LevelRange ranges[kMaxLevels];
        cursor = 64 + keyValueBytes;
        const uint32_t fileLevels = std::min(levels, textureLevelCount(width, height));
        for (uint32_t i = 0; i < fileLevels; ++i) {
            // Each side halves per level but stops at 1: 8 x 2 goes to 4 x 1, 2 x 1 and 1 x 1.
            const uint32_t w = std::max(1u, width >> i);
            const uint32_t h = std::max(1u, height >> i);
            const uint64_t levelSize = textureLevelSize(format, w, h, 1);
            // Tested before the read, because readKtxWord would answer 0 for a missing word and
            // the fault would be reported as a wrong size.
            if (length - std::min(cursor, length) < 4) {
                reportTexture(std::string("KTX: level data missing in ") + orUnnamed(name));
                return nullptr;
            }
            const uint32_t imageSize = readKtxWord(data, length, cursor, swap);
            // A stored size above the computed one is accepted, and only the first levelSize bytes
            // are used. A smaller one would let the upload read into the next data.
            if (imageSize < levelSize || imageSize > length - cursor) {
                reportTexture(std::string("KTX: level size does not match the file in ") + orUnnamed(name));
                return nullptr;
            }
            ranges[i] = LevelRange{cursor, levelSize, w, h};
            // The stored size counts one face, so six faces of 32 bytes move the cursor by 192,
            // while only the first face is uploaded. The product is taken in 64 bits, and a step
            // past the end stops at the length, so a following level is reported as missing.
            const uint64_t step = static_cast<uint64_t>(imageSize) * faces;
            cursor = step > length - cursor ? length : cursor + step;
        }
        return uploadLevels(static_cast<uint32_t>(format), width, height, fileLevels, ranges, data, storageMode);
    }
    return uploadDecoded(softwarePath(TextureFileKind::Ktx, bytes, name), storageMode);
}

std::shared_ptr<GpuTexture> TextureLoader::loadKtx2(const MappedBuffer& bytes, const char* name,
                                                    uint32_t storageMode) {
    const uint8_t* data = bytes.data();
    const uint64_t length = bytes.length();
    // The fixed header and its index take 80 bytes, so the fixed-offset reads below need no length
    // test of their own. KTX2 is little-endian by definition, hence no swapping.
    if (data == nullptr || length < 80 || std::memcmp(data, kKtx2Magic, 12) != 0) {
        return nullptr;
    }
    const uint32_t vkFormat = ktxLe32(data + 12);
    const PixelFormatCode format = vkFormatToPixelFormat(vkFormat);
    if (format < 0) {
        reportTexture("KTX2: unsupported vkFormat " + std::to_string(vkFormat) + " in " + orUnnamed(name));
        return nullptr;
    }
    const uint32_t width = ktxLe32(data + 20);
    uint32_t height = ktxLe32(data + 24);
    if (height == 0) height = 1;
    if (ktxLe32(data + 44) != 0) {
        reportTexture(std::string("KTX2: supercompressed data is not supported: ") + orUnnamed(name));
        return nullptr;
    }
    const uint32_t faces = ktxLe32(data + 36);
    if (faces != 1 && faces != 6) {
        reportTexture("KTX2: unsupported face count " + std::to_string(faces) + " in " + orUnnamed(name));
        return nullptr;
    }
    uint32_t levels = ktxLe32(data + 40);
    if (levels == 0) levels = 1;
    // The level index starts at byte 80 with 24 bytes per level: three levels need a file of at
    // least 152 bytes. The 64-bit factor keeps the product from wrapping.
    if (!sidesOk(width, height) || levels > kMaxLevels || 80 + 24ull * levels > length) {
        reportTexture(std::string("KTX2: sides, level count or level index out of range in ") + orUnnamed(name));
        return nullptr;
    }
    auto target = resolvedDevice();
    if (target == nullptr) {
        return nullptr;
    }
    if (!needsSoftwareDecode(format, target->supportsPixelFormat(static_cast<uint32_t>(format)))) {
        LevelRange ranges[kMaxLevels];
        const uint32_t fileLevels = std::min(levels, textureLevelCount(width, height));
        for (uint32_t i = 0; i < fileLevels; ++i) {
            const uint8_t* entry = data + 80 + 24ull * i;
            const uint64_t offset = ktxLe64(entry);
            const uint64_t byteLength = ktxLe64(entry + 8);
            const uint32_t w = std::max(1u, width >> i);
            const uint32_t h = std::max(1u, height >> i);
            const uint64_t levelSize = textureLevelSize(format, w, h, 1);
            // The offset is tested first so that the subtraction cannot wrap. The length of an
            // entry covers all faces of the level, so it may exceed levelSize; the range keeps the
            // first face.
            if (offset > length || byteLength > length - offset || byteLength < levelSize) {
                reportTexture(std::string("KTX2: level data out of range in ") + orUnnamed(name));
                return nullptr;
            }
            ranges[i] = LevelRange{offset, levelSize, w, h};
        }
        return uploadLevels(static_cast<uint32_t>(format), width, height, fileLevels, ranges, data, storageMode);
    }
    return uploadDecoded(softwarePath(TextureFileKind::Ktx, bytes, name), storageMode);
}

std::shared_ptr<GpuTexture> TextureLoader::loadPvr(const MappedBuffer& bytes, const char* name, uint32_t storageMode) {
    auto target = resolvedDevice();
    const uint8_t* data = bytes.data();
    const uint64_t length = bytes.length();
    if (target == nullptr) {
        return nullptr;
    }
    // Both header forms, version 3 and the older one with its tag at byte 44, are 52 bytes long,
    // so the reads at fixed offsets below stay inside the file.
    if (data == nullptr || length < 52) {
        reportTexture(std::string("PVR: file too short: ") + orUnnamed(name));
        return nullptr;
    }
    if (ktxLe32(data) != kPvrVersion3 && std::memcmp(data + 44, "PVR!", 4) != 0) {
        reportTexture(std::string("PVR: not a PVR file: ") + orUnnamed(name));
        return nullptr;
    }
    // The switch is asked directly because the format has not been read yet. When it is set or the
    // capability is missing, the header fields are left to the software path.
    const bool native = deviceHasCapability(*target, 1) && !forceSoftwareTextureDecoding();
    if (native) {
        PixelFormatCode format = 0;
        uint32_t width = 0, height = 0, levels = 1;
        uint64_t offset = 0;
        if (ktxLe32(data) == kPvrVersion3) {
            const uint64_t kind = ktxLe64(data + 8);
            if (kind > 3) {
                reportTexture("PVR: unsupported pixel format " + std::to_string(kind) + " in " + orUnnamed(name));
                return nullptr;
            }
            static constexpr PixelFormatCode kByKind[4] = {160, 164, 162, 166};
            // A non-zero word at byte 16 selects the next code up: kind 3 gives 166, or 167 with
            // that word set.
            format = kByKind[kind] + (ktxLe32(data + 16) != 0 ? 1 : 0);
            height = ktxLe32(data + 24);
            width = ktxLe32(data + 28);
            levels = std::max(1u, ktxLe32(data + 44));
            // The pixels follow the header and its metadata: 15 bytes of metadata put them at byte
            // 67.
            offset = 52ull + ktxLe32(data + 48);
        } else {
            offset = ktxLe32(data);
            height = ktxLe32(data + 4);
            width = ktxLe32(data + 8);
            const uint32_t mips = ktxLe32(data + 12);
            const bool fourBits = (ktxLe32(data + 16) & 0xFF) == 25;
            const bool alpha = ktxLe32(data + 40) != 0;
            // Reaches the same codes as the table above by addition: alpha with four bits gives
            // 160 + 4 + 2 = 166, alpha alone 164.
            format = 160 + (alpha ? 4 : 0) + (fourBits ? 2 : 0);
            // The older header's count is used only as a sign: 2 or more means every level the
            // sides allow, and textureLevelRanges then checks that against the file length.
            levels = mips >= 2 && std::max(width, height) >= 2 ? textureLevelCount(width, height) : 1;
        }
        LevelRange ranges[kMaxLevels];
        // The order matters: sides and level count are tested before textureLevelRanges fills the
        // fixed array.
        if (!sidesOk(width, height) || levels > kMaxLevels ||
            !textureLevelRanges(format, width, height, std::min(levels, textureLevelCount(width, height)), offset,
                                length, ranges)) {
            reportTexture(std::string("PVR: header does not match the data in ") + orUnnamed(name));
            return nullptr;
        }
        return uploadLevels(static_cast<uint32_t>(format), width, height,
                            std::min(levels, textureLevelCount(width, height)), ranges, data, storageMode);
    }
    return uploadDecoded(softwarePath(TextureFileKind::Pvr, bytes, name), storageMode);
}

std::shared_ptr<GpuTexture> TextureLoader::uploadDecoded(const DecodedTexture& decoded, uint32_t storageMode) {
    // The level count is tested against this array's length before the ranges are filled. Empty
    // pixels, the sign of a failed decode, give null and so lead to the placeholder.
    LevelRange ranges[kDecodeCacheMaxLevels];
    if (decoded.pixels.empty() || decoded.levelCount == 0 || decoded.levelCount > kDecodeCacheMaxLevels ||
        !textureLevelRanges(decoded.pixelFormat, decoded.width, decoded.height, decoded.levelCount, 0,
                            decoded.pixels.length(), ranges)) {
        return nullptr;
    }
    return uploadLevels(static_cast<uint32_t>(decoded.pixelFormat), decoded.width, decoded.height, decoded.levelCount,
                        ranges, decoded.pixels.data(), storageMode);
}

// Decodes an image file, then widens, premultiplies and packs its pixels as the settings ask. The
// order is fixed: alpha must be multiplied in before packing to 16 bits, which drops it.
std::shared_ptr<GpuTexture> TextureLoader::loadImage(const MappedBuffer& bytes, const char* name,
                                                     uint32_t storageMode) {
    (void)name;
    DecodedImage image = decodeImage(bytes.data(), bytes.length(), 0);
    if (image.pixels.empty()) {
        return nullptr;
    }
    const uint32_t w = image.width;
    const uint32_t h = image.height;
    PixelFormatCode format = PixelFormats::kRGBA8Unorm;
    MappedBuffer pixels = image.pixels;
    switch (image.channels) {
    case 1: format = PixelFormats::kL8Unorm; break;
    case 2: format = PixelFormats::kLA8Unorm; break;
    case 3:
        // RGB keeps its channel order: widened to RGBA8 (alpha 255) or packed to RGB565.
        format = convertTo16Bit ? PixelFormats::kB5G6R5Unorm : PixelFormats::kRGBA8Unorm;
        pixels = expandRgbPixels(image.pixels.data(), w, h, 3, format);
        // The pixels are already packed here, so the texture takes the configured 16-bit format;
        // the packing step further down is meant for four-channel images.
        if (convertTo16Bit) format = sixteenBitFormat;
        break;
    default: break;
    }
    if (pixels.empty()) {
        return nullptr;
    }
    if (premultiplyAlpha && format == PixelFormats::kRGBA8Unorm) {
        // Premultiplying writes in place, so read-only pixels are first copied into a writable
        // buffer.
        if (pixels.isReadOnly()) {
            MappedBuffer copy = MappedBuffer::createAnonymous(pixels.length());
            if (copy.data() == nullptr) return nullptr;
            std::memcpy(copy.data(), pixels.data(), pixels.length());
            pixels = copy;
        }
        premultiplyRgba8(pixels.data(), static_cast<uint64_t>(w) * h);
    }
    if (convertTo16Bit && format == PixelFormats::kRGBA8Unorm) {
        pixels = expandRgbPixels(pixels.data(), w, h, 4, PixelFormats::kB5G6R5Unorm);
        format = sixteenBitFormat;
        if (pixels.empty()) return nullptr;
    }
    // A 1 x 1 image has no smaller level, so it keeps one even with generateMips set.
    const uint32_t levels = generateMips && std::max(w, h) > 1 ? textureLevelCount(w, h) : 1;
    auto texture = makeTextureWithPixels(resolvedDevice(), pixels, w, h,
                                         static_cast<uint32_t>(textureLevelSize(format, w, 1, 1)),
                                         static_cast<uint32_t>(format), kTextureType2D, storageMode, 1, levels, 1, 1);
    if (texture != nullptr && levels >= 2) {
        generateMipmaps(texture);
    }
    return texture;
}

void installTextureLoaderHook() {
    setTextureFileLoader([](const TextureLoadSettings& settings, const String& name, const MappedBuffer& bytes) {
        // Each call builds its own loader from the settings it is given, so nothing carries over
        // between files.
        TextureLoader loader(settings);
        return loader.loadByName(name, bytes, 2);
    });
}

} // namespace ql
