// The web view stand-in: https pages only, kept as text and never run; scripts kept, not run.
#include "port/web/WebView.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "port/http/HttpTransport.h"
#include "port/http/RecordingHttpTransport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <future>
#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"

namespace ql {
namespace {

// A transport that answers every request at once with a fixed status and body.
class AnsweringTransport final : public IHttpTransport {
public:
    AnsweringTransport(int status, std::string body, std::shared_ptr<std::string> seenUrl)
        : status_(status), body_(std::move(body)), seenUrl_(std::move(seenUrl)) {}
    bool startRequest(HttpRequest request, std::shared_ptr<IHttpResponseSink> sink) override {
        *seenUrl_ = request.url;
        HttpTransferResult result;
        result.httpStatus = status_;
        if (sink->onResponseStart(status_, static_cast<int64_t>(body_.size())) &&
            sink->onResponseBytes(reinterpret_cast<const uint8_t*>(body_.data()), body_.size())) {
            result.failed = false;
        } else {
            result.failed = true;
        }
        sink->onTransferEnd(result);
        return true;
    }
    bool isBusy() const override { return false; }
    HttpTransferProgress progress() const override { return {}; }
    void cancel() override {}

private:
    int status_;
    std::string body_;
    std::shared_ptr<std::string> seenUrl_;
};

TEST(WebViewTest, OnlyHttpsAddressesLoad) {
    const struct {
        const char* url;
        bool loadable;
    } cases[] = {
        {"https://example.invalid/page", true},
        {"http://example.invalid/page", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<script>", false},
        {"https://", false},
        {"https:///path", false},
        {"https://host/a b", false},
        {"https://host/\n", false},
        {"HTTPS://host/", false}, // the scheme as the platform writes it only
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebView::isLoadableUrl(c.url), c.loadable) << c.url;
    }
    auto seen = std::make_shared<std::string>();
    WebView view(std::make_unique<AnsweringTransport>(200, "x", seen));
    EXPECT_FALSE(view.loadUrl("file:///etc/passwd"));
    EXPECT_TRUE(seen->empty()); // nothing was asked for
}

TEST(WebViewTest, APageIsKeptAsTextAndScriptsAreKeptNotRun) {
    auto seen = std::make_shared<std::string>();
    const std::string page = "<html><script>fetch('https://elsewhere')</script></html>";
    WebView view(std::make_unique<AnsweringTransport>(200, page, seen));
    ASSERT_TRUE(view.loadUrl("https://pages.invalid/news"));
    for (int i = 0; i < 200 && view.isLoading(); ++i) {
        view.pump();
    }
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(*seen, "https://pages.invalid/news");
    EXPECT_EQ(view.pageText(), page);
    EXPECT_EQ(view.loadsCompleted(), 1);

    EXPECT_FALSE(view.evaluateJavascript(""));
    EXPECT_FALSE(view.evaluateJavascript(std::string(WebView::kMaxScriptBytes + 1, 'x')));
    for (size_t i = 0; i < WebView::kMaxScripts + 3; ++i) {
        EXPECT_TRUE(view.evaluateJavascript("f(" + std::to_string(i) + ")"));
    }
    ASSERT_EQ(view.evaluatedScripts().size(), WebView::kMaxScripts);
    EXPECT_EQ(view.evaluatedScripts().front(), "f(3)"); // the oldest go first
}

TEST(WebViewTest, AFailedLoadLeavesNoPage) {
    auto seen = std::make_shared<std::string>();
    WebView view(std::make_unique<AnsweringTransport>(404, "not found", seen));
    ASSERT_TRUE(view.loadUrl("https://pages.invalid/missing"));
    for (int i = 0; i < 200 && view.isLoading(); ++i) {
        view.pump();
    }
    EXPECT_TRUE(view.pageText().empty());
    EXPECT_EQ(view.loadsFailed(), 1);
    EXPECT_TRUE(view.loadUrl("https://pages.invalid/again")); // the view takes the next load
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(WebViewHost, PlacesTheViewByMarginPercentagesAndAlignment) {
    struct Case {
        const char* alignment;
        int32_t margin, widthPercent, heightPercent;
        WebViewInsets insets; // top, right, bottom, left
        std::array<int64_t, 4> frame; // x, y, width, height
    };
    // A 2000 x 1000 screen.
    const Case cases[] = {
        {"top", 10, 50, 50, {0, 0, 0, 0}, {505, 10, 990, 490}},
        {"bottom", 10, 50, 50, {0, 0, 20, 0}, {505, 490, 990, 480}},
        {"left", 0, 25, 50, {0, 30, 0, 40}, {40, 250, 482, 500}},
        {"right", 0, 25, 50, {0, 30, 0, 40}, {1488, 250, 482, 500}},
        {"centre", 5, 100, 100, {0, 0, 0, 0}, {0, 0, 1990, 990}}, // any other word: the origin
        {"Top", 0, 10, 10, {0, 0, 0, 0}, {0, 0, 200, 100}},       // words compare exactly
        // Margins wider than the screen leave no room: an empty view (not a negative size).
        {"top", 1500, 50, 50, {0, 0, 0, 0}, {1000, 1500, 0, 0}},
    };
    for (const Case& c : cases) {
        WebView view;
        WebViewHost host;
        host.view = &view;
        host.alignment = c.alignment;
        host.margin = c.margin;
        host.widthPercent = c.widthPercent;
        host.heightPercent = c.heightPercent;
        const WebViewHost::Frame f = host.placeWebView(2000, 1000, c.insets);
        EXPECT_EQ((std::array<int64_t, 4>{f.x, f.y, f.width, f.height}), c.frame) << c.alignment << " " << c.margin;
        EXPECT_TRUE(view.isVisible());
        EXPECT_FLOAT_EQ(view.alpha(), 1.0f);
        EXPECT_FLOAT_EQ(view.x(), static_cast<float>(c.frame[0]));
        EXPECT_FLOAT_EQ(view.width(), static_cast<float>(c.frame[2]));
    }
    // Outside values stay bounded: no overflow, a frame within the capped screen.
    WebViewHost host;
    host.alignment = "right";
    host.margin = INT32_MIN;
    host.widthPercent = INT32_MAX;
    const WebViewHost::Frame f = host.placeWebView(INT64_MAX, INT64_MIN, {INT64_MAX, INT64_MIN, 0, INT64_MAX});
    EXPECT_LT(std::llabs(f.x), int64_t{1} << 62);
    EXPECT_GE(f.width, 0);
    EXPECT_LT(f.width, int64_t{1} << 62);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Records the listener calls of a view, in order; refuses the addresses it is told to.
class WebViewCallLog final : public IWebViewListener {
public:
    bool shouldStartLoad(const String& url) override {
        calls.push_back(std::string("start ") + url.c_str());
        return refused.empty() || std::string(url.c_str()).rfind(refused, 0) != 0;
    }
    void swipedRight() override { calls.push_back("swipe"); }
    void pageFinished(const String& url) override { calls.push_back(std::string("finished ") + url.c_str()); }
    void pageFailed(const String& url) override { calls.push_back(std::string("failed ") + url.c_str()); }
    void closedOnResign() override { calls.push_back("closed"); }
    std::vector<std::string> calls;
    std::string refused;
};

// Answers every request at once as the address's last word says: "ok", a status number, "offline" (no
// response at all) or "broken" (a 200 whose body breaks off).
class WebViewOutcomeTransport final : public IHttpTransport {
public:
    explicit WebViewOutcomeTransport(std::shared_ptr<std::vector<std::string>> asked) : asked_(std::move(asked)) {}
    bool startRequest(HttpRequest request, std::shared_ptr<IHttpResponseSink> sink) override {
        asked_->push_back(request.url);
        const std::string word = request.url.substr(request.url.rfind('/') + 1);
        HttpTransferResult result;
        if (word == "offline") {
            result.failed = true;
        } else {
            const int status = word == "ok" || word == "broken" ? 200 : std::atoi(word.c_str());
            result.httpStatus = status;
            const std::string body = "page " + word;
            sink->onResponseStart(status, static_cast<int64_t>(body.size()) + (word == "broken" ? 100 : 0));
            sink->onResponseBytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
            result.failed = word == "broken";
        }
        sink->onTransferEnd(result);
        return true;
    }
    bool isBusy() const override { return false; }
    HttpTransferProgress progress() const override { return {}; }
    void cancel() override {}

private:
    std::shared_ptr<std::vector<std::string>> asked_;
};

void pumpWebView(WebView& view) {
    for (int i = 0; i < 50 && view.isLoading(); ++i) {
        view.pump();
    }
}

TEST(WebViewListenerTest, EachNavigationEndsAsItsAnswerSays) {
    const struct {
        const char* url;
        std::vector<std::string> calls;
        bool page;
    } cases[] = {
        {"https://p.invalid/ok", {"start https://p.invalid/ok", "finished https://p.invalid/ok"}, true},
        {"https://p.invalid/404", {"start https://p.invalid/404", "failed https://p.invalid/404"}, false},
        {"https://p.invalid/599", {"start https://p.invalid/599", "failed https://p.invalid/599"}, false},
        {"https://p.invalid/304", {"start https://p.invalid/304", "failed https://p.invalid/304"}, false},
        {"https://p.invalid/broken", {"start https://p.invalid/broken", "failed https://p.invalid/broken"}, false},
        {"https://p.invalid/offline", {"start https://p.invalid/offline"}, false}, // nothing is told
    };
    for (const auto& c : cases) {
        auto asked = std::make_shared<std::vector<std::string>>();
        WebView view(std::make_unique<WebViewOutcomeTransport>(asked));
        WebViewCallLog log;
        view.setListener(&log);
        ASSERT_TRUE(view.loadUrl(c.url)) << c.url;
        pumpWebView(view);
        EXPECT_EQ(log.calls, c.calls) << c.url;
        EXPECT_EQ(view.pageText().empty(), !c.page) << c.url;
    }
    // A refused navigation is the page's command: nothing is fetched and nothing more is told.
    auto asked = std::make_shared<std::vector<std::string>>();
    WebView view(std::make_unique<WebViewOutcomeTransport>(asked));
    WebViewCallLog log;
    log.refused = "https://p.invalid/command";
    view.setListener(&log);
    EXPECT_FALSE(view.loadUrl("https://p.invalid/command/ok"));
    view.pump();
    EXPECT_EQ(log.calls, std::vector<std::string>{"start https://p.invalid/command/ok"});
    EXPECT_TRUE(asked->empty());
}

// The blank address is the empty page: offered to the listener, then shown (no text, nothing asked of a
// server) and finished as any page is; only that exact address is one.
TEST(WebViewListenerTest, TheBlankAddressIsAnEmptyPageLoadedWithoutARequest) {
    auto asked = std::make_shared<std::vector<std::string>>();
    WebView view(std::make_unique<WebViewOutcomeTransport>(asked));
    WebViewCallLog log;
    view.setListener(&log);
    ASSERT_TRUE(view.loadUrl("https://p.invalid/ok"));
    pumpWebView(view);
    ASSERT_FALSE(view.pageText().empty());
    log.calls.clear();
    bool started = false;
    EXPECT_EQ(test::errorsDuring([&] { started = view.loadUrl(WebView::kBlankAddress); }), 0);
    EXPECT_TRUE(started);
    pumpWebView(view);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"start about:blank", "finished about:blank"}));
    EXPECT_EQ(view.committedUrl(), "about:blank");
    EXPECT_TRUE(view.pageText().empty());
    EXPECT_EQ(view.loadsCompleted(), 2);
    EXPECT_EQ(*asked, std::vector<std::string>{"https://p.invalid/ok"});
    for (const char* other : {"about:blank?x", "ABOUT:BLANK", "about:srcdoc", "about:blank "}) {
        EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(view.loadUrl(other)) << other; }), 1) << other;
    }
    EXPECT_EQ(view.committedUrl(), "about:blank");
}

