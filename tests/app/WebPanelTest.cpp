// The web panels: which navigations load, which leave the game and which are commands; the fade of the
// web view with its anchor, the popups above it and the loading state; the music a panel gives back; the
// popup's page addresses.
#include "app/WebPanel.h"
#include "core/LocalizedText.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"
#include "ui/PopupParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFixtures.h"
#include "MemoryTexts.h"
#include "LogCapture.h"
#include "PeerServer.h"
#include "app/ClientEventSenders.h"
#include "app/GameInstance.h"
#include "app/SoundManager.h"
#include "app/WebPage.h"
#include "app/WebPageCommands.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/SelectedGameData.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "files/DownloadManager.h"
#include "files/VirtualFileSystem.h"
#include "net/ClientEvent.h"
#include "port/http/HttpTransport.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

// Answers every request at once with a small page (status 200), or with 404 for addresses holding
// "missing"; records the addresses.
class PanelTestTransport final : public IHttpTransport {
public:
    explicit PanelTestTransport(std::shared_ptr<std::vector<std::string>> urls) : urls_(std::move(urls)) {}
    bool startRequest(HttpRequest request, std::shared_ptr<IHttpResponseSink> sink) override {
        urls_->push_back(request.url);
        const bool missing = request.url.find("missing") != std::string::npos;
        const std::string body = missing ? std::string() : std::string("<html>page</html>");
        sink->onResponseStart(missing ? 404 : 200, static_cast<int64_t>(body.size()));
        sink->onResponseBytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
        HttpTransferResult result;
        result.httpStatus = missing ? 404 : 200;
        sink->onTransferEnd(result);
        return true;
    }
    bool isBusy() const override { return false; }
    HttpTransferProgress progress() const override { return {}; }
    void cancel() override {}

private:
    std::shared_ptr<std::vector<std::string>> urls_;
};

constexpr const char kPanelTestSite[] = "https://games.ql.invalid/app";

struct PanelFixture {
    PanelFixture() {
        WebPanelScreen screen;
        screen.width = 1000.0f;
        screen.height = 600.0f;
        screen.left = 20.0f;
        screen.scale = 1.0f;
        setWebPanelScreen(screen);
        ShapeItem area;
        area.rect = {0, 0, 400, 300};
        anchor.setItems({area});
        anchor.setPosition(100.0f, 50.0f);
        root.addChild(&anchor);
        game.setLinkHandler([this](const String& url, const String&) { links.push_back(url.c_str()); });
        game.start(nullptr);
        panel = std::make_unique<OwnWebPanel>(&anchor, String(kPanelTestSite), std::make_unique<PanelTestTransport>(urls));
    }
    ~PanelFixture() {
        panel.reset();
        root.removeChild(&anchor);
        setWebPanelScreen(WebPanelScreen{});
    }
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) {
            panel->update(dt);
        }
    }
    std::shared_ptr<std::vector<std::string>> urls = std::make_shared<std::vector<std::string>>();
    Sprite root;
    Shape anchor;
    GameInstance game;
    std::vector<std::string> links;
    std::unique_ptr<OwnWebPanel> panel;
};

TEST(WebPanelTest, PageNamesAndRelativeAddresses) {
    const struct {
        const char* url;
        const char* name;
    } names[] = {
        {"https://pages.ql.invalid/app/index.html?x=1#top", "index.html"},
        {"https://pages.ql.invalid/app/", ""},
        {"https://pages.ql.invalid", ""},
        {"not an address", ""},
    };
    for (const auto& n : names) {
        EXPECT_STREQ(webPageName(String(n.url)).c_str(), n.name) << n.url;
    }
    const struct {
        const char* base;
        const char* relative;
        const char* address;
    } relatives[] = {
        {"https://h.invalid/a/index.html", "b.html", "https://h.invalid/a/b.html"},
        {"https://h.invalid/a/page.htm", "/b.html", "https://h.invalid/a/b.html"},
        {"https://h.invalid/a/", "b.html", "https://h.invalid/a/b.html"},
        {"https://h.invalid/a", "b.html", "https://h.invalid/a/b.html"},
        {"", "b.html", "/b.html"},
    };
    for (const auto& r : relatives) {
        EXPECT_STREQ(relativePageAddress(String(r.base), String(r.relative)).c_str(), r.address) << r.base;
    }
}

