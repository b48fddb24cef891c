#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "port/http/HttpTransport.h"

// A web view stand-in for platforms without a browser engine. It fetches a page only from an https
// address, through the project's HTTP client (libcurl with certificate checks), keeping at most
// kMaxPageBytes of it as text; nothing it fetches is ever run or interpreted. Scripts handed to
// evaluateJavascript are not run either (there is no script engine): the last kMaxScripts are kept, which
// is what a page would have received. Other schemes (http, file, data, javascript, …) are refused.
// Owner's thread only: the fetch completes through pump().

namespace ql {

class HttpClient;

class WebView {
public:
    static constexpr size_t kMaxPageBytes = 1 << 20;
    static constexpr size_t kMaxScripts = 16;
    static constexpr size_t kMaxScriptBytes = 64 * 1024;
    static constexpr long kTimeoutMs = 10000;

    // transport: null for the libcurl transport.
    explicit WebView(std::unique_ptr<IHttpTransport> transport = nullptr);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Starts loading an https address (a load under way is replaced when it ends); false (reported) for any
    // other address or while a load is under way.
    bool loadUrl(const std::string& url);
    // Completes a finished load on this thread; true when one completed.
    bool pump();
    bool isLoading() const { return loading_; }
    const std::string& url() const { return url_; }
    // The page's text (empty before a load completes or after it failed).
    const std::string& pageText() const { return page_; }
    int loadsCompleted() const { return loadsCompleted_; }
    int loadsFailed() const { return loadsFailed_; }

    // Keeps the script for the page (never run here); false when it is empty or over kMaxScriptBytes.
    bool evaluateJavascript(const std::string& script);
    const std::deque<std::string>& evaluatedScripts() const { return scripts_; }

    void setFrame(float x, float y, float width, float height);
    // Places the view (pixels) and shows it with an opacity (0 to 1; anything else is clamped, NaN as 1).
    void show(float x, float y, float width, float height, float alpha);
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    float x() const { return x_; }
    float y() const { return y_; }
    float alpha() const { return alpha_; }
    float width() const { return width_; }
    float height() const { return height_; }

    // Whether the address is one the view loads: https, a host, no spaces or control characters.
    static bool isLoadableUrl(const std::string& url);

private:
    struct Pending;
    std::unique_ptr<HttpClient> client_;
    std::shared_ptr<Pending> pending_;
    std::string url_;
    std::string page_;
    std::deque<std::string> scripts_;
    bool loading_ = false;
    bool visible_ = false;
    int loadsCompleted_ = 0;
    int loadsFailed_ = 0;
    float x_ = 0.0f, y_ = 0.0f, width_ = 0.0f, height_ = 0.0f;
    float alpha_ = 1.0f;
};

// Where a web view sits on the screen: a margin (pixels) inside the safe area, a width and a height as
// percentages of what the margins leave, and an alignment word: "top" and "bottom" centre the view
// horizontally against that edge, "left" and "right" centre it vertically against that edge; any other
// word puts it at the origin. The screen size and the insets are the caller's (pixels).
struct WebViewInsets {
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
    int64_t left = 0;
};

class WebViewHost {
public:
    WebView* view = nullptr; // not owned
    std::string alignment;
    int32_t margin = 0;
    int32_t widthPercent = 100;
    int32_t heightPercent = 100;

    struct Frame {
        int64_t x = 0, y = 0, width = 0, height = 0;
    };
    // The frame the view gets on a screen of that size with those insets.
    Frame frameFor(int64_t screenWidth, int64_t screenHeight, const WebViewInsets& insets) const;
    // Computes the frame and shows the view there (opacity 1); the frame, also without a view.
    Frame placeWebView(int64_t screenWidth, int64_t screenHeight, const WebViewInsets& insets);
};

} // namespace ql
