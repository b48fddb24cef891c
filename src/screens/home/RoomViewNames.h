#pragma once

#include "screens/ScreenNames.h"

// The room view's children by role: the view's own clip (titles, buttons, banner, modifier row, the three
// slot rows) and, under the slot role, the children every member slot finds in its numbered clip. The slot
// rows' clips are named by formatting a row's prefix with the slot number (1 first).

namespace ql {

enum RoomViewRole : int {
    kRoomTitleA,
    kRoomTitleB,
    kRoomInfoButton,
    kRoomSettingsButton,
    kRoomModifierRow,
    kRoomModifierSampleA,
    kRoomModifierSampleB,
    kRoomVariantPart,
    kRoomVariantA,
    kRoomVariantB,
    kRoomVariantC,
    kRoomBannerText,
    kRoomBannerA,
    kRoomBannerB,
    kRoomMenuAnchor,
    kRoomTeamsRow,
    kRoomDuoRow,
    // The slot clip (one entry for every numbered slot) and its children.
    kRoomSlot,
    kRoomSlotEmptyState,
    kRoomSlotOwnMarker,
    kRoomSlotLeaderMarker,
    kRoomSlotOpenGroup,
    kRoomSlotOpenText,
    kRoomSlotOpenCaption,
    kRoomSlotNameText,
    kRoomSlotNameFrame,
    kRoomSlotClosedMarker,
    kRoomSlotPendingGroup,
    kRoomSlotPendingName,
    kRoomSlotPendingState,
    kRoomSlotPendingExtra,
    kRoomSlotStatusText,
    kRoomSlotActionButton,
    kRoomSlotCharacterPlace,
    kRoomSlotCharacterSample,
    kRoomSlotItemPlaceA,
    kRoomSlotItemPlaceB,
    kRoomSlotSidePlaceA,
    kRoomSlotSidePlaceB,
    kRoomSlotMoveTarget,
    kRoomSlotMoveText,
    kRoomSlotTouchGuard,
    kRoomSlotDesignA,
    kRoomSlotDesignB,
    kRoomSlotDesignC,
    kRoomSlotDesignD,
    kRoomRoleCount
};

namespace room_view {
inline constexpr const char kClipFile[] = "builtin/room_view.qc";
inline constexpr const char kExport[] = "room_view";
// The view's own frames: an ordinary room and a room of a special type.
inline constexpr const char kPlainLabel[] = "plain";
inline constexpr const char kSpecialLabel[] = "special";
// The slot rows: free-for-all (in the clip itself), teams and duo (in their containers).
inline constexpr const char kFreeForAllPrefix[] = "ffa_slot_%d";
inline constexpr const char kTeamsPrefix[] = "team_slot_%d";
inline constexpr const char kDuoPrefix[] = "duo_slot_%d";
inline constexpr int kFreeForAllSlots = 10;
inline constexpr int kTeamsSlots = 6;
inline constexpr int kDuoSlots = 10;
// The slot's action button: open place, closed place, and the two states after a press.
inline constexpr const char kActionOpenLabel[] = "open";
inline constexpr const char kActionClosedLabel[] = "closed";
inline constexpr const char kActionOpeningLabel[] = "opening";
inline constexpr const char kActionClosingLabel[] = "closing";
// A modifier's icon: this export, formatted with its id, in the view's clip file.
inline constexpr const char kModifierExportFormat[] = "modifier_%d";
inline constexpr float kModifierStep = 78.0f;
// The item and side cards: their export, and the marker child played when one starts.
inline constexpr const char kCardExport[] = "room_card";
inline constexpr const char kCardMarker[] = "new_marker";
inline constexpr const char kCardLabel[] = "label";
// The modifier ids that the sample clip file has icons for.
inline constexpr int kSampleModifierIds[] = {1, 2, 3, 7};
} // namespace room_view

// The room popup's children.
enum RoomPopupRole : int {
    kRoomPopupContent,
    kRoomPopupClose,
    kRoomPopupTitle,
    kRoomPopupHint,
    kRoomPopupEmptyArea,
    kRoomPopupEmptyText,
    kRoomPopupSideA,
    kRoomPopupSideB,
    kRoomPopupOptions,
    kRoomPopupCreate,
    kRoomPopupJoin,
    kRoomPopupMessage,
    kRoomPopupToggleA,
    kRoomPopupToggleAInner,
    kRoomPopupToggleB,
    kRoomPopupToggleBInner,
    kRoomPopupToggleC,
    kRoomPopupToggleCInner,
    kRoomPopupToggleD,
    kRoomPopupToggleDInner,
    kRoomPopupCaptionA,
    kRoomPopupCaptionB,
    kRoomPopupCaptionC,
    kRoomPopupCaptionD,
    kRoomPopupCodeClip,
    kRoomPopupCodeFrame,
    kRoomPopupCodeText,
    kRoomPopupList,
    kRoomPopupRoleCount
};

namespace room_popup {
inline constexpr const char kClipFile[] = "builtin/room_popup.qc";
inline constexpr const char kExport[] = "room_popup";
inline constexpr const char kSingleLabel[] = "single";
inline constexpr const char kSharedLabel[] = "shared";
inline constexpr const char kOptionsLabel[] = "idle";
} // namespace room_popup

const ScreenLayoutNames& roomViewNames();
const ScreenLayoutNames& roomPopupNames();
const char* roomPopupName(int role);
const char* roomName(int role);

} // namespace ql
