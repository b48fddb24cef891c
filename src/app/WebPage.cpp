/*
 * Runs one process-wide web page and carries out what it asks of the game. Opening adds the time
 * to the address, loads it into a view, tells the listener and shows the view; closing slides it
 * out and tells the listener again. While a page is loaded, the view passes addresses to
 * shouldStartLoad, which lets ordinary ones through and turns command addresses into calls on the
 * game, once the page on screen has passed the site check. Answers go back as script calls, most
 * of them built in sendToPage. The game's own listener outlives the pages and keeps the pause flag
 * and the sound fades in step with opening and closing.
 */
#include "app/WebPage.h"
#include "core/Calendar.h"

#include <ctime>
#include <string>

#include "app/DeviceReport.h"
#include "app/GameInstance.h"
#include "app/PendingLinkRequests.h"
#include "app/SoundManager.h"
#include "app/SupportService.h"
#include "app/WebAddressChecks.h"
#include "app/WebContentPopup.h"
#include "ui/PopupManager.h"
#include "core/BuildInfo.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "data/CsvSection.h"
#include "data/DataTablesTexts.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "data/rows/DataTable09.h"
#include "files/VirtualFileSystem.h"
#include "json/JsonNode.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {

namespace wp = web_page;

namespace {

// The holder is the sole owner of the global page and is built on first use, so it does not depend
// on the start order of other globals.
std::unique_ptr<WebPage>& webPageHolder() {
    static std::unique_ptr<WebPage> page;
    return page;
}

// The text after "?" of a command address (empty when it has none).
String webPageQuery(const String& url) {
    const std::string_view text = url.view();
    const size_t question = text.find('?');
    if (question == std::string_view::npos) {
        return String();
    }
    const std::string_view query = text.substr(question + 1, text.find('#', question) - question - 1);
    return String::fromBytes(query.data(), static_cast<int>(query.size()), -1);
}

// Starts with the default site alone; setAllowedSites replaces the whole list, so a caller that
// still wants the default has to include it.
std::vector<String>& webPageAllowedSites() {
    static std::vector<String> sites = {String(wp::kDefaultSite)};
    return sites;
}

// webPageOption before table 9 is registered: its data file is loaded here and read by a private table
// that lives only for this; false when the file does not load (the registry reports that). A run that has
// no data set at all (the offline frame loop) has no such file: the option is off without a report.
bool webPageOptionFromFile() {
    std::unique_ptr<DataTable09> settings = makePrivateSettingsTable();
    if (settings == nullptr) {
        return false;
    }
    const bool option = settings->webPageOption();
    // The option is already copied into a plain bool here, so dropping the rows cannot affect the
    // result.
    settings->unloadRows();
    return option;
}

// Both sizes are 0 until setScreenSize is called. They are shared by the process, so they survive
// the replacement of the page.
float g_webPageScreenWidth = 0.0f;
float g_webPageScreenHeight = 0.0f;

} // namespace

void WebPage::setAllowedSites(std::vector<String> sites) { webPageAllowedSites() = std::move(sites); }

const std::vector<String>& WebPage::allowedSites() { return webPageAllowedSites(); }

void WebPage::setScreenSize(float width, float height) {
    g_webPageScreenWidth = width;
    g_webPageScreenHeight = height;
}

float WebPage::screenWidth() { return g_webPageScreenWidth; }

float WebPage::screenHeight() { return g_webPageScreenHeight; }

GameWebPageListener& GameWebPageListener::instance() {
    static GameWebPageListener listener;
    return listener;
}

// Opening sends the same notice as the page's own notice command, so both are counted in
// noticesSent.
void GameWebPageListener::onOpen(const String& /*url*/) {
    paused = true;
    onPageCommand();
    SoundManager::instance().startVolumeFade(0.0f, wp::kSoundFadeSeconds);
}

void GameWebPageListener::onClosed() {
    paused = false;
    SoundManager::instance().startVolumeFade(1.0f, wp::kSoundFadeSeconds);
}

