/*
 * Runs a popup that shows web pages under tabs, and builds the scripts that tell those pages the
 * game's state. State members become a JSON object, buildScriptCall wraps it in a call to a page
 * function, and the popup's view evaluates it. In the other direction, navigations with the
 * command prefix reach handleWebCommand only while the view's committed page passes
 * isDownloadAddress. A requested address waits in pendingPage until loadCurrentPage uses it up.
 * The page text is one value shared by the popups: refreshWebPopups stores it, then sends it to
 * the open ones.
 */
#include "app/WebContentPopup.h"

#include <string>
#include <utility>

#include "app/GameInstance.h"
#include "app/SoundManager.h"
#include "app/WebAddressChecks.h"
#include "app/WebPanel.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "core/Log.h"
#include "core/Md5.h"
#include "files/DownloadManager.h"
#include "files/TextPaths.h"
#include "data/CachedColumn.h"
#include "data/DataTable.h"
#include "data/GameData.h"
#include "data/LanguageSettingsTexts.h"
#include "data/SelectedGameData.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "port/web/WebView.h"
#include "ui/PopupManager.h"

namespace ql {

namespace wc = web_content;

namespace {

constexpr size_t kMaxLoads = 16;
constexpr float kTabButtonWidth = 120.0f;

String& pageTextHolder() {
    static String text;
    return text;
}

// Each of these helpers sets the kind together with the field that belongs to it; buildScript
// reads only the field the kind names.
StateMember textMember(const char* key, const String& text) {
    StateMember m;
    m.key = String(key);
    m.kind = StateMember::Kind::kText;
    m.text = text;
    return m;
}
StateMember boolMember(const char* key, bool flag) {
    StateMember m;
    m.key = String(key);
    m.kind = StateMember::Kind::kBool;
    m.flag = flag;
    return m;
}
StateMember numberMember(const char* key, int64_t number) {
    StateMember m;
    m.key = String(key);
    m.kind = StateMember::Kind::kNumber;
    m.number = number;
    return m;
}

String versionText() { return String::format("%d.%d.%d", 48, 0, 300); }

// Null unless the home mode, its player, its context and the linked context are all there, so
// buildStateScript can follow these pointers without tests of its own.
const HomeMode* readyHome() {
    const ModeManager* modes = getModeManager();
    const auto* home = modes != nullptr ? static_cast<const HomeMode*>(modes->currentHomeMode()) : nullptr;
    return home != nullptr && home->player() != nullptr && home->context() != nullptr &&
                   home->context()->getLinkedContext() != nullptr
               ? home
               : nullptr;
}

// Whether the selected game-data row lets the pages be told the fixed text when nothing is kept.
bool rowAllowsKeptFallback() {
    const GameData* row = getSelectedGameData();
    if (row == nullptr) {
        return false;
    }
    static const CachedColumnIndex column(language_texts::kKeptTextFallbackColumn);
    const int index = column.indexFor(*row);
    return index >= 0 && row->getBoolColumn(index);
}

} // namespace

// Returns the text with its surrounding quotes, ready to stand as a JSON value or key: a"b becomes
// "a\"b".
String jsonQuoted(const String& text) {
    std::string out = "\"";
    for (const char ch : text.view()) {
        // Without the unsigned value, UTF-8 bytes could compare as negative, fall under 0x20 and
        // be escaped as control characters.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += ch; // UTF-8 bytes pass as they are
            }
        }
    }
    out += '"';
    // A "</script>" in a text cannot end a script block of the page that receives it.
    size_t at = 0;
    // In JSON "\/" is another spelling of "/", so the reader gets the same text. The step of 3
    // passes the replacement just written.
    while ((at = out.find("</", at)) != std::string::npos) {
        out.replace(at, 2, "<\\/");
        at += 3;
    }
    return String(out.c_str());
}

