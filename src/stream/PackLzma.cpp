// One-shot LZMA decoding of pack directories and entries, with the LZMA SDK decoder that core carries.
#include <cstdlib>
#include <lzma/LzmaDec.h>

#include "stream/PackReader.h"

namespace ql {

namespace {

void* lzmaAlloc(void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void lzmaFree(void*, void* address) { std::free(address); }

} // namespace

bool decodeLzmaExact(const uint8_t properties[5], const uint8_t* input, size_t inputLength, uint8_t* output,
                     size_t outputLength) {
    ISzAlloc allocator{lzmaAlloc, lzmaFree};
    SizeT destLength = outputLength;
    SizeT sourceLength = inputLength;
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    SRes result = LzmaDecode(output, &destLength, input, &sourceLength, properties, LZMA_PROPS_SIZE, LZMA_FINISH_END,
                             &status, &allocator);
    return result == SZ_OK && destLength == outputLength && status != LZMA_STATUS_NEEDS_MORE_INPUT;
}

} // namespace ql
