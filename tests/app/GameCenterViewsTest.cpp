/*
 * Drives the in-memory game center service through its screens, sign-in, player lookups and
 * pictures, and checks what reaches a listener. A test puts the service into a state, makes a
 * request, then reads either the service's own getters or what the listener kept: the real friends
 * object, or a recorder for pictures. Signing in only supplies the player and friends;
 * authentication must follow before an identity or a lookup is reported. Background requests need
 * two further steps in order, first the worker pool's tasks and then the results queue.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GameCenterFriends.h"
#include "core/Task.h"
#include "port/social/GameCenter.h"

namespace ql {
namespace {

TEST(GameCenterViews, LeaderboardAndAchievementScreensOneAtATime) {
    LocalGameCenter service;
    // State -1 means no view is up, 0 is the leaderboard and 1 the achievements.
    EXPECT_EQ(service.shownView().state, -1);
    service.showLeaderboard("weekly");
    EXPECT_EQ(service.shownView().state, 0);
    EXPECT_EQ(service.shownView().leaderboardId, "weekly");
    service.showAchievements(); // replaces the leaderboard
    EXPECT_EQ(service.shownView().state, 1);
    EXPECT_TRUE(service.shownView().leaderboardId.empty());
    // Counts openings, not views on screen: the replaced leaderboard still counts, so two calls
    // give 2.
    EXPECT_EQ(service.viewsShown(), 2);
    service.finishGameCenterView();
    EXPECT_EQ(service.shownView().state, -1);
    EXPECT_EQ(describeGameCenterError(kGameCenterErrorDomain, 3, "Not authenticated"),
              "game center: GKErrorDomain error 3: Not authenticated");
}

TEST(GameCenterViews, TheSignInViewWaitsAndItsCancelReportsNoIdentity) {
    LocalGameCenter service;
    // Constructing the friends object on the service is enough to receive its reports; no
    // setListener call is needed.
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
    // Cancelling does not switch the view off: it comes up again at the next authentication while
    // nobody is signed in.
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
    // The flag marks a failed lookup. The player passed with it is ignored, so neither the id list
    // nor the friend's empty name changes.
    friends.onPlayersLoaded({{"G:2", "Bob"}}, true);
    EXPECT_TRUE(friends.loadedPlayerIds.empty());
    EXPECT_EQ(friends.friends[0].name.length(), 0);
    friends.onPlayersLoaded({{"G:2", "Bob"}, {"G:9", "Stranger"}}, false);
    // Ids are kept for all the players handed over, even G:9, who is no friend; names are filled
    // in only for entries already in the friend list.
    EXPECT_EQ(friends.loadedPlayerIds, (std::vector<String>{String("G:2"), String("G:9")}));
    EXPECT_EQ(friends.friends[0].name, String("Bob"));

    // The device's service hands its lookups over the same way.
    service.signIn("G:1", "Me", {{"G:2", "Bob Stone"}, {"G:3", "Cy"}});
    service.authenticateLocalPlayer();
    service.requestGameCenterPlayers({"G:3", "G:404"}, 0);
    // The list is replaced by each successful lookup, not extended, and the unknown G:404 is left
    // out, so just G:3 remains.
    EXPECT_EQ(friends.loadedPlayerIds, (std::vector<String>{String("G:3")}));
}

// Records what the service hands over about players' pictures.
struct PhotoLog final : IGameCenterListener {
    void onIdentity(bool, const std::string&, const std::string&, const GameCenterSignature*) override {}
    void onFriendIds(const std::vector<std::string>&) override {}
    void onFriendAliases(const std::vector<std::pair<std::string, std::string>>& players) override {
        // Adds up over calls, so a batch reported twice would exceed the expected number of ids.
        loaded += static_cast<int>(players.size());
    }
    void onFriendPhoto(const std::string& id, std::vector<uint8_t> picture) override {
        // Id and picture bytes are joined as text, so the bytes t, w, o for G:2 are logged as
        // "G:2:two".
        photos.push_back(id + ":" + std::string(picture.begin(), picture.end()));
    }
    void onPhotoFailed(const std::string& id) override { failed.push_back(id); }
    void onIdle() override {}
    int loaded = 0;
    std::vector<std::string> photos;
    std::vector<std::string> failed;
};

TEST(GameCenterViews, PicturesGoToTheListenerOrToOneFileAndAMissingOneFails) {
    const std::string file = ::testing::TempDir() + "/game_center_picture.png";
    // Size 0 asks for no pictures, so even G:3, which has none, is not reported as failed. Sizes
    // above 2 are held to 2, as the row with 5 shows. With a file the listener gets no picture,
    // but a failure is still reported.
    const struct {
        int size;
        bool toFile;
        int expectedSize;
        std::vector<std::string> photos;
        std::vector<std::string> failed;
        std::string written;
    } cases[] = {
        {0, false, 0, {}, {}, ""},
        {1, false, 1, {"G:2:two"}, {"G:3"}, ""},
        {2, false, 2, {"G:2:two"}, {"G:3"}, ""},
        {5, false, 2, {"G:2:two"}, {"G:3"}, ""},
        {2, true, 2, {}, {"G:3"}, "four"}, // both pictures go to the one file: the last one stays
    };
    // The background form gives the same calls, all of them on the results queue.
    for (const bool background : {false, true})
    for (const auto& c : cases) {
        // Removed before each case so that text read back later can only come from this case; a
        // missing file reads as empty.
        std::remove(file.c_str());
        WorkerPool workers(0, "game-center-test"); // no threads: its tasks run when the test says
        TaskQueue results;
        LocalGameCenter service;
        PhotoLog log;
        service.setListener(&log);
        service.requestGameCenterPlayers({"G:2"}, 1);
        EXPECT_EQ(log.loaded, 0) << "nothing before the player is authenticated";
        service.signIn("G:1", "Me", {{"G:2", "Two"}, {"G:3", "Three"}, {"G:4", "Four"}});
        service.authenticateLocalPlayer();
        service.setPlayerPhoto("G:2", {'t', 'w', 'o'});
        service.setPlayerPhoto("G:4", {'f', 'o', 'u', 'r'});
        // G:4 joins only the file cases, where its "four" must overwrite the "two" written for
        // G:2, with the missing G:3 in between.
        const std::vector<std::string> ids = c.toFile ? std::vector<std::string>{"G:2", "G:3", "G:4"}
                                                      : std::vector<std::string>{"G:2", "G:3"};
        if (background) {
            service.requestGameCenterPlayersInBackground(ids, c.size, c.toFile ? file : std::string(), workers,
                                                         results);
            workers.runPendingTasks();
            EXPECT_EQ(log.loaded, 0) << "told only on the results queue";
            EXPECT_TRUE(log.photos.empty() && log.failed.empty());
            results.runPending();
        } else {
            service.requestGameCenterPlayers(ids, c.size, c.toFile ? file : std::string());
        }
        EXPECT_EQ(log.loaded, static_cast<int>(ids.size())) << c.size;
        EXPECT_EQ(service.lastPhotoSize(), c.expectedSize) << c.size;
        EXPECT_EQ(log.photos, c.photos) << c.size;
        EXPECT_EQ(log.failed, c.failed) << c.size;
        std::ifstream in(file, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written, c.written) << c.size;
        std::ifstream part(file + ".part");
        EXPECT_FALSE(part.good()) << "no partial file is left";
    }
    std::remove(file.c_str());
}

// A service deleted before the posted calls run is not called; the switch keeps authentication away.
TEST(GameCenterViews, BackgroundCallsOutliveNoServiceAndTheSwitchStopsAuthentication) {
    WorkerPool workers(0, "game-center-test");
    TaskQueue results;
    // Outlives the inner service on purpose: a late call would land here and be counted.
    PhotoLog log;
    {
        LocalGameCenter service;
        service.setListener(&log);
        service.signIn("G:1", "Me", {{"G:2", "Two"}});
        service.authenticateLocalPlayer();
        service.requestGameCenterPlayersInBackground({"G:2"}, 1, std::string(), workers, results);
        // The work is done and its results are queued, but the service goes at the end of this
        // block, before the queue runs.
        workers.runPendingTasks();
    }
    results.runPending();
    EXPECT_EQ(log.loaded, 0);
    EXPECT_TRUE(log.failed.empty());

    LocalGameCenter service;
    GameCenterFriends friends(&service);
    service.signIn("G:1", "Me", {});
    setGameCenterSwitch(true);
    service.authenticateLocalPlayer();
    EXPECT_FALSE(service.isAuthenticated());
    // The switch is global, not part of one service, so it must be turned back off or it would
    // block authentication in later tests too. The player signed in earlier is still known, so
    // authenticating again is enough.
    setGameCenterSwitch(false);
    service.authenticateLocalPlayer();
    EXPECT_TRUE(service.isAuthenticated());
}

} // namespace
} // namespace ql