TEST(WebPanelTest, NavigationsLoadLeaveTheGameOrCommandIt) {
    PanelFixture f;
    // Before a page of the game shows, a command is cancelled and does nothing.
    EXPECT_FALSE(f.panel->onShouldStartLoad(String("qlweb://music/off")));
    EXPECT_EQ(f.panel->ignoredCommands, 1);
    EXPECT_EQ(f.panel->pageOwner.musicDucks, 0);

    f.panel->loadPage(String("https://games.ql.invalid/app/index.html"));
    // Until the game's page has arrived it is not the page shown: its commands do not count yet.
    EXPECT_FALSE(f.panel->onShouldStartLoad(String("qlweb://music/off")));
    EXPECT_EQ(f.panel->ignoredCommands, 2);
    EXPECT_EQ(f.panel->pageOwner.musicDucks, 0);
    f.frames(1, 0.016f);
    ASSERT_EQ(f.panel->webView->committedUrl(), "https://games.ql.invalid/app/index.html");

    const struct {
        const char* url;
        bool loads;
        bool leaves; // handed to the game's link handler
    } cases[] = {
        {"https://games.ql.invalid/app/next.html", true, false},
        {"https://games.ql.invalid/app", true, false},
        {"https://sub.games.ql.invalid/app/x", true, false},
        {"https://games.ql.invalid/apps/x", false, true},         // path boundary
        {"https://pages.ql.invalid/news", true, false},           // the game's own site
        {"http://games.ql.invalid/app/x", false, false},          // not https: not opened either
        {"https://games.ql.invalid.evil/app/", false, true},      // a longer host
        {"https://evil.invalid/?https://games.ql.invalid/app", false, true},
        {"https://games.ql.invalid@evil.invalid/app/", false, true}, // userinfo
        {"qlgame://home", false, false},                          // a game link: routed, never opened
        {"qlweb://noop", false, false},                           // a command
    };
    for (const auto& c : cases) {
        const size_t before = f.links.size();
        EXPECT_EQ(f.panel->onShouldStartLoad(String(c.url)), c.loads) << c.url;
        EXPECT_EQ(f.links.size() > before, c.leaves) << c.url;
    }
    EXPECT_EQ(f.panel->ignoredCommands, 2) << "the game's page may command";

    // The page's resume command ends the loading state.
    f.panel->loading = true;
    EXPECT_FALSE(f.panel->onShouldStartLoad(String("qlweb://resume")));
    EXPECT_FALSE(f.panel->loading);

    // The page's music command ducks the music; hiding the view gives it back.
    EXPECT_FALSE(f.panel->onShouldStartLoad(String("qlweb://music/off")));
    EXPECT_EQ(f.panel->musicLowered, 1);
    f.panel->hideWebView();
    EXPECT_EQ(f.panel->musicLowered, 0);
    EXPECT_EQ(f.panel->pageOwner.musicDucks, 0);
}

TEST(WebPanelTest, TheViewFadesInWithItsAnchorAndGoesWithIt) {
    PanelFixture f;
    WebView& view = *f.panel->webView;
    f.frames(1, 0.1f);
    EXPECT_NEAR(f.panel->webAlpha, 0.4f, 1e-5f);
    ASSERT_TRUE(view.isVisible());
    EXPECT_NEAR(f.panel->anchorBounds.left, 100.0f, 1e-4f);
    f.frames(3, 0.1f);
    EXPECT_NEAR(f.panel->webAlpha, 1.0f, 1e-5f);
    EXPECT_FALSE(f.panel->offScreen);

    // Past the right edge: hidden in the same frame.
    f.anchor.setX(1200.0f);
    f.frames(1, 0.016f);
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(f.panel->offScreen);

    // Back on screen, then a popup of another kind on top: gone within 0.25 s.
    f.anchor.setX(100.0f);
    f.frames(5, 0.1f);
    ASSERT_TRUE(view.isVisible());
    PopupManager::createInstance();
    PopupManager::findInstance()->showPopup(std::make_unique<Popup>());
    f.frames(4, 0.0625f);
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(f.panel->isVisible());
    PopupManager::destroyInstance();

    // An anchor without size never shows the view.
    ShapeItem none;
    f.anchor.setItems({none});
    f.frames(5, 0.1f);
    EXPECT_FALSE(view.isVisible());
}

