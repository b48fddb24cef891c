/*
 * Opens whole files as byte streams, loads user JSON documents, and writes and reads the header of
 * the decoded-texture cache. The cache header is packed byte by byte through putLe and getLe, so
 * its layout depends on neither the processor nor struct padding. Writer and reader share fixed
 * offsets and must be changed together.
 */
#include "assets/AssetWriters.h"

#include "assets/JsonDocuments.h"
#include "stream/OpenStream.h"
#include "core/Log.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"
#include "json/JsonParser.h"

namespace ql {

namespace {

// Low byte first: 0x0102 in two bytes is stored as 02 01.
void putLe(uint8_t* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint64_t getLe(const uint8_t* in, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        // The byte is widened before the shift, because shifting a 32-bit value by 32 or more is
        // undefined.
        value |= static_cast<uint64_t>(in[i]) << (8 * i);
    }
    return value;
}

} // namespace

ByteStreamFile::ByteStreamFile(const char* filePath) : path(filePath ? filePath : "") {
    StreamPtr file = openStream(filePath ? filePath : "", 0);
    if (!Stream::isOpen(file)) {
        return;
    }
    const MappedBuffer& contents = file->contents();
    // ByteStream takes a signed 32-bit length, so the cast below must not overflow.
    if (contents.length() > 0x7FFFFFFEu) {
        return;
    }
    stream = std::make_unique<ByteStream>(contents.data(), static_cast<int32_t>(contents.length()));
}

std::unique_ptr<JsonNode> loadUserDocument(const char* path) {
    const String name(path ? path : "");
    // A file in the documents folder hides the resource of the same name. The choice rests on
    // existence alone: if that file fails to parse, the resource is not tried.
    String full = joinPath(getDocumentsDirectory(), name);
    if (!realFileExists(full.c_str())) {
        full = joinPath(getResourceDirectory(), name);
    }
    std::unique_ptr<JsonNode> document;
    {
        JsonQuietErrorsScope quiet;
        document = loadJsonDocument(full.c_str());
    }
    if (!document || !document->isObject()) {
        debugLog(String::format("no user document at %s", full.c_str()));
        return nullptr;
    }
    return document;
}

uint64_t fnv1a64(const uint8_t* data, uint64_t length) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint64_t i = 0; i < length; ++i) {
        hash = (hash ^ data[i]) * 0x100000001B3ull;
    }
    return hash;
}

bool writeDecodedTextureCache(const char* path, const DecodedTextureHeader& header, const uint8_t* pixels,
                              uint64_t pixelBytes) {
    StreamPtr file;
    openStreamInto(file, path ? path : "", StreamMode::kWrite, 0);
    if (!Stream::isOpen(file) || !file->isWritable() || (!pixels && pixelBytes > 0)) {
        return false;
    }
    uint8_t bytes[kDecodedTextureHeaderSize];
    // Offsets are running sums of the field sizes: 2, then 8 to 10, 8 to 18, three times 2 to 24,
    // and 4 to 28.
    putLe(bytes, header.version, 2);
    putLe(bytes + 2, header.sourceLength, 8);
    putLe(bytes + 10, header.sourceHash, 8);
    putLe(bytes + 18, header.width, 2);
    putLe(bytes + 20, header.height, 2);
    putLe(bytes + 22, header.levelCount, 2);
    putLe(bytes + 24, header.pixelFormat, 4);
    // Pixels are written only after the whole header went out, and a short write of either gives
    // false.
    return file->write(bytes, sizeof bytes) == sizeof bytes && file->write(pixels, pixelBytes) == pixelBytes;
}

bool readDecodedTextureHeader(const uint8_t* bytes, uint64_t size, DecodedTextureHeader* header) {
    // The size test comes before the version is read, so a short buffer is not overrun. The result
    // is filled only on success, and a null header just checks the bytes.
    if (!bytes || size < kDecodedTextureHeaderSize || getLe(bytes, 2) != 1) {
        return false;
    }
    DecodedTextureHeader h;
    h.sourceLength = getLe(bytes + 2, 8);
    h.sourceHash = getLe(bytes + 10, 8);
    h.width = static_cast<uint16_t>(getLe(bytes + 18, 2));
    h.height = static_cast<uint16_t>(getLe(bytes + 20, 2));
    h.levelCount = static_cast<uint16_t>(getLe(bytes + 22, 2));
    h.pixelFormat = static_cast<uint32_t>(getLe(bytes + 24, 4));
    if (header) {
        *header = h;
    }
    return true;
}

} // namespace ql
