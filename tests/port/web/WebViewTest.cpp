// The web view stand-in: https pages only, kept as text and never run; scripts kept, not run.
#include "port/web/WebView.h"

#include <gtest/gtest.h>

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
