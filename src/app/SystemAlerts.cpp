/*
 * Shows the game's blocking alerts, carries out what their buttons do, and builds the time-span
 * and maintenance texts. A request is a kind and an index: GameInstance::showSystemAlert turns
 * them into texts through buildAlertTexts and hands these to a presenter or the platform alert.
 * The press returns through onAlertButton, which empties the current alert before it restarts,
 * opens a page or opens support. One alert is current at a time, on screen or deferred, and
 * updateSystemAlerts must keep running to bring up a deferred one. requestSystemAlert parks one
 * further request, which the same update retries.
 */
#include "app/SystemAlerts.h"

#include <algorithm>
#include <string>

#include "app/DebugOptions.h"
#include "app/NativeUi.h"

#include <memory>
#include <string_view>

#include "app/AccountInfo.h"
#include "app/GameInstance.h"
#include "app/LoadingMode.h"
#include "app/ModeManager.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table01Data.h"
#include "data/rows/Table03Data.h"
#include "data/SelectedGameData.h"
#include "files/DownloadManager.h"
#include "net/ClientEvent.h"
#include "port/keychain/KeychainCache.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Hands a native alert's pressed button to the current game instance.
class SystemAlertAnswer final : public IAlertListener {
public:
    // The game instance is looked up when the button is pressed, not when the alert is shown. A
    // press that finds no instance is dropped.
    void onAlertButton(int index) override {
        if (GameInstance* game = GameInstance::current()) {
            game->onAlertButton(index);
        }
    }
};

} // namespace

