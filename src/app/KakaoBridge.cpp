#include "app/KakaoBridge.h"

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

String languageCode(const String& tag) {
    std::string lower(tag.view());
    for (char& c : lower) {
        c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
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

KakaoBridge::~KakaoBridge() {
    if (sdk_ != nullptr) {
        sdk_->setListener(nullptr);
        sdk_.reset();
    }
    clearList();
    reset();
}

void KakaoBridge::reset() {
    AccountBridge::reset();
    forceEnable = false;
    loginAgainFlag = false;
}

bool KakaoBridge::isActive() const { return gKakaoEnabled && sdk_ != nullptr && allowedBySettings; }

void KakaoBridge::start(const String& language, const String& country) {
    const String code = languageCode(language);
    // The settings table's switch; without the table (or its row) the last value stays.
    if (DataTable09* settings = DataTable09::getRegistered()) {
        if (const Table03Data* row = settings->findSetting(String(kakao::kEnabledSetting), false)) {
            allowedBySettings = row->boolValue;
        }
    }
    if (!allowedBySettings) {
        gKakaoEnabled = false;
        return;
    }
    // The current language's table name counts like the device's language.
    const String tableLanguage = languageCode(getCurrentLanguageName());
    gKakaoEnabled = forceEnable || code == kakao::kEnabledCode || tableLanguage == kakao::kEnabledCode ||
                    languageCode(country) == kakao::kEnabledCode || country == "KR";
    if (!gKakaoEnabled) {
        return;
    }
    makeSdk();
    sdk_->setUrlScheme(kakao::kUrlScheme);
}

void KakaoBridge::login() {
    if (!isActive()) {
        return;
    }
    accountName = String();
    loggedIn = false;
    loginAgainFlag = false;
    clearList();
    sdk_->login();
}

void KakaoBridge::loginAgain() {
    if (!isActive()) {
        return;
    }
    clearList();
    loginAgainFlag = true;
    sdk_->login();
}

void KakaoBridge::setPaused(bool paused) {
    if (!isActive()) {
        return;
    }
    if (!paused) {
        sdk_->resume();
    } else if (!sdk_->isPaused()) {
        sdk_->pause();
    }
}

void KakaoBridge::requestFriends() {
    if (!isActive()) {
        return;
    }
    confirmAccount();
    clearList();
    sdk_->friends();
}

void KakaoBridge::detachListener() {
    if (isActive()) {
        sdk_->setListener(nullptr);
    }
}

void KakaoBridge::setInvitationMark(const String& friendId, bool marked) {
    for (const std::unique_ptr<FriendEntry>& entry : entries) {
        if (entry != nullptr && entry->kakaoId == friendId) {
            entry->invitationMark = marked;
        }
    }
}

void KakaoBridge::onError(bool isFinal, int code, const std::string& friendId) {
    const int key = isFinal ? 0 : code == 7001 ? 1 : code == 7002 ? 2 : code == 7101 ? 3 : 4;
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingText(*localize(String(kakao::kErrorKeys[key])));
    }
    ++errorsShown;
    auto event = std::make_unique<ClientEvent>(String("social_error"));
    event->setParam(String("platform"), String("kakao"));
    event->setParam(String("kakao"), String(isFinal ? "final" : "retry"));
    event->setParam(String("friend"), String(friendId.c_str()));
    if (!isFinal) {
        event->setParam(String("code"), String::format("%d", code));
    }
    event->setParam(String("client"), String("linux"));
    ClientEvent::send(event);
    setInvitationMark(String(friendId.c_str()), false);
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (Popup* invite = popups->findPopupByType(kakao::kInvitePopupKind)) {
            invite->refresh(); // findOpenPopupType32: the invite popup learns of the failed friend
        }
    }
}

void KakaoBridge::onLogout(bool succeeded) {
    debugLog(succeeded ? "Kakao: logged out" : "Kakao: log-out failed");
    if (succeeded) {
        MessageManager* messages = MessageManager::global();
        auto message = messages != nullptr ? makeCatalogueMessage(kakao::kLogoutType) : nullptr;
        if (message != nullptr && messages->sendMessage(MessagePtr(message.release()))) {
            ++logoutsSent;
        }
    }
    loggedIn = !succeeded;
}

} // namespace ql
