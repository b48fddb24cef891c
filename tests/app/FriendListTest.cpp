#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "LoopbackHttpsServer.h"
#include "TestSupport.h"
#include "TinyPng.h"
#include "app/AvatarCache.h"
#include "app/ClientSession.h"
#include "app/FriendList.h"
#include "app/FriendPicture.h"
#include "app/GameCenterFriends.h"
#include "app/HomeMode.h"
#include "app/KakaoBridge.h"
#include "port/line/NovaKit.h"
#include "app/LineBridge.h"
#include "app/ModeManager.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerInfo.h"
#include "home/PlayerState.h"
#include "net/HomeDataMessage.h"
#include "port/http/HttpTransport.h"
#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

// A profile record as the server sends it: the platform ids are its first four texts, the status its
// second value.
std::unique_ptr<PlayerInfo> record(int32_t low, int32_t status, const char* gameCenter = nullptr,
                                   const char* third = nullptr, const char* kakao = nullptr, const char* line = nullptr) {
    auto info = std::make_unique<PlayerInfo>();
    info->id = std::make_unique<LongId>(1, low);
    const char* ids[4] = {gameCenter, third, kakao, line};
    for (int i = 0; i < 4; ++i) {
        if (ids[i] != nullptr) {
            info->texts[static_cast<size_t>(i)] = std::make_unique<String>(ids[i]);
        }
    }
    info->values[1] = status;
    return info;
}

std::vector<std::unique_ptr<PlayerInfo>> records(std::vector<std::unique_ptr<PlayerInfo>> list) { return list; }

TEST(FriendList, TheQuietUpdateReportWaitsForEntriesAndAMessageManager) {
    FriendList list;
    list.updateOne(false, *record(10, 3));
    ASSERT_TRUE(list.quietUpdate);
    // No message manager: nothing goes out and the flag stays for a later frame.
    EXPECT_FALSE(list.sendQuietUpdateReport());
    EXPECT_TRUE(list.quietUpdate);
    EXPECT_EQ(list.quietReportsSent, 0);
    list.entries.clear();
    EXPECT_FALSE(list.sendQuietUpdateReport()); // an empty list reports nothing
}

TEST(FriendList, StatusCountsRevisionsAndTheWatchedFriend) {
    FriendList list;
    list.watchedId = std::make_unique<LongId>(1, 10);
    std::vector<std::unique_ptr<PlayerInfo>> incoming;
    for (int32_t status : {3, 4, 3, 7}) {
        incoming.push_back(record(10 + static_cast<int32_t>(incoming.size()), status));
    }
    list.replaceAll(true, incoming);
    EXPECT_TRUE(incoming.empty());
    EXPECT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.status3Count, 2);
    EXPECT_EQ(list.status4Count, 1);
    EXPECT_EQ(list.revision, 1);
    EXPECT_TRUE(list.listReceived);
    EXPECT_FALSE(list.quietUpdate);

    // The watched friend goes from 3 to 4: one count moves.
    list.updateOne(true, *record(10, 4));
    EXPECT_EQ(list.status3Count, 1);
    EXPECT_EQ(list.status4Count, 2);
    EXPECT_TRUE(list.watchedReachedStatus4);
    EXPECT_EQ(list.revision, 2);
    // An unknown player is appended; the same status again changes no count but still bumps the revision.
    list.updateOne(true, *record(99, 3));
    list.updateOne(false, *record(99, 3));
    EXPECT_EQ(list.entries.size(), 5u);
    EXPECT_EQ(list.status3Count, 2);
    EXPECT_EQ(list.revision, 4);
    EXPECT_TRUE(list.quietUpdate);

    // A quiet refresh keeps the revision; an empty full list empties everything and still counts.
    auto one = records({});
    one.push_back(record(50, 4));
    list.replaceAll(false, one);
    EXPECT_EQ(list.revision, 4);
    EXPECT_EQ(list.status4Count, 1);
    auto none = records({});
    list.replaceAll(true, none);
    EXPECT_TRUE(list.entries.empty());
    EXPECT_EQ(list.status3Count + list.status4Count, 0);
    EXPECT_EQ(list.revision, 5);
}

