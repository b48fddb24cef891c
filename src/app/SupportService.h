#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/String.h"

// Customer support as the game reaches it: conversations with support staff, frequently asked questions,
// the unread-message count and support notifications, behind one interface with two implementations.
//
// - InAppSupportService, the device's own support screens: the conversation and the FAQ pages are in-app
//   popups built from what the game told the service (topic, player, attributes). No address is ever
//   contacted from here; a player reaches staff through the links the pages offer, which go through the
//   game's safe link handler (GameInstance::openUrl: https and the game's own scheme only).
// - SupportLinkFallback, used when support is switched off by the data tables or the system is older than
//   kMinimumSystemVersion: the operations that show support screens open a link instead.
//
// One global names the implementation in use (selectSupportService / getSupportService). Credentials the
// service is given (the user token, the API key) are kept in memory only and never logged or shown.
// Main thread only.

namespace ql {

class SupportService {
public:
    virtual ~SupportService() = default;

    virtual void setOption(bool flag) = 0;
    virtual void install(const String& apiKey, const String& domain, const String& platformId) = 0;
    virtual void logout() = 0;
    virtual void login(const String& identifier, const String& name, const String& email, const String& token) = 0;
    virtual void setConversationMode(int32_t mode) = 0;
    virtual void leaveBreadcrumb(const String& text) = 0;
    virtual void showConversation() = 0;
    virtual void showFaqs() = 0;
    virtual void showFaq(const String& id) = 0;
    virtual void showFaqSection(const String& id) = 0;
    virtual void clearMetadata() = 0;
    virtual void addMetadata(const String& key, const String& value) = 0;
    virtual void addIssueField(const String& key, const String& type, const String& value) = 0;
    virtual void addTag(const String& text) = 0;
    virtual void commitMetadata() = 0;
    virtual void setInitialMessage(const String& text) = 0;
    virtual void addExtraTag(const String& text) = 0;
    virtual void requestUnreadCount() = 0;
    virtual void registerPushToken(const uint8_t* bytes, int32_t length) = 0;
    virtual int32_t getUnreadCount() = 0;
    virtual void handleNotification(const String& payload) = 0;
    virtual void setLanguage(const String& text) = 0;
    virtual bool isShowing() = 0;
    virtual void spareSupportOperation() = 0;
    // Whether this is the link fallback (no virtual type tests elsewhere).
    virtual bool isLinkFallback() const { return false; }
};

struct SupportServiceParams {
    bool disabled = false;
    String faqLink;     // the first link
    String contactLink; // the second link
};

class SupportLinkFallback final : public SupportService {
public:
    explicit SupportLinkFallback(const SupportServiceParams& params)
        : disabled(params.disabled), faqLink(params.faqLink), contactLink(params.contactLink) {}
    ~SupportLinkFallback() override;

    void setOption(bool) override {}
    void install(const String&, const String&, const String&) override {}
    void logout() override {}
    void login(const String&, const String&, const String&, const String&) override {}
    void setConversationMode(int32_t) override {}
    void leaveBreadcrumb(const String&) override {}
    void showConversation() override { openLink(contactLink); }
    void showFaqs() override { openLink(faqLink); }
    void showFaq(const String&) override { openLink(faqLink); }
    void showFaqSection(const String&) override { openLink(faqLink); }
    void clearMetadata() override {}
    void addMetadata(const String&, const String&) override {}
    void addIssueField(const String&, const String&, const String&) override {}
    void addTag(const String&) override {}
    void commitMetadata() override {}
    void setInitialMessage(const String&) override {}
    void addExtraTag(const String&) override {}
    void requestUnreadCount() override {}
    void registerPushToken(const uint8_t*, int32_t) override {}
    int32_t getUnreadCount() override { return 0; }
    void handleNotification(const String&) override {}
    void setLanguage(const String&) override {}
    bool isShowing() override { return false; }
    void spareSupportOperation() override {}
    bool isLinkFallback() const override { return true; }

    bool disabled;
    String faqLink;
    String contactLink;

private:
    // An empty link opens nothing; others go through the game's link handler.
    static void openLink(const String& link);
};

class Popup;

// The support screens' callbacks into the game: a conversation started or ended, and the unread count
// arrived. Each event's effect runs on the main thread (at once there, else at the main queue's next
// drain) on the in-app service then in use. It writes the service's conversation flag (`showing`) and unread count; the end of a conversation tells the
// game (onSupportScreenClosed). A count that is no decimal number is taken as 0.
class AuxoraCorvidDelegate {
public:
    static constexpr const char* kConversationStarted = "conversation_started";
    static constexpr const char* kConversationEnded = "conversation_ended";
    static constexpr const char* kUnreadCountReceived = "unread_count_received";
    static constexpr const char* kCountKey = "count";

