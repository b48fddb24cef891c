/*
 * Plays the SDK from an account held in memory. signIn sets the account, login or startSession
 * turns it into a session, and the player, token, friends and message calls depend on that
 * session. Operations with a completion record the call, look for a result planned with failNext
 * and call the completion before they return. Planned and built-in errors share the single error_
 * object.
 */
#include "port/kakao/KakaoGameSdk.h"

#include <cstddef>
#include <utility>

namespace ql {

namespace {

KakaoPlayer makeLocalKakaoPlayer(const std::string& id, const std::string& nickname, const std::string& thumbnail,
                                 int providerCode) {
    KakaoPlayer player;
    player.playerId = id;
    player.idpProfile.providerCode = providerCode;
    // For other provider codes both fields stay absent, which the game can tell apart from an
    // empty text.
    if (providerCode == 1) {
        player.idpProfile.nickname = nickname;
        player.idpProfile.thumbnailImageUrl = thumbnail;
    }
    return player;
}

} // namespace

void LocalKakaoSdk::initialize(const std::string& appDelegateClassName) {
    calls_.push_back("initialize " + appDelegateClassName);
}

void LocalKakaoSdk::signIn(const std::string& id, const std::string& nickname, const std::string& thumbnailUrl,
                           const std::string& token, std::vector<LocalKakaoFriend> friends, int providerCode) {
    // Only an empty id ends a running session. Signing in another account while logged in keeps
    // the session, and currentPlayer then answers with the new account.
    signedIn_ = !id.empty();
    id_ = id;
    nickname_ = nickname;
    thumbnailUrl_ = thumbnailUrl;
    token_ = token;
    providerCode_ = providerCode;
    friends_ = std::move(friends);
    if (!signedIn_) {
        loggedIn_ = false;
    }
}

// One code is kept per operation: a second call before the answer replaces the first.
void LocalKakaoSdk::failNext(const std::string& operation, int code) { failures_[operation] = code; }

// The pointer leads to error_, which the next error overwrites, so a completion that needs the
// error later must copy it. The entry is erased, so the operation after this one answers normally.
const KakaoSdkError* LocalKakaoSdk::takeFailure(const std::string& operation) {
    const auto found = failures_.find(operation);
    if (found == failures_.end()) {
        return nullptr;
    }
    error_ = KakaoSdkError{found->second, operation + " failed"};
    failures_.erase(found);
    return &error_;
}

void LocalKakaoSdk::startSession(const KakaoCompletion& done) {
    calls_.push_back("start");
    const KakaoSdkError* error = takeFailure("start");
    // Without a remembered session the answer is still a success with a null error, so the caller
    // has to ask isLoggedIn to learn whether a session was restored.
    if ((error == nullptr || error->code == kOk) && remembered_ && signedIn_) {
        loggedIn_ = true;
    }
    if (done) {
        done(error);
    }
}

void LocalKakaoSdk::login(int authType, const KakaoCompletion& done) {
    calls_.push_back("login " + std::to_string(authType));
    const KakaoSdkError* error = takeFailure("login");
    // A planned result goes before the account check, so a planned code is reported even when no
    // account is signed in.
    if (error == nullptr && !signedIn_) {
        error_ = KakaoSdkError{kNoAccount, "no Kakao account on this device"};
        error = &error_;
    }
    if (error == nullptr || error->code == kOk) {
        // A planned 200 skips the check above, so the flag follows signedIn_ and no session starts
        // without an account.
        loggedIn_ = signedIn_;
    }
    if (done) {
        done(error);
    }
}

void LocalKakaoSdk::logout(const KakaoCompletion& done) {
    calls_.push_back("logout");
    const KakaoSdkError* error = takeFailure("logout");
    if (error == nullptr || error->code == kOk) {
        loggedIn_ = false;
    }
    if (done) {
        done(error);
    }
}

void LocalKakaoSdk::unlink(const KakaoCompletion& done) {
    calls_.push_back("unlink");
    const KakaoSdkError* error = takeFailure("unlink");
    if (error == nullptr || error->code == kOk) {
        loggedIn_ = false;
        // Forgetting the earlier session keeps a later startSession from restoring it; logout
        // leaves this flag alone.
        remembered_ = false;
    }
    if (done) {
        done(error);
    }
}

// The token given to signIn stays hidden until a log-in or a restored session.
std::string LocalKakaoSdk::accessToken() const { return loggedIn_ ? token_ : std::string(); }

KakaoPlayer LocalKakaoSdk::currentPlayer() const {
    if (!loggedIn_) {
        return KakaoPlayer{};
    }
    return makeLocalKakaoPlayer(id_, nickname_, thumbnailUrl_, providerCode_);
}

void LocalKakaoSdk::friendPlayers(const KakaoFriendsCompletion& done) {
    calls_.push_back("friends");
    const KakaoSdkError* error = takeFailure("friends");
    std::vector<KakaoPlayer> players;
    if (error == nullptr && !loggedIn_) {
        error_ = KakaoSdkError{kNoAccount, "not logged in"};
        error = &error_;
    }
    // The list is filled only without an error object; otherwise the completion receives an empty
    // one.
    if (error == nullptr) {
        players.reserve(friends_.size());
        for (const LocalKakaoFriend& each : friends_) {
            players.push_back(makeLocalKakaoPlayer(each.id, each.nickname, each.thumbnailUrl, each.providerCode));
        }
    }
    if (done) {
        done(error, players);
    }
}

void LocalKakaoSdk::sendGameMessage(const KakaoIdpProfile* profile, const std::string& templateId,
                                    const std::map<std::string, std::string>& arguments, const KakaoCompletion& done) {
    calls_.push_back("message " + templateId);
    // Recorded before the outcome is known, so a failed message shows here too. Only the presence
    // of the profile is kept, not the pointer.
    lastMessageHadProfile_ = profile != nullptr;
    lastArguments_ = arguments;
    const KakaoSdkError* error = takeFailure("message");
    if (error == nullptr && !loggedIn_) {
        error_ = KakaoSdkError{kNoAccount, "not logged in"};
        error = &error_;
    }
    if (done) {
        done(error);
    }
}

void LocalKakaoSdk::pauseSession() {
    calls_.push_back("pause");
    paused_ = true;
    ++pauseCalls_;
}

void LocalKakaoSdk::resumeSession(const KakaoCompletion& done) {
    calls_.push_back("resume");
    // The pause ends whatever the answer is; a planned failure changes only what the completion
    // hears.
    paused_ = false;
    ++resumeCalls_;
    if (done) {
        done(takeFailure("resume"));
    }
}

bool LocalKakaoSdk::isLoginUrl(const std::string& url) const {
    const std::string scheme = kLoginScheme;
    // The length test must come first, since compare throws when its start lies past the end of
    // the text. The scheme has 7 characters, so an address needs at least 10, with "://" at index
    // 7.
    if (url.size() < scheme.size() + 3 || url.compare(scheme.size(), 3, "://") != 0) {
        return false;
    }
    for (size_t i = 0; i < scheme.size(); ++i) {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i]) {
            return false;
        }
    }
    return true;
}

bool LocalKakaoSdk::handleOpenUrl(const std::string& url) {
    if (!isLoginUrl(url)) {
        return false;
    }
    // The address is not kept: it may carry a one-time code.
    calls_.push_back("open url");
    return true;
}

} // namespace ql