TEST(FriendList, EntriesCopyTheRecordAndKeepTheLowestValue) {
    auto info = record(3, 3);
    info->moreValues[0] = 9; // larger than 0: a new entry still takes it
    info->groupId = std::make_unique<LongId>(5, 6);
    info->groupName = std::make_unique<String>("Clan");
    info->groupValue1 = 11;
    info->rowRefs = std::make_unique<NamedRowRefs>();
    info->rowRefs->name = "refs";
    FriendEntry entry;
    entry.fillFrom(*info);
    EXPECT_EQ(entry.lowestValue5, 9);
    ASSERT_NE(entry.groupId, nullptr);
    EXPECT_EQ(*entry.groupId, LongId(5, 6));
    EXPECT_EQ(entry.groupName, String("Clan"));
    EXPECT_EQ(entry.groupValue1, 11u);
    ASSERT_NE(entry.rowRefs, nullptr);
    info->rowRefs->name = "changed";
    EXPECT_EQ(entry.rowRefs->name, String("refs")); // a copy
    info->moreValues[0] = 12;
    entry.fillFrom(*info);
    EXPECT_EQ(entry.lowestValue5, 9);
    info->moreValues[0] = 4;
    entry.fillFrom(*info);
    EXPECT_EQ(entry.lowestValue5, 4);
}

TEST(FriendList, GroupMembershipIsTheFirstEntryOfThePlayers) {
    FriendList list;
    const auto add = [&](LongId id, bool inGroup) {
        auto entry = std::make_unique<FriendEntry>();
        entry->playerId = id;
        if (inGroup) {
            entry->groupId = std::make_unique<LongId>(7, 7);
        }
        list.entries.push_back(std::move(entry));
    };
    add(LongId(1, 1), false);
    add(LongId(1, 2), true);
    add(LongId(1, 1), true); // a later entry of the first player does not count
    const struct {
        LongId id;
        bool inGroup;
    } cases[] = {{LongId(1, 1), false}, {LongId(1, 2), true}, {LongId(2, 1), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(list.isInGroup(c.id), c.inGroup) << c.id.high << "," << c.id.low;
        EXPECT_EQ(list.entries[0]->hasId(&c.id), c.id == LongId(1, 1));
    }
    EXPECT_FALSE(list.entries[0]->hasId(nullptr));
}

TEST(FriendList, ShortNames) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Alexander Smith", "Alexander S."}, {"Al B", "Al B"},  {" Solo ", "Solo"},
        {"Ab Cd", "Ab C."},                  {"Mia", "Mia"},    {"Zoë Ångström", "Zoë Å."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortNameFor(String(c.name)), String(c.expected)) << c.name;
    }
    FriendEntry entry;
    entry.shortName = "kept";
    entry.applyPlatformName(String(), true);
    EXPECT_EQ(entry.shortName, String("kept"));
}

