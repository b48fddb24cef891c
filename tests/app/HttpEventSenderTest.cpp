// The event page: the service's configuration answer, the trigger that opens the page once per answer,
// the page's commands and the reports they send.
#include "app/HttpEventSender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppTestModes.h"
#include "LoopbackHttpsServer.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/ModeManager.h"
#include "app/TouchDispatcher.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "files/VirtualFileSystem.h"
#include "port/http/HttpTransport.h"

namespace ql {
namespace {

// Answers at once: the body given for the first matching address part, else 404; records what it got.
struct EventTestLog {
    std::vector<std::string> urls;
    std::vector<std::string> posts;
    std::vector<std::pair<std::string, std::string>> bodies;
};
class EventTestTransport final : public IHttpTransport {
public:
    explicit EventTestTransport(std::shared_ptr<EventTestLog> log) : log_(std::move(log)) {}
    bool startRequest(HttpRequest request, std::shared_ptr<IHttpResponseSink> sink) override {
        log_->urls.push_back(request.url);
        if (request.post) {
            log_->posts.emplace_back(request.body.begin(), request.body.end());
        }
        std::string body;
        int status = 404;
        for (const auto& [part, text] : log_->bodies) {
            if (request.url.find(part) != std::string::npos) {
                body = text;
                status = 200;
                break;
            }
        }
        sink->onResponseStart(status, static_cast<int64_t>(body.size()));
        sink->onResponseBytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
        HttpTransferResult result;
        result.httpStatus = status;
        sink->onTransferEnd(result);
        return true;
    }
    bool isBusy() const override { return false; }
    HttpTransferProgress progress() const override { return {}; }
    void cancel() override {}

private:
    std::shared_ptr<EventTestLog> log_;
};

constexpr const char* kEventConfig =
    "{\"report1\":\"a\",\"report2\":\"b\",\"report3\":\"c\",\"page\":\"https://events.invalid/page\","
    "\"script\":\"go \\\"now\\\"\",\"external\":\"https://shop.invalid/\",\"trigger\":\"home\","
    "\"placement\":{\"width\":50,\"height\":40,\"margin\":8}}";

struct EventSenderFixture {
    EventSenderFixture() {
        log->bodies = {{"/config", kEventConfig}, {"/page", "<html>event</html>"}, {"/report", "{}"}};
        sender = &createHttpEventSender(std::make_unique<EventTestTransport>(log), std::make_unique<EventTestTransport>(log));
        sender->clock = [] { return int64_t{1700000000}; };
        sender->setViewTransportFactory([this] { return std::make_unique<EventTestTransport>(log); });
        sender->setServiceAddresses(String("https://events.invalid/first"), String("https://events.invalid/config"));
        game.setLinkHandler([this](const String& url, const String&) { links.push_back(url.c_str()); });
        game.start(nullptr);
    }
    ~EventSenderFixture() { destroyHttpEventSender(); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            sender->update(0.05f, 1000, 2000);
        }
    }
    std::shared_ptr<EventTestLog> log = std::make_shared<EventTestLog>();
    HttpEventSender* sender = nullptr;
    GameInstance game;
    std::vector<std::string> links;
};

TEST(HttpEventSenderTest, TheRequestAddressEncodesTheNameAndTheWholePlayerId) {
    EXPECT_FALSE(hasGlobalService());
    EventSenderFixture f;
    EXPECT_TRUE(hasGlobalService());
    f.sender->setServiceAddresses(String("https://a.invalid/e"), String("https://b.invalid/e?k=1"));
    struct Case {
        const char* what;
        const char* name;
        LongId player;
        bool second;
        const char* url;
    };
    const Case cases[] = {
        {"plain", "login", LongId(0, 5), false, "https://a.invalid/e?request=login&player=5&time=100"},
        {"second address keeps its query", "x", LongId(1, 2), true,
         "https://b.invalid/e?k=1&request=x&player=4294967298&time=100"},
        {"name cannot add parameters or change the host", "a b&c=d/@evil#", LongId(0, -1), false,
         "https://a.invalid/e?request=a%20b%26c%3Dd%2F%40evil%23&player=4294967295&time=100"},
        {"negative high", "n", LongId(-1, -1), false, "https://a.invalid/e?request=n&player=-1&time=100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.sender->requestUrl(c.second, c.player, String(c.name), 100), c.url) << c.what;
    }
}

TEST(HttpEventSenderTest, PercentEncodingKeepsLettersDigitsAndThreeMarksOnly) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"Az09-._", "Az09-._"},
        {"a b", "a%20b"},
        {"~", "%7E"},
        {"x+y=z&w", "x%2By%3Dz%26w"},
        {"\xC3\xA9", "%C3%A9"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentEncode(c.text), c.encoded) << c.text;
    }
}