TEST(WebViewListenerTest, AStoppedLoadFinishesAndANewLoadReplacesTheRunningOne) {
    auto recorded = std::make_shared<RecordingHttpLog>();
    WebView view(std::make_unique<RecordingHttpTransport>(recorded));
    WebViewCallLog log;
    view.setListener(&log);
    ASSERT_TRUE(view.loadUrl("https://p.invalid/a"));
    view.stopLoading();
    pumpWebView(view);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"start https://p.invalid/a", "finished https://p.invalid/a"}));
    log.calls.clear();
    ASSERT_TRUE(view.loadUrl("https://p.invalid/b"));
    ASSERT_TRUE(view.loadUrl("https://p.invalid/c")); // stops b, then fetches c
    view.pump();
    ASSERT_EQ(recorded->transports().size(), 1u);
    recorded->transports()[0]->respond(200, "page c");
    view.pump();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"start https://p.invalid/b", "start https://p.invalid/c",
                                                   "finished https://p.invalid/b", "finished https://p.invalid/c"}));
    EXPECT_EQ(view.pageText(), "page c");
    EXPECT_EQ(recorded->startedUrls(), (std::vector<std::string>{"https://p.invalid/a", "https://p.invalid/b",
                                                                  "https://p.invalid/c"}));
}

// A navigation ends with the listener it was offered to: one started or queued before the listener
// changed (even when stopped by the new listener's own page) tells neither listener how it ended.
TEST(WebViewListenerTest, ANavigationIsReportedOnlyToTheListenerItWasOfferedTo) {
    auto recorded = std::make_shared<RecordingHttpLog>();
    WebView view(std::make_unique<RecordingHttpTransport>(recorded));
    WebViewCallLog first;
    WebViewCallLog second;
    view.setListener(&first);
    ASSERT_TRUE(view.loadUrl("https://p.invalid/a"));
    ASSERT_TRUE(view.loadUrl("https://p.invalid/b")); // stops a; b is queued, offered to the first
    view.setListener(nullptr);
    view.setListener(&second);
    pumpWebView(view); // a ends stopped; b starts
    ASSERT_EQ(recorded->transports().size(), 1u);
    recorded->transports()[0]->respond(200, "page b");
    view.pump();
    EXPECT_EQ(view.committedUrl(), "https://p.invalid/b");
    ASSERT_TRUE(view.loadUrl("https://p.invalid/c"));
    recorded->transports()[0]->respond(200, "page c");
    view.pump();
    EXPECT_EQ(first.calls, (std::vector<std::string>{"start https://p.invalid/a", "start https://p.invalid/b"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"start https://p.invalid/c", "finished https://p.invalid/c"}));

    // The empty page started with no listener, stopped by the next listener's page: only that page is told.
    view.setListener(nullptr);
    ASSERT_TRUE(view.loadUrl(WebView::kBlankAddress));
    WebViewCallLog third;
    view.setListener(&third);
    ASSERT_TRUE(view.loadUrl("https://p.invalid/d"));
    view.pump();
    recorded->transports()[0]->respond(200, "page d");
    view.pump();
    EXPECT_EQ(third.calls, (std::vector<std::string>{"start https://p.invalid/d", "finished https://p.invalid/d"}));
    EXPECT_EQ(view.committedUrl(), "https://p.invalid/d");
    // Setting the same listener again keeps its navigations.
    ASSERT_TRUE(view.loadUrl("https://p.invalid/e"));
    view.setListener(&third);
    recorded->transports()[0]->respond(200, "page e");
    view.pump();
    EXPECT_EQ(third.calls.back(), "finished https://p.invalid/e");
}

