/*
 * Keeps a stack of page records in step with the visible pages of the base panel: pushPage adds to
 * both, and onPageDropped removes the record of a page the panel dropped. Service events become
 * pages in pushPageEvent, while confirmAccount, declineAccount and enterCode act on the top record
 * only. A code page that holds a code is reported to the server when it leaves, by a drop or by
 * the popup's destruction.
 */
#include "app/AccountFlowPopup.h"

#include <unistd.h>

#include <memory>
#include <utility>

#include "app/LoadingState.h"
#include "app/QLIDManager.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"

namespace ql {

using namespace account_flow;

void AccountFlowPopup::pushPage(AccountFlowPage page) {
    // Must be read before the move below, which takes the page's strings away.
    const String shown = !page.text.isEmpty() ? page.text : page.name;
    pages_.push_back(std::move(page));
    // Without the qualifier the call would find this class's own pushPage, which takes an
    // AccountFlowPage.
    PageStackPanel::pushPage(std::make_unique<TextStackPage>(String(kPageTitleKey), shown));
}

namespace {

// A page of kind 1 or 2 that holds a code (the declined account's notice page has none).
bool isCodePage(const AccountFlowPage& page) { return (page.kind == 1 || page.kind == 2) && !page.text.isEmpty(); }

// This device's host name; empty when the system gives none.
String hostName() {
    char buffer[kHostNameBytes + 1] = {};
    if (gethostname(buffer, kHostNameBytes) != 0) {
        return String();
    }
    // gethostname need not write a terminator when it cuts a long name, so the last of the 256
    // bytes is set to zero here.
    buffer[kHostNameBytes] = '\0';
    return String(buffer);
}

} // namespace

// Dropped pages have already left pages_, so only those still on the stack are reported here.
AccountFlowPopup::~AccountFlowPopup() {
    for (const AccountFlowPage& page : pages_) {
        closeCodePage(page);
    }
}

// Generic pages start with an empty text and enterCode fills it, so such a page closed before its
// code went out sends nothing.
void AccountFlowPopup::closeCodePage(const AccountFlowPage& page) {
    if (isCodePage(page) && sendCatalogueMessage(kCodePageClosedType, [](FieldRecord&) {})) {
        ++codePagesClosed_;
    }
}

void AccountFlowPopup::onPageDropped() {
    if (!pages_.empty()) {
        // The record is moved out first because closeCodePage still needs it after pop_back.
        const AccountFlowPage dropped = std::move(pages_.back());
        pages_.pop_back();
        closeCodePage(dropped);
    }
}

bool AccountFlowPopup::confirmAccount() {
    const AccountFlowPage* page = currentPage();
    if (page == nullptr || page->kind != kAccountPage) {
        return false;
    }
    // An empty host name does not stop the confirmation; the field is then sent empty.
    const String host = hostName();
    return sendCatalogueMessage(kAccountConfirmType, [&](FieldRecord& fields) {
        fields.setText("text1", page->text);
        fields.setText("text2", page->textC);
        fields.setText("hostName", host);
        fields.setId("id", page->accountId);
    });
}

bool AccountFlowPopup::enterCode(const String& typed, int requiredLength, const LoadingState& loading) {
    // The empty check must come first, as back() on an empty vector is undefined. A required
    // length of 0 is refused, so empty text never passes as a code. With 6 required, five
    // characters return false and leave the page unchanged.
    if (pages_.empty() || (pages_.back().kind != 1 && pages_.back().kind != 2) || pages_.back().codeSent ||
        requiredLength <= 0 || typed.countCharacters() != requiredLength) {
        return false;
    }
    AccountFlowPage& page = pages_.back();
    const CredentialSlot& stored = loading.getCredential(loading.slotIndex());
    QLIDManager* service = getQLIDManager();
    const String serviceToken = service != nullptr && service->enabled ? service->currentQlidToken() : String();
    const bool sent = sendCatalogueMessage(kCodeEnteredType, [&](FieldRecord& fields) {
        fields.setId("accountId", LongId(stored.idHigh, stored.idLow));
        fields.setText("passToken", stored.token);
        fields.setText("enteredText", typed);
        if (!serviceToken.isEmpty()) {
            fields.setText("serviceText", serviceToken);
        }
    });
    // A failed send changes nothing on the page, so the same code can be entered again.
    if (sent) {
        page.text = typed;
        page.codeSent = true;
    }
    return sent;
}

bool AccountFlowPopup::declineAccount() {
    if (currentPageKind() != kAccountPage) {
        return false;
    }
    // Goes on top of the account page, which stays beneath it.
    pushGenericPage(kDeclinedPageKind, 0);
    return true;
}

void AccountFlowPopup::pushGenericPage(int kind, int32_t value) {
    AccountFlowPage page;
    page.kind = kind;
    page.value = value;
    pushPage(std::move(page));
}

void AccountFlowPopup::pushTextPage(const String& text, int32_t value) {
    AccountFlowPage page;
    page.kind = kTextPage;
    page.text = text;
    page.value = value;
    pushPage(std::move(page));
}

int32_t AccountFlowPopup::currentPageKind() const {
    const AccountFlowPage* current = currentPage();
    return current != nullptr ? current->kind : 0;
}

int32_t AccountFlowPopup::innerPageKind() const {
    const int32_t kind = currentPageKind();
    return kind == 1 || kind == 2 ? kind : 0;
}

// A non-zero inner kind means that a page exists, so currentPage() is not null here.
String AccountFlowPopup::innerPageCode() const { return innerPageKind() != 0 ? currentPage()->text : String(); }

// The detail flag is tested before the kind: a detail with a zero account id and kind 0 becomes a
// text page, not a result page.
void AccountFlowPopup::pushPageEvent(const PageEvent& event) {
    if (event.detail && !event.accountId.isZero()) {
        AccountFlowPage page;
        page.kind = kAccountPage;
        page.text = event.text;
        page.value = event.value;
        page.valueB = event.valueB;
        page.name = event.name;
        page.textC = event.textC;
        page.accountId = event.accountId;
        pushPage(std::move(page));
    } else if (event.detail) {
        pushTextPage(event.text, event.value);
    } else if (event.kind == 0) {
        AccountFlowPage page;
        page.kind = kResultPage;
        page.accountId = event.accountId;
        pushPage(std::move(page));
    } else {
        pushGenericPage(event.kind, event.argument);
    }
}

} // namespace ql
