#pragma once

#include <cstdint>

#include "core/LongId.h"
#include "core/String.h"

// The account service's answers that drive the pages of the account popup (kind 15): 26002 (a page of
// kind 5), 26003, 26004, 26005 (an inner page of the pages popup), 26007 (new credentials, then the
// pages close), 26008 and 27002 (a page of kind 9). Each becomes at most one page event that the open
// popup receives; without that popup the answer only does what it does by itself (26007 keeps the
// credential). Statuses a row does not know write one debug log line. Main thread only.

namespace ql {

class FieldRecord;
class LoadingState;

// One event for a page of the account popup: a (kind, argument) pair, or a detail event carrying a
// text and an int from the service's answer.
struct PageEvent {
    int32_t kind = 0;
    int32_t argument = 0;
    bool detail = false;
    String text;
    int32_t value = 0;

    bool operator==(const PageEvent& other) const {
        return kind == other.kind && argument == other.argument && detail == other.detail &&
               text == other.text && value == other.value;
    }
};

// What the account popup answers and takes. A popup of kind kAccountPagesPopupKind that implements it
// receives the events.
class IPageEventPopup {
public:
    static constexpr int kAccountPagesPopupKind = 15;
    // The page kind that holds an inner page (26005 applies only while it shows one of kind 1 or 2).
    static constexpr int32_t kInnerPageKind = 15;

    virtual ~IPageEventPopup() = default;
    virtual int32_t currentPageKind() const = 0;
    virtual int32_t innerPageKind() const = 0;
    virtual LongId innerPageId() const = 0;
    virtual void pushPageEvent(const PageEvent& event) = 0;
};

// Whether the type is one of the account page answers.
bool isAccountPageType(int32_t type);

// The event an answer gives a popup showing `popup`'s pages; false when it gives none.
bool accountPageEvent(int32_t type, const FieldRecord& fields, const IPageEventPopup& popup, PageEvent& event);

// Runs one answer: 26007's credential goes to the loading state's current slot, then the open account
// popup (when there is one) receives the answer's event.
void handleAccountPageMessage(int32_t type, const FieldRecord& fields, LoadingState& loading);

} // namespace ql
