#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"

// Callables screens hand to their buttons and to the home's event lists, with the small answers they
// give: closing a popup and telling the application the connection went away, refreshing a popup and the
// home screen under it, the home's answers to the shell's events and to a resume, and the analytics
// events of a name entry's choice and of a followed link. Main thread only.

namespace ql {

class ClientEvent;
class DisplayObject;
class FlyingItem;
class GameData;
class HomeLogic;
class HomeMode;
class Panel;
class TextField;

// The client event sender of the analytics callables (the default: ClientEvent::send).
using ScreenEventSender = std::function<bool(std::unique_ptr<ClientEvent>&)>;

// The alert closeAndReport asks for: "No connection" (kind 2), shown as index 1.
inline constexpr int kClosedReportAlertKind = 2;
inline constexpr int kClosedReportAlertIndex = 1;
// Closes the popup, then asks the application for that alert. True when the alert is up now (false:
// parked until the current alert goes).
bool closeAndReport(Panel& popup);

// Refreshes the popup, then, while a home mode runs, its home screen (reason 1, no object).
void refreshTopAndHome(Panel& popup, HomeMode* home);

// The home's forwarders: two values to the application's alert request, and a kind with a display object
// to the popup manager's flying items (amount 0 between them: the item shows the kind without a count).
// Each does nothing (false / null) once the home it was made for has gone.
struct HomeServiceCallables {
    std::function<bool(int32_t kind, int32_t index)> alert;
    std::function<FlyingItem*(int32_t kind, DisplayObject* source)> flyingItem;
};
HomeServiceCallables makeHomeServiceCallables(const HomeMode& home);

// The shell events the home answers beyond its refresh notices: 12 asks for the offers' notice alone, 87
// opens the list popup of type 5 unless bit 5 or 4 of the configuration value 28 is set.
inline constexpr int kShellEventOffers = 12;
inline constexpr int kShellEventList = 87;
inline constexpr int kShellListType = 5;
inline constexpr int kShellListBlockBitA = 5;
inline constexpr int kShellListBlockBitB = 4;
// The owner's state: set while the list popup it opened waits for the offers' notice.
struct HomeShellEventState {
    bool listOpened = false;
};
// The home's refresh notices to its screens (the progress record): that something changed, that the
// cached resource count may have changed, that the offers were replaced; then, when the owner's list
// popup was opened, the offer state notice (and the flag cleared). Event 12 then runs the offer state
// notice and stops; event 87 opens the list popup (see above) and sets the flag. True when a list
// popup was opened.
bool onHomeShellEvent(HomeMode& home, HomeShellEventState& owner, int event);
// Back from a pause: the first two of those notices.
void resumeAndRefresh(HomeMode& home);

// The name entry's choice event: the hint field shows the choice's text, the event goes out, the
// pending choice flag is cleared and the submit state refreshed.
inline constexpr char kChoiceEventName[] = "entry_choice";
inline constexpr char kChoiceTextFirst[] = "TID_ENTRY_CHOICE_FIRST";
inline constexpr char kChoiceTextSecond[] = "TID_ENTRY_CHOICE_SECOND";
inline constexpr char kChoiceTextOther[] = "TID_ENTRY_CHOICE_OTHER";
// The event: "screen" "name_entry", "source" "choice" and the int "type". True when it went out.
bool reportChoiceEvent(int32_t type, TextField* hint, bool& choicePending, const std::function<void()>& refreshSubmit,
                       const ScreenEventSender& send = ScreenEventSender());

// The int cell the link event reports: the row's "Order" column (0 without a row or the column).
inline constexpr char kLinkValueColumn[] = "Order";
int32_t readRowColumn(const GameData* row);
// The followed link's event: "screen" "row_link", "source" "button", the int "value" of readRowColumn and
// the string "detail". True when it went out.
inline constexpr char kLinkEventName[] = "link_detail";
bool sendLinkEvent(const GameData* row, const String& detail, const ScreenEventSender& send = ScreenEventSender());

// The object screens read the player model through: the running home mode's logic (its context, player
// state and progress record), or null while no home mode runs.
const HomeLogic* getModelAccessor();

} // namespace ql
