// The platform's friend list (kind 6): records matched to the platform's friends, their picture keys, the
// pictures delivered by the account service, and a friend row falling back to them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/FriendList.h"
#include "app/FriendPicture.h"
#include "app/PlatformFriendList.h"
#include "app/PlayerListPanel.h"
#include "app/QLIDManager.h"
#include "home/PlayerInfo.h"
#include "render/TextureSlot.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

std::unique_ptr<PlayerInfo> record(int32_t low, const char* platformId) {
    auto info = std::make_unique<PlayerInfo>();
    info->id = std::make_unique<LongId>(3, low);
    if (platformId != nullptr) {
        info->texts[PlatformFriendList::kPlatformIdText] = std::make_unique<String>(platformId);
    }
    return info;
}

TEST(PlatformFriendListTest, RecordsTakeTheirPlatformFriendsNameAndPictureKey) {
    PlatformFriendList list;
    list.onFriends({{"p1", "Ann", "key-ann"}, {"p2", "Bo", ""}});
    std::vector<std::unique_ptr<PlayerInfo>> records;
    records.push_back(record(1, "p1"));
    records.push_back(record(2, "p2"));
    records.push_back(record(3, "p9")); // a platform id no friend has: listed without a picture
    records.push_back(record(4, nullptr));
    records.push_back(record(5, ""));
    records.push_back(nullptr);
    list.replaceAll(records);
    EXPECT_TRUE(records.empty());
    ASSERT_EQ(list.entries().size(), 3u);
    const struct {
        int32_t low;
        const char* key;
    } cases[] = {{1, "key-ann"}, {2, ""}, {3, ""}, {4, ""}, {77, ""}};
    for (const auto& c : cases) {
        EXPECT_STREQ(list.pictureKeyOf(LongId(3, c.low)).c_str(), c.key) << c.low;
    }
    EXPECT_STREQ(list.entries()[0].name.c_str(), "Ann");
    EXPECT_EQ(list.pictureFor(String("key-ann")), nullptr); // nothing arrived yet
    EXPECT_EQ(list.pictureFor(String()), nullptr);
}

TEST(PlatformFriendListTest, DeliveredPicturesReachTheListAndTheFriendRow) {
    auto device = createNullContext();
    setCurrentDevice(device);
    LocalQLIDManager account;
    setQLIDManager(&account);
    createFriendList();
    PlatformFriendList& list = createPlatformFriendList();
    list.onFriends({{"p1", "Ann", "key-ann"}});
    std::vector<std::unique_ptr<PlayerInfo>> records;
    records.push_back(record(1, "p1"));
    list.replaceAll(records);

    FriendPicture row(LongId(3, 1));
    EXPECT_FALSE(row.update(*getFriendList(), true));
    EXPECT_STREQ(row.pictureKey().c_str(), "key-ann");
    const std::vector<uint8_t> pixels(8 * 8 * 4, 200);
    account.onImageLoaded(pixels.data(), pixels.size(), 8, 8, String("key-ann"));
    ASSERT_NE(list.pictureFor(String("key-ann")), nullptr);
    EXPECT_TRUE(row.update(*getFriendList(), true));
    EXPECT_TRUE(row.hasPicture());
    // Drawn through its drawing object, a square with the delivered texture.
    ASSERT_NE(row.drawingObject(), nullptr);
    ASSERT_EQ(row.drawingObject()->items().size(), 1u);
    EXPECT_EQ(row.drawingObject()->items()[0].texture, list.pictureFor(String("key-ann"))->texture);
    EXPECT_EQ(row.getNumChildren(), 1);
    EXPECT_FALSE(row.update(*getFriendList(), false)); // hidden: not drawn
    EXPECT_EQ(row.drawingObject(), nullptr);
    EXPECT_EQ(row.getNumChildren(), 0);

    // The player list's rows carry the view for their player; the panel's frame draws the shown rows while
    // it is visible and releases them while it is hidden.
    {
        PlayerListPanel panel(300.0f, 400.0f);
        auto ann = std::make_unique<FriendEntry>();
        ann->playerId = LongId(3, 1);
        auto bo = std::make_unique<FriendEntry>();
        bo->playerId = LongId(3, 7);
        panel.layoutRows({ann.get(), bo.get()}, 0.0f);
        ASSERT_EQ(panel.rows().size(), 2u);
        FriendPicture* annPicture = panel.rows()[0]->picture();
        ASSERT_NE(annPicture, nullptr);
        EXPECT_EQ(annPicture->playerId(), LongId(3, 1));
        panel.update(*getFriendList());
        EXPECT_TRUE(annPicture->drawing());
        EXPECT_FALSE(panel.rows()[1]->picture()->drawing()); // no picture for that player
        // The same player again keeps the view; another player gets a new one.
        panel.layoutRows({ann.get()}, 0.0f);
        EXPECT_EQ(panel.rows()[0]->picture(), annPicture);
        panel.setVisible(false);
        panel.update(*getFriendList());
        EXPECT_FALSE(annPicture->drawing());
        EXPECT_EQ(annPicture->drawingObject(), nullptr);
        panel.rows()[0]->setEntry(*bo);
        EXPECT_EQ(panel.rows()[0]->picture()->playerId(), LongId(3, 7));
    }

    // A new list without the friend stops the deliveries for its key.
    records.push_back(record(2, "p2"));
    list.replaceAll(records);
    EXPECT_EQ(list.pictureFor(String("key-ann")), nullptr);
    account.onImageLoaded(pixels.data(), pixels.size(), 8, 8, String("key-ann"));
    EXPECT_EQ(list.pictureFor(String("key-ann")), nullptr);

    destroyPlatformFriendList();
    destroyFriendList();
    setQLIDManager(nullptr);
    setCurrentDevice(nullptr);
    device->shutdown();
}

} // namespace
} // namespace ql
