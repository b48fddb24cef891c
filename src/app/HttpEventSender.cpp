/*
 * Fetches a JSON configuration, opens the page it names in a web view once the configured trigger
 * fires, and posts the page's events back. The data moves in steps: requestEvent starts the GET,
 * getResponseReceived fills the texts and the placement, onTrigger calls openPage, and
 * pageFinished runs the page's script and places the view. Commands from the page arrive in
 * shouldStartLoad as qlevent: addresses and turn into reports, a placement, a touch setting or the
 * end of the view. Both HTTP clients post their completions to one locked queue, which update()
 * empties, so update() has to run regularly for anything to advance.
 */
#include "app/HttpEventSender.h"
#include "core/Calendar.h"

#include <chrono>
#include <cstdio>

#include "app/GameInstance.h"
#include "app/ModeManager.h"
#include "app/WebAddressChecks.h"
#include "app/WebContentPopup.h"
#include "core/Log.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "render/ScreenMetrics.h"

namespace ql {

namespace {

std::unique_ptr<HttpEventSender>& httpEventSenderHolder() {
    static std::unique_ptr<HttpEventSender> sender;
    return sender;
}

int64_t httpEventSenderNow() { return currentTimeSeconds(); }

std::string httpEventSenderQuoted(const String& text) { return std::string(jsonQuoted(text).view()); }

} // namespace

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: "a b" gives
// "a%20b", and the two bytes C3 A9 give "%C3%A9".
std::string percentEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte above 7F would be negative and the shift below would index
        // before kHex. As unsigned, C3 gives 12 and 3, the digits 'C' and '3'.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                           byte == '-' || byte == '_' || byte == '.';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

HttpEventSender* httpEventSender() { return httpEventSenderHolder().get(); }

HttpEventSender& createHttpEventSender(std::unique_ptr<IHttpTransport> transport,
                                       std::unique_ptr<IHttpTransport> reportTransport) {
    // The old sender is destroyed before the new one is built, so two never exist side by side.
    // References returned by an earlier call are dead from here on.
    httpEventSenderHolder().reset();
    httpEventSenderHolder() = std::make_unique<HttpEventSender>(std::move(transport), std::move(reportTransport));
    return *httpEventSenderHolder();
}

void destroyHttpEventSender() { httpEventSenderHolder().reset(); }

HttpEventSender::HttpEventSender(std::unique_ptr<IHttpTransport> transport,
                                 std::unique_ptr<IHttpTransport> reportTransport)
    : posted_(std::make_shared<Posted>()) {
    clock = httpEventSenderNow;
    // The poster holds the queue only weakly: a completion that arrives after the sender is gone
    // finds no queue and is dropped. The mutex lets a task be posted from another thread while
    // update() takes the list.
    std::weak_ptr<Posted> weak = posted_;
    HttpClient::Poster poster = [weak](std::function<void()> task) {
        if (auto posted = weak.lock()) {
            std::lock_guard<std::mutex> lock(posted->mutex);
            posted->tasks.push_back(std::move(task));
        }
    };
    // The reports have a slot of their own, so that a running configuration request never drops one.
    http_ = std::make_unique<HttpClient>(poster, std::move(transport));
    reports_ = std::make_unique<HttpClient>(poster, std::move(reportTransport));
}

HttpEventSender::~HttpEventSender() {
    // deleteView only moves the view to the retired list, so the list has to be cleared after it.
    deleteView();
    retiredViews_.clear();
    http_.reset(); // cancels a running request; its completion calls nothing back
    reports_.reset();
    widthPercent = heightPercent = margin = 0;
}

void HttpEventSender::setServiceAddresses(const String& first, const String& second) {
    addresses_[0] = first;
    addresses_[1] = second;
}

String HttpEventSender::reportAddress() const { return addresses_[environmentFlag ? 0 : 1]; }

std::string HttpEventSender::requestUrl(bool second, const LongId& player, const String& name, int64_t unixSeconds) const {
    const String base = addresses_[second ? 1 : 0];
    // requestEvent takes the empty result as nothing to send.
    if (base.isEmpty()) {
        return std::string();
    }
    // Both halves pass through uint32_t so that a negative low half is not sign-extended over the
    // high one: high 1 and low -1 give 8589934591.
    const int64_t id = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(player.getHigh())) << 32 |
                                            static_cast<uint32_t>(player.getLow()));
    // A base ending in "/a" is joined with '?', one ending in "/a?k=1" with '&'.
    const char joint = base.view().find('?') == std::string_view::npos ? '?' : '&';
    const std::string encoded = percentEncode(name.view());
    return std::string(String::format(event_page::kConfigFormat, base.c_str(), joint, encoded.c_str(),
                                      static_cast<long long>(id), static_cast<long long>(unixSeconds))
                           .view());
}

