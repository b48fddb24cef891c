/*
 * Shows the account pages in a web view and lets them reach the account manager through bridge
 * addresses. Each address the page wants to open passes shouldStartLoad: a bridge address is split
 * by splitCommandUrl and run by handleCommand instead of being loaded, a local or account-site
 * address loads, and the rest goes to the game. Answers return as script calls through
 * callJavascript. The bind and sendToken commands only store their callback name, which answerBind
 * and answerReload use and clear later. The device figures in the configuration are measured once
 * per process and shared by all pages.
 */
#include "app/WebAccountPage.h"

#include <cctype>
#include <fstream>
#include <string_view>

#include "app/GameInstance.h"
#include "app/LinkRouter.h"
#include "app/QLIDManager.h"
#include "app/WebAddressChecks.h"
#include "app/WebContentPopup.h"
#include "app/WebQLIDManager.h"
#include "core/Log.h"
#include "port/http/HttpTransport.h"
#include "port/web/WebView.h"

namespace ql {

namespace {

// Command and parameter names the account pages use.
constexpr const char* kAccountPageCallback = "callback";

// Decoding comes after the parameter is cut out, so a %26 inside a value becomes '&' without
// splitting it.
String accountPageParam(const WebAccountPage::CommandParts& parts, const char* name) {
    // The reader takes name=value pairs after a '?': the query is handed to it in that form.
    std::string query("?");
    query += parts.query.view();
    return percentDecode(getUrlParameter(String(query.c_str()), String(name)));
}

// Anything but false, no (in any letter case) or 0 counts as true, an empty value included: "No"
// gives false, "off" gives true.
bool accountPageFlag(const WebAccountPage::CommandParts& parts, const char* name) {
    const String value = accountPageParam(parts, name);
    return !(value.equalsIgnoreCase("false") || value == "0" || value.equalsIgnoreCase("no"));
}

// One account as the page sees it: never its token (the configuration carries the current token alone).
std::string accountPageEntry(const QLIDAccountEntry& entry, bool withError) {
    // The values go through jsonQuoted, which supplies the quotes. Optional members are written
    // only when they apply, so a page has to take a missing "forget" as an account that is
    // remembered.
    std::string out = "{\"qlid\":" + std::string(jsonQuoted(entry.qlid).view()) +
                      ",\"email\":" + std::string(jsonQuoted(entry.email).view());
    if (!entry.appAccount.isEmpty()) {
        out += ",\"app\":" + std::string(jsonQuoted(entry.appAccount).view());
    }
    if (!entry.rememberMe) {
        out += ",\"forget\":true";
    }
    if (withError && !entry.error.isEmpty()) {
        out += ",\"error\":" + std::string(jsonQuoted(entry.error).view());
    }
    return out + "}";
}

// The process's device figures: measured once (main thread only, no lock).
int gAccountPageMemoryMB = -1;
String gAccountPageModelName;
int gAccountPageMeasurements = 0;

// -1 marks "not measured yet". A failed reading stores 0, which is not -1, so it is kept and not
// tried again.
void accountPageMeasureDevice() {
    if (gAccountPageMemoryMB != -1) {
        return;
    }
    ++gAccountPageMeasurements;
    // Free, active, inactive and pinned memory, as the kernel counts them (kB); a bounded read.
    std::string text(64 * 1024, '\0');
    std::ifstream meminfo("/proc/meminfo", std::ios::binary);
    meminfo.read(text.data(), static_cast<std::streamsize>(text.size()));
    // The text is cut to the bytes really read. If the file can't be opened that is none, and the
    // memory figure becomes 0.
    text.resize(static_cast<size_t>(meminfo.gcount()));
    gAccountPageMemoryMB = WebAccountPage::memoryMBFromMemInfo(text);
    std::string model;
    std::ifstream product("/sys/devices/virtual/dmi/id/product_name");
    std::getline(product, model);
    if (model.size() > 255) {
        model.resize(255);
    }
    // Control characters are dropped and letters lowered. If nothing is left, or the name could
    // not be read, the model is "linux".
    std::string clean;
    for (const char c : model) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            clean += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    gAccountPageModelName = String((clean.empty() ? std::string("linux") : clean).c_str());
}

} // namespace

// Adds up the four counted lines and answers whole megabytes, or 0 when there is no usable figure.
// With "MemFree: 2048 kB" and "Active: 1024 kB" the sum is 3072 kB, so the answer is 3. The name
// is compared whole with its colon, so "Active(anon):" is not counted.
int WebAccountPage::memoryMBFromMemInfo(std::string_view text) {
    static constexpr std::string_view kCounted[] = {"MemFree:", "Active:", "Inactive:", "Unevictable:"};
    long long kib = 0;
    bool any = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t space = line.find(' ');
        const std::string_view name = line.substr(0, space);
        bool counted = false;
        for (const std::string_view wanted : kCounted) {
            counted = counted || name == wanted;
        }
        // The test for a missing space must come before the substr below, which throws when given
        // npos as its start.
        if (!counted || space == std::string_view::npos) {
            continue;
        }
        std::string_view rest = line.substr(space);
        while (!rest.empty() && rest.front() == ' ') {
            rest.remove_prefix(1);
        }
        long long value = 0;
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
            // Tested before each multiplication: a value of at most 2^50 times ten still fits a
            // long long, so a very long row of digits can't overflow.
            if (value > (1LL << 50)) {
                return 0; // no machine has that much: a broken figure
            }
            value = value * 10 + (rest[digits] - '0');
            ++digits;
        }
        // One counted line without digits, or with anything but exactly " kB" after them, voids
        // the whole figure rather than giving a sum that is too small.
        if (digits == 0 || rest.substr(digits) != " kB") {
            return 0;
        }
        kib += value;
        any = true;
    }
    const long long mb = kib / 1024;
    // A sum under 1024 kB rounds down to 0, and one too large for an int also answers 0, so
    // callers see either a positive count or 0.
    return any && mb > 0 && mb <= 0x7fffffffLL ? static_cast<int>(mb) : 0;
}