TEST(WebPanelTest, AnAnchoredPageShowsOverItsAnchorOnlyOnItsFirstShow) {
    WebPanelScreen screenSize;
    screenSize.width = 1000.0f;
    screenSize.height = 600.0f;
    screenSize.left = 20.0f;
    screenSize.scale = 2.0f;
    setWebPanelScreen(screenSize);
    struct Case {
        const char* name;
        float width, height;
        bool shownBefore;
        bool shown;
        float x, y, w, h;
    };
    const Case cases[] = {
        // Stage bounds (30, 40)-(230, 140) times 2, right of the 20-pixel inset, at the screen's alpha.
        {"first show", 200, 100, false, true, 80, 80, 400, 200},
        {"no width", 0, 100, false, false, 0, 0, 0, 0},
        {"no height", 200, 0, false, false, 0, 0, 0, 0},
        // A view already on screen keeps its place: only the page changes.
        {"already shown", 200, 100, true, true, 5, 6, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite root;
        Shape anchor;
        ShapeItem area;
        area.rect = {0, 0, c.width, c.height};
        anchor.setItems({area});
        anchor.setPosition(30.0f, 40.0f);
        root.addChild(&anchor);
        WebView view;
        if (c.shownBefore) {
            view.show(5, 6, 7, 8, 1.0f);
        }
        AnchoredWebScreen screen{&view, &anchor, {0, 0, 0, 0}, 0.5f};
        loadAnchoredPage(screen, String("https://127.0.0.1:1/page"));
        EXPECT_EQ(view.url(), "https://127.0.0.1:1/page");
        EXPECT_EQ(view.isVisible(), c.shown);
        if (c.shown) {
            EXPECT_FLOAT_EQ(view.x(), c.x);
            EXPECT_FLOAT_EQ(view.y(), c.y);
            EXPECT_FLOAT_EQ(view.width(), c.w);
            EXPECT_FLOAT_EQ(view.height(), c.h);
        }
        if (c.shown && !c.shownBefore) {
            EXPECT_FLOAT_EQ(view.alpha(), 0.5f);
        }
        root.removeChild(&anchor);
    }
    // Without a view nothing is loaded or shown; without an anchor the page loads and the view stays hidden.
    AnchoredWebScreen none;
    loadAnchoredPage(none, String("https://127.0.0.1:1/page"));
    WebView hidden;
    AnchoredWebScreen noAnchor{&hidden, nullptr, {0, 0, 0, 0}, 1.0f};
    loadAnchoredPage(noAnchor, String("https://127.0.0.1:1/other"));
    EXPECT_EQ(hidden.url(), "https://127.0.0.1:1/other");
    EXPECT_FALSE(hidden.isVisible());
    setWebPanelScreen(WebPanelScreen{});
}

TEST(WebPanelTest, LoadingHoldsTheViewBackUntilThePageEndsOrTenSecondsPass) {
    PanelFixture f;
    f.panel->loading = true;
    f.panel->loadingTime = 0.0f;
    f.frames(9, 0.1f);
    EXPECT_TRUE(f.panel->isLoading());
    EXPECT_EQ(f.panel->webAlpha, 0.0f);
    EXPECT_FALSE(f.panel->webView->isVisible());
    EXPECT_EQ(f.panel->loadingClip->getAlpha(), 0.0f) << "the indicator waits a second";
    f.frames(6, 0.1f);
    EXPECT_NEAR(f.panel->indicatorAlpha, 0.25f, 1e-4f) << "1.5 s: half a second of rising";
    EXPECT_TRUE(f.panel->loadingClip->isVisible());
    f.frames(86, 0.1f);
    EXPECT_FALSE(f.panel->loading) << "ten seconds: shown anyway";
    f.frames(1, 0.1f);
    EXPECT_GT(f.panel->webAlpha, 0.0f);

    // A failed page ends loading at once; a finished one compares its address with the requested one.
    f.panel->loadPage(String("https://pages.ql.invalid/app/missing.html"));
    EXPECT_TRUE(f.panel->loading);
    f.panel->webView->pump();
    EXPECT_FALSE(f.panel->loading);
    f.panel->loading = true;
    EXPECT_FALSE(f.panel->onPageFinished(String("https://pages.ql.invalid/app/other.html")));
    EXPECT_FALSE(f.panel->onRequestedPage);
    EXPECT_FALSE(f.panel->loading);
}

// Opening a notice page loads its address, remembers the index, places the view and hides it again: the
// view shows once the page has loaded.
TEST(WebPanelTest, OpeningANoticePageLoadsItThenPlacesAndHidesTheView) {
    PanelFixture f;
    NoticeSources sources;
    sources.baseUrls = {String("https://pages.ql.invalid/app/"), String("https://pages.ql.invalid/app/events/"),
                        String("https://pages.ql.invalid/app/news/")};
    DownloadManager* downloads = DownloadManager::create(sources);
    f.panel->measureAnchor();
    f.panel->openPage(1, String("page.html"));
    EXPECT_EQ(f.panel->requestedUrl, downloads->getPageUrl(1, String("page.html")));
    EXPECT_EQ(f.panel->openedIndex, 1);
    EXPECT_TRUE(f.panel->loading);
    EXPECT_FALSE(f.panel->webView->isVisible()) << "placed, then closed";

    f.panel->openFirstPage();
    EXPECT_EQ(f.panel->requestedUrl, downloads->getFirstPageUrl());
    EXPECT_EQ(f.panel->openedIndex, 0);

    f.panel->openAddress(String("https://pages.ql.invalid/app/other.html"));
    EXPECT_EQ(f.panel->requestedUrl, String("https://pages.ql.invalid/app/other.html"));
    EXPECT_EQ(f.panel->openedIndex, 0) << "an address keeps the index";
    EXPECT_FALSE(f.panel->webView->isVisible());
    DownloadManager::destroy();
}

TEST(WebPanelTest, ASharedPanelGivesTheMusicBackAndTheViewGoesWithoutDownloads) {
    SoundManager::instance().startVolumeFade(1.0f, 1.0f, 0.0f);
    Shape anchor;
    {
        SharedWebPanel panel(&anchor);
        ASSERT_TRUE(hasSharedDownloadWebView());
        EXPECT_EQ(sharedDownloadWebView().listener(), &panel);
        musicDuckBegin(panel.pageOwner.musicDucks);
        SoundManager::instance().update(0.5f);
        ASSERT_NEAR(SoundManager::instance().musicFadeVolume(), 0.0f, 1e-5f);
    }
    SoundManager::instance().update(0.5f);
    EXPECT_NEAR(SoundManager::instance().musicFadeVolume(), 1.0f, 1e-5f) << "back to full over 0.5 s";
    EXPECT_FALSE(hasSharedDownloadWebView()) << "no download manager keeps it";
}

// While a download manager keeps the shared view, a panel that goes leaves it warm on the empty page:
// no error, no request, no listener, the download page gone from it.
TEST(WebPanelTest, ASharedPanelLeavesTheViewOnTheBlankPageWithoutAnError) {
    releaseSharedDownloadWebView();
    NoticeSources sources;
    sources.baseUrls[0] = String("https://downloads.ql.invalid/notices/");
    DownloadManager::create(sources);
    auto urls = std::make_shared<std::vector<std::string>>();
    setSharedDownloadWebViewTransport(std::make_unique<PanelTestTransport>(urls));
    Shape anchor;
    auto panel = std::make_unique<SharedWebPanel>(&anchor);
    WebView* view = panel->webView;
    ASSERT_NE(view, nullptr);
    panel->loadPage(String("https://downloads.ql.invalid/notices/index.html"));
    view->pump();
    ASSERT_EQ(view->committedUrl(), "https://downloads.ql.invalid/notices/index.html");
    EXPECT_EQ(test::errorsDuring([&] { panel.reset(); }), 0);
    ASSERT_TRUE(hasSharedDownloadWebView());
    EXPECT_EQ(&sharedDownloadWebView(), view);
    EXPECT_EQ(view->listener(), nullptr);
    view->pump();
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->committedUrl(), web_panel::kWarmAddress);
    EXPECT_TRUE(view->pageText().empty());
    EXPECT_EQ(*urls, std::vector<std::string>{"https://downloads.ql.invalid/notices/index.html"});
    releaseSharedDownloadWebView();
    DownloadManager::destroy();
}

