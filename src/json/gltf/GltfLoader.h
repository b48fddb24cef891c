#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/gltf/GltfDocument.h"

// Loading glTF 2.0 documents: a JSON text (".gltf") or a GLB container, opened through the stream
// interface (so through the virtual file system's mounts), parsed, converted into a GltfDocument and
// given the bytes of its buffers.
//
// Every document that a loader hands out has been checked as a whole: every index into the document's
// lists is in range, every buffer holds exactly its byteLength bytes, every buffer view lies inside its
// buffer and every accessor (and its sparse storage) inside its buffer view, so the model importer may
// read elements without further bounds tests. Anything else fails the whole document: the failure is
// reported once (reportError, naming the file) and the loader returns an empty document (which has no
// scenes, so the importer rejects it).
//
// Limits on what a file may make the loader read (GltfLoadLimits, defaults below): the size of the
// document file and of every external buffer file, the number of buffers and each buffer's byteLength;
// the JSON text may nest arrays and objects at most kGltfMaxJsonDepth deep.
//
// Buffer URIs: a base64 data URI (of the octet-stream or glTF-buffer type), or a relative path below
// the document's folder: no leading '/', no "..", "." or empty component, no backslash, no NUL and no
// scheme ("name:"). Any other URI fails the document.
//
// Safe to call from several threads at once for different files.

namespace ql {

struct GltfLoadLimits {
    uint32_t maxBufferCount = 8;
    uint64_t maxFileSize = 32u * 1024u * 1024u;      // the document, and each external buffer file
    uint64_t maxBufferLength = 32u * 1024u * 1024u;  // each buffer's byteLength
};

// Deepest nesting of arrays and objects accepted in a document's JSON text.
constexpr int kGltfMaxJsonDepth = 64;

// Where the bytes of buffers come from.
struct GltfLoadContext {
    // Folder of the document: external buffer files are found below it.
    std::string baseDirectory;
    // The binary chunk's data of a GLB container (null for a text document); buffers without a uri take
    // their bytes from its start.
    const uint8_t* binaryChunk = nullptr;
    uint64_t binaryChunkLength = 0;
    GltfLoadLimits limits;
    // Names the document in failure reports (may be empty).
    std::string sourceName;
};

// Base64 without line breaks: n a multiple of 4, '=' only as the last one or two characters. Out is
// emptied first; false (out empty) for any other text. n = 0 gives true and nothing.
bool decodeBase64Buffer(const char* text, size_t n, std::vector<uint8_t>& out);

// The payload of a buffer's data URI: the uri starts with the 36-byte octet-stream base64 prefix and the
// payload follows the next byte (the separator, whatever it is); false for any other uri.
bool gltfDataUriPayload(std::string_view uri, std::string_view& payload);
// A uri that may name a file beside the document (see the header comment).
bool isSafeGltfBufferUri(std::string_view uri);

// A document from the bytes of a JSON text (false and an empty document on failure).
bool parseGltfText(const uint8_t* bytes, size_t size, const GltfLoadContext& context, GltfDocument& out);
// A document from the bytes of a GLB container: at least 20 bytes, within the file limit, the glTF magic,
// a first chunk of JSON type inside the container's declared length, which must lie inside the bytes; the
// chunk that follows, when it is of binary type, serves the buffers without uri. context.binaryChunk is
// ignored (the container's own chunk is used).
bool parseGltfBinary(const uint8_t* bytes, size_t size, const GltfLoadContext& context, GltfDocument& out);

// Open the file by (virtual) path and load it; the document's folder is the path up to its last '/'.
// A file that cannot be opened is reported on the standard error stream; every other failure through
// reportError. Empty document on any failure.
GltfDocument readGltfText(const char* path, const GltfLoadLimits& limits = GltfLoadLimits());
GltfDocument readGltfBinary(const char* path, const GltfLoadLimits& limits = GltfLoadLimits());

} // namespace ql