// WebPage::pageFailed closes the page first, so onClosed has normally started the sound's return
// by now and only the message is left to show.
void GameWebPageListener::onLoadFailed() {
    paused = false;
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showLocalizedMessage(String(wp::kLoadFailedTextKey));
    }
}

void GameWebPageListener::onPageCommand() {
    MessageManager* messages = MessageManager::global();
    if (messages == nullptr) {
        return;
    }
    // The message may be null, in which case nothing is sent. release hands ownership to the
    // MessagePtr, and the counter rises only when sendMessage reports success.
    if (auto notice = makeCatalogueMessage(wp::kNoticeType)) {
        if (messages->sendMessage(MessagePtr(notice.release()))) {
            ++noticesSent;
        }
    }
}

WebPage::WebPage(bool optionFlag, bool forcePortrait) : optionFlag_(optionFlag), forcePortrait_(forcePortrait) {}

namespace {
int64_t (*webPageClock)() = nullptr;
} // namespace

void WebPage::setClock(int64_t (*clock)()) {
    webPageClock = clock;
}

String WebPage::pageAddress(const String& url, int64_t now) {
    const std::string address(url.c_str());
    WebAddress parsed;
    // Three kinds of address come back unchanged: local ones, ones that do not parse, and ones
    // with a scheme other than https.
    if (WebView::isLocalAddress(address) || !parseWebAddress(address, parsed) || parsed.scheme != String("https")) {
        return url;
    }
    // The time goes before any fragment, as one more query member.
    const size_t fragment = address.find('#');
    // With now = 100, "/news?x=1#top" becomes "/news?x=1&t=100#top", and "/news" becomes
    // "/news?t=100". The split matters because anything after the hash is not part of the query.
    std::string head = address.substr(0, fragment);
    const std::string tail = fragment == std::string::npos ? std::string() : address.substr(fragment);
    head += head.find('?') == std::string::npos ? '?' : '&';
    head += std::string(wp::kTimeParameter) + "=" + std::to_string(now);
    return String((head + tail).c_str());
}

// A hidden view is left alone, since show would bring it onto the screen. The size comes from
// setScreenSize, which has to be called with the new values first.
void WebPage::refit() {
    if (view_ && view_->isVisible()) {
        view_->show(0.0f, 0.0f, screenWidth(), screenHeight(), 1.0f);
    }
}

// The view holds a plain pointer to this page as its listener, so it is cleared before the members
// are destroyed and the view cannot call into a page that is going away.
WebPage::~WebPage() {
    if (view_) {
        view_->setListener(nullptr);
    }
}

WebPage* WebPage::global() { return webPageHolder().get(); }

WebPage& WebPage::create(bool optionFlag, bool forcePortrait) {
    // The old page and its view are destroyed before the new page is built, so two never exist
    // together. Pointers got earlier from global() are no longer valid after this.
    webPageHolder().reset();
    webPageHolder() = std::make_unique<WebPage>(optionFlag, forcePortrait);
    return *webPageHolder();
}

// The old view is detached before it is replaced, so it can no longer report to this page. A null
// view is accepted: the page then has none until the next open makes one.
void WebPage::setWebView(std::unique_ptr<WebView> view) {
    if (view_) {
        view_->setListener(nullptr);
    }
    view_ = std::move(view);
    if (view_) {
        view_->setListener(this);
    }
}

bool WebPage::open(const String& url, float screenWidth, float screenHeight) {
    if (!view_) {
        setWebView(std::make_unique<WebView>(true, forcePortrait_));
        view_->setShowProgressBar(true);
    }
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    closing_ = false;
    // The address is kept as given, without the time member. commandsAllowed later compares the
    // page on screen with it, so a page that has moved to another site loses its commands.
    origin_ = url;
    const int64_t now = webPageClock != nullptr ? webPageClock() : currentTimeSeconds();
    // A refused address ends the opening before the listener hears of it, so the game is neither
    // paused nor muted for a page that never shows.
    if (!view_->loadUrl(pageAddress(url, now).c_str())) {
        return false;
    }
    if (listener_ != nullptr) {
        listener_->onOpen(url); // heard before the page shows
    }
    view_->show(0.0f, 0.0f, screenWidth, screenHeight, 1.0f);
    // The flag is static, so replacing the global page does not bring back the opening without a
    // slide.
    if (slideInEnabled_) {
        // Every opening after the process's first slides up from below the screen.
        view_->animateFrame(false, 0.0f, screenHeight, 0.0f, 0.0f, screenWidth, screenHeight, wp::kSlideInSeconds);
    } else {
        slideInEnabled_ = true;
    }
    return true;
}

