#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/TeamRoom.h"
#include "screens/home/MemberView.h"

// The centre of the home screen: the team on its three character places (0 centre, 1 left, 2 right), one
// MemberView each, and the four invite slots below them. In solo play the places show the player's
// selected characters for the selected entry (one place, or three for a team of three); in a room the
// room's members, the local player always in the centre. The area keeps the voice cooldown the views share
// and the bubble log they read. It belongs to the home screen, which refreshes it with the selected entry
// and updates it every frame. Main thread only.

namespace ql {

class Button;
class GroupState;
class HomeLayoutScreen;
class InviteSlot;
class MovieClip;

// What the group member record's sub-record differs by (its first value minus its second); 0 without
// either. The shortfall is its negation when the difference is 0 or below, else 0.
int32_t groupValueDifference(const GroupState* group);
int32_t groupShortfall(const GroupState* group);
int32_t groupShortfallOf(int32_t difference);

// A player a popup can invite: the first eligible one of a list is invited.
struct InviteCandidate {
    LongId id;
    bool flagA = false;
    bool flagB = false;
    bool taken = false;
    bool hidden = false;
    int32_t value = 0;
    int32_t level = 0;
};
struct InviteCandidateList {
    std::vector<InviteCandidate> candidates;
    LongId target;
    bool targetAllowed = false;
    int32_t value = 0;
};
// The candidate an invitation goes to: the target when it is eligible, else the first eligible one
// (not taken, or the allowed target; not hidden; flag a or b); null when none is.
const InviteCandidate* firstInviteCandidate(const InviteCandidateList& list);
// Invites that candidate (HomeUiContext::invitePlayer); `done` runs when the invitation was taken.
bool inviteFirstCandidate(const InviteCandidateList& list, const std::function<void()>& done);
// A room member's change of choice for a place (1 and 2 a position, any other the default): 14354 with
// the chosen row, after the home's pending commands; nothing without a held room.
bool requestRoomChoice(int position);
// The debugging overlay is off in this build.
constexpr bool isDebugOverlayOn() { return false; }

class HomeCharacterArea {
public:
    static constexpr float kDesignHeight = 576.0f;
    static constexpr float kCentreScaleStep = 0.7f;
    static constexpr float kSideScaleStep = 0.1f;
    static constexpr float kSideShift = 15.0f;

    explicit HomeCharacterArea(HomeLayoutScreen& screen);
    ~HomeCharacterArea();

    HomeLayoutScreen& screen() const { return *screen_; }
    void refreshTeam(bool immediate);
    // Every view's bubble again (without the bubble sound).
    void refreshTeamViews();
    // The message log of the home's second lazy panel: when its last entry or its count moved since the
    // last look, every view's bubble again.
    void watchMessageLog();
    // A press on a button inside one of the views (false when none of them has it).
    bool onViewButton(Button& button);
    // Per frame: the voice cooldown, the views (active while no popup covers the home) and their bubbles.
    void update(float dt);

    MovieClip* place(int position) const { return places_[static_cast<size_t>(position)]; }
    MemberView* view(int position) const { return owned_[static_cast<size_t>(position)].get(); }
    InviteSlot* inviteSlot(int i) const { return slots_[static_cast<size_t>(i)]; }
    bool inviteShown(int i) const { return slotShown_[static_cast<size_t>(i)]; }
    const std::vector<const GameData*>& selectedCharacters() const { return selected_; }
    // The member button's link: the record its view shows (null while the place is empty).
    const TeamRoom::Member* memberLink(int position) const {
        return view(position) != nullptr ? &view(position)->member() : nullptr;
    }

    float voiceCooldown = 0.0f;
    // The room's quick messages as the bubbles read them.
    BubbleLog bubbleLog;
    // Set while the voice lines must stay quiet (the holder's voice suppression).
    bool voiceSuppressed = false;

private:
    void assign(int position, const TeamRoom::Member* member);
    TeamRoom::Member soloRecord(int place) const;

    HomeLayoutScreen* screen_;
    std::array<MovieClip*, 3> places_{};

    std::array<std::unique_ptr<MemberView>, 3> owned_; // shown in their places' host clips
    std::array<InviteSlot*, 4> slots_{}; // owned by the centre part's clip
    std::array<bool, 4> slotShown_{};
    std::vector<TeamRoom::Member> soloRecords_;
    std::vector<const GameData*> selected_;
    std::array<float, 3> baseX_{};
    bool basesTaken_ = false;
    int32_t seenLogLast_ = -1;
    int32_t seenLogCount_ = 0;
};

} // namespace ql