// A page a shared panel did not ask for never reaches it: neither the blank page the last panel left
// queued on the view, stopped by the new panel's own page, nor that blank completing on its own. The new
// panel waits for its page, and the first download page's report is its page's.
TEST(WebPanelTest, ASharedPanelHearsOnlyOfThePagesItAskedFor) {
    releaseSharedDownloadWebView();
    NoticeSources sources;
    sources.baseUrls[0] = String("https://downloads.ql.invalid/notices/");
    DownloadManager::create(sources);
    auto urls = std::make_shared<std::vector<std::string>>();
    setSharedDownloadWebViewTransport(std::make_unique<PanelTestTransport>(urls));
    WebPanelScreen screen;
    screen.width = 1000.0f;
    screen.height = 600.0f;
    setWebPanelScreen(screen);
    Shape anchor;
    ShapeItem area;
    area.rect = {0, 0, 400, 300};
    anchor.setItems({area});
    const String one("https://downloads.ql.invalid/notices/one.html");
    const String two("https://downloads.ql.invalid/notices/two.html");

    auto first = std::make_unique<SharedWebPanel>(&anchor);
    WebView* view = first->webView;
    first->loadPage(one);
    first->update(0.1f);
    ASSERT_EQ(view->committedUrl(), one.c_str());
    first.reset(); // queues the blank page on the view, which nothing pumps yet
    resetFirstDownloadPageReport();

    // A panel that asks for its page at once: the blank is stopped, and the panel waits for two.html.
    auto second = std::make_unique<SharedWebPanel>(&anchor);
    second->loadPage(two);
    second->update(0.1f);
    EXPECT_TRUE(second->loading);
    EXPECT_TRUE(second->onRequestedPage);
    EXPECT_EQ(second->firstFinishReports, 0);
    EXPECT_FALSE(firstDownloadPageReported());
    EXPECT_EQ(view->committedUrl(), one.c_str()) << "the stopped blank never showed";
    second->update(0.1f);
    EXPECT_EQ(view->committedUrl(), two.c_str());
    EXPECT_FALSE(second->loading);
    EXPECT_TRUE(second->onRequestedPage);
    EXPECT_EQ(second->firstFinishReports, 1) << "the report is two.html's";
    second.reset();

    // A panel that asks for nothing: the blank completes under it, unheard.
    auto third = std::make_unique<SharedWebPanel>(&anchor);
    resetFirstDownloadPageReport();
    third->update(0.1f);
    third->update(0.1f);
    EXPECT_EQ(view->committedUrl(), web_panel::kWarmAddress);
    EXPECT_FALSE(third->offScreen);
    EXPECT_EQ(third->firstFinishReports, 0);
    EXPECT_FALSE(firstDownloadPageReported());
    third.reset();

    EXPECT_EQ(*urls, (std::vector<std::string>{one.c_str(), two.c_str()}));
    setWebPanelScreen(WebPanelScreen{});
    releaseSharedDownloadWebView();
    DownloadManager::destroy();
}