// Accepts dotted script names. partStart is true at the start and after each dot, where a digit or
// another dot is refused: "a.b1" passes, while "1a", "a..b" and "a." do not.
bool isScriptFunctionName(std::string_view name) {
    if (name.empty() || name.size() > 128) {
        return false;
    }
    bool partStart = true;
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
        const bool digit = c >= '0' && c <= '9';
        if (c == '.') {
            if (partStart) {
                return false;
            }
            partStart = true;
        } else if (letter || (digit && !partStart)) {
            partStart = false;
        } else {
            return false;
        }
    }
    return !partStart;
}

// Gives the empty text for a refused name. The argument must already be JSON, as only sequences
// that trouble a script are changed here: "f" and "{}" give "f({});".
String buildScriptCall(std::string_view function, std::string_view argumentJson) {
    if (!isScriptFunctionName(function)) {
        return String();
    }
    std::string out(function);
    out += '(';
    for (size_t i = 0; i < argumentJson.size(); ++i) {
        const char c = argumentJson[i];
        // Needed for raw JSON members, which do not pass through jsonQuoted. Text that did holds
        // "<\/" already and is not changed a second time.
        if (c == '<' && i + 1 < argumentJson.size() && argumentJson[i + 1] == '/') {
            out += "<\\/";
            ++i;
        } else if (c == '\xe2' && i + 2 < argumentJson.size() && argumentJson[i + 1] == '\x80' &&
                   (argumentJson[i + 2] == '\xa8' || argumentJson[i + 2] == '\xa9')) {
            // U+2028 and U+2029 are the UTF-8 bytes e2 80 a8 and e2 80 a9. JSON allows them raw
            // inside a string, so jsonQuoted lets them through and they are escaped here.
            out += argumentJson[i + 2] == '\xa8' ? "\\u2028" : "\\u2029"; // line breaks to a script
            i += 2;
        } else {
            out += c;
        }
    }
    out += ");";
    return String::fromBytes(out.data(), static_cast<int>(out.size()), -1);
}

// Writes the members in the order given and does not look for repeated keys. A flag "busy" and a
// number "api" of 1 give {"busy":true,"api":1}; no members give {}.
String buildScript(const std::vector<StateMember>& members) {
    std::string out = "{";
    for (size_t i = 0; i < members.size(); ++i) {
        const StateMember& m = members[i];
        if (i > 0) {
            out += ',';
        }
        out += jsonQuoted(m.key).c_str();
        out += ':';
        switch (m.kind) {
        case StateMember::Kind::kText: out += jsonQuoted(m.text).c_str(); break;
        case StateMember::Kind::kBool: out += m.flag ? "true" : "false"; break;
        case StateMember::Kind::kNumber: out += std::to_string(m.number); break;
        // Goes in unquoted and unchecked, so the text must be one complete JSON value; an empty
        // one would break the whole object.
        case StateMember::Kind::kRawJson: out += m.text.c_str(); break;
        }
    }
    out += '}';
    // buildScriptCall adds its own bracket. With the prefix's bracket left on,
    // isScriptFunctionName would refuse the name and the script would be empty.
    std::string_view function(wc::kStatePrefix);
    function.remove_suffix(1); // the prefix ends with the call's bracket
    return buildScriptCall(function, out);
}

String md5OfText(const String& text) {
    const Md5 digest{std::string(text.view())};
    return String(digest.hexDigest().c_str());
}

const String& webPageText() { return pageTextHolder(); }

void setWebPageText(const String& text) { pageTextHolder() = text; }

