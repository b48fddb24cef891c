#pragma once

#include <memory>

#include "app/WebPageCommands.h"
#include "core/String.h"
#include "port/web/WebView.h"
#include "render/BatchRenderer.h"
#include "ui/DisplayObject.h"
#include "ui/Panel.h"

// Web panels: sprites of a screen that keep a web view glued to an anchor object, fade it in and out with
// the screen and show a loading indicator while a page loads. OwnWebPanel has its own view;
// SharedWebPanel borrows the download pages' shared view (kept warm between panels). WebPopup is a panel
// holding an OwnWebPanel that shows the selected page.
//
// Navigations are outside input: a game link goes to the link router (never opened outside), a command
// address is carried out only while the view shows one of the game's own pages (a bundle page or a page
// of the panel's sites) and is always cancelled, a page of the panel's sites loads, and any other address
// is cancelled and handed to the game's link handler (https only). Main thread only.

namespace ql {

namespace web_panel {
inline constexpr float kLoadingTimeout = 10.0f;     // a page loading longer stops counting as loading
inline constexpr float kIndicatorDelay = 1.0f;      // the loading indicator waits this long
inline constexpr float kIndicatorFadeRate = 0.5f;   // alpha per second, in and out
inline constexpr float kViewFadeRate = 4.0f;        // the web view's alpha per second
inline constexpr float kVisibleAlpha = 0.001f;
inline constexpr float kPopupDesignHeight = 576.0f;
// The page names whose navigations start the loading state again.
inline constexpr const char kLoadingPageName[] = "index.html";
// A site base naming one of these pages stands for the page's folder.
inline constexpr const char kEntryPageNames[2][12] = {"index.html", "index.htm"};
// The address the shared view is kept warm with once its panel goes.
inline constexpr const char* kWarmAddress = WebView::kBlankAddress;
// The popup's page when no row names one, and the separator of relative pages.
inline constexpr const char kDefaultPopupPage[] = "https://pages.ql.invalid/popup/index.html";
inline constexpr char kPathSeparator = '/';
inline constexpr const char kPageSuffixes[2][8] = {".html", ".htm"};
inline constexpr int32_t kOpenedType = 10055;
// The popup's title: the text field of its clip of this name (anywhere in the clip) shows the localized
// text of the key; and the part of this name is made visible.
inline constexpr const char kPopupTitleField[] = "title";
inline constexpr const char kPopupTitleKey[] = "TID_WEB_POPUP_TITLE";
inline constexpr const char kPopupShownPart[] = "back_btn";
// The client event of the process's first download page that finished on screen: the loading time in
// milliseconds is its value.
inline constexpr const char kFirstPageEvent[] = "web_panel";
inline constexpr const char kFirstPageCategory[] = "download_page";
inline constexpr const char kFirstPageDetail[] = "first_load_ms";
// The site lists of the settings table (table 9): the host row lists hosts that pass as themselves or with
// any sub-domain, the prefix row https site prefixes (a page inside the prefix's path); the rows' first
// lists (TextValues) are the game's own sites, their second lists (TextValues2) the download pages' sites.
// A missing row lists nothing.
inline constexpr const char kSiteHostsSetting[] = "WebSiteHosts";
inline constexpr const char kSitePrefixesSetting[] = "WebSitePrefixes";
} // namespace web_panel

// The site lists of table 9 (web_panel::kSiteHostsSetting / kSitePrefixesSetting): the own sites' lists, or
// with downloadPages the download pages' lists; empty without table 9 or the row.
std::vector<String> settingsSiteHosts(bool downloadPages);
std::vector<String> settingsSitePrefixes(bool downloadPages);

// The screen the panels measure against: pixels, the safe-area insets and the content scale (0 counts
// as 0.1). The client sets it from its stage.
struct WebPanelScreen {
    float width = 0.0f;
    float height = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    float scale = 1.0f;
    float effectiveScale() const { return scale == 0.0f ? 0.1f : scale; }
};
void setWebPanelScreen(const WebPanelScreen& screen);
const WebPanelScreen& webPanelScreen();

// Whether a page of that address may load in (and command) a panel: a page of the bundle's web folder, an
// https page of the site base (when not empty; a base naming an entry page, kEntryPageNames, stands for
// its folder), of the game's own sites (table 9's own site lists and WebPage::setAllowedSites) or of the
// download manager's sites.
bool isAddressAllowed(const String& url, const String& base);
// The base with its entry page cut off (after its last separator); any other base as given.
String siteOfBase(const String& base);
// The page address of the selected game-data row (its language_texts::kWebPageColumn; the empty text
// without a row or a page) and the check of an address against it (isAddressAllowed).
const String& selectedGamePageAddress();
bool isSelectedGameAddress(const String& url);
// Whether the address is a page of the download manager's sites (its three bases and table 9's download
// site lists) or of the bundle.
bool isDownloadAddress(const String& url);
// The page name of an address: its path after the last '/', without query or fragment.
String webPageName(const String& url);
// The address of a page relative to base: base cut after its last separator when it names a page
// (kPageSuffixes), a separator added when it lacks one, then the relative path.
String relativePageAddress(const String& base, const String& relative);

// A screen that shows its page in a web view over an anchor object: the rectangle is the anchor's stage
// bounds in pixels, measured when the view is first shown.
struct AnchoredWebScreen {
    WebView* webView = nullptr;
    DisplayObject* anchor = nullptr;
    QuadRect anchorRect{0, 0, 0, 0};
    float alpha = 1.0f;
};
// Loads the page in the screen's view; a view not shown yet is shown over the anchor (its stage bounds
// times the content scale, right of the left inset) once the anchor has a width and a height.
void loadAnchoredPage(AnchoredWebScreen& screen, const String& url);
// Shows the view over the anchor as loadAnchoredPage does (false, nothing shown, while the anchor has no
// width or height).
bool layOutAnchoredView(AnchoredWebScreen& screen);

class WebPanel : public Sprite, public IWebViewListener {
public:
    ~WebPanel() override;