// A null owner is allowed and leaves manager_ null, which the methods using it test for.
WebAccountPage::WebAccountPage(WebQLIDManager* owner, int x, int y, int width, int height,
                               std::unique_ptr<IHttpTransport> transport)
    : manager_(owner != nullptr ? owner->manager : nullptr), view_(nullptr) {
    // Must come before the view and the frame are set, because reset drops the view and zeroes the
    // frame.
    reset();
    owner_ = owner;
    frameX = x;
    frameY = y;
    frameWidth = width;
    frameHeight = height;
    ownView_ = std::make_unique<WebView>(false, false, std::move(transport));
    view_ = ownView_.get();
    view_->setListener(this);
    // Placed, but not visible until the window shows it.
    view_->show(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height), 1.0f);
    view_->hide();
    takeDeviceValues();
}

WebAccountPage::~WebAccountPage() {
    // The listener is removed only if it is still this page, and before the view is destroyed, so
    // that the view can't call into a page that is going away.
    if (view_ != nullptr && view_->listener() == this) {
        view_->setListener(nullptr);
    }
    ownView_.reset();
    view_ = nullptr;
}

void WebAccountPage::takeDeviceValues() {
    accountPageMeasureDevice();
    deviceMemoryMB = gAccountPageMemoryMB;
    deviceModelName = gAccountPageModelName;
}

// Measures on demand, so the figure can be asked for before any page exists.
int WebAccountPage::processMemoryMB() {
    accountPageMeasureDevice();
    return gAccountPageMemoryMB;
}

const String& WebAccountPage::processModelName() {
    accountPageMeasureDevice();
    return gAccountPageModelName;
}

int WebAccountPage::deviceMeasurements() { return gAccountPageMeasurements; }

// Leaves the page in the loading state without a view. A load after this only stores its value,
// since there is nothing to load into. The manager, the device values and the record of scripts
// are kept.
void WebAccountPage::reset() {
    ownView_.reset();
    view_ = nullptr;
    failed = false;
    loading = true;
    loadingTime = 0.0f;
    shown = false;
    backEnabled = false;
    frameX = frameY = frameWidth = frameHeight = 0;
    callbackName = String();
    reloadCallbackName = String();
    pendingValue = String();
}

// The value is not sent with the address; it waits in pendingValue until the page asks for its
// configuration. An empty address changes the state and the value but loads nothing.
void WebAccountPage::load(const String& address, const String& value) {
    pendingValue = value;
    // A load during another one keeps the running loadingTime, so the time counts from the first
    // of them.
    if (!loading) {
        failed = false;
        loading = true;
        loadingTime = 0.0f;
        backEnabled = false;
    }
    if (view_ != nullptr && !address.isEmpty() && !view_->loadUrl(std::string(address.view()))) {
        debugLog("account page: the address was not loaded");
    }
}

