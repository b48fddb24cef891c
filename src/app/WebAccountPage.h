#pragma once

#include <string>
#include <vector>

#include "core/String.h"

// The account pages' side of the game when the account service runs as web pages: the page navigates to
// addresses of the bridge form (kBridgePrefix + "://" + command [? query] [# fragment]) and the game answers
// by calling back the script function the address named. Only main-frame navigations of the bridge form
// are commands; every one of them is cancelled.

namespace ql {

class QLIDManager;
class WebView;

class WebAccountPage {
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

    // The command's parts: command name, query and fragment.
    struct CommandParts {
        String prefix;
        String command;
        String query;
        String fragment;
    };
    static CommandParts splitCommandUrl(const String& url);

    // The view may be null: the scripts are then only recorded.
    WebAccountPage(QLIDManager* manager, WebView* view) : manager_(manager), view_(view) {}

    // False for a bridge address (handled here when it comes from the main frame); true otherwise.
    bool shouldStartLoad(const String& url, bool mainFrame);
    void handleCommand(const String& url);
    // The configuration the page asks for first (a JSON object text). Only the current account carries a
    // token; pendingValue goes once.
    String configurationJson();

    // The later answers of a bind and of a token request.
    void answerBind(bool bound);
    void answerReload();

    // Script calls to the page's functions: the function name must be a script name, values go JSON-quoted.
    void callJavascript(const String& function, const String& json);
    void callWithString(const String& function, const String& value);
    void callWithBool(const String& function, bool value);
    const std::vector<std::string>& scripts() const { return scripts_; }

    bool backEnabled = false;
    String callbackName;
    String reloadCallbackName;
    String pendingValue;
    // Commands that matched none of the known ones (their names only).
    int unknownCommands = 0;
    // The device figures the configuration carries.
    String deviceModelName = String("headless");
    int deviceMemoryMB = 0;

private:
    // A key of the page's own values: letters, digits, '.', '_' and '-', at most kMaxKeyBytes.
    static bool isPageKey(const String& key);
    QLIDManager* manager_;
    WebView* view_;
    std::vector<std::string> scripts_;
};

} // namespace ql
