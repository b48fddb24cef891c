/*
 * Builds a whole pack in memory as one string: a header, the stored bytes of the entries in the
 * order given, then a directory of fixed-size records, each followed by its name. Entries and
 * directory go through the same optional steps in the same order: compress, digest, encipher. The
 * header is filled in last, once sizes and offsets are known. Compression needs
 * QL_PACK_BUILDER_LZMA; asking for it without that macro aborts.
 */
#pragma once

// Writes pack files for tests, fuzz seeds and benchmarks (the engine only reads them).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "stream/PackCipher.h"
#include "stream/PackReader.h"
#include "core/DigestRecordStore.h"

#ifdef QL_PACK_BUILDER_LZMA
#include <lzma/LzmaEnc.h>
#endif

namespace ql::test {

struct PackBuilderEntry {
    std::string name;
    std::string data;
    // Callers set these flags by position, so their order matters: {"a", "x", false, true} means
    // not compressed, digest flag set, not enciphered.
    bool lzma = false;
    bool digest = false;
    bool enciphered = false;
};

struct PackBuilderOptions {
    bool encipherDirectory = false;
    bool compressDirectory = false;
    bool digestDirectory = false;
    const uint8_t* keyContext = nullptr; // 56 bytes; needed when anything is enciphered
};

// A key context whose bytes are seed, seed + 1, ...
inline DigestRecordStore::Record testKeyContext(uint8_t seed) {
    DigestRecordStore::Record record{};
    for (size_t i = 0; i < record.size(); ++i) {
        // The cast wraps at 256, so with seed 250 the byte at index 6 is 0.
        record[i] = static_cast<uint8_t>(seed + i);
    }
    return record;
}

#ifdef QL_PACK_BUILDER_LZMA
inline std::string lzmaCompress(const std::string& data) {
    struct Alloc {
        static void* alloc(void*, size_t size) { return std::malloc(size); }
        static void release(void*, void* address) { std::free(address); }
    };
    ISzAlloc allocator{Alloc::alloc, Alloc::release};
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = 1 << 16;
    // Five bytes for the LZMA properties come first, then room for data that grows when
    // compressed: 2 input bytes get 2 + 1 + 1024 + 5 = 1032.
    std::string out(data.size() + data.size() / 2 + 1024 + 5, '\0');
    SizeT destLength = out.size() - 5;
    SizeT propsSize = 5;
    SRes result = LzmaEncode(reinterpret_cast<Byte*>(&out[5]), &destLength, reinterpret_cast<const Byte*>(data.data()),
                             data.size(), &props, reinterpret_cast<Byte*>(&out[0]), &propsSize, 0, nullptr, &allocator,
                             &allocator);
    if (result != SZ_OK) {
        std::abort();
    }
    out.resize(5 + destLength);
    return out;
}
#endif

// Overwrites bytes in place, low byte first, and never grows the string, so at + bytes must lie
// within it. Value 0x0102 in two bytes becomes 02 01.
inline void putLe(std::string& out, size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[at + i] = static_cast<char>(value >> (8 * i));
    }
}

inline std::string buildPack(const std::vector<PackBuilderEntry>& entries, const PackBuilderOptions& options = {}) {
    std::string file(kPackHeaderSize, '\0');
    std::string directory;
    for (const PackBuilderEntry& e : entries) {
        std::string stored = e.data;
        uint16_t flags = 0;
        if (e.lzma) {
#ifdef QL_PACK_BUILDER_LZMA
            stored = lzmaCompress(e.data);
            flags |= PackFlags::kMethodLzma;
#else
            std::abort();
#endif
        }
        uint8_t digest[32];
        // Taken after compression but before enciphering, so a reader must decipher before it can
        // compare. The record holds the digest even when kDigest is not set.
        sha256(stored.data(), stored.size(), digest);
        const uint64_t offset = file.size();
        if (e.enciphered) {
            flags |= PackFlags::kEnciphered;
            // The keystream position is the entry's absolute offset in the pack, so the offset
            // must be fixed before the data is appended.
            packCipherXor(reinterpret_cast<uint8_t*>(stored.data()), reinterpret_cast<const uint8_t*>(stored.data()),
                          stored.size(), options.keyContext, offset);
        }
        if (e.digest) {
            flags |= PackFlags::kDigest;
        }
        file += stored;
        std::string record(kPackEntryRecordSize, '\0');
        putLe(record, 0, flags, 2);
        putLe(record, 2, e.name.size(), 2);
        putLe(record, 4, e.data.size(), 8);
        putLe(record, 12, offset, 8);
        putLe(record, 20, stored.size(), 8);
        std::memcpy(&record[28], digest, 32);
        directory += record + e.name;
    }
    PackHeader header;
    header.magic = kPackMagic;
    header.version = kPackVersion;
    header.entryCount = static_cast<uint32_t>(entries.size());
    // Taken before compression replaces the directory, so this is the plain size;
    // directoryStoredSize below is the size in the file.
    header.directorySize = directory.size();
    if (options.compressDirectory) {
#ifdef QL_PACK_BUILDER_LZMA
        directory = lzmaCompress(directory);
        header.flags |= PackFlags::kCompressed;
#else
        std::abort();
#endif
    }
    if (options.digestDirectory) {
        header.flags |= PackFlags::kDigest;
    }
    sha256(directory.data(), directory.size(), header.directoryDigest);
    header.directoryOffset = file.size();
    header.directoryStoredSize = directory.size();
    if (options.encipherDirectory) {
        header.flags |= PackFlags::kEnciphered;
        packCipherXor(reinterpret_cast<uint8_t*>(directory.data()), reinterpret_cast<const uint8_t*>(directory.data()),
                      directory.size(), options.keyContext, header.directoryOffset);
    }
    if (options.keyContext) {
        DigestRecordStore::keyOf(options.keyContext, header.keyId);
    }
    // Replaces the zero bytes reserved at the start, which keeps the recorded offsets valid.
    header.encode(reinterpret_cast<uint8_t*>(file.data()));
    return file + directory;
}

} // namespace ql::test
