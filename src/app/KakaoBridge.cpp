/*
 * Connects the account layer to Kakao: start decides whether the feature is on and makes the
 * controller, requests go down to it, and its answers come back through the nested listener as
 * calls on the bridge. Requests from outside first ask isActive, so they do nothing before start
 * or while the feature is off. The instance lives in a static holder, but the enabled flag is a
 * variable of its own that outlasts the instance until start sets it again.
 */
#include "app/KakaoBridge.h"

#include "app/HomeEventPopups.h"
#include "app/HomeMode.h"

#include <cctype>
#include <memory>
#include <string>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/TextTable.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "net/CatalogueMessage.h"
#include "net/ClientEvent.h"
#include "net/MessageManager.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

bool gKakaoEnabled = false;
std::unique_ptr<KakaoBridge>& kakaoHolder() {
    static std::unique_ptr<KakaoBridge> bridge;
    return bridge;
}

} // namespace

// Example: "ZH_TW" becomes "zh-tw", its first part "zh" picks the Chinese group, and the whole tag
// then gives "zh-Hant". "jp" gives "ja" through the group's second spelling, and "it-IT" matches
// no group and gives "it".
String languageCode(const String& tag) {
    std::string lower(tag.view());
    for (char& c : lower) {
        // tolower is undefined for negative values, hence the cast to unsigned char before the
        // call.
        c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Without a '-' find returns npos, and substr then takes the whole text.
    const std::string first = lower.substr(0, lower.find('-'));
    struct Group {
        const char* a;
        const char* b;
        const char* code;
    };
    static constexpr Group kGroups[] = {
        {"ko", nullptr, "ko"}, {"ja", "jp", "ja"}, {"zh", nullptr, "zh"}, {"en", nullptr, "en"},
        {"fr", nullptr, "fr"}, {"de", nullptr, "de"}, {"es", nullptr, "es"}, {"pt", nullptr, "pt"},
        {"ru", nullptr, "ru"},
    };
    for (const Group& g : kGroups) {
        if (first == g.a || (g.b != nullptr && first == g.b)) {
            if (std::string(g.code) == "zh") {
                const bool traditional = lower == "zh-hant" || lower == "zh-tw" || lower == "zh-hk";
                return String(traditional ? "zh-Hant" : "zh-Hans");
            }
            return String(g.code);
        }
    }
    return String(first.c_str());
}

bool kakaoEnabled() { return gKakaoEnabled; }

KakaoBridge* getKakaoBridge() { return kakaoHolder().get(); }

KakaoBridge& createKakaoBridge() {
    if (kakaoHolder() == nullptr) {
        kakaoHolder() = std::make_unique<KakaoBridge>();
    }
    return *kakaoHolder();
}

void destroyKakaoBridge() { kakaoHolder().reset(); }

KakaoBridge::KakaoBridge() : AccountBridge(kakao::kBindType, kakao::kFriendIdsType, kakao::kChoicePopupMode, kFriendListKakao) { reset(); }

// The listener is detached first, so an answer given while the controller is torn down does not
// call into a bridge that is being destroyed.
KakaoBridge::~KakaoBridge() {
    if (controller_ != nullptr) {
        controller_->setM_pListener(nullptr);
        controller_.reset();
    }
    clearList();
    reset();
}

// Also called from the constructor and the destructor, where a virtual call resolves to this
// class's version. The counters, serverFlag and allowedBySettings are not touched here.
void KakaoBridge::reset() {
    AccountBridge::reset();
    forceEnable = false;
    loginAgainFlag = false;
}

// True implies that controller_ is not null; the request methods rely on this and use it without a
// check of their own.
bool KakaoBridge::isActive() const {
    return gKakaoEnabled && controller_ != nullptr && allowedBySettings && !isHomeConfigValue15Set();
}

// Null as well when the controller runs over a different implementation of the SDK interface,
// since the cast then fails.
LocalKakaoSdk* KakaoBridge::sdk() const {
    return controller_ != nullptr ? dynamic_cast<LocalKakaoSdk*>(&controller_->sdk()) : nullptr;
}

// Can run more than once: the switches are worked out anew each time, but an existing controller
// is kept. If a later call turns the feature off, the controller stays and isActive answers false.
void KakaoBridge::start(const String& language, const String& country) {
    const String code = languageCode(language);
    // The settings table's switch: the bridge is allowed only when the table has the row and it is on.
    allowedBySettings = false;
    if (DataTable09* settings = DataTable09::getRegistered()) {
        if (const Table03Data* row = settings->findSetting(String(kakao::kEnabledSetting), false)) {
            allowedBySettings = row->boolValue;
        }
    }
    if (!allowedBySettings) {
        gKakaoEnabled = false;
        return;
    }
    // The current language's table name counts as it is written in the table.
    const String tableLanguage = getCurrentLanguageName();
    // Otherwise the game instance's country text decides, compared with the same code text.
    gKakaoEnabled = forceEnable || code == kakao::kEnabledCode || tableLanguage == kakao::kEnabledCode ||
                    country == kakao::kEnabledCode;
    if (!gKakaoEnabled) {
        return;
    }
    if (controller_ == nullptr) {
        // Made once; start restores an earlier session (onLoggedIn when there is one).
        controller_ = createKakaoController(std::make_unique<LocalKakaoSdk>());
        // The listener has to be set before start, or a session restored at once would have nobody
        // to report to.
        controller_->setM_pListener(&controllerListener_);
        controller_->start();
    }
}

void KakaoBridge::login() {
    if (!isActive()) {
        return;
    }
    accountName = String();
    loggedIn = false;
    loginAgainFlag = false;
    clearList();
    controller_->login();
}

// Unlike login, this keeps accountName and loggedIn as they are and raises loginAgainFlag, which
// login clears.
void KakaoBridge::loginAgain() {
    if (!isActive()) {
        return;
    }
    clearList();
    loginAgainFlag = true;
    controller_->login();
}

void KakaoBridge::logout() {
    if (isActive()) {
        controller_->logout();
    }
}

void KakaoBridge::sendGameMessage(const String& friendId, const String& argument1, const String& argument2) {
    if (!isActive()) {
        return;
    }
    auto event = std::make_unique<ClientEvent>(String("social_message"));
    event->setParam(String("platform"), String("kakao"));
    event->setParam(String("kind"), String("game_message"));
    event->setParam(String("client"), String("linux"));
    ClientEvent::send(event);
    // Counts attempts: it goes up before the SDK has answered, so failed messages are included.
    ++messagesSent;
    kakaoSendGameMessage(*controller_, friendId, argument1, argument2, String(kakao::kMessageTemplateId));
}

void KakaoBridge::setPaused(bool paused) {
    if (isActive()) {
        kakaoSessionSetPaused(paused);
    }
}

void KakaoBridge::requestFriends() {
    if (!isActive()) {
        return;
    }
    confirmAccount();
    clearList();
    controller_->friends();
}

// The account half's way to the SDK. It needs only a controller, does not ask isActive, and leaves
// the present list alone, unlike requestFriends.
void KakaoBridge::askSdkFriends() {
    if (controller_ != nullptr) {
        controller_->friends();
    }
}

void KakaoBridge::detachListener() {
    if (isActive()) {
        controller_->setM_pListener(nullptr);
    }
}

void KakaoBridge::ControllerListener::onLoggedIn(const KakaoProfile& profile, const String& accessToken) {
    bridge_.onLogin(std::string(profile.playerId.view()), std::string(profile.nickname.view()),
                    std::string(profile.thumbnailUrl.view()), std::string(accessToken.view()));
}

void KakaoBridge::ControllerListener::onFriends(int32_t count, const KakaoProfile* profiles) {
    std::vector<SocialFriendRecord> records;
    // A negative count cast to size_t would ask for an enormous block, so it reserves nothing; the
    // loop then does not run either.
    records.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int32_t i = 0; i < count; ++i) {
        records.push_back(SocialFriendRecord{std::string(profiles[i].playerId.view()),
                                             std::string(profiles[i].nickname.view()),
                                             std::string(profiles[i].thumbnailUrl.view())});
    }
    // The qualified name calls the account half's onFriends directly, without virtual dispatch.
    bridge_.AccountBridge::onFriends(records);
}

