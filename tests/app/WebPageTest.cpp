// The in-app web page: address checks, the page's commands and the script calls the game answers with.
#include "app/WebPage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OpenedPages.h"
#include "app/GameInstance.h"
#include "app/LinkRouter.h"
#include "app/PendingLinkRequests.h"
#include "app/SoundManager.h"
#include "app/QLIDManager.h"
#include "app/SupportService.h"
#include "app/WebAddressChecks.h"
#include "app/WebContentPopup.h"
#include "TestSupport.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "ui/PopupManager.h"
#include "data/ResourceRegistry.h"
#include "data/rows/DataTable09.h"
#include "data/rows/LanguageRowClasses.h"
#include "files/VirtualFileSystem.h"
#include "json/JsonNode.h"
#include "port/http/HttpTransport.h"
#include "port/keychain/KeychainCache.h"
#include "port/kakao/KakaoGameSdk.h"
#include "port/line/NovaKit.h"
#include "TestPopupManager.h"

namespace ql {
namespace {

// The table fixes the matching rules: the page's scheme is https, its host equals the base's host
// or ends with a dot plus that host, the port matches with 443 as the default, and the base's path
// ends at a boundary. So /app covers /app and /app/x but not /apps. Equal text is not enough: a
// host with a space and port 99999 are refused even against an identical base, because the address
// has to parse first.
TEST(WebAddressChecksTest, SameSiteParsesTheAddress) {
    const struct {
        const char* url;
        const char* base;
        bool same;
    } cases[] = {
        {"https://host/", "https://host/", true},
        {"https://host/page?x=1#top", "https://host", true},
        {"https://HOST/a", "https://host/", true},              // hosts compare in lower case
        {"https://news.host/a", "https://host/", true},         // a subdomain
        {"https://host/", "http://host/", true},                // the base's scheme may differ
        {"http://host/", "https://host/", false},               // pages are https
        {"host/page", "https://host/", false},                  // no scheme: never
        {"https://host.evil/", "https://host/", false},
        {"https://evilhost/", "https://host/", false},          // no dot before the site
        {"https://evil/?https://host/", "https://host/", false},
        {"https://evil/#https://host/", "https://host/", false},
        {"https://host@evil/", "https://host/", false},         // userinfo names another host
        {"https://user:pw@host/", "https://host/", false},
        {"https://host:8443/", "https://host/", false},
        {"https://host:443/", "https://host/", true},
        {"https://host:8443/x", "https://host:8443/", true},
        {"https://host/app", "https://host/app/", true},
        {"https://host/app/x", "https://host/app", true},
        {"https://host/apps", "https://host/app", false},       // a path boundary
        {"https://host/app/../admin", "https://host/app", false},
        {"https://host/app/%2e%2e/admin", "https://host/app", false},
        {"https://host\\@evil/", "https://host/", false},
        {"https://ho st/", "https://ho st/", false},
        {"https://host%2eevil/", "https://host/", false},
        {"https://host./", "https://host/", false},
        {"https://host:99999/", "https://host:99999/", false},
        {"", "https://host/", false},
        {"https://host/", "", false},
    };
    for (const auto& c : cases) {
        // Both addresses go into the failure message, since many rows share the same url or the
        // same base and one of them alone would not identify the row.
        EXPECT_EQ(isSameSite(String(c.url), String(c.base)), c.same) << c.url << " against " << c.base;
    }
}

// Two kinds of list are checked. An entry of the first is a bare host name and also covers its
// subdomains; an entry of the second is a whole address, and its port and path count as well.
TEST(WebAddressChecksTest, SiteListsMatchHostsAndSites) {
    const std::vector<String> exact = {String("pages.example"), String("CDN.example")};
    // The path ends in a slash, so /game/offer is inside it while /gamer, which shares the letters
    // "/game", is not.
    const std::vector<String> prefixes = {String("https://shop.example/game/")};
    const struct {
        const char* url;
        bool allowed;
        // The host is expected independently of the verdict: the plain-http row is refused yet
        // still yields its host, while an address with userinfo or without a scheme yields an
        // empty one.
        const char* host;
    } cases[] = {
        {"https://pages.example/news", true, "pages.example"},
        {"https://a.b.pages.example/", true, "a.b.pages.example"},
        {"https://cdn.example/x.png", true, "cdn.example"},   // entries compare in lower case
        {"https://xpages.example/", false, "xpages.example"}, // ends with the entry, no dot
        {"https://pages.example.evil/", false, "pages.example.evil"},
        {"https://shop.example/game/offer", true, "shop.example"},
        {"https://shop.example/gamer", false, "shop.example"},
        {"https://shop.example:8080/game/", false, "shop.example"}, // urlHost stops at the port
        {"http://pages.example/", false, "pages.example"},
        {"https://pages.example@evil/", false, ""},
        {"pages.example", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matchesSiteLists(String(c.url), exact, prefixes), c.allowed) << c.url;
        EXPECT_STREQ(urlHost(String(c.url)).c_str(), c.host) << c.url;
    }
}

TEST(WebScriptCallTest, FunctionNamesAreCheckedAndArgumentsStayOneArgument) {
    const struct {
        const char* function;
        std::string argument;
        std::string script; // empty: refused
    } cases[] = {
        {"window.qlPageText", "{\"text\":\"a\"}", "window.qlPageText({\"text\":\"a\"});"},
        {"f", "", "f();"},
        {"$_a1.b2", "1", "$_a1.b2(1);"},
        {"window.x", "\"</script>\"", "window.x(\"<\\/script>\");"},
        {"window.x", "\"a\xe2\x80\xa8z\"", "window.x(\"a\\u2028z\");"},
        {"alert(1);f", "", ""},
        {"window..x", "", ""},
        {"1f", "", ""},
        {"f.", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // A refused name yields an empty script, so the same comparison covers both the accepted
        // and the refused rows.
        EXPECT_EQ(std::string(buildScriptCall(c.function, c.argument).view()), c.script) << c.function;
    }
}

// Notes the page's events in the order they arrive, so a test can compare the whole list and catch
// an extra, missing or swapped event. The page keeps using its listener while it lives, so the log
// has to outlive the page or be detached from it.
class WebPageCallLog final : public WebPageListener {
public:
    void onOpen(const String& url) override {
        calls.push_back(std::string("open ") + url.c_str());
        // The view's visibility has to be sampled inside the call: once open() has returned the
        // view is showing, and the order of the two events can no longer be seen.
        viewShownAtOpen = page != nullptr && page->webView() != nullptr && page->webView()->isVisible();
    }
    void onClosed() override { calls.push_back("closed"); }
    void onLoadFailed() override { calls.push_back("failed"); }
    // Adds its member without noting a call, which is why the device information row expects an
    // empty list of calls. The member is expected as the last one in the script.
    void addPageInfo(JsonObject& object) override { object.add("extra", new JsonString("1")); }
    void onPageCommand() override { calls.push_back("command"); }
    // The answer decides who deals with the request: true means the listener took it and no
    // support screen opens, false leaves the screen to the support service.
    bool onSupportRequest() override {
        calls.push_back("support");
        return takeSupport;
    }
    std::vector<std::string> calls;
    bool takeSupport = false;
    const WebPage* page = nullptr; // when set, onOpen notes whether its view is showing yet
    bool viewShownAtOpen = false;
};

// A started game (its opened links recorded), the in-app support service and a page opened on a site.
struct WebPageFixture {
    // Lies under the site allowed in the constructor, so commands from this page count as the
    // game's own. The .invalid ending is reserved and never names a real host.
    static constexpr const char* kPage = "https://pages.invalid/news/index.html";
    // The order matters: the system version is set before the support service is selected, the
    // listener and the view are in place before the page opens, and the opening is pumped to its
    // end before the log is cleared. A test therefore starts with a loaded page of the game's site
    // and an empty log.
    WebPageFixture() {
        resetSupportService();
        setSupportSystemVersionForTesting(String("6.1.0"));
        // Keeps the address of each link the game opens and drops the handler's second argument.
        // It is set before the game starts, so links opened during the start would be recorded
        // too.
        game.setLinkHandler([this](const String& url, const String&) { links.push_back(url.c_str()); });
        game.start(nullptr);
        test::testPopupManager(); // the popups of the home the game runs
        selectSupportService(SupportServiceParams{});
        // The tests read the in-app service's counters through this pointer, so the selection
        // above has to produce that service; with any other kind the cast gives null.
        support = dynamic_cast<InAppSupportService*>(currentSupportService());
        // The list of sites is static and shared by every page, which is why the destructor puts
        // the default site back.
        WebPage::setAllowedSites({String("https://pages.invalid/")});
        page.setListener(&log);
        page.setWebView(std::make_unique<WebView>(true, false, std::make_unique<test::EmptyPageTransport>()));
        // Set before open(), because without it the log would leave viewShownAtOpen false whatever
        // the view was doing.
        log.page = &page;
        page.open(String(kPage), 1000, 2000);
        // Both halves are needed: the view was hidden when the listener was called, and it is
        // visible now. The first half alone would also hold for a page that never shows.
        openedBeforeShown = !log.viewShownAtOpen && page.webView()->isVisible();
        // Commands are judged by the page that has arrived, not by one still loading, so the load
        // has to finish before a test sends any.
        pump();
        // Drops the entry of the opening itself, so the tests compare just the events they cause.
        log.calls.clear();
    }
    // Undoes the process-wide settings so that the next test does not inherit them. The members go
    // afterwards in reverse order, the page before the log it reports to.
    ~WebPageFixture() {
        WebPage::setAllowedSites({String(web_page::kDefaultSite)});
        resetSupportService();
        setSupportSystemVersionForTesting(String());
    }
    // The limit of 20 rounds turns a load that never ends into a failed expectation instead of a
    // hanging test.
    void pump() {
        for (int i = 0; i < 20 && page.webView()->isLoading(); ++i) {
            page.webView()->pump();
        }
    }
    // A navigation the page starts; true when it loaded.
    bool navigate(const std::string& url) {
        // The result is taken before pumping: it tells whether the view accepted the navigation,
        // not whether the page has arrived. Commands give false here even when they are carried
        // out, because their navigation is cancelled.
        const bool loaded = page.webView()->followLink(url, WebView::LinkTarget::kMainFrame);
        pump();
        return loaded;
    }
    GameInstance game;
    std::vector<std::string> links;
    // Not owned: it points at the current support service and is of no use after
    // resetSupportService().
    InAppSupportService* support = nullptr;
    WebPageCallLog log;
    // Declared after the log so that it is destroyed first, while its listener still exists.
    WebPage page;
    bool openedBeforeShown = false; // the listener heard the opening while the view was still hidden
};

// The listener hears that a page opens before the page is shown (so it can pause the game under it).
TEST(WebPageTest, TheListenerHearsTheOpeningBeforeThePageShows) {
    WebPageFixture f;
    EXPECT_TRUE(f.openedBeforeShown);
    EXPECT_TRUE(f.page.webView()->isVisible());
}

TEST(WebPageTest, CommandsAreCarriedOutAndCancelled) {
    const struct {
        std::string url;
        bool loads;
        std::vector<std::string> calls;
        std::vector<std::string> links;
        int unreadRequests;
        // Empty means that no script may run. Otherwise exactly one new script is expected and
        // only its beginning is compared, because the rest of the device information depends on
        // the device.
        std::string lastScriptStart;
    } cases[] = {
        {web_page::kCloseCommand, false, {"closed"}, {}, 0, ""},
        {web_page::kNoticeCommand, false, {"command"}, {}, 0, ""},
        {web_page::kUnreadRequestCommand, false, {}, {}, 1, ""},
        {web_page::kUnreadReplyCommand, false, {}, {}, 0, "window.qlUnreadCount(0);"},
        {web_page::kInfoCommand, false, {}, {}, 0, "window.qlDeviceInfo({\"app\":"},
        {std::string(web_page::kExternalPrefix) + " https://help.invalid/faq ", false, {}, {"https://help.invalid/faq"}, 0, ""},
        {std::string(web_page::kExternalPrefix) + "file:///etc/passwd", false, {}, {}, 0, ""}, // refused by openUrl
        {std::string(web_page::kExternalPrefix) + "qlgame://help", false, {}, {"qlgame://help"}, 0, ""},
        {std::string(web_page::kCloseCommand) + "x", false, {}, {}, 0, ""}, // an unknown command: still cancelled
        {"https://pages.invalid/news/other", true, {}, {}, 0, ""},
        {"", true, {}, {}, 0, ""},
    };
    for (const auto& c : cases) {
        // Each row gets a fresh page: after the close command the page is closing, and a later row
        // would start from that state.
        WebPageFixture f;
        // Counted per row because opening the page may already have run scripts; only the
        // difference belongs to the command.
        const size_t scriptsBefore = f.page.webView()->evaluatedScripts().size();
        EXPECT_EQ(f.page.shouldStartLoad(String(c.url.c_str())), c.loads) << c.url;
        EXPECT_EQ(f.log.calls, c.calls) << c.url;
        EXPECT_EQ(f.links, c.links) << c.url;
        EXPECT_EQ(f.support->unreadRequests, c.unreadRequests) << c.url;
        const auto& scripts = f.page.webView()->evaluatedScripts();
        if (c.lastScriptStart.empty()) {
            EXPECT_EQ(scripts.size(), scriptsBefore) << c.url;
        } else {
            ASSERT_EQ(scripts.size(), scriptsBefore + 1) << c.url;
            // rfind with position 0 can match only at the start, so this is a prefix test that
            // does not search the rest of the script.
            EXPECT_EQ(scripts.back().rfind(c.lastScriptStart, 0), 0u) << scripts.back();
        }
    }
    // The device information carries the page text and what the owner added, as JSON.
    WebPageFixture f;
    // Setting the text sends it to the page at once. It is JSON-quoted and its "</" is broken up,
    // so a closing script tag in the text stays part of the string.
    f.page.setText(String("say \"hi\"</script>"));
    EXPECT_EQ(f.page.webView()->evaluatedScripts().back(), "window.qlPageText({\"text\":\"say \\\"hi\\\"<\\/script>\"});");
    // The text set above must also appear in the device information: the page keeps it and does
    // not merely pass it on.
    f.page.shouldStartLoad(String(web_page::kInfoCommand));
    const std::string info = f.page.webView()->evaluatedScripts().back();
    EXPECT_NE(info.find("\"text\":\"say \\\"hi\\\"<\\/script>\""), std::string::npos) << info;
    EXPECT_NE(info.find("\"extra\":\"1\"});"), std::string::npos) << info;
}

// The message parameter becomes the conversation's first text and every other non-empty parameter
// one issue field. In the second row "Lost%20my%20items" decodes to the message, player gives one
// field and the empty note none. In the third, "%00x" decodes to a zero byte that ends the text,
// so server adds nothing. The last row shows that message and fields are set even when the
// listener takes the request; only the screen is left out.
TEST(WebPageTest, SupportRequestsSetTheirFieldsAndOpenTheConversation) {
    const struct {
        std::string query;
        bool listenerTakes;
        std::string message;
        size_t fields;
        int shown;
    } cases[] = {
        {"", false, "", 0, 1},
        {"?message=Lost%20my%20items&player=7-42&note=", false, "Lost my items", 1, 1},
        {"?player=&server=%00x", false, "", 0, 1}, // empty, or decoding to nothing: no field
        {"?message=hello&topic=billing", true, "hello", 1, 0},
    };
    for (const auto& c : cases) {
        WebPageFixture f;
        f.log.takeSupport = c.listenerTakes;
        // The difference is compared below, so a screen shown while the fixture was being set up
        // would not count against the row.
        const int shownBefore = f.support->screensShown;
        EXPECT_FALSE(f.page.shouldStartLoad(String((web_page::kSupportPrefix + c.query).c_str()))) << c.query;
        EXPECT_STREQ(f.support->initialMessage.c_str(), c.message.c_str()) << c.query;
        EXPECT_EQ(f.support->issueFields.size(), c.fields) << c.query;
        EXPECT_EQ(f.support->screensShown - shownBefore, c.shown) << c.query;
        // The listener is asked in every row, also in those where it declines.
        EXPECT_EQ(f.log.calls, std::vector<std::string>{"support"}) << c.query;
    }
}

// Outside pages may be loaded and shown; what they lose is the right to command. A command from
// them is cancelled just as one from the game's page is, so the result of navigate() cannot tell
// the two apart and the log, the links and the closing state are checked instead.
TEST(WebPageTest, CommandsOfAnotherSitesPageAreIgnored) {
    WebPageFixture f;
    ASSERT_TRUE(f.navigate("https://elsewhere.invalid/ad"));
    EXPECT_FALSE(f.navigate(web_page::kCloseCommand));
    EXPECT_FALSE(f.navigate(std::string(web_page::kExternalPrefix) + "https://phish.invalid/"));
    EXPECT_TRUE(f.log.calls.empty());
    EXPECT_TRUE(f.links.empty());
    EXPECT_FALSE(f.page.isClosing());
    // Back on the game's site, commands work again.
    ASSERT_TRUE(f.page.back());
    // Stepping back starts a load; until the game's page has arrived, the close command would
    // still be counted as the outside page's.
    f.pump();
    EXPECT_FALSE(f.navigate(web_page::kCloseCommand));
    EXPECT_EQ(f.log.calls, std::vector<std::string>{"closed"});
    // A page an outside link opened on another site loads, but it cannot command the game.
    f.log.calls.clear();
    // Taken before the second outside page opens, to prove that its support command shows no
    // screen.
    const int shownBefore = f.support->screensShown;
    ASSERT_TRUE(f.page.open(String("https://phish.invalid/start"), 100, 100));
    f.pump();
    EXPECT_FALSE(f.navigate(web_page::kCloseCommand));
    EXPECT_FALSE(f.navigate(std::string(web_page::kSupportPrefix) + "?message=x"));
    // Only the opening is noted, with the address as the caller gave it; the time parameter that
    // open() adds for loading is not passed to the listener.
    EXPECT_EQ(f.log.calls, std::vector<std::string>{"open https://phish.invalid/start"});
    EXPECT_EQ(f.support->screensShown, shownBefore);
}

TEST(WebPageTest, AnOutsidePageStaysOutsideWhileItsNavigationToTheGamesSiteLoads) {
    WebPageFixture f;
    ASSERT_TRUE(f.navigate("https://elsewhere.invalid/ad"));
    // The outside page starts a navigation back to the game's site and commands at once: the game's page is
    // not there yet, so the command is the outside page's.
    ASSERT_TRUE(f.page.webView()->followLink(WebPageFixture::kPage, WebView::LinkTarget::kMainFrame));
    // Sent through the view directly, since navigate() is fine here but any pump before it would
    // let the game's page arrive and turn the command into an allowed one.
    EXPECT_FALSE(f.page.webView()->followLink(web_page::kCloseCommand, WebView::LinkTarget::kMainFrame));
    EXPECT_TRUE(f.log.calls.empty());
    EXPECT_FALSE(f.page.isClosing());
    f.pump(); // the game's page arrives: its commands count
    EXPECT_FALSE(f.navigate(web_page::kCloseCommand));
    EXPECT_EQ(f.log.calls, std::vector<std::string>{"closed"});
}

// On the first page there is nothing to step back to, so back() closes the page and returns true.
// While it is closing, a further back() returns false and the listener is not told again.
TEST(WebPageTest, BackClosesOnceWithoutHistoryAndFailuresClose) {
    WebPageFixture f;
    EXPECT_TRUE(f.page.back());
    EXPECT_TRUE(f.page.isClosing());
    EXPECT_FALSE(f.page.back());
    EXPECT_EQ(f.log.calls, std::vector<std::string>{"closed"});
    // The closing is animated by the view's own clock, so the test moves that clock; without it
    // the view would still be sliding and visible.
    f.page.webView()->advanceTime(1.0); // the slide out ends hidden
    EXPECT_FALSE(f.page.webView()->isVisible());
    f.log.calls.clear();
    f.page.pageFailed(String("https://pages.invalid/missing"));
    // A failed load reports the closing first and the failure second; a listener that acts on both
    // relies on this order.
    EXPECT_EQ(f.log.calls, (std::vector<std::string>{"closed", "failed"}));
    // Without a view nothing loads, not even the empty address; scripts go nowhere.
    WebPage bare;
    // The empty address loads on a page that has a view, as the command table shows, so it is the
    // missing view that makes the answer false.
    EXPECT_FALSE(bare.shouldStartLoad(String()));
    EXPECT_FALSE(bare.shouldStartLoad(String("https://pages.invalid/")));
    // Nothing can be observed here: the call simply has to return without a view to run the script
    // in.
    bare.sendToPage(String("f"), nullptr);
}

TEST(WebPageTest, ScriptsCarryTheJsonArgumentOrNothing) {
    WebPageFixture f;
    // A reference to the view's own list, so it grows as scripts run; it stays usable because the
    // view is not replaced during the test.
    const auto& scripts = f.page.webView()->evaluatedScripts();
    const size_t before = scripts.size();
    f.page.sendToPage(String("window.answer"), nullptr);
    EXPECT_EQ(scripts.back(), "window.answer();");
    // Lives on the stack and is passed several times: sendToPage reads the object and leaves it to
    // the caller.
    JsonObject object;
    object.add("name", new JsonString("\xc3\xa9t\xc3\xa9"));
    f.page.sendToPage(String("window.answer"), &object);
    EXPECT_EQ(scripts.back(), "window.answer({\"name\":\"\xc3\xa9t\xc3\xa9\"});"); // every byte of the text
    // The name is no plain function path, so nothing is sent; the same goes for the empty name on
    // the next line.
    f.page.sendToPage(String("alert(document.cookie)//"), &object);
    f.page.sendToPage(String(), &object);
    // Two scripts for four calls: the two refused ones did not even run an empty script.
    EXPECT_EQ(scripts.size(), before + 2);
}

// The game's music as the page's events move it: half way after 0.35 s of a 0.7 s fade, there after 0.7 s;
// each fade starts where the music is, so a page reset in the middle of a fade-out fades back from there.
TEST(WebPageTest, OpeningAndClosingFadeTheGamesSound) {
    // The listener and the sound manager are shared by the whole process, so the test first brings
    // both to a known state.
    GameWebPageListener& listener = GameWebPageListener::instance();
    SoundManager& sounds = SoundManager::instance();
    resetWebPage();
    // A fade of zero length, applied by the update after it, puts the music at full volume
    // whatever an earlier test left. The first row counts on that: half way down from 1.0 is 0.5.
    sounds.startVolumeFade(1.0f, 1.0f, 0.0f);
    sounds.update(0.0f);
    const String url("https://pages.invalid/");
    // The rows build on each other. A second "open" finds the music at 0 and keeps it there.
    // "open-half" stops at 0.5, so the reset after it runs from 0.5 to 1.0 and is at 0.75 half
    // way; one that restarted from 0 would show 0.5. The last reset finds nothing paused and
    // leaves the volume at 1.0.
    const struct {
        const char* step;
        bool paused;
        float halfWay;
        float after;
    } cases[] = {
        {"open", true, 0.5f, 0.0f},   {"open", true, 0.0f, 0.0f},    {"close", false, 0.5f, 1.0f},
        {"open", true, 0.5f, 0.0f},   {"reset", false, 0.5f, 1.0f},  {"open-half", true, 0.5f, 0.5f},
        {"reset", false, 0.75f, 1.0f}, {"reset", false, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const std::string step = c.step;
        if (step == "open" || step == "open-half") {
            listener.onOpen(url);
        } else if (step == "close") {
            listener.onClosed();
        } else {
            resetWebPage();
        }
        EXPECT_EQ(listener.paused, c.paused);
        sounds.update(web_page::kSoundFadeSeconds / 2.0f);
        EXPECT_NEAR(sounds.musicFadeVolume(), c.halfWay, 1e-5f);
        // Leaving out the second half keeps the fade unfinished when the next row begins, which is
        // the case the row exists for.
        if (step != "open-half") {
            sounds.update(web_page::kSoundFadeSeconds / 2.0f);
        }
        EXPECT_NEAR(sounds.musicFadeVolume(), c.after, 1e-5f);
    }
}

// The page's music commands duck the music over the page's own counter (0.5 s fades): two mutes need two
// unmutes, an unmute too many changes nothing, and closing gives back what the page still held.
TEST(WebPageTest, MusicCommandsDuckTheMusicUntilEveryMuteIsUndone) {
    // The fixture's listener is the call log, not the one that fades the game's sound, so the
    // volume changes below come from the page's ducks alone.
    WebPageFixture f;
    SoundManager& sounds = SoundManager::instance();
    sounds.startVolumeFade(1.0f, 1.0f, 0.0f);
    sounds.update(0.0f);
    // Traced through the rows the counter goes 1, 2, 1, 0, 0, 1, 0. The music is silent while the
    // counter is above zero, so the first unmute leaves it at 0.0 and the second brings it back.
    // The extra unmute does not take the counter to -1, or the following mute would only reach 0
    // and duck nothing.
    const struct {
        const char* command;
        int ducks;
        float volume;
    } cases[] = {
        {web_page::kMusicMuteCommand, 1, 0.0f},   {web_page::kMusicMuteCommand, 2, 0.0f},
        {web_page::kMusicUnmuteCommand, 1, 0.0f}, {web_page::kMusicUnmuteCommand, 0, 1.0f},
        {web_page::kMusicUnmuteCommand, 0, 1.0f}, {web_page::kMusicMuteCommand, 1, 0.0f},
        {web_page::kCloseCommand, 0, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_FALSE(f.page.shouldStartLoad(String(c.command)));
        EXPECT_EQ(f.page.musicDucks(), c.ducks);
        // A whole fade is let through, so the settled volume is compared and not a value on the
        // way.
        sounds.update(SoundManager::kMusicFadeSeconds);
        EXPECT_NEAR(sounds.musicFadeVolume(), c.volume, 1e-5f);
    }
    // A page of another site cannot mute the game.
    ASSERT_TRUE(f.navigate("https://elsewhere.invalid/"));
    f.page.shouldStartLoad(String(web_page::kMusicMuteCommand));
    EXPECT_EQ(f.page.musicDucks(), 0);
}

// Before table 9 is registered the new page's option comes from table 9's data file, read for this alone
// (nothing enters the registry's tables); without the file it is false, and the registry reports the file.
TEST(WebPageTest, ThePageOptionComesFromTheDataFileBeforeTableNineIsRegistered) {
    // The shipped table is used as it is for the "off" row and patched in memory for the "on" row,
    // so the test also notices when the shipped line changes its form.
    const std::string settings = test::readFile(test::sourcePath("content/data/table09.csv"));
    const std::string off = "WebPageOption,FALSE,";
    // Guards the replacement below: with the line missing, find() would give npos and replace()
    // would throw instead of failing with a clear message.
    ASSERT_NE(settings.find(off), std::string::npos);
    std::string on = settings;
    on.replace(on.find(off), off.size(), "WebPageOption,TRUE,");
    const struct {
        const char* file; // null: no data file
        bool option;
        int errors;
    } cases[] = {{on.c_str(), true, 0}, {settings.c_str(), false, 0}, {nullptr, false, 1}};
    // Registers the row classes only; the table itself has to stay unregistered, which is checked
    // at the end of each row.
    registerLanguageAndSettingsClasses();
    for (const auto& c : cases) {
        test::TempDir dir;
        // The folder is made in every row, so the row without a file differs from the others by
        // the missing file alone.
        ASSERT_EQ(std::system(("mkdir -p '" + dir.file("data") + "'").c_str()), 0);
        if (c.file != nullptr) {
            ASSERT_TRUE(test::writeFile(dir.file("data/table09.csv"), c.file));
        }
        // Tables, registry and file system are emptied before the temporary folder is made the
        // primary one; otherwise a table loaded by an earlier row or test could answer instead of
        // this row's file.
        DataTables::unloadAll();
        ResourceRegistry::instance().clearAll();
        VirtualFileSystem::instance()->reset();
        VirtualFileSystem::instance()->setPrimary(dir.path());
        // The error count runs on through the whole process, so each row compares the increase.
        const int before = getErrorCount();
        EXPECT_EQ(resetWebPage().optionFlag(), c.option) << (c.file != nullptr);
        EXPECT_EQ(getErrorCount() - before, c.errors) << (c.file != nullptr);
        // Reading the option must not leave a half-registered table behind for code that asks for
        // table 9 later.
        EXPECT_EQ(DataTable09::getRegistered(), nullptr);
        ResourceRegistry::instance().clearAll();
        // Detaches the file system from the temporary folder before the folder object goes out of
        // scope at the end of the loop body.
        VirtualFileSystem::instance()->reset();
    }
}

// The listener is one shared object while pages come and go. A pause left by the old page must
// therefore end when the page is replaced, or the game would stay silent with no page to close.
TEST(WebPageTest, ResettingThePageClosesTheOpenOnesSoundPause) {
    GameWebPageListener& listener = GameWebPageListener::instance();
    WebPage& first = resetWebPage();
    EXPECT_EQ(WebPage::global(), &first);
    EXPECT_EQ(first.listener(), &listener);
    EXPECT_FALSE(first.optionFlag()); // no table 9 registered
    // A new page: no view, an empty text, its 16-bit value 0.
    EXPECT_EQ(first.webView(), nullptr);
    EXPECT_TRUE(first.text().isEmpty());
    EXPECT_EQ(first.pageValue(), 0);
    listener.onOpen(String("https://pages.invalid/"));
    // The pause is a state and not a count: after two openings a single reset ends it, and no
    // second closing is needed.
    listener.onOpen(String("https://pages.invalid/"));
    EXPECT_TRUE(listener.paused);
    WebPage& second = resetWebPage();
    EXPECT_FALSE(listener.paused);
    // The global page is now the new one, so a reference from an earlier resetWebPage() no longer
    // names the current page.
    EXPECT_EQ(WebPage::global(), &second);
    EXPECT_EQ(second.pageValue(), 0); // a new page's
    listener.onOpen(String("https://pages.invalid/"));
    // A failed load ends the pause just as a closing does, so the sound does not depend on the
    // page having opened properly.
    listener.onLoadFailed();
    EXPECT_FALSE(listener.paused);
}

TEST(WebPageTest, AFailedLoadFloatsItsMessageOnlyWhileAPopupManagerExists) {
    GameWebPageListener& listener = GameWebPageListener::instance();
    listener.onOpen(String("https://pages.invalid/"));
    listener.onLoadFailed(); // no popup manager: only the pause ends
    EXPECT_FALSE(listener.paused);

    PopupManager::createInstance();
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    // Compared as a difference, so the check asks for exactly one more text and not for a fixed
    // total.
    const int before = popups->liveFloatingTexts();
    listener.onOpen(String("https://pages.invalid/"));
    listener.onLoadFailed();
    EXPECT_FALSE(listener.paused);
    EXPECT_EQ(popups->liveFloatingTexts(), before + 1);
    PopupManager::destroyInstance();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The keychain cache is shared by the process, so its entry is removed before and after. Removing
// it first forces the identifier to be made here and not found from an earlier test.
TEST(AccountDeviceIdTest, MadeOnceFromTheRandomSourceAndReadBack) {
    KeychainCache::instance().cachedKeychainRemove(QLIDManager::kDeviceIdEntry);
    // The second manager has nothing in memory, so it can give the same identifier only by reading
    // what the first one stored.
    LocalQLIDManager first, second;
    const String id = first.ensureDeviceId();
    ASSERT_TRUE(QLIDManager::isDeviceIdForm(id)) << id.c_str();
    EXPECT_EQ(second.ensureDeviceId(), id); // a later run reads the same one
    // Fresh identifiers differ (64 of them, 47.6 bits each: a repeat would be a broken source).
    std::set<std::string> made;
    // With 8 characters from 62 letters and digits there are about 2.2e14 identifiers. 64 of them
    // form 2016 pairs, so a chance repeat has odds of roughly 1 in 100 billion and does not make
    // the test unstable.
    for (int i = 0; i < 64; ++i) {
        const String fresh = QLIDManager::makeDeviceId();
        EXPECT_TRUE(QLIDManager::isDeviceIdForm(fresh));
        made.insert(fresh.c_str());
    }
    EXPECT_EQ(made.size(), 64u);
    // A stored value of another form is replaced.
    const struct {
        // The form is eight letters or digits. The refused rows are too short, one too long, of
        // the right length with a hyphen, and empty.
        const char* stored;
        bool kept;
    } cases[] = {{"abcDEF12", true}, {"abc", false}, {"abcdefghi", false}, {"abc-ef12", false}, {"", false}};
    for (const auto& c : cases) {
        KeychainCache::instance().cachedKeychainWrite(QLIDManager::kDeviceIdEntry, c.stored);
        LocalQLIDManager manager;
        const String got = manager.ensureDeviceId();
        // The comparison yields a bool that is matched against the row: a valid stored value comes
        // back unchanged, and for the others a different one must come back.
        EXPECT_EQ(std::string(got.c_str()) == c.stored, c.kept) << c.stored;
        EXPECT_TRUE(QLIDManager::isDeviceIdForm(got)) << c.stored;
        // The replacement is written back too; if it were only returned, the next run would find
        // the bad value again and make yet another identifier.
        EXPECT_EQ(KeychainCache::instance().cachedKeychainRead(QLIDManager::kDeviceIdEntry), got.c_str());
    }
    KeychainCache::instance().cachedKeychainRemove(QLIDManager::kDeviceIdEntry);
}

// An entry matches the whole value or is "*", which allows even the empty value. An empty list
// allows nothing, and "ab" does not match its beginning "a".
TEST(AccountDeviceIdTest, SwitchesAndTheRecordedEnvironment) {
    const struct {
        std::vector<String> list;
        const char* value;
        bool allows;
    } cases[] = {
        {{String("a"), String("b")}, "b", true},
        {{String("*")}, "", true},
        {{String("a")}, "", false},
        {{}, "a", false},
        {{String("ab")}, "a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QLIDManager::listAllows(c.list, String(c.value)), c.allows) << c.value;
    }
    QLIDManager::storeSocialFlag(true);
    EXPECT_TRUE(QLIDManager::isSocialFlagStored());
    // Storing false after true proves that the flag is really written, since a missing entry could
    // also read as false.
    QLIDManager::storeSocialFlag(false);
    EXPECT_FALSE(QLIDManager::isSocialFlagStored());

    KeychainCache::instance().cachedKeychainRemove(QLIDManager::kEnvironmentEntry);
    // With nothing recorded there is no change to report, but the call records the environment:
    // the next call compares with "live".
    EXPECT_FALSE(QLIDManager::checkEnvironmentChange(String("live"))); // a first run
    EXPECT_FALSE(QLIDManager::checkEnvironmentChange(String("live")));
    // Reports the change and records the new environment in the same call, so a caller learns of
    // it once and has to act on it then.
    EXPECT_TRUE(QLIDManager::checkEnvironmentChange(String("staging"))); // once
    EXPECT_FALSE(QLIDManager::checkEnvironmentChange(String("staging")));
    KeychainCache::instance().cachedKeychainRemove(QLIDManager::kEnvironmentEntry);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// In decoding, a cut escape loses its sign and keeps its digit ("a%4" gives "a4"), a sign before
// two characters that are not hex digits stays, "+" is not turned into a space, and a decoded zero
// byte ends the text.
TEST(LinkRouterTest, PercentDecodingAndParameters) {
    const struct {
        const char* text;
        const char* decoded;
    } decodes[] = {
        {"%41", "A"}, {"a%4", "a4"}, {"a%", "a"}, {"a+b", "a+b"}, {"%zz", "%zz"}, {"x%00y", "x"}, {"%e2%82%ac", "\xe2\x82\xac"},
    };
    for (const auto& d : decodes) {
        EXPECT_STREQ(percentDecode(String(d.text)).c_str(), d.decoded) << d.text;
    }
    // Names compare without regard to case and must begin right after "?" or "&", so the "a" in
    // "xa=1" is passed over. The query ends at "#", and a "?" behind the "#" starts none.
    const struct {
        const char* link;
        const char* name;
        const char* value;
    } parameters[] = {
        {"qlgame://x?a=1&b=2", "b", "2"},
        {"qlgame://x?A=1", "a", "1"},
        {"qlgame://x?xa=1&a=2", "a", "2"}, // a name inside another is not it
        {"qlgame://x?a=1#b=2", "b", ""},
        {"qlgame://x#?a=1", "a", ""},
        {"qlgame://x?a=", "a", ""},
        {"qlgame://x", "a", ""},
    };
    for (const auto& p : parameters) {
        EXPECT_STREQ(getUrlParameter(String(p.link), String(p.name)).c_str(), p.value) << p.link;
    }
    // The value is percent-decoded before it is appended, so "%41" is written as "A". The first
    // parameter is joined with "?", a later one with "&".
    EXPECT_STREQ(addUrlParameter(String("qlgame://x"), String("a"), String("%41")).c_str(), "qlgame://x?a=A");
    EXPECT_STREQ(addUrlParameter(String("qlgame://x?a=1"), String("b"), String("2")).c_str(), "qlgame://x?a=1&b=2");
}

// Lists the forms a game link can take: the game's scheme with or without the leading markers or
// an empty host, the web link folder, a link wrapped in the forward parameter, and one in the
// fragment. The web folder ends at a path boundary, so /linkx is no game link, and a link of some
// 3000 characters is not parked.
TEST(LinkRouterTest, GameLinksParkTheirRequestsInEveryForm) {
    const struct {
        std::string link;
        bool parked;
        const char* code;
    } cases[] = {
        {"qlgame://redeem?code=ABC", true, "ABC"},
        {"https://play.ql.invalid/link/redeem?code=WEB", true, "WEB"},
        {"qlgame://./open/redeem?code=MARK", true, "MARK"},
        {"https://news.invalid/qlgame-link/redeem?code=IN", true, "IN"},
        {"qlgame:///redeem?code=X&amp;row=r", true, "X"},
        {"qlgame://home?forward=qlgame%3A%2F%2Fredeem%3Fcode%3DFWD", true, "FWD"},
        {"qlgame://home#qlgame://redeem?code=FRAG", true, "FRAG"},
        {"https://play.ql.invalid/linkx/redeem?code=NO", false, ""},
        {"https://elsewhere.invalid/redeem?code=NO", false, ""},
        {"qlgame://unknown-action", false, ""},
        {"", false, ""},
        {"qlgame://redeem?code=" + std::string(3000, 'a'), false, ""},
    };
    for (const auto& c : cases) {
        // Without this the code parked by an earlier row would still be there and the refused rows
        // could not expect an empty one.
        PendingLinkRequests::instance().clearAll();
        EXPECT_FALSE(routeUrl(String(c.link.c_str()), String(), false)) << c.link; // the resolver never takes it
        // routeUrl returns false for parked and refused links alike, so this separate flag is what
        // tells them apart.
        EXPECT_EQ(lastRoutedLinkParked(), c.parked) << c.link;
        EXPECT_STREQ(PendingLinkRequests::instance().redeemCode.c_str(), c.code) << c.link;
    }
    // Forward chains deeper than the limit stop.
    std::string link = "qlgame://redeem?code=DEEP";
    // Wraps the link two levels deeper than the limit. Each level encodes the previous link as a
    // whole, percent signs included: a colon is %3A after one level and %253A after two, and every
    // hop peels off one layer.
    for (int i = 0; i < deep_link::kMaxDepth + 2; ++i) {
        std::string encoded;
        for (const char ch : link) {
            // Room for the percent sign, two hex digits and the closing zero.
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", static_cast<unsigned char>(ch));
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold.
            encoded += std::isalnum(static_cast<unsigned char>(ch)) ? std::string(1, ch) : std::string(buffer);
        }
        link = "qlgame://home?forward=" + encoded;
    }
    PendingLinkRequests::instance().clearAll();
    routeUrl(String(link.c_str()), String(), true);
    EXPECT_FALSE(lastRoutedLinkParked());
    PendingLinkRequests::instance().clearAll();
}

TEST(LinkRouterTest, TheStartUpHolderTakesItsActionFirst) {
    // Lives on the stack and is installed by pointer, so it has to be taken out again before the
    // test ends.
    StartupLinkHolder holder;
    setStartupLinkHolder(&holder);
    // Here routeUrl returns true: the holder takes the link and the normal routing does not get
    // it. The fragment is kept without its "#".
    EXPECT_TRUE(routeUrl(String("qlgame://resume#stage-3"), String(), false));
    EXPECT_STREQ(holder.fragment.c_str(), "stage-3");
    EXPECT_TRUE(holder.hasFragment);
    EXPECT_TRUE(routeUrl(String("qlgame://home?action=resume"), String(), false));
    // The action may also come as a parameter. This link has no fragment, and taking it clears the
    // mark left by the link before, so an old stage is not used with a new link.
    EXPECT_FALSE(holder.hasFragment);
    EXPECT_FALSE(routeUrl(String("qlgame://home?action=other"), String(), false));
    // The same action on an outside web address is refused: the address has to be a game link
    // first.
    EXPECT_FALSE(routeUrl(String("https://elsewhere.invalid/resume#x"), String(), false));
    setStartupLinkHolder(nullptr);
}

// The scheme has to stand at the very start, in upper or lower case, and be followed by "://". A
// longer scheme that merely begins with the same letters, a single slash, or the scheme inside
// another address is refused.
TEST(LinkRouterTest, AccountSdksTakeOnlyTheirOwnReturnAddresses) {
    LocalKakaoSdk kakaoSdk;
    const struct {
        const char* url;
        bool handled;
    } cases[] = {
        {"kakaoql://oauth?code=1", true},
        {"KAKAOQL://oauth", true},
        {"kakaoqlx://oauth", false},
        {"kakaoql:/oauth", false},
        {"https://kakaoql://", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kakaoSdk.isLoginUrl(c.url), c.handled) << c.url;
        // Asking and handling must agree: a caller may use the first to choose the SDK and expects
        // the second to take what was promised.
        EXPECT_EQ(kakaoSdk.handleOpenUrl(c.url), c.handled) << c.url;
    }
    // The LINE kit takes its own return scheme only, never the Kakao one.
    linecorp::nova::Kit& kit = linecorp::nova::Kit::instance();
    EXPECT_FALSE(kit.openUrl("kakaoql://oauth", {}));
    EXPECT_FALSE(kit.openUrl("line3rdp.qlx://auth", {}));
    EXPECT_TRUE(kit.openUrl("line3rdp.ql://auth?code=2", {}));
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// base64url without padding of the text.
std::string accountTestBase64(const std::string& text) {
    // The url variant of the alphabet ends in "-" and "_" where plain base64 has "+" and "/".
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for texts shorter than two bytes.
    for (; i + 2 < text.size(); i += 3) {
        // The bytes go through uint8_t first; a signed char such as 0xff would otherwise spread
        // its sign bits over the whole value.
        const uint32_t v = (static_cast<uint8_t>(text[i]) << 16) | (static_cast<uint8_t>(text[i + 1]) << 8) |
                           static_cast<uint8_t>(text[i + 2]);
        // Three bytes become four 6-bit indexes. For the text {"s the bytes are 7B 22 73, the
        // indexes 30, 50, 9 and 51, and the output is "eyJz". The first index needs no mask since
        // v has 24 bits.
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
    }
    // One byte left gives two characters and two bytes give three, the unused low bits being zero;
    // with nothing left over nothing is added, and no padding follows.
    if (text.size() - i == 1) {
        const uint32_t v = static_cast<uint8_t>(text[i]) << 16;
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63]};
    } else if (text.size() - i == 2) {
        const uint32_t v = (static_cast<uint8_t>(text[i]) << 16) | (static_cast<uint8_t>(text[i + 1]) << 8);
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63]};
    }
    return out;
}

// Every defect gives an empty text and not an error: a claim that is absent or no string, a
// missing or empty middle part, broken JSON, an array instead of an object, bytes that are not
// UTF-8. The signature is not looked at, as ".sig" and ".s" show, so a claim read this way is just
// what the token says about itself.
TEST(AccountTokenTest, ClaimsComeFromTheTokensMiddlePart) {
    const std::string claims = accountTestBase64("{\"sub\":\"QL-1234\",\"n\":5}");
    const struct {
        std::string token;
        const char* claim;
        const char* value;
    } cases[] = {
        {"h." + claims + ".sig", "sub", "QL-1234"},
        {"h." + claims + "==.sig", "sub", "QL-1234"}, // decoding stops at the padding
        {"h." + claims + ".sig", "n", ""},             // not a string
        {"h." + claims + ".sig", "missing", ""},
        {"h." + claims, "sub", ""},                    // one separator: nothing between
        {"." + claims + ".sig", "sub", ""},            // a separator at the start
        {"h.." + claims, "sub", ""},
        {"h." + accountTestBase64("[\"sub\"]") + ".s", "sub", ""},
        {"h." + accountTestBase64("{\"sub\":\"a\"") + ".s", "sub", ""}, // broken JSON
        {"h." + accountTestBase64("{\"sub\":\"\xff\"}") + ".s", "sub", ""}, // not UTF-8
        {"h.!!!!.s", "sub", ""},
        {"h." + std::string(qlid::kMaxTokenBytes, 'A') + ".s", "sub", ""},
        {"", "sub", ""},
    };
    for (const auto& c : cases) {
        // The message is cut to 60 characters because one row is longer than the token limit.
        EXPECT_STREQ(tokenClaim(String(c.token.c_str()), c.claim).c_str(), c.value) << c.token.substr(0, 60);
    }
}

TEST(AccountTokenTest, StoredAccountsRoundTripAndSkipWhatIsNotAnEntry) {
    std::vector<QLIDAccountEntry> entries(3);
    entries[0].qlid = String("QL-1");
    entries[0].email = String("a@example.invalid");
    entries[0].qlidToken = String("t1");
    entries[0].error = String("expired");
    entries[1].email = String("b@example.invalid"); // no qlid: keyed by e-mail
    entries[1].qlidToken = String("t2");
    entries[1].appAccount = String("app-2");
    entries[1].rememberMe = false;
    entries[2].qlid = String("QL-3"); // no e-mail: not stored
    // With false the error texts are left out. Empty app names are left out as well, and "forget"
    // appears only for an account that is not to be remembered, so its absence reads back as
    // rememberMe being true.
    const String stored = accountsToJsonText(entries, false);
    EXPECT_STREQ(stored.c_str(),
                 "{\"QL-1\":{\"qlid\":\"QL-1\",\"email\":\"a@example.invalid\",\"token\":\"t1\"},"
                 "\"b@example.invalid\":{\"qlid\":\"\",\"email\":\"b@example.invalid\",\"app\":\"app-2\",\"token\":\"t2\","
                 "\"forget\":true}}");
    EXPECT_NE(std::string(accountsToJsonText(entries, true).c_str()).find("\"error\":\"expired\""), std::string::npos);
    // The third entry had no e-mail and was never written, so two come back, in the order they
    // were stored.
    const std::vector<QLIDAccountEntry> back = accountsFromJsonText(stored);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_STREQ(back[0].qlid.c_str(), "QL-1");
    EXPECT_TRUE(back[0].rememberMe);
    // The error was not part of the stored text, so it does not survive the round trip.
    EXPECT_TRUE(back[0].error.isEmpty());
    EXPECT_STREQ(back[1].appAccount.c_str(), "app-2");
    EXPECT_FALSE(back[1].rememberMe);
    // Text that is not one complete JSON object gives no entries at all, not even the ones before
    // the damage: the row with trailing text holds a whole entry and still counts 0.
    const struct {
        std::string text;
        size_t entries;
    } cases[] = {
        {"{\"x\":1,\"y\":{\"email\":5,\"token\":\"t\"}}", 1}, // a number member is skipped, a number e-mail reads empty
        {"[]", 0},
        {"{\"a\":{}", 0},
        {"", 0},
        {"{\"a\":{}} trailing", 0},
        {"{\"a\":{\"email\":\"" + std::string(qlid::kMaxAccountsBytes, 'e') + "\"}}", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(accountsFromJsonText(String(c.text.c_str())).size(), c.entries) << c.text.substr(0, 60);
    }
    // Ten members more than the limit, each an empty object. Reading stops at the limit and keeps
    // what it has; it does not refuse the whole text as it does for one that is too long.
    std::string many = "{";
    for (size_t i = 0; i < qlid::kMaxAccounts + 10; ++i) {
        many += (i ? ",\"" : "\"") + std::to_string(i) + "\":{}";
    }
    many += "}";
    EXPECT_EQ(accountsFromJsonText(String(many.c_str())).size(), qlid::kMaxAccounts);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// An account saved without a qlid gets it from the "sub" claim of its own token. Loading alone
// does not do this: the qlid is still empty until fillMissingQlids() runs.
TEST(AccountTokenTest, LoadingFillsMissingQlidsFromTokensAndSaves) {
    KeychainCache& keychain = KeychainCache::instance();
    const std::string token = "h." + accountTestBase64("{\"sub\":\"QL-9\"}") + ".s";
    keychain.cachedKeychainWrite(QLIDManager::kAccountsEntry,
                                 "{\"x@y\":{\"email\":\"x@y\",\"token\":\"" + token + "\"},\"nomail\":{\"token\":\"t\"}}");
    LocalQLIDManager manager;
    manager.loadAccounts();
    ASSERT_EQ(manager.accounts.size(), 1u); // the entry without an e-mail is dropped
    EXPECT_TRUE(manager.accounts[0].qlid.isEmpty());
    manager.fillMissingQlids();
    EXPECT_STREQ(manager.accounts[0].qlid.c_str(), "QL-9");
    // A fresh manager shows that the filled qlid went into the keychain and not just into the
    // first manager's list.
    LocalQLIDManager later;
    later.loadAccounts();
    ASSERT_EQ(later.accounts.size(), 1u);
    EXPECT_STREQ(later.accounts[0].qlid.c_str(), "QL-9"); // saved under its qlid
    // Text that cannot be read must empty the list: this manager already holds one account and may
    // not go on using it.
    keychain.cachedKeychainWrite(QLIDManager::kAccountsEntry, "not json");
    later.loadAccounts();
    EXPECT_TRUE(later.accounts.empty());
    keychain.cachedKeychainRemove(QLIDManager::kAccountsEntry);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(AccountTokenTest, TutorialAndPendingRegistrationSettings) {
    KeychainCache& keychain = KeychainCache::instance();
    LocalQLIDManager accounts; // no environment yet: the values' names have no prefix
    const struct {
        // Only the bare JSON value true counts. The quoted "true", the number 1 and true with text
        // behind it all read as not complete, so a damaged entry shows the tutorial again.
        const char* stored;
        bool complete;
    } tutorial[] = {{"true", true}, {"false", false}, {"\"true\"", false}, {"1", false}, {"true x", false}, {"", false}};
    for (const auto& t : tutorial) {
        keychain.cachedKeychainWrite(QLIDManager::kTutorialEntry, t.stored);
        EXPECT_EQ(accounts.isTutorialComplete(), t.complete) << t.stored;
    }
    // Removed first, so that the true read below can only come from setTutorialComplete().
    keychain.cachedKeychainRemove(QLIDManager::kTutorialEntry);
    accounts.setTutorialComplete();
    EXPECT_TRUE(accounts.isTutorialComplete());
    keychain.cachedKeychainRemove(QLIDManager::kTutorialEntry);

    String email;
    bool marketing = false;
    accounts.setPendingRegistration(String("new@example.invalid"), true);
    ASSERT_TRUE(accounts.getPendingRegistration(email, marketing));
    EXPECT_STREQ(email.c_str(), "new@example.invalid");
    EXPECT_TRUE(marketing);
    // A registration is pending only with an object whose e-mail is a string; the marketing choice
    // alone is not enough.
    for (const char* broken : {"{\"email\":5}", "[]", "{", "{\"marketing\":true}"}) {
        keychain.cachedKeychainWrite(QLIDManager::kPendingRegistrationEntry, broken);
        EXPECT_FALSE(accounts.getPendingRegistration(email, marketing)) << broken;
    }
    accounts.clearPendingRegistration();
    EXPECT_FALSE(accounts.getPendingRegistration(email, marketing));
}

TEST(WebPageTest, TheFirstOpeningShowsAtOnceLaterOnesSlideUpAndResigningTellsTheOwner) {
    // Static, and switched off here to get the state of a first opening. The opening switches it
    // on again, so from the second one on the view starts at y 600, one screen height down, and
    // moves to 0.
    WebPage::setSlideInEnabled(false);
    WebPageCallLog log;
    WebPage page;
    page.setListener(&log);
    page.setWebView(std::make_unique<WebView>(false, false, std::make_unique<test::EmptyPageTransport>()));
    ASSERT_TRUE(page.open(String("https://pages.invalid/a"), 300, 600));
    WebView& view = *page.webView();
    EXPECT_FLOAT_EQ(view.y(), 0.0f); // at once
    EXPECT_TRUE(WebPage::slideInEnabled());
    ASSERT_TRUE(page.open(String("https://pages.invalid/b"), 300, 600));
    EXPECT_FLOAT_EQ(view.y(), 600.0f); // from below the screen
    view.advanceTime(web_page::kSlideInSeconds / 2);
    // Half way through only the limits are checked, so the shape of the movement may change
    // without touching this test.
    EXPECT_GT(view.y(), 0.0f);
    EXPECT_LT(view.y(), 600.0f);
    // Together with the half before, this goes past the end of the slide: the view must stop at 0
    // and not run on above the screen.
    view.advanceTime(web_page::kSlideInSeconds);
    EXPECT_FLOAT_EQ(view.y(), 0.0f);
    EXPECT_TRUE(view.isVisible());

    log.calls.clear();
    // Tells the listener and does nothing more when there is none, so it may be called after the
    // listener has been detached.
    page.closedOnResign();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"closed"}));
    page.setListener(nullptr);
    page.closedOnResign(); // no listener: nothing
    EXPECT_EQ(log.calls.size(), 1u);
}

// The time makes each opening a different address, so a cached copy of the page is not reused. It
// joins with "?" or, after an existing query, with "&", and goes before the fragment, because what
// follows "#" is not sent to the server.
TEST(WebPageTest, EachOpeningCarriesTheTimeAndTheViewFollowsTheScreen) {
    const struct {
        const char* url;
        const char* address;
    } addresses[] = {
        {"https://pages.invalid/news", "https://pages.invalid/news?t=1700000000"},
        {"https://pages.invalid/news?id=3#top", "https://pages.invalid/news?id=3&t=1700000000#top"},
        {"http://pages.invalid/news", "http://pages.invalid/news"},     // not loaded anyway: left alone
        {"/help.html", "/help.html"},                                   // the bundle's pages stay as given
        {"not an address", "not an address"},
    };
    for (const auto& a : addresses) {
        EXPECT_STREQ(WebPage::pageAddress(String(a.url), 1700000000).c_str(), a.address) << a.url;
    }

    // Two openings in different seconds load different addresses.
    static int64_t now = 1700000000;
    // The time is a static variable, so the function given here reads it without capturing
    // anything and sees the later change.
    WebPage::setClock([] { return now; });
    {
        // The view the page makes: full screen, in portrait when asked, with the progress bar (a local page
        // outside any web folder is refused: nothing is fetched).
        WebPage portrait(false, true);
        // No view was set, so open() makes one itself from the constructor's choices; it stays in
        // place even though the load is refused, which lets its settings be checked.
        EXPECT_FALSE(portrait.open(String("/missing.html"), 300, 600));
        ASSERT_NE(portrait.webView(), nullptr);
        EXPECT_TRUE(portrait.webView()->forcesPortrait());
        EXPECT_TRUE(portrait.webView()->isFullscreen());
    }
    WebPage page;
    page.setWebView(std::make_unique<WebView>(true, false, std::make_unique<test::EmptyPageTransport>()));
    ASSERT_TRUE(page.open(String("https://pages.invalid/a"), 300, 600));
    page.webView()->pump();
    EXPECT_EQ(page.webView()->url(), "https://pages.invalid/a?t=1700000000");
    now = 1700000001;
    // One second later the same page loads under another address.
    ASSERT_TRUE(page.open(String("https://pages.invalid/a"), 300, 600));
    page.webView()->pump();
    EXPECT_EQ(page.webView()->url(), "https://pages.invalid/a?t=1700000001");
    // The clock is static as well; null ends the use of the test's time for the pages that follow.
    WebPage::setClock(nullptr);

    // The screen turns: the visible view covers it again; a hidden one stays where it is.
    page.webView()->advanceTime(1.0);
    WebPage::setScreenSize(600, 300);
    page.refit();
    EXPECT_FLOAT_EQ(page.webView()->width(), 600.0f);
    EXPECT_FLOAT_EQ(page.webView()->height(), 300.0f);
    page.webView()->hide();
    WebPage::setScreenSize(300, 600);
    page.refit();
    // The screen is 300 wide now, but the hidden view keeps the 600 it had when it was last
    // fitted.
    EXPECT_FLOAT_EQ(page.webView()->width(), 600.0f);
    // The screen size is shared by all pages, so the test does not leave its own behind.
    WebPage::setScreenSize(0, 0);
}

} // namespace
} // namespace ql
