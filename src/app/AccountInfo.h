#pragma once

#include <cstdint>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"

// What the client knows of the player's account beyond the log-in: the account id and the four support
// texts the log-in answer carries (user token, platform id, domain, API key), the device's push token,
// and whether customer support has been started. One global object, created and destroyed by the game
// instance. The user token and the API key are secrets: kept in memory, never logged, shown or stored.
// Main thread only.

namespace ql {

class HomeMode;

// The support switches and links of the data in use (defaults: support on, no links).
struct SupportSettings {
    bool supportOff = false;       // use the link fallback
    bool languageSwitch = false;   // hand the language to support
    bool newPlayerSwitch = false;  // new players get their own conversation mode
    int32_t threshold = -1;        // savedValueA from which the spare operation runs (-1: never)
    bool helpPageAllowed = false;  // the support button opens the help page instead of a conversation
    String helpParameter;          // the help button's page parameter (the settings' SupportHelpParameter)
    String faqLink;
    String contactLink;
    String helpLinkTemplate;       // {mode} and {param} are replaced
    String rowLanguage;            // the data's own language ("" = the device's)
    String rowName;                // the selected data set's name
    bool rowTextsTaken = false;    // the row texts here came from a selected row
    bool rowForbidsHelpPage = false; // the selected data set keeps the help page shut
    std::vector<String> languages; // the languages the data supports
};

// The version text the support attributes carry: the program's own version (the build's, unless one is
// given), and "48.300.<restarts>" when that is empty.
String supportVersionText(int32_t restarts, const char* bundleVersion = nullptr);

class AccountInfo {
public:
    static constexpr int32_t kBlockedValueKey = 60;        // a home value above kBlockedValueLimit blocks support
    static constexpr int32_t kBlockedValueLimit = 48300;
    static constexpr int32_t kBlockedPopupType = 110;
    static constexpr int32_t kSupportCommandType = 511;

    static AccountInfo* create();
    static void destroy();
    static AccountInfo* get();

    // The log-in answer's account id and its four support texts (in the message's order).
    void takeAccount(const LongId& id, const String texts[4]);
    // A log-in refusal's account values replace all five: a missing id is the zero id, a missing text empty.
    void replaceAccount(const LongId* id, const String* const texts[4]);

    void startSupport();
    // Takes the switches the settings table holds (SupportOff, SupportLanguageSwitch, SupportNewPlayerMode,
    // SupportSpareThreshold, SupportHelpPage, the SupportLanguages list) and the selected game-data row's
    // texts (takeRowSupportTexts) into settings; a missing table or row leaves its value as it is.
    void takeSupportSettings();
    // The selected game-data row's name, FAQ and contact links, help-link template, language and help-page
    // ban into settings (a column the row's table lacks reads empty, or false); without a selected row,
    // the texts an earlier row gave are cleared.
    void takeRowSupportTexts();
    void sendSupportAttributes(const String& topic);
    void openSupportConversation();
    bool isSupportShowing() const;
    int32_t getSupportUnreadCount() const;
    void refreshSupportUnreadCount();
    // Stores the token as given (length bytes of the caller's) and, once support is started, hands it to
    // support at once; no bytes clear it there too, so support never keeps an earlier token.
    void setPushToken(const uint8_t* bytes, int32_t length);

    bool supportStarted = false;
    std::vector<uint8_t> pushToken;
    // The stored token's byte count (0 without one).
    int32_t pushTokenLength() const { return static_cast<int32_t>(pushToken.size()); }
    LongId accountId;
    String supportUserToken;
    String supportPlatformId;
    String supportDomain;
    String supportApiKey;
    SupportSettings settings;
    String preferredLanguage; // the device's ("" = unknown)
    int32_t attributesSent = 0;
};

// The support button of the home: refused (the message popup) while the home value blocks it; otherwise
// an empty command 511 for the server, support started and told who asks, then the conversation (unread
// messages waiting and withAlertCheck) or the help page when allowed. False when nothing opened.
bool openSupport(bool withAlertCheck);
// The help page: the help-link template of the game-data row selected now (takeRowSupportTexts; the one
// taken before without a row) with the mode and the parameter filled in, opened in the game's in-app web
// page (WebPage::global). False without a page, without a link or when the page refused it.
bool openHelpPage(int32_t mode, const String& parameter);
// The help button: support started and told who asks (an empty topic), then the help page in mode 2 with
// the settings' help parameter.
bool openHelpFromHelpButton();
// The link openHelpPage opens (empty without a template).
String buildHelpLink(const String& linkTemplate, int32_t mode, const String& parameter);

// The platform's push-token object: what the platform answered to the registration for remote
// notifications. The shell makes it when the application registers and fills it (NotificationState).
struct PlatformPushToken {
    int32_t status = -1; // -1 no answer yet, 0 a token was given, above 0 the platform's error code
    std::vector<uint8_t> bytes;
};
// Null until the shell made it.
PlatformPushToken* platformPushToken();
PlatformPushToken& createPlatformPushToken();
void destroyPlatformPushToken();

// Push-token registration, once per account: run from the home screen holder's update. It reads the
// platform's push-token object; nothing happens before that object exists and has a status.
class PushTokenRegistration {
public:
    // Sends 10113 with the token (status 0; no bytes for an error status) for a new account id, keeps the
    // account and hands the bytes to AccountInfo::setPushToken whether or not the send went out; true when
    // one was sent this call.
    bool update(const LongId& account, bool homeReady);
    bool isDone() const { return done_; }
    void reset() { done_ = false; }
    int32_t sent() const { return sent_; }

private:
    LongId sentFor_{-1, -1};
    bool done_ = false;
    int32_t sent_ = 0;
};

} // namespace ql
