#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stream/PackCipher.h"
#include "stream/Stream.h"
#include "core/DigestRecordStore.h"
#include "core/MappedBuffer.h"

// Pack files: one file holding many named entries, each stored plain or LZMA-compressed, optionally
// enciphered and optionally checked against a SHA-256 digest.
//
// Format (integers little-endian, offsets from the start of the file):
//
//   Header, 105 bytes
//     0   4  magic "QLP!"
//     4   4  version, 1
//     8   4  directory flags: 0x1 LZMA-compressed, 0x10 checked against the directory digest, 0x100 enciphered
//    12   4  entry count
//    16   8  directory offset
//    24   8  directory size after decompression
//    32   8  directory stored size
//    40  32  key id: SHA-256 of the 56-byte key context (32-byte key, 24-byte nonce) that enciphers the pack
//    72  32  SHA-256 of the stored directory bytes after deciphering
//   104   1  reserved
//
//   Entry data, between the header and the directory.
//
//   Directory, last in the file (directory offset + stored size = file length): enciphered as a whole
//   (0x100); then, with 0x1, an LZMA stream (5 properties bytes, then the compressed data) that decodes to
//   exactly the size after decompression; the plain directory is `entry count` records back to back:
//     0   2  entry flags: bits 0-3 method (0 stored, 1 LZMA with a 5-byte properties prefix),
//            0x10 checked against the entry digest, 0x100 enciphered
//     2   2  name length n
//     4   8  size after decompression (equal to the stored size for method 0)
//    12   8  data offset
//    20   8  stored size
//    28  32  SHA-256 of the stored bytes after deciphering
//    60   n  the name, ending at its first zero byte or at n
//
//   Cipher: packCipherXor (PackCipher.h) with the pack's key context; every enciphered byte uses the
//   keystream byte of its own offset in the file. Enciphered entries may not overlap other entries.
//
// Every field, count, offset and length is checked against the file before use; a pack that fails any
// check is refused as a whole. Entry names must be relative paths without "..", backslash or empty
// components. Keys come from a key source (a DigestRecordStore of key contexts found by key id; the
// process default store when none is given); a missing key makes the pack (enciphered directory) or the
// entry (enciphered entry) unreadable, nothing more.

namespace ql {

constexpr size_t kPackHeaderSize = 105;
constexpr uint32_t kPackMagic = 0x21504C51u; // "QLP!"
constexpr uint32_t kPackVersion = 1;
constexpr size_t kPackEntryRecordSize = 60;
// Caps on sizes that come from a pack: the plain directory and one decompressed entry.
constexpr uint64_t kMaxPackDirectorySize = 64ull << 20;
constexpr uint64_t kMaxPackEntrySize = 512ull << 20;

namespace PackFlags {
constexpr uint32_t kCompressed = 0x1;  // directory: LZMA
constexpr uint32_t kMethodMask = 0xF;  // entry: compression method
constexpr uint32_t kMethodStored = 0;
constexpr uint32_t kMethodLzma = 1;
constexpr uint32_t kDigest = 0x10;
constexpr uint32_t kEnciphered = 0x100;
} // namespace PackFlags

struct PackHeader {
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t flags = 0;
    uint32_t entryCount = 0;
    uint64_t directoryOffset = 0;
    uint64_t directorySize = 0;
    uint64_t directoryStoredSize = 0;
    uint8_t keyId[32]{};
    uint8_t directoryDigest[32]{};

