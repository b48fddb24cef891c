/*
 * Checks the SHA-256 function against published digests, then a store that keeps 56-byte records
 * under the digest of their bytes. Most store tests insert a record and look it up with find,
 * which gives null for a key that is not held. A NIST message exactly one record long ties the two
 * halves together, since its published digest must also be its key.
 */
#include "core/DigestRecordStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace ql {
namespace {

// High nibble first with leading zeros kept, so 0x0a gives "0a" and 32 bytes give 64 characters,
// like the published strings.
std::string hex(const uint8_t* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

// FIPS 180-4 example message of exactly 56 bytes, with its published SHA-256.
const char kNistRecord[] = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const char kNistRecordDigest[] = "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";

const uint8_t* record(const char* text) {
    return reinterpret_cast<const uint8_t*>(text);
}

TEST(Sha256Test, PublishedVectors) {
    struct Case {
        std::string text;
        const char* digest;
    };
    // The lengths exercise the padding, which needs at least 9 bytes (0x80 and a 64-bit length): 3
    // bytes fit one 64-byte block, 56 spill into a second, and 1000000 fill 15625 blocks exactly,
    // leaving the padding a block of its own.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {kNistRecord, kNistRecordDigest},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        uint8_t digest[32];
        sha256(c.text.data(), c.text.size(), digest);
        EXPECT_EQ(hex(digest, 32), c.digest) << c.text.size();
    }
}

TEST(DigestRecordStoreTest, InsertedRecordIsFoundByTheDigestOfItsBytes) {
    // insert and keyOf take a bare pointer with no length, so the text must fill a record exactly;
    // the - 1 drops the terminating null.
    static_assert(sizeof kNistRecord - 1 == DigestRecordStore::kRecordSize);
    DigestRecordStore store;
    store.insert(record(kNistRecord));

    uint8_t key[32];
    DigestRecordStore::keyOf(record(kNistRecord), key);
    EXPECT_EQ(hex(key, 32), kNistRecordDigest);

    const uint8_t* found = store.find(key);
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, record(kNistRecord)); // a copy, not the caller's bytes
    EXPECT_EQ(std::memcmp(found, kNistRecord, DigestRecordStore::kRecordSize), 0);
}

TEST(DigestRecordStoreTest, EqualRecordsAreStoredOnceAndPointersStayValid) {
    DigestRecordStore store;
    store.insert(record(kNistRecord));
    uint8_t key[32];
    DigestRecordStore::keyOf(record(kNistRecord), key);
    const uint8_t* first = store.find(key);
    store.insert(record(kNistRecord));
    EXPECT_EQ(store.size(), 1u);
    // The 100 fillers differ in byte 0, and none equals the text record, even at i = 97 ('a'),
    // because their other bytes differ. They make the store grow while first is held.
    for (int i = 0; i < 100; ++i) {
        uint8_t other[56] = {};
        other[0] = static_cast<uint8_t>(i);
        other[55] = 1;
        store.insert(other);
    }
    EXPECT_EQ(store.size(), 101u);
    EXPECT_EQ(store.find(key), first);
}

TEST(DigestRecordStoreTest, UnknownKeysAreNotFound) {
    DigestRecordStore store;
    const uint8_t zeros[32] = {};
    EXPECT_EQ(store.find(zeros), nullptr);
    store.insert(record(kNistRecord));
    EXPECT_EQ(store.find(zeros), nullptr);
    // The record's own bytes are not its key.
    EXPECT_EQ(store.find(record(kNistRecord)), nullptr);
}

TEST(DigestRecordStoreTest, ConcurrentInsertsKeepEveryDistinctRecordOnce) {
    DigestRecordStore store;
    std::vector<std::thread> threads;
    // The four threads insert the same 200 records, so 800 inserts compete for equal keys and must
    // leave 200 entries.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&store] {
            for (int i = 0; i < 200; ++i) {
                uint8_t r[56] = {};
                r[0] = static_cast<uint8_t>(i);
                r[1] = static_cast<uint8_t>(i >> 8);
                store.insert(r);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(store.size(), 200u);
}

TEST(DigestRecordStoreTest, DefaultStoreIsOneSharedInstance) {
    EXPECT_NE(DigestRecordStore::defaultStore(), nullptr);
    EXPECT_EQ(DigestRecordStore::defaultStore().get(), DigestRecordStore::defaultStore().get());
}

} // namespace
} // namespace ql
