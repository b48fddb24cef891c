/*
 * Loads a Zstandard-compressed FlatBuffers document and hands it out only after verification.
 * loadZstdFlatBuffer opens and unwraps the stream, then applies the size limit, the generic root
 * check and the optional typed check; a failure is reported and gives an empty buffer.
 */
#include "assets/FlatBufferDocument.h"

#include <flatbuffers/flatbuffers.h>

#include "stream/DecodingStream.h"
#include "stream/OpenStream.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

// Any root table: its offset, vtable and table bounds, without knowing its fields.
struct AnyRootTable : public flatbuffers::Table {
    bool Verify(flatbuffers::Verifier& verifier) const { return VerifyTableStart(verifier) && verifier.EndTable(); }
};

} // namespace

bool verifyFlatBufferRoot(const uint8_t* data, size_t size, const char* identifier) {
    // The smallest accepted buffer is 12 bytes: root offset 4, the table's vtable offset 4, and
    // the vtable's two 16-bit sizes.
    if (!data || size < sizeof(flatbuffers::uoffset_t) + sizeof(flatbuffers::soffset_t) + sizeof(uint16_t) * 2 || size > kMaxFlatBufferDocumentSize) {
        return false;
    }
    flatbuffers::Verifier verifier(data, size);
    return verifier.VerifyBuffer<AnyRootTable>(identifier);
}

MappedBuffer loadZstdFlatBuffer(const char* path, const char* identifier,
                                const std::function<bool(const uint8_t*, size_t)>& verifyTyped) {
    StreamPtr stream = openStream(path ? path : "", 0);
    if (!stream) {
        reportError(String::format("cannot open %s", path ? path : ""));
        return MappedBuffer();
    }
    wrapInZstdStream(stream);
    MappedBuffer document = stream->contents();
    // The order matters: the 64-bit length is limited before it is narrowed to size_t, and
    // verifyTyped runs only on a buffer whose root has passed.
    if (document.length() > kMaxFlatBufferDocumentSize ||
        !verifyFlatBufferRoot(document.data(), static_cast<size_t>(document.length()), identifier) ||
        (verifyTyped && !verifyTyped(document.data(), static_cast<size_t>(document.length())))) {
        reportError(String::format("%s is not a valid document", path ? path : ""));
        return MappedBuffer();
    }
    return document;
}

} // namespace ql