TEST(WebViewListenerTest, LinksLoadInTheViewAndHistoryGoesBack) {
    auto asked = std::make_shared<std::vector<std::string>>();
    WebView view(std::make_unique<WebViewOutcomeTransport>(asked));
    WebViewCallLog log;
    view.setListener(&log);
    EXPECT_FALSE(view.canGoBack());
    EXPECT_FALSE(view.goBack());
    ASSERT_TRUE(view.loadUrl("https://p.invalid/1/ok"));
    pumpWebView(view);
    ASSERT_TRUE(view.followLink("https://p.invalid/2/ok", WebView::LinkTarget::kNewWindow)); // same view
    pumpWebView(view);
    // A frame inside the page neither loads nor reaches the listener.
    EXPECT_FALSE(view.followLink("https://p.invalid/command/ok", WebView::LinkTarget::kSubFrame));
    ASSERT_TRUE(view.followLink("https://p.invalid/3/ok", WebView::LinkTarget::kMainFrame));
    pumpWebView(view);
    EXPECT_TRUE(view.canGoBack());
    ASSERT_TRUE(view.goBack());
    pumpWebView(view);
    EXPECT_EQ(view.url(), "https://p.invalid/2/ok");
    ASSERT_TRUE(view.goBack());
    pumpWebView(view);
    EXPECT_EQ(view.url(), "https://p.invalid/1/ok");
    EXPECT_FALSE(view.canGoBack());
    // A new page after going back drops the pages ahead.
    ASSERT_TRUE(view.loadUrl("https://p.invalid/4/ok"));
    pumpWebView(view);
    ASSERT_TRUE(view.goBack());
    pumpWebView(view);
    EXPECT_EQ(view.url(), "https://p.invalid/1/ok");
    EXPECT_EQ(asked->size(), 7u); // every page, the ones gone back to too
    for (const std::string& call : log.calls) {
        EXPECT_EQ(call.find("command"), std::string::npos) << call;
        EXPECT_EQ(call.find("failed"), std::string::npos) << call;
    }
}