namespace {

// The parked request (one slot) and the once-per-run flag of the code alerts 32 and 36.
int pendingAlertKind = 0; // 0: nothing parked
// The index goes with the kind: showSystemAlert reads it as seconds, an error number or a case
// selector, depending on the kind.
int pendingAlertIndex = 0;
// True protects the slot: a later request without priority cannot replace the parked one, while
// one with priority can.
bool pendingAlertPriority = false;

// Kind 0 alone marks the slot as empty. The other two fields are reset so that no old index or
// priority stays behind.
void clearPendingAlert() {
    pendingAlertKind = 0;
    pendingAlertIndex = 0;
    pendingAlertPriority = false;
}
// Codes 20 and 120 share this flag, so whichever comes first uses it up for both until
// resetSystemAlertRequests() clears it.
bool g_codeAlertShown = false;

// A text key with the English text used when the loaded texts lack the key (the time-span parts; the
// alerts show what the text lookup gives, see alertText).
struct Text {
    // A null key stands for "no text": textOf and alertText test it first and return an empty
    // string without a lookup.
    const char* key;
    const char* fallback;
};

constexpr const char* kLinkPromptFallbackUrl = "https://www.qlgame.com/";

// The link prompt's client event: its name, the parameter and the three values.
constexpr const char* kPromptEvent = "link_prompt";
constexpr const char* kPromptParam = "answer";

// The values sent from here are "shown" when the prompt is requested, and "accepted" or "declined"
// when its button is pressed.
void sendPromptEvent(const char* value) {
    auto event = std::make_unique<ClientEvent>(String(kPromptEvent));
    event->setParam(String("source"), String("alert"));
    event->setParam(String(kPromptParam), String(value));
    ClientEvent::send(event); // without a connection it is dropped (a debug line)
}

constexpr Text kNone{nullptr, nullptr};
// The three default texts are filled in by showSystemAlert, not by buildAlertTexts, so a caller of
// the latter can get empty strings.
constexpr Text kDefaultTitle{"TID_ALERT_DEFAULT_TITLE", "Notice"};
constexpr Text kDefaultMessage{"TID_ALERT_DEFAULT_MESSAGE", "Something went wrong. The game will restart."};
constexpr Text kDefaultButton{"TID_ALERT_DEFAULT_BUTTON", "OK"};
constexpr Text kOk{"TID_ALERT_OK", "OK"};
constexpr Text kRetry{"TID_ALERT_RETRY", "Retry"};
constexpr Text kTitle7{"TID_ALERT_ERROR_TITLE", "Error"};
constexpr Text kTitle26{"TID_ALERT_BANNED_TITLE", "Account locked"};
constexpr Text kTitle9{"TID_ALERT_ACCOUNT_TITLE", "Account"};
constexpr Text kMessage9{"TID_ALERT_ACCOUNT_MESSAGE", "There is a problem with your account."};
constexpr Text kSharedTitle{"TID_ALERT_ATTENTION_TITLE", "Attention"};

// One row of fixed texts per kind. A kNone entry comes out as an empty string: an empty message
// (kinds 22 and 23) is then filled from the message argument or the default text, while an empty
// button1 stays empty.
struct KindTexts {
    int kind;
    Text title, message, button0, button1;
};

// Kinds whose texts do not depend on the index. Kinds not listed (11, 29-40, unknown ones) show the
// message argument or the default texts.
constexpr KindTexts kKinds[] = {
    {1, {"TID_ALERT_CONNECT_TITLE", "No connection"}, {"TID_ALERT_CONNECT_MESSAGE", "The game server cannot be reached."}, kRetry, kNone},
    {19, {"TID_ALERT_CONNECT_TITLE", "No connection"}, {"TID_ALERT_CONNECT_MESSAGE", "The game server cannot be reached."}, kRetry, kNone},
    {2, {"TID_ALERT_NO_SERVER_TITLE", "No connection"}, {"TID_ALERT_NO_SERVER_MESSAGE", "The game server cannot be reached."}, kRetry, kNone},
    {3, {"TID_ALERT_LOST_TITLE", "Connection lost"}, {"TID_ALERT_LOST_MESSAGE", "The connection to the game server was lost."}, kRetry, kNone},
    {4, {"TID_ALERT_ENDED_TITLE", "Session ended"}, {"TID_ALERT_ENDED_MESSAGE", "The server ended the session."}, kOk, kNone},
    {14, {"TID_ALERT_REFUSED_TITLE", "Log-in refused"}, {"TID_ALERT_REFUSED_MESSAGE", "The server refused the log-in."}, kOk, kNone},
    {15, {"TID_ALERT_ELSEWHERE_TITLE", "Signed in elsewhere"}, {"TID_ALERT_ELSEWHERE_MESSAGE", "This account was opened on another device."}, kOk, kNone},
    {17, {"TID_ALERT_DATA_TITLE", "Data error"}, {"TID_ALERT_DATA_MESSAGE", "The game data could not be read."}, kOk, kNone},
    {28, {"TID_ALERT_ACCOUNT_ERROR_TITLE", "Account error"}, {"TID_ALERT_ACCOUNT_ERROR_MESSAGE", "The account could not be opened."}, kOk, kNone},
    {5, {"TID_ALERT_UPDATE_TITLE", "Update required"}, {"TID_ALERT_UPDATE_MESSAGE", "A new version of the game is available."}, {"TID_ALERT_UPDATE_BUTTON", "Update"}, kNone},
    {8, kTitle7, {"TID_ALERT_CLIENT_ERROR_MESSAGE", "The game ran into an error."}, {"TID_ALERT_ERROR_BUTTON", "Restart"}, kNone},
    {10, {"TID_ALERT_LINK_TITLE", "Have a look?"}, {"TID_ALERT_LINK_MESSAGE", "Open the page in your browser?"}, {"TID_ALERT_LINK_NO", "Not now"}, {"TID_ALERT_LINK_YES", "Open"}},
    {12, {"TID_ALERT_PURCHASE_TITLE", "Purchase"}, {"TID_ALERT_PURCHASE_MESSAGE", "The purchase could not be completed."}, kOk, kNone},
    {16, kTitle9, kMessage9, {"TID_ALERT_SUPPORT_BUTTON", "Contact support"}, kNone},
    {20, {"TID_ALERT_CONFIRM_TITLE", "Confirm"}, {"TID_ALERT_CONFIRM_MESSAGE", "Are you sure?"}, kOk, {"TID_ALERT_CANCEL", "Cancel"}},
    {21, kTitle7, {"TID_ALERT_VERSION_MESSAGE", "This version of the game is no longer supported."}, kOk, kNone},
    {22, {"TID_ALERT_SERVER_TITLE", "Server message"}, kNone, kOk, kNone},
    {23, {"TID_ALERT_SERVER_ERROR_TITLE", "Server error"}, kNone, kOk, kNone},
    {24, kSharedTitle, {"TID_ALERT_ACCOUNT_RESET_MESSAGE", "The account on this device was reset."}, kOk, kNone},
    {25, kSharedTitle, {"TID_ALERT_ACCOUNT_MOVED_MESSAGE", "The account was moved to another device."}, kOk, kNone},
    {41, kSharedTitle, {"TID_ALERT_STORE_MESSAGE", "Please update the game from the store."}, kOk, kNone},
    {42, {"TID_ALERT_HELP_TITLE", "Help"}, {"TID_ALERT_HELP_MESSAGE", "Talk to customer support?"}, kOk, {"TID_ALERT_CANCEL", "Cancel"}},
};

// The localized text of a key, or its fallback when the loaded texts lack it; empty for kNone.
String textOf(const Text& text) {
    if (text.key == nullptr) {
        return String();
    }
    ITextTable* table = getTextTable();
    const int language = getCurrentLanguageIndex();
    // The key is looked for in the current language before the real lookup. A negative language
    // index skips that search, and the tests on the lookup's result then decide alone.
    if (table == nullptr || table->getLoadedCount() == 0 ||
        (language >= 0 && table->find(std::string_view(text.key), language).row == nullptr)) {
        return String(text.fallback);
    }
    const String* found = getLocalizedText(text.key);
    // lastLookupFailed() has to be asked right after the lookup it reports on. A result equal to
    // the key counts as missing too, so a raw key is replaced by the English text.
    if (lastLookupFailed() || found == nullptr || found->length() == 0 || *found == String(text.key)) {
        return String(text.fallback);
    }
    return *found;
}

// An alert's text: the localized text of the key. A key the loaded texts lack shows what the text lookup
// gives for it (the key itself; empty without texts), as every other screen does; the English beside the
// key is the content's own text of it.
String alertText(const Text& text) {
    if (text.key == nullptr) {
        return String();
    }
    return *getLocalizedText(text.key);
}

// Replaces the first "<N>" placeholder of text.
String withNumber(const String& text, const String& value) {
    // A text without the placeholder comes back unchanged and the value is dropped. The 3 is the
    // length of "<N>". The inserted value is not searched again, so a "<N>" inside it would stay.
    const int at = text.indexOf("<N>");
    return at < 0 ? text : text.substring(0, at) + value + text.substring(at + 3);
}

// Kind 18's name table: entries for the indexes whose bit (index - 3) is set in the mask, each the key of
// a feature's localized name.
String kind18Name(int index) {
    // The mask and kNames must agree: a set bit needs a key at the same position, and a name under
    // a clear bit is never reached. Index 6 gives bit 3, which is set, so the events key is used;
    // index 5 gives bit 2, which is clear, so the name is empty. The last usable index is 19, for
    // bit 16.
    constexpr unsigned kMask = 0x139BB;
    const int bit = index - 3;
    // The range test must come before the shift, because shifting by a negative count is
    // undefined, and it also keeps the index inside kNames.
    if (bit < 0 || bit >= 17 || (kMask & (1u << bit)) == 0) {
        return String();
    }
    static constexpr const char* kNames[17] = {
        "TID_ALERT_FEATURE_SHOP",    "TID_ALERT_FEATURE_CLAN",    nullptr,
        "TID_ALERT_FEATURE_EVENTS",  "TID_ALERT_FEATURE_LEAGUE",  "TID_ALERT_FEATURE_MAP_EDITOR",
        nullptr,                     "TID_ALERT_FEATURE_FRIENDS", "TID_ALERT_FEATURE_LADDER",
        nullptr,                     nullptr,                     "TID_ALERT_FEATURE_MAILBOX",
        "TID_ALERT_FEATURE_OFFERS",  "TID_ALERT_FEATURE_CHAT",    nullptr,
        nullptr,                     "TID_ALERT_FEATURE_REPLAYS"};
    return alertText({kNames[bit], nullptr});
}

} // namespace