// A base naming an entry page stands for its folder; any other base only for its own path; hostile
// look-alikes of the base stay out; without a base only the game's own sites load.
TEST(WebPanelTest, AnEntryPageBaseAllowsItsFolderAndNothingBeside) {
    const std::vector<String> sitesBefore = WebPage::allowedSites();
    WebPage::setAllowedSites({String(web_page::kDefaultSite)});
    const struct {
        const char* url;
        const char* base;
        bool allowed;
    } cases[] = {
        {"https://h.invalid/app/help.html", "https://h.invalid/app/index.html", true},
        {"https://h.invalid/app/deep/x.html", "https://h.invalid/app/index.htm?v=2", true},
        {"https://h.invalid/app/help.html", "https://h.invalid/app/page.html", false},
        {"https://h.invalid/other/help.html", "https://h.invalid/app/index.html", false},
        {"https://h.invalid.evil/app/help.html", "https://h.invalid/app/index.html", false},
        {"https://evil.invalid/?https://h.invalid/app/", "https://h.invalid/app/index.html", false},
        {"https://user@h.invalid/app/help.html", "https://h.invalid/app/index.html", false},
        {"http://h.invalid/app/help.html", "https://h.invalid/app/index.html", false},
        {"https://pages.ql.invalid/any/page.html", "", true}, // the game's own site
        {"https://h.invalid/app/help.html", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAddressAllowed(String(c.url), String(c.base)), c.allowed) << c.url << " against " << c.base;
    }
    EXPECT_STREQ(siteOfBase(String("https://h.invalid/app/index.html")).c_str(), "https://h.invalid/app/");
    EXPECT_STREQ(siteOfBase(String("https://h.invalid/app/page.html")).c_str(), "https://h.invalid/app/page.html");
    EXPECT_TRUE(isSelectedGameAddress(String("https://pages.ql.invalid/app/index.html")));
    EXPECT_FALSE(isSelectedGameAddress(String("https://h.invalid/app/index.html")));
    WebPage::setAllowedSites(sitesBefore);
}