// The page shown is the one of the last navigation that brought a page: a navigation under way, stopped or
// that reached no server leaves it; a failed answer leaves none.
TEST(WebViewListenerTest, TheCommittedPageChangesOnlyWhenANavigationBringsAPage) {
    auto asked = std::make_shared<std::vector<std::string>>();
    WebView view(std::make_unique<WebViewOutcomeTransport>(asked));
    EXPECT_EQ(view.committedUrl(), "");
    const struct {
        const char* url;
        bool stop;
        const char* whileLoading; // the committed page before the answer is taken
        const char* after;
    } steps[] = {
        {"https://a.invalid/ok", false, "", "https://a.invalid/ok"},
        {"https://b.invalid/ok", false, "https://a.invalid/ok", "https://b.invalid/ok"},
        {"https://c.invalid/offline", false, "https://b.invalid/ok", "https://b.invalid/ok"},
        {"https://d.invalid/ok", true, "https://b.invalid/ok", "https://b.invalid/ok"},
        {"https://e.invalid/500", false, "https://b.invalid/ok", ""},
        {"https://f.invalid/ok", false, "", "https://f.invalid/ok"},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(view.loadUrl(s.url)) << s.url;
        EXPECT_EQ(view.url(), s.url);
        EXPECT_EQ(view.committedUrl(), s.whileLoading) << s.url;
        if (s.stop) {
            view.stopLoading();
        }
        pumpWebView(view);
        EXPECT_EQ(view.committedUrl(), s.after) << s.url;
    }
}