// Returns whether the field was written. When the label is not shown or there is no field, nothing
// is touched, so an earlier text stays in place. Otherwise the token in text is replaced by the
// compact span, for example 90 seconds as "1 min 30 s" with the English texts.
bool remainingTimeLabel(TextField* field, bool shown, const String& text, const char* token, int seconds) {
    if (!shown || field == nullptr) {
        return false;
    }
    field->setMarkup(true);
    field->setText(text.replace(String(token), formatTimeSpan(seconds)));
    return true;
}

namespace {

// The unit texts and the patterns of a time span. "<N>" is the number, "<UNIT>" the unit text; the clock
// joins its minutes "<M>" and seconds "<S>". The patterns are texts of the loaded tables: they are filled
// by replacing their placeholders, never handed to a formatter.
constexpr Text kDayUnit{"TID_TIME_UNIT_DAY", "d"};
constexpr Text kHourUnit{"TID_TIME_UNIT_HOUR", "h"};
constexpr Text kMinuteUnit{"TID_TIME_UNIT_MINUTE", "min"};
constexpr Text kSecondUnit{"TID_TIME_UNIT_SECOND", "s"};
// The first part has its own pattern because there is no earlier text to join. With the English
// texts, 1 day gives "1 d", and adding 2 hours through kNextPart gives "1 d 2 h".
constexpr Text kFirstPart{"TID_TIME_FIRST_PART", "<N> <UNIT>"};
constexpr Text kNextPart{"TID_TIME_NEXT_PART", "<TEXT> <N> <UNIT>"}; // <TEXT>: the parts before
constexpr Text kClockForm{"TID_TIME_CLOCK", "<M>:<S>"};
// Zero, numbers above 9 and the remaining ones each have a pattern of their own, so a translation
// can change one without the others. twoDigitText picks between them.
constexpr Text kTwoDigitZero{"TID_TIME_TWO_DIGIT_ZERO", "00"};
constexpr Text kTwoDigitWide{"TID_TIME_TWO_DIGIT_WIDE", "<N>"};
constexpr Text kTwoDigitPadded{"TID_TIME_TWO_DIGIT_PADDED", "<NN>"}; // <NN>: at least two digits

String replaced(const String& pattern, const char* placeholder, const String& value) {
    return pattern.replace(String(placeholder), value);
}

// The text so far followed by a number with its unit (the first part when the text is still empty). The
// text so far goes in last, so that nothing in it is taken for a placeholder.
String withUnitPart(const String& text, bool first, int value, const Text& unit) {
    const String part =
        replaced(replaced(textOf(first ? kFirstPart : kNextPart), "<N>", String::format("%d", value)), "<UNIT>",
                 textOf(unit));
    return first ? part : replaced(part, "<TEXT>", text);
}

} // namespace

