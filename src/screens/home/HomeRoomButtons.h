#pragma once

// The home screen's buttons and parts that follow the room and the team around the character places:
// which room buttons stand, and the parts of a side character's place that only show outside a room view.
// The screen refreshes them as the last step of its team refresh (HomeLayoutScreen::refreshRoomDependentButtons).

namespace ql {

class MovieClip;

// The names of a character place's room parts: the first three take the visibility asked for; the
// further four are hidden with them and left alone when the parts show.
inline constexpr const char* kRoomPartShown[3] = {"room_part_frame", "room_part_name", "room_part_status"};
inline constexpr const char* kRoomPartHiddenToo[4] = {"room_part_ready", "room_part_bubble", "room_part_badge",
                                                      "room_part_choice"};
// The layout part between the side places and its two links, shown while both side places hold a character.
inline constexpr const char kRoomLinksPart[] = "team_links";
inline constexpr const char* kRoomLinks[2] = {"team_link_left", "team_link_right"};
// How far the fourth room button moves down while the fourth invite slot shows.
inline constexpr float kRoomButton4Drop = 75.0f;

void setRoomPartsVisible(MovieClip* clip, bool on);

// What the room buttons follow, taken from the screen, the room context and the character area.
struct RoomButtonInputs {
    bool stageOpen = false;
    bool roomView = false;
    bool busy = false;           // the room context's room request under way
    bool leftView = false;
    bool rightView = false;
    bool inviteShown[4] = {};
    bool teamBlock = false;
};
struct RoomButtonStates {
    bool button1 = false;
    bool button2 = false;
    bool button3 = false;
    bool button4 = false;
    bool blocked = true;
    bool extra = false;
};
RoomButtonStates decideRoomButtons(const RoomButtonInputs& in);

} // namespace ql
