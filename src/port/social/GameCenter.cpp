/*
 * Plays the game-player service in memory: an account is stored first, authentication then copies
 * its state into the flag that friend, player and achievement requests check, and answers go to
 * one listener. Player lookups run either at once on the caller's thread or through a worker pool.
 * The pooled path works on copies of the friends and pictures and posts its listener calls to a
 * results queue, so the service's own members stay with the calling thread and that queue.
 * Pictures reach the listener as bytes or go to a file, never both.
 */
#include "port/social/GameCenter.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>

#include "core/Log.h"
#include "core/Task.h"

namespace ql {

namespace {

// Writes the bytes to a file beside the target, then renames it over the target: a reader never sees half
// a picture.
bool gameCenterWriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary file sits in the target's own directory, so the rename stays within one file
    // system: "a/p.png" is first written as "a/p.png.part".
    const std::string temporary = path + ".part";
    {
        // The inner scope closes the stream, and so flushes it, before the rename below gives the
        // file its final name.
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

// Atomic because the switch is process-wide and may be set on one thread while another
// authenticates.
std::atomic<bool> gGameCenterSwitch{false};

using Players = std::vector<std::pair<std::string, std::string>>;
using Photos = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// The (id, alias) of each asked id the service knows, in the order asked.
Players knownPlayers(const std::vector<std::string>& ids, const Players& known) {
    // Unknown ids are skipped, and an id asked twice is answered twice: asking b, x, a, b of a
    // service that knows a and b gives b, a, b.
    Players found;
    for (const std::string& id : ids) {
        for (const auto& each : known) {
            if (each.first == id) {
                found.push_back(each);
                break;
            }
        }
    }
    return found;
}

// The player's picture, or null when there is none.
const std::vector<uint8_t>* photoOf(const Photos& photos, const std::string& id) {
    // An entry with no bytes counts as no picture, so a non-null result always points at a
    // non-empty one. The pointer leads into the given list and lasts only while that list is
    // unchanged.
    const auto photo =
        std::find_if(photos.begin(), photos.end(), [&](const auto& p) { return p.first == id && !p.second.empty(); });
    return photo == photos.end() ? nullptr : &photo->second;
}

void warnUnwritten(const std::string& id) {
    warningLog(("game center: the picture of " + id + " could not be written").c_str());
}

} // namespace

void setGameCenterSwitch(bool on) { gGameCenterSwitch = on; }
bool gameCenterSwitch() { return gGameCenterSwitch; }

void LocalGameCenter::signIn(const std::string& id, const std::string& alias,
                             std::vector<std::pair<std::string, std::string>> friends) {
    // Only the account changes here. The authenticated flag keeps its old value until
    // authenticateLocalPlayer runs again, and an empty id means that nobody is signed in.
    signedIn_ = !id.empty();
    id_ = id;
    alias_ = alias;
    friends_ = std::move(friends);
}

void LocalGameCenter::authenticateLocalPlayer() {
    // Returns before the started flag is set, so hasStartedAuthentication does not count a call
    // made while the switch is on, and the listener hears nothing.
    if (gameCenterSwitch()) {
        return;
    }
    authenticationStarted_ = true;
    if (!signedIn_ && signInViewEnabled_) {
        signInPending_ = true; // the sign-in view waits for the player
        return;
    }
    signInPending_ = false;
    // Without an account and with the sign-in view disabled this reports a plain "not
    // authenticated", with empty id and alias.
    authenticated_ = signedIn_;
    if (listener_ != nullptr) {
        listener_->onIdentity(authenticated_, authenticated_ ? id_ : std::string(),
                              authenticated_ ? alias_ : std::string(), nullptr);
    }
}

void LocalGameCenter::cancelSignInView() {
    // Only a pending view can be cancelled, so a second cancel does not report the identity again.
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
    // A screen already shown is replaced, and each call still adds to the count.
    view_.state = state;
    view_.leaderboardId = leaderboardId;
    ++viewsShown_;
}

void LocalGameCenter::finishGameCenterView() {
    // A fresh View has state -1, which means that none is shown; the count of views stays.
    view_ = View();
}

std::string describeGameCenterError(const std::string& domain, int code, const std::string& description) {
    return "game center: " + domain + " error " + std::to_string(code) + ": " + description;
}

void LocalGameCenter::requestGameCenterFriends() {
    if (!authenticated_ || listener_ == nullptr) {
        return;
    }
    // Counts only requests that get an answer; those turned away above leave it alone.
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
    const Players found = knownPlayers(ids, friends_);
    // Sent even when no id was known, with an empty list, so the listener learns that the lookup
    // ended.
    listener_->onPlayersLoaded(found, false);
    if (pictureSize == 0) {
        return;
    }
    // 1 stays 1 and any other non-zero size becomes 2. The size is only remembered: the same
    // stored bytes are delivered either way.
    lastPhotoSize_ = pictureSize == 1 ? 1 : 2;
    for (const auto& each : found) {
        const std::vector<uint8_t>* photo = photoOf(photos_, each.first);
        if (photo == nullptr) {
            listener_->onPhotoFailed(each.first);
        } else if (photoPath.empty()) {
            listener_->onFriendPhoto(each.first, *photo);
        } else if (!gameCenterWriteAtomically(photoPath, *photo)) {
            // A failed write is only logged. onPhotoFailed is kept for players without a picture,
            // and a successful write is not announced.
            warnUnwritten(each.first);
        }
    }
}

void LocalGameCenter::requestGameCenterPlayersInBackground(const std::vector<std::string>& ids, int pictureSize,
                                                           const std::string& photoPath) {
    TaskQueue* results = mainTaskQueue();
    if (results == nullptr) {
        requestGameCenterPlayers(ids, pictureSize, photoPath);
        return;
    }
    requestGameCenterPlayersInBackground(ids, pictureSize, photoPath, *WorkerPool::getInstance(), *results);
}

void LocalGameCenter::requestGameCenterPlayersInBackground(const std::vector<std::string>& ids, int pictureSize,
                                                           const std::string& photoPath, WorkerPool& workers,
                                                           TaskQueue& results) {
    if (!authenticated_ || listener_ == nullptr) {
        return;
    }
    // Set here on the calling thread, because the worker jobs below do not touch the service's
    // members.
    if (pictureSize != 0) {
        lastPhotoSize_ = pictureSize == 1 ? 1 : 2;
    }
    // Each listener call runs on the results queue, and only while this service lives.
    const std::weak_ptr<int> alive = alive_;
    // The listener is read when the posted call runs, not now: one cleared in between gets
    // nothing, and one set in between gets the answer. The queue is held by reference and must
    // outlive the jobs.
    auto tell = [this, alive, &results](std::function<void(IGameCenterListener&)> call) {
        results.post([this, alive, call = std::move(call)] {
            if (!alive.expired() && listener_ != nullptr) {
                call(*listener_);
            }
        });
    };
    // Friends and pictures are captured by value, so a later signIn or setPlayerPhoto does not
    // alter a request under way. The pool is held by reference, since this job posts the picture
    // jobs to it.
    workers.post([ids, pictureSize, photoPath, known = friends_, photos = photos_, tell, &workers] {
        const Players found = knownPlayers(ids, known);
        // Posted before any picture job exists, so no picture call can enter the results queue
        // ahead of it.
        tell([found](IGameCenterListener& listener) { listener.onPlayersLoaded(found, false); });
        if (pictureSize == 0) {
            return;
        }
        for (const auto& each : found) {
            const std::vector<uint8_t>* found_photo = photoOf(photos, each.first);
            // An empty vector can stand for "no picture" because photoOf never returns an empty
            // one. Each job owns its copy, as the lists captured here end with this job.
            std::vector<uint8_t> picture = found_photo != nullptr ? *found_photo : std::vector<uint8_t>();
            workers.post([id = each.first, picture = std::move(picture), photoPath, tell] {
                if (picture.empty()) {
                    tell([id](IGameCenterListener& listener) { listener.onPhotoFailed(id); });
                } else if (photoPath.empty()) {
                    tell([id, picture](IGameCenterListener& listener) { listener.onFriendPhoto(id, picture); });
                } else if (!gameCenterWriteAtomically(photoPath, picture)) {
                    warnUnwritten(id);
                }
            });
        }
    });
}

void LocalGameCenter::setPlayerPhoto(const std::string& id, std::vector<uint8_t> picture) {
    // Replacing in place keeps one entry per id, which matters because photoOf takes the first
    // match. Storing an empty picture makes the player count as having none.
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
        // Both ends are allowed, so 0 and 100 pass while 100.5 is left out; NaN fails both
        // comparisons and is left out too.
        if (!each.identifier.empty() && each.percentComplete >= 0.0 && each.percentComplete <= 100.0) {
            made.push_back(each);
        }
    }
    const bool failed = !authenticated_ || made.empty();
    if (!failed) {
        // Appends without merging: reporting one identifier at 20 and later at 60 keeps both
        // entries. This comes before the completion, which can therefore already read them.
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