// With the English texts 0 gives "00", 7 gives "07" and 62 gives "62". Larger numbers are not cut
// to two digits, which the clock relies on for its minutes.
String twoDigitText(int n) {
    if (n == 0) {
        return textOf(kTwoDigitZero);
    }
    if (n > 9) {
        return replaced(textOf(kTwoDigitWide), "<N>", String::format("%d", n));
    }
    return replaced(textOf(kTwoDigitPadded), "<NN>", String::format("%02d", n));
}

// Splits the seconds into units and joins the parts that are wanted. compact drops the small units
// of long spans, alwaysSeconds keeps the seconds in any case, and clock asks for the
// minutes-and-seconds form, which is used below one day. From a day on, clock has the same effect
// as alwaysSeconds.
String timeSpanText(int s, bool compact, bool alwaysSeconds, bool clock) {
    // Truncating division and remainder, as the units are counted.
    const int days = s / 86400;
    // Traced for 93784 seconds: 1 day, 26 % 24 = 2 hours, 1563 - 60 * 26 = 3 minutes and 4
    // seconds. A negative span gives parts that are negative or zero, since division and remainder
    // both round towards zero.
    const int hours = (s / 3600) % 24;
    const int minutes = s / 60 - 60 * (s / 3600);
    const int secondsPart = s % 60;
    // Exactly the range in which days is 0. It is written for both signs, so a negative span of
    // less than a day counts as short as well.
    const bool underADay = s >= -86399 && s <= 86399;
    const bool extra = alwaysSeconds || clock;

    // A compact span of a day or more ends at the hours, and whole days stand alone: 93784 gives
    // "1 d 2 h" and 86400 gives "1 d". Asking for seconds or the clock turns this shortcut off.
    if (compact && !underADay && !extra) {
        const String text = withUnitPart(String(), true, days, kDayUnit);
        return hours != 0 ? withUnitPart(text, false, hours, kHourUnit) : text;
    }
    // Below a day, a compact span with hours loses its seconds: 3725 gives "1 h 2 min". Without
    // hours they are kept, so 125 gives "2 min 5 s".
    const int secondsValue = !compact || extra || hours == 0 ? secondsPart : 0;
    // The clock has no hour field, so the hours are counted into the minutes: 3725 gives "62:05",
    // and the longest clock, for 86399 seconds, is "1439:59".
    if (underADay && clock) {
        return replaced(replaced(textOf(kClockForm), "<M>", twoDigitText(hours * 60 + minutes)), "<S>",
                        twoDigitText(secondsValue));
    }
    String text;
    bool empty = true;
    // Each part wraps the text built so far, so the calls must run from the largest unit to the
    // smallest. The flag makes the first one use the pattern without a preceding text.
    const auto append = [&](int value, const Text& unit) {
        text = withUnitPart(text, empty, value, unit);
        empty = false;
    };
    if (!underADay) {
        append(days, kDayUnit);
    }
    if (hours != 0) {
        append(hours, kHourUnit);
    }
    if (minutes != 0) {
        append(minutes, kMinuteUnit);
    }
    // A compact span below an hour shows its seconds even when they are 0, so 120 gives "2 min 0
    // s", while the long form gives "2 min". The test for empty covers a long form of 0 seconds,
    // which would otherwise have no part at all and now reads "0 s".
    const bool withSeconds = extra || (compact ? underADay && hours == 0 : secondsValue != 0);
    if (withSeconds || empty) {
        append(secondsValue, kSecondUnit);
    }
    return text;
}

// The two int parameters are flags: any value other than 0 turns them on. Seconds are shown or
// left out by the rules of timeSpanText.
String formatTimeSpan(int seconds, int compact, int clock) {
    return timeSpanText(seconds, compact != 0, false, clock != 0);
}

String formatTimeSpanWithSeconds(int seconds, int compact, int clock) {
    return timeSpanText(seconds, compact != 0, true, clock != 0);
}

// The form the alerts and labels use: compact and without the clock.
String formatTimeSpan(int seconds) {
    return formatTimeSpan(seconds, 1, 0);
}

// Gives the same text as formatTimeSpan(seconds), so a span below an hour comes out in minutes and
// seconds, not in hours.
String formatDaysOrHours(int seconds) { return formatTimeSpan(seconds); }

// Shared with the loading screen's maintenance notice, which shows it without loaded texts as well: its
// texts keep their English fallbacks.
String maintenanceMessage(int seconds) {
    // The cast sends negative values here too: -1 becomes a very large unsigned number and gets
    // the "come back later" text. The checks below therefore see 0 to 18000 only.
    if (static_cast<unsigned>(seconds) >= 18001u) {
        return textOf({"TID_MAINTENANCE_LONG", "The game is under maintenance. Please come back later."});
    }
    if (seconds <= 300) {
        return textOf({"TID_MAINTENANCE_SOON", "The game is under maintenance and will be back in a few minutes."});
    }
    static constexpr struct {
        int upTo;
        const char* span;
    } kBrackets[] = {{600, "10 minutes"}, {900, "15 minutes"}, {1200, "20 minutes"}, {1800, "30 minutes"}, {2700, "45 minutes"}};
    // The first bracket that is large enough wins, so the rows must stay in ascending order. 601
    // seconds passes the 600 row and takes the 900 one, giving "15 minutes".
    for (const auto& bracket : kBrackets) {
        if (seconds <= bracket.upTo) {
            return withNumber(textOf({"TID_MAINTENANCE_MINUTES", "The game is under maintenance for about <N>."}),
                              String(bracket.span));
        }
    }
    if (seconds <= 4200) {
        return textOf({"TID_MAINTENANCE_HOUR", "The game is under maintenance for about an hour."});
    }
    if (seconds <= 6000) {
        return textOf({"TID_MAINTENANCE_90", "The game is under maintenance for about an hour and a half."});
    }
    if (seconds <= 9000) {
        return textOf({"TID_MAINTENANCE_2H", "The game is under maintenance for about two hours."});
    }
    return textOf({"TID_MAINTENANCE_HOURS", "The game is under maintenance for a few hours."});
}

