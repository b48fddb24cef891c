#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "port/web/WebView.h"

// The game's one in-app web page (news, help, event and account pages). A page asks the game for
// something by navigating to one of the commands below; shouldStartLoad carries the command out and
// cancels the navigation, any other address loads. Commands are taken only from the game's own pages: a
// page of the bundle's web folder, or an https page of one of the game's sites (setAllowedSites) that is
// also of the site the page was opened on. Any other page (a link the player followed, a page an outside
// link opened) may load, but its command addresses are cancelled and nothing is done. The game answers a page by one script call whose argument is compact
// JSON (sendToPage: a checked function name, JSON-escaped values).
//
// Its owner hears of it through a WebPageListener; the game's own listener (GameWebPageListener) tells
// the server when a page asks for it (message 10055). resetWebPage makes a new global page, with the
// option flag of table 9's webPageOption. Main thread only.

namespace ql {

class JsonNode;
class JsonObject;

namespace web_page {
// Command addresses, each compared with the whole address.
inline constexpr const char kCloseCommand[] = "qlpage://close";
inline constexpr const char kInfoCommand[] = "qlpage://info";
inline constexpr const char kNoticeCommand[] = "qlpage://notice";
inline constexpr const char kUnreadRequestCommand[] = "qlpage://unread/request";
inline constexpr const char kUnreadReplyCommand[] = "qlpage://unread";
// The page plays media of its own: the music ducks (each mute once), and comes back when every mute has
// had its unmute (or the page closes).
inline constexpr const char kMusicMuteCommand[] = "qlpage://music/mute";
inline constexpr const char kMusicUnmuteCommand[] = "qlpage://music/unmute";
// Prefixes: a support request with its query, and an outside link (the rest of the address).
inline constexpr const char kSupportPrefix[] = "qlpage://support";
inline constexpr const char kExternalPrefix[] = "qlpage://open/";
inline constexpr const char kCommandScheme[] = "qlpage:";
// The page's functions.
inline constexpr const char kInfoFunction[] = "window.qlDeviceInfo";
inline constexpr const char kTextFunction[] = "window.qlPageText";
// The unread-count reply: one integer.
inline constexpr const char kCountFormat[] = "window.qlUnreadCount(%d);";
// Support request parameters.
inline constexpr const char kConversationParameter[] = "message";
inline constexpr std::array<const char*, 10> kFieldParameters = {"player", "server", "level", "topic", "order",
                                                                 "item", "date", "platform", "version", "note"};
inline constexpr const char kFieldType[] = "text";
// Device information keys.
inline constexpr const char kAppKey[] = "app";
inline constexpr const char kSystemKey[] = "system";
inline constexpr const char kModelKey[] = "model";
inline constexpr const char kTextKey[] = "text";
inline constexpr const char kTimeParameter[] = "t";
inline constexpr float kHideSeconds = 0.3f;
inline constexpr float kSlideInSeconds = 0.3f;
// The game's sound fades out while a page is open and back in once it closes.
inline constexpr float kSoundFadeSeconds = 0.7f;
// The game's own sites whose pages may send commands (until the game sets its list).
inline constexpr const char kDefaultSite[] = "https://pages.ql.invalid/";
inline constexpr int32_t kNoticeType = 10055;
// The floating message shown when a page fails to load (while a popup manager exists).
inline constexpr char kLoadFailedTextKey[] = "TID_ALERT_CONNECT_MESSAGE";
} // namespace web_page

// The owner's side of the page. Every operation does nothing by default.
class WebPageListener {
public:
    virtual ~WebPageListener() = default;
    virtual void onOpen(const String& /*url*/) {}
    virtual void onClosed() {}
    virtual void onLoadFailed() {}
    // Members the owner adds to the device information the page asked for.
    virtual void addPageInfo(JsonObject& /*object*/) {}
    // The page's notice command.
    virtual void onPageCommand() {}
    // A support request; true when the owner took it over (no conversation is shown then).
    virtual bool onSupportRequest() { return false; }
};

// The game's listener of every page resetWebPage makes: paused while a page is open, and the notice
// (message 10055) to the server when a page opens or asks for it. The game's music fades from where it
// is to silence when a page opens and back to full once it closes (kSoundFadeSeconds each).
class GameWebPageListener final : public WebPageListener {
public:
    static GameWebPageListener& instance();
    void onOpen(const String& url) override;
    void onClosed() override;
    void onLoadFailed() override; // no longer paused; the load-failed message floats up
    void onPageCommand() override; // sends the notice
    bool paused = false;
    int noticesSent = 0;
};

class WebPage final : public IWebViewListener {
public:
    // forcePortrait: the view the page makes is shown in portrait.
    explicit WebPage(bool optionFlag = false, bool forcePortrait = false);
    ~WebPage() override;
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // The global page (null before resetWebPage or create).
    static WebPage* global();
    // A new page that replaces the global one.
    static WebPage& create(bool optionFlag, bool forcePortrait = false);
    // The address an opening loads: an https address gets the current time (whole seconds since 1970) as
    // the kTimeParameter query member, so each opening fetches the page again; local pages stay as given.
    static String pageAddress(const String& url, int64_t now);
    // The current time the openings use (tests fix it; null: the system clock).
    static void setClock(int64_t (*clock)());
    // The screen changed: a visible view covers it again (0, 0, w, h, alpha 1).
    void refit();
    bool forcePortrait() const { return forcePortrait_; }

