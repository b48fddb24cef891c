/*
 * Loads one page at a time for a web view and keeps its history, progress bar, frame and
 * visibility as plain state; fetched pages are held as text, and no drawing happens here. A load
 * goes from loadUrl() to begin(), which fetches over https or reads a file of the web folder, and
 * its result is queued as a task. The owner has to call pump() regularly: it runs those tasks, and
 * complete() then updates the history, tells the listener and starts a queued load. advanceTime()
 * drives the bar's fade and the frame's movement. The screen scale, the web folder and the list of
 * live views are shared by all views, and WebViewHost at the end computes a frame in pixels and
 * hands it to its view.
 */
#include "port/web/WebView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "port/http/HttpClient.h"

namespace ql {

// Completions posted from the transport's thread, run by pump() on the owner's.
struct WebView::Pending {
    // Held just long enough to add to or take the list, never while a task runs, because a task
    // may start a load that locks it again.
    std::mutex mutex;
    // Tasks made in begin() capture the view's raw pointer, so they may run only while the view is
    // alive; pump() is what runs them.
    std::vector<std::function<void()>> tasks;
};

namespace {

constexpr const char* kWebViewFilePrefix = "file://";
constexpr const char* kWebViewHomePrefix = "~/";

// Pixels per point. It is used as a divisor, and setScreenScale() keeps it finite and above zero.
float g_webViewScreenScale = 1.0f;
std::string g_webViewFolder;
// Every live view, for the resign notice (main thread only).
std::vector<WebView*> g_webViews;

// compare() clips the range to the text's length, so a text shorter than the prefix simply
// compares unequal.
bool webViewStartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The real path of a path, or empty when it does not resolve.
std::string webViewRealPath(const std::string& path) {
    // With a null second argument realpath() allocates the result, so it has to be released with
    // free() after the copy.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::string();
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// The bytes of a regular file of at most limit bytes; false when it cannot be read or is larger.
bool webViewReadFile(const std::string& path, size_t limit, std::string& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    out.clear();
    char buffer[8192];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // out never exceeds limit, so the subtraction cannot wrap. With a limit of 10000, the
        // first 8192 bytes leave 1808, and a second chunk of 1809 is refused. On refusal out still
        // holds the part already read, so callers must look at the result first.
        if (n > limit - out.size()) {
            ok = false;
            break;
        }
        out.append(buffer, n);
    }
    // fread() returns 0 both at the end of the file and on an error; ferror() tells them apart.
    ok = ok && std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

} // namespace

WebView::WebView(std::unique_ptr<IHttpTransport> transport) : WebView(false, false, std::move(transport)) {}

WebView::WebView(bool fullscreen, bool forcePortrait, std::unique_ptr<IHttpTransport> transport)
    : pending_(std::make_shared<Pending>()), fullscreen_(fullscreen), forcePortrait_(fullscreen && forcePortrait) {
    // The client's posting function holds a weak reference, so a completion that arrives once the
    // view's queue is gone is dropped instead of keeping the queue alive.
    std::weak_ptr<Pending> weak = pending_;
    client_ = std::make_unique<HttpClient>(
        [weak](std::function<void()> task) {
            if (auto pending = weak.lock()) {
                std::lock_guard<std::mutex> lock(pending->mutex);
                pending->tasks.push_back(std::move(task));
            }
        },
        std::move(transport));
    g_webViews.push_back(this);
}

WebView::~WebView() {
    // Cleared first, so that nothing during the teardown can reach the listener through this view.
    listener_ = nullptr;
    g_webViews.erase(std::remove(g_webViews.begin(), g_webViews.end(), this), g_webViews.end());
    client_.reset(); // waits for a running fetch; its posted completion is dropped with pending_
}

// Zero, negative, infinite and NaN scales fall back to 1.
void WebView::setScreenScale(float scale) { g_webViewScreenScale = (scale > 0.0f && std::isfinite(scale)) ? scale : 1.0f; }

float WebView::screenScale() { return g_webViewScreenScale; }

void WebView::setWebFolder(const std::string& folder) { g_webViewFolder = folder; }

const std::string& WebView::webFolder() { return g_webViewFolder; }

void WebView::applicationWillResignActive() {
    // Iterates over a copy, because a view destroyed in a callback erases itself from g_webViews
    // and would invalidate the loop's iterators.
    const std::vector<WebView*> views = g_webViews;
    for (WebView* view : views) {
        // A listener may destroy other views: only those still alive are dismissed.
        if (std::find(g_webViews.begin(), g_webViews.end(), view) == g_webViews.end() || !view->presented_) {
            continue;
        }
        // Cleared before the callback, so the listener already finds the view dismissed and the
        // view is not touched after the call, which may have destroyed it.
        view->presented_ = false;
        if (view->listener_ != nullptr) {
            view->listener_->closedOnResign();
        }
    }
}

bool WebView::isLoadableUrl(const std::string& url) {
    static const std::string kScheme = "https://";
    if (url.size() <= kScheme.size() || url.size() > 2048 || url.compare(0, kScheme.size(), kScheme) != 0) {
        return false;
    }
    for (const char c : url) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there
        // and be taken for a control character.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') {
            return false;
        }
    }
    const char first = url[kScheme.size()];
    return first != '/' && first != '@' && first != ':';
}

