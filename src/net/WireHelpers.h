#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ByteStream.h"
#include "core/CompressedString.h"
#include "core/LongId.h"
#include "core/String.h"

// Field encodings that many message bodies share. Readers stop at the stream's sticky failure: a list
// count is checked against the bytes that remain before anything is allocated.

namespace ql::wire {

using TextPtr = std::unique_ptr<String>;
using TextList = std::unique_ptr<std::vector<TextPtr>>;

// An owned byte block with its length (-1 = none).
struct ByteBlock {
    std::unique_ptr<char[]> bytes;
    int32_t length = -1;

    bool present() const { return bytes != nullptr && length >= 0; }
    void reset() {
        bytes.reset();
        length = -1;
    }
    void assign(const void* data, int32_t n);
};

// int32 length then the bytes; none as -1.
void writeBlock(ByteStream& stream, const ByteBlock& block);
// Reads what writeBlock wrote, at most maxLength bytes.
void readBlock(ByteStream& stream, ByteBlock& block, int32_t maxLength = kMaxStringLength);

// int32 count, then each element as a nullable text; an absent list is -1.
void writeTextList(ByteStream& stream, const std::vector<TextPtr>* list);
TextList readTextList(ByteStream& stream);

// A present flag, then the text when present.
void writeOptionalText(ByteStream& stream, const String* text);
TextPtr readOptionalText(ByteStream& stream);

// A present flag, then the id as two 4-byte ints.
void writeOptionalLongId(ByteStream& stream, const LongId* id);
std::unique_ptr<LongId> readOptionalLongId(ByteStream& stream);

// A compressed text as a byte block (-1 when absent or empty).
void writeCompressed(ByteStream& stream, const CompressedString* text);
std::unique_ptr<CompressedString> readCompressed(ByteStream& stream);

// Sets the stream's sticky failure (a malformed field).
void failStream(ByteStream& stream);

// A count read from the wire that cannot be honoured with the bytes left (each element needs at least
// minBytes) fails the stream; otherwise the count is returned (0 on failure).
int32_t checkedCount(ByteStream& stream, int32_t count, int32_t minBytes);

} // namespace ql::wire
