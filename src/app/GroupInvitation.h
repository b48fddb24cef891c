#pragma once

#include "core/LongId.h"
#include "core/String.h"

// An invitation to a group that reached the player (the inviter's id and its text): refused while the
// player cannot take part in groups yet, answered with a text when it comes from the group the player is
// in, asked about (a question whose ok joins) when the player is in another group, else answered at once
// with the join message (17190 with the inviter's id and the text) when group actions are open. Every path
// ends in a text, a question or a message. Main thread only.

namespace ql {

class GroupState;
class HomeMode;

// The texts: the player cannot take part yet (A), group actions are not open (B), the inviter's group is
// the player's own (C).
inline constexpr char kInviteStandingText[] = "TID_GROUP_INVITE_STANDING";
inline constexpr char kInviteClosedText[] = "TID_GROUP_INVITE_CLOSED";
inline constexpr char kInviteSameText[] = "TID_GROUP_INVITE_SAME";

enum class InvitationAnswer { kRefused, kSameGroup, kAsked, kSent, kClosed };

// Group actions are open: the group state holds a live group record, or the running home's player is past
// the first progress stage (false without a home).
bool isGroupActionOpen(const GroupState& group, const HomeMode* home);

InvitationAnswer handleGroupInvitation(const LongId& inviter, const String& text);

} // namespace ql