// Builds the texts in two steps: a table row for kinds with fixed texts, then the switch for kinds
// whose texts depend on index or text2. No kind is in both, so the switch never overwrites a row.
// An unknown kind leaves all four texts empty, and showSystemAlert then fills in the title, the
// message and the first button.
AlertTexts buildAlertTexts(int kind, int index, const String& text2) {
    AlertTexts out;
    out.kind = kind;
    out.index = index;
    for (const KindTexts& row : kKinds) {
        if (row.kind == kind) {
            out.title = alertText(row.title);
            out.message = alertText(row.message);
            out.button0 = alertText(row.button0);
            out.button1 = alertText(row.button1);
            break;
        }
    }
    switch (kind) {
    case 6:
        out.title = alertText({"TID_ALERT_MAINTENANCE_TITLE", "Maintenance"});
        // For this kind the index is the expected length of the maintenance in seconds.
        out.message = maintenanceMessage(index);
        out.button0 = alertText(kOk);
        break;
    case 7:
        out.title = alertText(kTitle7);
        out.message = alertText({"TID_ALERT_ERROR_MESSAGE", "The server reported an error:"}) + String::format(" %d", index);
        out.button0 = alertText({"TID_ALERT_ERROR_BUTTON", "Restart"});
        break;
    case 9:
        out.title = alertText(kTitle9);
        out.message = alertText(kMessage9);
        // The support button is offered under the same condition, a text2 that is not empty, under
        // which onAlertButton tries to open support. The two must change together.
        out.button0 = text2.length() > 0 ? alertText({"TID_ALERT_SUPPORT_BUTTON", "Contact support"}) : alertText(kOk);
        break;
    case 13:
        // Here the index picks the reason: 21 is blocked, 20 suspended, 19 the region, and any
        // other value the unsupported device.
        if (index == 21 || index == 20) {
            out.title = alertText({"TID_ALERT_BLOCKED_TITLE", "Account blocked"});
            out.message = index == 21 ? alertText({"TID_ALERT_BLOCKED_MESSAGE", "This account has been blocked."})
                                      : alertText({"TID_ALERT_SUSPENDED_MESSAGE", "This account has been suspended."});
        } else if (index == 19) {
            out.title = alertText({"TID_ALERT_REGION_TITLE", "Not available"});
            out.message = alertText({"TID_ALERT_REGION_MESSAGE", "The game is not available in your region."});
        } else {
            out.title = alertText({"TID_ALERT_DEVICE_TITLE", "Not supported"});
            out.message = alertText({"TID_ALERT_DEVICE_MESSAGE", "This device is not supported."});
        }
        out.button0 = alertText(kOk);
        break;
    case 18:
        out.title = alertText(kTitle7);
        out.message = withNumber(alertText({"TID_ALERT_FEATURE_MESSAGE", "<N> is not available right now."}), kind18Name(index));
        out.button0 = alertText(kOk);
        break;
    case 26:
    case 27:
        out.title = alertText(kTitle26);
        // The index is the length of the lock in seconds, and a value below 1 means there is no
        // span to show. With 7200, kind 26 reads "locked for 2 h" in English. Kind 27 offers
        // support only when there is a span, and onAlertButton makes the same distinction for it.
        if (index < 1) {
            out.message = alertText({"TID_ALERT_BANNED_MESSAGE", "This account has been locked."});
            out.button0 = alertText(kOk);
        } else if (kind == 26) {
            out.message = withNumber(alertText({"TID_ALERT_BANNED_FOR_MESSAGE", "This account is locked for <N>."}),
                                     formatTimeSpan(index));
            out.button0 = alertText(kOk);
        } else {
            out.message = withNumber(alertText({"TID_ALERT_BANNED_SUPPORT_MESSAGE", "This account is locked for <N>. Contact support?"}),
                                     formatTimeSpan(index));
            out.button0 = alertText({"TID_ALERT_SUPPORT_BUTTON", "Contact support"});
        }
        break;
    default:
        break;
    }
    return out;
}

// ----------------------------------------------------------------------------------------------------------
// GameInstance: the current alert.

