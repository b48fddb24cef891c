/*
 * Routes one account service answer from its message type and fields to the account popup.
 * handleAccountPageMessage keeps a new credential first, makes sure a popup exists for the two
 * types that may open one, then finds the popup and asks accountPageEvent for the event to push.
 * That translation changes nothing but its output: it compares the answer with the page and code
 * the popup reports, and looks result codes up in small status tables. An answer that does not fit
 * the shown page is dropped without an event.
 */
#include "app/AccountPageEvents.h"

#include <memory>

#include "app/AccountFlowPopup.h"

#include "app/LoadingState.h"
#include "core/Log.h"
#include "net/FieldTable.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

constexpr int32_t kAccountPageListType = 26002;   // the answer shown on a page of kind 5
constexpr int32_t kAccountPageRecordType = 26003; // a record for the open page
constexpr int32_t kAccountPageDoneType = 26004;   // the service finished: page event (5, 0)
constexpr int32_t kAccountInnerPageType = 26005;  // an answer about the inner page's account
constexpr int32_t kAccountCredentialType = 26007; // new credentials; the pages close
constexpr int32_t kAccountPageCodeType = 26008;   // a code 0..3 and its value
constexpr int32_t kAccountOtherPageType = 27002;  // the answer shown on a page of kind 9

constexpr int32_t kAccountListPageKind = 5;
constexpr int32_t kAccountOtherPageKind = 9;

// A status and the plain event it gives; detail marks the one status that carries the answer's text.
struct AccountPageStatusEvent {
    int32_t status;
    int32_t kind;
    int32_t argument;
    bool detail;
};

// The tables differ in the statuses they know: status 11 gives the plain event (10, 0) for 26002,
// while for 27002 it has no row and gives no event.
constexpr AccountPageStatusEvent kAccountListEvents[] = {{0, 0, 0, true}, {1, 2, 0, false}, {2, 1, 0, false},
                                                         {11, 10, 0, false}};
constexpr AccountPageStatusEvent kAccountOtherEvents[] = {{0, 0, 0, true}, {1, 2, 0, false}, {2, 1, 0, false}};
constexpr AccountPageStatusEvent kAccountInnerEvents[] = {{0, 0, 0, true},   {1, 2, 0, false}, {2, 1, 0, false},
                                                          {4, 4, 1, false},  {5, 5, 1, false}, {6, 9, 0, false},
                                                          {7, 8, 0, false},  {11, 10, 0, false}};

// The row count N is deduced, so tables of different lengths share this search. The event is
// written only on a match; an unknown status leaves the caller's event as it was.
template <size_t N>
bool accountPageEventForStatus(const AccountPageStatusEvent (&table)[N], int32_t type, int32_t status,
                               const String& text, int32_t value, PageEvent& event) {
    for (const AccountPageStatusEvent& row : table) {
        if (row.status != status) {
            continue;
        }
        // Clears whatever the caller's event held, so a plain row cannot carry an earlier text,
        // value or account.
        event = PageEvent{};
        event.kind = row.kind;
        event.argument = row.argument;
        if (row.detail) {
            event.detail = true;
            event.text = text;
            event.value = value;
        }
        return true;
    }
    debugLog(String::format("account page answer %d: unknown status %d", type, status));
    return false;
}

PageEvent accountPlainEvent(int32_t kind, int32_t argument) {
    PageEvent event;
    event.kind = kind;
    event.argument = argument;
    return event;
}

} // namespace

// A new answer type has to be added both here and to the switch in accountPageEvent, whose default
// gives no event.
bool isAccountPageType(int32_t type) {
    switch (type) {
    case kAccountPageListType:
    case kAccountPageRecordType:
    case kAccountPageDoneType:
    case kAccountInnerPageType:
    case kAccountCredentialType:
    case kAccountPageCodeType:
    case kAccountOtherPageType:
        return true;
    default:
        return false;
    }
}

