/*
 * Ties the home screen's role numbers to the instance names, layout parts and parents its children
 * have in the layout. The rows are constant data private to this unit; homeLayoutNames() wraps
 * them once, together with the layout's file, and homeName() asks that shared object for a single
 * role's name. Code that works with the screen can therefore speak in HomeRole values and leave
 * the strings here. Structures that repeat, such as the three character places and the invite
 * slots, reuse the same roles under different parents, so a role alone does not always pick out
 * one child.
 */
#include "screens/home/HomeLayoutNames.h"

#include "screens/SampleScreenClips.h"

namespace ql {

namespace {

using T = ScreenChildType;

// A row gives the role, the instance name, the layout part, the parent's role, a flag, the child
// type and, for some, the frame labels. The parent is -1 for a child directly in its part, since 0
// is already a role (kHomePlayButton). A nested child carries its parent's part number and stands
// below its parent's row: badge_icon is in part 7 under kHomeProfileBadge, itself in part 7 under
// kHomeBar. Part numbers must agree with constants such as kHomeSideMenuPart (6), and labels
// written out here, such as the toggle area's "hidden", with the header's constants of the same
// text.
constexpr ScreenChildName kHomeChildren[] = {
    // Top left: the home bar (the player's badge, level and counters), lifted above popups that ask.
    {kHomeBar, "home_bar", 7, -1, true, T::kPlace},
    {kHomeProfileButton, "profile_btn", 7, kHomeBar, true, T::kButton},
    {kHomeLevelButton, "level_btn", 7, kHomeBar, true, T::kButton},
    {kHomeCounterButton1, "counter1_btn", 7, kHomeBar, true, T::kButton},
    {kHomeCounterButton2, "counter2_btn", 7, kHomeBar, true, T::kButton},
    {kHomeCounterButton3, "counter3_btn", 7, kHomeBar, true, T::kButton, {"normal", "alert"}},
    {kHomeInfoTextButton, "info_text_btn", 7, kHomeBar, true, T::kButton},
    // The player's name and badge beside the profile button.
    {kHomeProfileName, "player_name", 7, kHomeBar, true, T::kText},
    {kHomeProfileBadge, "profile_badge", 7, kHomeBar, true, T::kClip, {"none", "some"}},
    {kHomeProfileBadgeIcon, "badge_icon", 7, kHomeProfileBadge, false, T::kClip},
    // Top right: the menu, the connection and the account.
    {kHomeSideMenuButton, "side_menu_btn", 8, -1, true, T::kButton},
    {kHomeConnectionButton, "connection_btn", 8, -1, true, T::kButton, {"normal", "alert"}},
    {kHomeConnectionQualityButton, "quality_btn", 8, -1, true, T::kButton},
    {kHomeConnectionQualityClip, "quality_bars", 8, -1, false, T::kClip, {"bars_0", "bars_1", "bars_2"}},
    {kHomeWebPageButton, "web_page_btn", 8, -1, false, T::kButton},
    {kHomeAccountButton, "account_btn", 8, -1, false, T::kButton},
    {kHomeAccountSwitchButton, "account_switch_btn", 8, -1, false, T::kButton},
    {kHomeDeveloperButton, "developer_btn", 8, -1, false, T::kButton},
    {kHomeRoomCodeLabel, "room_code_label", 8, -1, true, T::kText},
    {kHomeRoomCodeText, "room_code_text", 8, -1, true, T::kText},
    // Top centre: the rooms and the group banner.
    {kHomeTopDecoration, "top_decoration", 2, -1, true, T::kClip},
    {kHomeRoomButton, "room_btn", 2, -1, true, T::kButton},
    {kHomeRoomButton2, "room2_btn", 2, -1, true, T::kButton, {"idle", "taken"}},
    {kHomeRoomButton3, "room3_btn", 2, -1, true, T::kButton},
    {kHomeGroupModeRoomButton, "group_room_btn", 2, -1, true, T::kButton},
    {kHomeGroupBanner, "group_banner", 2, -1, true, T::kClip, {"idle", "change"}},
    {kHomeBannerAnchorA, "banner_anchor_a", 2, -1, true, T::kClip},
    {kHomeBannerAnchorB, "banner_anchor_b", 2, -1, true, T::kClip},
    // Bottom centre: the play buttons and the selected entry's panel.
    {kHomePlayButton, "play_btn", 3, -1, true, T::kButton},
    {kHomeAltPlayButton, "play_alt_btn", 3, -1, true, T::kButton},
    {kHomeEntrySelectorButton, "entry_selector_btn", 3, -1, true, T::kButton, {"idle", "new", "guest"}},
    {kHomeEntryInfoButton, "entry_info_btn", 3, -1, true, T::kButton},
    {kHomeEntrySwitchButton, "entry_switch_btn", 3, -1, true, T::kButton},
    {kHomeEntryButton, "entry_btn", 3, -1, true, T::kButton},
    {kHomeEntryIndexButton, "entry_index_btn", 3, -1, true, T::kButton},
    {kHomeMapButton, "map_btn", 3, -1, true, T::kButton},
    {kHomeRoomActionButton, "room_action_btn", 3, -1, true, T::kButton},
    {kHomeGroupStartButton, "group_start_btn", 3, -1, true, T::kButton},
    {kHomePulsingButton, "pulsing_btn", 3, -1, true, T::kButton},
    {kHomeCharacterChoiceButton, "character_choice_btn", 3, -1, true, T::kButton},
    {kHomeButton95, "progress_btn", 3, -1, true, T::kButton},
    // The selected entry's panel: its title, kind row, kind and name texts and new-entry badge, and the
    // kind icon area with the entry's count.
    {kHomeEntryPanel, "entry_panel", 3, -1, true, T::kPlace},
    {kHomeEntryPanelTitle, "entry_title", 3, kHomeEntryPanel, true, T::kClip},
    {kHomeEntryKindRow, "entry_kind_row", 3, kHomeEntryPanel, true, T::kClip},
    {kHomeEntryKindText, "entry_kind_text", 3, kHomeEntryPanel, true, T::kText},
    {kHomeEntryNameText, "entry_name_text", 3, kHomeEntryPanel, true, T::kText},
    {kHomeEntryBadge, "entry_badge", 3, kHomeEntryPanel, true, T::kPlace},
    {kHomeEntryBadgeText, "entry_badge_text", 3, kHomeEntryBadge, true, T::kText},
    {kHomeEntryKindIcon, "entry_kind_icon", 3, -1, true, T::kPlace},
    {kHomeEntryCountText, "entry_count_text", 3, kHomeEntryKindIcon, true, T::kText},
    // Left middle: the side bar of seven places (the place of order index 1 first: the bar starts there).
    {kHomeSideBar, "side_bar", 5, -1, true, T::kPlace},
    {kHomeSidePlace1, "side_place_1", 5, kHomeSideBar, true, T::kPlace},
    {kHomeSidePlace0, "side_place_0", 5, kHomeSideBar, true, T::kPlace},
    {kHomeSidePlace2, "side_place_2", 5, kHomeSideBar, true, T::kPlace},
    {kHomeSidePlace3, "side_place_3", 5, kHomeSideBar, true, T::kPlace},
    {kHomeSidePlace4, "side_place_4", 5, kHomeSideBar, true, T::kPlace},
    {kHomeSidePlace5, "side_place_5", 5, kHomeSideBar, true, T::kPlace},
    {kHomeSidePlace6, "side_place_6", 5, kHomeSideBar, true, T::kPlace},
    {kHomeSeasonRankingButton, "season_ranking_btn", 5, kHomeSidePlace0, true, T::kButton},
    {kHomeRankingButton, "ranking_btn", 5, kHomeSidePlace1, true, T::kButton},
    {kHomeCharactersButton, "characters_btn", 5, kHomeSidePlace2, true, T::kButton},
    {kHomeTrackButton, "track_btn", 5, kHomeSidePlace3, true, T::kButton},
    {kHomeTimedRewardButton, "timed_reward_btn", 5, kHomeSidePlace4, true, T::kButton},
    {kHomePlayerListButton, "player_list_btn", 5, kHomeSidePlace5, true, T::kButton},
    {kHomeEntryListButton, "entry_list_btn", 5, kHomeSidePlace6, true, T::kButton},
    // Right middle: the side menu.
    {kHomeSideMenu, "side_menu", 6, -1, true, T::kPlace, {kHomeSideMenuClosed, kHomeSideMenuOpen}},
    {kHomeSocialTeamButton, "social_team_btn", 6, kHomeSideMenu, true, T::kButton},
    {kHomeSocialGroupButton, "social_group_btn", 6, kHomeSideMenu, true, T::kButton},
    {kHomeMessageButton, "message_btn", 6, kHomeSideMenu, true, T::kButton},
    {kHomeButton5, "extra5_btn", 6, kHomeSideMenu, true, T::kButton},
    {kHomeButton38, "extra38_btn", 6, kHomeSideMenu, true, T::kButton},
    {kHomeButton47, "extra47_btn", 6, kHomeSideMenu, true, T::kButton},
    {kHomeGroupActionButton, "group_action_btn", 6, kHomeSideMenu, false, T::kButton},
    // Centre: the three character places (their member buttons are made in place of named children) and
    // the three slots.
    {kHomeCentrePlace, "place_centre", 1, -1, true, T::kPlace},
    {kHomeLeftPlace, "place_left", 1, -1, true, T::kPlace},
    {kHomeRightPlace, "place_right", 1, -1, true, T::kPlace},
    {kHomeCentreMember, "member", 1, kHomeCentrePlace, true, T::kClip},
    {kHomeCentreMemberInfo, "member_info", 1, kHomeCentrePlace, true, T::kClip},
    {kHomeLeftMember, "member", 1, kHomeLeftPlace, true, T::kClip},
    {kHomeLeftMemberInfo, "member_info", 1, kHomeLeftPlace, true, T::kClip},
    {kHomeRightMember, "member", 1, kHomeRightPlace, true, T::kClip},
    {kHomeRightMemberInfo, "member_info", 1, kHomeRightPlace, true, T::kClip},
    {kHomeSlot1, "slot_1", 1, -1, true, T::kPlace},
    {kHomeSlot2, "slot_2", 1, -1, true, T::kPlace},
    {kHomeSlot3, "slot_3", 1, -1, true, T::kPlace},
    {kHomeSlotButton, "slot_btn", 1, kHomeSlot1, true, T::kButton},
    {kHomeSlotButton, "slot_btn", 1, kHomeSlot2, true, T::kButton},
    {kHomeSlotButton, "slot_btn", 1, kHomeSlot3, true, T::kButton},
    // The character area: each place's character host, header, speech bubble and info panel (their
    // children listed once, under the centre place's), and the four invite slots.
    {kHomeCharacterHost, "character_host", 1, kHomeCentrePlace, true, T::kPlace},
    {kHomeCharacterHeader, "header", 1, kHomeCentrePlace, true, T::kClip},
    {kHomeCharacterBubble, "bubble", 1, kHomeCentrePlace, true, T::kClip, {"closed", kHomeBubbleShownLabel, "closing"}},
    {kHomeCharacterInfo, "info_panel", 1, kHomeCentrePlace, true, T::kClip},
    {kHomeSideCard1, "side_card_1", 1, kHomeCentrePlace, false, T::kClip},
    {kHomeSideCard2, "side_card_2", 1, kHomeCentrePlace, false, T::kClip},
    {kHomeCharacterBadge, "group_badge", 1, kHomeCentrePlace, true, T::kClip, {kHomeBadgeGroupLabel, kHomeBadgeFriendLabel, kHomeBadgeOtherLabel}},
    {kHomeCharacterFrame, "character_frame", 1, kHomeCentrePlace, false, T::kClip, {kHomeFrameLabels[0], kHomeFrameLabels[1], kHomeFrameLabels[2], kHomeFrameLabels[3]}},
    {kHomeCharacterHost, "character_host", 1, kHomeLeftPlace, true, T::kPlace},
    {kHomeCharacterHeader, "header", 1, kHomeLeftPlace, true, T::kClip},
    {kHomeCharacterBubble, "bubble", 1, kHomeLeftPlace, true, T::kClip, {"closed", kHomeBubbleShownLabel, "closing"}},
    {kHomeCharacterInfo, "info_panel", 1, kHomeLeftPlace, true, T::kClip},
    {kHomeSideCard1, "side_card_1", 1, kHomeLeftPlace, false, T::kClip},
    {kHomeSideCard2, "side_card_2", 1, kHomeLeftPlace, false, T::kClip},
    {kHomeCharacterBadge, "group_badge", 1, kHomeLeftPlace, true, T::kClip, {kHomeBadgeGroupLabel, kHomeBadgeFriendLabel, kHomeBadgeOtherLabel}},
    {kHomeCharacterFrame, "character_frame", 1, kHomeLeftPlace, false, T::kClip, {kHomeFrameLabels[0], kHomeFrameLabels[1], kHomeFrameLabels[2], kHomeFrameLabels[3]}},
    {kHomeCharacterHost, "character_host", 1, kHomeRightPlace, true, T::kPlace},
    {kHomeCharacterHeader, "header", 1, kHomeRightPlace, true, T::kClip},
    {kHomeCharacterBubble, "bubble", 1, kHomeRightPlace, true, T::kClip, {"closed", kHomeBubbleShownLabel, "closing"}},
    {kHomeCharacterInfo, "info_panel", 1, kHomeRightPlace, true, T::kClip},
    {kHomeSideCard1, "side_card_1", 1, kHomeRightPlace, false, T::kClip},
    {kHomeSideCard2, "side_card_2", 1, kHomeRightPlace, false, T::kClip},
    {kHomeCharacterBadge, "group_badge", 1, kHomeRightPlace, true, T::kClip, {kHomeBadgeGroupLabel, kHomeBadgeFriendLabel, kHomeBadgeOtherLabel}},
    {kHomeCharacterFrame, "character_frame", 1, kHomeRightPlace, false, T::kClip, {kHomeFrameLabels[0], kHomeFrameLabels[1], kHomeFrameLabels[2], kHomeFrameLabels[3]}},
    {kHomeCharacterHeaderText, "header_text", 1, kHomeCharacterHeader, true, T::kText},
    {kHomeBubbleText, "bubble_text", 1, kHomeCharacterBubble, true, T::kText},
    {kHomeBubbleText2, "bubble_text_2", 1, kHomeCharacterBubble, true, T::kText},
    {kHomeBubbleAnswerA, "answer_a", 1, kHomeCharacterBubble, false, T::kClip},
    {kHomeBubbleAnswerB, "answer_b", 1, kHomeCharacterBubble, false, T::kClip},
    {kHomeCharacterName, "name_text", 1, kHomeCharacterInfo, true, T::kText},
    {kHomeCharacterStanding, "standing_text", 1, kHomeCharacterInfo, true, T::kText},
    {kHomeCharacterLeaderMark, "leader_mark", 1, kHomeCharacterInfo, true, T::kClip},
    {kHomeCharacterBadgeIcon, "emblem_place", 1, kHomeCharacterBadge, true, T::kClip},
    {kHomeSideCardEffect, "side_effect", 1, kHomeSideCard1, false, T::kClip},
    {kHomeSideCardEffect, "side_effect", 1, kHomeSideCard2, false, T::kClip},
    {kHomeInviteSlot0, "invite_slot_0", 1, -1, true, T::kPlace},
    {kHomeInviteSlot1, "invite_slot_1", 1, -1, true, T::kPlace},
    {kHomeInviteSlot2, "invite_slot_2", 1, -1, true, T::kPlace},
    {kHomeInviteSlot3, "invite_slot_3", 1, -1, true, T::kPlace},
    {kHomeInviteAction, "invite_action", 1, kHomeInviteSlot0, true, T::kClip},
    {kHomeInviteName, "invite_name", 1, kHomeInviteSlot0, true, T::kText},
    {kHomeInviteState, "invite_state", 1, kHomeInviteSlot0, true, T::kText},
    {kHomeInviteAction, "invite_action", 1, kHomeInviteSlot1, true, T::kClip},
    {kHomeInviteName, "invite_name", 1, kHomeInviteSlot1, true, T::kText},
    {kHomeInviteState, "invite_state", 1, kHomeInviteSlot1, true, T::kText},
    {kHomeInviteAction, "invite_action", 1, kHomeInviteSlot2, true, T::kClip},
    {kHomeInviteName, "invite_name", 1, kHomeInviteSlot2, true, T::kText},
    {kHomeInviteState, "invite_state", 1, kHomeInviteSlot2, true, T::kText},
    {kHomeInviteAction, "invite_action", 1, kHomeInviteSlot3, true, T::kClip},
    {kHomeInviteName, "invite_name", 1, kHomeInviteSlot3, true, T::kText},
    {kHomeInviteState, "invite_state", 1, kHomeInviteSlot3, true, T::kText},
    // Bottom right: the notice and the toggle.
    {kHomeNoticeArea, "notice_area", 4, -1, false, T::kText},
    {kHomeToggleArea, "toggle_area", 4, -1, false, T::kClip, {"hidden", "shown"}},
    {kHomeToggle, "toggle", 4, kHomeToggleArea, false, T::kClip},
    // Bottom left: the corner clip, lifted above the entry list.
    {kHomeCornerClip, "corner", 9, -1, true, T::kClip},
};

} // namespace

// Gives the whole table to code that needs more than a name, such as parents, parts or labels.
// Some roles have several rows: kHomeCharacterBubble stands under the centre, left and right
// places, and kHomeInviteName under all four invite slots, so finding one of these children takes
// the parent as well as the role. The reverse also holds: "member" is the name of three different
// roles, told apart only by their places. A search by name through a whole part could therefore
// end at the wrong character.
const ScreenLayoutNames& homeLayoutNames() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // A local static is initialised once even when threads race to it, and a call made while
    // another unit's globals are still being set up gets a finished object, which a global here
    // would not guarantee. The rows have static storage too, so they outlast every use of the
    // object during the run.
    static const ScreenLayoutNames names{"home", sample_clips::kHomeLayoutFile, "home_screen", "home", kHomeChildren};
    return names;
}

// The lookup sees only the role, never a parent. That is enough for repeated roles because their
// rows agree on the name: kHomeSlotButton has three rows, and each says "slot_btn". Keep it so
// when adding a row for a role that is already listed, or the answer would depend on which row is
// found. Several roles of the enum, such as kHomeRoomButton4, kHomeItemCard4 and kHomeMapBadge,
// have no row in the table, so a caller must be ready for the empty name. The parameter is an int,
// so the compiler does not hold callers to HomeRole values.
const char* homeName(int role) { return homeLayoutNames().nameOf(role); }

} // namespace ql