bool WebView::isLocalAddress(const std::string& url) {
    return (!url.empty() && url[0] == '/') || webViewStartsWith(url, kWebViewHomePrefix) ||
           webViewStartsWith(url, kWebViewFilePrefix);
}

// Turns a local address into the real path of a regular file below the web folder, or returns
// empty. Without a web folder every address is refused. Both loadUrl() and begin() rely on the
// empty result to mean "not loadable".
std::string WebView::localPagePath(const std::string& url) {
    if (!isLocalAddress(url) || g_webViewFolder.empty() || url.size() > 4096) {
        return std::string();
    }
    // The query and fragment are not part of the file name: "/web/a.html?x=1#top" names
    // /web/a.html.
    std::string path = url.substr(0, url.find_first_of("?#"));
    if (webViewStartsWith(path, kWebViewFilePrefix)) {
        path.erase(0, std::strlen(kWebViewFilePrefix)); // "file:///x" names /x; "file://host/x" is refused
    } else if (webViewStartsWith(path, kWebViewHomePrefix)) {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') {
            return std::string();
        }
        // substr(1) drops the tilde and keeps the slash, so "~/a.html" with HOME at /home/u
        // becomes /home/u/a.html.
        path = std::string(home) + path.substr(1);
    }
    // A path with an embedded NUL is refused, since the C calls below would see just the part
    // before it.
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) {
        return std::string();
    }
    // Both sides are resolved before they are compared, so ".." and symbolic links are judged by
    // where they lead.
    const std::string folder = webViewRealPath(g_webViewFolder);
    const std::string real = webViewRealPath(path);
    struct stat info {};
    // The slash after the folder's name is required, otherwise /web would also admit
    // /website/a.html. The size test comes first so that real[folder.size()] is within the string.
    if (folder.empty() || real.size() <= folder.size() + 1 || real.compare(0, folder.size(), folder) != 0 ||
        real[folder.size()] != '/' || ::stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::string();
    }
    return real;
}

void WebView::setListener(IWebViewListener* listener) {
    if (listener != listener_) {
        listener_ = listener;
        // Each change of listener starts a new turn. A load remembers the turn it was offered in,
        // so a listener set midway is not told about a load it never saw, even if the same pointer
        // is set again later.
        ++listenerTurn_;
    }
}

IWebViewListener* WebView::navigationListener() const {
    return navigationTurn_ == listenerTurn_ ? listener_ : nullptr;
}