TEST(FriendList, PlatformListsJoinRecordsWithThePlatformsFriends) {
    const std::vector<PlatformFriend> friends = {
        {"A", "Anna Berg", "https://pics.example/a"},
        {"A", "Second Anna", "https://pics.example/a2"}, // the first one names the entry
        {"B", "", "https://pics.example/b"},
    };
    struct Expected {
        std::string key;
        std::string platformName;
        std::string shortName;
        std::string imageUrl;
    };
    const struct {
        int32_t kind;
        std::vector<Expected> expected;
    } cases[] = {
        // Game Center: a record without its id is keyed by the empty id; no pictures.
        {kFriendListGameCenter, {{"A", "Anna Berg", "Anna B.", ""}, {"B", "", "", ""}, {"", "", "", ""}}},
        // The third source keeps matched records only and sets no platform name.
        {kFriendListThirdPlatform, {{"A", "", "Anna B.", "https://pics.example/a"}, {"B", "", "", "https://pics.example/b"}}},
        // Kakao and LINE skip records without their id.
        {kFriendListKakao, {{"A", "Anna Berg", "Anna B.", "https://pics.example/a"}, {"B", "", "", "https://pics.example/b"}}},
        {kFriendListLine, {{"A", "Anna Berg", "Anna B.", "https://pics.example/a"}, {"B", "", "", "https://pics.example/b"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<PlayerInfo>> incoming;
        incoming.push_back(record(1, 3, "A", "A", "A", "A"));
        incoming.push_back(record(2, 3, "B", "B", "B", "B"));
        incoming.push_back(record(3, 3)); // no platform id
        incoming.push_back(record(4, 3, nullptr, "Z")); // unknown on the third source
        if (c.kind == kFriendListGameCenter) {
            incoming.pop_back();
        }
        std::vector<std::unique_ptr<FriendEntry>> out;
        buildPlatformEntries(c.kind, incoming, friends, out);
        EXPECT_TRUE(incoming.empty());
        ASSERT_EQ(out.size(), c.expected.size()) << c.kind;
        for (size_t i = 0; i < out.size(); ++i) {
            const FriendEntry& e = *out[i];
            const String& key = c.kind == kFriendListGameCenter     ? e.gameCenterId
                                : c.kind == kFriendListThirdPlatform ? e.thirdPlatformId
                                : c.kind == kFriendListKakao         ? e.kakaoId
                                                                     : e.lineId;
            EXPECT_EQ(std::string(key.c_str()), c.expected[i].key) << c.kind << " " << i;
            EXPECT_EQ(std::string(e.platformName.c_str()), c.expected[i].platformName) << c.kind << " " << i;
            EXPECT_EQ(std::string(e.shortName.c_str()), c.expected[i].shortName) << c.kind << " " << i;
            EXPECT_EQ(std::string(e.imageUrl.c_str()), c.expected[i].imageUrl) << c.kind << " " << i;
            EXPECT_EQ(e.fromGameCenter, c.kind == kFriendListGameCenter);
            EXPECT_EQ(e.fromThirdPlatform, c.kind == kFriendListThirdPlatform);
            EXPECT_EQ(e.fromKakao, c.kind == kFriendListKakao);
            EXPECT_EQ(e.fromLine, c.kind == kFriendListLine);
        }
    }
}

TEST(FriendList, AnInactiveKakaoBridgeChangesNothingAndKeepsNoRecord) {
    KakaoBridge kakao; // never started: not active
    const int32_t revision = kakao.revision;
    std::vector<std::unique_ptr<PlayerInfo>> incoming;
    incoming.push_back(record(1, 3, nullptr, nullptr, "K1"));
    kakao.replaceAll(incoming);
    EXPECT_TRUE(incoming.empty());
    EXPECT_TRUE(kakao.entries.empty());
    EXPECT_EQ(kakao.revision, revision);
    EXPECT_FALSE(kakao.changed);
}

TEST(FriendList, TheLineListWaitsWhileTheCurrentHomeSetsConfigurationValue15) {
    struct Case {
        int32_t value15; // 0: the home leaves it unset
        bool withHome;
        size_t entries;
    };
    const Case cases[] = {{0, false, 1}, {0, true, 1}, {1, true, 0}, {3, true, 0}};
    for (const Case& c : cases) {
        // The current home, entered through the mode manager over the server's home data.
        ClientSession session{ConnectionSettings{}, ClientVersion{}};
        ModeManager modes;
        if (c.withHome) {
            auto message = makeMessage<Message24101>();
            auto context = std::make_unique<HomeContext>();
            auto settings = std::make_unique<HomeSettings>();
            if (c.value15 != 0) {
                settings->addConfigValue(15, c.value15);
            }
            context->setSettings(std::move(settings));
            context->setModel(std::make_unique<HomeModel>());
            message->body().setContext(std::move(context));
            auto player = std::make_unique<PlayerState>();
            player->playerId = LongId(1, 100000);
            message->body().setPlayerState(std::move(player));
            setModeManager(&modes); // it holds the home data
            session.loading().state = LoadingState::kLoggedIn;
            session.onMessage(std::move(message));
            ModeManager::setModeFactory(ModeKind::kHome,
                                        [&session](ModeManager&) { return std::make_unique<HomeMode>(&session); });
            modes.setPendingKind(ModeKind::kHome);
            modes.switchMode();
            Mode* home = modes.currentHomeMode();
            ASSERT_NE(home, nullptr);
            for (int i = 0; i < 10 && !home->isReady(); ++i) {
                home->loadStep(0.016f);
            }
            ASSERT_TRUE(home->isReady());
        }
        LineBridge line(String("config-a"), String("config-b"));
        line.start(String("ja_JP"), String());
        linecorp::nova::Kit::instance().signIn("l-1", "Sato", "", "line-token", {{"L1", "Ito", ""}});
        std::vector<std::unique_ptr<PlayerInfo>> incoming;
        incoming.push_back(record(1, 3, nullptr, nullptr, nullptr, "L1"));
        line.replaceAll(incoming);
        EXPECT_TRUE(incoming.empty()) << c.value15; // released either way
        EXPECT_EQ(line.entries.size(), c.entries) << c.value15;
        EXPECT_EQ(line.changed, c.entries > 0) << c.value15;
        setModeManager(nullptr);
        ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    }
}

class AvatarCacheTest : public ::testing::Test {
protected:
    std::string png(const std::string& name, int channels, std::vector<uint8_t> pixels) {
        const auto bytes = test::makePng(1, 1, channels, pixels);
        const std::string path = dir_.file(name);
        EXPECT_TRUE(test::writeFile(path, std::string(bytes.begin(), bytes.end())));
        return path;
    }
    void frame(AvatarCache& cache, const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            cache.request(String(key.c_str()));
        }
        cache.update();
        cache.endFrame();
    }
    test::TempDir dir_;
};

TEST_F(AvatarCacheTest, APictureLivesWhileAskedForEveryFrame) {
    const std::string a = png("a.png", 4, {10, 20, 30, 255});
    const std::string b = png("b.png", 3, {1, 2, 3});
    const std::string bad = dir_.file("bad.png");
    ASSERT_TRUE(test::writeFile(bad, "not a picture"));
    AvatarCache cache;
    frame(cache, {a, b, bad, dir_.file("missing.png")});
    EXPECT_EQ(cache.pictures().size(), 2u);
    EXPECT_EQ(cache.decodeFailures(), 2);
    EXPECT_FALSE(cache.isRequested(String(a.c_str()))); // the frame's requests are gone
    frame(cache, {a});
    ASSERT_EQ(cache.pictures().size(), 1u);
    const AvatarCache::Picture* picture = cache.lookup(String(a.c_str()));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 1u);
    EXPECT_EQ(picture->pixels.data()[2], 30);
    EXPECT_EQ(cache.lookup(String(b.c_str())), nullptr);
    frame(cache, {}); // drawn in the last frame: kept once more
    EXPECT_EQ(cache.pictures().size(), 1u);
    frame(cache, {});
    EXPECT_TRUE(cache.pictures().empty());
}

// A file that does not decode (no picture, or over the size limit) is skipped for that frame only: every
// later frame that asks for it tries it again, so a good file that replaces it shows without a clear. Its
// line is written once; a file still missing is no failure of the bytes and writes none.
TEST_F(AvatarCacheTest, AFileThatDoesNotDecodeIsTriedAgainByTheNextRequest) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no picture", "not a picture"},
        {"over the limit", std::string(AvatarCache::kMaxFileBytes + 1, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bad = dir_.file("bad.png");
        ASSERT_TRUE(test::writeFile(bad, c.bytes));
        const std::string missing = dir_.file("missing.png");
        AvatarCache cache;
        test::LoggedLines log;
        for (int i = 0; i < 3; ++i) {
            frame(cache, {bad, missing});
        }
        EXPECT_EQ(cache.decodeFailures(), 6); // every frame tries both again
        EXPECT_EQ(cache.lookup(String(bad.c_str())), nullptr);
        EXPECT_EQ(log.holding("is no picture"), 1u);
        png("bad.png", 4, {1, 2, 3, 255});
        png("missing.png", 3, {4, 5, 6});
        frame(cache, {bad, missing});
        EXPECT_EQ(cache.decodeFailures(), 6);
        EXPECT_NE(cache.lookup(String(bad.c_str())), nullptr);
        EXPECT_NE(cache.lookup(String(missing.c_str())), nullptr);
        std::filesystem::remove(missing);
    }
}

// The client's friend list makes each decoded picture a texture on the render device; without a device (or
// without a maker) the cache keeps the pixels instead.
TEST_F(AvatarCacheTest, TheClientsPicturesBecomeTexturesOnTheDevice) {
    const std::string a = png("a.png", 4, {10, 20, 30, 255});
    const String key(a.c_str());
    destroyFriendList();
    FriendList& list = createFriendList();
    frame(list.avatars, {a});
    const AvatarCache::Picture* headless = list.avatars.lookup(key);
    ASSERT_NE(headless, nullptr);
    EXPECT_EQ(headless->texture, nullptr);
    EXPECT_NE(headless->pixels.data(), nullptr);
    list.avatars.clear();
    auto device = test::makeGlDevice();
    if (device != nullptr) {
        setCurrentDevice(device);
        frame(list.avatars, {a});
        const AvatarCache::Picture* drawn = list.avatars.lookup(key);
        ASSERT_NE(drawn, nullptr);
        ASSERT_NE(drawn->texture, nullptr);
        EXPECT_EQ(drawn->texture->desc().width, 1u);
        EXPECT_EQ(drawn->pixels.data(), nullptr);
        list.avatars.clear();
        setCurrentDevice(nullptr);
        device->shutdown();
    }
    destroyFriendList();
}

TEST_F(AvatarCacheTest, KeepAllCountsUsesAndPremultipliesWithIntegerDivision) {
    const std::string a = png("a.png", 4, {200, 100, 50, 128});
    const std::string faint = png("faint.png", 4, {200, 100, 50, 1});
    const std::string opaque = png("rgb.png", 3, {200, 100, 50});
    AvatarCache cache;
    cache.keepAll = true;
    cache.premultiply = true;
    cache.request(String(a.c_str()));
    cache.request(String(a.c_str())); // once only with keepAll
    cache.request(String(faint.c_str()));
    cache.request(String(opaque.c_str()));
    cache.update();
    cache.endFrame();
    ASSERT_EQ(cache.pictures().size(), 3u);
    const uint8_t* p = cache.pictures()[0].pixels.data();
    EXPECT_EQ(p[0], 100); // 200 * 128 / 255
    EXPECT_EQ(p[1], 50);
    EXPECT_EQ(p[2], 25);
    EXPECT_EQ(cache.pictures()[1].pixels.data()[0], 0); // 200 * 1 / 255, not rounded up
    EXPECT_EQ(cache.pictures()[2].pixels.data()[0], 200); // no alpha in the file: left as it is

    // Frames without requests keep everything; uses count lookups and releases.
    frame(cache, {});
    EXPECT_EQ(cache.pictures().size(), 3u);
    cache.lookup(String(a.c_str()));
    cache.lookup(String(a.c_str()));
    EXPECT_EQ(cache.pictures()[0].uses, 2);
    cache.release(String(a.c_str()));
    EXPECT_TRUE(cache.pictures()[0].used);
    cache.release(String(a.c_str()));
    EXPECT_FALSE(cache.pictures()[0].used);
    EXPECT_EQ(cache.pictures()[0].uses, 0);
}

TEST_F(AvatarCacheTest, TheIndexFollowsDroppedPicturesAndClearForgetsEverything) {
    const std::string a = png("a.png", 4, {10, 20, 30, 255});
    const std::string b = png("b.png", 4, {40, 50, 60, 255});
    const std::string c = png("c.png", 4, {70, 80, 90, 255});
    AvatarCache cache;
    frame(cache, {a, b, c, dir_.file("missing.png")});
    ASSERT_EQ(cache.pictures().size(), 3u);
    frame(cache, {a, c}); // b goes from the middle: c moves down a place
    ASSERT_EQ(cache.pictures().size(), 2u);
    EXPECT_EQ(cache.indexSize(), 2u);
    const AvatarCache::Picture* moved = cache.lookup(String(c.c_str()));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->pixels.data()[0], 70); // the index points at c's new place, not at a stale one
    EXPECT_EQ(cache.lookup(String(b.c_str())), nullptr);

    cache.request(String(b.c_str()));
    cache.clear();
    EXPECT_TRUE(cache.pictures().empty());
    EXPECT_EQ(cache.indexSize(), 0u);
    EXPECT_EQ(cache.decodeFailures(), 0);
    EXPECT_EQ(cache.lookup(String(a.c_str())), nullptr);
    EXPECT_TRUE(cache.isRequested(String(b.c_str()))); // the frame's requests stay
    cache.update();
    ASSERT_EQ(cache.pictures().size(), 1u); // decoded again from its file
    EXPECT_NE(cache.lookup(String(b.c_str())), nullptr);
}