TEST(HttpEventSenderTest, AsksForOneConfigurationAtATimeAndOnlyOverHttps) {
    EventSenderFixture f;
    f.sender->setServiceAddresses(String("https://events.invalid/config"), String("http://plain.invalid/config"));
    EXPECT_FALSE(f.sender->requestEvent(true, LongId(0, 1), String("ev"), String("p"))); // not https: nothing sent
    EXPECT_TRUE(f.log->urls.empty());
    f.sender->setServiceAddresses(String(), String());
    EXPECT_FALSE(f.sender->requestEvent(false, LongId(0, 1), String("ev"), String("p"))); // no address
    f.sender->setServiceAddresses(String("https://events.invalid/config"), String());
    ASSERT_TRUE(f.sender->requestEvent(false, LongId(0, 1), String("ev"), String("p")));
    EXPECT_FALSE(f.sender->requestEvent(false, LongId(0, 2), String("ev"), String("p"))); // the first still runs
    f.frames(3);
    ASSERT_EQ(f.log->urls.size(), 1u);
    EXPECT_EQ(f.log->urls[0], "https://events.invalid/config?request=ev&player=1&time=1700000000");
}

TEST(HttpEventSenderTest, TheConfigurationFillsThePageOnlyFromAJsonObject) {
    EventSenderFixture f;
    ASSERT_TRUE(f.sender->requestEvent(true, LongId(2, 5), String("spring"), String("p1")));
    f.frames(3);
    ASSERT_FALSE(f.log->urls.empty());
    EXPECT_EQ(f.log->urls[0], "https://events.invalid/config?request=spring&player=8589934597&time=1700000000");
    EXPECT_STREQ(f.sender->pageAddress.c_str(), "https://events.invalid/page");
    EXPECT_STREQ(f.sender->scriptArgument.c_str(), "go \"now\"");
    EXPECT_STREQ(f.sender->triggerName.c_str(), "home");
    EXPECT_EQ(f.sender->widthPercent, 50);
    EXPECT_EQ(f.sender->margin, 8);
    EXPECT_STREQ(f.sender->alignment.c_str(), event_page::kDefaultAlign); // no alignment given

    const char* unchanged[] = {"", "[1,2]", "{\"page\":", "not json", "\"text\""};
    for (const char* answer : unchanged) {
        f.sender->getResponseReceived(reinterpret_cast<const uint8_t*>(answer), std::string(answer).size());
        EXPECT_STREQ(f.sender->pageAddress.c_str(), "https://events.invalid/page") << answer;
    }
    f.sender->getResponseReceived(nullptr, 10);
    const std::string sparse = "{\"trigger\":\"shop\",\"page\":7}";
    f.sender->getResponseReceived(reinterpret_cast<const uint8_t*>(sparse.data()), sparse.size());
    EXPECT_STREQ(f.sender->triggerName.c_str(), "shop");
    EXPECT_TRUE(f.sender->pageAddress.isEmpty()); // not a string: the empty text
    EXPECT_EQ(f.sender->widthPercent, 50);        // no placement: kept
}

// The configuration arrives through the sender's HTTP listener calls: a failed request or an answer
// longer than the sender's own bound changes nothing; an answer just inside the bound is taken.
TEST(HttpEventSenderTest, TheConfigurationRequestTakesOnlyASuccessfulAnswerWithinItsBound) {
    const std::string config = "{\"page\":\"https://events.invalid/page\",\"trigger\":\"home\",\"pad\":\"";
    const auto padded = [&](size_t total) { return config + std::string(total - config.size() - 2, 'x') + "\"}"; };
    struct Case {
        const char* what;
        std::string answerPath; // the request goes to .../config; another path answers 404
        std::string answer;
        bool taken;
    };
    const Case cases[] = {
        {"answer at the bound", "/config", padded(event_page::kMaxAnswerBytes), true},
        {"answer one byte over the bound", "/config", padded(event_page::kMaxAnswerBytes + 1), false},
        {"not found", "/elsewhere", std::string(kEventConfig), false},
    };
    for (const Case& c : cases) {
        EventSenderFixture f;
        f.log->bodies = {{c.answerPath, c.answer}};
        ASSERT_TRUE(f.sender->requestEvent(true, LongId(0, 1), String("ev"), String("p"))) << c.what;
        f.frames(2);
        EXPECT_STREQ(f.sender->triggerName.c_str(), c.taken ? "home" : "") << c.what;
        EXPECT_STREQ(f.sender->pageAddress.c_str(), c.taken ? "https://events.invalid/page" : "") << c.what;
        // the slot is free again: the next request goes out
        EXPECT_TRUE(f.sender->requestEvent(true, LongId(0, 2), String("ev"), String("p"))) << c.what;
    }
}