    void authenticationFailedForUserWithReason(int32_t /*reason*/) {}
    // Other event names are ignored.
    void handleAuxoraEvent(const String& name, const std::map<String, String>& data);
};

class InAppSupportService final : public SupportService {
public:
    // The support pages are the engine's own text popup: a kind of the engine's range
    // (engine_popup_kinds::kSupport).
    static constexpr int kSupportPopupKind = 1120;
    static constexpr size_t kMaxBreadcrumbs = 50;
    static constexpr size_t kMaxEntries = 64; // metadata entries, issue fields, tags each
    static constexpr int32_t kMaxPushTokenBytes = 256;

    struct IssueField {
        String key;
        String type;
        String value;
    };

    InAppSupportService() = default;
    ~InAppSupportService() override;

    void setOption(bool flag) override { option = flag; }
    void install(const String& apiKey, const String& domain, const String& platformId) override;
    void logout() override;
    void login(const String& identifier, const String& name, const String& email, const String& token) override;
    void setConversationMode(int32_t mode) override;
    void leaveBreadcrumb(const String& text) override;
    void showConversation() override;
    void showFaqs() override;
    void showFaq(const String& id) override;
    void showFaqSection(const String& id) override;
    void clearMetadata() override;
    void addMetadata(const String& key, const String& value) override;
    void addIssueField(const String& key, const String& type, const String& value) override;
    void addTag(const String& text) override;
    void commitMetadata() override { ++commits; }
    void setInitialMessage(const String& text) override { initialMessage = text; }
    void addExtraTag(const String& text) override;
    void requestUnreadCount() override;
    void registerPushToken(const uint8_t* bytes, int32_t length) override;
    int32_t getUnreadCount() override { return unreadCount; }
    void handleNotification(const String& payload) override;
    void setLanguage(const String& text) override { language = text; }
    bool isShowing() override;
    void spareSupportOperation() override {}

    // The four conversation-mode texts: mode 0, 3 and 1 choose the first three, any other mode the last.
    static constexpr const char* kConversationModes[4] = {"conversation", "faq_first", "faq_only", "contact_form"};
    // The entry a field's type name gives under "text" in a custom field (an unknown type gives none).
    static String customFieldTypeEntry(const String& typeName);
    static String conversationModeText(int32_t mode);
    // The configuration a support screen opens with, as a JSON object: the custom fields and the
    // conversation mode, then the extra flag, the tags, the custom issue fields, the user text and the
    // second tags, each only when set. Values are JSON-escaped.
    String supportConfiguration() const;
    // The configuration the last screen opened with (empty before any).
    const String& lastConfiguration() const { return lastConfiguration_; }
    AuxoraCorvidDelegate* delegate() const { return delegate_.get(); }

    // The text of the page a screen shows (conversation or FAQ); what the popup holds.
    String conversationPage() const;
    String faqPage(const String& id) const;
    // Per frame: notices a closed support popup (onSupportScreenClosed).
    void update();

    bool option = false;
    bool installed = false;
    String domain;
    String platformId;
    String identifier;
    String playerName;
    int32_t conversationMode = 0;
    std::vector<String> breadcrumbs;
    std::map<String, String> metadata;
    std::vector<IssueField> issueFields;
    std::vector<String> tags;
    std::vector<String> extraTags;
    String initialMessage;
    String language;
    std::vector<uint8_t> pushToken;
    int32_t unreadCount = 0;
    int32_t unreadRequests = 0;
    int32_t commits = 0;
    int32_t notifications = 0;
    int32_t screensShown = 0;
    bool showing = false;

private:
    void showPage(const String& text);
    // An event to the delegate (made by install; none before).
    void raise(const char* name, const std::map<String, String>& data = {});
    bool hasToken_ = false; // the user token itself is not kept past login
    std::unique_ptr<AuxoraCorvidDelegate> delegate_;
    String lastConfiguration_;
};

// The fixed minimum system version of the support screens.
inline constexpr const char kMinimumSystemVersion[] = "3.2";

// Compares dotted version texts number by number ("10.1" > "9.3"); missing numbers count as 0.
int compareVersionTexts(const String& a, const String& b);
// The running system's version text (the kernel release on Linux); tests may override it.
String supportSystemVersion();
void setSupportSystemVersionForTesting(const String& version);
// True when the running system's version compares not lower than `version` (compareVersionTexts).
bool systemVersionAtLeast(const String& version);
// systemVersionAtLeast(kMinimumSystemVersion), worked out on the first call and kept (a test override of
// the system version works it out again).
bool isSystemVersionAtLeastFixed();

// Picks the implementation (the fallback when disabled or the system is too old; otherwise the in-app
// service, created once).
void selectSupportService(const SupportServiceParams& params);
// The implementation in use; selects one with default parameters (a debug line) when there is none.
SupportService& getSupportService();
// The implementation in use, or null.
SupportService* currentSupportService();
// Deletes the implementation (at exit, and for tests).
void resetSupportService();

// A notification payload for support: nothing for an empty text or while a support screen shows.
void handleSupportNotification(const String& payloadText, const String& payload);
// setConversationMode for the modes 0 and 1 only.
void setConversationModeIfKnown(int32_t mode);
// A support screen closed: the unread count is asked again.
void onSupportScreenClosed();

} // namespace ql
