#pragma once

#include <optional>
#include <string_view>

#include "core/LongId.h"
#include "core/String.h"

// Share and invitation links: the texts of the links that carry a code, a tag or an id (room, group, map),
// the URL escaping they use, the pending share of a code (share sheet or app URL), the share of the
// player's team room link and the team room invitation sent to a Kakao friend. Every share and invitation
// also reports a named analytics event. Texts that come from the server or from other players (names,
// codes, payloads) are escaped before they go into a link, so none can add parts to it. Main thread only.

namespace ql {

class KakaoBridge;

namespace share_links {
// The link bases and hosts (shareBase and firstLinkBase also count as known link bases).
inline constexpr const char kShareBase[] = "https://link.quillon.example/";
inline constexpr const char kFirstLinkBase[] = "quillon://join/";
inline constexpr const char kLinkHost[] = "https://quillon.example";
inline constexpr const char kLinkPath[] = "group";
inline constexpr const char kQueryLinkBase[] = "https://quillon.example/open?";
inline constexpr const char kThirdLinkBase[] = "https://quillon.example/";
inline constexpr const char kInviteTemplateName[] = "team_invite";
// The app URL that hands a text to the sharing app: the prefix, then the escaped text.
inline constexpr const char kAppShareFormat[] = "quillon-share://send?text=%s";
inline constexpr const char kAppSharePrefix[] = "quillon-share://send?text=";
// A byte that is not kept by urlEscape.
inline constexpr const char kEscapeFormat[] = "%%%02X";
// Events and their parameters.
inline constexpr const char kCodeShareEvent[] = "share_code";
inline constexpr const char kTeamShareEvent[] = "share_team_link";
inline constexpr const char kInviteEvent[] = "social_invite";
inline constexpr const char kLinkParam[] = "link";
inline constexpr const char kPlatformParam[] = "platform";
inline constexpr const char kPlatformValue[] = "kakao";
inline constexpr const char kKindParam[] = "kind";
inline constexpr const char kKindValue[] = "team_invite";
inline constexpr const char kFriendParam[] = "friend";
// Localized texts ({name} is the player's name).
inline constexpr const char kCodeShareText[] = "TID_SHARE_CODE_TEXT";
inline constexpr const char kCodeShareTitle[] = "TID_SHARE_CODE_TITLE";
inline constexpr const char kCodeShareLinkLabel[] = "TID_SHARE_CODE_LINK";
inline constexpr const char kCodeShareDoneTitle[] = "TID_SHARE_DONE_TITLE";
inline constexpr const char kCodeShareDoneText[] = "TID_SHARE_DONE_TEXT";
inline constexpr const char kNoTeamText[] = "TID_TEAM_SHARE_NO_ROOM";
inline constexpr const char kTeamShareText[] = "TID_TEAM_SHARE_TEXT";
inline constexpr const char kTeamShareTitle[] = "TID_TEAM_SHARE_TITLE";
inline constexpr const char kTeamShareDoneTitle[] = "TID_TEAM_SHARE_DONE_TITLE";
inline constexpr const char kTeamShareDoneText[] = "TID_TEAM_SHARE_DONE_TEXT";
inline constexpr const char kNamePlaceholder[] = "{name}";
} // namespace share_links

// ---- link texts ----
// The first link base and the tag (empty for none); wrapped, the result follows the link host.
String makeInviteLink(const std::optional<String>& tag, bool wrap);
// share base / game name (lower case) / the player's short tag / code.
String makeCodeLink(const String& code);
// share base / game name (lower case) / tag.
String makeTagLink(const String& tag);
// share base / game name (lower case) / the id's short tag / text.
String makeIdLink(const LongId* id, const String& text);
// link host / path / the id's short tag / text.
String makeHostedIdLink(const LongId* id, const String& text);
// A tag without its prefix character (empty for an id without a tag or none).
String shortTagOf(const LongId* id);
String linkHost();
String linkBase();
// Whether the text is one of the three link bases the platform's URL handling accepts.
bool isKnownLinkBase(const String& text);

// ---- escaping ----
// Keeps ASCII letters, digits, '-', '.' and '_'; every other byte becomes %XX (upper-case hex).
String urlEscape(const String& text);
String makeAppShareUrl(const String& text);
// Whether the address is an app share URL as makeAppShareUrl writes it: the prefix and nothing after it
// but the escaped text (so it carries no other command or parameter).
bool isAppShareUrl(std::string_view url);
// base, "?", "a=" first value, the fixed parts, second value, then the escaped value.
String makeQueryUrl(const String& base, const String& first, const String& escaped, const String& second);
// The query link base, a, "&b=" escaped b, "&c=" escaped c.
String makeEscapedPairUrl(const String& a, const String& b, const String& c);

// ---- shares ----
// A code the player shares: channel 0 the share sheet, 1 an app URL, 2 (or any other) nothing.
struct ShareRequest {
    bool pending = false;
    int32_t channel = 0;
    std::optional<String> code;
};
// Performs a pending request that has a code and clears its pending flag; without a home mode or a
// player state the share is skipped (the flag is cleared all the same). An app URL the game refuses to
// open leaves the request pending and answers false; true otherwise.
bool performPendingShare(ShareRequest& request);
// Shares the link of the player's team room (with a floating text instead when no room is held).
void shareTeamLink();
// Invites the Kakao friend of that game id into the player's team room (the first such friend only);
// nothing without an active Kakao bridge. True when an invitation went out.
bool sendPlatformTeamInvite(const LongId& friendGameId);
// Sends the team room invitation to the Kakao user (the bridge's nickname replaces name when it has one);
// only while the bridge is active. True when it went out.
bool sendKakaoInvite(KakaoBridge& bridge, const String& userId, const String& name, const std::optional<String>& tag);

} // namespace ql
