/*
 * Hashing and locked map access for the record store: insert derives the key from the record's own
 * bytes, and find returns a pointer straight into the map's entry.
 */
#include "core/DigestRecordStore.h"

#include <cstring>

#include <openssl/sha.h>

namespace ql {

void sha256(const void* data, size_t length, uint8_t digest[32]) {
    SHA256(static_cast<const unsigned char*>(data), length, digest);
}

void DigestRecordStore::keyOf(const uint8_t record[kRecordSize], uint8_t key[kKeySize]) {
    sha256(record, kRecordSize, key);
}

const uint8_t* DigestRecordStore::find(const uint8_t key[kKeySize]) const {
    Key k;
    std::memcpy(k.data(), key, kKeySize);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = records_.find(k);
    return it == records_.end() ? nullptr : it->second.data();
}

void DigestRecordStore::insert(const uint8_t record[kRecordSize]) {
    Key k;
    keyOf(record, k.data());
    Record r;
    std::memcpy(r.data(), record, kRecordSize);
    std::lock_guard<std::mutex> lock(mutex_);
    // try_emplace leaves an existing entry untouched and std::map never moves its nodes, so
    // pointers already handed out by find keep pointing at the same bytes.
    records_.try_emplace(k, r);
}

size_t DigestRecordStore::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_.size();
}

const std::shared_ptr<DigestRecordStore>& DigestRecordStore::defaultStore() {
    static const std::shared_ptr<DigestRecordStore> store = std::make_shared<DigestRecordStore>();
    return store;
}

} // namespace ql