// The textOnly form carries the page text alone, or an empty object without a download manager.
// The full form adds the player's members only when readyHome finds a home, so a page can receive
// a state without them.
String buildStateScript(bool textOnly) {
    const DownloadManager* downloads = DownloadManager::global();
    std::vector<StateMember> members;
    if (textOnly) {
        if (downloads != nullptr) {
            members.push_back(textMember("page", webPageText()));
        }
        return buildScript(members);
    }
    // While the notices are being downloaded the page is told the manager is busy.
    if (downloads != nullptr && downloads->isStarted()) {
        members.push_back(boolMember("busy", true));
    }
    members.push_back(textMember("client", String(wc::kClientName)));
    if (downloads != nullptr) {
        members.push_back(textMember("page", webPageText()));
    }
    members.push_back(textMember("version", versionText()));
    members.push_back(numberMember("api", 1));
    const HomeMode* home = readyHome();
    members.push_back(boolMember("feature15", isHomeConfigValue15Set()));
    if (home != nullptr) {
        const PlayerState& player = *home->player();
        const LongId& id = player.accountId;
        members.push_back(numberMember("balance", player.balance));
        members.push_back(numberMember("homeValue", home->context()->getLinkedContext()->headValues[3]));
        members.push_back(boolMember("players", player.getCount() > 0));
        // The digest covers the salt and both halves of the id as decimals joined by colons: a
        // salt of 7 and an id of 1 and 2 would hash "7:1:2".
        members.push_back(textMember(
            "check", md5OfText(String::format("%d:%d:%d", wc::kVerificationSalt, id.getHigh(), id.getLow()))));
        members.push_back(numberMember("session", 1));
        members.push_back(textMember("tag", PlayerTagCodec().encodeTag(id.getHigh(), id.getLow())));
        StateMember entries;
        entries.key = String("entries");
        entries.kind = StateMember::Kind::kRawJson;
        // The table-23 rows the player has unlocked, each by its name.
        std::string list = "[";
        for (const GameData* row : home->context()->rows) {
            if (row == nullptr || row->getTable() == nullptr || row->getTable()->getTableIndex() != 23) {
                continue;
            }
            // The list starts as "[", so a size of 1 means no entry is written yet and no comma is
            // due. Counting text instead of rows keeps this right when rows are skipped: A and B
            // give [{"name":"A"},{"name":"B"}].
            list += list.size() > 1 ? ",{\"name\":" : "{\"name\":";
            list += jsonQuoted(row->getName()).c_str();
            list += "}";
        }
        list += "]";
        entries.text = String(list.c_str());
        members.push_back(entries);
        const GameInstance* game = GameInstance::current();
        const String kept = game != nullptr ? game->launchUrl() : String();
        // The selected row is asked only when the launch address is empty; an address that is
        // there goes out unchanged.
        members.push_back(textMember("kept", kept.isEmpty() && rowAllowsKeptFallback() ? String(wc::kNoKeptText) : kept));
    }
    return buildScript(members);
}

// Carries the same shared text as buildStateScript, but under the key "downloads". The long form
// sends an empty launch address as it is, without the fallback text.
String buildDownloadScript(bool shortForm) {
    std::vector<StateMember> members;
    if (DownloadManager::global() != nullptr) {
        members.push_back(textMember("downloads", webPageText()));
    }
    if (!shortForm) {
        members.push_back(textMember("client", String(wc::kClientName)));
        members.push_back(textMember("version", versionText()));
        members.push_back(numberMember("api", 1));
        const GameInstance* game = GameInstance::current();
        members.push_back(textMember("kept", game != nullptr ? game->launchUrl() : String()));
    }
    return buildScript(members);
}

void sendStateScript(WebContentPopup& holder) {
    if (WebView* view = holder.webPanel()) {
        view->evaluateJavascript(std::string(buildStateScript(true).view()));
    }
}

void sendDownloadScript(WebContentPopup& holder) {
    if (WebView* view = holder.webPanel()) {
        view->evaluateJavascript(std::string(buildDownloadScript(true).view()));
    }
}

// The text must be stored before anything is sent, because both scripts read it back through
// webPageText. With no popup manager it still stays stored for later scripts.
void refreshWebPopups(const String& text) {
    setWebPageText(text);
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return;
    }
    if (auto* popup = popups->findOpenPopup<WebContentPopup>(wc::kPopupKind)) {
        sendStateScript(*popup);
    }
    if (auto* popup = popups->findOpenPopup<WebContentPopup>(wc::kDownloadPopupKind)) {
        sendDownloadScript(*popup);
    }
}

void registerWebContentPopupKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    // This kind gets a tab for each of the page kinds 0, 1 and 2, the download popup below only
    // one for kind 0. A pending page of kind 1 or 2 therefore finds no tab in the latter and is
    // not loaded.
    registry.registerKind<WebContentPopup>(wc::kPopupKind, String("web_content"), [](int kind) -> std::unique_ptr<Popup> {
        return std::make_unique<WebContentPopup>(kind, std::vector<int32_t>{0, 1, 2});
    });
    // Kind 88 is shared with the name panel: the web page popup is made by name.
    registry.registerKind<WebContentPopup>(wc::kDownloadPopupKind, String("web_downloads"), [](int kind) -> std::unique_ptr<Popup> {
        return std::make_unique<WebContentPopup>(kind, std::vector<int32_t>{0});
    });
}

WebContentPopup::WebContentPopup(int kind, std::vector<int32_t> tabKinds, std::unique_ptr<WebContentRecord> record)
    : Popup(kind), tabEntries(std::move(tabKinds)), webView_(std::make_unique<WebView>()), record_(std::move(record)) {
    webView_->setListener(&commands_);
    pageOwner.view = webView_.get();
    // One tab button per tab, in a row along the top; a press turns the popup to its tab.
    for (size_t i = 0; i < tabEntries.size(); ++i) {
        auto button = std::make_unique<CheckButton>(&tabs);
        button->setName(String::format("tab_%d", static_cast<int>(i)));
        button->setPosition(kTabButtonWidth * static_cast<float>(i), 0.0f);
        // The group and the child list are given plain pointers, while tabButtons_ owns the
        // button. Moving the unique_ptr afterwards does not move the button itself, so those
        // pointers stay good.
        tabs.addButton(button.get());
        addChild(button.get());
        tabButtons_.push_back(std::move(button));
    }
    // While selectPage turns the tab itself, the callback must stay quiet. Otherwise this call
    // would load and clear the pending page, and the forced onTabChanged that follows would
    // replace it with the tab's own page.
    tabs.setOnSelect([this](int index) {
        if (!selectingTab_) {
            onTabChanged(false);
        }
        (void)index;
    });
}

WebContentPopup::~WebContentPopup() {
    // The buttons leave the child list before tabButtons_ frees them, so the popup holds no
    // pointer to a deleted child.
    for (auto& button : tabButtons_) {
        removeChild(button.get());
    }
    // The listener is a member of this popup, so the view must let go of it before the members are
    // destroyed.
    if (webView_ != nullptr) {
        webView_->setListener(nullptr);
    }
    if (pageOwner.musicDucks > 0) {
        musicDuckReset(pageOwner.musicDucks); // a page that muted the music gives it back
    }
}

bool WebContentPopup::canGoBack() const {
    // Once close has been called (closing, or closed at once) the popup steps back no more.
    if (isClosing() || isClosed() || webView_ == nullptr) {
        return false;
    }
    // While the pop of the last back step runs, the next step waits for it.
    if (backStepping_ && getAnimationState() == kOpening) {
        return false;
    }
    return webView_->canGoBack();
}

// False means nothing was changed, and onBackButton then leaves the press to the base popup.
bool WebContentPopup::goBack() {
    if (!canGoBack()) {
        return false;
    }
    // Tells canGoBack that the kOpening state set below belongs to a back step; during the popup's
    // first opening, with no step taken yet, going back is not held up.
    backStepping_ = true;
    webView_->goBack();
    ++backSteps;
    // The popup pops again for the earlier page, after a short pause.
    setAnimationState(kOpening);
    setAnimationTime(kBackStepPause);
    return true;
}

void WebContentPopup::onBackButton(Button& button) {
    if (!goBack()) {
        Popup::onBackButton(button);
    }
}

// Judges the page the view has committed, which is the one a command comes from, not the address
// the command itself carries.
bool WebContentPopup::commandsAllowed() const {
    if (webView_ == nullptr) {
        return false;
    }
    return isDownloadAddress(String(webView_->committedUrl().c_str()));
}

