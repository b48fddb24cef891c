// The account service as web pages: the connection's window and page, the navigations the page may make,
// the answers the page's callbacks get and the device figures it carries.
#include "app/WebQLIDManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/GameInstance.h"
#include "render/TextureSlot.h"
#include "app/QLIDManager.h"
#include "render/TextureSlot.h" // the avatar images the manager holds
#include "app/WebAccountPage.h"
#include "port/http/HttpTransport.h"
#include "port/keychain/KeychainCache.h"
#include "port/web/WebView.h"
#include "render/TextureSlot.h" // the manager's picture slots are complete where the test makes one

namespace ql {
namespace {

// Answers every https page at once: 500 for addresses holding "fail", else a small page.
class WebConnectionTestTransport final : public IHttpTransport {
public:
    bool startRequest(HttpRequest request, std::shared_ptr<IHttpResponseSink> sink) override {
        static const char kBody[] = "<html>account</html>";
        const int status = request.url.find("fail") != std::string::npos ? 500 : 200;
        sink->onResponseStart(status, sizeof kBody - 1);
        sink->onResponseBytes(reinterpret_cast<const uint8_t*>(kBody), sizeof kBody - 1);
        HttpTransferResult result;
        result.httpStatus = status;
        sink->onTransferEnd(result);
        return true;
    }
    bool isBusy() const override { return false; }
    HttpTransferProgress progress() const override { return {}; }
    void cancel() override {}
};

class WebConnectionTestManager final : public QLIDManager {
public:
    String gameAccountToken() override { return String("game-token"); }
    void onWindowOpened() override { ++opened; }
    void onWindowDismissed() override { ++dismissed; }
    int opened = 0;
    int dismissed = 0;
};

struct WebConnectionFixture {
    WebConnectionFixture() {
        KeychainCache::instance().clear();
        WebView::setWebFolder(test::sourcePath("content/web"));
        game.setLinkHandler([this](const String& url, const String&) { links.push_back(url.c_str()); });
        game.start(nullptr);
        manager.enabled = true;
        manager.settingStrings[WebAccountPage::kAccountUrlKey] = String("https://accounts.example/app/");
        manager.settingStrings[WebAccountPage::kAllowedHostsKey] = String("login.example,cdn.example");
        auto web = std::make_unique<WebQLIDManager>(&manager);
        web->setFrame(10, 20, 300, 400);
        web->setTransportFactory([] { return std::make_unique<WebConnectionTestTransport>(); });
        connection = web.get();
        manager.connection = std::move(web);
    }
    ~WebConnectionFixture() {
        manager.connection.reset();
        WebView::setWebFolder(std::string());
        KeychainCache::instance().clear();
    }
    void frames(int count, float dt = 0.05f) {
        for (int i = 0; i < count; ++i) {
            connection->update(dt);
        }
    }
    WebAccountPage& page() { return connection->window()->page(); }
    std::string lastScript() { return page().scripts().empty() ? std::string() : page().scripts().back(); }

