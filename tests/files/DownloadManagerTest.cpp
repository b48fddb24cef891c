#include "files/DownloadManager.h"

#include <gtest/gtest.h>

#include <string>

#include "ContentTestSupport.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"

namespace ql {
namespace {

// A private keychain and player per test, so that seen versions start empty.
struct ScopedNoticeStore {
    explicit ScopedNoticeStore(int player) : id(player, 7) {
        setKeychain(&keychain);
        setNoticePlayerId(&id);
    }
    ~ScopedNoticeStore() {
        setNoticePlayerId(nullptr);
        setKeychain(nullptr);
    }
    MemoryKeychain keychain;
    LongId id;
};

const char* kDocument = R"({"page": "p7", "notices": {
    "default": {"version": 3, "level": 1, "text": "Maintenance tonight", "flag": true,
                "windows": [{"start": 10, "end": 20}, {"start": 30, "end": 40}]},
    "a": {"version": 1, "level": 2},
    "b": {"version": 2, "level": 1}}})";

TEST(DownloadManagerTest, SeenVersionsBadgesAndTimeWindows) {
    ScopedNoticeStore store(1);
    DownloadItem item(0, "notices.json", ".notice", "notices");
    item.parse(kDocument, String());
    ASSERT_EQ(item.entries().size(), 1u);
    const NoticeEntry& entry = item.entries()[0];
    EXPECT_STREQ(entry.text.c_str(), "Maintenance tonight");
    EXPECT_TRUE(entry.flag);
    EXPECT_STREQ(item.pageId().c_str(), "p7");
    EXPECT_EQ(item.unseenCount(), 1u);
    EXPECT_EQ(item.level(), 1);
    struct Case {
        int64_t time;
        bool active;
    };
    for (const Case& c : {Case{10, true}, Case{35, true}, Case{20, false}, Case{29, false}, Case{9, false}}) {
        EXPECT_EQ(item.isActiveNow(c.time), c.active) << c.time;
    }
    item.markAllSeen();
    EXPECT_EQ(item.unseenCount(), 0u);
    // A higher version counts again.
    std::string newer = kDocument;
    newer.replace(newer.find("\"version\": 3"), 12, "\"version\": 4");
    item.parse(newer, String());
    EXPECT_EQ(item.unseenCount(), 1u);
}

TEST(DownloadManagerTest, TheThirdItemReadsTheStoredIdsAndLevelTwoShowsTheBadgeMark) {
    ScopedNoticeStore store(2);
    DownloadItem item(2, "offers.json", ".offer", "events");
    item.parse(kDocument, String("a,,b,missing"));
    ASSERT_EQ(item.entries().size(), 2u);
    EXPECT_EQ(item.level(), 2);
    EXPECT_EQ(item.unseenCount(), 2u);
    // The id list travels percent-encoded in the page address.
    EXPECT_STREQ(item.getPageUrl(String("https://127.0.0.1/x/"), String("events")).c_str(),
                 "https://127.0.0.1/x/events?page=p7&ids=a%2C%2Cb%2Cmissing");
}

TEST(DownloadManagerTest, UnusableDocumentsLeaveNoEntriesAndDoNotCrash) {
    ScopedNoticeStore store(3);
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string cases[] = {"", "[1,2]", "{\"notices\": 5}", "{not json", deep,
                                 "{\"notices\": {\"default\": {\"version\": \"x\", \"windows\": [1, {\"start\": 1}]}}}"};
    for (const std::string& text : cases) {
        DownloadItem item(0, "notices.json", ".notice", "notices");
        item.parse(text, String());
        EXPECT_LE(item.entries().size(), 1u) << text.substr(0, 40);
        EXPECT_LE(item.unseenCount(), 1u);
    }
}

class DownloadManagerHttpsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.server.isRunning()) << fixture.server.error(); }
    bool runUntilDone(DownloadManager& manager) {
        return test::pumpUntil([&] { manager.update(); }, [&] { return !manager.isStarted(); });
    }
    test::ContentFixture fixture;
};

