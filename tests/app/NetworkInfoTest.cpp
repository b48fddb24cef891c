// The network code and text, byte blocks as text and the key pair text in the keychain.
#include "app/NetworkInfo.h"

#include <gtest/gtest.h>

#include <vector>

#include "port/keychain/KeychainCache.h"
#include "port/keychain/MemoryKeychain.h"

namespace ql {
namespace {

TEST(NetworkInfoTest, TheTechnologyGivesItsCodeAndTheCachedCodeItsText) {
    struct Case {
        const char* technology;
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {"LTE", 13, "LTE"}, {"GPRS", 1, "GPRS"}, {"NR", 16, "5G"}, {"Bluetooth", 0, "WIFI"}, {nullptr, 0, "WIFI"},
    };
    for (const Case& c : cases) {
        setRadioTechnologyForTesting(c.technology);
        resetNetworkTypeCache();
        EXPECT_EQ(getRadioAccessCode(), c.code) << (c.technology ? c.technology : "none");
        EXPECT_STREQ(getNetworkTypeText().c_str(), c.text);
    }
    // A known code is kept until the cache is emptied.
    setRadioTechnologyForTesting("LTE");
    resetNetworkTypeCache();
    EXPECT_STREQ(getNetworkTypeText().c_str(), "LTE");
    setRadioTechnologyForTesting("EDGE");
    EXPECT_STREQ(getNetworkTypeText().c_str(), "LTE");
    setRadioTechnologyForTesting(nullptr);
    resetNetworkTypeCache();
}

TEST(NetworkInfoTest, BytesBecomeTwoDigitsEachAndTheKeyPairTextGoesToTheKeychain) {
    const uint8_t two[] = {0x00, 0xAB};
    EXPECT_EQ(formatBytes(two, 2), "00ab");
    EXPECT_EQ(formatBytes(nullptr, 4), "");
    MemoryKeychain keychain;
    IKeychain* saved = &getKeychain();
    setKeychain(&keychain);
    KeychainCache::instance().clear();
    std::vector<uint8_t> block(kKeyPairBytes);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(i);
    }
    ASSERT_TRUE(storeKeyPairText("account", block.data(), block.size()));
    const std::string text = keychainReadString("account");
    ASSERT_EQ(text.size(), 64u + 1u + 48u);
    EXPECT_EQ(text.substr(0, 4), "0001");
    EXPECT_EQ(text[64], ':');
    EXPECT_EQ(text.substr(65, 2), "20");
    EXPECT_FALSE(storeKeyPairText("account", block.data(), 55)); // a short block is refused
    setKeychain(saved);
    KeychainCache::instance().clear();
}

TEST(NetworkInfoTest, FlagBitsAccumulate) {
    const uint32_t before = globalFlagBits();
    setGlobalFlagBits(0x10);
    setGlobalFlagBits(0x01);
    EXPECT_EQ(globalFlagBits(), before | 0x11u);
}

} // namespace
} // namespace ql
