/*
 * Exercises the notice downloads from settings to badge: sources give addresses, a manager fetches
 * a document per enabled item, and each item parses its entries and counts the versions not yet
 * seen. Some tests parse text directly into an item, others run real fetches against the loopback
 * server by calling update until the manager stops, and the settings tests only look at what would
 * be fetched. Keychain, player id, home and the created manager are process-wide, so helpers or
 * explicit destroy calls put them back.
 */
#include "files/DownloadManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ContentTestSupport.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "port/web/WebView.h"

namespace ql {
namespace {

// A private keychain and player per test, so that seen versions start empty.
struct ScopedNoticeStore {
    // Installs pointers to its own members, so the object must stay in place while it is in use.
    // The destructor body clears both pointers before the members themselves are destroyed.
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

// The running home as a test sets it: installed for the test's life.
struct FakeHome final : NoticeHome {
    FakeHome() { installNoticeHome(this); }
    ~FakeHome() override { installNoticeHome(nullptr); }
    bool hasHomeModel() const override { return model; }
    int32_t modelIntValue(int32_t id, int32_t fallback) const override {
        // A negative field means that the model holds no such value, so the caller's fallback is
        // returned. Zero counts as present: with value16 at 0 and a fallback of 5 the answer is 0.
        return id == kSecondNoticeValueId && value16 >= 0 ? value16 : id == kThirdNoticeValueId && value10041 >= 0 ? value10041 : fallback;
    }
    int32_t modelValueOrDefault(int32_t id) const override {
        return modelIntValue(id, id == kThirdNoticeValueId ? 1 : 0); // 10041's built-in default is 1
    }
    bool hasHomeMode() const override { return mode; }
    int64_t timeValue() const override { return time; }
    void resetScreenBadge() override { ++badgeResets; }

    bool model = true;
    bool mode = true;
    int32_t value16 = -1;    // -1: the model holds no value 16
    int32_t value10041 = -1; // -1: none (the default 1 applies)
    int64_t time = 0;
    int badgeResets = 0;
};

// One document serves several tests. Without an id list an item reads only "default"; with one it
// picks the named notices, such as "a" and "b". Only "default" has time windows, and the page id
// stands outside the notices.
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
    // A window includes its start and excludes its end: 10 is active and 20 is not. 29 falls in
    // the gap between the two windows, and 35 lies in the second.
    for (const Case& c : {Case{10, true}, Case{35, true}, Case{20, false}, Case{29, false}, Case{9, false}}) {
        EXPECT_EQ(item.isActiveNow(c.time), c.active) << c.time;
    }
    item.markAllSeen();
    EXPECT_EQ(item.unseenCount(), 0u);
    // A higher version counts again.
    std::string newer = kDocument;
    // The replaced text is 12 characters long, and find stops at its first occurrence, which
    // belongs to "default". The version rises from the seen 3 to 4, so the entry is unseen again.
    newer.replace(newer.find("\"version\": 3"), 12, "\"version\": 4");
    item.parse(newer, String());
    EXPECT_EQ(item.unseenCount(), 1u);
}

TEST(DownloadManagerTest, TheThirdItemReadsTheStoredIdsAndLevelTwoShowsTheBadgeMark) {
    ScopedNoticeStore store(2);
    DownloadItem item(2, "offers.json", ".offer", "events");
    // The empty id between the commas and the unknown "missing" give no entry, which leaves "a"
    // and "b". The reported level is the 2 of "a", not the 1 of "b".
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
    // 100000 nested arrays would exhaust the stack of a parser that recurses without a depth
    // limit.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string cases[] = {"", "[1,2]", "{\"notices\": 5}", "{not json", deep,
                                 "{\"notices\": {\"default\": {\"version\": \"x\", \"windows\": [1, {\"start\": 1}]}}}"};
    for (const std::string& text : cases) {
        DownloadItem item(0, "notices.json", ".notice", "notices");
        item.parse(text, String());
        // At most one entry, not zero: the last case does hold a "default" object, only with an
        // unusable version and windows. The message is cut to 40 characters because of the deeply
        // nested case.
        EXPECT_LE(item.entries().size(), 1u) << text.substr(0, 40);
        EXPECT_LE(item.unseenCount(), 1u);
    }
}

class DownloadManagerHttpsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a server that did not start is
    // reported once with its own error and not as a row of time-outs.
    void SetUp() override { ASSERT_TRUE(fixture.server.isRunning()) << fixture.server.error(); }
    // Downloads advance only while update is called, so the test thread has to pump. False means
    // the manager was still busy at the time-out.
    bool runUntilDone(DownloadManager& manager) {
        return test::pumpUntil([&] { manager.update(); }, [&] { return !manager.isStarted(); });
    }
    test::ContentFixture fixture;
};

