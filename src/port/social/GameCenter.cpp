#include "port/social/GameCenter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "core/Log.h"

namespace ql {

namespace {

// Writes the bytes to a file beside the target, then renames it over the target: a reader never sees half
// a picture.
bool gameCenterWriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.good()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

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

void LocalGameCenter::requestGameCenterPlayers(const std::vector<std::string>& ids, int pictureSize,
                                               const std::string& photoPath) {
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
    if (pictureSize == 0) {
        return;
    }
    lastPhotoSize_ = pictureSize == 1 ? 1 : 2;
    for (const auto& each : found) {
        const auto photo = std::find_if(photos_.begin(), photos_.end(),
                                        [&](const auto& p) { return p.first == each.first && !p.second.empty(); });
        if (photo == photos_.end()) {
            listener_->onPhotoFailed(each.first);
        } else if (photoPath.empty()) {
            listener_->onFriendPhoto(each.first, photo->second);
        } else if (!gameCenterWriteAtomically(photoPath, photo->second)) {
            warningLog(("game center: the picture of " + each.first + " could not be written").c_str());
        }
    }
}

void LocalGameCenter::setPlayerPhoto(const std::string& id, std::vector<uint8_t> picture) {
    for (auto& each : photos_) {
        if (each.first == id) {
            each.second = std::move(picture);
            return;
        }
    }
    photos_.emplace_back(id, std::move(picture));
}

} // namespace ql

namespace ql {
void LocalGameCenter::reportAchievements(const std::vector<GameCenterAchievement>& achievements,
                                         const std::function<void(bool failed)>& completion) {
    // An achievement that cannot be made (no identifier, progress outside 0 to 100) is left out; the others
    // are still reported together.
    std::vector<GameCenterAchievement> made;
    for (const GameCenterAchievement& each : achievements) {
        if (!each.identifier.empty() && each.percentComplete >= 0.0 && each.percentComplete <= 100.0) {
            made.push_back(each);
        }
    }
    const bool failed = !authenticated_ || made.empty();
    if (!failed) {
        reported_.insert(reported_.end(), made.begin(), made.end());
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