// Success needs no further step here. A failure is passed on as not final, so it shows a text
// chosen by the code and takes back the friend's invitation mark.
void KakaoBridge::ControllerListener::onMessageSent(bool success, int32_t resultCode, const String& friendId) {
    if (!success) {
        bridge_.onError(false, resultCode, std::string(friendId.view()));
    }
}

void KakaoBridge::ControllerListener::onLoggedOut(bool success) { bridge_.onLogout(success); }

// Changes every entry with this id, whereas markInvited stops at the first one.
void KakaoBridge::setInvitationMark(const String& friendId, bool marked) {
    for (const std::unique_ptr<FriendEntry>& entry : entries) {
        if (entry != nullptr && entry->kakaoId == friendId) {
            entry->invitationMark = marked;
        }
    }
}

void KakaoBridge::markInvited(const String& userId, int32_t value) {
    for (const std::unique_ptr<FriendEntry>& entry : entries) {
        if (entry != nullptr && entry->kakaoId == userId) {
            entry->invitationMark = value != 0;
            return;
        }
    }
}

// Differs from sendGameMessage in taking the template from the caller, counting in invitesSent and
// sending no analytics event.
void KakaoBridge::sendInviteMessage(const String& userId, const String& senderName, const String& link,
                                    const String& templateName) {
    if (!isActive()) {
        return;
    }
    ++invitesSent;
    kakaoSendGameMessage(*controller_, userId, senderName, link, templateName);
}

