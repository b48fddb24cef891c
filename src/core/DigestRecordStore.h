#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

// Fixed-size 56-byte records kept under the SHA-256 digest of their own bytes, so that a record can be found
// again by its digest and equal records are stored once. Safe to use from several threads: every operation
// holds the store's mutex for its whole duration.

namespace ql {

class DigestRecordStore {
public:
    static constexpr size_t kRecordSize = 56;
    static constexpr size_t kKeySize = 32;

    using Key = std::array<uint8_t, kKeySize>;
    using Record = std::array<uint8_t, kRecordSize>;

    DigestRecordStore() = default;
    virtual ~DigestRecordStore() = default;
    DigestRecordStore(const DigestRecordStore&) = delete;
    DigestRecordStore& operator=(const DigestRecordStore&) = delete;

    // The stored record whose key equals `key`, or null. The pointer stays valid while the store lives
    // (records are never removed).
    virtual const uint8_t* find(const uint8_t key[kKeySize]) const;
    // Stores a copy of the record under its key; a record already present stays and nothing changes.
    virtual void insert(const uint8_t record[kRecordSize]);

    // The key of a record: the SHA-256 digest of its 56 bytes.
    static void keyOf(const uint8_t record[kRecordSize], uint8_t key[kKeySize]);

    size_t size() const;

    // The process-wide store shared by readers that are not given one of their own.
    static const std::shared_ptr<DigestRecordStore>& defaultStore();

private:
    mutable std::mutex mutex_;
    std::map<Key, Record> records_;
};

// SHA-256 of a byte range (OpenSSL).
void sha256(const void* data, size_t length, uint8_t digest[32]);

} // namespace ql
