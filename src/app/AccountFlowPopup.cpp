#include "app/AccountFlowPopup.h"

#include <memory>
#include <utility>

namespace ql {

using namespace account_flow;

void AccountFlowPopup::pushPage(AccountFlowPage page) {
    const String shown = !page.text.isEmpty() ? page.text : page.name;
    pages_.push_back(std::move(page));
    PageStackPanel::pushPage(std::make_unique<TextStackPage>(String(kPageTitleKey), shown));
}

void AccountFlowPopup::onPageDropped() {
    if (!pages_.empty()) {
        pages_.pop_back();
    }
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

String AccountFlowPopup::innerPageCode() const { return innerPageKind() != 0 ? currentPage()->text : String(); }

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
