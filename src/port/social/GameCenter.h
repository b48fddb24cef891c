#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The platform's game-player service (the local player's identity, its friends and their aliases) as the
// game sees it, and the stand-in for platforms without one. The stand-in holds no keys and contacts
// nothing: the local player is authenticated only when the device's owner signed in beforehand (signIn;
// tests do it directly), and its identity carries no signature. Callbacks come on the caller's thread,
// synchronously. Knows nothing of the game.

namespace ql {

class TaskQueue;
class WorkerPool;

// What proves an identity to a server: the public key's address, the signature, its salt and timestamp.
struct GameCenterSignature {
    std::vector<uint8_t> publicKeyUrl;
    std::vector<uint8_t> signature;
    std::vector<uint8_t> salt;
    uint64_t timestamp = 0;
};

// An achievement's progress as it is reported: its identifier and how far it is complete (0 to 100).
struct GameCenterAchievement {
    std::string identifier;
    double percentComplete = 0.0;
};

class IGameCenterListener {
public:
    virtual ~IGameCenterListener() = default;
    // The local player: authenticated or not, its id and alias, and the identity's signature (or null).
    virtual void onIdentity(bool authenticated, const std::string& id, const std::string& alias,
                            const GameCenterSignature* signature) = 0;
    virtual void onFriendIds(const std::vector<std::string>& ids) = 0;
    // (id, alias) of players asked for.
    virtual void onFriendAliases(const std::vector<std::pair<std::string, std::string>>& players) = 0;
    // A player's picture (the listener may drop it).
    virtual void onFriendPhoto(const std::string& id, std::vector<uint8_t> picture) = 0;
    // A player's picture could not be loaded (the player has none, or it failed).
    virtual void onPhotoFailed(const std::string& /*id*/) {}
    virtual void onIdle() = 0;
    // The players a lookup loaded as (id, alias); failed: the lookup ended with an error (nothing to use).
    virtual void onPlayersLoaded(const std::vector<std::pair<std::string, std::string>>& players, bool failed) {
        if (!failed) {
            onFriendAliases(players);
        }
    }
};

class LocalGameCenter {
public:
    void setListener(IGameCenterListener* listener) { listener_ = listener; }
    // onIdentity: authenticated with the signed-in player, else not.
    void authenticateLocalPlayer();
    bool isAuthenticated() const { return authenticated_; }
    // Whether authenticateLocalPlayer was ever asked of this service (by anyone).
    bool hasStartedAuthentication() const { return authenticationStarted_; }
    // onFriendIds with the local player's friends (nothing when not authenticated).
    void requestGameCenterFriends();
    // onPlayersLoaded for the ids this service knows; then, with a pictureSize other than 0 (1 the small
    // picture, any other the normal one), each player's picture: to the listener (onFriendPhoto), or, when
    // photoPath is given (a path of the game's own, never one from outside), written to that file instead
    // (replaced atomically; every picture of the request goes to the same file). A player without a
    // picture gives onPhotoFailed. Nothing when the local player is not authenticated.
    void requestGameCenterPlayers(const std::vector<std::string>& ids, int pictureSize,
                                  const std::string& photoPath = std::string());
    // The same, away from the calling thread: the ids (and what the service knows) are copied here, the
    // players are looked up on a worker and every picture is fetched (and written) on a worker of its own;
    // every listener call is posted to `results` (on the main thread, the main queue), onPlayersLoaded
    // first. A service deleted before a posted call runs is not called. Without an argument: the process's
    // workers and the main queue (no main queue: as requestGameCenterPlayers, at once).
    void requestGameCenterPlayersInBackground(const std::vector<std::string>& ids, int pictureSize,
                                              const std::string& photoPath = std::string());
    void requestGameCenterPlayersInBackground(const std::vector<std::string>& ids, int pictureSize,
                                              const std::string& photoPath, WorkerPool& workers, TaskQueue& results);
    // The picture of a player (the device's owner sets them; tests do it directly): encoded image bytes.
    void setPlayerPhoto(const std::string& id, std::vector<uint8_t> picture);
    int lastPhotoSize() const { return lastPhotoSize_; } // 1 small, 2 normal, 0 none asked

    // Reports the achievements' progress for the local player. One without an identifier or outside 0 to
    // 100 cannot be made and is skipped; the rest go out together. The completion is told whether it failed
    // (not authenticated, or none could be made: nothing is kept then).
    // What was reported stays in reportedAchievements, the newest last.
    void reportAchievements(const std::vector<GameCenterAchievement>& achievements,
                            const std::function<void(bool failed)>& completion);
    const std::vector<GameCenterAchievement>& reportedAchievements() const { return reported_; }

    // The Game Center screen: state 0 a leaderboard (with its id, empty for the default one), 1 the
    // achievements. One screen at a time; finishing it (its delegate's "did finish") dismisses it.
    struct View {
        int state = -1; // -1: none shown
        std::string leaderboardId;
    };
    void showGameCenterView(int state, const std::string& leaderboardId);
    void showLeaderboard(const std::string& leaderboardId) { showGameCenterView(0, leaderboardId); }
    void showAchievements() { showGameCenterView(1, std::string()); }
    void finishGameCenterView();
    const View& shownView() const { return view_; }
    int viewsShown() const { return viewsShown_; }

    // The sign-in view: without a signed-in player, authentication presents it and waits (pending) until
    // the player signs in (signIn, then authenticate again) or cancels it. Cancelling reports the identity
    // as not authenticated and forgets the view; dismissSignInView only forgets it.
    void setSignInViewEnabled(bool enabled) { signInViewEnabled_ = enabled; }
    bool isSignInViewPending() const { return signInPending_; }
    void cancelSignInView();
    void dismissSignInView() { signInPending_ = false; }

    // The player the device's owner signed in with, and its friends as (id, alias).
    void signIn(const std::string& id, const std::string& alias,
                std::vector<std::pair<std::string, std::string>> friends);
    int friendRequests() const { return friendRequests_; }

private:
    IGameCenterListener* listener_ = nullptr;
    bool signedIn_ = false;
    bool authenticated_ = false;
    std::string id_, alias_;
    std::vector<std::pair<std::string, std::string>> friends_;
    int friendRequests_ = 0;
    std::vector<GameCenterAchievement> reported_;
    View view_;
    int viewsShown_ = 0;
    bool signInViewEnabled_ = false;
    bool signInPending_ = false;
    bool authenticationStarted_ = false;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> photos_;
    int lastPhotoSize_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The Game Center switch: while it is set (the automation level of a test run sets it), authenticating
// the local player does nothing.
void setGameCenterSwitch(bool on);
bool gameCenterSwitch();

// An error of the service as the bridge's debug texts write it: domain, code and description.
std::string describeGameCenterError(const std::string& domain, int code, const std::string& description);
// The service's error domain and its cancellation code.
inline constexpr const char kGameCenterErrorDomain[] = "GKErrorDomain";
inline constexpr int kGameCenterCancelled = 2;

} // namespace ql

namespace ql {
// The device's service (one per process).
LocalGameCenter& platformGameCenter();
} // namespace ql
