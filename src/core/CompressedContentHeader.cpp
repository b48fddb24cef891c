/*
 * Recognises the two header forms by their leading bytes and size limits, and writes the LZMA
 * form. A parsed header stays Unknown until every check of one form has passed.
 */
#include "core/CompressedContentHeader.h"

#include <cstring>

#include "lzma/LzmaDec.h"

namespace ql {

CompressedContentHeader CompressedContentHeader::parse(const uint8_t* bytes, size_t length,
                                                       bool allowAlternativeProperties) {
    CompressedContentHeader header;
    if (bytes == nullptr || length < kSize) {
        return header;
    }
    const uint32_t size = readLittleEndian32(bytes + 5);
    const bool lzmaByte = bytes[0] == kLzmaPropertiesByte ||
                          (allowAlternativeProperties && bytes[0] == kLzmaPropertiesByteAlternative);
    if (lzmaByte && bytes[1] == 0 && bytes[2] == 0 && size < kMaxLzmaSize) {
        // Decoded only to validate the properties; the result is dropped and the dictionary size
        // is read from the header bytes.
        CLzmaProps properties;
        if (LzmaProps_Decode(&properties, bytes, kLzmaPropertiesSize) == SZ_OK) {
            header.kind = CompressedContentKind::Lzma;
            header.uncompressedSize = size;
            header.dictionarySize = readLittleEndian32(bytes + 1);
            return header;
        }
    }
    // A header whose LZMA properties failed to decode also gets here, but cannot match, as its
    // first byte is not Q.
    if (std::memcmp(bytes, kLzhamMagic, sizeof kLzhamMagic) == 0 && size < kMaxLzhamSize) {
        header.kind = CompressedContentKind::Lzham;
        header.uncompressedSize = size;
        header.dictionarySizeLog2 = bytes[4];
    }
    return header;
}

void CompressedContentHeader::writeLzma(uint8_t* out, const uint8_t* properties, uint32_t uncompressedSize) {
    std::memcpy(out, properties, kLzmaPropertiesSize);
    // Lowest byte first: 0x00012345 is stored as 45 23 01 00, filling out[5] to out[8].
    for (int i = 0; i < 4; ++i) {
        out[5 + i] = static_cast<uint8_t>(uncompressedSize >> (8 * i));
    }
}

} // namespace ql