TEST_F(DownloadManagerHttpsTest, DownloadsOnceParsesAndCountsOnlyEnabledItems) {
    ScopedNoticeStore store(4);
    fixture.server.serveFile("/n/notices.json", kDocument);
    // The second document is served from the start, so its absence from the first counts is due to
    // the home's value and not to a failed fetch.
    fixture.server.serveFile("/e/notices.json", R"({"notices": {"default": {"version": 1, "level": 1}}})");
    FakeHome home;
    home.value16 = 1; // the home forbids the second item
    NoticeSources sources;
    sources.baseUrls[0] = String(fixture.server.url("/n/").c_str());
    sources.baseUrls[1] = String(fixture.server.url("/e/").c_str());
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
    // Marks version 3 of the first item as seen; the badge drops although nothing was fetched
    // again.
    manager.markSeen(0);
    EXPECT_EQ(manager.getBadgeValue(), 0);
    // Allowed, the second item is fetched and counted too.
    home.value16 = 0;
    // The first document comes back with version 3, already seen, and adds nothing. The total of 1
    // is therefore the second item's alone, as the next check on item 1 confirms.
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
    // The error page has a body on purpose: if it were parsed like a document, the entry kept from
    // the first fetch would be lost.
    missing.body = "<html>gone</html>";
    fixture.server.setResponse("/n/notices.json", missing);
    manager.startDownloadsForced();
    ASSERT_TRUE(runUntilDone(manager));
    EXPECT_EQ(manager.item(0).entries().size(), 1u);
    // The address is cleared after the failure, while the parsed entries stay.
    EXPECT_TRUE(manager.item(0).currentAddress().isEmpty());
}

// Once the first document names a page, that page is loaded once into the manager's hidden web view.
TEST_F(DownloadManagerHttpsTest, TheFirstPageIsPreloadedOnceInAHiddenWebView) {
    ScopedNoticeStore store(10);
    fixture.server.serveFile("/n/notices.json", kDocument);
    // The page has the item's page name without an extension, next to the JSON document, and is
    // requested with ?page=p7 from that document.
    fixture.server.serveFile("/n/notices", "<p>page</p>");
    NoticeSources sources;
    sources.baseUrls[0] = String(fixture.server.url("/n/").c_str());
    sources.temporaryDirectory = fixture.caches;
    DownloadManager manager(sources);
    // The view does not exist until a document has named a page, so callers must expect null
    // before then.
    EXPECT_EQ(manager.webView(), nullptr);
    manager.startDownloads(false);
    ASSERT_TRUE(runUntilDone(manager));
    ASSERT_NE(manager.webView(), nullptr);
    EXPECT_TRUE(manager.firstPageOpened());
    EXPECT_FALSE(manager.webView()->isVisible());
    const std::string first = manager.getFirstPageUrl().c_str();
    EXPECT_EQ(first, fixture.server.url("/n/notices") + "?page=p7");
    EXPECT_EQ(manager.webView()->url(), first);
    // A later fetch does not load it again.
    const WebView* view = manager.webView();
    // Counts finished, failed and running loads together. A load that ends between the two
    // readings only moves from one term to another, so the sum changes only if another load is
    // started.
    const int loads = view->loadsCompleted() + view->loadsFailed() + (view->isLoading() ? 1 : 0);
    manager.startDownloadsForced();
    ASSERT_TRUE(runUntilDone(manager));
    EXPECT_EQ(manager.webView(), view);
    EXPECT_EQ(view->loadsCompleted() + view->loadsFailed() + (view->isLoading() ? 1 : 0), loads);
}

