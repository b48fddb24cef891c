#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "port/http/HttpClient.h"
#include "port/web/WebView.h"

// The event page: a web service (HTTP GET) configures a page that opens inside a rectangle of the screen
// when a named trigger fires; the page's events go back to the service (HTTP POST of a JSON object) and
// the game calls one script function of the page once it loaded. The configuration answer is outside
// input: it is parsed as one JSON object (anything else leaves the texts as they were), the page loads only
// over https, the page's commands count only while the view shows a page of the configured page address's
// site, and the outside address is opened through the game's link handler (https only). One process-wide
// instance (httpEventSender). Main thread only: HTTP completions run in update().

namespace ql {

class ModeManager;

namespace event_page {
// The request for the configuration: the service address, the request name, the player and the time.
// (The service address keeps a query of its own: then the request joins it with '&'.)
inline constexpr const char kConfigFormat[] = "%s%crequest=%s&player=%lld&time=%lld";
// The page's address: the page address, the time and the page parameter.
inline constexpr const char kPageFormat[] = "%s?time=%lld&param=%s";
inline constexpr const char kReportPath[] = "/report";
// Members of the configuration answer.
inline constexpr const char kReport1Key[] = "report1";
inline constexpr const char kReport2Key[] = "report2";
inline constexpr const char kReport3Key[] = "report3";
inline constexpr const char kPageKey[] = "page";
inline constexpr const char kScriptKey[] = "script";
inline constexpr const char kExternalKey[] = "external";
inline constexpr const char kTriggerKey[] = "trigger";
inline constexpr const char kPlacementKey[] = "placement";
inline constexpr const char kWidthKey[] = "width";
inline constexpr const char kHeightKey[] = "height";
inline constexpr const char kMarginKey[] = "margin";
inline constexpr const char kAlignKey[] = "align";
inline constexpr const char kDefaultAlign[] = "bottom";
// The script the loaded page gets: kScriptFunction(scriptArgument as a JSON string).
inline constexpr const char kScriptFunction[] = "window.qlEventPage";
// The page's commands (whole addresses) and the event prefix (17 characters, the event name after it).
inline constexpr const char kCloseCommand[] = "qlevent://close";
// The settings table's (table 9) switch of the game's triggers: the page opens from a trigger only while
// its row's BoolValue is set (a missing row counts as off).
inline constexpr const char kTriggerSetting[] = "EventPagesEnabled";
inline constexpr const char kOpenCommand[] = "qlevent://open";
inline constexpr const char kShowCommand[] = "qlevent://show";
inline constexpr const char kTouchesOffCommand[] = "qlevent://notouch";
inline constexpr const char kTouchesOnCommand[] = "qlevent://touches";
inline constexpr const char kEventPrefix[] = "qlevent://report/";
// The events of the commands.
inline constexpr const char kCloseEvent[] = "close";
inline constexpr const char kOpenEvent[] = "open";
inline constexpr const char kShowEvent[] = "show";
// Members of a report.
inline constexpr const char kPlayerFormat[] = "%d-%d";
inline constexpr size_t kMaxAnswerBytes = 64 * 1024;
inline constexpr size_t kMaxEventBytes = 256;
} // namespace event_page

class HttpEventSender final : public IWebViewListener, public IHttpListener {
public:
    // transport, reportTransport: the configuration's and the reports' (null: libcurl's); the page's view
    // makes its own.
    explicit HttpEventSender(std::unique_ptr<IHttpTransport> transport = nullptr,
                             std::unique_ptr<IHttpTransport> reportTransport = nullptr);
    ~HttpEventSender() override;
    HttpEventSender(const HttpEventSender&) = delete;
    HttpEventSender& operator=(const HttpEventSender&) = delete;