// Selects a data row for the scope and gives the earlier selection back.
struct SelectedRowScope {
    explicit SelectedRowScope(const GameData* row) : before(getSelectedGameData()) { setSelectedGameData(row); }
    ~SelectedRowScope() { setSelectedGameData(before); }
    const GameData* before;
};

// The sites of the settings table: the game's own hosts and prefixes let its pages load and command a
// panel; the download pages' lists make download addresses. Neither list lets in a look-alike.
TEST(WebPanelTest, TheSettingsTablesSiteListsAdmitTheirPagesAndNoLookAlike) {
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    const test::ScopedSampleData data;
    ASSERT_TRUE(data.ok());
    const std::vector<String> sitesBefore = WebPage::allowedSites();
    WebPage::setAllowedSites({});
    EXPECT_EQ(settingsSiteHosts(false), (std::vector<String>{String("site.quillon-game.invalid")}));
    EXPECT_EQ(settingsSitePrefixes(true), (std::vector<String>{String("https://cdn.quillon-game.invalid/download/")}));
    const struct {
        const char* url;
        bool own;      // isAddressAllowed with no base
        bool download; // isDownloadAddress
    } cases[] = {
        {"https://site.quillon-game.invalid/news", true, false},
        {"https://a.b.site.quillon-game.invalid/", true, false},            // a sub-domain of a listed host
        {"https://help.quillon-game.invalid/pages/faq.html", true, false},  // inside the own prefix
        {"https://help.quillon-game.invalid/pagesx/faq.html", false, false}, // beside it
        {"https://notes.quillon-game.invalid/today", true, true},           // download pages pass both checks
        {"https://news.quillon-game.invalid/", true, true},                 // the list's second entry
        {"https://cdn.quillon-game.invalid/download/n.html", true, true},
        {"https://cdn.quillon-game.invalid/other/n.html", false, false},
        {"https://xsite.quillon-game.invalid/", false, false},              // ends with the host, no dot
        {"https://site.quillon-game.invalid.evil/", false, false},
        {"https://evil.invalid/?site.quillon-game.invalid", false, false},
        {"https://site.quillon-game.invalid@evil.invalid/", false, false},  // userinfo
        {"http://site.quillon-game.invalid/", false, false},                // not https
        {"https://quillon-game.invalid/", false, false},                    // the parent of a listed host
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAddressAllowed(String(c.url), String()), c.own) << c.url;
        EXPECT_EQ(isDownloadAddress(String(c.url)), c.download) << c.url;
    }

    // A data set without the rows lists nothing: only the bundle and the panels' own bases pass.
    Table03Data* hosts = DataTable09::getRegistered()->findSetting(String(web_panel::kSiteHostsSetting), false);
    ASSERT_NE(hosts, nullptr);
    const StringArray kept = hosts->textValues;
    hosts->textValues = StringArray();
    EXPECT_TRUE(settingsSiteHosts(false).empty());
    EXPECT_FALSE(isAddressAllowed(String("https://site.quillon-game.invalid/news"), String()));
    hosts->textValues = kept;
    WebPage::setAllowedSites(sitesBefore);
}

