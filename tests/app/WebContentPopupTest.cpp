// The web-content popup's scripts and page choice (no download manager, no home: the parts that need
// neither), and its record handling.
#include "app/WebContentPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppFixtures.h"
#include "TestSupport.h"
#include "files/DownloadManager.h"
#include "port/web/WebView.h"
#include "ui/Button.h"
#include "ui/DisplayObject.h"

namespace ql {
namespace {

TEST(WebContentPopupTest, TextsAreEscapedSoTheScriptStaysOneCall) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"line\nbreak\ttab", "\"line\\nbreak\\ttab\""},
        {"\x01\x1f", "\"\\u0001\\u001f\""},
        {"</script><script>x()", "\"<\\/script><script>x()\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(jsonQuoted(String(c.in)).c_str()), c.out) << c.in;
    }
    std::vector<StateMember> members(3);
    members[0].key = String("k\"ey");
    members[0].text = String("v\\");
    members[1].key = String("flag");
    members[1].kind = StateMember::Kind::kBool;
    members[1].flag = true;
    members[2].key = String("n");
    members[2].kind = StateMember::Kind::kNumber;
    members[2].number = -7;
    EXPECT_EQ(std::string(buildScript(members).c_str()),
              std::string(web_content::kStatePrefix) + "{\"k\\\"ey\":\"v\\\\\",\"flag\":true,\"n\":-7}" +
                  web_content::kStateSuffix);
}

TEST(WebContentPopupTest, StateScriptsWithoutDownloadsOrHome) {
    EXPECT_EQ(std::string(buildStateScript(true).c_str()),
              std::string(web_content::kStatePrefix) + "{}" + web_content::kStateSuffix);
    const std::string full = buildStateScript(false).c_str();
    EXPECT_EQ(full, std::string(web_content::kStatePrefix) +
                        "{\"client\":\"linux-client\",\"version\":\"48.0.300\",\"api\":1,\"feature15\":false}" +
                        web_content::kStateSuffix);
    EXPECT_EQ(std::string(buildDownloadScript(true).c_str()),
              std::string(web_content::kStatePrefix) + "{}" + web_content::kStateSuffix);
    EXPECT_EQ(std::string(md5OfText(String("abc")).c_str()), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(WebContentPopupTest, PendingPagesPickTheirTab) {
    WebContentPopup popup(web_content::kPopupKind, {0, 1, 7});
    EXPECT_EQ(popup.tabKind(2), 0); // an unknown kind counts as 0
    // Kind 2 without a tab of kind 2: nothing is loaded, the pending page is dropped.
    popup.showPending(String("https://127.0.0.1:1/a"), 2);
    EXPECT_TRUE(popup.loadedAddresses.empty());
    EXPECT_TRUE(popup.pendingPage.isEmpty());
    EXPECT_EQ(popup.selectedTab, 0);
    // Kind 1 selects the tab of kind 1 (no download manager: no page address to load).
    popup.showPending(String("https://127.0.0.1:1/b"), 1);
    EXPECT_EQ(popup.selectedTab, 1);
    // Kind 3 loads the address itself (a closed loopback port: the load fails, nothing else is asked).
    popup.showPending(String("https://127.0.0.1:1/c"), 3);
    ASSERT_EQ(popup.loadedAddresses.size(), 1u);
    EXPECT_EQ(std::string(popup.loadedAddresses[0].c_str()), "https://127.0.0.1:1/c");
    EXPECT_EQ(popup.webPanel()->url(), "https://127.0.0.1:1/c");
    // A page from a plain-http address is never loaded by the view.
    popup.showPending(String("http://127.0.0.1:1/d"), 3);
    EXPECT_EQ(popup.webPanel()->url(), "https://127.0.0.1:1/c");
}

// The popup's tabs are buttons of one tab group: a press on a tab button selects its tab and makes its page
// kind current; a press on the selected tab changes nothing; a pending page moves the selection itself.
TEST(WebContentPopupTest, ATabButtonPressTurnsThePopupToItsTab) {
    DownloadManager* downloads = DownloadManager::create(NoticeSources{});
    WebContentPopup popup(web_content::kPopupKind, {0, 1, 2});
    ASSERT_EQ(popup.tabs.size(), 3);
    EXPECT_EQ(popup.tabSelection(), 0);
    const struct {
        int pressed;
        int selection;
        int32_t kind; // the page kind made current (-1: none yet)
    } presses[] = {{2, 2, 2}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}};
    for (const auto& p : presses) {
        CheckButton* button = popup.tabButton(p.pressed);
        ASSERT_NE(button, nullptr);
        button->press();
        EXPECT_EQ(popup.tabSelection(), p.selection) << p.pressed;
        EXPECT_EQ(popup.selectedTab, p.selection) << p.pressed;
        EXPECT_EQ(downloads->selectedPageKind(), p.kind) << p.pressed;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(popup.tabButton(i)->isSelected(), i == p.selection) << p.pressed << " tab " << i;
        }
    }
    popup.showPending(String("https://127.0.0.1:1/e"), 2);
    EXPECT_EQ(popup.tabSelection(), 2);
    EXPECT_TRUE(popup.tabButton(2)->isSelected());
    popup.selectTab(1);
    EXPECT_EQ(downloads->selectedPageKind(), 1);
    DownloadManager::destroy();
}