bool WebPage::slideInEnabled_ = false;

void WebPage::closedOnResign() {
    if (listener_ != nullptr) {
        listener_->onClosed();
    }
}

void WebPage::close() {
    if (view_) {
        // Slides down off the screen, then hides.
        view_->animateFrame(true, 0.0f, 0.0f, 0.0f, screenHeight_, screenWidth_, screenHeight_, wp::kHideSeconds);
    }
    // Stays set until the next open; back() reads it so that a page without history is closed only
    // once.
    closing_ = true;
    if (musicDucks_ > 0) {
        // A page that muted the music for its media gives it back when it goes.
        musicDuckReset(musicDucks_);
    }
    if (listener_ != nullptr) {
        listener_->onClosed();
    }
}

// History comes first, even while closing. A true result means the step was used here; false
// leaves it to the caller.
bool WebPage::back() {
    if (view_ && view_->canGoBack()) {
        view_->goBack();
        return true;
    }
    if (closing_) {
        return false;
    }
    close();
    return true;
}

// The text is stored even when there is no view, because addDeviceInfo includes it in a later
// answer.
void WebPage::setText(const String& text) {
    text_ = text;
    JsonObject object;
    object.add(wp::kTextKey, new JsonString(text));
    sendToPage(String(wp::kTextFunction), &object);
}

void WebPage::sendToPage(const String& function, const JsonNode* value) {
    if (!view_ || function.isEmpty()) {
        return;
    }
    // The page's script function is the record's name; its argument the value's JSON text.
    class ScriptCallSink final : public JsonTextSink {
    public:
        // takeText builds the call from the name stored here, so the name has to reach the sink
        // before the text does.
        void takeName(const String& name) override { function = name; }
        void takeText(const String& text) override { script = buildScriptCall(function.view(), text.view()); }
        String function;
        String script;
    } sink;
    sendJsonText(NamedJson{function, value}, sink);
    // buildScriptCall gives an empty script for a name that is not a dotted script name, so a bad
    // name is reported and nothing is evaluated.
    if (sink.script.isEmpty()) {
        reportError("WebPage: a script call needs a script function name", false);
        return;
    }
    view_->evaluateJavascript(std::string(sink.script.view()));
}

void WebPage::addDeviceInfo(JsonObject& object) const {
    object.add(wp::kAppKey, new JsonString(buildInfo().version));
    object.add(wp::kSystemKey, new JsonString(deviceQueryProvider().systemVersion()));
    object.add(wp::kModelKey, new JsonString(cachedDeviceModel()));
    object.add(wp::kTextKey, new JsonString(text_));
}

// Needs a view, which shouldStartLoad has checked. The decision rests on the page on screen,
// because a command address does not tell which page sent it. A web page must pass both tests, so
// a listed site other than the one opened is still turned down.
bool WebPage::commandsAllowed() const {
    // The page on screen must be a page of the bundle, or of one of the game's sites and of the site the
    // page was opened on.
    const std::string current = view_->committedUrl();
    if (WebView::isLocalAddress(current)) {
        return !WebView::localPagePath(current).empty();
    }
    const String page(current.c_str());
    return isSameSite(page, origin_) && matchesSiteLists(page, {}, webPageAllowedSites());
}