    void setListener(WebPageListener* listener) { listener_ = listener; }
    WebPageListener* listener() const { return listener_; }
    // The view (made by open when there is none); a test or a platform may give its own.
    void setWebView(std::unique_ptr<WebView> view);
    WebView* webView() const { return view_.get(); }

    // Opens the address on a screen of that size (pixels): the view covers it; the listener hears onOpen.
    // False when the view refused the address (not https, a local file outside the web folder).
    bool open(const String& url, float screenWidth, float screenHeight);
    // The sites whose pages may send commands (isSameSite bases); process-wide.
    static void setAllowedSites(std::vector<String> sites);
    static const std::vector<String>& allowedSites();
    // The screen size pages open on when their opener does not know it (the shell tells it).
    static void setScreenSize(float width, float height);
    static float screenWidth();
    static float screenHeight();
    // Slides the view out (kHideSeconds) and tells the listener; the page stays closing until opened.
    void close();
    // Back in the page's history, or closes: false when already closing without history.
    bool back();
    bool isClosing() const { return closing_; }
    bool optionFlag() const { return optionFlag_; }
    // A 16-bit value of the page, 0 on a new page; kept for whoever sets it (the page itself reads none).
    uint16_t pageValue() const { return pageValue_; }
    void setPageValue(uint16_t value) { pageValue_ = value; }
    // The mutes of the page's music commands not yet undone.
    int musicDucks() const { return musicDucks_; }

    // The page text: kept, and told to the page.
    void setText(const String& text);
    const String& text() const { return text_; }

    // One script call: the function name (a dotted JavaScript name; anything else sends nothing), then
    // the compact JSON of the value in brackets (nothing between them for a null value).
    void sendToPage(const String& function, const JsonNode* value);
    // The four device members: the application's version, the system version, the device model, the page
    // text.
    void addDeviceInfo(JsonObject& object) const;

    // IWebViewListener
    bool shouldStartLoad(const String& url) override;
    void pageFinished(const String& url) override;
    void pageFailed(const String& url) override;
    // The view's load failed: the page closes and the owner hears onLoadFailed.
    void pageFailed();
    // The presented view went away with the application's resignation: the owner hears onClosed.
    void closedOnResign() override;
    // The process's first opening shows the page at once, every later one slides it up (kSlideInSeconds).
    static bool slideInEnabled() { return slideInEnabled_; }
    static void setSlideInEnabled(bool enabled) { slideInEnabled_ = enabled; }

private:
    bool commandsAllowed() const;
    void supportRequest(const String& url);

    std::unique_ptr<WebView> view_;
    WebPageListener* listener_ = nullptr;
    String text_;
    uint16_t pageValue_ = 0;
    String origin_;
    float screenWidth_ = 0.0f, screenHeight_ = 0.0f;
    bool closing_ = false;
    bool optionFlag_ = false;
    bool forcePortrait_ = false;
    int musicDucks_ = 0;
    static bool slideInEnabled_;
};

// Replaces the global page by a new one with table 9's webPageOption and the game's listener; an open
// page's listener hears onClosed first. Before table 9 is registered the option is read from table 9's
// data file (false when it does not load).
WebPage& resetWebPage();

} // namespace ql
