#pragma once

#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "core/String.h"
#include "port/web/WebView.h"

// The account pages' side of the game when the account service runs as web pages: the page navigates to
// addresses of the bridge form (kBridgePrefix + "://" + command [? query] [# fragment]) and the game answers
// by calling back the script function the address named. Only main-frame navigations of the bridge form
// are commands; every one of them is cancelled.

namespace ql {

class QLIDManager;
class WebQLIDManager;
class IHttpTransport;

class WebAccountPage final : public IWebViewListener {
public:
    static constexpr const char* kBridgePrefix = "qlaccount";
    static constexpr const char* kCommandSeparator = "://";
    static constexpr char kQuerySeparator = '?';
    static constexpr char kFragmentSeparator = '#';
    // The page's own values live under this name inside the manager's stored values, apart from the
    // manager's own (accounts, current account, pending values).
    static constexpr const char* kPageStorePrefix = "page.";
    static constexpr size_t kMaxKeyBytes = 64;
    static constexpr size_t kMaxValueBytes = 16 * 1024;
    // The error answers of a stored-value command that was refused (a key outside the page's form, a
    // value over kMaxValueBytes): the page learns that nothing was stored or read.
    static constexpr const char* kBadKeyError = "bad key";
    static constexpr const char* kValueTooLongError = "value too long";

    // The command's parts: command name, query and fragment.
    struct CommandParts {
        String prefix;
        String command;
        String query;
        String fragment;
    };
    static CommandParts splitCommandUrl(const String& url);

    // The view may be null: the scripts are then only recorded.
    WebAccountPage(QLIDManager* manager, WebView* view) : manager_(manager), view_(view) { takeDeviceValues(); }
    // The page of the web connection: its own web view (inside the game's drawing), placed at the
    // rectangle (pixels) and hidden until the window shows it. transport: null for libcurl's.
    WebAccountPage(WebQLIDManager* owner, int x, int y, int width, int height,
                   std::unique_ptr<IHttpTransport> transport = nullptr);
    ~WebAccountPage() override;
    WebAccountPage(const WebAccountPage&) = delete;
    WebAccountPage& operator=(const WebAccountPage&) = delete;

    // False for a bridge address (handled here when it comes from the main frame); true otherwise.
    bool shouldStartLoad(const String& url, bool mainFrame);

    // Loads the address; the value goes to the page once, with its next configuration. A load while one
    // runs keeps the running one's timers.
    void load(const String& address, const String& value);
    // Every field to its first value (no view, texts empty, loading, the other flags off, numbers 0).
    void reset();
    WebView* webView() const { return view_; }
    WebQLIDManager* owner() const { return owner_; }

    // IWebViewListener (the view offers main-frame navigations only): bridge addresses are commands and
    // are cancelled; pages of the account address's site or of the hosts the settings list
    // (kAllowedHostsKey, comma-separated) load; anything else goes to the system's link handler
    // (GameInstance::openUrl: https and the game's own links only) and is cancelled.
    static constexpr const char* kAccountUrlKey = "accountUrl";
    static constexpr const char* kAllowedHostsKey = "accountHosts";
    bool shouldStartLoad(const String& url) override;
    void pageFinished(const String& url) override;
    void pageFailed(const String& url) override;
    bool isAccountSite(const String& url) const;

    bool failed = false;
    bool loading = true;
    float loadingTime = 0.0f;
    bool shown = false;
    int frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
    void handleCommand(const String& url);
    // The configuration the page asks for first (a JSON object text). Only the current account carries a
    // token; pendingValue goes once.
    String configurationJson();

    // The later answers of a bind and of a token request.
    void answerBind(bool bound);
    void answerReload();

    // Script calls to the page's functions: the function name must be a script name, values go JSON-quoted.
    // A result is the call's one argument (none for an empty json); an error is its second, after null:
    // fn(null,"error").
    void callJavascript(const String& function, const String& json);
    void callJavascript(const String& function, const String& json, const String& error);
    void callWithString(const String& function, const String& value);
    void callWithBool(const String& function, bool value);
    void callWithInt(const String& function, int value);
    // An error call: the text, or kDefaultError when it is empty.
    static constexpr const char* kDefaultError = "error";
    void callWithText(const String& function, const String& error);
    const std::vector<std::string>& scripts() const { return scripts_; }

    bool backEnabled = false;
    String callbackName;
    String reloadCallbackName;
    String pendingValue;
    // Commands that matched none of the known ones (their names only).
    int unknownCommands = 0;
    // The device figures the configuration carries: the process's, measured once by the first page.
    String deviceModelName;
    int deviceMemoryMB = 0;
    // The process's figures (memory: free, active and inactive memory in MiB, 0 when unreadable; the
    // model: the machine's product name in lower case, at most 255 bytes, "linux" when unknown).
    static int processMemoryMB();
    // The memory figure of a /proc/meminfo text: free, active, inactive and unevictable (the kernel's
    // pinned pages) kB, in MB; 0 when none of them is there or a figure cannot be read.
    static int memoryMBFromMemInfo(std::string_view text);
    static const String& processModelName();
    static int deviceMeasurements();

private:
    void takeDeviceValues();
    // A key of the page's own values: letters, digits, '.', '_' and '-', at most kMaxKeyBytes.
    static bool isPageKey(const String& key);
    QLIDManager* manager_;
    WebQLIDManager* owner_ = nullptr;
    std::unique_ptr<WebView> ownView_;
    WebView* view_;
    std::vector<std::string> scripts_;
};

} // namespace ql