// The hosts are that of the account address and those in the comma-separated setting. List items
// are taken as written, without trimming spaces.
bool WebAccountPage::isAccountSite(const String& url) const {
    if (manager_ == nullptr) {
        return false;
    }
    std::vector<String> hosts;
    const auto account = manager_->settingStrings.find(kAccountUrlKey);
    if (account != manager_->settingStrings.end()) {
        const String host = urlHost(account->second);
        if (!host.isEmpty()) {
            hosts.push_back(host);
        }
    }
    const auto listed = manager_->settingStrings.find(kAllowedHostsKey);
    if (listed != manager_->settingStrings.end()) {
        const std::string_view text = listed->second.view();
        size_t start = 0;
        // The bound includes text.size() so that a trailing comma ends cleanly: for "a," the
        // second round starts at 2, finds no comma, skips the empty item and leaves the loop.
        while (start <= text.size()) {
            const size_t comma = text.find(',', start);
            const std::string_view one = text.substr(start, comma == text.npos ? text.npos : comma - start);
            if (!one.empty()) {
                hosts.emplace_back(std::string(one).c_str());
            }
            if (comma == text.npos) {
                break;
            }
            start = comma + 1;
        }
    }
    // Without any host the answer is false, so a missing setting admits no site.
    return !hosts.empty() && matchesSiteLists(url, hosts, {});
}

// True lets the view load the address. The bridge test comes first, so a command is run before the
// address is judged as a site.
bool WebAccountPage::shouldStartLoad(const String& url) {
    if (!shouldStartLoad(url, true)) {
        return false; // a bridge command
    }
    if (WebView::isLocalAddress(std::string(url.view())) || isAccountSite(url)) {
        return true;
    }
    if (GameInstance* game = GameInstance::current()) {
        game->openUrl(url, String()); // https and the game's own links only
    }
    return false;
}

void WebAccountPage::pageFinished(const String& /*url*/) {
    if (loading) {
        loading = false;
    }
}

// failed stays set after pageFinished has ended the loading, which tells a failed page from a
// finished one.
void WebAccountPage::pageFailed(const String& url) {
    failed = true;
    pageFinished(url);
}

// Cuts an address into prefix, command, query and fragment. What follows the separator in
// "read?key=a#top" gives command "read", query "key=a" and fragment "top"; in "read#top?key=a" the
// fragment is "top?key=a" and the query stays empty. Nothing is decoded here; accountPageParam
// does that for each value.
WebAccountPage::CommandParts WebAccountPage::splitCommandUrl(const String& url) {
    const std::string_view text = url.view();
    CommandParts parts;
    const size_t a = text.find(kCommandSeparator);
    // Without a separator the whole text becomes the prefix and the command stays empty.
    if (a == std::string_view::npos) {
        parts.prefix = url;
        return parts;
    }
    parts.prefix = String(std::string(text.substr(0, a)).c_str());
    const size_t start = a + std::string_view(kCommandSeparator).size();
    const size_t end = text.find_first_of("?#", start);
    parts.command = String(std::string(text.substr(start, end == std::string_view::npos ? text.npos : end - start)).c_str());
    if (end == std::string_view::npos) {
        return parts;
    }
    if (text[end] == kQuerySeparator) {
        const size_t hash = text.find(kFragmentSeparator, end + 1);
        parts.query = String(std::string(text.substr(end + 1, hash == text.npos ? text.npos : hash - end - 1)).c_str());
        if (hash != text.npos) {
            parts.fragment = String(std::string(text.substr(hash + 1)).c_str());
        }
    } else {
        parts.fragment = String(std::string(text.substr(end + 1)).c_str()); // a fragment first: no query
    }
    return parts;
}

// Answers false for every address with the bridge prefix, even when the command is ignored, so the
// view does not try to load it as a page.
bool WebAccountPage::shouldStartLoad(const String& url, bool mainFrame) {
    const std::string prefix = std::string(kBridgePrefix) + kCommandSeparator;
    if (!url.startsWith(prefix.c_str())) {
        return true;
    }
    if (mainFrame) {
        handleCommand(url);
    } else {
        debugLog("account page: a command from a frame was ignored");
    }
    return false;
}

