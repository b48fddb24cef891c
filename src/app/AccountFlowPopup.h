#pragma once

#include <cstddef>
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
// back button drops the top page and its record together, and closes the popup on the last one. A code
// page going away (dropped, or the popup destroyed with it) tells the server (16001). The account page's
// confirm button sends the code, the account's third text, this device's host name and the account id
// (16003); its decline button shows the generic page of kind 2. Main thread only.

namespace ql {

class LoadingState;

namespace account_flow {
inline constexpr int kPopupKind = IPageEventPopup::kAccountPagesPopupKind;
inline constexpr int kTextPage = -1;    // a text and a value
inline constexpr int kAccountPage = -2; // the account the code names
inline constexpr int kResultPage = -3;  // the account that new credentials were kept for
inline constexpr const char kPageTitleKey[] = "TID_ACCOUNT_FLOW_TITLE";
inline constexpr int32_t kCodeEnteredType = 10121;
inline constexpr int32_t kCodePageClosedType = 16001;
inline constexpr int32_t kAccountConfirmType = 16003;
inline constexpr int kDeclinedPageKind = 2;
// The longest host name read (the terminating zero is not counted).
inline constexpr size_t kHostNameBytes = 255;
} // namespace account_flow

struct AccountFlowPage {
    int kind = 0;
    int32_t value = 0;
    String text;
    // A code page's code went to the server (10121); it goes once.
    bool codeSent = false;
    // The account page's fields.
    String name;
    int32_t valueB = 0;
    String textC;
    LongId accountId;
};

class AccountFlowPopup final : public PageStackPanel, public IPageEventPopup {
public:
    QL_POPUP_OFFERS(IPageEventPopup, PageStackPanel)
    AccountFlowPopup() : PageStackPanel(true, true, account_flow::kPopupKind) {}
    ~AccountFlowPopup() override;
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

    // The account page's confirm button: 16003 with the page's code, its third text, the host name and the
    // account id. False (nothing sent) when the current page is not the account page or no message manager
    // could send it.
    bool confirmAccount();
    // The account page's decline button: the generic page of kind 2; false when the current page is not the
    // account page.
    bool declineAccount();
    // The text the player typed on the current code page (kind 1 or 2). Once it has exactly
    // `requiredLength` characters the page keeps it as its code and 10121 goes out, once per page: the
    // account id and pass token stored for the current server environment, the code and, when the account
    // service is enabled and has a current token, that token. True when 10121 went out.
    bool enterCode(const String& typed, int requiredLength, const LoadingState& loading);
    // How many 16001 went out for code pages that went away.
    int codePagesClosed() const { return codePagesClosed_; }

protected:
    void onPageDropped() override;

private:
    void closeCodePage(const AccountFlowPage& page);

    std::vector<AccountFlowPage> pages_;
    int codePagesClosed_ = 0;
};

} // namespace ql
