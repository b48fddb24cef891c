#pragma once

#include <cstdint>

#include "core/LongId.h"
#include "core/String.h"

// What a game link asks the game's screens to do: executeDeepLink compares the link's payload, by prefix,
// with the actions below in their fixed order, and the first that matches sets its part of the one
// pending link action of the process. The screens read and clear what they show; a new link overwrites
// the values it sets and leaves the others. While a battle is running (the blocking state), only the
// exempt forms are taken; any other link is answered with a floating text. Main thread only.
//
// The actions (payload prefixes) and what they set, with their parameter names:
//   home                       kind 1
//   profile?id=                kind 8, target 1
//   battle?id=&mode=           kind 12, targets 1 and 2
//   clan?id=                   kind 9, target 1
//   code?id=                   text A
//   shop[/gems|/gold|/offers]?name=&text=   variant 0..3, texts B and C
//   web?url=&type=             web kind 0, web target, web mode (1 "external", 2 "popup", else 0)
//   news?url=, notice?url=     web kind 1, web target
//   help?page=                 web kind 1, web target (the page)
//   forum?url=[&from=]         web kind 2, text D = from (cut off before the target is read)
//   survey?url=                web kind 3
//   player?tag=&message=       id 1 from "#" + tag; when valid kind 7, text E
//   team?tag=&message=         id 2 the same; when valid kind 5, text F
//   tag?tag=                   text G
//   feature                    flag A
//   invite (or a first query value "invite")   flag B, text H = all after the first '?' or '&'
//   event?value=               text I (cleared first)
//   offer?event=&flag=&count=&label=          text J, flag D (flag = 1), number N, text K
//   watch?type=                kind 7 for type "live", else kind 5
//   search?value=              text L (trimmed)
//   find?query=                kind 10, text M (trimmed)
//   replay                     kind 11
//   settings                   flag C
//   gift?value=&confirm=yes    text O, only when confirmed
// Web targets pass through normalizeDeepLink.

namespace ql {

struct PendingLinkAction {
    int32_t pendingLinkKind = 0; // 1, 5, 7, 8, 9, 10, 11 or 12; 0: none
    String pendingLinkText;      // the whole last payload (every call)
    bool pendingLinkFromGame = false;
    int32_t pendingWebKind = -1; // 0 to 3; -1: none
    String webTarget;
    int32_t webMode = 0;            // 0 to 2
    int32_t pendingLinkVariant = 0; // 0 to 3
    LongId id1, id2;
    String target1, target2;
    String textA, textB, textC, textD, textE, textF, textG, textH, textI, textJ, textK, textL, textM, textO;
    int32_t number = 0;
    bool flagA = false, flagB = false, flagC = false, flagD = false;
    // Links refused in the blocking state.
    int32_t refused = 0;

    void clear() { *this = PendingLinkAction{}; }
};

PendingLinkAction& pendingLinkAction();

// Whether links wait: a battle is being played (the current mode is a running battle).
bool deepLinksBlocked();
// The payload of a game link (deepLinkPayload) carried out as above; false when it was refused in the
// blocking state.
bool executeDeepLink(const String& payload, bool fromGame);

} // namespace ql