TEST(HttpEventSenderTest, TheTriggerOpensThePageOncePerConfiguration) {
    EventSenderFixture f;
    f.sender->requestEvent(true, LongId(2, 5), String("spring"), String("p1"));
    f.frames(2);
    f.sender->onTrigger(String("shop"));
    EXPECT_EQ(f.sender->webView(), nullptr);
    f.sender->onTrigger(String("home"));
    ASSERT_NE(f.sender->webView(), nullptr);
    EXPECT_TRUE(f.sender->shown);
    f.frames(2);
    WebView& view = *f.sender->webView();
    EXPECT_EQ(view.url(), "https://events.invalid/page?time=1700000000&param=p1");
    // Loaded: the script call and the placement (50% x 40% of what the 8-pixel margins leave, at the bottom).
    ASSERT_FALSE(view.evaluatedScripts().empty());
    EXPECT_EQ(view.evaluatedScripts().back(), "window.qlEventPage(\"go \\\"now\\\"\");");
    EXPECT_TRUE(view.isVisible());
    EXPECT_FLOAT_EQ(view.width(), 492.0f);
    const size_t loads = f.log->urls.size();
    f.sender->onTrigger(String("home")); // once per configuration
    f.frames(2);
    EXPECT_EQ(f.log->urls.size(), loads);
    f.sender->requestEvent(true, LongId(2, 5), String("spring"), String("p1"));
    f.frames(2);
    EXPECT_FALSE(f.sender->shown);
}

TEST(HttpEventSenderTest, TheGameTriggerWaitsUntilTheHomeCanShowThePage) {
    EventSenderFixture f;
    f.sender->requestEvent(true, LongId(2, 5), String("spring"), String("p1"));
    f.frames(2);
    ASSERT_EQ(f.sender->triggerName, String("home"));
    test::ModeLog log;
    test::ScopedTestModes modes(log);
    TouchDispatcher touches;
    ModeManager manager(&touches);
    // No mode manager, no home mode yet, a mode change pending: held back, nothing opens.
    EXPECT_FALSE(f.sender->checkTrigger(nullptr, String("home"), false, 0));
    EXPECT_FALSE(f.sender->checkTrigger(&manager, String("home"), false, 0));
    ASSERT_TRUE(manager.setPendingKind(ModeKind::kHome));
    EXPECT_FALSE(f.sender->checkTrigger(&manager, String("home"), false, 0));
    manager.update(0.0f, 0.05f);
    ASSERT_TRUE(manager.isModeKind(ModeKind::kHome));
    // The home is current, but without the settings table the page still waits.
    EXPECT_FALSE(f.sender->checkTrigger(&manager, String("home"), false, 1));
    EXPECT_EQ(f.sender->webView(), nullptr);
    EXPECT_FALSE(f.sender->shown);
}

// With the settings table loaded, the trigger opens the page only while the table's switch is on, and a
// trigger that asks for the home's state only in state 1.
TEST(HttpEventSenderTest, TheSettingsSwitchAndTheHomesStateGateTheTrigger) {
    const struct {
        bool setting;
        bool requireState;
        int homeState;
        bool opens;
    } cases[] = {
        {true, false, 0, true}, {false, false, 0, false}, {true, true, 0, false},
        {true, true, 2, false}, {true, true, 1, true},    {false, true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << " " << c.requireState << " " << c.homeState);
        EventSenderFixture f; // its game's end unloads the tables: they are loaded for each case
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
        if (DataTable09::getRegistered() == nullptr) {
            ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ready);
        }
        Table03Data* on = DataTable09::getRegistered()->findSetting(String(event_page::kTriggerSetting), false);
        ASSERT_NE(on, nullptr);
        EXPECT_TRUE(on->boolValue); // the sample turns it on
        on->boolValue = c.setting;
        f.sender->requestEvent(true, LongId(2, 5), String("spring"), String("p1"));
        f.frames(2);
        test::ModeLog log;
        test::ScopedTestModes modes(log);
        TouchDispatcher touches;
        ModeManager manager(&touches);
        ASSERT_TRUE(manager.setPendingKind(ModeKind::kHome));
        manager.update(0.0f, 0.05f);
        ASSERT_TRUE(manager.isModeKind(ModeKind::kHome));
        EXPECT_EQ(f.sender->checkTrigger(&manager, String("home"), c.requireState, c.homeState), c.opens);
        EXPECT_EQ(f.sender->webView() != nullptr, c.opens);
        on->boolValue = true;
    }
}

