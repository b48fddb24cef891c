#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/WebPageCommands.h"
#include "core/String.h"
#include "port/web/WebView.h"
#include "ui/CheckButton.h"
#include "ui/Popup.h"

// Game content shown as web pages in popups. The tabbed web-content popup (kind 29) shows the notice
// pages the download manager provides for page kinds 0 to 2; a second web popup (kind 88) shows the
// download pages. The game tells a loaded page its state by a script: one call of a fixed function with a
// JSON object (keys and texts escaped as JSON strings). The pages are hosted in the platform's web view
// (port/web): on Linux it fetches https pages only and never runs what it fetches. Main thread only.

namespace ql {

class WebView;

namespace web_content {
inline constexpr int kPopupKind = 29;
inline constexpr int kDownloadPopupKind = 88;
inline constexpr int32_t kFirstShownType = 10055; // told to the server when the popup first shows a page
inline constexpr const char kStatePrefix[] = "window.qlSetState(";
inline constexpr const char kStateSuffix[] = ");";
inline constexpr const char kClientName[] = "linux-client";
// The verification text's pattern and salt: md5 of "<salt>:<high>:<low>".
inline constexpr int32_t kVerificationSalt = 90731;
// What the pages are told when the game keeps no launch text and the selected row allows it.
inline constexpr const char kNoKeptText[] = "none";
} // namespace web_content

// One member of a state script's object: a key with a text, a boolean, a number or raw JSON (an array).
struct StateMember {
    enum class Kind { kText, kBool, kNumber, kRawJson };
    String key;
    Kind kind = Kind::kText;
    String text;
    bool flag = false;
    int64_t number = 0;
};

// The text as a JSON string (quotes included; ", \ and control characters escaped).
String jsonQuoted(const String& text);
// prefix + { members } + suffix.
String buildScript(const std::vector<StateMember>& members);
// Whether the text is a dotted JavaScript name (window.qlSetState): letters, digits, '_' and '$', no
// part starting with a digit, at most 128 characters.
bool isScriptFunctionName(std::string_view name);
// The one way a script is built for a page: function + "(" + argument + ");", the argument JSON text (or
// nothing) with "</" written "<\/" and U+2028 / U+2029 escaped, so that it stays one argument. Empty
// when the function name is not a script function name.
String buildScriptCall(std::string_view function, std::string_view argumentJson);
// The hexadecimal MD5 digest of the text's bytes (32 digits).
String md5OfText(const String& text);
// The page text the download manager's pages share (refreshWebPopups stores it).
const String& webPageText();
void setWebPageText(const String& text);

// The state script: with textOnly only the page text; otherwise the application's and the player's state.
String buildStateScript(bool textOnly);
// The download script: the page text, and unless `shortForm` the application's state.
String buildDownloadScript(bool shortForm);

class WebContentPopup;
// Evaluate the scripts in a popup's web view (nothing without one).
void sendStateScript(WebContentPopup& holder);
void sendDownloadScript(WebContentPopup& holder);
// Stores the page text, then sends the state script to an open popup of kind 29 and the download script
// to an open popup of kind 88.
void refreshWebPopups(const String& text);

// The content shown by the popup: newer versions of the same id replace it.
struct WebContentRecord {
    int32_t id = 0;
    bool valid = false;
    int32_t count = 0;
    String text;
};

// Registers the popup kinds 29 (tabs of page kinds 0, 1, 2) and 88 (download pages) (again: nothing).
void registerWebContentPopupKinds();

class WebContentPopup final : public Popup {
public:
    QL_POPUP_CLASS(WebContentPopup, Popup, "web_content")
    // kind: kPopupKind or kDownloadPopupKind. tabKinds: the page kind of each tab (0, 1 or 2; other values
    // count as 0). record: the content shown (later versions of its id replace it through setRecord).
    WebContentPopup(int kind, std::vector<int32_t> tabKinds, std::unique_ptr<WebContentRecord> record = nullptr);
    ~WebContentPopup() override;

    // A page to open instead of the tab's own: kind 3 an address, 1 or 2 a page of that kind with the
    // address as its parameter, else a page of kind 0 with it.
    void showPending(const String& address, int32_t kind);
    void selectPage();
    void onTabChanged(bool force);
    void loadCurrentPage();
    void onFirstShow();
    void refresh() override;
    void setRecord(std::unique_ptr<WebContentRecord> record);
    // The player's tab choice (the tab group's selection).
    void selectTab(int index);

    // The page's back step: false once the popup is closing or closed, or while the opening pop of the
    // last back step runs; else whether the view has an earlier page.
    bool canGoBack() const override;
    // When canGoBack: marks the back step, loads the view's earlier page and starts the opening pop again
    // after kBackStepPause (a negative animation time); false otherwise (nothing is done).
    bool goBack();
    static constexpr float kBackStepPause = -0.75f;
    bool hasSteppedBack() const { return backStepping_; } // a back step was taken
    // The back button steps back through the pages; with no earlier page it acts as a popup's back button.
    void onBackButton(Button& button) override;
    int backSteps = 0;

    WebView* webPanel() const { return webView_.get(); }
    int32_t tabKind(int index) const;
    int tabCount() const { return static_cast<int>(tabEntries.size()); }
    const WebContentRecord* record() const { return record_.get(); }
    // The addresses loadCurrentPage asked for (the last kMaxLoads), and the kinds it made current.
    std::vector<String> loadedAddresses;
    int32_t currentPageKind = -1;
    int32_t firstShownSent = 0;
    int32_t contentRestarts = 0;

    std::vector<int32_t> tabEntries;
    int selectedTab = -1;
    // The tab buttons' group (one button per tab entry, in order; a press selects its tab) and its
    // selected tab (0 without tabs).
    TabGroup tabs;
    int tabSelection() const { return tabs.getSelectedIndex() < 0 ? 0 : tabs.getSelectedIndex(); }
    CheckButton* tabButton(int index) const { return tabs.size() > index && index >= 0 ? tabs.at(index) : nullptr; }
    String pendingPage;
    int32_t pendingKind = 0;
    bool openPendingFirst = false;
    bool shownOnce = false;
    // What the page's commands act on (WebPageCommands.h). Commands count only from the game's own pages:
    // a page of the bundle's web folder or of the download manager's sites; any other page's command
    // addresses are cancelled and nothing is done.
    WebPageOwner pageOwner;
    int ignoredCommands = 0;
    bool commandsAllowed() const;

private:
    // The view's listener: command addresses are carried out (from game pages) and cancelled.
    class Commands final : public IWebViewListener {
    public:
        explicit Commands(WebContentPopup& popup) : popup_(popup) {}
        bool shouldStartLoad(const String& url) override;
        void pageFinished(const String&) override {}
        void pageFailed(const String&) override {}

    private:
        WebContentPopup& popup_;
    };
    Commands commands_{*this};
    void load(const String& address);

    bool backStepping_ = false;
    std::vector<std::unique_ptr<CheckButton>> tabButtons_;
    bool selectingTab_ = false; // the popup moves the selection itself: the group's report is not a press
    std::unique_ptr<WebView> webView_;
    std::unique_ptr<WebContentRecord> record_;
};

} // namespace ql