    // The two service addresses (https); the configuration and the reports go to the one the event
    // request chooses.
    void setServiceAddresses(const String& first, const String& second);
    // The configuration request of the application core: one GET at a time, only to an https address;
    // false when nothing was sent.
    bool requestEvent(bool secondAddress, const LongId& player, const String& requestName, const String& pageParameter);
    // The address of that request at the given time (the name percent-encoded, so no text can change
    // the host or add parameters); empty when the chosen service address is not set.
    std::string requestUrl(bool secondAddress, const LongId& player, const String& requestName, int64_t unixSeconds) const;
    // The configuration answer (a JSON object): see the header comment; shown becomes false. The
    // configuration request's listener call, its answer capped at event_page::kMaxAnswerBytes.
    void getResponseReceived(const uint8_t* bytes, size_t length) override;
    // The configuration request failed (its code: a status outside 200 to 299, or 701): the texts stay.
    void requestFailed(HttpClient& client) override;
    // Opens the page once per configuration when the name is the configured trigger.
    void onTrigger(const String& name);
    // onTrigger once the game can show the page: data table 9 loaded with its trigger switch on
    // (event_page::kTriggerSetting), a home mode current and no mode change pending; with requireState the
    // home's state value must be 1. False when a gate held it back.
    bool checkTrigger(const ModeManager* modes, const String& name, bool requireState, int homeState);
    void openPage();
    void ensureView();
    // Takes the page away: webView() is null at once; the view itself is deleted by update(), once the
    // view's own call that took it away (a page's command, a failed load) has returned.
    void deleteView();
    // Sends the event to the service; while the report client is busy with an earlier report it is dropped
    // (a debug line) and not repeated.
    void report(const String& eventName);
    // Runs HTTP completions, the page's load and its placement; w, h: the screen in pixels.
    void update(float dt, int screenWidth, int screenHeight);

    // IWebViewListener
    bool shouldStartLoad(const String& url) override;
    void pageFinished(const String& url) override;
    void pageFailed(const String& url) override;

    WebView* webView() const { return view_.get(); }
    // The view's transport for tests (null: libcurl's).
    void setViewTransportFactory(std::function<std::unique_ptr<IHttpTransport>()> factory) {
        viewTransports_ = std::move(factory);
    }
    // The environment flag, given by requestEvent. The configuration request goes to the second service
    // address when it is set, to the first otherwise; the reports go to the first address when it is set,
    // to the second otherwise (reportAddress).
    bool environmentFlag = true;
    String requestName;
    String pageParameter;
    LongId playerId;
    String reportTexts[3];
    String pageAddress;
    String scriptArgument;
    String externalAddress;
    String triggerName;
    String alignment;
    int widthPercent = 0;
    int heightPercent = 0;
    int margin = 0;
    bool shown = false;
    int reportsSent = 0;
    int reportsDropped = 0; // reports made while the report client was busy
    std::vector<std::string> reportBodies; // the last reports' JSON texts (tests and the client's report)
    // The current time in seconds since 1970 (tests fix it).
    std::function<int64_t()> clock;

private:
    String reportAddress() const;
    void place();
    bool commandsAllowed() const;
    struct Posted {
        std::mutex mutex;
        std::vector<std::function<void()>> tasks;
    };
    std::shared_ptr<Posted> posted_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<HttpClient> reports_;
    std::unique_ptr<WebView> view_;
    std::vector<std::unique_ptr<WebView>> retiredViews_; // taken away, deleted by the next update()
    std::function<std::unique_ptr<IHttpTransport>()> viewTransports_;
    String addresses_[2];
    bool placePending_ = false;
    int screenWidth_ = 0, screenHeight_ = 0;
};

// Percent-encodes every byte outside A-Z a-z 0-9 - _ . as %XX, upper-case hex (a query value).
std::string percentEncode(std::string_view text);

// The process-wide instance (null until made).
HttpEventSender* httpEventSender();
// Whether the process-wide service object (the event sender) exists.
inline bool hasGlobalService() { return httpEventSender() != nullptr; }
HttpEventSender& createHttpEventSender(std::unique_ptr<IHttpTransport> transport = nullptr,
                                       std::unique_ptr<IHttpTransport> reportTransport = nullptr);
void destroyHttpEventSender();

} // namespace ql