TEST(HttpEventSenderTest, ThePagesCommandsReportTheirEventsAndOnlyFromTheEventPage) {
    EventSenderFixture f;
    f.sender->requestEvent(true, LongId(2, 5), String("spring"), String("p1"));
    f.frames(2);
    f.sender->onTrigger(String("home"));
    f.frames(2);
    WebView* view = f.sender->webView();
    ASSERT_NE(view, nullptr);
    const struct {
        const char* url;
        bool loads;
        const char* event; // the reported event ("" none)
    } cases[] = {
        {"qlevent://notouch", false, ""},
        {"qlevent://show", false, "show"},
        {"qlevent://report/level_up", false, "level_up"},
        {"qlevent://report/", false, ""},
        {"qlevent://unknown", false, ""},
        {"https://events.invalid/page/more", true, ""},
    };
    for (const auto& c : cases) {
        const int before = f.sender->reportsSent;
        EXPECT_EQ(f.sender->shouldStartLoad(String(c.url)), c.loads) << c.url;
        if (*c.event == '\0') {
            EXPECT_EQ(f.sender->reportsSent, before) << c.url;
        } else {
            ASSERT_EQ(f.sender->reportsSent, before + 1) << c.url;
            EXPECT_NE(f.sender->reportBodies.back().find(std::string("\"event\":\"") + c.event + "\""), std::string::npos);
        }
        f.frames(1); // the report's answer frees the report client
    }
    EXPECT_TRUE(view->ignoresTouches());
    f.frames(2);
    ASSERT_FALSE(f.log->posts.empty());
    EXPECT_EQ(f.log->posts.back(),
              "{\"r1\":\"a\",\"r2\":\"b\",\"r3\":\"c\",\"request\":\"spring\",\"player\":\"2-5\",\"trigger\":\"home\","
              "\"event\":\"level_up\",\"param\":\"p1\"}");
    // The environment flag is set: the configuration came from the second address, reports go to the first.
    EXPECT_EQ(f.log->urls.back(), "https://events.invalid/first/report");
    // Clear, the reports go to the second address.
    f.frames(2);
    ASSERT_TRUE(f.sender->requestEvent(false, LongId(2, 5), String("spring"), String("p1")));
    f.frames(2);
    f.sender->report(String("later"));
    f.frames(2);
    EXPECT_EQ(f.log->urls.back(), "https://events.invalid/config/report");

    // A report made while the client still waits for an earlier one's answer is dropped, not repeated.
    const size_t posts = f.log->posts.size();
    const int sent = f.sender->reportsSent;
    f.sender->report(String("first"));
    f.sender->report(String("second"));
    EXPECT_EQ(f.sender->reportsSent, sent + 1);
    EXPECT_EQ(f.sender->reportsDropped, 1);
    f.frames(3);
    ASSERT_EQ(f.log->posts.size(), posts + 1);
    EXPECT_NE(f.log->posts.back().find("\"event\":\"first\""), std::string::npos);

    // The outside address goes to the game's link handler and the page goes away.
    EXPECT_FALSE(f.sender->shouldStartLoad(String(event_page::kOpenCommand)));
    EXPECT_EQ(f.links, (std::vector<std::string>{"https://shop.invalid/"}));
    EXPECT_EQ(f.sender->webView(), nullptr);
    EXPECT_FALSE(f.sender->shouldStartLoad(String(event_page::kCloseCommand))); // no view: refused
}

TEST(HttpEventSenderTest, APageOfAnotherSiteCannotCommandAndAFailedPageGoes) {
    EventSenderFixture f;
    f.log->bodies.insert(f.log->bodies.begin(), {"evil", "<html></html>"});
    f.sender->requestEvent(true, LongId(2, 5), String("spring"), String("p1"));
    f.frames(2);
    f.sender->onTrigger(String("home"));
    f.frames(2);
    ASSERT_TRUE(f.sender->webView()->followLink("https://evil.invalid/?https://events.invalid/page",
                                                WebView::LinkTarget::kMainFrame));
    f.frames(2);
    const int before = f.sender->reportsSent;
    EXPECT_FALSE(f.sender->shouldStartLoad(String("qlevent://show")));
    EXPECT_EQ(f.sender->reportsSent, before);
    // The outside page navigates to the event page and commands before that page arrives: still refused.
    ASSERT_TRUE(f.sender->webView()->followLink("https://events.invalid/page/more", WebView::LinkTarget::kMainFrame));
    EXPECT_FALSE(f.sender->webView()->followLink("qlevent://show", WebView::LinkTarget::kMainFrame));
    EXPECT_EQ(f.sender->reportsSent, before);
    f.frames(1); // the event page arrived
    EXPECT_FALSE(f.sender->webView()->followLink("qlevent://show", WebView::LinkTarget::kMainFrame));
    EXPECT_EQ(f.sender->reportsSent, before + 1);
    f.sender->pageFailed(String("https://evil.invalid/"));
    EXPECT_EQ(f.sender->webView(), nullptr);
}