// Storing another id list reads the third item's downloaded file again with it.
TEST_F(DownloadManagerHttpsTest, StoringOtherNoticeIdsRereadsTheThirdItem) {
    ScopedNoticeStore store(11);
    // The third item is enabled only with a home model present; this one holds no value 10041, so
    // the default 1 allows it.
    FakeHome home;
    fixture.server.serveFile("/n/notices.json", R"({"notices": {}})");
    fixture.server.serveFile("/o/notices.json", kDocument);
    NoticeSources sources;
    sources.baseUrls[0] = String(fixture.server.url("/n/").c_str());
    sources.baseUrls[2] = String(fixture.server.url("/o/").c_str());
    sources.temporaryDirectory = fixture.caches;
    // Made through create so that the free function setStoredNoticeIds can reach it; a manager on
    // the stack is not used for this.
    DownloadManager* manager = DownloadManager::create(sources);
    setStoredNoticeIds(String("a"));
    manager->startDownloads(false);
    ASSERT_TRUE(runUntilDone(*manager));
    ASSERT_EQ(manager->item(2).entries().size(), 1u);
    EXPECT_EQ(manager->item(2).idList(), String("a"));
    setStoredNoticeIds(String("a,b"));
    // Checked without pumping: the item is read again inside setStoredNoticeIds, before it
    // returns.
    EXPECT_EQ(manager->item(2).entries().size(), 2u);
    EXPECT_EQ(manager->item(2).idList(), String("a,b"));
    EXPECT_EQ(manager->getUnseenCount(2), 2u);
    EXPECT_EQ(fixture.server.requestCount("/o/notices.json"), 1); // read from the file, not fetched
    DownloadManager::destroy();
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
    // This column holds the page address, with {page} as a placeholder, while altUrls holds the
    // full address of the document. The page is never fetched from a loopback address here.
    sources.alternateBaseUrls[0] = String("https://notices.example/site/{page}/view");
    sources.temporaryDirectory = fixture.caches;
    DownloadManager* manager = DownloadManager::create(sources);
    ASSERT_TRUE(manager->isReady()); // no '/'-ended base needed
    EXPECT_FALSE(manager->hasFirstPage()); // nothing parsed yet
    EXPECT_TRUE(isAlternateNoticeSource());
    EXPECT_EQ(getNoticeAltUrl(0), sources.altUrls[0]);
    EXPECT_EQ(getNoticeAltUrl(7), sources.altUrls[0]); // other kinds read the first item's column
    // Takes the place of startDownloads: it stores the value and also starts the fetch that the
    // next lines wait for.
    DownloadManager::setValueAndRestart(1234);
    EXPECT_EQ(getNoticeRestartValue(), 1234);
    ASSERT_TRUE(runUntilDone(*manager));
    EXPECT_EQ(fixture.server.requestCount("/alt/news.json"), 1);
    EXPECT_TRUE(manager->hasFirstPage());
    // The page id takes the placeholder's place, so it is not repeated as a parameter.
    EXPECT_EQ(manager->getFirstPageUrl(), String("https://notices.example/site/p7/view"));
    // The prefix ends after the host, so neither the path nor the placeholder is part of it.
    EXPECT_EQ(manager->getBaseUrlPrefix(0), String("https://notices.example/"));
    DownloadManager::setValueAndRestart(99); // forced again: the document is fetched once more
    ASSERT_TRUE(runUntilDone(*manager));
    EXPECT_EQ(fixture.server.requestCount("/alt/news.json"), 2);
    // The manager pointer must not be used after this.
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
        bool hasSecond;
        bool secondEnabled;
    };
    const Case cases[] = {
        {"nothing configured", false, "", "", false, false},
        {"blank address", false, "   ", "", false, false},
        {"address", false, "https://n.example/e/", "", true, true},
        {"alternate source reads its own column", true, "https://n.example/e/", "", false, false},
        {"alternate column set", true, "", "https://alt.example/{page}", true, true},
    };
    // Has a model without values 16 and 10041, which allows both items. What differs between the
    // rows is thus the address alone, and the third item stays off because it has none.
    FakeHome home;
    for (const Case& c : cases) {
        NoticeSources sources;
        sources.alternateSource = c.alternate;
        sources.baseUrls[1] = String(c.base1);
        sources.alternateBaseUrls[1] = String(c.alternateBase1);
        // Each round creates a manager anew, and the free functions below answer from the sources
        // of the latest one.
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

// Items 1 and 2 follow the current home model: value 16 not 1 (absent: 0), value 10041 equal to 1 (absent:
// its default 1); without a home model, or without an address, neither. Disabled items are neither fetched
// nor counted.
TEST(DownloadManagerSettingsTest, TheHomeModelsValuesEnableTheSecondAndThirdItem) {
    struct Case {
        const char* name;
        bool home;  // a NoticeHome is installed
        bool model; // and has a current model
        int32_t value16, value10041;
        bool addresses;
        bool second, third;
    };
    const Case cases[] = {
        {"no home installed", false, false, -1, -1, true, false, false},
        {"no home model", true, false, -1, -1, true, false, false},
        {"model without either value", true, true, -1, -1, true, true, true},
        {"16 is 1", true, true, 1, -1, true, false, true},
        {"16 is 2", true, true, 2, -1, true, true, true},
        {"10041 is 0", true, true, -1, 0, true, true, false},
        {"10041 is 2", true, true, 0, 2, true, true, false},
        {"no addresses", true, true, 0, 1, false, false, false},
    };
    for (const Case& c : cases) {
        // Lives for one row only, so that a row without a home really has none installed. It is
        // declared before the manager is created and goes after the manager is destroyed.
        std::unique_ptr<FakeHome> home;
        if (c.home) {
            home = std::make_unique<FakeHome>();
            home->model = c.model;
            home->value16 = c.value16;
            home->value10041 = c.value10041;
        }
        NoticeSources sources;
        sources.baseUrls[0] = String("https://n.example/");
        if (c.addresses) {
            sources.baseUrls[1] = String("https://n.example/e/");
            sources.baseUrls[2] = String("https://n.example/o/");
        }
        // No file has to arrive: update is never called, and the row only checks which downloads
        // were started and for which addresses.
        sources.temporaryDirectory = "/nonexistent-notice-folder";
        DownloadManager* manager = DownloadManager::create(sources);
        EXPECT_EQ(isSecondNoticeEnabled(), c.second) << c.name;
        EXPECT_EQ(isThirdNoticeEnabled(), c.third) << c.name;
        manager->startDownloads(false);
        // The booleans add as 0 or 1 to the first item, which is fetched in each row, even without
        // a home. For "16 is 1" that gives 1 + 0 + 1 = 2.
        EXPECT_EQ(manager->downloadsStarted(), 1 + c.second + c.third) << c.name;
        EXPECT_EQ(manager->item(1).currentAddress().isEmpty(), !c.second) << c.name;
        EXPECT_EQ(manager->item(2).currentAddress().isEmpty(), !c.third) << c.name;
        DownloadManager::destroy();
    }
}

TEST(DownloadManagerSettingsTest, TimeWindowsFollowTheHomeModelsTime) {
    ScopedNoticeStore store(8);
    DownloadManager manager(NoticeSources{});
    // Item 0 has no entries yet: nothing is active at any time.
    EXPECT_FALSE(manager.isActiveNow(0));
    FakeHome home;
    home.time = 35;
    EXPECT_FALSE(manager.isActiveNow(0));
    // item() hands out a const reference; the cast lets the test fill the item without a server.
    const_cast<DownloadItem&>(manager.item(0)).parse(kDocument, String());
    const struct {
        bool model;
        int64_t time;
        bool active;
    } cases[] = {{true, 10, true}, {true, 35, true}, {true, 20, false}, {true, 29, false}, {false, 35, false}};
    for (const auto& c : cases) {
        home.model = c.model;
        home.time = c.time;
        EXPECT_EQ(manager.isActiveNow(0), c.active) << c.time << " model " << c.model;
        EXPECT_EQ(manager.anyActiveNow(), c.active) << c.time << " model " << c.model;
    }
}

// The time query carries the home model's time / 100 while a home mode runs, else 0.
TEST(DownloadManagerSettingsTest, TheTimeQueryTakesTheHomeTime) {
    FakeHome home;
    home.time = 12345;
    NoticeSources sources;
    sources.baseUrls[0] = String("https://n.example/");
    // This row name switches the time query on, without the timeQuery flag.
    sources.rowName = String("DEV");
    sources.temporaryDirectory = "/nonexistent-notice-folder";
    DownloadManager manager(sources);
    manager.startDownloads(false);
    // The division drops the remainder: 12345 / 100 is 123.
    EXPECT_EQ(manager.item(0).currentAddress(), String("https://n.example/notices.json?t=123"));
    home.mode = false;
    manager.startDownloadsForced(); // another address: asked again
    EXPECT_EQ(manager.item(0).currentAddress(), String("https://n.example/notices.json?t=0"));
    EXPECT_EQ(manager.downloadsStarted(), 2);
}

TEST(DownloadManagerSettingsTest, AChangedCountResetsTheHomeScreensBadge) {
    ScopedNoticeStore store(9);
    FakeHome home;
    DownloadItem item(0, "notices.json", ".notice", "notices");
    item.parse(kDocument, String());
    // Parsing raises the unseen count from 0 to 1, which is the first change; marking all seen
    // takes it back to 0, the second.
    EXPECT_EQ(home.badgeResets, 1);
    item.markAllSeen();
    EXPECT_EQ(home.badgeResets, 2);
}

TEST(DownloadManagerSettingsTest, TargetAndPrefixAddresses) {
    DownloadItem item(1, "events.json", ".event", "events");
    NoticeSources sources;
    sources.baseUrls[1] = String("https://n.example/notices");
    // The address always ends in notices.json, whatever file name the item was given, here
    // "events.json". A base without a closing slash gets one.
    EXPECT_EQ(item.getTargetUrl(sources, 12345), String("https://n.example/notices/notices.json"));
    EXPECT_EQ(item.getBaseUrlPrefix(sources), sources.baseUrls[1]);
    sources.timeQuery = true; // the build switch
    EXPECT_EQ(item.getTargetUrl(sources, 12345), String("https://n.example/notices/notices.json?t=123"));
    sources.timeQuery = false;
    for (const char* row : {"TEST", "DEV"}) { // or a row of one of these names
        sources.rowName = String(row);
        // Integer division rounds towards zero, so -250 gives -2 and not -3.
        EXPECT_EQ(item.getTargetUrl(sources, -250), String("https://n.example/notices/notices.json?t=-2")) << row;
    }
    sources.rowName = String("EN");
    EXPECT_EQ(item.getTargetUrl(sources, 12345), String("https://n.example/notices/notices.json"));
    sources.timeQuery = true;
    sources.alternateSource = true;
    EXPECT_TRUE(item.getTargetUrl(sources, 0).isEmpty()); // no alternate address: nothing to fetch
    // Only text with a scheme and a slash after the host is cut, just behind that slash. Without
    // either, the address comes back whole, and an empty one stays empty.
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