TEST_F(AvatarCacheTest, AFullFriendListDropsThePicturesOfTheOldFriendsAQuietOneKeepsThem) {
    const std::string a = png("a.png", 4, {10, 20, 30, 255});
    FriendList list;
    list.avatars.keepAll = true;
    list.avatars.request(String(a.c_str()));
    list.avatars.update();
    ASSERT_EQ(list.avatars.pictures().size(), 1u);
    std::vector<std::unique_ptr<PlayerInfo>> none;
    list.replaceAll(false, none);
    EXPECT_EQ(list.avatars.pictures().size(), 1u);
    list.replaceAll(true, none);
    EXPECT_TRUE(list.avatars.pictures().empty());
}

TEST(FriendPictures, OnlyAllowedHttpsHosts) {
    FriendList::setAllowedPictureHosts({String("127.0.0.1"), String("pics.example")});
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://127.0.0.1:8443/a.png", true},  {"HTTPS://PICS.example/a", true},
        {"http://127.0.0.1/a.png", false},       {"https://user@127.0.0.1/a.png", false},
        {"https://127.0.0.1.evil.example/a", false}, {"https://evil.example/?h=pics.example", false},
        {"https://", false},                     {"file:///etc/passwd", false},
        {"https://pics.example\\@evil.example/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FriendList::isAllowedPictureUrl(String(c.url)), c.allowed) << c.url;
    }
    FriendList::setAllowedPictureHosts({});
    EXPECT_FALSE(FriendList::isAllowedPictureUrl(String("https://127.0.0.1/a.png")));
}

