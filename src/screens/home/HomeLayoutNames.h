#pragma once

#include "screens/ScreenNames.h"

// The home screen's children by role: the names the screen finds in its layout parts (anchor kinds 0 to
// 9) and the buttons its dispatch tells apart.

namespace ql {

enum HomeRole : int {
    // Buttons (their names carry the button marker).
    kHomePlayButton,
    kHomeAltPlayButton,
    kHomeGroupModeRoomButton,
    kHomeRoomButton,
    kHomeRoomButton2,
    kHomeRoomButton3,
    kHomeRoomButton4,
    kHomeLevelButton,
    kHomeEntryButton,
    kHomeSideMenuButton,
    kHomeSocialTeamButton,
    kHomeSocialGroupButton,
    kHomeTimedRewardButton,
    kHomeTrackButton,
    kHomeCounterButton1,
    kHomeCounterButton2,
    kHomeCounterButton3,
    kHomeButton5,
    kHomeButton38,
    kHomeButton47,
    kHomeButton95,
    kHomeCharactersButton,
    kHomeEntryInfoButton,
    kHomeConnectionButton,
    kHomePlayerListButton,
    kHomeMessageButton,
    kHomeRoomActionButton,
    kHomeEntryIndexButton,
    kHomeMapButton,
    kHomeProfileButton,
    kHomePulsingButton,
    kHomeRankingButton,
    kHomeSeasonRankingButton,
    kHomeEntrySelectorButton,
    kHomeWebPageButton,
    kHomeGroupActionButton,
    kHomeAccountButton,
    kHomeAccountSwitchButton,
    kHomeEntryListButton,
    kHomeDeveloperButton,
    kHomeConnectionQualityButton,
    kHomeInfoTextButton,
    kHomeEntrySwitchButton,
    kHomeCharacterChoiceButton,
    kHomeGroupStartButton,
    kHomeSlotButton,
    // Clips and places.
    kHomeBar,
    kHomeTopDecoration,
    kHomeCornerClip,
    kHomeSideBar,
    kHomeSidePlace0,
    kHomeSidePlace1,
    kHomeSidePlace2,
    kHomeSidePlace3,
    kHomeSidePlace4,
    kHomeSidePlace5,
    kHomeSidePlace6,
    kHomeSideMenu,
    kHomeCentrePlace,
    kHomeLeftPlace,
    kHomeRightPlace,
    kHomeCentreMember,
    kHomeCentreMemberInfo,
    kHomeLeftMember,
    kHomeLeftMemberInfo,
    kHomeRightMember,
    kHomeRightMemberInfo,
    kHomeSlot1,
    kHomeSlot2,
    kHomeSlot3,
    kHomeGroupBanner,
    kHomeBannerAnchorA,
    kHomeBannerAnchorB,
    kHomeNoticeArea,
    kHomeToggleArea,
    kHomeRoomCodeLabel,
    kHomeRoomCodeText,
    kHomeConnectionQualityClip,
    // The selected entry's panel (bottom centre).
    kHomeEntryPanel,
    kHomeEntryPanelTitle,
    kHomeEntryKindRow,
    kHomeEntryKindText,
    kHomeEntryNameText,
    kHomeEntryBadge,
    kHomeEntryBadgeText,
    kHomeEntryKindIcon,
    kHomeEntryCountText,
    kHomeProfileName,
    kHomeProfileBadge,
    kHomeProfileBadgeIcon,
    kHomeToggle,
    // The character area: in each place the host of its character view, the header label and speech
    // bubble above it and its info panel; the four invite slots below the places.
    kHomeCharacterHost,
    kHomeCharacterHeader,
    kHomeCharacterHeaderText,
    kHomeCharacterBubble,
    kHomeBubbleText,
    kHomeBubbleText2,
    kHomeBubbleAnswerA,
    kHomeBubbleAnswerB,
    kHomeCharacterInfo,
    kHomeCharacterName,
    kHomeCharacterStanding,
    kHomeCharacterLeaderMark,
    kHomeCharacterFrame,
    kHomeCharacterBadge,
    kHomeCharacterBadgeIcon,
    kHomeSideCard1,
    kHomeSideCard2,
    kHomeSideCardEffect,
    // The places of a character frame's item cards (parameters 4 and 5).
    kHomeItemCard4,
    kHomeItemCard5,
    kHomeInviteSlot0,
    kHomeInviteSlot1,
    kHomeInviteSlot2,
    kHomeInviteSlot3,
    kHomeInviteAction,
    kHomeInviteName,
    kHomeInviteState,
    // The group banner's content (under the banner clip).
    kHomeBannerContent,
    kHomeBannerVisible,
    kHomeBannerTitle,
    kHomeBannerTitleText,
    kHomeBannerMemberLine,
    kHomeBannerName,
    kHomeBannerValue,
    kHomeBannerIcon,
    kHomeBannerMarker,
    kHomeBannerEntryClip,
    // Where flying items land: the currency button and panel, the reward target, the level bar's end and
    // the track button's spot.
    kHomeCurrencyButton,
    kHomeCurrencyPanel,
    kHomeCurrencyTarget,
    kHomeRewardTarget,
    kHomeLevelBar,
    kHomeLevelBarEnd,
    kHomeTrackTarget,
    // The status widgets: the timed reward button's texts and the entry timer.
    kHomeTimedStepText,
    kHomeTimedLabelText,
    kHomeTimedCountdownText,
    kHomeTimedWaitText,
    kHomeTimedRewardPlace, // the reward clip's place (the reward clip takes it over)
    kHomeEntryTimerText,
    // The top right row that makes room for the developer button while it shows.
    kHomeDeveloperRow,
    // The counter badges of the first and second counters and the side menu button (each a badge clip
    // with its number), and the level clip's event timer with its text.
    kHomeCounter1Badge,
    kHomeCounter1BadgeNumber,
    kHomeCounter2Badge,
    kHomeCounter2BadgeNumber,
    kHomeSideMenuBadge,
    kHomeSideMenuBadgeNumber,
    // The badges of counter button 3 (a new badge with its two words), the web page button, button 5,
    // the social group and team buttons and the characters button (each with its number).
    kHomeCounter3Badge,
    kHomeCounter3BadgeTextA,
    kHomeCounter3BadgeTextB,
    kHomeWebPageBadge,
    kHomeWebPageBadgeNumber,
    kHomeButton5Badge,
    kHomeButton5BadgeNumber,
    kHomeSocialGroupBadge,
    kHomeSocialGroupBadgeNumber,
    kHomeSocialTeamBadge,
    kHomeSocialTeamBadgeNumber,
    kHomeCharactersBadge,
    kHomeCharactersBadgeNumber,
    kHomeEventTimer,
    kHomeEventTimerText,
    // The season ranking button's title and count texts.
    kHomeRankingTitleText,
    kHomeRankingCountText,
    // The character card button: the row card of the first selected character's track level (with its
    // name) and the badge of its remaining count.
    kHomeCharacterCardButton,
    kHomeCharacterCard,
    kHomeCharacterCardName,
    kHomeCharacterCardBadge,
    kHomeCharacterCardBadgeNumber,
    // The map button's badge of a map not yet seen.
    kHomeMapBadge,
    kHomeRoleCount
};

// The layout parts the screen addresses by index.
inline constexpr int kHomeCentrePart = 1;
inline constexpr int kHomeRoomPart = 2;
inline constexpr int kHomeSideMenuPart = 6;
inline constexpr int kHomeRoomCodePart = 8;
inline constexpr int kHomeCornerPart = 9;

// The side bar's places in order index 0 to 6.
inline constexpr HomeRole kHomeSidePlaces[7] = {kHomeSidePlace0, kHomeSidePlace1, kHomeSidePlace2, kHomeSidePlace3,
                                               kHomeSidePlace4, kHomeSidePlace5, kHomeSidePlace6};
// The side menu's labels: shut and open.
inline constexpr const char kHomeSideMenuClosed[] = "closed";
inline constexpr const char kHomeSideMenuOpen[] = "open";

// The character places by index (0 centre, 1 left, 2 right) and the invite slots in slot order.
inline constexpr HomeRole kHomeCharacterPlaces[3] = {kHomeCentrePlace, kHomeLeftPlace, kHomeRightPlace};
inline constexpr HomeRole kHomeInviteSlots[4] = {kHomeInviteSlot0, kHomeInviteSlot1, kHomeInviteSlot2, kHomeInviteSlot3};
// The speech bubble's label (it plays from frame 0 up to it) and the frame clip's labels by the item cards
// the character shows.
inline constexpr const char kHomeBubbleShownLabel[] = "shown";
inline constexpr const char kHomeFrameLabels[4][12] = {"plain", "one_item", "two_items", "side"};
// The group badge of a character: a member of the player's group, a friend (friend status 4), anyone else.
inline constexpr const char kHomeBadgeGroupLabel[] = "group";
inline constexpr const char kHomeBadgeFriendLabel[] = "friend";
inline constexpr const char kHomeBadgeOtherLabel[] = "other";

const ScreenLayoutNames& homeLayoutNames();
// The instance name of a home role ("" for none).
const char* homeName(int role);

// The group banner's labels: at rest, playing in, shown, pulsing, pulsed, playing out.
inline constexpr const char kBannerIdle[] = "idle";
inline constexpr const char kBannerShowStart[] = "show";
inline constexpr const char kBannerShown[] = "shown";
inline constexpr const char kBannerPulseStart[] = "pulse";
inline constexpr const char kBannerPulsed[] = "pulsed";
inline constexpr const char kBannerHideStart[] = "hide";
// The banner content's labels (a group event of an open group entry, any other event, a member looking for
// players, any other member) and its title's (by the event's team size n and second value c).
inline constexpr const char kBannerEventEntry[] = "event_entry";
inline constexpr const char kBannerEventOther[] = "event_other";
inline constexpr const char kBannerMemberLooking[] = "looking";
inline constexpr const char kBannerMemberPlain[] = "plain";
inline constexpr const char kBannerTitleTeam[] = "team";
inline constexpr const char kBannerTitlePairFull[] = "pair_full";
inline constexpr const char kBannerTitlePair[] = "pair";
inline constexpr const char kBannerTitleOneFull[] = "one_full";
inline constexpr const char kBannerTitleOne[] = "one";
inline constexpr const char kBannerTitleThree[] = "three";
// The banner marker's labels: the shared one of entries 14 and 15, those of 17 and 18, and none. The
// export an entry without a clip of its own shows.
inline constexpr const char kBannerMarkerShared[] = "marker_shared";
inline constexpr const char kBannerMarker17[] = "marker_17";
inline constexpr const char kBannerMarker18[] = "marker_18";
inline constexpr const char kBannerMarkerNone[] = "marker_none";
inline constexpr const char kBannerDefaultEntryExport[] = "banner_entry_default";

// The timed reward button's labels: its current step ready to claim, waiting for the next step.
// The labels of a button that can call for attention (counter button 3, the characters button).
inline constexpr const char kHomeButtonNormalLabel[] = "normal";
inline constexpr const char kHomeButtonAlertLabel[] = "alert";
// The timed reward's clip: the reward row's name chooses what its two instances (kTimedRewardItems) hold:
// the clips of the first two rewards' linked table-52 rows, the first reward's table-52 row (one), the
// table-52 rows the first reward's table-53 row lists (two), or item cards of the first two rewards' items
// (kind 11); the plain layout holds nothing (nor does a row of any other name).
namespace timed_reward {
inline constexpr const char kLinkedRowsLayout[] = "timed_reward_linked";
inline constexpr const char kVariantLayout[] = "timed_reward_variant";
inline constexpr const char kGroupLayout[] = "timed_reward_group";
inline constexpr const char kCardsLayout[] = "timed_reward_cards";
inline constexpr const char kPlainLayout[] = "timed_reward_plain";
inline constexpr const char kItems[2][16] = {"reward_item_1", "reward_item_2"};
inline constexpr int kCardKind = 11;
} // namespace timed_reward
inline constexpr const char kTimedReadyLabel[] = "ready";
inline constexpr const char kTimedWaitingLabel[] = "waiting";

// The track button's labels: with a current entry ready (a step reached or a character unusable) or idle;
// without one, no step reached yet (open) or some reached.
inline constexpr const char kTrackReadyLabel[] = "ready";
inline constexpr const char kTrackIdleLabel[] = "idle";
inline constexpr const char kTrackOpenLabel[] = "open";
inline constexpr const char kTrackReachedLabel[] = "reached";
// The track button's parts a loaded layout gives it (the sample has none): the art of the queue's current
// entry, its bar, the bar of the count of row B; its badge is the badge child.
inline constexpr const char kTrackIconName[] = "track_icon";
inline constexpr const char kTrackBarName[] = "track_bar";
inline constexpr const char kTrackCountBarName[] = "track_count_bar";

// The toggle area's label while it is hidden.
inline constexpr char kToggleHiddenLabel[] = "hidden";

} // namespace ql
