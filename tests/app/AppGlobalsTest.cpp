#include "app/AppGlobals.h"

#include <gtest/gtest.h>

#include "app/QLIDManager.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"

namespace ql {
namespace {

TEST(AppGlobalsTest, BooleanTexts) {
    EXPECT_EQ(pickGlobalString(true), "true");
    EXPECT_EQ(pickGlobalString(false), "false");
}

TEST(AppGlobalsTest, TheFirstTimeMarkerIsTakenOnce) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    EXPECT_FALSE(isKeychainMarkerSet(KeychainMarker::kFirstTime));
    EXPECT_TRUE(takeFirstTimeMarker());
    EXPECT_FALSE(takeFirstTimeMarker());
    EXPECT_TRUE(isKeychainMarkerSet(KeychainMarker::kFirstTime));
    EXPECT_FALSE(isKeychainMarkerSet(KeychainMarker::kFlagB));
    EXPECT_TRUE(setKeychainMarker(KeychainMarker::kFlagB));
    EXPECT_TRUE(isKeychainMarkerSet(KeychainMarker::kFlagB));
    setKeychain(nullptr);
}

TEST(QLIDManagerTest, DefaultsAreReadyWithoutOffersAndIgnoreNotifications) {
    struct TokenOnly : QLIDManager {
        String gameAccountToken() override { return String("token"); }
    } manager;
    EXPECT_TRUE(manager.isReady());
    EXPECT_FALSE(manager.isPersonalisedOffersEnabled());
    manager.onWindowOpened();
    manager.onFriends({});
    manager.onClaimShopItemResult(String("gems"), String("tok"), String());
    EXPECT_EQ(manager.gameAccountToken(), "token");
}

} // namespace
} // namespace ql
