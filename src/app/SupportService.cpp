/*
 * Holds the one support service in use and forwards the game's support calls to it, either as
 * in-app popup pages or as links opened outside. Selection comes first and depends on a disable
 * flag and a system version check; asking for the service before that selects one with default
 * parameters. The in-app service gathers player, metadata and tags, then turns them into a page
 * and a configuration when a screen opens. Its events go through a delegate that exists only after
 * install, and come back as writes to the service's own fields. A per-frame update compares the
 * showing flag with the open popups to notice a closed screen.
 */
#include "app/SupportService.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <string>

#include "app/GameInstance.h"
#include "app/WebContentPopup.h"
#include "core/Log.h"
#include "core/Task.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

// Sole owner of the service. Pointers and references handed out by the getters last only until a
// selection replaces the service or a reset deletes it.
std::unique_ptr<SupportService>& ownedService() {
    static std::unique_ptr<SupportService> service;
    return service;
}

// An empty text means no override, so setting an empty version brings the real system version
// back.
String& systemVersionOverride() {
    static String version;
    return version;
}

// When the list is full the oldest entry makes room: with a cap of 50, the 51st text pushes out
// the first. The cap must be at least 1, because erasing from an empty vector is undefined.
template <typename T>
void appendCapped(std::vector<T>& list, T value, size_t cap) {
    if (list.size() >= cap) {
        list.erase(list.begin());
    }
    list.push_back(std::move(value));
}

// The next number of a dotted version text from `pos` on (digits up to the next dot; other bytes skipped).
long nextVersionNumber(const std::string& text, size_t& pos) {
    long value = 0;
    while (pos < text.size() && text[pos] != '.') {
        const char c = text[pos++];
        // The bound stops growth at nine digits: the largest value still extended is 99999999,
        // giving at most 999999999, which fits a 32-bit long. Further digits are dropped. A byte
        // that is no digit does not end the number, so "0-91" reads as 91.
        if (c >= '0' && c <= '9' && value < 100000000) {
            value = value * 10 + (c - '0');
        }
    }
    if (pos < text.size()) {
        ++pos; // the dot
    }
    return value;
}

} // namespace