// Returning true lets the view load the address. One with the command prefix is never loaded,
// whether the command is carried out or ignored.
bool WebContentPopup::Commands::shouldStartLoad(const String& url) {
    if (!url.startsWith(web_command::kCommandPrefix)) {
        return true;
    }
    if (popup_.commandsAllowed()) {
        const String command = webCommandFromAddress(url);
        // An address with the prefix but no command in it falls through and is counted among the
        // ignored ones.
        if (!command.isEmpty()) {
            handleWebCommand(popup_.pageOwner, command);
            return false;
        }
    }
    ++popup_.ignoredCommands;
    debugLog("web content: a command from a page that is not the game's was ignored");
    return false;
}

// The result is within 0 to 2 for every input, so callers can pass it on as a page kind. An index
// outside the tabs gives 0 silently; an entry of 5, for example, gives 0 and a log line.
int32_t WebContentPopup::tabKind(int index) const {
    if (index < 0 || index >= tabCount()) {
        return 0;
    }
    const int32_t kind = tabEntries[static_cast<size_t>(index)];
    if (kind < 0 || kind > 2) {
        debugLog(String::format("WebContentPopup: tab kind %d shown as kind 0", kind).c_str());
        return 0;
    }
    return kind;
}

void WebContentPopup::selectTab(int index) {
    if (index >= 0 && index < tabs.size()) {
        tabs.selectIndex(index); // the group tells onTabChanged when the selection moved
    }
}

// The address and its kind belong together and are set before selectPage reads them. A pending
// page that was not loaded yet is replaced.
void WebContentPopup::showPending(const String& address, int32_t kind) {
    pendingPage = address;
    pendingKind = kind;
    selectPage();
}

void WebContentPopup::selectPage() {
    // With this flag the page is loaded without turning the tab or telling the download manager a
    // page kind.
    if (openPendingFirst) {
        loadCurrentPage();
        return;
    }
    if (!pendingPage.isEmpty() && tabCount() > 0) {
        // Kinds other than 1 and 2 look for a tab of kind 0, and the first tab serves when none
        // fits. With tabs {0, 1, 2}, kind 2 turns to tab 2 and kind 3 to tab 0, though
        // loadCurrentPage still treats that page as kind 3.
        const int32_t wanted = pendingKind == 1 ? 1 : pendingKind == 2 ? 2 : 0;
        int tab = 0;
        for (int i = 0; i < tabCount(); ++i) {
            if (tabKind(i) == wanted) {
                tab = i;
                break;
            }
        }
        selectingTab_ = true;
        tabs.selectIndex(tab);
        selectingTab_ = false;
    }
    // Forced because the wanted tab may be the selected one already; without force no change would
    // be seen and the pending page would not load.
    onTabChanged(true);
}

void WebContentPopup::onTabChanged(bool force) {
    if (tabCount() == 0) {
        return;
    }
    const int selected = tabSelection();
    if (force || selected != selectedTab) {
        // Must be set before loadCurrentPage, which picks the page from selectedTab when nothing
        // is pending.
        selectedTab = selected;
        if (webView_ != nullptr) {
            currentPageKind = tabKind(selected);
            if (DownloadManager* downloads = DownloadManager::global()) {
                downloads->selectPageKind(currentPageKind);
            }
            loadCurrentPage();
        }
    }
}

void WebContentPopup::load(const String& address) {
    // Drops the oldest address before adding the new one, so the list stays at 16 at most. Empty
    // addresses are recorded too, though the view is not asked to load them.
    if (loadedAddresses.size() >= kMaxLoads) {
        loadedAddresses.erase(loadedAddresses.begin());
    }
    loadedAddresses.push_back(address);
    if (webView_ != nullptr && !address.isEmpty()) {
        // The popup's own bounds are where its page shows.
        AnchoredWebScreen screen{webView_.get(), this, {0, 0, 0, 0}, 1.0f};
        loadAnchoredPage(screen, address);
    }
}