TEST(WebViewPlacementTest, FramesArePointsOfTheScreenScale) {
    const struct {
        float scale;
        std::array<float, 4> pixels, points;
    } cases[] = {
        {3.0f, {0, 0, 1125, 2436}, {0, 0, 375, 812}},
        {2.0f, {1, 1, 1, 1}, {0, 0, 1, 1}},
        {2.0f, {-3, 5, 7, 0}, {-2, 2, 4, 0}},
        {-1.0f, {10, 20, 30, 40}, {10, 20, 30, 40}}, // a bad scale counts as 1
    };
    for (const auto& c : cases) {
        WebView::setScreenScale(c.scale);
        WebView view;
        EXPECT_FALSE(view.isVisible());
        EXPECT_FLOAT_EQ(view.alpha(), 0.0f); // made hidden
        view.show(c.pixels[0], c.pixels[1], c.pixels[2], c.pixels[3], 0.5f);
        EXPECT_EQ((std::array<float, 4>{view.x(), view.y(), view.width(), view.height()}), c.points) << c.scale;
        EXPECT_FLOAT_EQ(view.alpha(), 0.5f);
        view.show(0, 0, 10, 10, 0.75f); // again: a new frame and opacity, not added twice
        EXPECT_FLOAT_EQ(view.alpha(), 0.75f);
        EXPECT_EQ(view.timesAddedToViewTree(), 1);
        view.hide();
        EXPECT_FALSE(view.isVisible());
        EXPECT_TRUE(view.isInViewTree()); // hidden views stay in the tree
        view.show(0, 0, 10, 10, 1.0f);
        EXPECT_EQ(view.timesAddedToViewTree(), 1);
    }
    WebView::setScreenScale(1.0f);
}