bool WebView::loadUrl(const std::string& url) {
    // Taken before the callback: if shouldStartLoad() swaps the listener, the load still belongs
    // to the old turn and the new listener hears nothing of it.
    const uint64_t turn = listenerTurn_; // the listener it is offered to
    if (listener_ != nullptr && !listener_->shouldStartLoad(String(url.c_str()))) {
        return false; // the page's command, or an address the owner sends elsewhere
    }
    // The blank address is neither local nor https, so it has to be let through by name. The check
    // follows the listener's answer, which is why the listener also sees addresses that are
    // refused here.
    if (url != kBlankAddress && (isLocalAddress(url) ? localPagePath(url).empty() : !isLoadableUrl(url))) {
        reportError("WebView: only https addresses and pages of the web folder are loaded", false);
        return false;
    }
    if (loading_) {
        // The running load is stopped (it ends in pageFinished); this one starts after it.
        queuedUrl_ = url;
        // There is one queue slot: another address given before the stopped load has ended
        // replaces this one. The turn and the history flag are stored with it, since both may
        // change before startNext() uses them.
        queuedTurn_ = turn;
        queuedFromHistory_ = pendingBack_;
        pendingBack_ = false;
        stopLoading();
        return true;
    }
    begin(url, pendingBack_, turn);
    pendingBack_ = false;
    return true;
}

bool WebView::followLink(const std::string& url, LinkTarget target) {
    if (target == LinkTarget::kSubFrame) {
        return false;
    }
    return loadUrl(url); // a new window's link loads here: no second view is made
}

bool WebView::goBack() {
    if (!canGoBack()) {
        return false;
    }
    // Tells loadUrl() that the load moves back. historyIndex_ itself changes in complete() on
    // success, so a failed or stopped load leaves the position as it was.
    pendingBack_ = true;
    const bool started = loadUrl(history_[historyIndex_ - 1]);
    // loadUrl() can return before it consumes the flag, for example when the listener declines;
    // left set, it would mark the next ordinary load as a step back.
    pendingBack_ = false;
    return started;
}

void WebView::stopLoading() {
    // A second request during the same stop does nothing, so the client is cancelled once per
    // load.
    if (!loading_ || stopRequested_) {
        return;
    }
    // Blank and local loads have no fetch to cancel; for them this flag alone makes complete() end
    // the load as stopped.
    stopRequested_ = true;
    client_->cancel();
}

void WebView::begin(const std::string& url, bool fromHistory, uint64_t listenerTurn) {
    loading_ = true;
    navigationTurn_ = listenerTurn;
    stopRequested_ = false;
    loadingFromHistory_ = fromHistory;
    url_ = url;
    // The old text goes at once, while committedUrl_ keeps the last page's address until
    // complete() replaces or clears it.
    page_.clear();
    if (showProgressBar_) {
        barVisible_ = true;
        barProgress_ = 0.0f;
        barFadeClock_ = -1.0;
    }
    if (url == kBlankAddress) {
        // Completes through pump(), as every load does: the owner is never called back from loadUrl.
        std::lock_guard<std::mutex> lock(pending_->mutex);
        pending_->tasks.push_back([this, url]() {
            loading_ = false;
            complete(url, 200, std::string());
        });
        return;
    }
    if (isLocalAddress(url)) {
        // Resolved again although loadUrl() checked it, because a queued address may start later,
        // when the file is gone. The empty path then ends as a 404.
        const std::string path = localPagePath(url);
        std::string text;
        const bool read = !path.empty() && webViewReadFile(path, kMaxPageBytes, text);
        if (!read) {
            reportError("WebView: the local page cannot be read (or is over its size limit)", false);
        }
        std::lock_guard<std::mutex> lock(pending_->mutex);
        pending_->tasks.push_back([this, url, read, text = std::move(text)]() mutable {
            loading_ = false;
            // loading_ is cleared before complete(), so a listener may start a new load from its
            // callback. After a failed read the text may be partial; the 404 path in complete()
            // discards it.
            complete(url, read ? 200 : 404, std::move(text));
        });
        return;
    }
    const bool started = client_->get(url, kMaxPageBytes, kTimeoutMs, [this, url](const HttpClient::Response& response) {
        loading_ = false;
        client_->setIdle();
        // Reduces the answer to what complete() distinguishes: 200 for a finished load, 0 when no
        // HTTP status came, otherwise a failure code. A 206 that did not finish becomes 599, for
        // instance, while a 404 stays 404.
        const int status = response.status == HttpClient::kDone ? 200
                           : response.httpStatus == 0         ? 0
                                                              : (response.httpStatus >= 200 && response.httpStatus < 300)
                                                                    ? 599 // the answer broke off or was too long
                                                                    : response.httpStatus;
        complete(url, status, std::string(response.body.begin(), response.body.end()));
    });
    if (!started) {
        loading_ = false;
        ++loadsFailed_;
    }
}

