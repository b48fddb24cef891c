/*
 * Maps the roles of the room view and of the room popup to the names of their clip children, so
 * that a caller can ask for a part by its role. Two constant tables give each role a row with the
 * child's name, the role of the part that holds it, its type and, for some parts, a set of labels.
 * Each table is joined once with its clip file and export in a ScreenLayoutNames object, built by
 * the first call that needs it and shared by later calls. The two lookups by role go through those
 * objects.
 */
#include "screens/home/RoomViewNames.h"



namespace ql {

namespace {

using T = ScreenChildType;

// Rows stand in the order of RoomViewRole, one for each role before kRoomRoleCount, with a holder
// before its children; a new role needs its row here too. The fourth value is the holder's role,
// or -1 where no role holds the part: open_text is in open_group, which is in room_slot. The
// room_slot row stands for a whole set of clips, whose own names come from the row prefixes:
// ffa_slot_1 to ffa_slot_10, team_slot_1 to team_slot_6 and duo_slot_1 to duo_slot_10.
constexpr ScreenChildName kRoomChildren[] = {
    {kRoomTitleA, "title_a", 0, -1, true, T::kText},
    {kRoomTitleB, "title_b", 0, -1, true, T::kText},
    {kRoomInfoButton, "info_btn", 0, -1, false, T::kButton},
    {kRoomSettingsButton, "settings_btn", 0, -1, false, T::kButton},
    {kRoomModifierRow, "modifier_row", 0, -1, false, T::kPlace},
    {kRoomModifierSampleA, "modifier_sample_a", 0, kRoomModifierRow, true, T::kClip},
    {kRoomModifierSampleB, "modifier_sample_b", 0, kRoomModifierRow, true, T::kClip},
    {kRoomVariantPart, "variant_part", 0, -1, true, T::kClip},
    {kRoomVariantA, "variant_a", 0, kRoomVariantPart, true, T::kClip},
    {kRoomVariantB, "variant_b", 0, kRoomVariantPart, true, T::kClip},
    {kRoomVariantC, "variant_c", 0, kRoomVariantPart, true, T::kClip},
    {kRoomBannerText, "banner_text", 0, -1, true, T::kText},
    {kRoomBannerA, "banner_a", 0, -1, true, T::kClip},
    {kRoomBannerB, "banner_b", 0, -1, true, T::kClip},
    {kRoomMenuAnchor, "menu_anchor", 0, -1, true, T::kClip},
    {kRoomTeamsRow, "teams_row", 0, -1, true, T::kPlace},
    {kRoomDuoRow, "duo_row", 0, -1, true, T::kPlace},
    // Every numbered slot clip holds these.
    {kRoomSlot, "room_slot", 0, -1, true, T::kPlace},
    {kRoomSlotEmptyState, "empty_state", 0, kRoomSlot, true, T::kClip},
    {kRoomSlotOwnMarker, "own_marker", 0, kRoomSlot, true, T::kClip},
    {kRoomSlotLeaderMarker, "leader_marker", 0, kRoomSlot, true, T::kClip},
    {kRoomSlotOpenGroup, "open_group", 0, kRoomSlot, true, T::kClip},
    {kRoomSlotOpenText, "open_text", 0, kRoomSlotOpenGroup, true, T::kText},
    {kRoomSlotOpenCaption, "open_caption", 0, kRoomSlot, true, T::kText},
    {kRoomSlotNameText, "name_text", 0, kRoomSlot, true, T::kText},
    {kRoomSlotNameFrame, "name_frame", 0, kRoomSlot, true, T::kClip},
    {kRoomSlotClosedMarker, "closed_marker", 0, kRoomSlot, true, T::kClip},
    {kRoomSlotPendingGroup, "pending_group", 0, kRoomSlot, true, T::kClip},
    {kRoomSlotPendingName, "pending_name", 0, kRoomSlotPendingGroup, true, T::kText},
    {kRoomSlotPendingState, "pending_state", 0, kRoomSlotPendingGroup, true, T::kText},
    {kRoomSlotPendingExtra, "pending_extra", 0, kRoomSlotPendingGroup, true, T::kText},
    {kRoomSlotStatusText, "status_text", 0, kRoomSlot, true, T::kText},
    {kRoomSlotActionButton, "action_btn", 0, kRoomSlot, true, T::kButton,
     {room_view::kActionOpenLabel, room_view::kActionClosedLabel, room_view::kActionOpeningLabel,
      room_view::kActionClosingLabel}},
    {kRoomSlotCharacterPlace, "character_place", 0, kRoomSlot, true, T::kPlace},
    {kRoomSlotCharacterSample, "sample", 0, kRoomSlotCharacterPlace, true, T::kClip},
    {kRoomSlotItemPlaceA, "item_place_a", 0, kRoomSlot, true, T::kPlace},
    {kRoomSlotItemPlaceB, "item_place_b", 0, kRoomSlot, true, T::kPlace},
    {kRoomSlotSidePlaceA, "side_place_a", 0, kRoomSlot, true, T::kPlace},
    {kRoomSlotSidePlaceB, "side_place_b", 0, kRoomSlot, true, T::kPlace},
    {kRoomSlotMoveTarget, "move_target", 0, kRoomSlot, true, T::kClip},
    {kRoomSlotMoveText, "move_text", 0, kRoomSlotMoveTarget, true, T::kText},
    {kRoomSlotTouchGuard, "touch_guard", 0, kRoomSlot, true, T::kClip},
    {kRoomSlotDesignA, "design_a", 0, kRoomSlot, true, T::kClip},
    {kRoomSlotDesignB, "design_b", 0, kRoomSlot, true, T::kClip},
    {kRoomSlotDesignC, "design_c", 0, kRoomSlot, true, T::kClip},
    {kRoomSlotDesignD, "design_d", 0, kRoomSlot, true, T::kClip},
};

// Four rows share the name toggle, so that name alone does not identify a part; the holder's role
// does, kRoomPopupToggleA for the first and kRoomPopupToggleD for the last. The rows with -1 lie
// beside content, not in it. The labels busy, plain, marked and marked_alt are written out here
// and have no constant in room_popup, so code that uses them must spell them the same way.
constexpr ScreenChildName kRoomPopupChildren[] = {
    {kRoomPopupContent, "content", 0, -1, true, T::kPlace},
    {kRoomPopupClose, "close_btn", 0, -1, true, T::kButton},
    {kRoomPopupTitle, "title", 0, -1, true, T::kText},
    {kRoomPopupHint, "hint_btn", 0, -1, false, T::kButton},
    {kRoomPopupEmptyArea, "empty_area", 0, -1, true, T::kClip},
    {kRoomPopupEmptyText, "empty_text", 0, -1, true, T::kText},
    {kRoomPopupSideA, "side_a", 0, -1, true, T::kClip},
    {kRoomPopupSideB, "side_b", 0, -1, true, T::kClip},
    {kRoomPopupOptions, "options_btn", 0, kRoomPopupContent, true, T::kButton, {room_popup::kOptionsLabel, "busy"}},
    {kRoomPopupCreate, "create_btn", 0, kRoomPopupContent, true, T::kButton},
    {kRoomPopupJoin, "join_btn", 0, kRoomPopupContent, true, T::kButton},
    {kRoomPopupMessage, "message_btn", 0, kRoomPopupContent, true, T::kButton},
    {kRoomPopupToggleA, "toggle_a", 0, kRoomPopupContent, true, T::kClip},
    {kRoomPopupToggleAInner, "toggle", 0, kRoomPopupToggleA, true, T::kClip, {"plain", "marked", "marked_alt"}},
    {kRoomPopupToggleB, "toggle_b", 0, kRoomPopupContent, true, T::kClip},
    {kRoomPopupToggleBInner, "toggle", 0, kRoomPopupToggleB, true, T::kClip, {"plain", "marked", "marked_alt"}},
    {kRoomPopupToggleC, "toggle_c", 0, kRoomPopupContent, true, T::kClip},
    {kRoomPopupToggleCInner, "toggle", 0, kRoomPopupToggleC, true, T::kClip, {"plain", "marked", "marked_alt"}},
    {kRoomPopupToggleD, "toggle_d", 0, kRoomPopupContent, true, T::kClip},
    {kRoomPopupToggleDInner, "toggle", 0, kRoomPopupToggleD, true, T::kClip, {"plain", "marked", "marked_alt"}},
    {kRoomPopupCaptionA, "caption_a", 0, kRoomPopupContent, true, T::kText},
    {kRoomPopupCaptionB, "caption_b", 0, kRoomPopupContent, true, T::kText},
    {kRoomPopupCaptionC, "caption_c", 0, kRoomPopupContent, true, T::kText},
    {kRoomPopupCaptionD, "caption_d", 0, kRoomPopupContent, true, T::kText},
    {kRoomPopupCodeClip, "code_clip", 0, kRoomPopupContent, true, T::kClip,
     {room_popup::kSingleLabel, room_popup::kSharedLabel}},
    {kRoomPopupCodeFrame, "code_frame", 0, kRoomPopupCodeClip, true, T::kClip},
    {kRoomPopupCodeText, "code_text", 0, kRoomPopupCodeClip, true, T::kText},
    {kRoomPopupList, "player_list", 0, kRoomPopupContent, true, T::kPlace},
};

} // namespace

const ScreenLayoutNames& roomPopupNames() {
    // A local static is built at the first call and only once, even when threads race to it. It
    // therefore does not depend on the order in which source files initialise their globals. The
    // table has static storage, so pointers to its rows and names hold until the program ends.
    static const ScreenLayoutNames names{"room_popup", room_popup::kClipFile, room_popup::kExport, nullptr,
                                         kRoomPopupChildren};
    return names;
}

// Takes a RoomPopupRole as a plain int, so the compiler does not catch a role of the other enum.
// Both enums count from 0: kRoomPopupClose is 1 and so is kRoomTitleB, and the wrong lookup would
// ask for title_b where close_btn was meant.
const char* roomPopupName(int role) { return roomPopupNames().nameOf(role); }

const ScreenLayoutNames& roomViewNames() {
    // Built on first use like the popup's names, but from the room view's own clip file, export
    // and table; the two objects share nothing.
    static const ScreenLayoutNames names{"room_view", room_view::kClipFile, room_view::kExport, nullptr, kRoomChildren};
    return names;
}

// For RoomViewRole values only. A role under kRoomSlot gives a name to look up inside one numbered
// slot clip, since every slot has a child of that name.
const char* roomName(int role) { return roomViewNames().nameOf(role); }

} // namespace ql
