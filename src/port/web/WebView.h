#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/String.h"
#include "port/http/HttpTransport.h"

// A web view stand-in for platforms without a browser engine. It fetches a page from an https address,
// through the project's HTTP client (libcurl with certificate checks), or reads a local page from the
// bundle's web folder, keeping at most kMaxPageBytes of it as text; nothing it fetches is ever run or
// interpreted. Scripts handed to evaluateJavascript are not run either (there is no script engine): the
// last kMaxScripts are kept, which is what a page would have received. "about:blank" is the empty page
// (nothing is fetched). Other schemes (http, data, javascript, …) and local files outside the web folder
// are refused.
//
// What happens in the page reaches the owner through its IWebViewListener: every navigation is offered to
// shouldStartLoad first (false cancels it: that is how pages send the game commands), then a page ends in
// pageFinished, or pageFailed for an answer of 400 to 599 or a transfer broken after the answer began; a
// stopped load ends in pageFinished; a load that never reached a server calls nothing. A navigation ends
// with the listener it was offered to: one started or queued before setListener changed the listener
// tells no one how it ended, so a new owner of the view hears only of its own navigations. Owner's thread
// only: loads complete through pump().

namespace ql {

class HttpClient;

class IWebViewListener {
public:
    virtual ~IWebViewListener() = default;
    // Asked before every navigation; false cancels it.
    virtual bool shouldStartLoad(const String& url) = 0;
    // A one-finger right swipe on the page (only after addSwipeRightRecognizer).
    virtual void swipedRight() {}
    // The page finished loading, or its navigation was stopped.
    virtual void pageFinished(const String& url) = 0;
    // Never called by the view.
    virtual void spareHook() {}
    // The navigation failed, or the server answered 400 to 599.
    virtual void pageFailed(const String& url) = 0;
    // Never called by the view: listeners call it on themselves to end their own loading state.
    virtual void loadingEnded() {}
    // The presented view was dismissed because the application resigned active.
    virtual void closedOnResign() {}
};

class WebView {
public:
    static constexpr size_t kMaxPageBytes = 1 << 20;
    static constexpr size_t kMaxScripts = 16;
    static constexpr size_t kMaxScriptBytes = 64 * 1024;
    static constexpr size_t kMaxHistory = 64;
    static constexpr long kTimeoutMs = 10000;
    static constexpr float kProgressBarHeight = 16.0f;
    // The progress bar's fade: after this delay, over this long.
    static constexpr double kProgressFadeDelay = 0.5;
    static constexpr double kProgressFadeSeconds = 0.5;
    // The empty page: loads as a page with no text, without a request.
    static constexpr const char kBlankAddress[] = "about:blank";

    // A page the view shows inside the game's drawing (fullscreen false), or over it, filling the screen;
    // with forcePortrait a full-screen view is presented on its own, in portrait. Created hidden.
    // transport: null for the libcurl transport.
    explicit WebView(std::unique_ptr<IHttpTransport> transport = nullptr);
    WebView(bool fullscreen, bool forcePortrait, std::unique_ptr<IHttpTransport> transport = nullptr);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Not owned; null: navigations are allowed and nothing is told. A different listener takes over from
    // the navigations that start after it (setting the same one again changes nothing).
    void setListener(IWebViewListener* listener);
    IWebViewListener* listener() const { return listener_; }

    // Starts a navigation to the address (UTF-8): offered to the listener first; an https address is
    // fetched, a local path ("/…", "~/…" or "file://…") is read from the web folder, kBlankAddress is the
    // empty page. A load under way is stopped first (it ends in pageFinished). False when the listener
    // refused it or the address is none of these, or names a file outside the web folder (reported); an
    // unreadable local page fails.
    bool loadUrl(const std::string& url);
    // A navigation the page itself starts (a link or a script): links that ask for a new window load in
    // this view; navigations of frames inside the page are not loaded and never offered to the listener,
    // so an embedded frame cannot speak for the page. False when it was not started.
    enum class LinkTarget { kMainFrame, kNewWindow, kSubFrame };
    bool followLink(const std::string& url, LinkTarget target);
    // Stops the load under way: it ends in pageFinished, as a cancelled navigation does.
    void stopLoading();
    // Completes a finished load on this thread and follows its progress; true when one completed.
    bool pump();
    // Runs the progress bar's fade and the frame animation.
    void advanceTime(double seconds);
    bool isLoading() const { return loading_; }
    // The address of the latest navigation, set as soon as it starts.
    const std::string& url() const { return url_; }
    // The address of the page the view shows: the last navigation that completed with a page. A load under
    // way leaves it as it is (the previous page stays on screen until the new one arrives), so do a stopped
    // load and one that reached no server; an answer of 400 to 599 or a broken transfer leaves no page
    // (empty). Whatever decides what a page may ask of its owner reads this one, not url(): a page that
    // starts a navigation to another site is still the page shown until that navigation completes.
    const std::string& committedUrl() const { return committedUrl_; }
    // The page's text (empty before a load completes or after it failed).
    const std::string& pageText() const { return page_; }
    int loadsCompleted() const { return loadsCompleted_; }
    int loadsFailed() const { return loadsFailed_; }

    // The pages loaded before the current one, newest last.
    bool canGoBack() const { return historyIndex_ > 0; }
    // Loads the previous page again; false when there is none.
    bool goBack();

    // Keeps the script for the page (never run here); false when it is empty or over kMaxScriptBytes.
    bool evaluateJavascript(const std::string& script);
    const std::deque<std::string>& evaluatedScripts() const { return scripts_; }