    // Decodes the 105 header bytes.
    static PackHeader decode(const uint8_t bytes[kPackHeaderSize]);
    // Encodes into 105 bytes (the reserved byte is 0).
    void encode(uint8_t bytes[kPackHeaderSize]) const;
};

// Copies the first 105 bytes of an open stream: from its contents when it is in memory, else by reading
// at 0 and restoring the position. False for a closed or shorter stream.
bool readPackHeader(Stream& stream, uint8_t destination[kPackHeaderSize]);
// The stream is open, holds a whole header, and it has the pack magic and version 1.
bool isPackFile(const StreamPtr& stream);
// The header could be read and its directory flags have 0x100 (the pack needs a key).
bool packNeedsKey(const StreamPtr& stream);

// Whether a name taken from outside bytes is a safe relative path: not empty, not absolute, no NUL, no
// backslash, no empty, "." or ".." component, and not an archive path ("key:/rest").
bool isSafeRelativeName(std::string_view name);

// One entry as the directory describes it (validated).
struct PackEntry {
    std::string name;
    uint16_t flags = 0;
    uint64_t size = 0;       // after decompression
    uint64_t dataOffset = 0; // from the start of the file
    uint64_t storedSize = 0;
    uint8_t digest[32]{};
    uint32_t record = 0;     // index of its record in the directory
};

// The entries of one pack, served from the pack's bytes (shared with the stream it was made from, so
// that stream may be released). Entry streams keep their own reference to the bytes and may outlive the
// reader. Safe to use from several threads: lookups are read-only, and the in-place deciphering of an
// entry happens once, under the reader's mutex.
class PackReader {
public:
    // A reader over an open stream, or null when the stream is not an acceptable pack (nothing is
    // reported; the caller decides). The stream's mode decides whether entries are deciphered in place
    // (StreamMode::kWritableMapping over writable bytes) or into copies. A null key source uses
    // DigestRecordStore::defaultStore().
    static std::unique_ptr<PackReader> create(Stream& stream, std::shared_ptr<DigestRecordStore> keySource = nullptr);
    static std::unique_ptr<PackReader> create(const StreamPtr& stream,
                                              std::shared_ptr<DigestRecordStore> keySource = nullptr);
    // The same for a file opened with openStream (mode 0).
    static std::unique_ptr<PackReader> openFile(const char* path, std::shared_ptr<DigestRecordStore> keySource = nullptr);

    PackReader(const PackReader&) = delete;
    PackReader& operator=(const PackReader&) = delete;
    virtual ~PackReader();

    // Exact, case-sensitive lookup; null when absent.
    const PackEntry* findEntry(std::string_view name) const;
    const PackEntry* findEntry(const char* name) const { return findEntry(std::string_view(name ? name : "")); }

    // A new stream over the entry (owned by the caller), or null when there is no such entry. The stream
    // is closed when the entry's key is missing or its digest does not match.
    Stream* openEntry(const char* name, unsigned mode);

    // The entries in name order.
    const std::vector<PackEntry>& entries() const { return entries_; }
    const PackHeader& header() const { return header_; }
    // The pack's bytes (non-empty for a loaded reader).
    const MappedBuffer& contents() const { return contents_; }

    // The entry's current flags (0x100 is cleared once it was deciphered in place).
    uint16_t entryFlags(const PackEntry& entry) const;
    void setEntryFlags(const PackEntry& entry, uint16_t flags);

private:
    PackReader(std::shared_ptr<DigestRecordStore> keySource, MappedBuffer contents, int mode);
    bool readDirectory();
    bool parseRecords(const uint8_t* directory, uint64_t length);
    const uint8_t* findKey() const;

    std::shared_ptr<DigestRecordStore> keySource_;
    MappedBuffer contents_;
    PackHeader header_;
    int mode_ = 0;
    bool inPlace_ = false;
    std::vector<PackEntry> entries_;
    std::unordered_map<std::string_view, size_t> index_;
    mutable std::mutex mutex_;
    std::vector<uint16_t> flags_;   // by record, under mutex_
    std::vector<uint8_t> checked_;  // digest result by record (0 unknown, 1 good, 2 bad), under mutex_
};

// Decodes an LZMA stream given as 5 properties bytes followed by `inputLength` compressed bytes into
// exactly `outputLength` bytes. False when the data is damaged or decodes to another length.
bool decodeLzmaExact(const uint8_t properties[5], const uint8_t* input, size_t inputLength, uint8_t* output,
                     size_t outputLength);

} // namespace ql
