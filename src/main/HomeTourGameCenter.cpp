/*
 * Runs a local game-player service and a counting listener through sign-in, friends, pictures,
 * screens and achievement reports, then prints one line about it all. Both objects live only in
 * this function. Each state is copied into a local as soon as it is reached, because the next call
 * on the service changes it. The order matters: the cancelled sign-in comes before the real one,
 * and friends are asked for only after authenticating.
 */
#include "main/HomeTourGameCenter.h"

#include <string>
#include <utility>
#include <vector>

#include "app/GameCenterFriends.h"
#include "main/HomeTourLine.h"
#include "port/social/GameCenter.h"

namespace {

// The game's listener, counting the pictures that arrive and those that fail.
class CountingFriends : public ql::GameCenterFriends {
public:
    using ql::GameCenterFriends::GameCenterFriends;
    // Counts first, then passes the bytes on by move, so the picture must not be read here after
    // the base call.
    void onFriendPhoto(const std::string& id, std::vector<uint8_t> picture) override {
        ++pictures;
        ql::GameCenterFriends::onFriendPhoto(id, std::move(picture));
    }
    void onPhotoFailed(const std::string& id) override {
        ++failedPictures;
        ql::GameCenterFriends::onPhotoFailed(id);
    }
    int pictures = 0;
    int failedPictures = 0;
};

} // namespace

void runHomeTourGameCenter(double seconds) {
    ql::LocalGameCenter service;
    CountingFriends player(&service);
    service.setSignInViewEnabled(true);
    player.authenticate();
    // Both halves are needed: the view is up and no player is in yet. The check after the cancel
    // wants the view gone with still no player, which tells a cancel from a completed sign-in.
    const bool waited = service.isSignInViewPending() && !service.isAuthenticated();
    service.cancelSignInView();
    const bool cancelled = !service.isSignInViewPending() && !service.isAuthenticated();

    service.signIn("G:walk-1", "Walker", {{"G:walk-2", "Bo"}, {"G:walk-3", "Cy"}});
    // Only one of the two friends gets a picture, so the request for both below exercises the
    // picture and the no-picture callbacks.
    service.setPlayerPhoto("G:walk-2", {0x89, 'P', 'N', 'G'});
    player.authenticate();
    const bool authenticated = service.isAuthenticated();
    service.requestGameCenterFriends();
    service.requestGameCenterPlayers({"G:walk-2", "G:walk-3"}, 1);

    service.showLeaderboard("weekly");
    // A copy, since showing the achievements next replaces the shown view.
    const ql::LocalGameCenter::View leaderboard = service.shownView();
    service.showAchievements();
    const int achievementsState = service.shownView().state;
    service.finishGameCenterView();
    // A state of -1 is how the service is read as showing no view.
    const bool closed = service.shownView().state == -1;

    // Starts as true, so a callback that isn't called reads as a failure rather than a success.
    bool reportFailed = true;
    // The middle achievement has a blank identifier; the list printed below shows which of the
    // three the service took.
    service.reportAchievements({{"first_battle", 100.0}, {"", 50.0}, {"ten_battles", 30.0}},
                               [&reportFailed](bool failed) { reportFailed = failed; });
    std::string reported;
    for (const ql::GameCenterAchievement& each : service.reportedAchievements()) {
        reported += (reported.empty() ? "" : " ") + each.identifier;
    }
    printHomeTourLine(seconds,
                      "game center: the sign-in view %s, %s. %s as %s with %zu friend(s), %zu player(s) loaded, "
                      "%d picture(s) and %d without. screens: leaderboard %s (state %d), achievements (state %d), "
                      "%s after %d. achievements %s: %s",
                      waited ? "waited" : "did not wait", cancelled ? "cancelled without a player" : "not cancelled",
                      authenticated ? "authenticated" : "not authenticated", player.pendingId.c_str(),
                      player.friends.size(), player.loadedPlayerIds.size(), player.pictures, player.failedPictures,
                      leaderboard.leaderboardId.c_str(), leaderboard.state, achievementsState,
                      closed ? "closed" : "still open", service.viewsShown(), reportFailed ? "failed" : "reported",
                      reported.c_str());
}
