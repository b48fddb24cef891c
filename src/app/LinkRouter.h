#pragma once

#include "core/String.h"

// Every address that reaches the game, from the system (a launch or an opened link) or from inside the
// game (a link of a page or a text), goes through routeUrl, which offers it to a fixed chain: the start-up
// link holder, the game's deep links (parked as pending requests for the home, PendingLinkRequests), then
// the LINE and the Kakao SDKs' own log-in return addresses. Links are outside input: they are capped at
// kMaxRoutedLength, nested links are followed at most kMaxDepth deep, and only the pending requests'
// known actions are ever parked. Main thread only.

namespace ql {

namespace deep_link {
// The forms of the game's own links: the scheme and the web form a page links to.
inline constexpr const char kOwnBase[] = "qlgame://";
inline constexpr const char kWebBase[] = "https://play.ql.invalid/link/";
// A third web form, and a fourth base only a build option (off in this build) adds; the option also makes
// the third base the one links are built on (the web form otherwise).
inline constexpr const char kThirdBase[] = "https://ql.invalid/link/";
inline constexpr const char kFourthBase[] = "qlgame-dev://";
inline constexpr bool kFourthBaseBuild = false;
inline constexpr const char* const kBases[4] = {kOwnBase, kWebBase, kThirdBase, kFourthBase};
inline constexpr int kBaseCount = kFourthBaseBuild ? 4 : 3;
// An old code link (fragment "code") is taken only from this source.
inline constexpr const char kOldCodeSourceParameter[] = "src";
inline constexpr const char kOldCodeSource[] = "mail";
// A link holding this marker carries a game link after it (a link of another site's page).
inline constexpr const char kInnerMarker[] = "/qlgame-link/";
// Leading markers a payload may carry, dropped in this order (two and five characters).
inline constexpr const char kShortMarker[] = "./";
inline constexpr const char kLongMarker[] = "open/";
// A parameter whose (percent-encoded) value is another link to resolve.
inline constexpr const char kForwardParameter[] = "forward";
// The start-up holder's action and the parameter naming it.
inline constexpr const char kActionParameter[] = "action";
inline constexpr const char kStartupAction[] = "resume";
// Links of this prefix are never reported as handled.
inline constexpr const char kUnhandledPrefix[] = "qlgame://noop";
inline constexpr int kMaxDepth = 4;
inline constexpr int kMaxRoutedLength = 2048;
} // namespace deep_link

// What a launch link asked the start-up to resume (its fragment).
struct StartupLinkHolder {
    String fragment;
    bool hasFragment = false;
};
// The holder routeUrl offers links to first (not owned; null: none).
void setStartupLinkHolder(StartupLinkHolder* holder);
// Takes a game link whose action is the start-up action: keeps its fragment.
bool startupLinkHandler(StartupLinkHolder& holder, const String& link);

// The chain; true when a handler took the link.
bool routeUrl(const String& url, const String& sourceApplication, bool fromGame);
// A link from inside the game.
bool openUrlFromGame(const String& url);
// Whether the last routed link parked a pending request.
bool lastRoutedLinkParked();

// A link's prefix, command, query and fragment, split as the account page splits its commands
// ("://", '?', '#'; a '#' before any '?' leaves the query empty).
struct LinkParts {
    String prefix, command, query, fragment;
};
LinkParts splitBridgeUrl(const String& link);

// Resolves a game link (following forward parameters and nested links) into pending requests; always 0.
int resolveDeepLink(const String& link, bool fromGame);
bool isDeepLink(const String& link);
// The part after the link's base (markers dropped), or after the inner marker; empty otherwise.
String deepLinkPayload(const String& link);
// Whether the link's payload (deepLinkPayload) starts with the prefix.
bool deepLinkPayloadStartsWith(const String& link, const String& prefix);
// The link with its known misspellings mended ("&amp;" → "&", doubled separators, a third slash).
String normalizeDeepLink(const String& link);
// The value of name= in the link's query (the name in any case; the value up to '&' or '#'); empty
// when absent.
String getUrlParameter(const String& link, const String& name);
// '%' and two hexadecimal digits become that byte; a '%' without two characters after it is dropped;
// '+' stays; a decoded zero byte ends the text.
String percentDecode(const String& text);
String addUrlParameter(const String& link, const String& name, const String& value);
// A game link in its web form for the path; and the same for a fixed path followed by a text.
String makeDeepLink(const String& path);
String makeDeepLinkWith(const String& fixedPath, const String& text);
// The current form of an older game link (the value where the action stands, the action named by the
// query "p", "c", "s", "e" or "f", or by the fragment "help", "shop" or — from a mail link — "code"); empty
// for any other link.
String rewriteOldDeepLink(const String& link);

} // namespace ql