// Accepts ASCII letters, digits, '.', '_' and '-' up to kMaxKeyBytes: "user.name-1" passes, "a/b"
// and an empty key do not.
bool WebAccountPage::isPageKey(const String& key) {
    if (key.isEmpty() || key.view().size() > kMaxKeyBytes) {
        return false;
    }
    for (const char c : key.view()) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The json text becomes the call's arguments as it stands, so callers must pass finished JSON. An
// empty function name means that the page wants no answer and is passed over quietly.
void WebAccountPage::callJavascript(const String& function, const String& json) {
    if (function.isEmpty()) {
        return;
    }
    const String script = buildScriptCall(function.view(), json.view());
    if (script.isEmpty()) {
        debugLog("account page: a callback that is not a script name was not called");
        return;
    }
    // The script is recorded even when there is no view to run it.
    scripts_.emplace_back(script.view());
    if (view_ != nullptr) {
        view_->evaluateJavascript(std::string(script.view()));
    }
}

// The callback takes a result and then an error. With an error the json is dropped and the
// arguments are null and the quoted text, as in null,"bad key".
void WebAccountPage::callJavascript(const String& function, const String& json, const String& error) {
    if (error.isEmpty()) {
        callJavascript(function, json);
        return;
    }
    callJavascript(function, String(("null," + std::string(jsonQuoted(error).view())).c_str()));
}

void WebAccountPage::callWithString(const String& function, const String& value) { callJavascript(function, jsonQuoted(value)); }

void WebAccountPage::callWithInt(const String& function, int value) {
    callJavascript(function, String(std::to_string(value).c_str()));
}

// An empty error is replaced by the default text, because the call below would otherwise take the
// path for success.
void WebAccountPage::callWithText(const String& function, const String& error) {
    callJavascript(function, String(), error.isEmpty() ? String(kDefaultError) : error);
}

void WebAccountPage::callWithBool(const String& function, bool value) {
    callJavascript(function, String(value ? "true" : "false"));
}

// Builds the object by hand, so each later member brings its own leading comma. Without a manager
// it holds the version and any pending value only. Calling it has a side effect: the pending value
// is used up.
String WebAccountPage::configurationJson() {
    std::string out = "{\"version\":1";
    if (manager_ != nullptr) {
        QLIDManager& m = *manager_;
        out += ",\"game\":" + std::string(jsonQuoted(m.requiredSetting("game")).view());
        out += ",\"platform\":\"ios\",\"embedded\":false,\"web\":true";
        out += ",\"deviceModelName\":" + std::string(jsonQuoted(deviceModelName).view());
        out += ",\"deviceMemoryMB\":" + std::to_string(deviceMemoryMB);
        out += ",\"environment\":" + std::string(jsonQuoted(m.environment).view());
        const auto lang = m.settingStrings.find("language");
        out += ",\"language\":" + std::string(jsonQuoted(lang != m.settingStrings.end() ? lang->second : String("en")).view());
        out += std::string(",\"homeStageBelowTwo\":") + (m.isHomeStageBelowTwo() ? "true" : "false");
        out += ",\"gameAccountToken\":" + std::string(jsonQuoted(m.gameAccountToken()).view());
        out += ",\"qlidToken\":" + std::string(jsonQuoted(m.currentQlidToken()).view());
        out += ",\"deviceId\":" + std::string(jsonQuoted(m.deviceId()).view());
        out += ",\"ready\":true";
        const auto deepLinks = m.settingStrings.find("deepLinks");
        if (deepLinks != m.settingStrings.end() && deepLinks->second == "true") {
            out += ",\"deepLink\":" + std::string(jsonQuoted(m.deepLink).view());
        }
        std::string byEmail = "{";
        std::string list = "[";
        for (const QLIDAccountEntry& entry : m.accounts) {
            // The email is the member name in "accounts", so an entry without one is left out of
            // both the object and the list.
            if (entry.email.isEmpty()) {
                continue;
            }
            const std::string one = accountPageEntry(entry, true);
            // Both texts start with their opening bracket, so a size above 1 means that an entry
            // is already there and a comma is due.
            byEmail += byEmail.size() > 1 ? "," : "";
            byEmail += jsonQuoted(entry.email).view();
            byEmail += ":";
            byEmail += one;
            list += (list.size() > 1 ? "," : "") + one;
        }
        out += ",\"accounts\":" + byEmail + "},\"accountList\":" + list + "]";
        if (const QLIDAccountEntry* current = m.findCurrentAccount()) {
            out += ",\"currentEmail\":" + std::string(jsonQuoted(current->email).view());
            out += ",\"currentAccount\":" + accountPageEntry(*current, true);
        }
    }
    // Handed over once: a second configuration request no longer contains it.
    if (!pendingValue.isEmpty()) {
        out += ",\"pending\":" + std::string(jsonQuoted(pendingValue).view());
        pendingValue = String();
    }
    return String((out + "}").c_str());
}

// Clearing the name makes a second answer do nothing, as callJavascript returns on an empty
// function.
void WebAccountPage::answerBind(bool bound) {
    callWithBool(callbackName, bound);
    callbackName = String();
}

void WebAccountPage::answerReload() {
    callJavascript(reloadCallbackName, String());
    reloadCallbackName = String();
}

// Runs one command, with names compared in any letter case. Without a manager it returns before
// any command is run, and the page gets no answer.
void WebAccountPage::handleCommand(const String& url) {
    const CommandParts parts = splitCommandUrl(url);
    const String callback = accountPageParam(parts, kAccountPageCallback);
    const String& c = parts.command;
    if (manager_ == nullptr) {
        return;
    }
    QLIDManager& m = *manager_;
    // Puts kPageStorePrefix before a valid key, so page values sit under names of their own in the
    // manager's store; an invalid key gives an empty text, which the caller tests for.
    const auto key = [&] {
        const String k = accountPageParam(parts, "key");
        return isPageKey(k) ? String((std::string(kPageStorePrefix) + std::string(k.view())).c_str()) : String();
    };
    if (c.equalsIgnoreCase("config")) {
        callJavascript(callback, configurationJson());
    } else if (c.equalsIgnoreCase("bind")) {
        // Stored before the call, so answerBind finds it even if the manager answers from inside
        // bindAccount. A new bind before the answer replaces the earlier callback.
        callbackName = callback;
        m.bindAccount(accountPageParam(parts, "token"), accountPageParam(parts, "qlidToken"),
                      accountPageParam(parts, "email"), accountPageFlag(parts, "remember"));
    } else if (c.equalsIgnoreCase("ack")) {
        callJavascript(callback, String());
    } else if (c.equalsIgnoreCase("load")) {
        m.loadAccount(accountPageParam(parts, "email"), accountPageParam(parts, "qlidToken"),
                      accountPageFlag(parts, "remember"));
        callJavascript(callback, String());
    } else if (c.equalsIgnoreCase("forget")) {
        m.forgetAccount(accountPageParam(parts, "qlid"), accountPageParam(parts, "email"));
        callJavascript(callback, String());
    } else if (c.equalsIgnoreCase("logout")) {
        m.logOut();
        callJavascript(callback, String());
    } else if (c.equalsIgnoreCase("sendToken")) {
        // Kept first for the same reason as in bind; answerReload uses it.
        reloadCallbackName = callback;
        m.sendCurrentTokenMessage();
    } else if (c.equalsIgnoreCase("close")) {
        // No callback is called here, as the windows are being closed.
        m.closeWindows(true);
    } else if (c.equalsIgnoreCase("store") || c.equalsIgnoreCase("has") || c.equalsIgnoreCase("read") ||
               c.equalsIgnoreCase("remove")) {
        // The four stored-value commands share this one key check, so none of them reaches the
        // store with a bad key.
        const String name = key();
        if (name.isEmpty()) {
            debugLog("account page: a stored-value command without a valid key");
            callWithText(callback, String(kBadKeyError));
        } else if (c.equalsIgnoreCase("store")) {
            const String value = accountPageParam(parts, "value");
            // The size is that of the decoded value in bytes, and a value of exactly
            // kMaxValueBytes is still stored.
            if (value.view().size() > kMaxValueBytes) {
                debugLog("account page: a value over the size limit was not stored");
                callWithText(callback, String(kValueTooLongError));
            } else {
                m.writeStored(name, value);
                callJavascript(callback, String());
            }
        } else if (c.equalsIgnoreCase("has")) {
            callWithBool(callback, m.hasStored(name));
        } else if (c.equalsIgnoreCase("read")) {
            callWithString(callback, m.readStored(name));
        } else {
            m.removeStored(name);
            callJavascript(callback, String());
        }
    } else if (c.equalsIgnoreCase("backOn")) {
        backEnabled = true;
        callJavascript(callback, String());
    } else if (c.equalsIgnoreCase("backOff")) {
        backEnabled = false;
        callJavascript(callback, String());
    } else if (c.equalsIgnoreCase("sound")) {
        const String name = accountPageParam(parts, "name");
        // An empty name plays nothing, yet the page still gets its answer.
        if (!name.isEmpty()) {
            m.playSound(name);
        }
        callJavascript(callback, String());
    } else {
        // The page gets no answer to an unknown command; it is counted and logged, cut to 64 bytes
        // so a long one can't fill the log.
        ++unknownCommands;
        debugLog(String::format("account page: unknown command %s", std::string(c.view().substr(0, 64)).c_str()));
    }
}

} // namespace ql