void WebView::complete(const std::string& url, int status, std::string page) {
    const String address(url.c_str());
    IWebViewListener* const listener = navigationListener();
    // Tested before the status, so a load that finished just as it was stopped is not committed to
    // the history.
    if (stopRequested_) {
        // A stopped navigation ends as a cancelled one does.
        stopRequested_ = false;
        finishProgressBar(false);
        if (listener != nullptr) {
            listener->pageFinished(address);
        }
    } else if (status == 200) {
        page_ = std::move(page);
        committedUrl_ = url;
        ++loadsCompleted_;
        if (loadingFromHistory_ && historyIndex_ > 0) {
            --historyIndex_;
        } else {
            // Loading a new page drops the entries ahead of the current one: with A, B, C and the
            // position on B, loading D leaves A, B, D. On an empty history the resize would add a
            // blank entry, hence the test.
            if (!history_.empty()) {
                history_.resize(historyIndex_ + 1);
            }
            history_.push_back(url);
            if (history_.size() > kMaxHistory) {
                // The oldest entry is dropped at the limit, and the index is then set from the new
                // size, so it stays on the page just added.
                history_.erase(history_.begin());
            }
            historyIndex_ = history_.size() - 1;
        }
        if (showProgressBar_ && barVisible_) {
            barAlpha_ = 1.0f;
            barProgress_ = 1.0f;
            finishProgressBar(true);
        }
        if (listener != nullptr) {
            listener->pageFinished(address);
        }
    } else if (status == 0) {
        ++loadsFailed_; // no server was reached: nothing is told, the bar is left as it is
    } else {
        ++loadsFailed_;
        committedUrl_.clear();
        finishProgressBar(false);
        if (listener != nullptr) {
            listener->pageFailed(address);
        }
    }
    startNext();
}

void WebView::startNext() {
    // If the listener began a load of its own in the callback, loading_ is set again and the
    // queued address waits for that one to end.
    if (loading_ || queuedUrl_.empty()) {
        return;
    }
    const std::string next = std::move(queuedUrl_);
    // A moved-from string has an unspecified value, so it is cleared explicitly; the emptiness
    // test above depends on it. It also has to happen before begin().
    queuedUrl_.clear();
    begin(next, queuedFromHistory_, queuedTurn_);
}

bool WebView::pump() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(pending_->mutex);
        // The list is swapped out so the tasks run unlocked. Tasks they post themselves, such as a
        // follow-up local load, wait for the next pump().
        tasks.swap(pending_->tasks);
    }
    for (std::function<void()>& task : tasks) {
        task();
    }
    // Progress exists only for a running fetch; blank and local loads go from 0 to full in
    // complete().
    if (loading_ && showProgressBar_ && barVisible_ && client_->hasTask()) {
        const float progress = client_->getProgress();
        if (progress != barProgress_) {
            barAlpha_ = 1.0f;
            barProgress_ = progress;
        }
    }
    return !tasks.empty();
}

void WebView::setShowProgressBar(bool show) {
    showProgressBar_ = show;
    if (!show) {
        finishProgressBar(false);
    }
}

