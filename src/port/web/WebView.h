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
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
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
};

} // namespace ql