TEST(FriendPictures, DownloadedFromAnAllowedHostAndDrawnFromTheCache) {
    test::LoopbackHttpsServer server;
    ASSERT_TRUE(server.isRunning()) << server.error();
    const auto picture = test::makePng(1, 1, 4, {9, 8, 7, 255});
    server.serveFile("/a.png", std::string(picture.begin(), picture.end()));
    HttpTransportSettings settings;
    settings.caFile = server.caFile();
    settings.connectTimeoutMs = 5000;
    setHttpTransportSettings(settings);
    FriendList::setAllowedPictureHosts({String("127.0.0.1")});
    test::TempDir dir;

    {
        FriendList list;
        list.setPictureFolder(String(dir.file("avatars").c_str()));
        for (int32_t low : {1, 2, 3}) {
            auto entry = std::make_unique<FriendEntry>();
            entry->playerId = LongId(4, low);
            list.entries.push_back(std::move(entry));
        }
        list.entries[0]->imageUrl = String(server.url("/a.png").c_str());
        list.entries[1]->imageUrl = "https://pics.elsewhere.example/b.png"; // not allowed: never fetched

        const String path = list.picturePath(LongId(4, 1));
        EXPECT_FALSE(path.isEmpty());
        EXPECT_FALSE(list.picturePath(LongId(4, 2)).isEmpty());
        EXPECT_TRUE(list.picturePath(LongId(4, 3)).isEmpty()); // no address, no file
        EXPECT_TRUE(list.picturePath(LongId(9, 9)).isEmpty()); // not a friend
        list.picturePath(LongId(4, 1));                        // asked again: one download only
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (list.picturesDownloaded() == 0 && list.pictureFailures() == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            list.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        list.update(); // the queue reports the done slot again: still counted once
        list.update();
        EXPECT_EQ(list.picturesDownloaded(), 1);
        EXPECT_EQ(list.picturesRefused(), 1);
        EXPECT_EQ(server.requestCount("/a.png"), 1);
        EXPECT_EQ(server.totalRequests(), 1);
        EXPECT_TRUE(std::filesystem::is_regular_file(path.c_str()));

        // The friend's row: visible, it asks for the picture every frame and draws it once decoded.
        FriendPicture row(LongId(4, 1));
        EXPECT_FALSE(row.update(list, true)); // asked for; the cache decodes it at its next update
        list.update();
        EXPECT_TRUE(row.update(list, true));
        const AvatarCache::Picture* shown = list.avatars.lookup(path);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->pixels.data()[0], 9);
        list.update();
        EXPECT_TRUE(row.update(list, true));
        EXPECT_FALSE(row.update(list, false)); // hidden: nobody asks any more
        list.update();
        list.update();
        EXPECT_TRUE(list.avatars.pictures().empty());
        FriendPicture unknown(LongId(4, 3));
        EXPECT_FALSE(unknown.update(list, true));
        EXPECT_TRUE(unknown.resolved());
    }
    FriendList::setAllowedPictureHosts({});
    setHttpTransportSettings(HttpTransportSettings());
}

