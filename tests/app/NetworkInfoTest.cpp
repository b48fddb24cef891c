// The network code and text, byte blocks as text and the key pair text in the keychain.
#include "app/NetworkInfo.h"

#include "app/GameInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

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
    // Read back, the text gives the same block.
    uint8_t read[kKeyPairBytes];
    ASSERT_TRUE(readKeyPairText("account", read));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), read));
    EXPECT_FALSE(readKeyPairText("nobody", read));
    setKeychain(saved);
    KeychainCache::instance().clear();
}

TEST(NetworkInfoTest, KeyPairHalvesDecodeTwoDigitsAtATime) {
    uint8_t block[kKeyPairBytes];
    std::fill(std::begin(block), std::end(block), uint8_t{0x55});
    ASSERT_TRUE(decodeKeyPair("0aFf7", "10", block));
    EXPECT_EQ(block[0], 0x0a);
    EXPECT_EQ(block[1], 0xff);
    EXPECT_EQ(block[2], 0x07); // a trailing single digit alone
    EXPECT_EQ(block[3], 0x00); // the block starts zeroed
    EXPECT_EQ(block[32], 0x10);
    EXPECT_EQ(block[55], 0x00);
    ASSERT_TRUE(decodeKeyPair("zz3g", "", block));
    EXPECT_EQ(block[0], 0x00); // no hexadecimal digit
    EXPECT_EQ(block[1], 0x03); // as far as it is hexadecimal
    // Longer halves never write past their bytes.
    EXPECT_FALSE(decodeKeyPair(std::string(66, 'f'), std::string(50, '1'), block));
    EXPECT_EQ(block[31], 0xff);
    EXPECT_EQ(block[32], 0x11);
    EXPECT_EQ(block[55], 0x11);
}

TEST(NetworkInfoTest, FlagBitsAccumulate) {
    const uint32_t before = globalFlagBits();
    setGlobalFlagBits(0x10);
    setGlobalFlagBits(0x01);
    EXPECT_EQ(globalFlagBits(), before | 0x11u);
}

// Making a game instance sets its bit of the flag word, and only that one.
TEST(NetworkInfoTest, AGameInstanceSetsItsFlagBitWhenMade) {
    resetGlobalFlagBits();
    {
        GameInstance game;
        EXPECT_EQ(globalFlagBits(), global_flags::kGameCreated);
    }
    EXPECT_EQ(globalFlagBits(), global_flags::kGameCreated) << "the bits stay";
}

} // namespace
} // namespace ql
