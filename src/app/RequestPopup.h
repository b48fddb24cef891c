#pragma once

#include <cstdint>

#include "core/String.h"
#include "ui/Popup.h"

// The matchmaking wait (popup kind 0): shown while the server looks for a battle. It shows a party line
// (the party's count for a party search, else a fixed line), a countdown or a random tip, the players found
// against those needed, and a cancel button that asks the server once (14106) to stop the search. The
// server's progress notice (20405) drives it: the first one makes the cancel button usable. While it is up
// the device does not sleep. In a team room it also asks once (the same 14106) to start the battle with
// the room as it is, once the room is complete (more than two members, or two in a duo mode).
// Main thread only.

namespace ql {

namespace matchmaking_wait {
inline constexpr int32_t kCancelType = 14106;
inline constexpr int kCancelButtonId = 1;
inline constexpr const char kCancelLabel[] = "TID_MATCHMAKING_CANCEL";
inline constexpr const char kSinglePlayerText[] = "TID_MATCHMAKING_SOLO";
inline constexpr const char kPartyText[] = "TID_MATCHMAKING_PARTY"; // <A> of <B>
inline constexpr const char kSearchText[] = "TID_MATCHMAKING_SEARCH";
inline constexpr const char kCountsText[] = "TID_MATCHMAKING_COUNTS"; // <FOUND> / <NEEDED>
inline constexpr const char kTipTitle[] = "TID_MATCHMAKING_TIP";
inline constexpr const char kFirstPlaceholder[] = "<A>";
inline constexpr const char kSecondPlaceholder[] = "<B>";
inline constexpr const char kFoundPlaceholder[] = "<FOUND>";
inline constexpr const char kNeededPlaceholder[] = "<NEEDED>";
} // namespace matchmaking_wait

// The server's progress notice (20405).
struct MatchmakingProgress {
    int32_t seconds = -1; // negative: no countdown
    int32_t found = 0;
    int32_t needed = 0;
    int32_t rangeLow = 0;
    int32_t rangeHigh = 0; // 0 or less: the party line stays
    bool countdown = false;
};

class RequestPopup final : public Popup {
public:
    static constexpr int kKind = 0; // the matchmaking wait
    // The wait itself, as findMatchmakingWait asks for it.
    static constexpr PopupInterfaceTag kPopupInterface{"matchmaking_wait"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &kPopupInterface ? this : Popup::popupInterface(tag);
    }
    static constexpr int32_t kDuoModeKind = 9;
    enum State { kCreated = 0, kUpdated = 1, kCancelled = 2 };

    // The plain search: no background, no counts.
    RequestPopup() : RequestPopup(false, false, 0, 0, false) {}
    // withBackground: a full-screen backdrop behind the panel; showCounts: the party search, whose line
    // shows countA of countB; noHint: the plain search's line stays empty.
    RequestPopup(bool withBackground, bool showCounts, int32_t countA, int32_t countB, bool noHint);
    ~RequestPopup() override;

    void update(float dt) override;
    void onActionButton(Button* button, int id) override;
    // Only the server's answers close the wait (and the cancel asks for one): no close button, no tap
    // beside it.
    void closeViaCloseButton() override {}
    void onButtonPressed(Button& button) override;
    bool closesOnOutsideTap() const override { return false; }
    bool hasFullScreenBackdrop() const { return withBackground_; }

    // 20405 from the dispatcher.
    void onServerUpdate(const MatchmakingProgress& progress);
    // Asks the server to stop the search (14106): once; nothing once the search was cancelled. A room's
    // start request sent before does not count as the cancel.
    void cancel();
    // Raises the state (never lowers it); true when it changed.
    bool raiseState(int s);
    // The cancel button takes touches, undimmed, only in state 1 while fewer players were found than
    // needed.
    void refreshCancelButton();

    // Sends the room's start request once the room is complete; true when it went out now. It goes out
    // once, and not after a cancel (which sent its own 14106).
    bool requestCheck();

    int state() const { return state_; }
    bool countdownOn() const { return countdownOn_; }
    float secondsLeft() const { return secondsLeft_; }
    int32_t playersFound() const { return playersFound_; }
    int32_t playersNeeded() const { return playersNeeded_; }
    float elapsed() const { return elapsed_; }
    bool cancelUsable() const { return cancelUsable_; }
    bool cancelShown() const;
    const String& partyLine() const { return partyLine_; }
    const String& statusText() const { return statusText_; }
    const String& countsText() const { return countsText_; }
    const String& tipTitle() const { return tipTitle_; }
    // What the message field shows: the status text, then the counts.
    const String& messageText() const { return message_; }
    Button* cancelButton() const { return cancel_; }

    bool requestSent = false;

private:
    void chooseTip();
    void showTexts();

    Button* cancel_ = nullptr;
    bool withBackground_ = false;
    bool showCounts_ = false;
    bool countdownOn_ = false;
    float secondsLeft_ = 0.0f;
    int32_t playersFound_ = 0;
    int32_t playersNeeded_ = 0;
    int state_ = kCreated;
    float elapsed_ = 0.0f;
    bool cancelUsable_ = false;
    bool tipChosen_ = false;
    String partyLine_;
    String statusText_;
    String countsText_;
    String tipTitle_;
    String message_;
};

// The open matchmaking wait, null when none is open.
RequestPopup* findMatchmakingWait();

} // namespace ql
