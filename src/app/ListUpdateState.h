#pragma once

#include <cstdint>

#include "core/LongId.h"
#include "core/String.h"
#include "net/Message.h"

// The list-update watch: while active it asks the server for a list of entries (14700), picks the
// current entry of each list (24700: the same one again, or the next one when advancing), asks for that
// entry (14701) and joins what the answer (24701) names: a player (14104) or a code (14116), stopping the
// home logic first. An answer without a usable entry asks for the list again; the sixth such answer in a
// row ends the watch with a floating text. One process-wide state. Main thread only.

namespace ql {

class ListUpdateState {
public:
    static constexpr int32_t kListRequestType = 14700;
    static constexpr int32_t kEntryRequestType = 14701;
    static constexpr int32_t kListType = 24700;
    static constexpr int32_t kAnswerType = 24701;
    static constexpr int32_t kJoinPlayerType = 14104;
    static constexpr int32_t kJoinCodeType = 14116;
    static constexpr int32_t kMaxRetries = 6;
    static constexpr int32_t kLinkKeyNumber = 8778;
    // The floating texts' keys (an English line stands in when the loaded texts lack one).
    static constexpr const char* kGaveUpTextKey = "TID_LIST_WATCH_GAVE_UP";
    static constexpr const char* kJoiningTextKey = "TID_LIST_WATCH_JOINING";
    static constexpr uint32_t kJoiningColour = 0xFF00FFFFu;

    static ListUpdateState& instance();
    bool isActive() const { return active; }

    // 1 for the watch's messages (24700, 24701), taken whatever the state; 0 for every other type.
    int handleMessage(Message& message);
    void startWatch(int32_t watchMode);
    // A link's watch: only its fixed key starts one, with the link's value as the current entry.
    void startWatchFromLink(const String& key, int32_t watchMode, const String& value);
    // False when nothing was sent (inactive, no server, or the retries ran out).
    bool requestList(bool retry);
    bool requestEntry();
    // The watch stops (a screen's cancel): inactive, no retries counted. A join already sent stays pending
    // (joining) until its answer or failure comes, or a new start.
    void clear();
    // Everything back to the start, the pending join too.
    void reset();
    // A battle starts: the join that led to it is done and its retries are forgotten; the watch itself
    // goes on (leaving a watched battle asks for the next entry).
    void onBattleStart();
    // The player left a battle that the watch led to: the watch resumes after it (resumeAfterBattle) and
    // asks for the list again (14700). False when nothing was sent.
    bool onBattleLeft();
    // The server resumed the home logic: a new list is asked for.
    void renew();

    bool active = false;
    bool joining = false;
    int32_t currentEntryId = -1;
    int32_t retryCount = 0;
    bool advanceOnce = false;
    bool alwaysAdvance = false;
    int32_t mode = -1;
    // What was sent to join (for the screens and the status line); the battle screen's exit label shows
    // the count while the watch runs.
    int32_t joinsSent = 0;
    // Set when the player left a watched battle while the watch ran: the watch takes up after it.
    bool resumeAfterBattle = false;
    int32_t battlesLeft = 0; // the leaves the watch was told of
    LongId joinedId;
    String joinedCode;

private:
    void onList(Message& message);
    void onAnswer(Message& message);
    void join(const LongId* id, const String& code);
};

// The process-wide state (made on first use).
inline ListUpdateState& getListUpdateState() { return ListUpdateState::instance(); }

} // namespace ql