// Only the event page that arrived gets the script and the placement: a navigation to it that another
// one stops leaves the page on screen as it was, whether the view showed nothing yet or an outside page.
TEST(HttpEventSenderTest, AStoppedNavigationToTheEventPageIsNotTreatedAsTheEventPage) {
    const struct {
        const char* what;
        bool outsidePageFirst;
        size_t scripts;
        bool visible;
    } cases[] = {
        {"stopped before it first arrived", false, 0, false},
        {"stopped over an outside page", true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventSenderFixture f;
        f.log->bodies.insert(f.log->bodies.begin(), {"evil", "<html></html>"});
        f.sender->requestEvent(true, LongId(2, 5), String("spring"), String("p1"));
        f.frames(2);
        f.sender->onTrigger(String("home"));
        WebView* view = f.sender->webView();
        ASSERT_NE(view, nullptr);
        if (c.outsidePageFirst) {
            f.frames(2);
            ASSERT_EQ(view->evaluatedScripts().size(), 1u);
            ASSERT_TRUE(view->followLink("https://evil.invalid/one", WebView::LinkTarget::kMainFrame));
            f.frames(2);
            ASSERT_EQ(view->committedUrl(), "https://evil.invalid/one");
            ASSERT_TRUE(view->followLink("https://events.invalid/page/more", WebView::LinkTarget::kMainFrame));
        }
        // The event page's navigation is stopped by another before it arrives.
        ASSERT_TRUE(view->followLink("https://evil.invalid/two", WebView::LinkTarget::kMainFrame));
        f.frames(3);
        ASSERT_EQ(f.sender->webView(), view);
        EXPECT_EQ(view->committedUrl(), "https://evil.invalid/two");
        EXPECT_EQ(view->evaluatedScripts().size(), c.scripts);
        EXPECT_EQ(view->isVisible(), c.visible);
    }
}

// The event page from a real server on this machine: a page that answers 500 takes the view away from
// inside the view's own completion (the view is let go only once it has returned), one that answers 200
// is placed and shown.
TEST(HttpEventSenderTest, AnEventPageFromTheServerThatFailsTakesItsViewAway) {
    test::LoopbackHttpsServer server;
    ASSERT_TRUE(server.isRunning()) << server.error();
    HttpTransportSettings settings;
    settings.caFile = server.caFile();
    settings.connectTimeoutMs = 5000;
    settings.lowSpeedTimeSeconds = 10;
    setHttpTransportSettings(settings);
    struct Restore {
        ~Restore() { setHttpTransportSettings(HttpTransportSettings()); }
    } restore;
    const struct {
        int status;
        bool viewStays;
    } cases[] = {{500, false}, {200, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const std::string path = "/event" + std::to_string(c.status);
        test::HttpResponseScript answer;
        answer.status = c.status;
        answer.body = "<html>event</html>";
        server.setResponse(path, answer);
        EventSenderFixture f;
        f.sender->setViewTransportFactory(nullptr); // the view fetches with the real client
        f.log->bodies = {{"/config", "{\"page\":\"" + server.url(path) + "\",\"trigger\":\"home\"}"}};
        ASSERT_TRUE(f.sender->requestEvent(true, LongId(2, 5), String("spring"), String("p1")));
        f.frames(2);
        f.sender->onTrigger(String("home"));
        ASSERT_NE(f.sender->webView(), nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (f.sender->webView() != nullptr && f.sender->webView()->isLoading() &&
               std::chrono::steady_clock::now() < deadline) {
            f.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        f.frames(2); // frames go on after the failure
        const std::string page = path + "?time=1700000000&param=p1";
        EXPECT_EQ(server.requestCount(page), 1);
        ASSERT_EQ(f.sender->webView() != nullptr, c.viewStays);
        if (c.viewStays) {
            EXPECT_TRUE(f.sender->webView()->isVisible());
            EXPECT_EQ(f.sender->webView()->committedUrl(), server.url(page));
        }
    }
}

} // namespace
} // namespace ql