bool HttpEventSender::requestEvent(bool second, const LongId& player, const String& name, const String& parameter) {
    // These fields are stored before the checks, so they change even when the call returns false;
    // openPage and report read them later.
    environmentFlag = second;
    playerId = player;
    requestName = name;
    pageParameter = parameter;
    const std::string address = requestUrl(second, player, name, clock());
    if (address.empty() || !isHttpsUrl(address) || http_->hasTask()) {
        return false;
    }
    return http_->get(address, this, event_page::kMaxAnswerBytes);
}

void HttpEventSender::requestFailed(HttpClient& client) {
    debugLog(String::format("event page: the configuration request failed (code %d)", client.getStatusCode()));
}

// Each early return comes before the first assignment, so a refused answer leaves the previous
// configuration whole. In an accepted one a missing text becomes empty, while a missing placement
// object keeps the earlier size, margin and alignment.
void HttpEventSender::getResponseReceived(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr || length == 0 || length > event_page::kMaxAnswerBytes) {
        return;
    }
    const String text = String::fromBytes(reinterpret_cast<const char*>(bytes), static_cast<int>(length), -1);
    std::unique_ptr<JsonObject> answer(parseJsonObject(text));
    if (answer == nullptr) {
        debugLog("event page: the configuration is not a JSON object");
        return;
    }
    const JsonObject& o = *answer;
    reportTexts[0] = o.getStringOr(event_page::kReport1Key, String());
    reportTexts[1] = o.getStringOr(event_page::kReport2Key, String());
    reportTexts[2] = o.getStringOr(event_page::kReport3Key, String());
    pageAddress = o.getStringOr(event_page::kPageKey, String());
    scriptArgument = o.getStringOr(event_page::kScriptKey, String());
    externalAddress = o.getStringOr(event_page::kExternalKey, String());
    triggerName = o.getStringOr(event_page::kTriggerKey, String());
    if (const JsonObject* placement = o.getObject(event_page::kPlacementKey)) {
        widthPercent = placement->getInt(event_page::kWidthKey, 0);
        heightPercent = placement->getInt(event_page::kHeightKey, 0);
        margin = placement->getInt(event_page::kMarginKey, 0);
        alignment = placement->getStringOr(event_page::kAlignKey, String(event_page::kDefaultAlign));
    }
    // A new configuration may open its page again, even if the last one was already shown.
    shown = false;
}

void HttpEventSender::onTrigger(const String& name) {
    // A sender that is not the process-wide one stays silent while such a one exists; with none
    // registered it still reacts.
    if (httpEventSender() != this && httpEventSender() != nullptr) {
        return;
    }
    // The empty check matters before a configuration arrives, when triggerName is empty too and
    // would match an empty name. The flag is set before the page opens, so a failed load is not
    // retried by the same trigger.
    if (!name.isEmpty() && name == triggerName && !shown) {
        shown = true;
        openPage();
    }
}