// A tab change tells the download manager which page kind is now current.
TEST(WebContentPopupTest, ATabChangeTellsTheDownloadManagerThePageKind) {
    DownloadManager* downloads = DownloadManager::create(NoticeSources{});
    ASSERT_NE(downloads, nullptr);
    EXPECT_EQ(downloads->selectedPageKind(), -1);
    WebContentPopup popup(web_content::kPopupKind, {0, 1, 2});
    popup.showPending(String("https://127.0.0.1:1/b"), 1);
    EXPECT_EQ(downloads->selectedPageKind(), 1);
    popup.showPending(String("https://127.0.0.1:1/c"), 2);
    EXPECT_EQ(downloads->selectedPageKind(), 2);
    DownloadManager::destroy();
}

// With a configured download manager: the state script says "busy" only while the notices are being
// fetched; the first show waits for the first item to name a page; a tab loads its kind's page with the
// manager's text for that kind.
TEST(WebContentPopupTest, TheDownloadManagersStateDecidesBusyFirstShowAndTabPages) {
    NoticeSources sources;
    sources.baseUrls[0] = String("https://127.0.0.1:1/notices/");
    sources.baseUrls[1] = String("https://127.0.0.1:1/events/");
    DownloadManager* downloads = DownloadManager::create(sources);
    ASSERT_TRUE(downloads->isReady());
    EXPECT_EQ(std::string(buildStateScript(false).c_str()).find("\"busy\""), std::string::npos);
    downloads->startDownloads(true);
    ASSERT_TRUE(downloads->isStarted());
    EXPECT_NE(std::string(buildStateScript(false).c_str()).find("\"busy\":true"), std::string::npos);

    WebContentPopup popup(web_content::kPopupKind, {0, 1});
    ASSERT_FALSE(downloads->hasFirstPage()); // configured, but no document named a page yet
    popup.onFirstShow();
    EXPECT_FALSE(popup.shownOnce);
    EXPECT_EQ(popup.firstShownSent, 0);

    popup.selectedTab = 1;
    popup.loadCurrentPage();
    ASSERT_FALSE(popup.loadedAddresses.empty());
    EXPECT_EQ(popup.loadedAddresses.back(),
              downloads->getPageUrl(1, String(downloads->item(1).extraPath())));
    DownloadManager::destroy();
}

// Once the first notice document names a page, the first show of a popup tells the server (10055) once:
// showing or refreshing it again sends nothing more, and another popup tells it again.
class WebContentPopupFirstShowTest : public ::testing::Test, protected test::PeerSession {
protected:
    void SetUp() override { openPeerSession(); }
    void TearDown() override {
        DownloadManager::destroy();
        closePeerSession();
    }
};

TEST_F(WebContentPopupFirstShowTest, TheFirstShowIsSentOncePerPopup) {
    NoticeSources sources;
    sources.baseUrls[0] = String("https://127.0.0.1:1/notices/");
    DownloadManager* downloads = DownloadManager::create(sources);
    ASSERT_TRUE(downloads->isReady());
    const_cast<DownloadItem&>(downloads->item(0)).parse(R"({"page": "p7", "notices": {}})", String());
    ASSERT_TRUE(downloads->hasFirstPage());
    WebContentPopup popup(web_content::kPopupKind, {0, 1});
    popup.onFirstShow();
    EXPECT_TRUE(popup.shownOnce);
    EXPECT_EQ(popup.firstShownSent, 1);
    popup.onFirstShow();
    popup.refresh();
    EXPECT_EQ(popup.firstShownSent, 1);
    WebContentPopup another(web_content::kPopupKind, {0});
    another.refresh();
    EXPECT_EQ(another.firstShownSent, 1);
}

// A refresh lays a hidden view out over the popup's bounds again.
TEST(WebContentPopupTest, ARefreshShowsAHiddenViewOverThePopup) {
    WebContentPopup popup(web_content::kPopupKind, {0});
    Shape area;
    ShapeItem box;
    box.rect = {0, 0, 320, 180};
    area.setItems({box});
    area.setPosition(40.0f, 30.0f);
    popup.addChild(&area);
    ASSERT_FALSE(popup.webPanel()->isVisible());
    popup.refresh();
    const WebView& view = *popup.webPanel();
    ASSERT_TRUE(view.isVisible());
    EXPECT_FLOAT_EQ(view.x(), 40.0f);
    EXPECT_FLOAT_EQ(view.y(), 30.0f);
    EXPECT_FLOAT_EQ(view.width(), 320.0f);
    EXPECT_FLOAT_EQ(view.height(), 180.0f);
    popup.removeChild(&area);
}