TEST(WebViewPlacementTest, MovesHideWhenDoneUnlessInterrupted) {
    WebView view;
    view.show(0, 0, 100, 50, 1.0f);
    view.animateFrame(true, 0, 0, 200, 100, 100, 50, 1.0f);
    view.advanceTime(0.5);
    EXPECT_FLOAT_EQ(view.x(), 100.0f);
    EXPECT_FLOAT_EQ(view.y(), 50.0f);
    EXPECT_TRUE(view.isVisible());
    view.advanceTime(0.6);
    EXPECT_FLOAT_EQ(view.x(), 200.0f);
    EXPECT_FALSE(view.isVisible());
    // Interrupted by a show: the move stops where it was and the view stays.
    view.animateFrame(true, 0, 0, 200, 0, 100, 50, 1.0f);
    view.advanceTime(0.25);
    view.show(10, 10, 100, 50, 1.0f);
    view.advanceTime(2.0);
    EXPECT_TRUE(view.isVisible());
    EXPECT_FLOAT_EQ(view.x(), 10.0f);
    // A presented view does not move: hideWhenDone hides it at once.
    WebView presented(true, true);
    presented.show(0, 0, 100, 100, 0.2f);
    EXPECT_TRUE(presented.isPresented());
    EXPECT_FLOAT_EQ(presented.alpha(), 1.0f);
    presented.animateFrame(true, 0, 0, 50, 50, 100, 100, 1.0f);
    EXPECT_FALSE(presented.isVisible());
    EXPECT_FALSE(presented.isPresented());
    // forcePortrait without fullscreen is not a presented view.
    WebView inline_(false, true);
    inline_.show(0, 0, 10, 10, 1.0f);
    EXPECT_FALSE(inline_.isPresented());
}

TEST(WebViewPlacementTest, ResigningClosesPresentedViewsOnly) {
    WebViewCallLog presentedLog, inlineLog, hiddenLog;
    WebView presented(true, true), inlineView(true, false), hiddenPresented(true, true);
    presented.setListener(&presentedLog);
    inlineView.setListener(&inlineLog);
    hiddenPresented.setListener(&hiddenLog);
    presented.show(0, 0, 10, 10, 1.0f);
    inlineView.show(0, 0, 10, 10, 1.0f);
    hiddenPresented.show(0, 0, 10, 10, 1.0f);
    hiddenPresented.hide();
    WebView::applicationWillResignActive();
    EXPECT_EQ(presentedLog.calls, std::vector<std::string>{"closed"});
    EXPECT_FALSE(presented.isPresented());
    EXPECT_TRUE(inlineLog.calls.empty());
    EXPECT_TRUE(hiddenLog.calls.empty());
    WebView::applicationWillResignActive(); // once closed, not again
    EXPECT_EQ(presentedLog.calls.size(), 1u);
}

TEST(WebViewPlacementTest, TouchesAndSwipes) {
    WebView view;
    WebViewCallLog log;
    view.setListener(&log);
    view.show(10, 10, 100, 100, 1.0f);
    EXPECT_TRUE(view.takesTouchAt(50, 50));
    EXPECT_FALSE(view.takesTouchAt(5, 50));
    view.setIgnoreTouches(true);
    EXPECT_FALSE(view.takesTouchAt(50, 50)); // passes to what lies below
    view.setIgnoreTouches(false);
    EXPECT_FALSE(view.swipe(200, 0)); // no recogniser yet
    view.addSwipeRightRecognizer();
    const struct {
        float dx, dy;
        bool right;
    } swipes[] = {{200, 0, true}, {60, 30, true}, {60, 31, false}, {-200, 0, false}, {40, 0, false}, {NAN, 0, false}};
    for (const auto& s : swipes) {
        EXPECT_EQ(view.swipe(s.dx, s.dy), s.right) << s.dx << "," << s.dy;
    }
    EXPECT_EQ(log.calls, (std::vector<std::string>{"swipe", "swipe"}));
}