// True means only that the gates were passed: onTrigger may still ignore the name or find the page
// already shown. homeState counts only with requireState.
bool HttpEventSender::checkTrigger(const ModeManager* modes, const String& name, bool requireState, int homeState) {
    DataTable09* settings = DataTable09::getRegistered();
    if (httpEventSender() == nullptr || settings == nullptr || modes == nullptr ||
        modes->currentHomeMode() == nullptr || modes->hasPendingKind() || (requireState && homeState != 1)) {
        return false;
    }
    const Table03Data* on = settings->findSetting(String(event_page::kTriggerSetting), false);
    if (on == nullptr || !on->boolValue) {
        return false;
    }
    onTrigger(name);
    return true;
}

void HttpEventSender::ensureView() {
    if (view_ == nullptr) {
        view_ = std::make_unique<WebView>(false, false, viewTransports_ ? viewTransports_() : nullptr);
        view_->setShowProgressBar(false);
        view_->setListener(this);
    }
}

// The listener goes first, so that nothing the view does from here on calls back. The move leaves
// view_ null, which makes a second call harmless, and keeps the object alive while one of its own
// methods may still be on the stack.
void HttpEventSender::deleteView() {
    if (view_ != nullptr) {
        view_->setListener(nullptr);
        view_->hide();
        retiredViews_.push_back(std::move(view_));
    }
}

void HttpEventSender::place() {
    if (view_ == nullptr || screenWidth_ <= 0 || screenHeight_ <= 0) {
        // Before the first update() the screen size is 0, so the placement is put off and update()
        // repeats it. Without a view there is nothing to put off and the flag is cleared.
        placePending_ = view_ != nullptr;
        return;
    }
    WebViewHost host;
    host.view = view_.get();
    host.alignment = std::string(alignment.view());
    host.margin = margin;
    host.widthPercent = widthPercent;
    host.heightPercent = heightPercent;
    const SafeAreaInsets insets = safeAreaInsets(); // the page keeps clear of the notch and rounded corners
    host.placeWebView(screenWidth_, screenHeight_, {insets.top, insets.right, insets.bottom, insets.left});
    placePending_ = false;
}

// The configured address stays the beginning of the loaded one, which pageFinished relies on:
// address p at time 1700000000 with parameter x becomes p?time=1700000000&param=x.
void HttpEventSender::openPage() {
    const String address = String::format(event_page::kPageFormat, pageAddress.c_str(),
                                          static_cast<long long>(clock()), pageParameter.c_str());
    ensureView();
    place();
    view_->hide(); // visible only through the placement that follows the load
    if (!view_->loadUrl(std::string(address.view()))) {
        debugLog("event page: the page address was not loaded");
    }
}

// Judges by the address the view has committed, not by one it is still navigating to. Without a
// configured page address no command counts.
bool HttpEventSender::commandsAllowed() const {
    return view_ != nullptr && !pageAddress.isEmpty() && isSameSite(String(view_->committedUrl().c_str()), pageAddress);
}

void HttpEventSender::report(const String& eventName) {
    const String base = reportAddress();
    if (base.isEmpty()) {
        return;
    }
    const String player = String::format(event_page::kPlayerFormat, playerId.getHigh(), playerId.getLow());
    // Each value is quoted by jsonQuoted, because the event name can come from the page and a raw
    // quote in it would break the object.
    std::string body = "{\"r1\":" + httpEventSenderQuoted(reportTexts[0]) + ",\"r2\":" +
                       httpEventSenderQuoted(reportTexts[1]) + ",\"r3\":" + httpEventSenderQuoted(reportTexts[2]) +
                       ",\"request\":" + httpEventSenderQuoted(requestName) + ",\"player\":" +
                       httpEventSenderQuoted(player) + ",\"trigger\":" + httpEventSenderQuoted(triggerName) +
                       ",\"event\":" + httpEventSenderQuoted(eventName) + ",\"param\":" +
                       httpEventSenderQuoted(pageParameter) + "}";
    // Kept before the busy check, so the list also holds reports that are then dropped. The 17th
    // entry pushes out the oldest.
    reportBodies.push_back(body);
    if (reportBodies.size() > 16) {
        reportBodies.erase(reportBodies.begin());
    }
    // One report at a time: while the report client is still busy with an earlier one, this one is
    // dropped, not repeated.
    if (reports_->hasTask()) {
        debugLog("event page: the report client is busy; the report is dropped");
        ++reportsDropped;
        return;
    }
    ++reportsSent;
    const std::string address = std::string(base.view()) + event_page::kReportPath;
    reports_->post(address, std::vector<uint8_t>(body.begin(), body.end()), "application/json", 4096, 0, nullptr);
}