    GameInstance game;
    std::vector<std::string> links;
    WebConnectionTestManager manager;
    WebQLIDManager* connection = nullptr;
};

TEST(WebQLIDManagerTest, TheWindowShowsThePageOnceLoadedAndParksItWhenClosed) {
    WebConnectionFixture f;
    f.connection->closeAllWindows();
    EXPECT_EQ(f.manager.dismissed, 0); // no window yet: nothing to close
    EXPECT_EQ(f.connection->window(), nullptr);

    f.manager.openWindow(String("settings"));
    ASSERT_NE(f.connection->window(), nullptr);
    EXPECT_EQ(f.manager.opened, 1);
    EXPECT_TRUE(f.connection->isWindowOpen());
    WebAccountPage& page = f.page();
    EXPECT_STREQ(page.pendingValue.c_str(), "settings");
    EXPECT_EQ(page.webView()->url(), "https://accounts.example/app/");
    EXPECT_TRUE(f.connection->window()->loadingIndicatorShown());

    f.frames(2); // the load ends in the first frame; the page shows 0.2 s later
    EXPECT_FALSE(page.loading);
    EXPECT_FALSE(page.shown);
    f.frames(4);
    EXPECT_TRUE(page.shown);
    EXPECT_TRUE(page.webView()->isVisible());
    EXPECT_FLOAT_EQ(page.webView()->x(), 10.0f);
    EXPECT_FLOAT_EQ(page.webView()->height(), 400.0f);
    EXPECT_FALSE(f.connection->window()->loadingIndicatorShown());

    f.manager.closeWindows(true);
    EXPECT_EQ(f.manager.dismissed, 1);
    EXPECT_FALSE(f.connection->isWindowOpen());
    EXPECT_TRUE(f.connection->window()->isSliding()); // slides out, then hides
    f.frames(6);
    EXPECT_FALSE(page.webView()->isVisible());
    EXPECT_FALSE(page.shown);
    EXPECT_EQ(page.webView()->url(), WebQLIDManager::parkedAddress().c_str());
    EXPECT_FALSE(WebView::localPagePath(page.webView()->url()).empty());
    EXPECT_TRUE(page.pendingValue.isEmpty());
}

TEST(WebQLIDManagerTest, TheWindowSlidesInWhenOpenedAndOutWhenClosed) {
    WebConnectionFixture f; // frame 10,20 300 x 400: the window slides by its bottom edge, 420 pixels
    f.connection->presentWindow(String("login"));
    WebAccountWindow& window = *f.connection->window();
    WebAccountPage& page = f.page();
    EXPECT_TRUE(window.isSliding());
    EXPECT_FLOAT_EQ(window.offsetY(), 420.0f);

    // Frames of 0.05 s over the 0.3 s opening; the page shows 0.2 s after its load ended, still moving.
    const struct {
        int frames;
        float offset;
        bool shown;
        float viewY; // checked while shown
    } opening[] = {{2, 280.0f, false, 0.0f}, {2, 140.0f, true, 160.0f}, {1, 70.0f, true, 90.0f}, {1, 0.0f, true, 20.0f}};
    for (const auto& c : opening) {
        f.frames(c.frames);
        EXPECT_NEAR(window.offsetY(), c.offset, 0.1f) << c.offset;
        EXPECT_EQ(page.shown, c.shown) << c.offset;
        if (c.shown) {
            EXPECT_TRUE(page.webView()->isVisible());
            EXPECT_NEAR(page.webView()->y(), c.viewY, 0.1f) << c.offset;
        }
    }
    EXPECT_FALSE(window.isSliding());
    EXPECT_EQ(f.manager.opened, 1);

    f.connection->closeAllWindows();
    EXPECT_EQ(f.manager.dismissed, 1);
    f.frames(3); // half-way out: still on screen
    EXPECT_TRUE(page.webView()->isVisible());
    EXPECT_NEAR(page.webView()->y(), 230.0f, 0.1f);
    EXPECT_NEAR(window.offsetY(), 210.0f, 0.1f);

    // Opened again half-way out: the window turns round from where it is and stays on screen.
    f.connection->presentWindow(String("settings"));
    f.frames(3);
    EXPECT_FALSE(window.isSliding());
    EXPECT_FLOAT_EQ(window.offsetY(), 0.0f);
    EXPECT_TRUE(page.webView()->isVisible());
    EXPECT_NEAR(page.webView()->y(), 20.0f, 0.1f);

    f.connection->closeAllWindows();
    f.frames(6);
    EXPECT_FALSE(window.isSliding());
    EXPECT_FALSE(page.shown);
    EXPECT_FALSE(page.webView()->isVisible());
    EXPECT_FLOAT_EQ(window.offsetY(), 420.0f);
}

TEST(WebQLIDManagerTest, AFailedPageShowsTheFailureViewAndTheNextLoadStartsAfresh) {
    WebConnectionFixture f;
    f.manager.settingStrings[WebAccountPage::kAccountUrlKey] = String("https://accounts.example/fail");
    f.connection->presentWindow(String());
    f.frames(10);
    WebAccountPage& page = f.page();
    EXPECT_TRUE(page.failed);
    EXPECT_FALSE(page.loading);
    EXPECT_FALSE(page.shown);
    EXPECT_TRUE(f.connection->window()->failureViewShown());

    f.manager.settingStrings[WebAccountPage::kAccountUrlKey] = String("https://accounts.example/app/");
    f.connection->presentWindow(String());
    EXPECT_FALSE(page.failed);
    f.frames(10);
    EXPECT_TRUE(page.shown);
    EXPECT_FALSE(f.connection->window()->failureViewShown());
}

TEST(WebQLIDManagerTest, NavigationsLoadOnlyTheAccountSitesAndSendTheRestToTheSystem) {
    WebConnectionFixture f;
    f.connection->preload();
    EXPECT_FALSE(f.connection->isWindowOpen()); // preloading shows nothing
    WebAccountPage& page = f.page();
    const struct {
        const char* url;
        bool loads;
        const char* opened; // what reached the system's link handler ("" none)
    } cases[] = {
        {"https://accounts.example/app/next", true, ""},
        {"https://www.accounts.example/x", true, ""}, // a subdomain of the account host
        {"https://login.example/", true, ""},         // a listed host
        {"https://cdn.login.example/", true, ""},
        {"https://accounts.example.evil/", false, "https://accounts.example.evil/"},
        {"https://evil.example/?https://accounts.example/", false, "https://evil.example/?https://accounts.example/"},
        {"https://accounts.example@evil.example/", false, "https://accounts.example@evil.example/"}, // userinfo: no site
        {"http://accounts.example/app/", false, ""},           // not https: neither loaded nor opened
        {"javascript:alert(1)", false, ""},
        {"qlaccount://backOn?callback=done", false, ""},       // a command: carried out, cancelled
    };
    for (const auto& c : cases) {
        f.links.clear();
        EXPECT_EQ(page.shouldStartLoad(String(c.url)), c.loads) << c.url;
        if (std::string(c.opened).empty()) {
            EXPECT_TRUE(f.links.empty()) << c.url;
        } else {
            ASSERT_EQ(f.links.size(), 1u) << c.url;
            EXPECT_EQ(f.links[0], c.opened);
        }
    }
    EXPECT_TRUE(page.backEnabled);
    ASSERT_EQ(page.scripts().size(), 1u);
    EXPECT_EQ(page.scripts()[0], "done();");
}

TEST(WebQLIDManagerTest, TheConnectionAnswersThePagesCallbacks) {
    WebConnectionFixture f;
    // Before any window: nothing to answer.
    f.connection->accountBoundWithToken(String("t"));
    f.connection->accountsReloaded();
    EXPECT_EQ(f.connection->window(), nullptr);

    f.connection->preload();
    WebAccountPage& page = f.page();
    f.connection->accountsReloaded(); // the page has not asked for the token yet
    EXPECT_TRUE(page.scripts().empty());
    page.callJavascript(String(), String("1"));
    page.callWithText(String(), String("e"));
    EXPECT_TRUE(page.scripts().empty()); // no function: nothing evaluated

    page.callbackName = String("onBind");
    page.reloadCallbackName = String("onReload");
    const struct {
        void (*call)(WebQLIDManager&);
        const char* script;
    } cases[] = {
        {[](WebQLIDManager& c) { c.accountBoundWithToken(String("secret.token.value")); }, "onBind(\"bound\");"},
        {[](WebQLIDManager& c) { c.accountBindingFailed(); }, "onBind(null,\"bind_failed\");"},
        {[](WebQLIDManager& c) { c.accountAlreadyBound(); }, "onBind(null,\"already_bound\");"},
        {[](WebQLIDManager& c) { c.accountsReloaded(); }, "onReload(null,\"reloaded\");"},
    };
    for (const auto& c : cases) {
        c.call(*f.connection);
        EXPECT_EQ(f.lastScript(), c.script);
        EXPECT_EQ(page.webView()->evaluatedScripts().back(), c.script);
    }
    page.callWithInt(String("count"), -3);
    EXPECT_EQ(f.lastScript(), "count(-3);");
    page.callWithText(String("oops"), String());
    EXPECT_EQ(f.lastScript(), "oops(null,\"error\");");
    page.callWithText(String("oops"), String("</script>"));
    EXPECT_EQ(f.lastScript(), "oops(null,\"<\\/script>\");");
    for (const std::string& script : page.scripts()) {
        EXPECT_EQ(script.find("secret"), std::string::npos); // the token never goes back to the page
    }
}

TEST(WebQLIDManagerTest, TheDeviceFiguresAreMeasuredOncePerProcess) {
    WebConnectionFixture f;
    f.connection->preload();
    const int measured = WebAccountPage::deviceMeasurements();
    EXPECT_EQ(measured, 1);
    WebConnectionTestManager other;
    WebQLIDManager second(&other);
    second.setTransportFactory([] { return std::make_unique<WebConnectionTestTransport>(); });
    second.preload();
    EXPECT_EQ(WebAccountPage::deviceMeasurements(), measured);
    EXPECT_EQ(second.window()->page().deviceMemoryMB, f.page().deviceMemoryMB);
    EXPECT_GT(f.page().deviceMemoryMB, 0); // Linux always has /proc/meminfo
    EXPECT_FALSE(f.page().deviceModelName.isEmpty());
    const std::string config = f.page().configurationJson().c_str();
    EXPECT_NE(config.find("\"deviceMemoryMB\":" + std::to_string(f.page().deviceMemoryMB)), std::string::npos);
}

TEST(WebQLIDManagerTest, TheMemoryFigureCountsFreeActiveInactiveAndPinnedPages) {
    const struct {
        const char* text;
        int mb;
    } cases[] = {
        // The four counted lines among others (MemTotal, the Active(anon) split, lines without a unit).
        {"MemTotal:       16000000 kB\nMemFree:         1048576 kB\nActive:          2097152 kB\n"
         "Inactive:        1048576 kB\nActive(anon):     512000 kB\nUnevictable:       10240 kB\n"
         "HugePages_Total:       0\n",
         4106},
        {"MemFree:    2048 kB\nUnevictable:    1024 kB", 3}, // no newline at the end
        {"MemTotal:  16000000 kB\nHugePages_Total:  0\n", 0}, // none of the counted lines
        {"", 0},
        {"MemFree: lots\n", 0},                          // a figure that is no number
        {"MemFree: 2048 MB\n", 0},                       // another unit
        {"MemFree: 99999999999999999999999 kB\n", 0},   // too large to be true
        {"MemFree: 512 kB\n", 0},                         // under a megabyte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebAccountPage::memoryMBFromMemInfo(c.text), c.mb) << c.text;
    }
}

} // namespace
} // namespace ql
