#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include <string>

#include "assets/WholeFileReaders.h"
#include "models/ModelFile_generated.h"

// The binary model file: the layout of a glTF binary container whose first chunk holds a FlatBuffers
// buffer (tables of ModelFile.fbs) instead of JSON text, with the chunk type "FLA2"; the second chunk holds
// the raw bytes that accessors point into.
//
//   0   12  lead-in (magic, version, total length), not read
//   12  4   length L of the FlatBuffers buffer
//   16  4   signature "FLA2"
//   20  L   the FlatBuffers buffer (its root offset counted from byte 20)
//   20+L 8  the binary chunk's header, not read
//   28+L …  the binary chunk, to the end of the file
//
// Every file is checked before a table is read: its size, its signature, L against the file, and the whole
// FlatBuffers buffer with the FlatBuffers verifier (offsets, vector lengths, strings, nesting). Indices and
// accessor ranges are checked where they are followed (AccessorView::make, the importers).

namespace ql {

namespace ModelFileLimits {
constexpr uint64_t kMinimumSize = 20;        // a smaller file is refused
constexpr uint64_t kMaximumSize = kMaxModelFileBytes; // 32 MiB; a larger file is refused
constexpr uint32_t kSignature = kModelFileSignature;   // "FLA2"
constexpr uint32_t kOldSignature = 0x54414C46; // "FLAT": an older layout, recognised and refused
constexpr uint32_t kHeaderSize = 20;
constexpr uint32_t kChunkHeaderSize = 8;
} // namespace ModelFileLimits

// The file's binary data chunk.
struct BinaryChunk {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    // The bytes of the file's external buffers, by buffer index (an entry without data, or a buffer past
    // the list, is read from this chunk); null: every buffer is this chunk.
    const std::vector<BinaryChunk>* buffers = nullptr;
};

enum class ModelFileKind {
    kModel,        // a binary model file
    kOldLayout,    // the refused older layout
    kOther,        // not a binary model file (a glTF text or binary file, for instance)
    kTooSmall,
    kTooLarge,
};

// The size test and the signature of a file's bytes, without reading further.
ModelFileKind classifyModelFile(const uint8_t* bytes, uint64_t size);
// The four signature bytes at offset 16 as characters, each masked to its low 7 bits ("" when too short).
std::string modelFileSignatureText(const uint8_t* bytes, uint64_t size);

// A checked view of a binary model file's bytes (which must outlive it).
struct ModelFileView {
    const modelfile::Gltf* root = nullptr;
    BinaryChunk chunk;
};

// Checks the bytes (size, signature, L, the FlatBuffers verifier) and gives the view; false with a message
// (without the file's name) otherwise.
bool openModelFileView(const uint8_t* bytes, uint64_t size, ModelFileView& view, std::string& message);

} // namespace ql
