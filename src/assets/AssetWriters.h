#pragma once

#include <cstdint>
#include <memory>

#include "core/ByteStream.h"
#include "core/String.h"

// Byte streams over whole files, user documents, and the decoded-texture cache file written back through
// a stream.

namespace ql {

class JsonNode;

// A ByteStream over a file's whole contents; `stream` is null when the file could not be opened (or is
// larger than a ByteStream holds).
struct ByteStreamFile {
    explicit ByteStreamFile(const char* path);
    String path;
    std::unique_ptr<ByteStream> stream;
};

// A JSON object document from the documents folder, else from the resource folder; null (a debug line)
// when missing, unparsable or not an object.
std::unique_ptr<JsonNode> loadUserDocument(const char* path);

// The decoded-texture cache file: a 28-byte packed little-endian header (u16 version 1, u64 source length,
// u64 FNV-1a 64 of the source bytes, u16 width, u16 height, u16 level count, u32 pixel format), then the
// pixel bytes.
constexpr size_t kDecodedTextureHeaderSize = 28;
struct DecodedTextureHeader {
    uint16_t version = 1;
    uint64_t sourceLength = 0;
    uint64_t sourceHash = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t levelCount = 0;
    uint32_t pixelFormat = 0;
};
uint64_t fnv1a64(const uint8_t* data, uint64_t length);
// Writes header and pixels to `path` (created or truncated); false when the file cannot be written whole.
bool writeDecodedTextureCache(const char* path, const DecodedTextureHeader& header, const uint8_t* pixels,
                              uint64_t pixelBytes);
// Reads a header back; false for a short or other-version file.
bool readDecodedTextureHeader(const uint8_t* bytes, uint64_t size, DecodedTextureHeader* header);

} // namespace ql
