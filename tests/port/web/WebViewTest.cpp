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
