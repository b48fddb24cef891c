/*
 * Lays web pages over the game's display objects and controls where those pages may lead. A
 * WebPanel follows an anchor object: update measures it, steps the loading indicator, fades the
 * web view in or out and pumps it, while the view's callbacks report finished pages and ask
 * whether a navigation may start. OwnWebPanel owns its view, SharedWebPanel borrows one view that
 * outlives the panels, and WebPopup wraps an OwnWebPanel in a popup. The address checks combine
 * the page's own site, the site lists of the settings table and the download manager's bases. The
 * anchor must be measured before place can give the view a size.
 */
#include "app/WebPanel.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ClientEventSenders.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/ModeManager.h"
#include "app/LinkRouter.h"
#include "app/SoundManager.h"
#include "app/WebAddressChecks.h"
#include "app/WebPage.h"
#include "core/Log.h"
#include "ui/TextField.h"
#include "core/LocalizedText.h"
#include "data/CachedColumn.h"
#include "data/LanguageSettingsTexts.h"
#include "data/SelectedGameData.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "files/DownloadManager.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"

namespace ql {

namespace wpn = web_panel;

namespace {
// One copy for all panels. They read it again whenever they measure or place, so a change reaches
// them at the next update; only the loading clip's height is worked out once, in the constructor.
WebPanelScreen& webPanelScreenState() {
    static WebPanelScreen screen;
    return screen;
}

// The transport waits here until the view is created and is then moved into it, so a view created
// after a release gets none unless a new one has been set.
struct WebPanelSharedView {
    std::unique_ptr<WebView> view;
    std::unique_ptr<IHttpTransport> transport;
    bool firstFinishReported = false;
};

WebPanelSharedView& webPanelSharedView() {
    static WebPanelSharedView shared;
    return shared;
}
} // namespace

void setWebPanelScreen(const WebPanelScreen& screen) {
    webPanelScreenState() = screen;
}

const WebPanelScreen& webPanelScreen() {
    return webPanelScreenState();
}

namespace {
// The second list of the same row holds the download pages' entries. A missing table or row gives
// an empty list, and empty entries are dropped, so callers only see usable texts.
std::vector<String> settingsSiteList(const char* setting, bool second) {
    std::vector<String> list;
    DataTable09* settings = DataTable09::getRegistered();
    const Table03Data* row = settings != nullptr ? settings->findSetting(String(setting), false) : nullptr;
    if (row == nullptr) {
        return list;
    }
    const StringArray& texts = second ? row->textValues2 : row->textValues;
    for (int i = 0; i < texts.count(); ++i) {
        if (!texts[i].isEmpty()) {
            list.push_back(texts[i]);
        }
    }
    return list;
}
} // namespace

std::vector<String> settingsSiteHosts(bool downloadPages) {
    return settingsSiteList(wpn::kSiteHostsSetting, downloadPages);
}

std::vector<String> settingsSitePrefixes(bool downloadPages) {
    return settingsSiteList(wpn::kSitePrefixesSetting, downloadPages);
}

// A base that names an entry page stands for its whole folder; any other base is returned
// unchanged.
String siteOfBase(const String& base) {
    const String name = webPageName(base);
    for (const char* entry : wpn::kEntryPageNames) {
        if (name == entry) {
            const std::string_view text = base.view();
            // The search for the last slash starts at the query or fragment, so a slash inside
            // those is not taken for the folder's end: "x/shop/page?a=/b" is cut to "x/shop/".
            const size_t cut = text.rfind(wpn::kPathSeparator, text.find_first_of("?#"));
            return cut == std::string_view::npos ? base : String(std::string(text.substr(0, cut + 1)).c_str());
        }
    }
    return base;
}

// A local address is decided by its path alone and never reaches the site lists. For others the
// base's own site is tried first, then the general lists together with WebPage's allowed sites,
// and last the download addresses.
bool isAddressAllowed(const String& url, const String& base) {
    const std::string page(url.c_str());
    if (WebView::isLocalAddress(page)) {
        return !WebView::localPagePath(page).empty();
    }
    if (!base.isEmpty() && isSameSite(url, siteOfBase(base))) {
        return true;
    }
    std::vector<String> prefixes = settingsSitePrefixes(false);
    prefixes.insert(prefixes.end(), WebPage::allowedSites().begin(), WebPage::allowedSites().end());
    return matchesSiteLists(url, settingsSiteHosts(false), prefixes) || isDownloadAddress(url);
}

const String& selectedGamePageAddress() {
    // Only the column object is kept between calls; the row is fetched each time, so a newly
    // selected game is followed.
    static const CachedTextColumn page(language_texts::kWebPageColumn);
    return page.readCachedColumnText(getSelectedGameData());
}

bool isSelectedGameAddress(const String& url) {
    return isAddressAllowed(url, selectedGamePageAddress());
}

bool isDownloadAddress(const String& url) {
    const std::string page(url.c_str());
    if (WebView::isLocalAddress(page)) {
        return !WebView::localPagePath(page).empty();
    }
    // The manager's three bases (while there is a manager), then table 9's download site lists.
    std::vector<String> sites;
    if (const DownloadManager* downloads = DownloadManager::global()) {
        for (int index = 0; index < 3; ++index) {
            const String base = downloads->getBaseUrlPrefix(index);
            if (!base.isEmpty()) {
                sites.push_back(base);
            }
        }
    }
    const std::vector<String> prefixes = settingsSitePrefixes(true);
    sites.insert(sites.end(), prefixes.begin(), prefixes.end());
    return matchesSiteLists(url, settingsSiteHosts(true), sites);
}

// Gives the last path segment without query or fragment. A path ending in a slash and an address
// that can't be parsed both give an empty name.
String webPageName(const String& url) {
    WebAddress address;
    if (!parseWebAddress(url.c_str(), address)) {
        return String();
    }
    const std::string path(address.path.c_str());
    const size_t slash = path.rfind('/');
    return String(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
}

// A base ending in a page suffix loses its last segment, any other gets a closing slash: "x/shop"
// and "//news" give "x/shop/news". An empty relative part gives the folder itself, which WebPopup
// uses as its panel's site.
String relativePageAddress(const String& base, const String& relative) {
    std::string address(base.c_str());
    if (address.empty() || address.back() != wpn::kPathSeparator) {
        bool namesPage = false;
        for (const char* suffix : wpn::kPageSuffixes) {
            const std::string end(suffix);
            namesPage = namesPage ||
                        (address.size() >= end.size() && address.compare(address.size() - end.size(), end.size(), end) == 0);
        }
        const size_t slash = address.rfind(wpn::kPathSeparator);
        if (namesPage && slash != std::string::npos) {
            address.resize(slash + 1);
        } else {
            address.push_back(wpn::kPathSeparator);
        }
    }
    std::string rest(relative.c_str());
    while (!rest.empty() && rest.front() == wpn::kPathSeparator) {
        rest.erase(0, 1);
    }
    return String((address + rest).c_str());
}

// ---- WebPanel ----

WebPanel::WebPanel(DisplayObject* anchorObject) : anchor(anchorObject) {
    loadingClipOwned_ = std::make_unique<Sprite>();
    loadingClip = loadingClipOwned_.get();
    const WebPanelScreen& screen = webPanelScreen();
    // The insets are divided by the scale to bring them into display units before the middle is
    // taken. With height 720, insets totalling 80 and scale 2 this is (720 - 40) * 0.5 = 340.
    loadingClip->setY((screen.height - (screen.top + screen.bottom) / screen.effectiveScale()) * 0.5f);
    loadingClip->setAlpha(0.0f);
    loadingClip->setVisible(false);
    addChild(loadingClip);
    pageOwner.view = nullptr;
}

WebPanel::~WebPanel() {
    restoreMusic();
    // The clip is a member and so is destroyed before the base class; it has to leave the child
    // list first, or the base would be left with a dangling pointer.
    if (loadingClip != nullptr) {
        removeChild(loadingClip);
    }
}

// Stage bounds are multiplied by the scale to get the units the web view is placed in. Without an
// anchor the rectangle is empty, which keeps place from showing anything and makes update treat
// the panel as off screen.
void WebPanel::measureAnchor() {
    if (anchor == nullptr) {
        anchorBounds = {0, 0, 0, 0};
        return;
    }
    const QuadRect bounds = anchor->getStageBounds();
    const float s = webPanelScreen().effectiveScale();
    anchorBounds = {bounds.left * s, bounds.top * s, bounds.right * s, bounds.bottom * s};
}

void loadAnchoredPage(AnchoredWebScreen& screen, const String& url) {
    if (screen.webView == nullptr) {
        return;
    }
    screen.webView->loadUrl(url.c_str());
    if (!screen.webView->isVisible()) {
        layOutAnchoredView(screen);
    }
}

// The rectangle is stored even when it is empty and false is returned. The left inset is added
// only in the call to show, so anchorRect stays free of it, as anchorBounds does in
// WebPanel::place.
bool layOutAnchoredView(AnchoredWebScreen& screen) {
    if (screen.webView == nullptr || screen.anchor == nullptr) {
        return false;
    }
    const QuadRect bounds = screen.anchor->getStageBounds();
    const float s = webPanelScreen().effectiveScale();
    screen.anchorRect = {bounds.left * s, bounds.top * s, bounds.right * s, bounds.bottom * s};
    const float width = screen.anchorRect.right - screen.anchorRect.left;
    const float height = screen.anchorRect.bottom - screen.anchorRect.top;
    if (width > 0.0f && height > 0.0f) {
        screen.webView->show(screen.anchorRect.left + webPanelScreen().left, screen.anchorRect.top, width, height,
                             screen.alpha);
        return true;
    }
    return false;
}

void WebPanel::loadPage(const String& url) {
    // Kept so that onPageFinished and onShouldStartLoad can tell this page from others the view
    // moves to.
    requestedUrl = url;
    onRequestedPage = true;
    // A second load while one is running keeps the clock going, so the timeout counts from the
    // first and repeated loads can't put it off.
    if (!loading) {
        loading = true;
        loadingTime = 0.0f;
    }
    if (webView != nullptr) {
        webView->loadUrl(url.c_str());
    }
}

void WebPanel::openPage(int index, const String& extraPath) {
    const DownloadManager* downloads = DownloadManager::global();
    loadPage(downloads != nullptr ? downloads->getPageUrl(index, extraPath) : String());
    openedIndex = index;
    // place gives the view its rectangle by showing it, so hiding must come second. The page then
    // stays out of sight until update fades it in after loading.
    place();
    hideWebView();
}

void WebPanel::openFirstPage() {
    const DownloadManager* downloads = DownloadManager::global();
    loadPage(downloads != nullptr ? downloads->getFirstPageUrl() : String());
    openedIndex = 0;
    place();
    hideWebView();
}

void WebPanel::openAddress(const String& url) {
    loadPage(url);
    place();
    hideWebView();
}

void WebPanel::place() {
    const float width = anchorBounds.right - anchorBounds.left;
    const float height = anchorBounds.bottom - anchorBounds.top;
    if (webView != nullptr && width > 0.0f && height > 0.0f) {
        webView->show(anchorBounds.left + webPanelScreen().left, anchorBounds.top, width, height, webAlpha);
    }
}

// A page can lower the music and be closed before it sends the matching command. Hiding and the
// destructors therefore come through here, or the music would stay low.
void WebPanel::restoreMusic() {
    musicLowered = pageOwner.musicDucks;
    if (musicLowered > 0) {
        musicDuckReset(pageOwner.musicDucks); // fades the music back to full
    }
    musicLowered = 0;
}

void WebPanel::hideWebView() {
    if (webView != nullptr && webView->isVisible()) {
        webView->hide();
    }
    // Runs even when the view is already hidden. While a panel is faded out, update gets here
    // every frame, so a hidden page can't keep the music down.
    restoreMusic();
}

void WebPanel::pageFailed(const String& /*url*/) {
    // A failed page ends the loading state like a finished one, so the panel fades in.
    loadingEnded();
}

void WebPanel::onLoadingEnded() {
    if (loading) {
        loading = false;
        loadingTime = 0.0f;
    }
}

// Any finished page ends the loading state, even one that wasn't asked for; the return value tells
// the two apart.
bool WebPanel::onPageFinished(const String& url) {
    onRequestedPage = url == requestedUrl;
    onLoadingEnded();
    return onRequestedPage;
}

void WebPanel::onSwipedRight() {
    ++swipesHome;
    // The swipe leads to the current home screen's open action of kind 5.
    GameInstance* game = GameInstance::current();
    ModeManager* modes = game != nullptr ? game->modeManager() : nullptr;
    // The cast is unchecked: currentHomeMode must give a HomeMode or null.
    auto* home = modes != nullptr ? static_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
    HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    if (holder != nullptr && holder->homeScreen != nullptr) {
        holder->homeScreen->openAction(HomeScreen::kWebSwipeAction, String(kSwipeActionText));
    }
}

bool WebPanel::commandsAllowed() const {
    // The page already committed in the view is what counts, because the command address says
    // nothing about who sent it.
    return webView != nullptr && acceptsAddress(String(webView->committedUrl().c_str()));
}

void WebPanel::handleCommand(const String& command) {
    handleWebCommand(pageOwner, command);
    // Commands change the count inside pageOwner, so the panel's copy has to be taken again after
    // each one.
    musicLowered = pageOwner.musicDucks;
    if (command == String(web_command::kResume) && loading) {
        // The page says it is ready: the panel stops waiting for it.
        loading = false;
        loadingTime = 0.0f;
    }
}

// Returns true only for an address the view itself should load. Deep links and commands are sorted
// out first, so that neither reaches the last branch and is handed to openUrl.
bool WebPanel::onShouldStartLoad(const String& url) {
    if (isDeepLink(url)) {
        resolveDeepLink(url, true);
        return false;
    }
    if (url.startsWith(web_command::kCommandPrefix)) {
        const String command = webCommandFromAddress(url); // the prefix and its markers dropped
        if (commandsAllowed() && !command.isEmpty()) {
            handleCommand(command);
        } else {
            ++ignoredCommands;
            debugLog("web panel: a command from a page that is not the game's was ignored");
        }
        return false;
    }
    if (acceptsAddress(url)) {
        reportAddress(url);
        onRequestedPage = url == requestedUrl;
        // Moving to the loading page starts the waiting state again with a fresh clock, so the
        // view fades out and the indicator can return. If loading is already under way, its clock
        // is left alone.
        if (webPageName(url) == String(wpn::kLoadingPageName) && !loading) {
            loading = true;
            loadingTime = 0.0f;
        }
        return true;
    }
    // Anything else leaves the game through its link handler (https only), never in the panel.
    ++outsideLinks;
    if (GameInstance* game = GameInstance::current()) {
        game->openUrl(url, String());
    }
    return false;
}

void WebPanel::stepIndicator(float dt) {
    if (loadingClip == nullptr) {
        return;
    }
    // Kept as a float: the clip's 8-bit alpha would lose the small steps of each frame.
    float alpha = indicatorAlpha;
    if (isLoading()) {
        // If the delay were 1 s, a frame of 0.05 s ending at 1.02 s would add only 0.02 s worth of
        // fade, so the speed of the fade doesn't depend on where the frames fall. Before the delay
        // alpha is forced to 0, which also cuts off an indicator still fading from an earlier
        // load.
        if (loadingTime >= wpn::kIndicatorDelay) {
            // Only the time past the delay counts.
            alpha += wpn::kIndicatorFadeRate * std::min(dt, loadingTime - wpn::kIndicatorDelay);
        } else {
            alpha = 0.0f;
        }
        alpha = std::clamp(alpha, 0.0f, 1.0f);
        loadingClip->setVisible(true);
    } else {
        alpha = std::clamp(alpha - wpn::kIndicatorFadeRate * dt, 0.0f, 1.0f);
        loadingClip->setVisible(alpha > wpn::kVisibleAlpha);
    }
    indicatorAlpha = alpha;
    loadingClip->setAlpha(alpha);
}

// Fading in calls place every frame, so the view follows a moving anchor. Fading out leaves the
// view where it was last placed and hides it once webAlpha has run down, or at once when the
// anchor is past the right edge or has no width.
void WebPanel::fadeView(float dt, bool fadeIn) {
    const float w = webPanelScreen().width;
    if (fadeIn) {
        webAlpha = std::min(webAlpha + wpn::kViewFadeRate * dt, 1.0f);
        place();
        return;
    }
    webAlpha = std::max(webAlpha - wpn::kViewFadeRate * dt, 0.0f);
    const bool gone = anchorBounds.left > w || anchorBounds.right - anchorBounds.left <= 0.0f;
    if (webAlpha <= wpn::kVisibleAlpha || gone) {
        hideWebView();
    }
}

void WebPanel::update(float dt) {
    loadingTime += dt;
    // The clock isn't set back here, so a first download page that finishes after the timeout is
    // still reported with the time since loading began.
    if (loading && loadingTime >= wpn::kLoadingTimeout) {
        loading = false; // shown anyway
    }
    measureAnchor();
    stepIndicator(dt);
    bool covered = false;
    if (const PopupManager* popups = PopupManager::findInstance()) {
        const Popup* top = popups->getTopPopup();
        // Any popup on top covers the panel except the one findOpenPopupType88 returns. If that
        // gives null, every top popup covers it.
        covered = top != nullptr && top != popups->findOpenPopupType88();
    }
    // This affects the panel's display objects only. The web view is no child of the panel and has
    // to be taken away through canShow and fadeView.
    setVisible(!covered);
    const float w = webPanelScreen().width;
    const bool sized = anchorBounds.right - anchorBounds.left > 0.0f && anchorBounds.bottom - anchorBounds.top > 0.0f;
    const bool canShow = !covered && sized && !loading && !(anchorBounds.left > w) &&
                         anchorBounds.right != anchorBounds.left;
    fadeView(dt, canShow);
    // SharedWebPanel reads this when a page finishes, to hold back its report while the panel is
    // out of sight.
    offScreen = anchorBounds.left > w || anchorBounds.right == anchorBounds.left;
    if (webView != nullptr) {
        // Pumped whether or not the view is shown, since pages load while it is hidden.
        webView->pump();
    }
}

// ---- OwnWebPanel ----

OwnWebPanel::OwnWebPanel(DisplayObject* anchorObject, const String& site, std::unique_ptr<IHttpTransport> transport)
    : WebPanel(anchorObject), site_(site) {
    measureAnchor();
    view_ = std::make_unique<WebView>(false, false, std::move(transport));
    webView = view_.get();
    pageOwner.view = webView;
    // The view holds a plain pointer to this panel, which the destructor must take back.
    view_->setListener(this);
    view_->setEdgeSpringEnabled(true);
    view_->hide();
}

OwnWebPanel::~OwnWebPanel() {
    restoreMusic();
    // view_ is destroyed after this body, so the listener is cleared while the panel is still
    // whole. By the time the WebPanel destructor runs the view is gone, so that destructor must
    // not use webView.
    if (view_ != nullptr) {
        view_->setListener(nullptr);
    }
}

void OwnWebPanel::update(float dt) {
    WebPanel::update(dt);
}

bool OwnWebPanel::onPageFinished(const String& url) {
    return WebPanel::onPageFinished(url);
}

bool OwnWebPanel::acceptsAddress(const String& url) const {
    // With no site given, the selected game's page is looked up at each check, so the accepted
    // addresses change with the selection.
    return site_.isEmpty() ? isSelectedGameAddress(url) : isAddressAllowed(url, site_);
}

// ---- the shared view and SharedWebPanel ----

WebView& sharedDownloadWebView() {
    // Created by the first call. Code that only wants to know whether the view exists must ask
    // hasSharedDownloadWebView, or it would bring one into being.
    WebPanelSharedView& shared = webPanelSharedView();
    if (shared.view == nullptr) {
        shared.view = std::make_unique<WebView>(false, false, std::move(shared.transport));
    }
    return *shared.view;
}

bool hasSharedDownloadWebView() {
    return webPanelSharedView().view != nullptr;
}

// Panels hold a plain pointer to this view, so a SharedWebPanel must not be updated after this
// call. The first-page flag is kept.
void releaseSharedDownloadWebView() {
    webPanelSharedView().view.reset();
}

// Takes effect when the next view is created; a view that already exists keeps the transport it
// was given.
void setSharedDownloadWebViewTransport(std::unique_ptr<IHttpTransport> transport) {
    webPanelSharedView().transport = std::move(transport);
}

SharedWebPanel::SharedWebPanel(DisplayObject* anchorObject) : WebPanel(anchorObject) {
    measureAnchor();
    WebView& view = sharedDownloadWebView();
    webView = &view;
    pageOwner.view = webView;
    // The view may come from an earlier panel, so the listener, the edge spring and the hidden
    // state are set each time rather than once at creation.
    view.setListener(this);
    view.setEdgeSpringEnabled(true);
    view.hide();
}

SharedWebPanel::~SharedWebPanel() {
    restoreMusic();
    // The existence test must come first, because sharedDownloadWebView would otherwise create a
    // new view just for the comparison.
    if (hasSharedDownloadWebView() && webView == &sharedDownloadWebView()) {
        webView->hide();
        webView->setListener(nullptr);
        // The view stays warm for the next panel, on an empty page. Offered to no listener, the blank page
        // (and any navigation still running) ends unheard: the next panel hears only of the pages it asks for.
        if (DownloadManager::global() != nullptr) {
            webView->loadUrl(wpn::kWarmAddress);
        } else {
            releaseSharedDownloadWebView();
        }
    }
    webView = nullptr;
}

bool firstDownloadPageReported() {
    return webPanelSharedView().firstFinishReported;
}

void resetFirstDownloadPageReport() {
    webPanelSharedView().firstFinishReported = false;
}

void SharedWebPanel::update(float dt) {
    WebPanel::update(dt);
}

bool SharedWebPanel::onPageFinished(const String& url) {
    // The time is taken before the loading state ends (which sets it back to 0).
    const float loadedAfter = loadingTime;
    const bool requested = WebPanel::onPageFinished(url);
    WebPanelSharedView& shared = webPanelSharedView();
    // The flag is kept beside the shared view, not in the panel, so only one report is made across
    // all panels until it is reset. A page that finishes off screen doesn't use it up.
    if (!shared.firstFinishReported && !offScreen) {
        shared.firstFinishReported = true;
        ++firstFinishReports;
        // Seconds become whole milliseconds with the rest cut off: 1.2507 s is reported as 1250.
        const int milliseconds = static_cast<int>(loadedAfter * 1000.0f);
        debugLog(String::format("web panel: the first download page finished after %d ms", milliseconds));
        sendClientEvent(String(wpn::kFirstPageEvent), String(wpn::kFirstPageCategory),
                        String(wpn::kFirstPageDetail), String::format("%d", milliseconds));
    }
    return requested;
}

bool SharedWebPanel::acceptsAddress(const String& url) const {
    return isDownloadAddress(url);
}

void SharedWebPanel::reportAddress(const String& url) {
    // The warm address is the empty page an ending panel leaves behind, so it isn't logged as a
    // download page.
    if (url != String(wpn::kWarmAddress)) {
        debugLog(String::format("web panel: download page %s", webPageName(url).c_str()));
    }
}

// ---- WebPopup ----

WebPopup::WebPopup(const String& clipFile, const String& exportName, const String& anchorName, const String& page,
                   std::unique_ptr<IHttpTransport> transport)
    : Panel(clipFile, exportName, PanelLook()) { // a built-in clip file as well as a loaded one
    const WebPanelScreen& screen = webPanelScreen();
    const float s = screen.effectiveScale();
    setX((screen.width - (screen.left + screen.right) / s) * 0.5f);
    if (MovieClip* clip = getClip()) {
        if (auto* title = dynamic_cast<TextField*>(clip->findDescendantByName(String(wpn::kPopupTitleField)))) {
            title->setText(String(*getLocalizedText(wpn::kPopupTitleKey)));
        }
        if (DisplayObject* part = clip->findDescendantByName(String(wpn::kPopupShownPart))) {
            part->setVisible(true);
        }
    }
    // An empty name and a name the clip doesn't have both lead to the fallback area below.
    DisplayObject* anchorObject = anchorName.isEmpty() ? nullptr : findMovieClip(anchorName.c_str());
    if (anchorObject == nullptr) {
        // Without the named child the page covers the design area.
        fallbackAnchor_ = std::make_unique<Shape>();
        ShapeItem area;
        // Centred on the popup's x, 90% of the design area.
        const float halfWidth = wpn::kPopupDesignHeight * 8.0f / 9.0f * 0.9f;
        // The half width is 8/9 * 0.9 = 0.8 of the design height, so the full width is 1.6 times
        // it, or 90% of a 16:9 area. Top and bottom leave out 5% each.
        area.rect = {-halfWidth, wpn::kPopupDesignHeight * 0.05f, halfWidth, wpn::kPopupDesignHeight * 0.95f};
        // Fully transparent, since the shape is needed only for its bounds.
        area.rgba = {0, 0, 0, 0};
        fallbackAnchor_->setItems({area});
        addChild(fallbackAnchor_.get());
        anchorObject = fallbackAnchor_.get();
    }
    // The height left between the insets, as a share of the design height. At 0.9 the anchor's
    // size and position both shrink to 90%, which keeps its place in proportion to the popup's
    // origin.
    const float c = (screen.height - (screen.top + screen.bottom) / s) / wpn::kPopupDesignHeight;
    anchorObject->setScale(anchorObject->getScaleX() * c, anchorObject->getScaleY() * c);
    anchorObject->setPosition(anchorObject->getX() * c, anchorObject->getY() * c);
    // The page given, else the selected row's page, else the default.
    base_ = !page.isEmpty() ? page : !selectedGamePageAddress().isEmpty() ? selectedGamePageAddress() : String(wpn::kDefaultPopupPage);
    // The popup's pages are those of its page's folder.
    panel_ = std::make_unique<OwnWebPanel>(anchorObject, relativePageAddress(base_, String()), std::move(transport));
    addChild(panel_.get());
    // place works from the last measured rectangle, so the anchor is measured once more before the
    // page is placed.
    panel_->measureAnchor();
    panel_->loadPage(base_);
    panel_->place();
    if (MessageManager* messages = MessageManager::global()) {
        if (auto opened = makeCatalogueMessage(wpn::kOpenedType)) {
            openedNoticeSent = messages->sendMessage(MessagePtr(opened.release()));
        }
    }
}

WebPopup::~WebPopup() {
    // Both children are owned by members that are destroyed before the base class, so they are
    // taken off the child list first.
    if (panel_ != nullptr) {
        removeChild(panel_.get());
    }
    if (fallbackAnchor_ != nullptr) {
        removeChild(fallbackAnchor_.get());
    }
}

void WebPopup::showRelative(const String& relative) {
    // Resolved against the popup's first page, not the one now showing, so calls don't add up: "a"
    // and then "b" opens "b" in the base folder.
    panel_->loadPage(relativePageAddress(base_, relative));
    panel_->place();
}

void WebPopup::step(float dt) {
    panel_->update(dt);
}

} // namespace ql
