/*
 * Plays a social network's login in memory: signIn stores an account, login opens a session on it
 * and tells the listener, and friend lists are served only during that session. Link handling
 * stands apart from the session and depends only on the configured URL scheme.
 */
#include "port/social/SocialSdk.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace ql {

void LocalSocialSdk::signIn(const std::string& id, const std::string& name, const std::string& pictureKey,
                            const std::string& token, std::vector<SocialFriendRecord> friends) {
    // Stores the account without opening a session; an empty id makes the next login fail with
    // kNoAccount.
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
    // Set before the listener is told, so a listener that asks for friends from within onLogin
    // gets them.
    loggedIn_ = true;
    listener_->onLogin(id_, name_, pictureKey_, token_);
}

void LocalSocialSdk::friends() { friends(0, friends_.size()); }

void LocalSocialSdk::friends(size_t first, size_t limit) {
    if (listener_ == nullptr || !loggedIn_) {
        return;
    }
    const size_t begin = std::min(first, friends_.size());
    // Limiting the count before adding keeps a huge limit from overflowing. With 5 friends, first
    // 3 and limit 10 give begin 3 and end 5; a first beyond the end gives an empty list.
    const size_t end = begin + std::min(limit, friends_.size() - begin);
    listener_->onFriends(std::vector<SocialFriendRecord>(friends_.begin() + static_cast<std::ptrdiff_t>(begin),
                                                         friends_.begin() + static_cast<std::ptrdiff_t>(end)));
}

void LocalSocialSdk::logout() {
    // The listener is told of every logout, and this earlier state shows it whether a session was
    // really open.
    const bool was = loggedIn_;
    loggedIn_ = false;
    if (listener_ != nullptr) {
        listener_->onLogout(was);
    }
}

bool LocalSocialSdk::handlesUrl(const std::string& url) const {
    // The length test comes first, so the comparison and the loop below stay within the url.
    if (urlScheme_.empty() || url.size() < urlScheme_.size() + 3 || url.compare(urlScheme_.size(), 3, "://") != 0) {
        return false;
    }
    for (size_t i = 0; i < urlScheme_.size(); ++i) {
        const char a = url[i], b = urlScheme_[i];
        const char lower = (a >= 'A' && a <= 'Z') ? static_cast<char>(a - 'A' + 'a') : a;
        const char lowerB = (b >= 'A' && b <= 'Z') ? static_cast<char>(b - 'A' + 'a') : b;
        if (lower != lowerB) {
            return false;
        }
    }
    return true;
}

bool LocalSocialSdk::openUrl(const std::string& url, const std::string& /*sourceApplication*/) {
    if (!handlesUrl(url)) {
        return false;
    }
    ++urlsOpened_;
    return true;
}

} // namespace ql