bool GameInstance::showSystemAlert(int kind, int index, const String& message, const String& text2,
                                   const String& /*text3*/) {
    SystemAlertState& a = alerts_;
    // The message is not compared: a repeated request for the alert on screen is ignored even when
    // it brings a new text.
    if (kind == a.kind && index == a.index && !a.deferred) {
        return false; // already on screen
    }
    if (kind == 9 || kind == 16) {
        // The support alerts wait while the support conversation is on screen.
        const AccountInfo* info = AccountInfo::get();
        if (info != nullptr && info->isSupportShowing()) {
            // The whole request is kept in the slot, message and text2 included, because
            // updateSystemAlerts passes these fields back in on each attempt until the
            // conversation has closed.
            a.deferred = true;
            a.kind = kind;
            a.index = index;
            a.message = message;
            a.text2 = text2;
            return false;
        }
        a.restarts = true;
    } else if (kind != 10 && kind != 26 && kind != 40) {
        // Kinds 10, 26 and 40 leave this flag as they find it. onAlertButton acts on it for kind
        // 26 alone, so the press on that alert restarts the game just when the flag was already
        // set.
        a.restarts = true;
    }
    ModeManager* modes = getModeManager();
    const bool canShow = modes != nullptr && modes->canShowSystemAlert();
    // An occupied slot refuses the request unless its alert is deferred and an alert can be shown
    // now. That exception lets updateSystemAlerts bring up the deferred alert, and it equally lets
    // a different request take its place.
    if (a.kind != 0 && !(a.deferred && canShow)) {
        return false;
    }
    a.kind = kind;
    a.index = index;
    a.text2 = text2;
    a.message = String();
    // The request now owns the slot but stays off screen. Its message is stored for the later
    // attempt, and false tells the caller that nothing was shown yet.
    if (!canShow) {
        a.deferred = true;
        a.message = message;
        return false;
    }
    a.deferred = false;
    AlertTexts texts = buildAlertTexts(kind, index, text2);
    // A message from the caller replaces the built one. For kind 16 it is saved as well, because
    // onAlertButton needs it to show the same text again after the support conversation.
    if (message.length() > 0) {
        texts.message = message;
        if (kind == 16) {
            a.savedMessage = message;
        }
    }
    if (kind == 10) {
        // The link alert's own showing event (the prompt's answer events are separate).
        auto event = std::make_unique<ClientEvent>(String("alert_shown"));
        event->setParam(String("alert"), String("link_prompt"));
        event->setParam(String("state"), String("presented"));
        ClientEvent::send(event);
    }
    // The defaults come last, so they fill only what neither the kind nor the caller supplied.
    // button1 has no default and may stay empty.
    if (texts.title.length() == 0) {
        texts.title = alertText(kDefaultTitle);
    }
    if (texts.message.length() == 0) {
        texts.message = alertText(kDefaultMessage);
    }
    if (texts.button0.length() == 0) {
        texts.button0 = alertText(kDefaultButton);
    }
    if (modes != nullptr) {
        modes->setShownAlertKind(kind);
    }
    ++alertsShown_;
    if (alertPresenter_) {
        alertPresenter_(texts);
    } else {
        // The platform's own alert; its answer comes back to the game instance that is current then.
        debugLog(("alert: " + texts.title + ": " + texts.message).c_str());
        // Static, because showAlert gets its address and the press can come long after this
        // function has returned.
        static SystemAlertAnswer answer;
        showAlert(&answer, texts.title, texts.message, texts.button0, texts.button1, String());
    }
    return true;
}

namespace {

// The support topic of the locked-account alerts.
constexpr const char* kSystemAlertLockedTopic = "account_locked";

// Opens customer support on a topic for an alert's button: started, told who asks and the topic, then
// the conversation. Only once the data tables are loaded and the account exists; false otherwise.
bool systemAlertOpensSupport(const String& topic) {
    AccountInfo* info = AccountInfo::get();
    if (info == nullptr || !DataTables::isReady()) {
        return false;
    }
    info->startSupport();
    info->sendSupportAttributes(topic);
    info->openSupportConversation();
    return true;
}

} // namespace

// The page the link prompt opens: the selected language row's link, else the game's own page.
String linkPromptUrl() {
    // The cast gives null when no row is selected as well as when the row has another type, so
    // both cases end at the fallback page.
    const auto* language = dynamic_cast<const Table01Data*>(getSelectedGameData());
    if (language != nullptr && !language->linkUrl2.isEmpty()) {
        return language->linkUrl2;
    }
    return String(kLinkPromptFallbackUrl);
}

