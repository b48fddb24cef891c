#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameCenterFriends.h"
#include "port/social/GameCenter.h"

namespace ql {
namespace {

TEST(GameCenterViews, LeaderboardAndAchievementScreensOneAtATime) {
    LocalGameCenter service;
    EXPECT_EQ(service.shownView().state, -1);
    service.showLeaderboard("weekly");
    EXPECT_EQ(service.shownView().state, 0);
    EXPECT_EQ(service.shownView().leaderboardId, "weekly");
    service.showAchievements(); // replaces the leaderboard
    EXPECT_EQ(service.shownView().state, 1);
    EXPECT_TRUE(service.shownView().leaderboardId.empty());
    EXPECT_EQ(service.viewsShown(), 2);
    service.finishGameCenterView();
    EXPECT_EQ(service.shownView().state, -1);
    EXPECT_EQ(describeGameCenterError(kGameCenterErrorDomain, 3, "Not authenticated"),
              "game center: GKErrorDomain error 3: Not authenticated");
}

TEST(GameCenterViews, TheSignInViewWaitsAndItsCancelReportsNoIdentity) {
    LocalGameCenter service;
    GameCenterFriends friends(&service);
    service.setSignInViewEnabled(true);
    service.authenticateLocalPlayer();
    EXPECT_TRUE(service.isSignInViewPending());
    EXPECT_FALSE(service.isAuthenticated());
    EXPECT_TRUE(friends.pendingId.isEmpty()); // nothing told while the view waits

    service.cancelSignInView();
    EXPECT_FALSE(service.isSignInViewPending());
    EXPECT_FALSE(friends.awaitingServer);
    service.cancelSignInView(); // nothing pending: no second report

    // The player signs in from the settings; the next authentication goes through without the view.
    service.authenticateLocalPlayer();
    EXPECT_TRUE(service.isSignInViewPending());
    service.dismissSignInView();
    EXPECT_FALSE(service.isSignInViewPending());
    service.signIn("G:7", "Ann", {{"G:8", "Bo"}});
    service.authenticateLocalPlayer();
    EXPECT_FALSE(service.isSignInViewPending());
    EXPECT_TRUE(service.isAuthenticated());
    EXPECT_EQ(friends.pendingId, String("G:7"));
}

TEST(GameCenterViews, LoadedPlayersAreHandedOverUnlessTheLookupFailed) {
    LocalGameCenter service;
    GameCenterFriends friends(&service);
    friends.onFriendIds({}); // no service lookups from here (not authenticated)
    friends.friends.push_back(PlatformFriend{String("G:2"), String(), String()});
    friends.onPlayersLoaded({{"G:2", "Bob"}}, true);
    EXPECT_TRUE(friends.loadedPlayerIds.empty());
    EXPECT_EQ(friends.friends[0].name.length(), 0);
    friends.onPlayersLoaded({{"G:2", "Bob"}, {"G:9", "Stranger"}}, false);
    EXPECT_EQ(friends.loadedPlayerIds, (std::vector<String>{String("G:2"), String("G:9")}));
    EXPECT_EQ(friends.friends[0].name, String("Bob"));

    // The device's service hands its lookups over the same way.
    service.signIn("G:1", "Me", {{"G:2", "Bob Stone"}, {"G:3", "Cy"}});
    service.authenticateLocalPlayer();
    service.requestGameCenterPlayers({"G:3", "G:404"}, 0);
    EXPECT_EQ(friends.loadedPlayerIds, (std::vector<String>{String("G:3")}));
}

} // namespace
} // namespace ql
