#pragma once

#include <cstdint>

#include "core/String.h"

// The commands the download manager's pages send the game: a page navigates to kCommandPrefix + command
// [? parameters]; the web view's owner cancels the navigation and hands the command text to
// handleWebCommand. Commands are outside input: the text is capped (kMaxCommandBytes), parameters are
// read by name and percent-decoded, a text command is capped at kMaxTextBytes, and an unknown command is
// only ever routed as a game link (never opened as an outside address). Main thread only.

namespace ql {

class WebView;

namespace web_command {
inline constexpr const char kCommandPrefix[] = "qlweb://";
inline constexpr size_t kMaxCommandBytes = 2048;
// The command names, compared with the whole command (parameters included for those without any).
inline constexpr const char kRequest[] = "request";   // a request to the game server (kRequestType)
inline constexpr const char kResume[] = "resume";     // the owner stops waiting
inline constexpr const char kItems[] = "items";       // the game's current items back to the page
inline constexpr const char kShare[] = "share?";      // shares kTextParameter (and reports it)
inline constexpr const char kText[] = "text?";        // hands kTextParameter to the game
inline constexpr const char kMusicOff[] = "music/off"; // the page plays media: the music ducks
inline constexpr const char kMusicOn[] = "music/on";
inline constexpr const char kNothing[] = "noop";
inline constexpr const char kMode[] = "mode?";        // kModeParameter: kFullMode 1, kCompactMode 2, else 0
inline constexpr const char kTextParameter[] = "text";
inline constexpr const char kModeParameter[] = "mode";
inline constexpr const char kAssignment[] = "=";
inline constexpr char kDelimiter = '&';
inline constexpr const char kFullMode[] = "full";
inline constexpr const char kCompactMode[] = "compact";
inline constexpr size_t kMaxTextBytes = 1023;
inline constexpr int32_t kRequestType = 10055;
inline constexpr const char kItemsPrefix[] = "window.qlItems([";
inline constexpr const char kItemsSeparator[] = ",";
inline constexpr const char kItemsSuffix[] = "]);";
// The shared text is reported as a client event: kShareEvent, kShareCategory, kShareDetail, the text.
inline constexpr const char kShareEvent[] = "web_share";
inline constexpr const char kShareCategory[] = "web_page";
inline constexpr const char kShareDetail[] = "share";
// The share's title: the localized text of kShareTitleKey, kShareTitle where the text table has none.
inline constexpr const char kShareTitleKey[] = "TID_WEB_SHARE_TITLE";
inline constexpr const char kShareTitle[] = "Share";
// Any other command becomes a game link: kLinkBase + kLinkSeparator + command.
inline constexpr const char kLinkBase[] = "qlgame://web";
inline constexpr const char kLinkSeparator[] = "/";
} // namespace web_command

// The page's owner: its view (scripts go there; null: only counted), a wait the page can end, the page
// mode and the music ducks of the page's media.
struct WebPageOwner {
    WebView* view = nullptr;
    bool waiting = false;
    int waitValue = 0;
    int pageMode = 0;
    int musicDucks = 0;
    // What the commands did, for the owner's report.
    int requestsSent = 0;
    int linksRouted = 0;
    int sharedTexts = 0;
};

// The command text of a command address (the prefix and the leading markers the link router drops
// removed); empty when the address is no command or is over kMaxCommandBytes.
String webCommandFromAddress(const String& url);
// The value of name + kAssignment in the command, up to kDelimiter or the end, percent-decoded; empty
// when absent.
String webCommandParameter(const String& command, const char* name);
// Carries the command out (see web_command).
void handleWebCommand(WebPageOwner& owner, const String& command);

} // namespace ql