// Handles the press in a fixed order: copy what the alert needs, clear it, tell the mode manager,
// then act by kind. A press while no alert is current does nothing. Kinds without a case of their
// own restart the game.
void GameInstance::onAlertButton(int button) {
    SystemAlertState& a = alerts_;
    if (a.kind == 0) {
        return;
    }
    const int kind = a.kind;
    const int index = a.index;
    const bool restarts = a.restarts;
    const String text2 = a.text2;
    // Cleared before the switch, because kinds 9 and 16 put themselves back into the slot there
    // and a later clear would undo that. updateUrl and savedMessage are still read from the state
    // below, so clearCurrent() has to leave those two alone.
    a.clearCurrent();
    if (ModeManager* modes = getModeManager()) {
        modes->setShownAlertKind(-1);
    }
    switch (kind) {
    case 5:
    case 41:
        // With an update link the page is opened and no restart is requested; without one the
        // restart is the way out of the alert.
        if (a.updateUrl.length() > 0) {
            openUrl(a.updateUrl, String());
        } else {
            debugLog("alert: no update link");
            requestRestart();
        }
        return;
    case 10:
        keychainWriteString(kLinkPromptEntryName, "1"); // answered: not asked again
        // Button 1 is "Open". Any other index counts as declined, and the game then goes on
        // without a restart.
        if (button != 1) {
            sendPromptEvent("declined");
            return;
        }
        sendPromptEvent("accepted");
        openUrl(linkPromptUrl(), String());
        requestRestart();
        return;
    case 9:
        if (text2.length() > 0 && systemAlertOpensSupport(String())) {
            // The alert comes back once the conversation closes.
            a.kind = 9;
            // A deferred alert with its kind set is what updateSystemAlerts looks for. While the
            // conversation is open, showSystemAlert defers it again.
            a.deferred = true;
        } else {
            requestRestart();
        }
        return;
    case 16:
        if (systemAlertOpensSupport(String(kSystemAlertLockedTopic))) {
            a.kind = 16;
            a.deferred = true;
            // The text given by the caller is put back; without it the alert would return with the
            // built-in text of kind 16.
            a.message = a.savedMessage;
        }
        return;
    case 42:
        if (button == 0) {
            if (AccountInfo* info = AccountInfo::get()) {
                info->openSupportConversation();
            }
        }
        return;
    case 12:
    case 20:
    case 40:
        return;
    case 26:
        if (restarts) {
            requestRestart();
        }
        return;
    case 27:
        if (index < 1) {
            requestRestart();
        } else {
            systemAlertOpensSupport(String(kSystemAlertLockedTopic));
        }
        return;
    case 32:
    case 36:
        // For these two kinds the index is the value passed to requestSystemAlertForCode: 0 or
        // less restarts the game, a positive one just closes the alert.
        if (index <= 0) {
            requestRestart();
        }
        return;
    case 37:
    case 39:
        if (index != 1) {
            return;
        }
        [[fallthrough]]; // the first button acts as alert 38
    case 38:
        // The developer options hear of the alert first (inert unless they are enabled).
        if (DebugOptions* options = getDebugOptions()) {
            options->notify(kind);
        }
        requestRestart();
        return;
    default:
        requestRestart();
        return;
    }
}

// Off when the settings table is not registered or has no such row, so maintenance then appears as
// an alert.
bool isMaintenanceInLoadingOn() {
    const DataTable09* settings = DataTable09::getRegistered();
    const Table03Data* row =
        settings != nullptr ? const_cast<DataTable09*>(settings)->findSetting(String(kMaintenanceInLoadingSetting), false)
                            : nullptr;
    return row != nullptr && row->boolValue;
}

// Uses the loading screen's own notice when the setting is on, a download manager exists, the
// caller is loading and the loading mode is current. If one of these is missing, alert 6 is shown
// instead. The message reaches the alert only; the loading notice gets the seconds and an empty
// text.
void GameInstance::showMaintenanceNotice(int seconds, const String& message, bool inLoading) {
    ModeManager* modes = getModeManager();
    LoadingMode* loading = modes != nullptr && modes->isModeKind(ModeKind::kLoading)
                               ? dynamic_cast<LoadingMode*>(modes->getCurrentMode())
                               : nullptr;
    if (isMaintenanceInLoadingOn() && DownloadManager::global() != nullptr && inLoading && loading != nullptr) {
        loading->showNotice(1, true, gameTime_, seconds, String());
        return;
    }
    showSystemAlert(6, seconds, message, String(), String());
}

void GameInstance::showLinkPrompt() {
    showSystemAlert(10, 0, String(), String(), String());
    sendPromptEvent("shown");
}

void GameInstance::updateSystemAlerts() {
    if (alerts_.kind != 0 && alerts_.deferred) {
        // A deferred alert comes up as soon as the game can show it.
        const int kind = alerts_.kind;
        const int index = alerts_.index;
        // Copies are needed here: showSystemAlert takes the message by reference and empties
        // alerts_.message before it uses the argument, so passing the field itself would lose the
        // text.
        const String message = alerts_.message;
        const String text2 = alerts_.text2;
        showSystemAlert(kind, index, message, text2, String());
    }
    // Comes second, so an alert the game already holds goes ahead of the parked request, which
    // waits while one is shown or deferred.
    retryPendingSystemAlert();
}

// Takes the alert out of the state without running any button action, so no restart or page
// follows. The -1 tells the mode manager that no alert is shown.
void GameInstance::dismissSystemAlert() {
    alerts_.clearCurrent();
    if (ModeManager* modes = getModeManager()) {
        modes->setShownAlertKind(-1);
    }
}

// ----------------------------------------------------------------------------------------------------------
// The mode manager's answer.

