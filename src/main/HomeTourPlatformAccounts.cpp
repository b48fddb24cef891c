/*
 * Runs two sign-in bridges, Kakao and LINE, through login, friends and log-out against local
 * accounts, and prints one line for each. The Kakao part reads its results straight after each
 * call, while the LINE part has to run the kit's pending answers before a result shows. Each
 * bridge is a local of its function, but the LINE kit is one shared instance, so the account set
 * there is cleared at the end.
 */
#include "main/HomeTourPlatformAccounts.h"

#include <vector>

#include "app/KakaoBridge.h"
#include "app/LineBridge.h"
#include "main/HomeTourLine.h"
#include "main/HomeTourPopup.h"
#include "port/line/NovaKit.h"

namespace {

// The kit's answers, frame by frame (an answer may ask for the next); the number delivered.
size_t runLineAnswers() {
    // Stops at the first round that delivers nothing: rounds of 2, 1 and 0 answers return 3. The
    // limit of 8 rounds ends the loop even if each answer keeps asking for another.
    size_t total = 0;
    for (int frame = 0; frame < 8; ++frame) {
        const size_t ran = ql::linecorp::nova::Kit::instance().runCompletions();
        if (ran == 0) {
            break;
        }
        total += ran;
    }
    return total;
}

void tourKakao(double seconds) {
    ql::KakaoBridge bridge;
    // Set before start(), which would otherwise be left to the device's own language and country,
    // given here as "en" and "US".
    bridge.forceEnable = true; // the walk's device is not Korean
    bridge.start(ql::String("en"), ql::String("US"));
    ql::LocalKakaoSdk* sdk = bridge.sdk();
    if (!bridge.isActive() || sdk == nullptr) {
        printHomeTourLine(seconds, "kakao: the bridge did not start");
        return;
    }
    // The account has to be in the SDK before the bridge logs in. The two friends differ in their
    // last number, 1 and 2, and the check below shows whether the second arrives without name and
    // picture.
    sdk->signIn("kakao-walk-1", "Walker", "https://img.invalid/walker", "kakao-walk-secret",
                {{"kf-1", "Mina", "https://img.invalid/mina", 1}, {"kf-2", "Guest", "https://img.invalid/g", 2}});
    bridge.login();
    const bool loggedIn = bridge.loggedIn;
    bridge.requestFriends();
    const size_t friends = bridge.friendRecords.size();
    // The size test comes first, since index 1 exists only with two or more friends.
    const bool secondBare = friends > 1 && bridge.friendRecords[1].name.empty() && bridge.friendRecords[1].imageUrl.empty();
    bridge.sendGameMessage(ql::String("kf-1"), ql::String("Walker"), ql::String("invite-1"));
    // Tells about the latest message only, so it is read after each send: first to a listed
    // friend, then to an id that is not in the list.
    const bool friendAddressed = sdk->lastMessageHadProfile();
    bridge.sendGameMessage(ql::String("stranger"), ql::String("Walker"), ql::String("invite-2"));
    const bool strangerAddressed = sdk->lastMessageHadProfile();
    // Two pauses and one resume: a count of 1 pause means the repeated request was not passed on
    // to the SDK, 2 means it was.
    bridge.setPaused(true);
    bridge.setPaused(true);
    bridge.setPaused(false);
    bridge.logout();
    printHomeTourLine(seconds,
                      "kakao: %s as %s (%d bind(s)), %zu friend(s)%s, %d message(s) (%s, %s), "
                      "%d pause(s) of 2 asked, %d resume(s), %s (%d log-out notice(s))",
                      loggedIn ? "logged in" : "not logged in", bridge.accountId.c_str(), bridge.bindsSent, friends,
                      secondBare ? " (the second with its id only)" : "", bridge.messagesSent,
                      friendAddressed ? "the friend by its profile" : "the friend without a profile",
                      strangerAddressed ? "the stranger by a profile" : "the stranger without one", sdk->pauseCalls(),
                      sdk->resumeCalls(), bridge.loggedIn ? "still logged in" : "logged out", bridge.logoutsSent);
}

void tourLine(double seconds) {
    ql::linecorp::nova::Kit& kit = ql::linecorp::nova::Kit::instance();
    ql::LineBridge bridge(ql::String("walk-channel"), ql::String("https://ql.invalid/line"));
    bridge.start(ql::String("ja"), ql::String("JP"));
    if (!bridge.isActive()) {
        printHomeTourLine(seconds, "line: the bridge did not start");
        return;
    }
    std::vector<ql::linecorp::nova::Profile> friends = {{"lf-1", "Aoi", ""}, {"lf-2", "Ren", ""}, {"lf-3", "Sora", ""}};
    kit.signIn("line-walk-1", "Walker", "", "line-walk-secret", friends);
    bridge.login();
    // Read before the answers are run, to show that login() by itself does not finish the login.
    const bool waiting = !bridge.loggedIn; // nothing before the kit calls back
    const size_t loginAnswers = runLineAnswers();
    const bool loggedIn = bridge.loggedIn;
    bridge.requestFriends();
    // The friends arrive with the kit's answers, so the list is counted only after this call.
    runLineAnswers();
    const size_t listed = bridge.friendRecords.size();
    // The log-out question, confirmed: the bridge logs out, then the server is told (14214).
    ql::LineLogoutPopup* question = openHomeTourPopup(std::make_unique<ql::LineLogoutPopup>(bridge));
    bool told = false;
    // When the question cannot be opened the bridge logs out directly; `told` then stays false and
    // the line leaves out "through the log-out question".
    if (question != nullptr) {
        question->onActionButton(nullptr, 1);
        told = question->hasConfirmed();
    } else {
        bridge.logout();
    }
    // Delivers what the log-out left pending before lineIsLoggedIn() is asked for the printed
    // line.
    runLineAnswers();
    printHomeTourLine(seconds, "line: %d kit bridge(s), %s as %s after %zu answer(s)%s, %zu friend(s), %s%s",
                      bridge.kitBridgesMade(), loggedIn ? "logged in" : "not logged in", bridge.accountId.c_str(),
                      loginAnswers, waiting ? " (none before the kit called back)" : "", listed,
                      ql::lineIsLoggedIn() ? "still logged in" : "logged out",
                      told ? " through the log-out question" : "");
    // The kit outlives this function, so without this the account would stay signed in for
    // whatever uses the kit next.
    kit.signIn("", "", "", "", {}); // the walk's device account is gone again
}

} // namespace

void runHomeTourPlatformAccounts(double seconds) {
    tourKakao(seconds);
    tourLine(seconds);
}