TEST_F(DownloadManagerHttpsTest, DownloadsOnceParsesAndCountsOnlyEnabledItems) {
    ScopedNoticeStore store(4);
    fixture.server.serveFile("/n/notices.json", kDocument);
    fixture.server.serveFile("/e/notices.json", R"({"notices": {"default": {"version": 1, "level": 1}}})");
    NoticeSources sources;
    sources.baseUrls[0] = String(fixture.server.url("/n/").c_str());
    sources.baseUrls[1] = String(fixture.server.url("/e/").c_str());
    sources.secondEnabled = false;
    sources.temporaryDirectory = fixture.caches;
    DownloadManager manager(sources);
    ASSERT_TRUE(manager.isReady());
    manager.startDownloads(false);
    manager.startDownloads(false); // already started: nothing more
    ASSERT_TRUE(runUntilDone(manager));
    EXPECT_EQ(manager.downloadsStarted(), 1);
    EXPECT_EQ(fixture.server.requestCount("/n/notices.json"), 1);
    EXPECT_EQ(manager.getTotalUnseen(), 1u);
    EXPECT_EQ(manager.getBadgeValue(), 1);
    manager.markSeen(0);
    EXPECT_EQ(manager.getBadgeValue(), 0);
    // Enabled, the second item is fetched and counted too.
    sources.secondEnabled = true;
    manager.setSources(sources);
    manager.startDownloadsForced();
    ASSERT_TRUE(runUntilDone(manager));
    EXPECT_EQ(manager.getTotalUnseen(), 1u);
    EXPECT_EQ(manager.getUnseenCount(1), 1u);
}

TEST_F(DownloadManagerHttpsTest, AFailedDownloadKeepsThePreviousNotices) {
    ScopedNoticeStore store(5);
    fixture.server.serveFile("/n/notices.json", kDocument);
    NoticeSources sources;
    sources.baseUrls[0] = String(fixture.server.url("/n/").c_str());
    sources.temporaryDirectory = fixture.caches;
    DownloadManager manager(sources);
    manager.startDownloads(false);
    ASSERT_TRUE(runUntilDone(manager));
    ASSERT_EQ(manager.item(0).entries().size(), 1u);
    test::HttpResponseScript missing;
    missing.status = 404;
    missing.body = "<html>gone</html>";
    fixture.server.setResponse("/n/notices.json", missing);
    manager.startDownloadsForced();
    ASSERT_TRUE(runUntilDone(manager));
    EXPECT_EQ(manager.item(0).entries().size(), 1u);
    EXPECT_TRUE(manager.item(0).currentAddress().isEmpty());
}

TEST(DownloadManagerSettingsTest, WithoutConfiguredAddressesNothingIsFetched) {
    DownloadManager manager(NoticeSources{});
    EXPECT_FALSE(manager.isReady());
    manager.startDownloads(true);
    EXPECT_FALSE(manager.isStarted());
    EXPECT_EQ(manager.downloadsStarted(), 0);
    EXPECT_EQ(manager.getBadgeValue(), 0);
}

TEST_F(DownloadManagerHttpsTest, TheAlternateSourceFetchesFullAddressesAndSetValueAndRestartForces) {
    ScopedNoticeStore store(6);
    fixture.server.serveFile("/alt/news.json", kDocument);
    NoticeSources sources;
    sources.alternateSource = true;
    sources.altUrls[0] = String(fixture.server.url("/alt/news.json").c_str());
    sources.alternateBaseUrls[0] = String("https://notices.example/site/{page}/view");
    sources.temporaryDirectory = fixture.caches;
    DownloadManager* manager = DownloadManager::create(sources);
    ASSERT_TRUE(manager->isReady()); // no '/'-ended base needed
    EXPECT_FALSE(manager->hasFirstPage()); // nothing parsed yet
    EXPECT_TRUE(isAlternateNoticeSource());
    EXPECT_EQ(getNoticeAltUrl(0), sources.altUrls[0]);
    EXPECT_EQ(getNoticeAltUrl(7), sources.altUrls[0]); // other kinds read the first item's column
    DownloadManager::setValueAndRestart(1234);
    EXPECT_EQ(getNoticeRestartValue(), 1234);
    ASSERT_TRUE(runUntilDone(*manager));
    EXPECT_EQ(fixture.server.requestCount("/alt/news.json"), 1);
    EXPECT_TRUE(manager->hasFirstPage());
    // The page id takes the placeholder's place, so it is not repeated as a parameter.
    EXPECT_EQ(manager->getFirstPageUrl(), String("https://notices.example/site/p7/view"));
    EXPECT_EQ(manager->getBaseUrlPrefix(0), String("https://notices.example/"));
    DownloadManager::setValueAndRestart(99); // forced again: the document is fetched once more
    ASSERT_TRUE(runUntilDone(*manager));
    EXPECT_EQ(fixture.server.requestCount("/alt/news.json"), 2);
    DownloadManager::destroy();
    DownloadManager::setValueAndRestart(5); // without a manager only the value is kept
    EXPECT_EQ(getNoticeRestartValue(), 5);
}