void WebView::finishProgressBar(bool animated) {
    if (animated && showProgressBar_) {
        // A clock of 0 or more means the fade is running and -1 means it is not; the bar stays
        // visible until advanceTime() ends the fade.
        barFadeClock_ = 0.0;
        return;
    }
    barVisible_ = false;
    barProgress_ = 0.0f;
    barFadeClock_ = -1.0;
}

void WebView::advanceTime(double seconds) {
    // Written as a negated comparison so that NaN is refused along with zero and negative steps.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        return;
    }
    if (barFadeClock_ >= 0.0) {
        barFadeClock_ += seconds;
        // t stays 0 during the delay, then rises to 1. The easing starts fast and slows down: at t
        // = 0.5 eased is 0.75, so the bar's alpha is 0.25.
        const double t = std::clamp((barFadeClock_ - kProgressFadeDelay) / kProgressFadeSeconds, 0.0, 1.0);
        const double eased = 1.0 - (1.0 - t) * (1.0 - t);
        barProgress_ = 1.0f;
        barAlpha_ = static_cast<float>(1.0 - eased);
        if (t >= 1.0) {
            barVisible_ = false;
            barProgress_ = 0.0f;
            barFadeClock_ = -1.0;
        }
    }
    if (move_.running) {
        move_.elapsed += seconds;
        // The move is linear: from 0 to 100 over 2 seconds, x is 25 after 0.5 seconds. Capping t
        // at 1 makes a late step land exactly on the target.
        const double t = move_.duration > 0.0 ? std::min(1.0, move_.elapsed / move_.duration) : 1.0;
        x_ = static_cast<float>(move_.fromX + (move_.toX - move_.fromX) * t);
        y_ = static_cast<float>(move_.fromY + (move_.toY - move_.fromY) * t);
        if (t >= 1.0) {
            move_.running = false;
            if (move_.hideWhenDone) {
                hide();
            }
        }
    }
}

// Stores the script without running it; true means it was queued. When the queue is full the
// oldest script makes room.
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
    // The comparison is false for NaN as well, so the stored size is never negative or NaN.
    width_ = width > 0.0f ? width : 0.0f;
    height_ = height > 0.0f ? height : 0.0f;
}

namespace {
// Pixels to points: the origin rounded down, the size up.
float webViewPointsDown(float pixels) { return std::isfinite(pixels) ? std::floor(pixels / g_webViewScreenScale) : 0.0f; }
// At scale 2, 101 pixels become 51 points here and 50 in the function above. Infinite and NaN
// values become 0.
float webViewPointsUp(float pixels) { return std::isfinite(pixels) ? std::ceil(pixels / g_webViewScreenScale) : 0.0f; }
} // namespace

// Takes pixels and stores points. A forced-portrait view is presented at full opacity whatever
// alpha says; another view takes alpha limited to 0 through 1, with NaN read as 1.
void WebView::show(float x, float y, float width, float height, float alpha) {
    move_.running = false; // a move under way is interrupted and does not hide
    setFrame(webViewPointsDown(x), webViewPointsDown(y), webViewPointsUp(width), webViewPointsUp(height));
    if (forcePortrait_) {
        presented_ = true;
        alpha_ = 1.0f;
    } else {
        alpha_ = std::isnan(alpha) ? 1.0f : std::clamp(alpha, 0.0f, 1.0f);
        // hide() leaves inViewTree_ set, so showing the view again does not count as another
        // addition.
        if (!visible_ && !inViewTree_) {
            inViewTree_ = true;
            ++timesAdded_;
        }
    }
    visible_ = true;
}

