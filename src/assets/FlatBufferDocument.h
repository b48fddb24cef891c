#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/MappedBuffer.h"

// FlatBuffers documents stored as one Zstandard frame: read whole through a stream, decompressed, and
// verified before anyone reads a field (the root offset, the root table and its vtable must lie inside
// the buffer, aligned, and the file identifier must match).

namespace ql {

constexpr uint64_t kMaxFlatBufferDocumentSize = 256ull << 20;

// Checks a FlatBuffers buffer's root table; `identifier` (4 characters) may be null.
bool verifyFlatBufferRoot(const uint8_t* data, size_t size, const char* identifier);

// The decompressed, verified document at `path`, or an empty buffer (reported) when the file is missing,
// does not decompress, is larger than kMaxFlatBufferDocumentSize or fails verification. `verifyTyped`
// (may be null) runs the generated verifier of the document's own root type after the generic check.
MappedBuffer loadZstdFlatBuffer(const char* path, const char* identifier,
                                const std::function<bool(const uint8_t*, size_t)>& verifyTyped = nullptr);

} // namespace ql