TEST(DownloadManagerSettingsTest, NoticeSourceQuestionsFollowTheSettings) {
    struct Case {
        const char* name;
        bool alternate;
        const char* base1;
        const char* alternateBase1;
        bool secondAllowed;
        bool hasSecond;
        bool secondEnabled;
    };
    const Case cases[] = {
        {"nothing configured", false, "", "", true, false, false},
        {"blank address", false, "   ", "", true, false, false},
        {"address, home forbids", false, "https://n.example/e/", "", false, true, false},
        {"address, home allows", false, "https://n.example/e/", "", true, true, true},
        {"alternate source reads its own column", true, "https://n.example/e/", "", true, false, false},
        {"alternate column set", true, "", "https://alt.example/{page}", true, true, true},
    };
    for (const Case& c : cases) {
        NoticeSources sources;
        sources.alternateSource = c.alternate;
        sources.baseUrls[1] = String(c.base1);
        sources.alternateBaseUrls[1] = String(c.alternateBase1);
        sources.secondEnabled = c.secondAllowed;
        DownloadManager::create(sources);
        EXPECT_EQ(hasSecondNoticeUrl(), c.hasSecond) << c.name;
        EXPECT_EQ(isSecondNoticeEnabled(), c.secondEnabled) << c.name;
        EXPECT_FALSE(hasThirdNoticeUrl()) << c.name;
        EXPECT_FALSE(isThirdNoticeEnabled()) << c.name;
    }
    DownloadManager::destroy();
    // Without a manager there are no sources at all.
    EXPECT_FALSE(isAlternateNoticeSource());
    EXPECT_TRUE(getNoticeBaseUrl(0).isEmpty());
    EXPECT_FALSE(hasSecondNoticeUrl());
}

TEST(DownloadManagerSettingsTest, TargetAndPrefixAddresses) {
    DownloadItem item(1, "events.json", ".event", "events");
    NoticeSources sources;
    sources.baseUrls[1] = String("https://n.example/notices");
    EXPECT_EQ(item.getTargetUrl(sources, 12345), String("https://n.example/notices/notices.json"));
    EXPECT_EQ(item.getBaseUrlPrefix(sources), sources.baseUrls[1]);
    sources.timeQuery = true;
    EXPECT_EQ(item.getTargetUrl(sources, 12345), String("https://n.example/notices/notices.json?t=123"));
    sources.alternateSource = true;
    EXPECT_TRUE(item.getTargetUrl(sources, 0).isEmpty()); // no alternate address: nothing to fetch
    const struct {
        const char* base;
        const char* prefix;
    } prefixes[] = {
        {"https://alt.example/a/b/{page}", "https://alt.example/"},
        {"https://alt.example", "https://alt.example"},
        {"alt.example/a", "alt.example/a"},
        {"", ""},
    };
    for (const auto& p : prefixes) {
        sources.alternateBaseUrls[1] = String(p.base);
        EXPECT_EQ(item.getBaseUrlPrefix(sources), String(p.prefix)) << p.base;
    }
}

} // namespace
} // namespace ql