    // The thin bar along the top edge that follows a load's progress (off by default).
    void setShowProgressBar(bool show);
    bool progressBarVisible() const { return barVisible_; }
    float progressBarValue() const { return barProgress_; }
    float progressBarAlpha() const { return barAlpha_; }
    // Whether the page bounces at its edges (off by default).
    void setEdgeSpringEnabled(bool enabled) { edgeSpring_ = enabled; }
    bool edgeSpringEnabled() const { return edgeSpring_; }
    // While set, touches pass through the view to what lies below.
    void setIgnoreTouches(bool ignore) { ignoreTouches_ = ignore; }
    bool ignoresTouches() const { return ignoreTouches_; }
    // Whether a touch at the point (pixels) lands on the view.
    bool takesTouchAt(float x, float y) const;
    // Makes right swipes reach the listener's swipedRight.
    void addSwipeRightRecognizer() { swipeRecognizer_ = true; }
    // A one-finger swipe on the view by (dx, dy) pixels: a right swipe (mostly rightwards, at least
    // kSwipeMinimum long) tells the listener when the recogniser was added; true when it did.
    static constexpr float kSwipeMinimum = 50.0f;
    bool swipe(float dx, float dy);

    // Places the view (pixels, converted to points by the screen scale) and shows it with an opacity
    // (0 to 1; anything else is clamped, NaN as 1). A presented view (forcePortrait) covers the screen
    // at full opacity.
    void show(float x, float y, float width, float height, float alpha);
    // Sets the frame at (fromX, fromY) and moves it to (toX, toY) over the duration (seconds); with
    // hideWhenDone the view hides when the move completes. A presented view does not move (hideWhenDone
    // hides it at once); a newer show or move interrupts the move, which then does not hide.
    void animateFrame(bool hideWhenDone, float fromX, float fromY, float toX, float toY, float width, float height,
                      float duration);
    void hide();
    void setFrame(float x, float y, float width, float height);
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    // Whether the view is in the screen's view tree (added on the first show, kept while hidden).
    bool isInViewTree() const { return inViewTree_; }
    int timesAddedToViewTree() const { return timesAdded_; }
    bool isPresented() const { return presented_; }
    bool isFullscreen() const { return fullscreen_; }
    bool forcesPortrait() const { return forcePortrait_; }
    // Frame in points.
    float x() const { return x_; }
    float y() const { return y_; }
    float alpha() const { return alpha_; }
    float width() const { return width_; }
    float height() const { return height_; }

    // Pixels per point of the screen (process-wide; 1 until the shell sets it; not positive or NaN: 1).
    static void setScreenScale(float scale);
    static float screenScale();
    // The bundle's web folder, the only place local pages load from (process-wide; empty: none).
    static void setWebFolder(const std::string& folder);
    static const std::string& webFolder();
    // The application resigns active: every presented view is dismissed and tells closedOnResign.
    static void applicationWillResignActive();

    // Whether the address is one the view fetches: https, a host, no spaces or control characters.
    static bool isLoadableUrl(const std::string& url);
    // The file a local address names inside the web folder (its real path), or empty when the address is
    // not local, or names something outside the folder or no regular file.
    static std::string localPagePath(const std::string& url);
    static bool isLocalAddress(const std::string& url);

private:
    struct Pending;
    void begin(const std::string& url, bool fromHistory, uint64_t listenerTurn);
    // The listener of the running navigation: the current one while it is the one the navigation was
    // offered to, else null.
    IWebViewListener* navigationListener() const;
    void finishProgressBar(bool animated);
    void startNext();
    // status: 200 loaded, 0 no server reached, else the failure's status.
    void complete(const std::string& url, int status, std::string page);

    std::unique_ptr<HttpClient> client_;
    std::shared_ptr<Pending> pending_;
    IWebViewListener* listener_ = nullptr;
    // Counts the listener changes; each navigation keeps the count it was offered under.
    uint64_t listenerTurn_ = 0;
    uint64_t navigationTurn_ = 0;
    uint64_t queuedTurn_ = 0;
    std::string url_;
    std::string committedUrl_;
    std::string page_;
    std::string queuedUrl_;
    bool queuedFromHistory_ = false;
    bool loadingFromHistory_ = false;
    bool pendingBack_ = false;
    bool stopRequested_ = false;
    std::vector<std::string> history_;
    size_t historyIndex_ = 0; // index of the current page in history_ (0 with none)
    std::deque<std::string> scripts_;
    bool loading_ = false;
    bool visible_ = false;
    bool fullscreen_ = false;
    bool forcePortrait_ = false;
    bool presented_ = false;
    bool inViewTree_ = false;
    int timesAdded_ = 0;
    bool showProgressBar_ = false;
    bool barVisible_ = false;
    float barProgress_ = 0.0f;
    float barAlpha_ = 1.0f;
    double barFadeClock_ = -1.0; // seconds into the fade; negative: none
    bool edgeSpring_ = false;
    bool ignoreTouches_ = false;
    bool swipeRecognizer_ = false;
    int loadsCompleted_ = 0;
    int loadsFailed_ = 0;
    float x_ = 0.0f, y_ = 0.0f, width_ = 0.0f, height_ = 0.0f;
    float alpha_ = 0.0f;
    struct Move {
        bool running = false;
        bool hideWhenDone = false;
        float fromX = 0, fromY = 0, toX = 0, toY = 0;
        double duration = 0, elapsed = 0;
    } move_;
};

// The text a script evaluated once in a hidden view at start-up gives. There is no script engine here:
// the future holds the empty text at once, as for a script that yields nothing.
std::shared_future<String> fetchScriptValue();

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