void KakaoBridge::onError(bool isFinal, int code, const std::string& friendId) {
    // Index into kErrorKeys, so both must keep the same order. Finality is tested first: code 7101
    // gives 3 when not final but 0 when final, and an unlisted code such as 7003 gives 4.
    const int key = isFinal ? 0 : code == 7001 ? 1 : code == 7002 ? 2 : code == 7101 ? 3 : 4;
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingText(localized(String(kakao::kErrorKeys[key])));
    }
    ++errorsShown;
    auto event = std::make_unique<ClientEvent>(String("social_error"));
    event->setParam(String("platform"), String("kakao"));
    event->setParam(String("kakao"), String(isFinal ? "final" : "retry"));
    event->setParam(String("friend"), String(friendId.c_str()));
    // A final error is reported without its code, which played no part in choosing the text
    // either.
    if (!isFinal) {
        event->setParam(String("code"), String::format("%d", code));
    }
    event->setParam(String("client"), String("linux"));
    ClientEvent::send(event);
    // The mark is cleared for final and other errors alike, before the open popup is told.
    setInvitationMark(String(friendId.c_str()), false);
    if (PopupManager* popups = PopupManager::findInstance()) {
        // The open popup of kind 32 learns which friend's invitation failed and whether for good.
        if (auto* invite = queryPopupInterface<IHomeEventPopup>(popups->findOpenPopupType32())) {
            invite->takeInviteError(String(friendId.c_str()), isFinal);
        }
    }
}

void KakaoBridge::onLogout(bool succeeded) {
    debugLog(succeeded ? "Kakao: logged out" : "Kakao: log-out failed");
    if (succeeded) {
        MessageManager* messages = MessageManager::global();
        auto message = messages != nullptr ? makeCatalogueMessage(kakao::kLogoutType) : nullptr;
        // release hands the message over to the MessagePtr. Only a send that returned true is
        // counted.
        if (message != nullptr && messages->sendMessage(MessagePtr(message.release()))) {
            ++logoutsSent;
        }
    }
    // Depends on the SDK's answer alone: the state turns to logged out even when the server
    // message could not be made or sent.
    loggedIn = !succeeded;
}

} // namespace ql