TEST(WebPanelTest, AClientEventCarriesCategoryDetailAndValueInThatOrder) {
    const std::unique_ptr<ClientEvent> event =
        makeClientEvent(String("web_share"), String("web_page"), String("share"), String("a \"b\""));
    EXPECT_STREQ(event->name.c_str(), "web_share");
    EXPECT_STREQ(event->paramsText().c_str(), "{\"category\":\"web_page\",\"detail\":\"share\",\"value\":\"a \\\"b\\\"\"}");
}

class WebPanelEventsTest : public ::testing::Test, protected test::PeerSession {
protected:
    void SetUp() override { openPeerSession(); }
    void TearDown() override { closePeerSession(); }
};

// A shared text and the first download page shown reach the server as client events; the page's loading
// time is the one it took, not the zero its end of loading leaves behind; a second page is not reported.
TEST_F(WebPanelEventsTest, TheShareAndTheFirstDownloadPageAreReportedToTheServer) {
    WebPageOwner owner;
    handleWebCommand(owner, String("share?text=look%21"));
    EXPECT_EQ(owner.sharedTexts, 1);

    resetFirstDownloadPageReport();
    Shape anchor;
    {
        SharedWebPanel panel(&anchor);
        panel.offScreen = false;
        panel.loading = true;
        panel.loadingTime = 0.75f;
        panel.onPageFinished(String("https://downloads.invalid/index.html"));
        EXPECT_FALSE(panel.loading);
        EXPECT_EQ(panel.firstFinishReports, 1);
        EXPECT_TRUE(firstDownloadPageReported());
        panel.loading = true;
        panel.loadingTime = 2.0f;
        panel.onPageFinished(String("https://downloads.invalid/index.html"));
        EXPECT_EQ(panel.firstFinishReports, 1) << "only the first page in the process";
    }
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return s.clientEvents.size() >= 2; }, 3000));
    const std::vector<std::string> events = peer.stats().clientEvents;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "web_share {\"category\":\"web_page\",\"detail\":\"share\",\"value\":\"look!\"}");
    EXPECT_EQ(events[1],
              "web_panel {\"category\":\"download_page\",\"detail\":\"first_load_ms\",\"value\":\"750\"}");
}

