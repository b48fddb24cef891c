// The download pages' commands: the address form, the parameters, what each command does to the page's
// owner and the game, and that only the game's own pages may send them.
#include "app/WebPageCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/DeviceReport.h"
#include "app/GameInstance.h"
#include "app/QLIDManager.h"
#include "app/WebContentPopup.h"
#include "core/LocalizedText.h"
#include "port/device/DeviceInfo.h"
#include "port/http/RecordingHttpTransport.h"
#include "port/web/WebView.h"

namespace ql {
namespace {

TEST(WebPageCommandsTest, CommandAddressesAndParametersAreReadWithinTheirText) {
    const struct {
        std::string url;
        const char* command;
    } addresses[] = {
        {"qlweb://items", "items"},
        {"qlweb://./open/items", "items"}, // the two leading markers dropped, in order
        {"qlweb://open/items", "items"},
        {"qlweb://open/./items", "./items"},
        {"qlweb:items", ""},
        {"https://pages.invalid/qlweb://items", ""},
        {"qlweb://" + std::string(web_command::kMaxCommandBytes, 'a'), ""}, // over the cap
    };
    for (const auto& a : addresses) {
        EXPECT_STREQ(webCommandFromAddress(String(a.url.c_str())).c_str(), a.command) << a.url.substr(0, 40);
    }
    const struct {
        const char* command;
        const char* name;
        const char* value;
    } parameters[] = {
        {"share?text=a%20b&x=1", "text", "a b"},
        {"share?x=1&text=%E2%9C%93", "text", "\xe2\x9c\x93"},
        {"share?text=", "text", ""},
        {"share?x=1", "text", ""},
        {"share?text=%zz%4", "text", "%zz4"}, // not two hex digits: kept; a cut escape's sign dropped
        {"mode?mode=full#x", "mode", "full#x"},
    };
    for (const auto& p : parameters) {
        EXPECT_STREQ(webCommandParameter(String(p.command), p.name).c_str(), p.value) << p.command;
    }
}

// A system of version 8, where a shared text goes to the pasteboard and an alert shows its title.
class PasteboardSystem final : public DeviceQueryProvider {
public:
    AdvertisingValue advertisingValue() override { return AdvertisingValue{}; }
    void requestUserAgent(std::function<void(const String&)> done) override { done(String("agent")); }
    void requestAttribution(std::shared_ptr<AttributionBlock> block) override { block->fill(false, {}); }
    String systemVersion() override { return String("8.4"); }
    String vendorIdentifier() override { return String(); }
};

// A one-language text table of the given keys, installed for its lifetime.
class ShareTitleTexts final : public ITextTable {
public:
    explicit ShareTitleTexts(std::map<std::string, String> texts) : texts_(std::move(texts)), saved_(getTextTable()) {
        setTextTable(this);
        setCurrentLanguageIndex(0);
    }
    ~ShareTitleTexts() override { setTextTable(saved_); }
    int getLoadedCount() const override { return 1; }
    int findLanguageIndex(const String&) const override { return 0; }
    Lookup find(std::string_view key, int) override {
        auto it = texts_.find(std::string(key));
        return it == texts_.end() ? Lookup{} : Lookup{&it->second, 0};
    }
    const String& getUnescapedString(void* row, int) override { return *static_cast<String*>(row); }

private:
    std::map<std::string, String> texts_;
    ITextTable* saved_;
};

TEST(WebPageCommandsTest, TheSharedTextGoesOutUnderTheLocalizedTitle) {
    const struct {
        std::map<std::string, String> texts;
        const char* alert;
    } cases[] = {
        {{{web_command::kShareTitleKey, String("Aus dem Spiel geteilt")}}, "Aus dem Spiel geteilt: "},
        {{{"TID_OTHER", String("x")}}, "Share: "},                // no such text: the English title
        {{{web_command::kShareTitleKey, String()}}, "Share: "},   // an empty text counts as none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert);
        resetDeviceReportForTesting();
        PasteboardSystem system;
        setDeviceQueryProvider(&system);
        RecordingShareTarget shared;
        setShareTarget(&shared);
        {
            ShareTitleTexts texts(c.texts);
            WebPageOwner owner;
            handleWebCommand(owner, String("share?text=look%21"));
            EXPECT_EQ(owner.sharedTexts, 1);
        }
        EXPECT_EQ(shared.pasteboard, "look!");
        EXPECT_EQ(shared.alerts, std::vector<std::string>{c.alert});
        setShareTarget(nullptr);
        setDeviceQueryProvider(nullptr);
        resetDeviceReportForTesting();
    }
}

TEST(WebPageCommandsTest, EachCommandActsOnTheOwnerOrTheGame) {
    LocalQLIDManager accounts;
    accounts.shopInventory = {{String("gem"), 1}, {String("box\"</x"), 2}};
    setQLIDManager(&accounts);
    WebView view;
    WebPageOwner owner;
    owner.view = &view;
    owner.waiting = true;
    owner.waitValue = 7;
    setWebPageText(String("before"));

    // Without a game instance nothing is routed as a link.
    handleWebCommand(owner, String("somewhere/else"));
    EXPECT_EQ(owner.linksRouted, 0);

    handleWebCommand(owner, String("resume"));
    EXPECT_FALSE(owner.waiting);
    EXPECT_EQ(owner.waitValue, 0);
    handleWebCommand(owner, String("items"));
    ASSERT_FALSE(view.evaluatedScripts().empty());
    EXPECT_EQ(view.evaluatedScripts().back(), "window.qlItems([\"gem\",\"box\\\"<\\/x\"]);");

    const struct {
        const char* command;
        int mode;
    } modes[] = {{"mode?mode=full", 1}, {"mode?mode=compact", 2}, {"mode?mode=FULL", 0}, {"mode?", 0}};
    for (const auto& m : modes) {
        owner.pageMode = 5;
        handleWebCommand(owner, String(m.command));
        EXPECT_EQ(owner.pageMode, m.mode) << m.command;
    }

    const std::string longest(web_command::kMaxTextBytes, 'x');
    handleWebCommand(owner, String(("text?text=" + longest).c_str()));
    EXPECT_EQ(webPageText().view().size(), web_command::kMaxTextBytes);
    handleWebCommand(owner, String(("text?text=y" + longest).c_str())); // 1024 characters: ignored
    EXPECT_EQ(webPageText().view(), longest);

    // Two mutes and one unmute leave the music ducked; the second unmute gives it back; an extra one
    // stays at zero.
    for (const char* command : {"music/off", "music/off", "music/on"}) {
        handleWebCommand(owner, String(command));
    }
    EXPECT_EQ(owner.musicDucks, 1);
    handleWebCommand(owner, String("music/on"));
    handleWebCommand(owner, String("music/on"));
    EXPECT_EQ(owner.musicDucks, 0);

    handleWebCommand(owner, String("share?text=look%21"));
    EXPECT_EQ(owner.sharedTexts, 1);
    handleWebCommand(owner, String("noop"));

    GameInstance game;
    game.start(nullptr);
    handleWebCommand(owner, String("somewhere/else"));
    EXPECT_EQ(owner.linksRouted, 1);
    handleWebCommand(owner, String("request")); // no message manager: not sent, but routed as a link too
    EXPECT_EQ(owner.requestsSent, 0);
    EXPECT_EQ(owner.linksRouted, 2);
    handleWebCommand(owner, String("noop"));
    EXPECT_EQ(owner.linksRouted, 2);
    setQLIDManager(nullptr);
    setWebPageText(String());
}

TEST(WebPageCommandsTest, OnlyTheGamesOwnPagesSendCommandsToThePopup) {
    WebView::setWebFolder(test::sourcePath("content/web"));
    WebContentPopup popup(web_content::kPopupKind, {0});
    WebView& view = *popup.webPanel();
    // No page yet: the command is cancelled and ignored.
    EXPECT_FALSE(view.loadUrl("qlweb://mode?mode=full"));
    EXPECT_EQ(popup.pageOwner.pageMode, 0);
    EXPECT_EQ(popup.ignoredCommands, 1);

    ASSERT_TRUE(view.loadUrl(WebView::webFolder() + "/help.html"));
    // While the game's page is still on its way no page of the game is shown: a command is ignored.
    EXPECT_FALSE(view.followLink("qlweb://mode?mode=full", WebView::LinkTarget::kMainFrame));
    EXPECT_EQ(popup.pageOwner.pageMode, 0);
    EXPECT_EQ(popup.ignoredCommands, 2);
    for (int i = 0; i < 20 && view.isLoading(); ++i) {
        view.pump();
    }
    EXPECT_FALSE(view.followLink("qlweb://./open/mode?mode=compact", WebView::LinkTarget::kMainFrame));
    EXPECT_EQ(popup.pageOwner.pageMode, 2);
    EXPECT_FALSE(view.followLink("qlweb://mode?mode=full", WebView::LinkTarget::kSubFrame)); // a frame: never offered
    EXPECT_EQ(popup.pageOwner.pageMode, 2);
    EXPECT_FALSE(view.followLink("qlweb://", WebView::LinkTarget::kMainFrame)); // an empty command: ignored
    EXPECT_EQ(popup.ignoredCommands, 3);
    WebView::setWebFolder(std::string());
}

// An outside page on screen that starts a navigation to a page of the game keeps speaking for itself until
// that page has arrived: its commands in between are ignored.
TEST(WebPageCommandsTest, AnOutsidePageCannotCommandWhileTheGamesPageLoads) {
    WebView::setWebFolder(test::sourcePath("content/web"));
    auto log = std::make_shared<RecordingHttpLog>();
    setHttpTransportFactory(RecordingHttpLog::factory(log));
    struct Restore {
        ~Restore() {
            setHttpTransportFactory(nullptr);
            WebView::setWebFolder(std::string());
        }
    } restore;
    WebContentPopup popup(web_content::kPopupKind, {0});
    WebView& view = *popup.webPanel();
    const std::string outside = "https://elsewhere.invalid/ad";
    ASSERT_TRUE(view.loadUrl(outside));
    RecordingHttpTransport* transport = log->runningFor(outside);
    ASSERT_NE(transport, nullptr);
    transport->respond(200, "<html>ad</html>");
    view.pump();
    ASSERT_EQ(view.committedUrl(), outside);

    ASSERT_TRUE(view.followLink(WebView::webFolder() + "/help.html", WebView::LinkTarget::kMainFrame));
    EXPECT_FALSE(view.followLink("qlweb://mode?mode=full", WebView::LinkTarget::kMainFrame));
    EXPECT_EQ(popup.pageOwner.pageMode, 0);
    EXPECT_EQ(popup.ignoredCommands, 1);
    for (int i = 0; i < 20 && view.isLoading(); ++i) {
        view.pump();
    }
    ASSERT_EQ(view.committedUrl(), WebView::webFolder() + "/help.html");
    EXPECT_FALSE(view.followLink("qlweb://mode?mode=full", WebView::LinkTarget::kMainFrame));
    EXPECT_EQ(popup.pageOwner.pageMode, 1);
    EXPECT_EQ(popup.ignoredCommands, 1);
}

} // namespace
} // namespace ql
