#include "app/AccountFlowPopup.h"

#include <memory>
#include <utility>

#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "ui/PopupManager.h"

namespace ql {

using namespace account_flow;

namespace {

// The popup on top when it is the account flow's (null otherwise); with `open`, a new one is opened first
// when no popup is open at all.
AccountFlowPopup* accountFlowOnTop(bool open) {
    PopupManager* popups = getPopupManager();
    if (popups == nullptr) {
        return nullptr;
    }
    if (open && popups->getPopupCount() == 0) {
        popups->showPopup(std::make_unique<AccountFlowPopup>());
    }
    return dynamic_cast<AccountFlowPopup*>(popups->getTopPopup());
}

void accountFlowUnknownResult(int32_t type, int32_t result) {
    debugLog(String::format("account flow %d: result %d", type, result).c_str());
}

// A result that names a generic page: its kind and value; false for a result of no page.
struct AccountFlowResultPage {
    int32_t result;
    int kind;
    int32_t value;
};

bool accountFlowPushResult(AccountFlowPopup& popup, int32_t type, int32_t result,
                           std::initializer_list<AccountFlowResultPage> table) {
    for (const AccountFlowResultPage& row : table) {
        if (row.result == result) {
            popup.pushGenericPage(row.kind, row.value);
            return true;
        }
    }
    accountFlowUnknownResult(type, result);
    return false;
}

} // namespace

void AccountFlowPopup::pushGenericPage(int kind, int32_t value) {
    AccountFlowPage page;
    page.kind = kind;
    page.value = value;
    pages_.push_back(std::move(page));
}

void AccountFlowPopup::pushTextPage(const String& text, int32_t value) {
    AccountFlowPage page;
    page.kind = kTextPage;
    page.text = text;
    page.value = value;
    pages_.push_back(std::move(page));
}

int handleAccountFlowAnswer(MessagePtr& message,
                            const std::function<void(const LongId&, const String&)>& keepCredentials) {
    const int32_t type = message->messageType();
    if (type != kCodeAnswerType && type != kTextType && type != kCodeEntryType && type != kAccountAnswerType &&
        type != kCredentialsType && type != kChoiceType && type != kRecoveryAnswerType) {
        return 0;
    }
    auto* catalogue = dynamic_cast<CatalogueMessage*>(message.get());
    if (catalogue == nullptr) {
        return 0;
    }
    const FieldRecord& f = catalogue->fields();
    const int32_t result = f.indexOf("result") >= 0 ? static_cast<int32_t>(f.number("result")) : 0;
    if (type == kCredentialsType) {
        const LongId& id = f.at("accountId").id;
        const String& token = f.at("passToken").text;
        if (!id.isZero() && !token.isEmpty() && keepCredentials) {
            keepCredentials(id, token);
        }
        // The result page goes on an open flow only: new credentials with no flow open are kept and
        // open nothing (the account service's own page popup, of the same kind, may be the one open).
        if (AccountFlowPopup* popup = accountFlowOnTop(false)) {
            AccountFlowPage page;
            page.kind = kResultPage;
            page.accountId = id;
            popup->pushPage(std::move(page));
        }
        return 1;
    }
    AccountFlowPopup* popup = accountFlowOnTop(type == kTextType);
    if (popup == nullptr) {
        return 1; // no account-flow popup on top: nothing to page
    }
    const AccountFlowPage* current = popup->currentPage();
    const int currentKind = current != nullptr ? current->kind : 0;
    switch (type) {
    case kTextType:
        popup->pushTextPage(f.at("text").text, 0);
        return 1;
    case kCodeEntryType:
        popup->pushGenericPage(5, 0);
        return 1;
    case kChoiceType: {
        const int32_t kind = static_cast<int32_t>(f.number("kind"));
        if (kind >= 0 && kind <= 3) {
            popup->pushGenericPage(100 + kind, static_cast<int32_t>(f.number("flag")));
        }
        return 1;
    }
    case kCodeAnswerType:
        if (currentKind == 5) {
            if (result == 0) {
                popup->pushTextPage(f.at("text").text, static_cast<int32_t>(f.number("value")));
            } else {
                accountFlowPushResult(*popup, type, result, {{1, 2, 0}, {2, 1, 0}, {11, 10, 0}});
            }
        }
        return 1;
    case kRecoveryAnswerType:
        if (currentKind == 9) {
            if (result == 0) {
                popup->pushTextPage(f.at("text").text, static_cast<int32_t>(f.number("value")));
            } else {
                accountFlowPushResult(*popup, type, result, {{2, 1, 0}, {1, 2, 0}});
            }
        }
        return 1;
    default: { // kAccountAnswerType, on a page of kind 1 or 2
        if (currentKind != 1 && currentKind != 2) {
            return 1;
        }
        if (f.at("code").text != current->text) {
            popup->pushGenericPage(4, 1);
            return 1;
        }
        if (result == 0) {
            const LongId& id = f.at("accountId").id;
            const String& textC = f.at("textC").text;
            if (!id.isZero() && !textC.isEmpty()) {
                AccountFlowPage page;
                page.kind = kAccountPage;
                page.text = f.at("code").text;
                page.value = static_cast<int32_t>(f.number("valueA"));
                page.valueB = static_cast<int32_t>(f.number("valueB"));
                page.name = f.at("name").text;
                page.textC = textC;
                page.accountId = id;
                popup->pushPage(std::move(page));
            }
            return 1;
        }
        accountFlowPushResult(*popup, type, result,
                              {{1, 2, 0}, {2, 1, 0}, {4, 4, 1}, {5, 5, 1}, {6, 9, 0}, {7, 8, 0}, {11, 10, 0}});
        return 1;
    }
    }
}

} // namespace ql