// The popup's page is the selected data row's page when the row has one: the sample's English row names
// one, the French row none; a page given to the popup comes first. The own panels trust the row page's folder.
TEST(WebPanelTest, ThePopupOpensTheSelectedRowsPageAndTheOwnPanelTrustsItsFolder) {
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    const test::ScopedSampleData data;
    ASSERT_TRUE(data.ok());
    WebPanelScreen screen;
    screen.width = 1024.0f;
    screen.height = 576.0f;
    setWebPanelScreen(screen);
    const std::vector<String> sitesBefore = WebPage::allowedSites();
    WebPage::setAllowedSites({});
    const struct {
        const char* row; // null: no selected row
        const char* given;
        const char* base;
    } cases[] = {
        {"EN", "", "https://pages.ql.invalid/popup/en/index.html"},
        {"FR", "", web_panel::kDefaultPopupPage},
        {nullptr, "", web_panel::kDefaultPopupPage},
        {"EN", "https://pages.ql.invalid/other.html", "https://pages.ql.invalid/other.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row != nullptr ? c.row : "no row");
        GameData* row = c.row != nullptr ? DataTables::getTable(1)->findByNameSilent(String(c.row)) : nullptr;
        ASSERT_TRUE(c.row == nullptr || row != nullptr);
        const SelectedRowScope selected(row);
        auto urls = std::make_shared<std::vector<std::string>>();
        WebPopup popup(String(), String(), String(), String(c.given), std::make_unique<PanelTestTransport>(urls));
        EXPECT_STREQ(popup.baseAddress().c_str(), c.base);
        popup.step(0.016f);
        ASSERT_FALSE(urls->empty());
        EXPECT_EQ(urls->back(), c.base);
    }
    {
        const SelectedRowScope selected(DataTables::getTable(1)->findByNameSilent(String("EN")));
        EXPECT_STREQ(selectedGamePageAddress().c_str(), "https://pages.ql.invalid/popup/en/index.html");
        EXPECT_TRUE(isSelectedGameAddress(String("https://pages.ql.invalid/popup/en/help.html")));
        EXPECT_FALSE(isSelectedGameAddress(String("https://pages.ql.invalid/popup/fr/help.html"))); // beside it
        EXPECT_FALSE(isSelectedGameAddress(String("https://pages.ql.invalid.evil/popup/en/help.html")));
    }
    WebPage::setAllowedSites(sitesBefore);
    setWebPanelScreen(WebPanelScreen{});
}

// The popup on a clip of the shared popup parts: its title shows the title key's text and its back part
// is shown.
TEST(WebPanelTest, APopupTitlesItselfAndShowsItsPart) {
    const std::shared_ptr<ClipFile> parts = registerPopupParts(); // registered while held
    test::MemoryTexts texts;
    texts.texts["TID_WEB_POPUP_TITLE"] = String("Game pages");
    auto urls = std::make_shared<std::vector<std::string>>();
    WebPopup popup(String(Popup::kPopupClipFile), String(popup_parts::kQuestionExport), String(), String(),
                   std::make_unique<PanelTestTransport>(urls));
    ASSERT_NE(popup.getClip(), nullptr);
    auto* title = dynamic_cast<TextField*>(popup.getClip()->findDescendantByName(String(web_panel::kPopupTitleField)));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), String("Game pages"));
    DisplayObject* part = popup.getClip()->findDescendantByName(String(web_panel::kPopupShownPart));
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->isVisible());
}

TEST(WebPanelTest, APopupShowsItsPageAndPagesBesideIt) {
    WebPanelScreen screen;
    screen.width = 1024.0f;
    screen.height = 576.0f;
    screen.scale = 1.0f;
    setWebPanelScreen(screen);
    auto urls = std::make_shared<std::vector<std::string>>();
    const SelectedRowScope noRow(nullptr); // no selected row: the default page
    WebPopup popup(String(), String(), String(), String(), std::make_unique<PanelTestTransport>(urls));
    EXPECT_STREQ(popup.baseAddress().c_str(), web_panel::kDefaultPopupPage);
    popup.step(0.016f);
    ASSERT_FALSE(urls->empty());
    EXPECT_EQ(urls->back(), web_panel::kDefaultPopupPage);
    popup.showRelative(String("help.html"));
    popup.step(0.016f);
    EXPECT_EQ(urls->back(), "https://pages.ql.invalid/popup/help.html");
    popup.step(0.3f);
    EXPECT_TRUE(popup.panel()->webView->isVisible());
    setWebPanelScreen(WebPanelScreen{});
}

} // namespace
} // namespace ql
