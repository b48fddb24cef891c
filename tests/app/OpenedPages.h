#pragma once

// The game's in-app web page with a view that loads every address at once (an empty page, no network),
// and the addresses it was opened on, in order. Made after the game's start (which makes the page); gives
// the page its own listener back when it goes.

#include <memory>
#include <string>
#include <vector>

#include "app/WebPage.h"
#include "port/http/HttpTransport.h"
#include "port/web/WebView.h"

namespace ql::test {

class EmptyPageTransport final : public IHttpTransport {
public:
    bool startRequest(HttpRequest, std::shared_ptr<IHttpResponseSink> sink) override {
        static const char kBody[] = "<html></html>";
        sink->onResponseStart(200, sizeof kBody - 1);
        sink->onResponseBytes(reinterpret_cast<const uint8_t*>(kBody), sizeof kBody - 1);
        HttpTransferResult result;
        result.httpStatus = 200;
        sink->onTransferEnd(result);
        return true;
    }
    bool isBusy() const override { return false; }
    HttpTransferProgress progress() const override { return {}; }
    void cancel() override {}
};

class OpenedPages final : public WebPageListener {
public:
    OpenedPages() : page_(WebPage::global()) {
        if (page_ != nullptr) {
            before_ = page_->listener();
            page_->setListener(this);
            page_->setWebView(std::make_unique<WebView>(true, false, std::make_unique<EmptyPageTransport>()));
        }
    }
    ~OpenedPages() override {
        if (page_ != nullptr && WebPage::global() == page_ && page_->listener() == this) {
            page_->setListener(before_);
        }
    }
    OpenedPages(const OpenedPages&) = delete;
    OpenedPages& operator=(const OpenedPages&) = delete;
    void onOpen(const String& url) override { urls.push_back(url.c_str()); }

    std::vector<std::string> urls;

private:
    WebPage* page_;
    WebPageListener* before_ = nullptr;
};

} // namespace ql::test
