#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"

// The list of other players' profiles the client keeps (one ProfileDetails per player id), filled and
// updated by ten server messages of service 9: 22100 (one profile), 22102 (the whole list), 22101, 22104,
// 22105, 22106, 22107, 22111 (a player's state and values) and 22125 (a text about a player); 22103 is the
// map editor's. Each change raises the list's refresh (revision); several answers send 12110 about the
// player the home's interface has selected, and most failures float a text (in the middle of the screen).
// 22100 with its status clear, 22101 and 22106 also have the player request state ask again (12102: about
// the profile's player, or without a player).
//
// The dispatcher hands these messages to the list only while it exists (created with the game instance);
// otherwise they are deleted unread. Main thread only.

namespace ql {

class FieldRecord;
class ProfileDetails;

class ProfileListState {
public:
    static constexpr uint32_t kRed = 0xFFFF0000u;
    static constexpr uint32_t kOrange = 0xFFFFAA00u;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    // The config value of the home model that the "limit" text of status 6 shows.
    static constexpr int32_t kLimitConfigId = 10028;

    ProfileListState();
    ~ProfileListState();

    // Whether type is one of the list's messages.
    static bool handles(int32_t type);
    // Runs the list's reaction to one of its messages (fields of a decoded catalogue message).
    void handleMessage(int32_t type, FieldRecord& fields);

    // Inserts the profile, replacing a stored one of the same player.
    void store(std::unique_ptr<ProfileDetails> profile);
    ProfileDetails* find(const LongId& player);
    // The list's ask for a player: the stored profile, or, for a player it does not know yet, an empty
    // placeholder stored at once (so the ask goes out once) and 14113 sent with the id, no profile and 0.
    ProfileDetails& requestProfile(const LongId& player);
    int32_t profileRequestsSent() const { return profileRequestsSent_; }
    const std::vector<std::unique_ptr<ProfileDetails>>& profiles() const { return profiles_; }
    // The change notification: the revision grows; true when anything changed since the last refresh.
    bool refresh();
    int32_t revision() const { return revision_; }
    int32_t listUpdates() const { return listUpdates_; }

    // The player the home's interface shows (12110 goes out about this player only); zero: none.
    void setSelectedPlayer(const LongId& player) { selected_ = player; }
    const LongId& selectedPlayer() const { return selected_; }
    // What the next whole list (22102) runs: -1 nothing, 1 open the list, 2 refresh.
    void setPendingAction(int32_t action) { pendingAction_ = action; }
    int32_t listOpens() const { return listOpens_; }
    int32_t statusRequestsSent() const { return statusRequestsSent_; }
    // The last floating text the list raised and its colour (also shown when a popup manager runs).
    const String& lastText() const { return lastText_; }
    uint32_t lastTextColour() const { return lastColour_; }

private:
    void floatText(const String& text, uint32_t argb);
    void floatText(const char* key, const char* english, uint32_t argb);
    void sendStatusRequest(const LongId& player);

    std::vector<std::unique_ptr<ProfileDetails>> profiles_;
    bool changed_ = false;
    int32_t revision_ = 0;
    int32_t listUpdates_ = 0;
    LongId selected_;
    int32_t pendingAction_ = -1;
    int32_t listOpens_ = 0;
    int32_t statusRequestsSent_ = 0;
    int32_t profileRequestsSent_ = 0;
    String lastText_;
    uint32_t lastColour_ = kWhite;
};

ProfileListState* getProfileListState();
ProfileListState& createProfileListState();
void destroyProfileListState();

} // namespace ql