// False keeps the view from navigating. That is the answer for each qlevent: address, known or
// not, since these are commands and not pages.
bool HttpEventSender::shouldStartLoad(const String& url) {
    using namespace event_page;
    if (view_ == nullptr) {
        return false;
    }
    if (url.isEmpty()) {
        return true;
    }
    if (!url.startsWith("qlevent:")) {
        return true; // the view loads https pages only
    }
    if (!commandsAllowed()) {
        debugLog("event page: a command from a page that is not the event page was ignored");
        return false;
    }
    if (url == kCloseCommand) {
        report(String(kCloseEvent));
        deleteView();
    } else if (url == kOpenCommand) {
        report(String(kOpenEvent));
        if (GameInstance* game = GameInstance::current()) {
            game->openUrl(externalAddress, String()); // https and the game's own links only
        }
        deleteView();
    } else if (url == kShowCommand) {
        place();
        report(String(kShowEvent));
    } else if (url == kTouchesOffCommand || url == kTouchesOnCommand) {
        // Only the two touch commands get here, so the comparison is true for off and false for
        // on.
        view_->setIgnoreTouches(url == kTouchesOffCommand);
    } else if (url.startsWith(kEventPrefix)) {
        // The string_view length leaves out the terminating zero, so 17 characters are cut: a
        // command of 25 characters leaves a name of 8. Empty names and those over kMaxEventBytes
        // send nothing.
        const std::string_view name = url.view().substr(std::string_view(kEventPrefix).size());
        if (!name.empty() && name.size() <= kMaxEventBytes) {
            report(String(std::string(name).c_str()));
        }
    }
    return false;
}

void HttpEventSender::pageFinished(const String& url) {
    // Only the event page that arrived: a stopped navigation to it leaves the page shown as it was.
    const String shown(view_ != nullptr ? view_->committedUrl().c_str() : "");
    // The prefix test alone would not do: a configured address ending at its host name is also the
    // beginning of a longer host name, which isSameSite has to tell apart.
    if (view_ != nullptr && !pageAddress.isEmpty() && url == shown && shown.startsWith(pageAddress.c_str()) &&
        isSameSite(shown, pageAddress)) {
        const String script = buildScriptCall(event_page::kScriptFunction, jsonQuoted(scriptArgument).view());
        if (!script.isEmpty()) {
            view_->evaluateJavascript(std::string(script.view()));
        }
        place();
    }
}

// The member shown stays true, so the page opens again only after a new configuration.
void HttpEventSender::pageFailed(const String& /*url*/) { deleteView(); }

void HttpEventSender::update(float dt, int screenWidth, int screenHeight) {
    // Stored before the tasks and the view run, since both can lead to place(), which reads the
    // size.
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(posted_->mutex);
        // The tasks are taken under the lock but run without it: a task that posts another would
        // otherwise lock the same mutex twice. What is posted meanwhile waits for the next
        // update().
        tasks.swap(posted_->tasks);
    }
    for (auto& task : tasks) {
        task();
    }
    retiredViews_.clear(); // no view's call runs here
    if (view_ != nullptr) {
        view_->advanceTime(dt);
        view_->pump(); // may take the view away (a failed page)
    }
    // Frees a view that pump() has just retired, now that its call has returned; the clearing
    // above took those retired earlier.
    retiredViews_.clear();
    if (placePending_) {
        place();
    }
}

} // namespace ql