int compareVersionTexts(const String& a, const String& b) {
    const std::string left(a.c_str());
    const std::string right(b.c_str());
    size_t i = 0;
    size_t j = 0;
    // Runs until both texts are used up; the shorter one keeps yielding 0. So "3.2" equals
    // "3.2.0", while "3.2" against "3.10" gives -1, since 2 < 10 is compared as numbers and not as
    // text.
    while (i < left.size() || j < right.size()) {
        const long x = nextVersionNumber(left, i);
        const long y = nextVersionNumber(right, j);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

String supportSystemVersion() {
    if (!systemVersionOverride().isEmpty()) {
        return systemVersionOverride();
    }
    struct utsname name {};
    if (uname(&name) != 0) {
        // An empty version compares as 0, below the minimum, so a failed query leads to the link
        // fallback.
        return String();
    }
    return String(name.release);
}

namespace {
// The kept answer of isSystemVersionAtLeastFixed: -1 until worked out.
int& fixedVersionAnswer() {
    static int answer = -1;
    return answer;
}
} // namespace

void setSupportSystemVersionForTesting(const String& version) {
    systemVersionOverride() = version;
    // Drops the kept answer; without this the fixed check would go on answering for the previous
    // version.
    fixedVersionAnswer() = -1;
}

bool systemVersionAtLeast(const String& version) { return compareVersionTexts(supportSystemVersion(), version) >= 0; }

bool isSystemVersionAtLeastFixed() {
    int& answer = fixedVersionAnswer();
    // Only a negative value triggers the work; both 0 and 1 count as settled answers.
    if (answer < 0) answer = systemVersionAtLeast(String(kMinimumSystemVersion)) ? 1 : 0;
    return answer == 1;
}

// --- the link fallback -------------------------------------------------------------------------------

SupportLinkFallback::~SupportLinkFallback() = default;

void SupportLinkFallback::openLink(const String& link) {
    if (link.isEmpty()) {
        return;
    }
    if (GameInstance* game = GameInstance::current()) {
        game->openUrl(link, String());
    } else {
        debugLog("support: no game to open the support link");
    }
}

// --- the in-app service ------------------------------------------------------------------------------

InAppSupportService::~InAppSupportService() = default;

// --- the support screens' delegate -------------------------------------------------------------------

namespace {

// A decimal count of at most nine digits (a sign allowed); anything else is 0.
int32_t parseSupportCount(const String& text) {
    const std::string_view digits = text.view();
    size_t at = 0;
    bool negative = false;
    if (at < digits.size() && (digits[at] == '-' || digits[at] == '+')) {
        negative = digits[at] == '-';
        ++at;
    }
    // Rejects an empty text, a lone sign and more than nine digits. Nine digits reach at most
    // 999999999, so neither the sum below nor its negation can overflow int32_t.
    if (at == digits.size() || digits.size() - at > 9) {
        return 0;
    }
    int32_t value = 0;
    for (; at < digits.size(); ++at) {
        if (digits[at] < '0' || digits[at] > '9') {
            return 0;
        }
        value = value * 10 + (digits[at] - '0');
    }
    return negative ? -value : value;
}

// The delegate's effects run on the main thread: at once there, else queued for the main queue's next
// drain. The service is looked up again when the effect runs (it may be gone by then).
void onSupportMainQueue(std::function<void(InAppSupportService&)> effect) {
    // The effect moves into the closure because a queued run happens after this function has
    // returned. The cast relies on InAppSupportService being the only implementation whose
    // isLinkFallback is false; the base class returns false by default, so a further
    // implementation would need its own test here.
    auto apply = [effect = std::move(effect)] {
        SupportService* service = currentSupportService();
        if (service != nullptr && !service->isLinkFallback()) {
            effect(*static_cast<InAppSupportService*>(service));
        }
    };
    MainTaskQueue* queue = mainTaskQueue();
    // Without a queue the effect runs at once on the calling thread.
    if (queue != nullptr && !queue->isOwnerThread()) {
        queue->post(apply);
        return;
    }
    apply();
}

} // namespace

// Matches the event by its exact name and captures plain values only, never the service, so a
// queued effect holds no pointer that could go stale.
void AuxoraCorvidDelegate::handleAuxoraEvent(const String& name, const std::map<String, String>& data) {
    if (name == String(kConversationStarted)) {
        onSupportMainQueue([](InAppSupportService& service) { service.showing = true; });
    } else if (name == String(kConversationEnded)) {
        onSupportMainQueue([](InAppSupportService& service) {
            service.showing = false;
            onSupportScreenClosed();
        });
        debugLog("support: conversation ended");
    } else if (name == String(kUnreadCountReceived)) {
        // A missing count entry is read as 0, the same as an unreadable one.
        const auto found = data.find(String(kCountKey));
        const int32_t count = found != data.end() ? parseSupportCount(found->second) : 0;
        debugLog(String::format("support: %d unread message(s)", count));
        onSupportMainQueue([count](InAppSupportService& service) { service.unreadCount = count; });
    }
}

// Before install there is no delegate and the event is dropped, so callers that need an effect in
// that state must produce it themselves, as showPage and update do.
void InAppSupportService::raise(const char* name, const std::map<String, String>& data) {
    if (delegate_ != nullptr) {
        delegate_->handleAuxoraEvent(String(name), data);
    }
}

void InAppSupportService::install(const String& /*apiKey*/, const String& supportDomain, const String& supportPlatformId) {
    // The key is not kept: the in-app screens need none.
    domain = supportDomain;
    platformId = supportPlatformId;
    installed = true;
    // A repeated install updates the domain and platform but keeps the delegate. It has to exist
    // before the count request below, whose event would otherwise be lost.
    if (delegate_ == nullptr) {
        delegate_ = std::make_unique<AuxoraCorvidDelegate>();
    }
    requestUnreadCount();
}

void InAppSupportService::requestUnreadCount() {
    // Counts requests even when no delegate receives the event. With a delegate, a count of 3
    // travels as the text "3" and is parsed back into unreadCount.
    ++unreadRequests;
    // The screens keep the count themselves: it comes back at once.
    raise(AuxoraCorvidDelegate::kUnreadCountReceived,
          {{String(AuxoraCorvidDelegate::kCountKey), String::format("%d", unreadCount)}});
}

String InAppSupportService::customFieldTypeEntry(const String& typeName) {
    struct TypeEntry {
        const char* type;
        const char* entry;
    };
    // The game's short type names (and a page's "text") to the screens' field kinds.
    static constexpr TypeEntry kTypes[] = {
        {"s", "singleline"}, {"text", "singleline"}, {"ml", "multiline"}, {"n", "number"},
        {"dd", "dropdown"},  {"b", "checkbox"},      {"dt", "date"},
    };
    // The match is exact and case-sensitive. An unknown type returns an empty text, which
    // supportConfiguration writes as null.
    for (const TypeEntry& t : kTypes) {
        if (typeName == String(t.type)) {
            return String(t.entry);
        }
    }
    return String();
}

String InAppSupportService::conversationModeText(int32_t mode) {
    // The mode is not the array index: mode 3 takes entry 1 and mode 1 takes entry 2. Mode 2,
    // which setConversationMode stores for unlisted values, ends in the default.
    switch (mode) {
    case 0: return String(kConversationModes[0]);
    case 3: return String(kConversationModes[1]);
    case 1: return String(kConversationModes[2]);
    default: return String(kConversationModes[3]);
    }
}

// Builds the object by appending text. One field "topic" of type "s" with value "Login" in mode 0
// gives
// {"customFields":{"topic":{"text":"singleline","value":"Login"}},"conversationMode":"conversation"}.
String InAppSupportService::supportConfiguration() const {
    auto list = [](const std::vector<String>& texts) {
        String out("[");
        for (size_t i = 0; i < texts.size(); ++i) {
            out = out + (i == 0 ? String() : String(",")) + jsonQuoted(texts[i]);
        }
        return out + String("]");
    };
    String fields("{");
    bool first = true;
    for (const IssueField& field : issueFields) {
        fields = fields + (first ? String() : String(",")) + jsonQuoted(field.key) + String(":{\"text\":");
        const String entry = customFieldTypeEntry(field.type);
        fields = fields + (entry.isEmpty() ? String("null") : jsonQuoted(entry)) + String(",\"value\":") +
                 jsonQuoted(field.value) + String("}");
        first = false;
    }
    fields = fields + String("}");
    String out = String("{\"customFields\":") + fields + String(",\"conversationMode\":") +
                 jsonQuoted(conversationModeText(conversationMode));
    // The optional parts can each start with a comma because the conversation mode is always
    // written before them.
    if (option) {
        out = out + String(",\"fullPrivacy\":true");
    }
    if (!tags.empty()) {
        out = out + String(",\"tags\":") + list(tags);
    }
    if (!metadata.empty()) {
        String issue("{");
        bool firstIssue = true;
        for (const auto& [key, value] : metadata) {
            issue = issue + (firstIssue ? String() : String(",")) + jsonQuoted(key) + String(":") + jsonQuoted(value);
            firstIssue = false;
        }
        out = out + String(",\"customIssueFields\":") + issue + String("}");
    }
    if (!initialMessage.isEmpty()) {
        out = out + String(",\"userText\":") + jsonQuoted(initialMessage);
    }
    if (!extraTags.empty()) {
        out = out + String(",\"filterTags\":{\"operator\":\"or\",\"tags\":") + list(extraTags) + String("}");
    }
    return out + String("}");
}

// Undoes only what login set; metadata, tags and the unread count stay until their own calls
// change them.
void InAppSupportService::logout() {
    identifier = String();
    playerName = String();
    hasToken_ = false;
}

void InAppSupportService::login(const String& id, const String& name, const String& /*email*/, const String& token) {
    identifier = id;
    playerName = name;
    hasToken_ = !token.isEmpty();
}

void InAppSupportService::setConversationMode(int32_t mode) {
    // Four configurations: 0, 1, 3 and every other value (conversationModeText).
    conversationMode = mode == 0 || mode == 1 || mode == 3 ? mode : 2;
}

void InAppSupportService::leaveBreadcrumb(const String& text) { appendCapped(breadcrumbs, text, kMaxBreadcrumbs); }

// Empties what describes the current issue. Breadcrumbs, conversation mode, language and the
// player's identity are kept.
void InAppSupportService::clearMetadata() {
    metadata.clear();
    issueFields.clear();
    tags.clear();
    extraTags.clear();
    initialMessage = String();
}

void InAppSupportService::addMetadata(const String& key, const String& value) {
    // At the limit of 64 a new key is ignored, but a known key can still be given a new value. The
    // capped lists differ: they accept the new entry and drop the oldest.
    if (metadata.size() < kMaxEntries || metadata.count(key) != 0) {
        metadata[key] = value;
    }
}

void InAppSupportService::addIssueField(const String& key, const String& type, const String& value) {
    appendCapped(issueFields, IssueField{key, type, value}, kMaxEntries);
}

void InAppSupportService::addTag(const String& text) { appendCapped(tags, text, kMaxEntries); }
void InAppSupportService::addExtraTag(const String& text) { appendCapped(extraTags, text, kMaxEntries); }

void InAppSupportService::registerPushToken(const uint8_t* bytes, int32_t length) {
    // Unusable input also clears an earlier token: 256 bytes are accepted, 257 leave the token
    // empty. Accepted bytes are copied, so the caller's buffer may go away afterwards.
    if (bytes == nullptr || length <= 0 || length > kMaxPushTokenBytes) {
        pushToken.clear();
        return;
    }
    pushToken.assign(bytes, bytes + length);
}

void InAppSupportService::handleNotification(const String& /*payload*/) {
    ++notifications;
    ++unreadCount; // a support notification is one more message waiting in the conversation
}

bool InAppSupportService::isShowing() {
    const PopupManager* popups = PopupManager::findInstance();
    // The flag alone is not enough, since it stays true after the popup has gone until update
    // handles the closing.
    return showing && popups != nullptr && popups->findPopupByType(kSupportPopupKind) != nullptr;
}

String InAppSupportService::conversationPage() const {
    String page("Customer support");
    if (!playerName.isEmpty()) {
        page = page + String("\nPlayer: ") + playerName;
    }
    if (!identifier.isEmpty()) {
        page = page + String("\nAccount: ") + identifier;
    }
    for (const IssueField& field : issueFields) {
        // Only the "topic" field appears on the page; the other issue fields reach just the
        // configuration.
        if (field.key == String("topic") && !field.value.isEmpty()) {
            page = page + String("\nTopic: ") + field.value;
        }
    }
    if (!initialMessage.isEmpty()) {
        page = page + String("\n") + initialMessage;
    }
    page = page + String::format("\nUnread messages: %d", unreadCount);
    return page;
}

String InAppSupportService::faqPage(const String& id) const {
    String page("Frequently asked questions");
    if (!id.isEmpty()) {
        page = page + String("\nSection: ") + id;
    }
    return page;
}

// Ties the number written in the header to the engine's popup kind, so changing one without the
// other stops the build.
static_assert(InAppSupportService::kSupportPopupKind == engine_popup_kinds::kSupport);

void InAppSupportService::showPage(const String& text) {
    PopupManager* popups = getPopupManager();
    if (popups == nullptr) {
        return;
    }
    // An open support page is closed first, so the new page replaces it instead of stacking on
    // top.
    if (Popup* open = popups->findPopupByType(kSupportPopupKind)) {
        open->close();
    }
    // Every screen opens with the configuration as it stands now.
    lastConfiguration_ = supportConfiguration();
    if (popups->showPopup(std::make_unique<TextPopup>(kSupportPopupKind, text), true, true)) {
        // Set here as well as by the event below, because before install no delegate would set it
        // and update could not notice the closing.
        showing = true;
        ++screensShown;
        raise(AuxoraCorvidDelegate::kConversationStarted);
    }
}

void InAppSupportService::showConversation() {
    // Must come before the page text is built, so that the page reports 0 unread messages.
    unreadCount = 0; // the conversation shows every waiting message
    showPage(conversationPage());
}

void InAppSupportService::showFaqs() { showPage(faqPage(String())); }
void InAppSupportService::showFaq(const String& id) { showPage(faqPage(id)); }
void InAppSupportService::showFaqSection(const String& id) { showPage(faqPage(id)); }

void InAppSupportService::update() {
    // True when a screen was opened but its popup is gone. Both branches end in
    // onSupportScreenClosed, which clears the flag, so once that has run later frames stay quiet.
    if (showing && !isShowing()) {
        if (delegate_ != nullptr) {
            raise(AuxoraCorvidDelegate::kConversationEnded);
        } else {
            onSupportScreenClosed();
        }
    }
}

// --- selection and wrappers --------------------------------------------------------------------------

void selectSupportService(const SupportServiceParams& params) {
    std::unique_ptr<SupportService>& owned = ownedService();
    // Each pass through this branch builds a new fallback from the current links and deletes the
    // previous service with all its state.
    if (params.disabled || !isSystemVersionAtLeastFixed()) {
        owned = std::make_unique<SupportLinkFallback>(params);
        return;
    }
    // An in-app service already in place is kept, so its metadata, counts and delegate survive
    // another selection.
    if (owned == nullptr) {
        owned = std::make_unique<InAppSupportService>();
    }
}

SupportService& getSupportService() {
    if (ownedService() == nullptr) {
        debugLog("support: no service selected yet, selecting the default");
        // Default parameters do not disable support, so the system version alone decides. A
        // fallback chosen this way has empty links and opens nothing.
        selectSupportService(SupportServiceParams{});
    }
    return *ownedService();
}

// Never creates a service, so a late callback after a reset finds null and does not bring one
// back.
SupportService* currentSupportService() { return ownedService().get(); }

void resetSupportService() { ownedService().reset(); }

void handleSupportNotification(const String& payloadText, const String& payload) {
    if (payloadText.isEmpty()) {
        return;
    }
    SupportService& service = getSupportService();
    // A notification that arrives while a screen shows does not raise the unread count. The link
    // fallback never reports showing, but its handlers below do nothing.
    if (service.isShowing()) {
        return;
    }
    service.commitMetadata();
    service.handleNotification(payload);
}

void setConversationModeIfKnown(int32_t mode) {
    // Other values leave the current mode untouched; passed on directly, 3 would be stored and 7
    // would become 2.
    if (mode == 0 || mode == 1) {
        getSupportService().setConversationMode(mode);
    }
}

void onSupportScreenClosed() {
    SupportService* service = currentSupportService();
    if (service == nullptr) {
        return;
    }
    if (!service->isLinkFallback()) {
        // Clears the flag here too, because update calls this function directly when there is no
        // delegate.
        static_cast<InAppSupportService*>(service)->showing = false;
    }
    service->requestUnreadCount();
    debugLog("support: screen closed");
}

} // namespace ql
