#include "port/social/SocialSdk.h"

#include <utility>

namespace ql {

void LocalSocialSdk::signIn(const std::string& id, const std::string& name, const std::string& pictureKey,
                            const std::string& token, std::vector<SocialFriendRecord> friends) {
    signedIn_ = !id.empty();
    id_ = id;
    name_ = name;
    pictureKey_ = pictureKey;
    token_ = token;
    friends_ = std::move(friends);
}

void LocalSocialSdk::login() {
    if (listener_ == nullptr) {
        return;
    }
    ++logins_;
    if (!signedIn_) {
        listener_->onError(true, kNoAccount, std::string());
        return;
    }
    loggedIn_ = true;
    listener_->onLogin(id_, name_, pictureKey_, token_);
}

void LocalSocialSdk::friends() {
    if (listener_ != nullptr && loggedIn_) {
        listener_->onFriends(friends_);
    }
}

void LocalSocialSdk::logout() {
    const bool was = loggedIn_;
    loggedIn_ = false;
    if (listener_ != nullptr) {
        listener_->onLogout(was);
    }
}

} // namespace ql