    virtual void update(float dt);
    virtual bool onShouldStartLoad(const String& url);
    virtual bool onPageFinished(const String& url);
    virtual void onLoadingEnded();
    virtual void onSwipedRight();

    // IWebViewListener: each forwards to the panel's operation; a failed page ends loading.
    bool shouldStartLoad(const String& url) override { return onShouldStartLoad(url); }
    void pageFinished(const String& url) override { onPageFinished(url); }
    void pageFailed(const String& url) override;
    void loadingEnded() override { onLoadingEnded(); }
    void swipedRight() override { onSwipedRight(); }

    void loadPage(const String& url);
    void place();
    void hideWebView();
    // The notice pages: each loads its address (DownloadManager::getPageUrl of the index and extra path,
    // getFirstPageUrl as index 0, or the given address), remembers the index, places the view and hides
    // it, in that order (it shows again when the page has loaded). Without a download manager the two
    // page forms load an empty address.
    void openPage(int index, const String& extraPath);
    void openFirstPage();
    void openAddress(const String& url);
    int openedIndex = -1; // the notice page opened last (-1: none yet; the address form keeps it)
    bool isLoading() const { return loading && loadingTime >= 0.0f; }
    // Measures the anchor's stage bounds (times the content scale).
    void measureAnchor();

    WebView* webView = nullptr;
    DisplayObject* anchor = nullptr;
    Sprite* loadingClip = nullptr; // owned child
    String requestedUrl;
    QuadRect anchorBounds{0, 0, 0, 0};
    float webAlpha = 0.0f;
    float indicatorAlpha = 0.0f;
    float loadingTime = 0.0f;
    bool onRequestedPage = false;
    bool loading = false;
    bool offScreen = true;
    int musicLowered = 0;
    // What the page's commands act on; its music ducks are the panel's musicLowered.
    WebPageOwner pageOwner;
    int ignoredCommands = 0;
    // Right swipes on the page; each asks the home screen for its open action 5 under this text.
    static constexpr const char* kSwipeActionText = "web_panel";
    int swipesHome = 0;
    int outsideLinks = 0;

protected:
    explicit WebPanel(DisplayObject* anchorObject);
    // The commands of the page (the prefix and markers dropped).
    virtual void handleCommand(const String& command);
    // Whether the address may load in the panel.
    virtual bool acceptsAddress(const String& url) const = 0;
    virtual void reportAddress(const String& /*url*/) {}
    bool commandsAllowed() const;
    void restoreMusic();
    void stepIndicator(float dt);
    void fadeView(float dt, bool fadeIn);

private:
    std::unique_ptr<Sprite> loadingClipOwned_;
};

class OwnWebPanel final : public WebPanel {
public:
    // site: the base address of the pages this panel may show (empty: the game's own sites only).
    OwnWebPanel(DisplayObject* anchorObject, const String& site = String(),
                std::unique_ptr<IHttpTransport> transport = nullptr);
    ~OwnWebPanel() override;
    void update(float dt) override;
    bool onPageFinished(const String& url) override;
    WebView* ownView() const { return view_.get(); }

protected:
    bool acceptsAddress(const String& url) const override;

private:
    std::unique_ptr<WebView> view_;
    String site_;
};

// The download pages' shared view (made on demand; kept warm between panels).
WebView& sharedDownloadWebView();
bool hasSharedDownloadWebView();
void releaseSharedDownloadWebView();
// Whether the process's first download page shown has been reported (web_panel::kFirstPageEvent); the
// reset lets the next one report again.
bool firstDownloadPageReported();
void resetFirstDownloadPageReport();
// Tests and the client give the shared view its transport before it is made.
void setSharedDownloadWebViewTransport(std::unique_ptr<IHttpTransport> transport);

class SharedWebPanel final : public WebPanel {
public:
    explicit SharedWebPanel(DisplayObject* anchorObject);
    ~SharedWebPanel() override;
    void update(float dt) override;
    bool onPageFinished(const String& url) override;
    int firstFinishReports = 0;

protected:
    bool acceptsAddress(const String& url) const override;
    void reportAddress(const String& url) override;
};

// The popup that shows one page in an OwnWebPanel over a child of its clip.
class WebPopup final : public Panel {
public:
    // page: the address to open (empty: the selected row's page, selectedGamePageAddress, else
    // kDefaultPopupPage).
    WebPopup(const String& clipFile, const String& exportName, const String& anchorName, const String& page,
             std::unique_ptr<IHttpTransport> transport = nullptr);
    ~WebPopup() override;
    void showRelative(const String& relative);
    void step(float dt);
    OwnWebPanel* panel() const { return panel_.get(); }
    const String& baseAddress() const { return base_; }
    bool openedNoticeSent = false;

private:
    std::unique_ptr<Shape> fallbackAnchor_;
    std::unique_ptr<OwnWebPanel> panel_;
    String base_;
};

} // namespace ql