void WebContentPopup::loadCurrentPage() {
    const DownloadManager* downloads = DownloadManager::global();
    // A pending page goes before the tab's own. Kind 3 is a complete address and loads as it
    // stands, even without a download manager; the other kinds are turned into an address by
    // getPageUrl.
    if (!pendingPage.isEmpty()) {
        if (pendingKind == 3) {
            load(pendingPage);
        } else if (pendingKind == 1 || pendingKind == 2) {
            int found = -1;
            for (int i = 0; i < tabCount() && found < 0; ++i) {
                if (tabKind(i) == pendingKind) {
                    found = i;
                }
            }
            if (found < 0) {
                debugLog(String::format("WebContentPopup: no tab of page kind %d", pendingKind).c_str());
            } else if (downloads != nullptr) {
                load(downloads->getPageUrl(pendingKind, pendingPage));
            }
        } else if (downloads != nullptr) {
            load(downloads->getPageUrl(0, pendingPage));
        }
        // Cleared even when nothing was loaded, for lack of a tab or of the manager, so a pending
        // page gets one attempt and the next call shows the tab's own page.
        pendingPage = String();
        return;
    }
    if (downloads == nullptr) {
        return;
    }
    // The index is tested here because tabKind would answer 0 for a bad one, and the tab page of
    // kind 0 would then load instead of the first page.
    if (selectedTab >= 0 && selectedTab < tabCount()) {
        const int32_t kind = tabKind(selectedTab);
        load(downloads->getPageUrl(kind, String(downloads->item(kind).extraPath())));
    } else {
        load(downloads->getFirstPageUrl());
    }
}

// shownOnce is set only at the end, so a call made before the download manager has a first page
// leaves the work to a later refresh.
void WebContentPopup::onFirstShow() {
    const DownloadManager* downloads = DownloadManager::global();
    if (downloads == nullptr || !downloads->hasFirstPage() || shownOnce) {
        return;
    }
    if (MessageManager* messages = MessageManager::global()) {
        if (auto shown = makeCatalogueMessage(wc::kFirstShownType)) {
            // release hands the message over to the MessagePtr. The counter moves only when
            // sendMessage accepts it; the page is selected either way.
            if (messages->sendMessage(MessagePtr(shown.release()))) {
                ++firstShownSent;
            }
        }
    }
    selectPage();
    shownOnce = true;
}

void WebContentPopup::refresh() {
    if (webView_ != nullptr && !webView_->isVisible()) {
        // Laid out again over the popup's own bounds, where its page shows.
        AnchoredWebScreen screen{webView_.get(), this, {0, 0, 0, 0}, 1.0f};
        layOutAnchoredView(screen);
    }
    onFirstShow();
    if (record_ != nullptr && record_->valid) {
        refreshWebPopups(record_->text);
        // Reaches this popup even when the popup manager does not find it among the open ones.
        sendStateScript(*this);
    }
}

// Takes ownership of the record in every case: each early return destroys it and leaves record_ as
// it was. Only a record with the current id can take its place, and an invalid one only if the
// current one is invalid too.
void WebContentPopup::setRecord(std::unique_ptr<WebContentRecord> record) {
    if (record == nullptr) {
        debugLog("WebContentPopup: no record given");
        return;
    }
    if (record_ == nullptr) {
        // The record comes with the popup's creation: a popup made without one takes none later.
        debugLog("WebContentPopup: no current record; the given one is dropped");
        return;
    }
    if (!record->valid && record_->valid) {
        debugLog("WebContentPopup: an invalid record does not replace a valid one");
        return;
    }
    if (record->id != record_->id) {
        debugLog("WebContentPopup: a record of another id; the content starts over");
        ++contentRestarts;
        if (GameInstance* game = GameInstance::current()) {
            game->requestRestart();
        }
        return;
    }
    record_ = std::move(record);
    // A record with a count of 0 is kept, but its text is not sent from here; a later refresh
    // sends it, since that tests only valid.
    if (record_->valid && record_->count != 0) {
        refreshWebPopups(record_->text);
        sendStateScript(*this);
    }
}

} // namespace ql
