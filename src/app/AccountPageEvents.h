#pragma once

#include <cstdint>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/Popup.h"

// The account service's answers that drive the pages of the account popup (kind 15, AccountFlowPopup):
// 26002 (a page of kind 5), 26003, 26004, 26005 (the code page of kind 1 or 2 the popup shows), 26007
// (new credentials, then the result page), 26008 and 27002 (a page of kind 9). Each becomes at most one
// page event that the open popup receives; 26003 and 26007 first open the account popup when no popup is
// open at all. Without that popup the answer only does what it does by itself (26007 keeps the
// credential). Statuses a row does not know write one debug log line. Main thread only.

namespace ql {

class FieldRecord;
class LoadingState;

// One event for a page of the account popup: a (kind, argument) pair, or a detail event carrying a
// text and an int from the service's answer. A detail about an account (26005) also carries the account's
// name, second value, third text and id; the closing event of new credentials (kind 0) carries their id.
struct PageEvent {
    int32_t kind = 0;
    int32_t argument = 0;
    bool detail = false;
    String text;
    int32_t value = 0;
    String name;
    int32_t valueB = 0;
    String textC;
    LongId accountId;

    bool operator==(const PageEvent& other) const {
        return kind == other.kind && argument == other.argument && detail == other.detail &&
               text == other.text && value == other.value && name == other.name && valueB == other.valueB &&
               textC == other.textC && accountId == other.accountId;
    }
};

// What the account popup answers and takes. A popup of kind kAccountPagesPopupKind that implements it
// receives the events.
class IPageEventPopup {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"account_page_events"};
    static constexpr int kAccountPagesPopupKind = 15;

    virtual ~IPageEventPopup() = default;
    // The kind of the page shown (0 before the first).
    virtual int32_t currentPageKind() const = 0;
    // The kind of the code page shown (1 or 2; 26005 applies only then), 0 when none is shown.
    virtual int32_t innerPageKind() const = 0;
    // The code the shown code page holds (26005's code must equal it).
    virtual String innerPageCode() const = 0;
    virtual void pushPageEvent(const PageEvent& event) = 0;
};

// Whether the type is one of the account page answers.
bool isAccountPageType(int32_t type);

// The event an answer gives a popup showing `popup`'s pages; false when it gives none.
bool accountPageEvent(int32_t type, const FieldRecord& fields, const IPageEventPopup& popup, PageEvent& event);

// Runs one answer: 26007's credential goes to the loading state's current slot; 26003 and 26007 open the
// account popup when no popup is open; then the open account popup (when there is one) receives the
// answer's event.
void handleAccountPageMessage(int32_t type, const FieldRecord& fields, LoadingState& loading);

} // namespace ql
