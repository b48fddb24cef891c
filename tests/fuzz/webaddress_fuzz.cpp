// Web addresses, routed links and page commands over arbitrary bytes: the address checks never read
// outside the text, a page they accept is on the base's host or below it, a routed link parks only
// within the pending requests' caps, and a page command never loads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "app/WebAddressChecks.h"
#include "app/DeepLinkActions.h"
#include "app/LinkRouter.h"
#include "app/PendingLinkRequests.h"
#include "app/WebPage.h"
#include "app/WebPanel.h"
#include "port/http/HttpTransport.h"

namespace {

// Refuses every fetch: the page under test never loads anything.
class WebAddressFuzzTransport final : public ql::IHttpTransport {
public:
    bool startRequest(ql::HttpRequest, std::shared_ptr<ql::IHttpResponseSink>) override { return false; }
    bool isBusy() const override { return false; }
    ql::HttpTransferProgress progress() const override { return {}; }
    void cancel() override {}
};

bool webAddressFuzzEndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    input = input.substr(0, input.find('\0'));
    const size_t split = input.find('\n');
    const std::string url = input.substr(0, split);
    const std::string base = split == std::string::npos ? std::string("https://pages.invalid/app") : input.substr(split + 1);
    const ql::String u(url.c_str()), b(base.c_str());
    if (ql::isSameSite(u, b)) {
        ql::WebAddress page, site;
        if (!ql::parseWebAddress(url, page) || !ql::parseWebAddress(base, site) || page.scheme != "https" ||
            !webAddressFuzzEndsWith(page.host.view(), site.host.view())) {
            std::abort();
        }
    }
    ql::matchesSiteLists(u, {b}, {b});
    (void)ql::urlHost(u);
    // The panels' checks: an accepted page is an https page or a bundle page; the opening address only
    // adds the time to what it was given.
    if (ql::isAddressAllowed(u, b) && !ql::WebView::isLocalAddress(url)) {
        ql::WebAddress allowed;
        if (!ql::parseWebAddress(url, allowed) || allowed.scheme != "https") {
            std::abort();
        }
    }
    (void)ql::webPageName(u);
    (void)ql::relativePageAddress(b, u);
    const ql::String opened = ql::WebPage::pageAddress(u, 1700000000);
    if (opened.length() < u.length() || opened.length() > u.length() + 16) {
        std::abort();
    }

    for (const std::string& link : {url, std::string("qlgame://") + url, std::string("https://play.ql.invalid/link/") + url}) {
        ql::PendingLinkRequests::instance().clearAll();
        ql::routeUrl(ql::String(link.c_str()), ql::String(), false);
        if (ql::lastRoutedLinkParked() && ql::PendingLinkRequests::instance().redeemCode.length() > 512) {
            std::abort();
        }
        (void)ql::percentDecode(ql::String(link.c_str()));
        (void)ql::getUrlParameter(ql::String(link.c_str()), ql::String(base.c_str()));
    }
    ql::PendingLinkRequests::instance().clearAll();
    // The payload as a link action of its own: the pending action keeps at most the payload's own texts.
    ql::pendingLinkAction().clear();
    ql::executeDeepLink(u, true);
    if (ql::pendingLinkAction().pendingLinkText.length() != u.length() || ql::pendingLinkAction().textH.length() > u.length()) {
        std::abort();
    }
    ql::pendingLinkAction().clear();

    static ql::WebPage* page = [] {
        auto* made = new ql::WebPage(false);
        made->setWebView(std::make_unique<ql::WebView>(true, false, std::make_unique<WebAddressFuzzTransport>()));
        return made;
    }();
    for (const std::string& command : {url, std::string("qlpage://") + url, std::string("qlpage://support?") + url}) {
        const bool loads = page->shouldStartLoad(ql::String(command.c_str()));
        if (loads && command.rfind("qlpage:", 0) == 0) {
            std::abort();
        }
    }
    return 0;
}
