#pragma once

#include <cstdint>
#include <functional>

#include "core/String.h"

// System alerts: errors and decisions that concern the whole game (no server, connection lost, server
// maintenance, an update is required, the account is used elsewhere, ...) shown by the platform as a
// native alert with a title, a message and one or two buttons. The game instance keeps one current alert
// (GameInstance::showSystemAlert), defers it while the game cannot show it and reacts to the pressed
// button, mostly by restarting the game. Requests that meet an alert already up are parked in one slot
// (requestSystemAlert) and retried each frame. Main thread only.

namespace ql {

class TextField;

// What the platform shows: the texts are final (localized) texts; an empty second button is not shown.
struct AlertTexts {
    int kind = 0;
    int index = 0;
    String title;
    String message;
    String button0;
    String button1;
};

// The platform's alert presenter; the pressed button comes back through GameInstance::onAlertButton.
using AlertPresenter = std::function<void(const AlertTexts&)>;

// The game instance's alert state.
struct SystemAlertState {
    int kind = 0; // 0 = none
    int index = 0;
    bool deferred = false;
    bool restarts = false;
    String message;      // kept while deferred
    String savedMessage; // of a kind-16 alert
    String text2;
    String updateUrl;    // opened by the buttons of kinds 5 and 41

    void clearCurrent() {
        kind = 0;
        index = 0;
        deferred = false;
        restarts = false;
    }
};

// The texts of an alert kind (the kind table), before a message argument replaces the message.
AlertTexts buildAlertTexts(int kind, int index, const String& text2);

// The row of table 9 (BoolValue) that lets the loading screen show a maintenance refusal met there itself
// (GameInstance::showMaintenanceNotice; while the download manager exists). Off without the row or table.
inline constexpr const char kMaintenanceInLoadingSetting[] = "MaintenanceInLoading";
bool isMaintenanceInLoadingOn();

// The keychain item written when the link prompt (alert 10) is answered, by either button: while it
// exists the home does not ask again.
inline constexpr const char kLinkPromptEntryName[] = "link_prompt_answered";

// The maintenance message of kind 6 for the remaining seconds (bracketed).
String maintenanceMessage(int seconds);

// The text of a time span of s seconds in days, hours, minutes and seconds ("1 d 2 h", "3 min 20 s"), each
// unit a localized text. Compact: a span of a day or more shows days and hours only; under a day the
// seconds show only when there are no hours. Clock (under a day): minutes and seconds as two-digit numbers
// ("62:05"; the minutes may pass 59). alwaysSeconds adds the seconds whatever the form. The units are
// counted with truncating division, so a negative span has negative units.
String timeSpanText(int s, bool compact, bool alwaysSeconds, bool clock);
// timeSpanText without and with alwaysSeconds.
String formatTimeSpan(int seconds, int compact, int clock);
String formatTimeSpanWithSeconds(int seconds, int compact, int clock);
// The countdown form: formatTimeSpan(seconds, 1, 0).
String formatTimeSpan(int seconds);
// A duration in days and hours (or, under a day, hours, minutes and seconds): the countdown form; what a
// counting text in its duration mode shows.
String formatDaysOrHours(int seconds);
// A clock's number: its own text for 0, two digits (zero-padded) from 1 to 9 and for negative numbers.
String twoDigitText(int n);

// A remaining-time label: when `shown`, the field takes markup and shows `text` with `token` replaced by
// the span of `seconds`; false (the field untouched) when not shown or without a field.
bool remainingTimeLabel(TextField* field, bool shown, const String& text, const char* token, int seconds);

// Shows at once when no alert is current or deferred; otherwise parks the request (a priority request is
// not replaced by a later ordinary one). True when shown now.
bool requestSystemAlert(int kind, int index, bool priority);
// Shows the parked request when nothing is up; called each frame.
void retryPendingSystemAlert();
// The parked request's kind, 0 for none.
int pendingSystemAlertKind();
// Alerts for server result codes (1-3, 101-103, and 20 / 120 once per run).
bool requestSystemAlertForCode(int code, int value);
// Notices for the loading screen (only while the loading mode is current; otherwise reported):
// a message popup with the text; the loading screen's status line. showNotice: a floating text of the
// popup manager when there is one, else the loading screen's notice text while it is current (else only
// logged).
void showLoadingNotice(const String& text);
void showLoadingStatus(const String& text, int value, const String& text2);
void showNotice(const String& text);

// Clears the parked request and the once-per-run flag (a new game).
void resetSystemAlertRequests();

} // namespace ql