TEST(WebContentPopupTest, ThePageShowsOverThePopupsOwnBounds) {
    WebContentPopup popup(web_content::kPopupKind, {0});
    Shape area;
    ShapeItem box;
    box.rect = {0, 0, 300, 200};
    area.setItems({box});
    area.setPosition(10.0f, 20.0f);
    popup.addChild(&area);
    popup.showPending(String("https://127.0.0.1:1/notice"), 3);
    const WebView& view = *popup.webPanel();
    ASSERT_TRUE(view.isVisible());
    EXPECT_FLOAT_EQ(view.x(), 10.0f);
    EXPECT_FLOAT_EQ(view.y(), 20.0f);
    EXPECT_FLOAT_EQ(view.width(), 300.0f);
    EXPECT_FLOAT_EQ(view.height(), 200.0f);
    // Shown once: the next page keeps the place even when the popup grows.
    box.rect = {0, 0, 600, 400};
    area.setItems({box});
    popup.showPending(String("https://127.0.0.1:1/next"), 3);
    EXPECT_FLOAT_EQ(view.width(), 300.0f);
    popup.removeChild(&area);
}

TEST(WebContentPopupTest, RecordsOfTheSameIdReplaceOthersRestartTheContent) {
    auto make = [](int32_t id, bool valid, const char* text) {
        auto r = std::make_unique<WebContentRecord>();
        r->id = id;
        r->valid = valid;
        r->count = 1;
        r->text = String(text);
        return r;
    };
    // A popup made without a record never takes one later.
    WebContentPopup bare(web_content::kPopupKind, {0});
    bare.setRecord(make(5, true, "dropped"));
    EXPECT_EQ(bare.record(), nullptr);
    EXPECT_EQ(bare.contentRestarts, 0);

    WebContentPopup popup(web_content::kPopupKind, {0}, make(5, true, "first"));
    popup.setRecord(nullptr);
    ASSERT_NE(popup.record(), nullptr);
    EXPECT_STREQ(popup.record()->text.c_str(), "first");
    popup.setRecord(make(5, false, "invalid"));
    EXPECT_STREQ(popup.record()->text.c_str(), "first");
    popup.setRecord(make(6, true, "other"));
    EXPECT_STREQ(popup.record()->text.c_str(), "first");
    EXPECT_EQ(popup.contentRestarts, 1);
    popup.setRecord(make(5, true, "second"));
    EXPECT_STREQ(popup.record()->text.c_str(), "second");
    EXPECT_STREQ(webPageText().c_str(), "second"); // refreshed with the new text
    EXPECT_FALSE(popup.webPanel()->evaluatedScripts().empty());
}

namespace {
void loadAndFinish(WebView& view, const std::string& url) {
    ASSERT_TRUE(view.loadUrl(url));
    for (int i = 0; i < 20 && view.isLoading(); ++i) {
        view.pump();
    }
}
} // namespace

TEST(WebContentPopupTest, TheBackButtonStepsBackThroughThePagesUntilThePopupCloses) {
    WebView::setWebFolder(test::sourcePath("content/web"));
    WebContentPopup popup(web_content::kPopupKind, {0});
    WebView& view = *popup.webPanel();
    Button back;
    EXPECT_FALSE(popup.canGoBack()); // no page yet
    EXPECT_FALSE(popup.goBack());
    popup.onBackButton(back); // nothing to step back to: a popup's own back (no close button: nothing)
    EXPECT_EQ(popup.backSteps, 0);

    const std::string first = WebView::webFolder() + "/help.html";
    const std::string second = WebView::webFolder() + "/account_parked.html";
    loadAndFinish(view, first);
    EXPECT_FALSE(popup.canGoBack()); // one page: no earlier one
    loadAndFinish(view, second);
    ASSERT_TRUE(popup.canGoBack());
    popup.setAnimationState(Panel::kOpen);
    EXPECT_FALSE(popup.hasSteppedBack());
    popup.onBackButton(back);
    EXPECT_EQ(popup.backSteps, 1);
    EXPECT_EQ(view.url(), first);
    // The step marks the popup and starts its opening pop again after a pause.
    EXPECT_TRUE(popup.hasSteppedBack());
    EXPECT_EQ(popup.getAnimationState(), Panel::kOpening);
    EXPECT_FLOAT_EQ(popup.getAnimationTime(), -0.75f);
    for (int i = 0; i < 20 && view.isLoading(); ++i) {
        view.pump();
    }
    EXPECT_FALSE(popup.canGoBack()); // back at the first page
    EXPECT_FALSE(popup.goBack());
    EXPECT_EQ(popup.backSteps, 1);

    // While the step's pop runs, a second step waits, even with an earlier page; once open it goes.
    loadAndFinish(view, second);
    EXPECT_FALSE(popup.canGoBack());
    popup.onBackButton(back);
    EXPECT_EQ(popup.backSteps, 1);
    popup.setAnimationState(Panel::kOpen);
    EXPECT_TRUE(popup.canGoBack());

    // A closing popup steps back no more, even with an earlier page.
    loadAndFinish(view, second);
    ASSERT_TRUE(popup.canGoBack());
    popup.close();
    EXPECT_FALSE(popup.canGoBack());
    EXPECT_FALSE(popup.goBack());
    EXPECT_EQ(view.url(), second);
    WebView::setWebFolder(std::string());
}

} // namespace
} // namespace ql
