#include "port/web/WebView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "port/http/HttpClient.h"

namespace ql {

// Completions posted from the transport's thread, run by pump() on the owner's.
struct WebView::Pending {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
};

WebView::WebView(std::unique_ptr<IHttpTransport> transport) : pending_(std::make_shared<Pending>()) {
    std::weak_ptr<Pending> weak = pending_;
    client_ = std::make_unique<HttpClient>(
        [weak](std::function<void()> task) {
            if (auto pending = weak.lock()) {
                std::lock_guard<std::mutex> lock(pending->mutex);
                pending->tasks.push_back(std::move(task));
            }
        },
        std::move(transport));
}

WebView::~WebView() {
    client_.reset(); // waits for a running fetch; its posted completion is dropped with pending_
}

bool WebView::isLoadableUrl(const std::string& url) {
    static const std::string kScheme = "https://";
    if (url.size() <= kScheme.size() || url.size() > 2048 || url.compare(0, kScheme.size(), kScheme) != 0) {
        return false;
    }
    for (const char c : url) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') {
            return false;
        }
    }
    const char first = url[kScheme.size()];
    return first != '/' && first != '@' && first != ':';
}

bool WebView::loadUrl(const std::string& url) {
    if (!isLoadableUrl(url)) {
        reportError("WebView: only https addresses are loaded", false);
        return false;
    }
    if (loading_) {
        return false;
    }
    loading_ = true;
    url_ = url;
    page_.clear();
    const bool started = client_->get(url, kMaxPageBytes, kTimeoutMs, [this](const HttpClient::Response& response) {
        loading_ = false;
        if (response.status == HttpClient::kDone) {
            page_.assign(response.body.begin(), response.body.end());
            ++loadsCompleted_;
        } else {
            ++loadsFailed_;
        }
        client_->setIdle();
    });
    if (!started) {
        loading_ = false;
        ++loadsFailed_;
    }
    return started;
}

bool WebView::pump() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(pending_->mutex);
        tasks.swap(pending_->tasks);
    }
    for (std::function<void()>& task : tasks) {
        task();
    }
    return !tasks.empty();
}

bool WebView::evaluateJavascript(const std::string& script) {
    if (script.empty() || script.size() > kMaxScriptBytes) {
        return false;
    }
    if (scripts_.size() >= kMaxScripts) {
        scripts_.pop_front();
    }
    scripts_.push_back(script);
    return true;
}

void WebView::setFrame(float x, float y, float width, float height) {
    x_ = x;
    y_ = y;
    width_ = width > 0.0f ? width : 0.0f;
    height_ = height > 0.0f ? height : 0.0f;
}

void WebView::show(float x, float y, float width, float height, float alpha) {
    setFrame(x, y, width, height);
    alpha_ = std::isnan(alpha) ? 1.0f : std::clamp(alpha, 0.0f, 1.0f);
    visible_ = true;
}

namespace {
// Sizes and positions are kept within what a screen can be, so no sum below can overflow.
constexpr int64_t kMaxPixels = int64_t{1} << 24;
int64_t bounded(int64_t v) { return std::clamp(v, -kMaxPixels, kMaxPixels); }
} // namespace

WebViewHost::Frame WebViewHost::frameFor(int64_t screenWidth, int64_t screenHeight, const WebViewInsets& insets) const {
    const int64_t w = bounded(screenWidth), h = bounded(screenHeight), m = bounded(margin);
    const int64_t leftEdge = m + bounded(insets.left), topEdge = m + bounded(insets.top);
    const int64_t rightEdge = m + bounded(insets.right), bottomEdge = m + bounded(insets.bottom);
    Frame f;
    f.width = static_cast<int64_t>(bounded(widthPercent) / 100.0 * static_cast<double>(w - leftEdge - rightEdge));
    f.height = static_cast<int64_t>(bounded(heightPercent) / 100.0 * static_cast<double>(h - topEdge - bottomEdge));
    // Margins and insets wider than the screen leave no room: an empty view, never a negative size.
    f.width = std::max<int64_t>(f.width, 0);
    f.height = std::max<int64_t>(f.height, 0);
    if (alignment == "top") {
        f.x = (w - f.width) / 2;
        f.y = topEdge;
    } else if (alignment == "bottom") {
        f.x = (w - f.width) / 2;
        f.y = h - bottomEdge - f.height;
    } else if (alignment == "left") {
        f.x = leftEdge;
        f.y = h / 2 - f.height / 2;
    } else if (alignment == "right") {
        f.x = w - rightEdge - f.width;
        f.y = h / 2 - f.height / 2;
    }
    return f;
}

WebViewHost::Frame WebViewHost::placeWebView(int64_t screenWidth, int64_t screenHeight, const WebViewInsets& insets) {
    const Frame f = frameFor(screenWidth, screenHeight, insets);
    if (view != nullptr) {
        view->show(static_cast<float>(f.x), static_cast<float>(f.y), static_cast<float>(f.width),
                   static_cast<float>(f.height), 1.0f);
    }
    return f;
}

} // namespace ql
