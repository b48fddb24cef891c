#include "port/web/WebView.h"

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

} // namespace ql