void WebView::animateFrame(bool hideWhenDone, float fromX, float fromY, float toX, float toY, float width, float height,
                           float duration) {
    // A forced-portrait view does not move; only the requested hiding takes effect, and at once.
    if (forcePortrait_) {
        if (hideWhenDone) {
            hide();
        }
        return;
    }
    setFrame(webViewPointsDown(fromX), webViewPointsDown(fromY), webViewPointsUp(width), webViewPointsUp(height));
    move_.running = true;
    move_.hideWhenDone = hideWhenDone;
    // Read back after setFrame(), so the start is in the same rounded points as the target.
    move_.fromX = x_;
    move_.fromY = y_;
    move_.toX = webViewPointsDown(toX);
    move_.toY = webViewPointsDown(toY);
    move_.duration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0;
    move_.elapsed = 0.0;
    if (move_.duration == 0.0) {
        advanceTime(1.0); // no duration: the move completes at once
    }
}

void WebView::hide() {
    if (forcePortrait_) {
        presented_ = false;
    } else {
        alpha_ = 0.0f;
    }
    visible_ = false;
}

bool WebView::takesTouchAt(float x, float y) const {
    if (!visible_ || ignoreTouches_) {
        return false;
    }
    if (presented_) {
        return true;
    }
    // Touches come in pixels while the frame is in points. The right and bottom edges are
    // exclusive: with x_ at 10 and a width of 20, 10 is inside and 30 is outside.
    const float px = x / g_webViewScreenScale, py = y / g_webViewScreenScale;
    return alpha_ > 0.0f && px >= x_ && py >= y_ && px < x_ + width_ && py < y_ + height_;
}

bool WebView::swipe(float dx, float dy) {
    // The movement must go right and be at most half as much vertical: dx = 100 allows dy from -50
    // to 50, if 100 reaches the minimum. The negated tests also refuse NaN.
    if (!swipeRecognizer_ || !visible_ || !(dx >= kSwipeMinimum) || !(std::fabs(dy) <= dx / 2.0f)) {
        return false;
    }
    if (listener_ != nullptr) {
        listener_->swipedRight();
    }
    return true;
}

std::shared_future<String> fetchScriptValue() {
    std::promise<String> promise;
    // The value is set before the future is handed out, so a caller's get() returns without
    // waiting.
    promise.set_value(String());
    return promise.get_future().share();
}

namespace {
// Sizes and positions are kept within what a screen can be, so no sum below can overflow.
constexpr int64_t kMaxPixels = int64_t{1} << 24;
int64_t bounded(int64_t v) { return std::clamp(v, -kMaxPixels, kMaxPixels); }
} // namespace

// Percentages apply to the room left after margins and insets. With a width of 1000, margin 10,
// left inset 20, right inset 0 and 50 percent, the room is 1000 - 30 - 10 = 960 and the view 480
// wide. Fractions of a pixel are cut off.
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
        // Centred on the whole screen, not on the room between the edges: the 480 wide view above
        // starts at 260 however uneven the insets are.
        f.x = (w - f.width) / 2;
        f.y = topEdge;
    } else if (alignment == "bottom") {
        f.x = (w - f.width) / 2;
        f.y = h - bottomEdge - f.height;
    } else if (alignment == "left") {
        f.x = leftEdge;
        // Each half is rounded down separately, which can differ by a pixel from halving the
        // difference: 100 and 51 give 50 - 25 = 25, not 24.
        f.y = h / 2 - f.height / 2;
    } else if (alignment == "right") {
        f.x = w - rightEdge - f.width;
        f.y = h / 2 - f.height / 2;
    }
    return f;
}

WebViewHost::Frame WebViewHost::placeWebView(int64_t screenWidth, int64_t screenHeight, const WebViewInsets& insets) {
    // The frame is computed and returned even without a view. It is in pixels, and show() converts
    // it to points, so it must not be scaled beforehand.
    const Frame f = frameFor(screenWidth, screenHeight, insets);
    if (view != nullptr) {
        view->show(static_cast<float>(f.x), static_cast<float>(f.y), static_cast<float>(f.width),
                   static_cast<float>(f.height), 1.0f);
    }
    return f;
}

} // namespace ql