bool ModeManager::canShowSystemAlert() const {
    // Comes before the mode checks: until the data tables are ready no mode can show an alert, and
    // requests are deferred.
    if (!DataTables::isReady()) {
        return false;
    }
    switch (currentKind_) {
    case ModeKind::kTitle:
    case ModeKind::kNotice:
        return false;
    case ModeKind::kLoading:
        if (const auto* loading = dynamic_cast<const LoadingMode*>(current_.get())) {
            // During loading an alert has to wait until the loading screen is fully in its shown
            // state.
            return loading->screenState() == LoadingMode::kScreenShown;
        }
        return true;
    default:
        return true;
    }
}

// ----------------------------------------------------------------------------------------------------------
// The parked request.

bool requestSystemAlert(int kind, int index, bool priority) {
    // Returns true only when the alert came up at once. False can mean that it is deferred by the
    // game, parked here, or dropped in favour of a parked request with priority.
    GameInstance* game = GameInstance::current();
    if (game != nullptr && !game->hasSystemAlert() && !game->isAlertDeferred()) {
        if (game->showSystemAlert(kind, index, String(), String(), String())) {
            return true;
        }
        if (game->isAlertDeferred() && game->systemAlert().kind == kind && game->systemAlert().index == index) {
            // The game holds the request until it can show it: parked as well, it would come up a second
            // time once its button was pressed.
            return false;
        }
    }
    // Only a request without priority yields, and only to a parked one with priority. In all other
    // cases the newer request overwrites the older, which is lost.
    if (pendingAlertKind != 0 && !priority && pendingAlertPriority) {
        return false;
    }
    pendingAlertKind = kind;
    pendingAlertIndex = index;
    pendingAlertPriority = priority;
    return false;
}

void retryPendingSystemAlert() {
    GameInstance* game = GameInstance::current();
    if (pendingAlertKind == 0 || game == nullptr || game->hasSystemAlert() || game->isAlertDeferred()) {
        return;
    }
    // The slot is emptied only after the alert was really shown; otherwise the request stays for
    // the next update.
    if (game->showSystemAlert(pendingAlertKind, pendingAlertIndex, String(), String(), String())) {
        clearPendingAlert();
    }
}

int pendingSystemAlertKind() { return pendingAlertKind; }

// Maps a result code to an alert kind. Codes 1 to 3 become kinds 29 to 31 and codes 101 to 103
// become 33 to 35, all with priority; code 102, for example, gives 32 + 2 = 34. Code 0 returns
// true without showing anything, and unknown codes return false.
bool requestSystemAlertForCode(int code, int value) {
    switch (code) {
    case 0:
        return true;
    case 1:
    case 2:
    case 3:
        return requestSystemAlert(28 + code, 0, true);
    case 101:
    case 102:
    case 103:
        return requestSystemAlert(32 + (code - 100), 0, true);
    case 20:
    case 120:
        if (g_codeAlertShown) {
            return false;
        }
        // Set before the request is made, so a request that was only parked or deferred also
        // counts as the one for this run.
        g_codeAlertShown = true;
        return requestSystemAlert(code == 20 ? 32 : 36, value, false);
    default:
        return false;
    }
}

namespace {

// Null without a mode manager, in another mode, or when the current mode object is not a
// LoadingMode, so callers need just one test.
LoadingMode* currentLoadingMode() {
    ModeManager* modes = getModeManager();
    return modes != nullptr && modes->isModeKind(ModeKind::kLoading) ? dynamic_cast<LoadingMode*>(modes->getCurrentMode())
                                                                     : nullptr;
}

// Without a game instance the time is 0, so the loading notices still get a usable number.
float gameTimeNow() {
    const GameInstance* game = GameInstance::current();
    return game != nullptr ? game->getGameTime() : 0.0f;
}

} // namespace

// Works in the loading mode only. Elsewhere the text is not shown and an error is reported, unlike
// showNotice, which looks for another place.
void showLoadingNotice(const String& text) {
    if (LoadingMode* loading = currentLoadingMode()) {
        loading->showNotice(LoadingMode::kNoticeMessage, true, gameTimeNow(), 0, text);
        return;
    }
    reportError("a loading notice outside the loading mode", false);
}

void showLoadingStatus(const String& text, int value, const String& text2) {
    if (LoadingMode* loading = currentLoadingMode()) {
        loading->setStatusLine(text, value, gameTimeNow(), text2);
        return;
    }
    reportError("a loading status outside the loading mode", false);
}

// Tries the places in order and uses the first one available: floating text, the loading screen's
// notice, then the debug log, where the player does not see it.
void showNotice(const String& text) {
    if (PopupManager* popups = getPopupManager()) {
        popups->showFloatingText(text);
        return;
    }
    if (LoadingMode* loading = currentLoadingMode()) {
        loading->showNotice(text);
        return;
    }
    debugLog(("notice: " + text).c_str());
}

// Forgets the parked request and lets codes 20 and 120 raise their alert again. An alert already
// held by the game instance is not touched; dismissSystemAlert is for that.
void resetSystemAlertRequests() {
    clearPendingAlert();
    g_codeAlertShown = false;
}

} // namespace ql