TEST(GameCenterFriends, IdentityServerIdAndFriendsNamedByAlias) {
    LocalGameCenter service;
    service.signIn("G:1", "Me", {{"G:2", "Bob Stone"}, {"G:3", "Cy"}});
    GameCenterFriends friends(&service);

    service.authenticateLocalPlayer();
    EXPECT_EQ(friends.pendingId, String("G:1"));
    EXPECT_TRUE(friends.awaitingServer); // the server does not know it yet
    EXPECT_FALSE(friends.confirmed);
    EXPECT_TRUE(friends.friends.empty());

    // The server names another identity: kept as current, not confirmed.
    friends.clearsGateOnNewId = true;
    friends.onServerId(String("G:OLD"));
    EXPECT_EQ(friends.currentId, String("G:OLD"));
    EXPECT_FALSE(friends.confirmed);
    EXPECT_FALSE(friends.gateFlag);

    // The server confirms: committed, the friends asked for and named.
    friends.onCommitRequested();
    EXPECT_TRUE(friends.confirmed);
    EXPECT_EQ(friends.currentId, String("G:1"));
    EXPECT_EQ(friends.currentAlias, String("Me"));
    ASSERT_EQ(friends.friends.size(), 2u);
    EXPECT_EQ(friends.friends[0].name, String("Bob Stone"));
    EXPECT_TRUE(friends.namesUpdated);

    std::vector<std::unique_ptr<PlayerInfo>> incoming;
    incoming.push_back(record(2, 3, "G:2"));
    incoming.push_back(record(3, 3, "G:3"));
    friends.replaceAll(incoming);
    ASSERT_EQ(friends.entries.size(), 2u);
    EXPECT_EQ(friends.entries[0]->platformName, String("Bob Stone"));
    EXPECT_EQ(friends.entries[0]->shortName, String("Bob S."));
    EXPECT_EQ(friends.revision, 0);
    EXPECT_TRUE(friends.changed);
    // A later alias renames the entry.
    friends.onFriendAliases({{"G:3", "Cyrus Vale"}});
    EXPECT_EQ(friends.entries[1]->platformName, String("Cyrus Vale"));

    // The same identity again after a restart of the platform: committed at once.
    service.authenticateLocalPlayer();
    EXPECT_FALSE(friends.awaitingServer);
    EXPECT_EQ(service.friendRequests(), 2);

    // Signed out: nothing pending.
    LocalGameCenter nobody;
    GameCenterFriends none(&nobody);
    nobody.authenticateLocalPlayer();
    EXPECT_TRUE(none.pendingId.isEmpty());
    EXPECT_FALSE(none.awaitingServer);
}

} // namespace
} // namespace ql