// Every path that returns false leaves event untouched, so callers may use it only after true.
bool accountPageEvent(int32_t type, const FieldRecord& fields, const IPageEventPopup& popup, PageEvent& event) {
    switch (type) {
    case kAccountPageListType:
    case kAccountOtherPageType: {
        const bool list = type == kAccountPageListType;
        if (popup.currentPageKind() != (list ? kAccountListPageKind : kAccountOtherPageKind)) {
            return false;
        }
        const auto status = static_cast<int32_t>(fields.number("result"));
        const auto value = static_cast<int32_t>(fields.number("value"));
        const String& text = fields.at("text").text;
        return list ? accountPageEventForStatus(kAccountListEvents, type, status, text, value, event)
                    : accountPageEventForStatus(kAccountOtherEvents, type, status, text, value, event);
    }
    // Unlike the list answers, a record is taken whatever page is shown, so a popup opened just
    // for it can receive it.
    case kAccountPageRecordType:
        event = PageEvent{};
        event.detail = true;
        event.text = fields.at("text").text;
        return true;
    case kAccountPageDoneType:
        event = accountPlainEvent(5, 0);
        return true;
    case kAccountInnerPageType: {
        const int32_t inner = popup.innerPageKind();
        if (inner != 1 && inner != 2) {
            return false;
        }
        const String& code = fields.at("code").text;
        // Compared before the status, so even a successful answer for another code gives (4, 1),
        // the same event as status 4 in the inner table.
        if (!(popup.innerPageCode() == code)) {
            event = accountPlainEvent(4, 1); // an answer about another code than the page holds; result unread
            return true;
        }
        const auto status = static_cast<int32_t>(fields.number("result"));
        const LongId& id = fields.at("accountId").id;
        const String& textC = fields.at("textC").text;
        // Only status 0 has a detail row that carries the account, so the other statuses pass
        // without an id or third text.
        if (status == 0 && (id.isZero() || textC.isEmpty())) {
            return false; // an account page needs the account and its third text
        }
        if (!accountPageEventForStatus(kAccountInnerEvents, type, status, code,
                                       static_cast<int32_t>(fields.number("valueA")), event)) {
            return false;
        }
        if (event.detail) {
            event.name = fields.at("name").text;
            event.valueB = static_cast<int32_t>(fields.number("valueB"));
            event.textC = textC;
            event.accountId = id;
        }
        return true;
    }
    case kAccountCredentialType:
        // Detail events have kind 0 too; here detail stays false, which tells the two apart.
        event = accountPlainEvent(0, 0); // the result page of the kept account; the flow ends
        event.accountId = fields.at("accountId").id;
        return true;
    case kAccountPageCodeType: {
        const auto code = static_cast<int32_t>(fields.number("kind"));
        if (code < 0 || code > 3) {
            return false;
        }
        // The offset keeps these kinds, 100 to 103, clear of the table kinds 0 to 10: code 2 with
        // flag 1 gives (102, 1).
        event = accountPlainEvent(100 + code, static_cast<int32_t>(fields.number("flag")));
        return true;
    }
    default:
        return false;
    }
}

void handleAccountPageMessage(int32_t type, const FieldRecord& fields, LoadingState& loading) {
    if (type == kAccountCredentialType) {
        // Done before any popup lookup, so the credential is kept even when the function returns
        // early below. A zero id or an empty token stores nothing.
        const LongId& id = fields.at("accountId").id;
        const String& token = fields.at("passToken").text;
        if (!id.isZero() && !token.isEmpty()) {
            loading.storeCredential(loading.slotIndex(), token, id.getHigh(), id.getLow());
        }
    }
    PopupManager* popups = PopupManager::findInstance();
    // Another open popup prevents the opening, and the event is then dropped unless the account
    // popup is among those open.
    if (popups != nullptr && popups->getPopupCount() == 0 &&
        (type == kAccountPageRecordType || type == kAccountCredentialType)) {
        popups->showPopup(std::make_unique<AccountFlowPopup>());
    }
    // Looked up again by kind because ownership of a new popup has moved to the manager; this also
    // finds one that was already open.
    Popup* open = popups != nullptr ? popups->findPopupByType(IPageEventPopup::kAccountPagesPopupKind) : nullptr;
    auto* pages = queryPopupInterface<IPageEventPopup>(open);
    if (pages == nullptr) {
        return;
    }
    PageEvent event;
    if (accountPageEvent(type, fields, *pages, event)) {
        pages->pushPageEvent(event);
    }
}

} // namespace ql
