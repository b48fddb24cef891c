#pragma once

#include <cstdint>

#include "core/String.h"

// The floating texts that the server's short result messages raise over the screen: an error code (24108)
// and a result with an amount (24177). Each text comes from the loaded language texts; a key the texts do
// not hold gives a plain English line instead of the key. Main thread only (text lookups).

namespace ql {

// The popup kinds the server's messages reach by kind; a popup open of that kind takes the message through
// Popup::takeServerMessage or refreshes (Panel::refresh).
namespace server_popups {
inline constexpr int kMatchmakingWait = 0;  // RequestPopup
inline constexpr int kAccountCode = 8;      // the tab popup: its first item shows the share code
inline constexpr int kRowResult = 42;       // told of a row the server granted (24178 result 0)
inline constexpr int kEntryProgress = 67;   // marks its first entry done on a matchmaking progress notice
inline constexpr int kEntryListUpdate = 80; // 22106
inline constexpr int kEntryListAdded = 81;  // 22101
inline constexpr int kEntryListEntry = 82;  // 22100
inline constexpr int kRoomFound = 92;       // RoomFoundPopup
inline constexpr int kEntryCollector = 103; // EntryCollectingPopup: its listeners take 22234
inline constexpr int kRandomPick = 143;     // RandomPickPopup
// Not a popup kind: the developer account answer (24220 code 4) opens the generic dialog (the system
// message panel, kind 3) of this dialog type, with the dialog's own texts; closing it runs the game's close
// action.
inline constexpr int kDeveloperAccountDialogType = 87;
} // namespace server_popups

namespace server_texts {
inline constexpr const char* kErrorKeyA = "TID_SERVER_ERROR_A";       // code 13
inline constexpr const char* kErrorKeyB = "TID_SERVER_ERROR_B";       // code 17
inline constexpr const char* kErrorKeyPattern = "TID_SERVER_ERROR_%d"; // every other code
inline constexpr const char* kResultKeyPattern = "TID_SERVER_RESULT_%d";
inline constexpr const char* kAmountKeyPattern = "TID_SERVER_AMOUNT_%d";
inline constexpr const char* kAmountPlaceholder = "<AMOUNT>"; // in a result text, replaced by the amount text
inline constexpr const char* kRowResultKeyPattern = "TID_SERVER_ROW_RESULT_%d";
inline constexpr const char* kNamePlaceholder = "<NAME>"; // in a row result text, replaced by the row's name
inline constexpr const char* kTimePlaceholder = "<TIME>"; // in a maintenance text, replaced by the time left
} // namespace server_texts

// The text of key in the player's language; english when the loaded texts lack the key.
String localizedOrEnglish(const char* key, const char* english);
// The short answers whose code (or flag) picks a floating text: 20112 (reasons 1, 2, 4, 5, 7, 8, else
// the default), 20117 (codes 1, 2, 3 and 7 alike, 6; others show nothing), 20501 (codes 1-4, else the default; shown at the home-screen anchor), 22109 and 24116
// (codes 0, 1, else the default), 24117 (success or not), 22089 (codes 3, 4, else the default) and 23302
// (codes 3, 4, 5, else the default; code 1 of both fills the social or the group state's cached text instead, app/CachedText.h). Keys are TID_SERVER_ANSWER_<type>_<case>.
bool isCodedAnswerType(int32_t type);
// The field of the answer that holds its code.
const char* codedAnswerField(int32_t type);
// Whether the answer's text is shown in the middle of the screen (20112, 20117, 22109, 24116, 24117).
bool isCodedAnswerCentred(int32_t type);
// The answer's text for the code: the key's text, else a plain line naming the type and the code; empty
// when the code shows nothing.
String codedAnswerFloatingText(int32_t type, int32_t code);

String serverErrorFloatingText(int32_t code);
// The server's message popup (28275): a titled popup (TitledPopup) whose title is the localized
// TID_SERVER_MESSAGE_TITLE and whose body is the text of kind 1, 2 or 3 (TID_SERVER_MESSAGE_DEFAULT for any
// other kind), the separator ": " and the server's text; its one button (TID_SERVER_MESSAGE_CLOSE) closes it.
inline constexpr int32_t kServerMessagePopupType = 28275;
String serverMessagePopupTitle();
String serverMessagePopupText(int32_t kind, const String& text);
// The server's value for the popup of kind 54 (28686); without that popup open, a floating text of the
// value (TID_SERVER_VALUE, its <VALUE> replaced) shows instead. A value of 0 does nothing.
inline constexpr int32_t kServerPopupValueType = 28686;
inline constexpr int kServerValuePopupKind = 54;
String serverValueFloatingText(int64_t value);
// The maintenance ahead (20118): TID_MAINTENANCE_AHEAD_4 for kind 4, else TID_MAINTENANCE_AHEAD, its
// <TIME> replaced by formatTimeSpan of the seconds.
String maintenanceAheadText(int32_t kind, int32_t seconds);
String serverResultFloatingText(int32_t result, int32_t amount);
// The result of a row the server names (24178): TID_SERVER_ROW_RESULT_<result> with the row's name in
// its <NAME>; a plain line of both without the key.
inline constexpr int32_t kServerRowResultType = 24178;
String serverRowResultFloatingText(int32_t result, const String& rowName);
// The server's word to the waiting popup of kind 1 (20205): its text for value 1, value 2 or any other
// (TID_SERVER_WAIT_1, _2, _DEFAULT), handed to the popup with the value; the event reports the value.
inline constexpr int32_t kServerWaitAnswerType = 20205;
inline constexpr int kServerWaitPopupKind = 1;
inline constexpr const char kServerWaitEventName[] = "popup_wait_answer";
String serverWaitAnswerText(int32_t value);
// The server's word on a text the player is typing (20300): it goes to the open page-stack popup (kind 16)
// whose top page takes a new text (mode 0). With its code flag set, the key of the code is shown (codes 1
// and 3 share TID_SERVER_ENTRY_TEXT_1; 2, 4 and 6 have their own; any other code shows nothing),
// otherwise the message's own text as it is.
inline constexpr int32_t kServerEntryTextType = 20300;
// The key of the code, empty for a code that shows nothing.
String serverEntryTextKey(int32_t code);

} // namespace ql
