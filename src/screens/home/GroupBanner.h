#pragma once

#include <memory>

#include "core/LongId.h"
#include "core/String.h"

// The home screen's group banner: a small animated card beside the character area that advertises one live
// subject of the player's group, a member (for example one looking for players) or a group event (for
// example a member's open team). Every frame it chooses the subject, plays the card out and in when a new
// one turns up (never changing the content in the middle of an animation), pulses it at random intervals
// while the subject stays, and places it. Its clip's labels are kBannerIdle … kBannerHideStart
// (screens/home/HomeLayoutNames.h). Main thread only.

namespace ql {

class Button;
class KeptText;
class MovieClip;
struct GroupBannerEvent;
struct GroupBannerMember;
struct GroupBannerSubjects;

class GroupBanner {
public:
    // Seconds to the first pulse after a show, and between later pulses.
    static constexpr float kFirstPulseMin = 2.5f;
    static constexpr float kFirstPulseMax = 4.0f;
    static constexpr float kPulseMin = 3.0f;
    static constexpr float kPulseMax = 4.5f;
    // The event entries of a group's open team.
    static constexpr int32_t kGroupEntryA = 16;
    static constexpr int32_t kGroupEntryB = 17;

    // What the home screen tells the banner each frame.
    struct Scene {
        bool entryButtonShown = false; // one of the entry panel's two buttons is visible
        int32_t roomMembers = 1;       // the held room's members (1 without a room)
        int32_t roomPending = 0;       // the held room's pending entries
        bool leftPlaceEmpty = true;
        bool inviteSlot0Shown = false;
        bool rightPlaceEmpty = true;
    };

    // The banner's button (its clip is the banner) and the two anchors whose x it takes; any may be null.
    GroupBanner(Button* button, MovieClip* anchorA, MovieClip* anchorB);
    ~GroupBanner();

    // One frame: the time moves by dt, then the subject is chosen and the card played and placed.
    void update(float dt, GroupBannerSubjects& subjects, const Scene& scene);

    // The subject shown (null: none), the time since the last show or pulse and when the next pulse comes.
    const LongId* shownMember() const { return shownMember_.get(); }
    const LongId* shownEvent() const { return shownEvent_.get(); }
    float time() const { return time_; }
    float nextPulse() const { return nextPulse_; }
    int shows() const { return shows_; }
    int pulses() const { return pulses_; }

private:
    bool at(const char* label) const;
    void play(const char* from, const char* to);
    void hide();
    void show(GroupBannerSubjects& subjects, bool member);
    void keep();
    void place(const GroupBannerSubjects& subjects, const Scene& scene);
    void fillEvent(const GroupBannerEvent& event);
    void fillEntryIcon(MovieClip* content, const GroupBannerEvent& event);
    void fillMember(const GroupBannerMember& member, bool freePlaces);
    void setNameLine(const String& text);

    Button* button_ = nullptr;
    MovieClip* clip_ = nullptr;
    MovieClip* anchors_[2] = {nullptr, nullptr};
    std::unique_ptr<LongId> shownMember_;
    std::unique_ptr<LongId> shownEvent_;
    std::unique_ptr<KeptText> nameLine_;
    bool iconShown_ = true; // the shown event's icon clip (entries 14, 15 and 7 hide it)
    float time_ = 0.0f;
    float nextPulse_ = 0.0f;
    int shows_ = 0;
    int pulses_ = 0;
};

} // namespace ql
