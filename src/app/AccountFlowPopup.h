#pragma once

#include <cstdint>
#include <vector>

#include "app/AccountPageEvents.h"
#include "core/LongId.h"
#include "core/String.h"
#include "ui/PanelScreens.h"

// The account flow's paged popup (kind 15): the account service's page answers (AccountPageEvents) push
// pages onto it through its page events. A generic page has a kind and a value, a text page a text and a
// value, the account page the offered account's code, values, name, text and id, the result page the
// account id that new credentials were kept for. A code page (kind 1 or 2) holds the code the player
// entered in its text. Each page shows on the panel's page stack (its text, else its name); the panel's
// back button drops the top page and its record together, and closes the popup on the last one. Main
// thread only.

namespace ql {

namespace account_flow {
inline constexpr int kPopupKind = IPageEventPopup::kAccountPagesPopupKind;
inline constexpr int kTextPage = -1;    // a text and a value
inline constexpr int kAccountPage = -2; // the account the code names
inline constexpr int kResultPage = -3;  // the account that new credentials were kept for
inline constexpr const char kPageTitleKey[] = "TID_ACCOUNT_FLOW_TITLE";
} // namespace account_flow

struct AccountFlowPage {
    int kind = 0;
    int32_t value = 0;
    String text;
    // The account page's fields.
    String name;
    int32_t valueB = 0;
    String textC;
    LongId accountId;
};

class AccountFlowPopup final : public PageStackPanel, public IPageEventPopup {
public:
    AccountFlowPopup() : PageStackPanel(true, true, account_flow::kPopupKind) {}
    void pushGenericPage(int kind, int32_t value);
    void pushTextPage(const String& text, int32_t value);
    void pushPage(AccountFlowPage page);
    // The current page (null before the first).
    const AccountFlowPage* currentPage() const { return pages_.empty() ? nullptr : &pages_.back(); }
    const std::vector<AccountFlowPage>& pages() const { return pages_; }

    int32_t currentPageKind() const override;
    int32_t innerPageKind() const override;
    String innerPageCode() const override;
    // Pushes the page the event names: a detail about an account the account page, another detail a text
    // page, the closing event (kind 0) the result page, any other event a generic page.
    void pushPageEvent(const PageEvent& event) override;

protected:
    void onPageDropped() override;

private:
    std::vector<AccountFlowPage> pages_;
};

} // namespace ql
