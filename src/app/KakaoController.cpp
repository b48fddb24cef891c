/*
 * Drives the Kakao SDK and turns its asynchronous answers into calls on the listener. Two pieces
 * of state belong to the whole process: the friend profiles, emptied by a friends request,
 * refilled by its answer and read when a message is sent, and the pointer to the last initialised
 * controller's SDK, which the pause and logged-in functions use. That pointer is set by
 * initialize, so a controller built without the create function must be initialised before those
 * functions can reach its SDK.
 */
#include "app/KakaoController.h"

#include <string>
#include <utility>

#include "core/Log.h"

namespace ql {

namespace {

std::map<String, KakaoIdpProfile>& friendProfileTable() {
    static std::map<String, KakaoIdpProfile> profiles;
    return profiles;
}

// The session the kakao* functions reach: the last initialised controller's SDK.
KakaoGameSdk* g_kakaoSession = nullptr;
bool g_kakaoStoredPaused = false;

// A null error means success, just like the code kOk. A false result therefore guarantees that the
// error can be dereferenced.
bool kakaoAnswerSucceeded(const KakaoSdkError* error) { return error == nullptr || error->code == KakaoGameSdk::kOk; }

String kakaoText(const std::string& text) {
    return String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
}

// The listener's record of an SDK player; only the id unless its provider is the Kakao account.
KakaoProfile buildKakaoProfile(const KakaoPlayer& player) {
    KakaoProfile profile;
    profile.playerId = stringFromObject(player.playerId);
    debugLog(String("Kakao: player ") + profile.playerId);
    if (player.idpProfile.providerCode != 1) {
        debugLog(String::format("Kakao: player of identity provider %d, no Kakao profile", player.idpProfile.providerCode));
        return profile;
    }
    profile.nickname = stringFromObject(player.idpProfile.nickname);
    profile.thumbnailUrl = stringFromObject(player.idpProfile.thumbnailImageUrl);
    debugLog(String("Kakao: nickname ") + profile.nickname + String(", thumbnail ") + profile.thumbnailUrl);
    return profile;
}

} // namespace

String stringFromObject(const KakaoSdkObject& object) {
    if (const std::string* text = std::get_if<std::string>(&object)) {
        return kakaoText(*text);
    }
    if (!std::holds_alternative<std::monostate>(object)) {
        debugLog("Kakao: a value that is not a text was read as a text");
    }
    return String();
}

const std::map<String, KakaoIdpProfile>& kakaoFriendProfiles() { return friendProfileTable(); }

KakaoController::KakaoController(std::unique_ptr<KakaoGameSdk> sdk) : sdk_(std::move(sdk)) {}

KakaoController::~KakaoController() {
    // Cleared only when it still points to this controller's SDK; a controller initialised later
    // keeps its session. sdk_ itself is destroyed after this body, so the comparison uses a live
    // pointer.
    if (g_kakaoSession == sdk_.get()) {
        g_kakaoSession = nullptr;
    }
}

void KakaoController::initialize() {
    sdk_->initialize(kakao::kAppDelegateClassName);
    g_kakaoSession = sdk_.get();
    // A new session counts as running, so its first pause reaches the SDK even if the state stored
    // before was paused.
    g_kakaoStoredPaused = false;
}

// Common end of start and log-in. Example: code 2004 ends quietly after a log-in but is logged
// after a start, while 1001 is quiet after both.
void KakaoController::sessionAnswered(const KakaoSdkError* error, bool isLogin) {
    if (!kakaoAnswerSucceeded(error)) {
        // The player closed the SDK's screen or there was nothing to restore: quietly. Other codes end
        // here as well; the SDK has shown its own message.
        bool quiet = error->code == kakao::kQuietLoginCode && isLogin;
        for (const int code : kakao::kQuietCodes) {
            quiet = quiet || error->code == code;
        }
        if (!quiet) {
            debugLog(String::format("Kakao: %s ended with code %d", isLogin ? "log-in" : "start", error->code));
        }
        return;
    }
    // A start may succeed without anyone being logged in, so the SDK is asked; a successful log-in
    // is taken at its word.
    if (!isLogin && !sdk_->isLoggedIn()) {
        return;
    }
    const String token = kakaoText(sdk_->accessToken());
    const KakaoProfile profile = buildKakaoProfile(sdk_->currentPlayer());
    if (listener_ != nullptr) {
        listener_->onLoggedIn(profile, token);
    }
}

void KakaoController::start() {
    // The callback holds a bare this, so the controller must still exist when the answer arrives.
    // The other requests of this class follow the same rule.
    sdk_->startSession([this](const KakaoSdkError* error) { sessionAnswered(error, false); });
}

void KakaoController::login() {
    sdk_->login(0, [this](const KakaoSdkError* error) { sessionAnswered(error, true); });
}

void KakaoController::logout() {
    sdk_->logout([this](const KakaoSdkError* error) {
        // The listener is looked up when the answer arrives, not when the request is made, so
        // detaching it in between silences the call.
        if (listener_ != nullptr) {
            listener_->onLoggedOut(kakaoAnswerSucceeded(error));
        }
    });
}

void KakaoController::friends() {
    // Emptied before the request goes out. If the answer is an error, the table stays empty and
    // the listener hears nothing.
    friendProfileTable().clear();
    sdk_->friendPlayers([this](const KakaoSdkError* error, const std::vector<KakaoPlayer>& players) {
        if (!kakaoAnswerSucceeded(error)) {
            return;
        }
        const int32_t count = static_cast<int32_t>(players.size());
        // Lives only until this callback returns, so a listener must copy what it wants to keep
        // from the array.
        std::vector<KakaoProfile> profiles(players.size());
        debugLog(String::format("Kakao: %d friends", count));
        for (size_t i = 0; i < players.size(); ++i) {
            profiles[i] = buildKakaoProfile(players[i]);
            // Keyed by the converted id, the same text kakaoSendGameMessage looks up. When an id
            // occurs twice, the later player replaces the earlier one.
            friendProfileTable()[profiles[i].playerId] = players[i].idpProfile;
        }
        if (listener_ != nullptr) {
            listener_->onFriends(count, profiles.data());
        }
    });
}

std::unique_ptr<KakaoController> createKakaoController(std::unique_ptr<KakaoGameSdk> sdk) {
    auto controller = std::make_unique<KakaoController>(std::move(sdk));
    // Initialised before it is handed out, so the caller can set a listener and call start
    // straight away.
    controller->initialize();
    return controller;
}

// Example: pause, pause, resume reaches the SDK as one pause and one resume, because the second
// pause finds the stored state already true.
void kakaoSessionSetPaused(bool paused) {
    if (g_kakaoSession != nullptr) {
        if (!paused) {
            g_kakaoSession->resumeSession([](const KakaoSdkError* error) {
                if (error != nullptr && error->code != KakaoGameSdk::kOk) {
                    debugLog(String::format("Kakao: the session resumed with code %d", error->code));
                }
            });
        } else if (!g_kakaoStoredPaused) {
            g_kakaoSession->pauseSession();
        }
    }
    // Written last, since the branch above compares with the previous state.
    g_kakaoStoredPaused = paused;
}

bool kakaoIsLoggedIn() { return g_kakaoSession != nullptr && g_kakaoSession->isLoggedIn(); }

void kakaoSendGameMessage(KakaoController& controller, const String& friendId, const String& argument1,
                          const String& argument2, const String& templateId) {
    const std::map<String, KakaoIdpProfile>& profiles = friendProfileTable();
    const auto found = profiles.find(friendId);
    // Not finding the friend does not end the call: the SDK is still asked, with a null profile,
    // and its answer decides what the listener is told.
    if (found == profiles.end()) {
        debugLog(String::format("Kakao: friend %s is not among the %d of the last list", friendId.c_str(),
                                static_cast<int>(profiles.size())));
    }
    const std::map<std::string, std::string> arguments = {
        {kakao::kMessageArgumentKey1, std::string(argument1.view())},
        {kakao::kMessageArgumentKey2, std::string(argument2.view())},
    };
    KakaoController* sender = &controller;
    // Copied because the answer may come after the caller's text is gone.
    const String id = friendId;
    // The profile pointer leads into the shared table and is valid only until the next friends
    // request clears it.
    controller.sdk_->sendGameMessage(found == profiles.end() ? nullptr : &found->second, std::string(templateId.view()),
                                     arguments, [sender, id](const KakaoSdkError* error) {
                                         const bool success = kakaoAnswerSucceeded(error);
                                         if (success) {
                                             debugLog(String("Kakao: game message sent to ") + id);
                                         } else {
                                             debugLog("Kakao: the game message was not sent");
                                         }
                                         // Reports both outcomes with the friend's id; a null
                                         // error is passed on as the code kOk.
                                         if (sender->m_pListener() != nullptr) {
                                             sender->m_pListener()->onMessageSent(
                                                 success, error == nullptr ? KakaoGameSdk::kOk : error->code, id);
                                         }
                                     });
}

} // namespace ql
