#include "port/keychain/KeychainCache.h"

#include <gtest/gtest.h>

#include <string>

#include "port/keychain/FileKeychain.h"
#include "port/keychain/MemoryKeychain.h"

#include "TestSupport.h"

namespace ql {
namespace {

struct ScopedKeychain {
    ScopedKeychain() {
        setKeychain(&store);
        KeychainCache::instance().clear();
    }
    ~ScopedKeychain() {
        setKeychain(nullptr);
        KeychainCache::instance().clear();
    }
    MemoryKeychain store;
};

TEST(KeychainCacheTest, RawValuesStopAtTheirFirstZeroByte) {
    ScopedKeychain keychain;
    EXPECT_TRUE(keychainWriteString("a", std::string("ab\0cd", 5)));
    EXPECT_EQ(keychainReadString("a"), "ab");
    EXPECT_TRUE(keychainHasItem("a"));
    EXPECT_EQ(keychainReadString("missing"), "");
    EXPECT_FALSE(keychainHasItem("missing"));
    keychainWriteString("empty", "");
    EXPECT_FALSE(keychainHasItem("empty")); // an item must hold a byte
    keychainDeleteItem("a");
    EXPECT_FALSE(keychainHasItem("a"));
}

TEST(KeychainCacheTest, TheCacheTouchesTheStoreOnlyWhenItMust) {
    ScopedKeychain keychain;
    KeychainCache& cache = KeychainCache::instance();
    cache.cachedKeychainWrite("token", "v1");
    cache.cachedKeychainWrite("token", "v1");
    EXPECT_EQ(keychain.store.writeCount(), 1);
    cache.cachedKeychainWrite("token", "v2");
    EXPECT_EQ(keychain.store.writeCount(), 2);
    EXPECT_EQ(cache.cachedKeychainRead("token"), "v2");
    // Absence is remembered: a later read asks nothing.
    EXPECT_FALSE(cache.cachedKeychainHas("never"));
    const int reads = keychain.store.readCount();
    EXPECT_EQ(cache.cachedKeychainRead("never"), "");
    EXPECT_EQ(keychain.store.readCount(), reads);
    // A remove of an unseen name deletes and caches the absence; a second one does nothing.
    keychain.store.write("other", "x");
    cache.cachedKeychainRemove("other");
    EXPECT_FALSE(keychain.store.contains("other"));
    EXPECT_FALSE(cache.cachedKeychainHas("other"));
    keychain.store.write("other", "y"); // behind the cache's back
    cache.cachedKeychainRemove("other");
    EXPECT_TRUE(keychain.store.contains("other"));
}

TEST(KeychainCacheTest, IntegerEntriesReadAsZeroUnlessTheyAreWholeDecimalInts) {
    struct Case {
        const char* stored; // null: no item
        int expected;
    };
    const Case cases[] = {
        {nullptr, 0},       {"", 0},           {"42", 42},       {"-7", -7},         {"+5", 5},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"2147483648", 0}, {"99999999999", 0},
        {"12x", 0},         {" 12", 0},        {"12 ", 0},       {"-", 0},           {"0x10", 0},
        {"007", 7},
    };
    for (const Case& c : cases) {
        ScopedKeychain keychain;
        if (c.stored != nullptr) {
            keychain.store.write("n", c.stored);
        }
        EXPECT_EQ(readKeychainInt("n"), c.expected) << (c.stored ? c.stored : "(none)");
    }
}

TEST(KeychainCacheTest, TheFixedItemOutlivesTheStoreInstance) {
    test::TempDir dir;
    const std::string path = dir.file("keychain");
    {
        FileKeychain store(path);
        setKeychain(&store);
        EXPECT_EQ(readFixedItem(), "");
        EXPECT_TRUE(writeFixedItem("stage"));
        setKeychain(nullptr);
    }
    FileKeychain again(path);
    setKeychain(&again);
    EXPECT_EQ(readFixedItem(), "stage");
    std::string raw;
    EXPECT_TRUE(again.read(kFixedItemName, raw));
    setKeychain(nullptr);
}

} // namespace
} // namespace ql