bool WebPage::shouldStartLoad(const String& url) {
    if (!view_) {
        return false;
    }
    if (url.isEmpty()) {
        return true;
    }
    // From here on the result is false, so the view never tries to load a command address, not
    // even one that matches no command below.
    if (!url.startsWith(wp::kCommandScheme)) {
        return true;
    }
    if (!commandsAllowed()) {
        debugLog("WebPage: a command from a page of another site is ignored");
        return false;
    }
    if (url.equals(wp::kCloseCommand)) {
        close();
    } else if (url.equals(wp::kInfoCommand)) {
        // The listener adds its members after the four device ones and before sending, so one call
        // carries everything. Without a listener the page gets no answer.
        if (listener_ != nullptr) {
            JsonObject object;
            addDeviceInfo(object);
            listener_->addPageInfo(object);
            sendToPage(String(wp::kInfoFunction), &object);
        }
    } else if (url.equals(wp::kNoticeCommand)) {
        if (listener_ != nullptr) {
            listener_->onPageCommand();
        }
    } else if (url.equals(wp::kUnreadRequestCommand)) {
        if (SupportService* support = currentSupportService()) {
            support->requestUnreadCount();
        }
    } else if (url.equals(wp::kUnreadReplyCommand)) {
        SupportService* support = currentSupportService();
        // With 3 unread messages the page is told "window.qlUnreadCount(3);". Without a support
        // service it is told 0, so it still gets a reply.
        view_->evaluateJavascript(String::format(wp::kCountFormat, support != nullptr ? support->getUnreadCount() : 0).c_str());
    } else if (url.equals(wp::kMusicMuteCommand)) {
        musicDuckBegin(musicDucks_);
    } else if (url.equals(wp::kMusicUnmuteCommand)) {
        musicDuckEnd(musicDucks_);
    } else if (url.startsWith(wp::kSupportPrefix)) {
        supportRequest(url);
    } else if (url.startsWith(wp::kExternalPrefix)) {
        // Everything after the prefix is the link, trimmed of outer spaces; it is taken as it
        // stands, so its own query and fragment are kept.
        const String rest = url.substring(String(wp::kExternalPrefix).length()).trim();
        if (GameInstance* game = GameInstance::current()) {
            game->openUrl(rest, String()); // https and the game's own links only
        }
    }
    return false;
}

// The message and fields are handed to the service before the listener is asked, so they are in
// place whoever shows the conversation. The listener is asked even when there is no service.
void WebPage::supportRequest(const String& url) {
    SupportService* support = currentSupportService();
    const String query = webPageQuery(url);
    String value;
    if (support != nullptr && linkParameter(query, wp::kConversationParameter, value) && !value.isEmpty()) {
        support->setInitialMessage(value);
    }
    // Fields are added in the order of kFieldParameters, not that of the query. For
    // "level=12&order=" only level is added, as empty values are skipped.
    for (const char* name : wp::kFieldParameters) {
        if (support != nullptr && linkParameter(query, name, value) && !value.isEmpty()) {
            support->addIssueField(String(name), String(wp::kFieldType), value);
        }
    }
    if (listener_ != nullptr && listener_->onSupportRequest()) {
        return;
    }
    if (support != nullptr) {
        support->showConversation();
    }
}

// Nothing waits for the load to finish, since open has already shown the view.
void WebPage::pageFinished(const String& /*url*/) {}

void WebPage::pageFailed(const String& /*url*/) { pageFailed(); }

// The owner hears onClosed from close and then onLoadFailed, so its closing work is done before it
// deals with the failure.
void WebPage::pageFailed() {
    close();
    if (listener_ != nullptr) {
        listener_->onLoadFailed();
    }
}

WebPage& resetWebPage() {
    GameWebPageListener& listener = GameWebPageListener::instance();
    // The listener is one shared object, so its paused flag would outlast the page. Calling
    // onClosed here clears it and fades the sound back in, which destroying the page does not do.
    if (listener.paused) {
        listener.onClosed();
    }
    webPageHolder().reset();
    const DataTable09* settings = DataTable09::getRegistered();
    WebPage& page = WebPage::create(settings != nullptr ? settings->webPageOption() : webPageOptionFromFile());
    page.setListener(&listener);
    return page;
}

} // namespace ql
