/*
 * Checks how QLIDManager turns loaded pixels into textures, asks for avatar pictures, passes
 * notifications on and answers small state queries. Two of the tests draw on a null render device,
 * which is installed as the current one before any picture arrives and uninstalled before it is
 * shut down. The connection is replaced by a recorder: it is built with a pointer to the manager
 * and then moved into it, while the test keeps a plain reference to read what was recorded.
 * Expected values sit in small tables that are run through in order, and that order matters where
 * an earlier lookup affects a later one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LogCapture.h"
#include "app/NQLIDManager.h"
#include "app/PlatformFriendList.h"
#include "app/QLIDManager.h"
#include "home/PlayerInfo.h"
#include "render/TextureSlot.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

class TestManager : public QLIDManager {
public:
    String gameAccountToken() override { return String("token"); }
};

TEST(QLIDManagerImages, PicturesBecomeThumbnailsOfTheirHolder) {
    auto device = createNullContext();
    setCurrentDevice(device);
    TestManager manager;
    std::unique_ptr<TextureSlot> holder;
    // Four bytes per pixel, so 200 x 100 gives 80000 bytes, the size the manager accepts for these
    // dimensions. The later call with 12 bytes breaks that match on purpose.
    const std::vector<uint8_t> pixels(200 * 100 * 4, 7);
    manager.onImageLoaded(pixels.data(), pixels.size(), 200, 100, String("avatar")); // no holder yet: nothing
    EXPECT_EQ(holder, nullptr);
    // The manager gets the address of the test's own pointer, so a later load under the same key
    // fills `holder` in place and the test sees the slot without asking for it.
    manager.setImageHolder(String("avatar"), &holder);
    manager.onImageLoaded(pixels.data(), pixels.size(), 200, 100, String("avatar"));
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->texture, nullptr);
    // The 200 pixel wide source comes out 64 wide, which shows that the picture is scaled down and
    // not uploaded as it is.
    EXPECT_EQ(holder->texture->desc().width, 64u);
    // A wrong byte count is reported and leaves the holder a slot without texture.
    EXPECT_EQ(test::errorsDuring([&] { manager.onImageLoaded(pixels.data(), 12, 200, 100, String("avatar")); }), 1);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->texture, nullptr);
    setCurrentDevice(nullptr);
    device->shutdown();
}

// A connection that records the avatar requests and notifications it gets.
class AvatarRecordingConnection final : public NQLIDManager {
public:
    using NQLIDManager::NQLIDManager;
    // Only records the key, so no picture arrives by itself; the test has to deliver the pixels
    // through the delegate.
    void requestImageDataForAvatarString(const String& avatar) override { requested.emplace_back(avatar.c_str()); }
    void handleNotification(const String& payload) override { notified.emplace_back(payload.c_str()); }
    bool isWindowOpen() override { return open; }
    std::vector<std::string> requested;
    std::vector<std::string> notified;
    bool open = false;
};

// Readiness is a plain switch here, so a test can combine it freely with the manager's own
// `enabled` flag.
class ReadinessManager final : public QLIDManager {
public:
    String gameAccountToken() override { return String("token"); }
    bool isReady() override { return ready; }
    bool ready = true;
};

TEST(QLIDManagerImages, AvatarsAreRequestedOnceAndFoundByPlayer) {
    auto device = createNullContext();
    setCurrentDevice(device);
    ReadinessManager manager;
    auto owned = std::make_unique<AvatarRecordingConnection>(&manager);
    // Taken before the move: the unique_ptr hands over ownership but the object stays where it is,
    // so the reference holds until the manager's connection is reset.
    AvatarRecordingConnection& connection = *owned;
    manager.connection = std::move(owned);
    connection.setup(); // the SDK's delegate answers to this connection
    // One platform friend with a picture key.
    PlatformFriendList& friends = createPlatformFriendList();
    friends.onFriends({{"p1", "Ann", "key-ann"}});
    std::vector<std::unique_ptr<PlayerInfo>> records;
    auto info = std::make_unique<PlayerInfo>();
    info->id = std::make_unique<LongId>(3, 1);
    // This text joins the two sources: the friend "p1" carries the name and picture key, the
    // record carries the id (3, 1), and a lookup by player id needs both.
    info->texts[PlatformFriendList::kPlatformIdText] = std::make_unique<String>("p1");
    records.push_back(std::move(info));
    friends.replaceAll(records);

    manager.currentPlayerId = LongId(3, 9);
    manager.profileAvatar = String("key-me");
    // The player's own id (3, 9) takes its key from `profileAvatar`, (3, 1) goes through the
    // friend list, and the unknown (4, 4) yields an empty string. (3, 1) is listed twice to show
    // that the repeated lookup adds no second request.
    const struct {
        LongId player;
        const char* avatar;
    } cases[] = {{LongId(3, 9), "key-me"}, {LongId(3, 1), "key-ann"}, {LongId(3, 1), "key-ann"}, {LongId(4, 4), ""}};
    for (const auto& c : cases) {
        EXPECT_STREQ(manager.avatarForPlayer(c.player).c_str(), c.avatar);
    }
    EXPECT_EQ(connection.requested, (std::vector<std::string>{"key-me", "key-ann"})); // each once, empty never
    ASSERT_NE(manager.findFriendEntry(LongId(3, 1)), nullptr);
    EXPECT_STREQ(manager.findFriendEntry(LongId(3, 1))->name.c_str(), "Ann");
    // Differs from the known friend only in the second number, so a match on the first one alone
    // would fail here.
    EXPECT_EQ(manager.findFriendEntry(LongId(3, 2)), nullptr);

    // The picture arrives through the delegate into the request's holder.
    EXPECT_EQ(manager.findAvatarImage(String("key-ann")), nullptr);
    const std::vector<uint8_t> pixels(8 * 8 * 4, 9);
    manager.connection->nativeConnection()->delegate().avatarImageData(pixels.data(), pixels.size(), 8, 8, String("key-ann"));
    ASSERT_NE(manager.findAvatarImage(String("key-ann")), nullptr);
    EXPECT_NE(manager.findAvatarImage(String("key-ann"))->texture, nullptr);
    EXPECT_EQ(manager.findAvatarImage(String("never")), nullptr);
    manager.connection.reset();
    destroyPlatformFriendList();
    setCurrentDevice(nullptr);
    device->shutdown();
}

TEST(QLIDManagerImages, NotificationsAndSmallQueriesFollowTheServiceState) {
    ReadinessManager manager;
    auto owned = std::make_unique<AvatarRecordingConnection>(&manager);
    AvatarRecordingConnection& connection = *owned;
    manager.connection = std::move(owned);
    // Both flags are needed: either one alone leaves the service unavailable, and the payload is
    // then dropped without reaching the connection.
    const struct {
        bool enabled;
        bool ready;
        bool available;
    } states[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto& s : states) {
        manager.enabled = s.enabled;
        manager.ready = s.ready;
        // Emptied for each state, so the count below belongs to one payload only.
        connection.notified.clear();
        EXPECT_EQ(manager.isServiceAvailable(), s.available);
        manager.handleNotificationPayload(std::make_unique<String>("{\"badge\":1}"));
        EXPECT_EQ(connection.notified.size(), s.available ? 1u : 0u);
    }
    EXPECT_EQ(test::errorsDuring([&] { manager.handleNotificationPayload(nullptr); }), 1);

    connection.open = true;
    EXPECT_TRUE(manager.isWindowOpen());
    manager.accounts.resize(2);
    EXPECT_FALSE(manager.hasSeveralAccounts()); // the switch is off
    manager.severalAccountsEnabled = true;
    EXPECT_TRUE(manager.hasSeveralAccounts());
    manager.accounts.resize(1);
    EXPECT_FALSE(manager.hasSeveralAccounts());
    EXPECT_TRUE(QLIDManager::isUnnamedPlayerName(String(QLIDManager::kUnnamedPlayerName)));
    EXPECT_FALSE(QLIDManager::isUnnamedPlayerName(String("Ann")));

    EXPECT_TRUE(manager.firstLinkedFriend().isEmpty());
    QLIDFriendPresence away;
    away.qlid = String("QL-A");
    away.systemName = String("web");
    // Copied from `away`, so the two differ only in id and online flag. `away` is merged first, so
    // the expected "QL-B" can't come from simply taking the first entry.
    QLIDFriendPresence playing = away;
    playing.qlid = String("QL-B");
    playing.currentGameOnline = true;
    manager.mergePresences({away, playing});
    EXPECT_STREQ(manager.firstLinkedFriend().c_str(), "QL-B");

    // Two short names are stored in their long form; any other name, such as "dev-7", is stored
    // unchanged.
    const struct {
        const char* name;
        const char* stored;
    } environments[] = {{"prod", "production"}, {"stage", "staging"}, {"dev-7", "dev-7"}};
    for (const auto& e : environments) {
        manager.setEnvironmentSetting(String(e.name));
        EXPECT_STREQ(manager.settingStrings[QLIDManager::kEnvironmentSettingKey].c_str(), e.stored);
    }
}

} // namespace
} // namespace ql
