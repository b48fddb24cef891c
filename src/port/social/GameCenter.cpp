#include "port/social/GameCenter.h"

#include "core/Log.h"

namespace ql {

void LocalGameCenter::signIn(const std::string& id, const std::string& alias,
                             std::vector<std::pair<std::string, std::string>> friends) {
    signedIn_ = !id.empty();
    id_ = id;
    alias_ = alias;
    friends_ = std::move(friends);
}

void LocalGameCenter::authenticateLocalPlayer() {
    if (!signedIn_ && signInViewEnabled_) {
        signInPending_ = true; // the sign-in view waits for the player
        return;
    }
    signInPending_ = false;
    authenticated_ = signedIn_;
    if (listener_ != nullptr) {
        listener_->onIdentity(authenticated_, authenticated_ ? id_ : std::string(),
                              authenticated_ ? alias_ : std::string(), nullptr);
    }
}

void LocalGameCenter::cancelSignInView() {
    if (!signInPending_) {
        return;
    }
    signInPending_ = false;
    authenticated_ = false;
    debugLog(describeGameCenterError(kGameCenterErrorDomain, kGameCenterCancelled, "The sign-in was cancelled").c_str());
    if (listener_ != nullptr) {
        listener_->onIdentity(false, std::string(), std::string(), nullptr);
    }
}

void LocalGameCenter::showGameCenterView(int state, const std::string& leaderboardId) {
    view_.state = state;
    view_.leaderboardId = leaderboardId;
    ++viewsShown_;
}

void LocalGameCenter::finishGameCenterView() {
    view_ = View();
}

std::string describeGameCenterError(const std::string& domain, int code, const std::string& description) {
    return "game center: " + domain + " error " + std::to_string(code) + ": " + description;
}

void LocalGameCenter::requestGameCenterFriends() {
    if (!authenticated_ || listener_ == nullptr) {
        return;
    }
    ++friendRequests_;
    std::vector<std::string> ids;
    ids.reserve(friends_.size());
    for (const auto& each : friends_) {
        ids.push_back(each.first);
    }
    listener_->onFriendIds(ids);
}

void LocalGameCenter::requestGameCenterPlayers(const std::vector<std::string>& ids, int pictureSize) {
    if (!authenticated_ || listener_ == nullptr) {
        return;
    }
    std::vector<std::pair<std::string, std::string>> found;
    for (const std::string& id : ids) {
        for (const auto& each : friends_) {
            if (each.first == id) {
                found.push_back(each);
                break;
            }
        }
    }
    listener_->onPlayersLoaded(found, false);
    if (pictureSize > 0) {
        for (const auto& each : found) {
            listener_->onFriendPhoto(each.first, {});
        }
    }
}

} // namespace ql

namespace ql {
void LocalGameCenter::reportAchievements(const std::vector<GameCenterAchievement>& achievements,
                                         const std::function<void(bool failed)>& completion) {
    bool failed = !authenticated_;
    for (const GameCenterAchievement& each : achievements) {
        failed = failed || each.identifier.empty() || !(each.percentComplete >= 0.0 && each.percentComplete <= 100.0);
    }
    if (!failed) {
        reported_.insert(reported_.end(), achievements.begin(), achievements.end());
    }
    if (completion) {
        completion(failed);
    }
}

LocalGameCenter& platformGameCenter() {
    static LocalGameCenter service;
    return service;
}
} // namespace ql