TEST(WebViewProgressTest, TheBarFollowsALoadOnlyWhenAskedFor) {
    for (const bool shown : {false, true}) {
        auto recorded = std::make_shared<RecordingHttpLog>();
        WebView view(std::make_unique<RecordingHttpTransport>(recorded));
        view.setShowProgressBar(shown);
        ASSERT_TRUE(view.loadUrl("https://p.invalid/page"));
        EXPECT_EQ(view.progressBarVisible(), shown);
        EXPECT_FLOAT_EQ(view.progressBarValue(), 0.0f);
        RecordingHttpTransport* transport = recorded->transports()[0];
        transport->setProgress(25, 100);
        view.pump();
        EXPECT_FLOAT_EQ(view.progressBarValue(), shown ? 0.25f : 0.0f);
        transport->respond(200, "done");
        view.pump();
        EXPECT_EQ(view.progressBarVisible(), shown);
        view.advanceTime(0.5); // the fade waits half a second
        EXPECT_FLOAT_EQ(view.progressBarAlpha(), 1.0f);
        view.advanceTime(0.25);
        EXPECT_LT(view.progressBarAlpha(), shown ? 1.0f : 2.0f);
        view.advanceTime(0.3);
        EXPECT_FALSE(view.progressBarVisible());
        EXPECT_FLOAT_EQ(view.progressBarValue(), 0.0f);
    }
    // A failed answer hides the bar at once; a load that reached no server leaves it as it was.
    auto recorded = std::make_shared<RecordingHttpLog>();
    WebView view(std::make_unique<RecordingHttpTransport>(recorded));
    view.setShowProgressBar(true);
    ASSERT_TRUE(view.loadUrl("https://p.invalid/missing"));
    recorded->transports()[0]->respond(404, "no");
    view.pump();
    EXPECT_FALSE(view.progressBarVisible());
    ASSERT_TRUE(view.loadUrl("https://p.invalid/offline"));
    recorded->transports()[0]->fail("no route");
    view.pump();
    EXPECT_TRUE(view.progressBarVisible());
}

TEST(WebViewLocalPageTest, LocalPagesLoadOnlyFromTheWebFolder) {
    test::TempDir root;
    ASSERT_EQ(::mkdir(root.file("web").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(root.file("web/help").c_str(), 0700), 0);
    ASSERT_TRUE(test::writeFile(root.file("web/help/index.html"), "<p>help</p>"));
    ASSERT_TRUE(test::writeFile(root.file("secret.txt"), "secret"));
    ASSERT_EQ(::symlink(root.file("secret.txt").c_str(), root.file("web/link.html").c_str()), 0);
    ASSERT_EQ(::mkdir(root.file("web2").c_str(), 0700), 0);
    ASSERT_TRUE(test::writeFile(root.file("web2/x.html"), "beside"));
    WebView::setWebFolder(root.file("web"));
    const struct {
        std::string url;
        std::string page; // empty: refused
    } cases[] = {
        {root.file("web/help/index.html"), "<p>help</p>"},
        {"file://" + root.file("web/help/index.html") + "?tab=1#top", "<p>help</p>"},
        {root.file("web/help/../help/index.html"), "<p>help</p>"},
        {root.file("web/../secret.txt"), ""},
        {root.file("web/link.html"), ""}, // a link out of the folder
        {root.file("web2/x.html"), ""},   // a folder whose name only begins like it
        {root.file("web/help"), ""},      // no regular file
        {root.file("web"), ""},
        {"file:///etc/passwd", ""},
        {"file://host" + root.file("web/help/index.html"), ""},
        {"~/../../etc/passwd", ""},
    };
    for (const auto& c : cases) {
        WebView view;
        WebViewCallLog log;
        view.setListener(&log);
        EXPECT_EQ(view.loadUrl(c.url), !c.page.empty()) << c.url;
        pumpWebView(view);
        EXPECT_EQ(view.pageText(), c.page) << c.url;
        if (!c.page.empty()) {
            EXPECT_EQ(log.calls.back(), "finished " + c.url) << c.url;
        }
    }
    WebView::setWebFolder("");
    WebView view;
    EXPECT_FALSE(view.loadUrl(root.file("web/help/index.html"))); // without a web folder nothing local loads
}

TEST(WebViewScriptValueTest, TheStartUpValueIsEmptyWithoutAScriptEngine) {
    const std::shared_future<String> value = fetchScriptValue();
    ASSERT_EQ(value.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(value.get().isEmpty());
}

} // namespace
} // namespace ql
