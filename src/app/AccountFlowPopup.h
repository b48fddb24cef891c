#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "net/FieldTable.h"
#include "net/Message.h"
#include "ui/Popup.h"

// The account flow's paged popup (kind 15): the server's account-flow answers (26002, 26003, 26004,
// 26005, 26007, 26008, 27002) push pages onto the popup on top, some only while its current page is of
// the kind they answer. A generic page has a kind and a value, a text page a text and a value, the account
// page the offered account's code, values, name, text and id, the result page the account id of a switch.
// Main thread only.

namespace ql {

namespace account_flow {
inline constexpr int kPopupKind = 15;
inline constexpr int kTextPage = -1;    // a text and a value
inline constexpr int kAccountPage = -2; // the account the code names
inline constexpr int kResultPage = -3;  // the account that new credentials were kept for
inline constexpr int32_t kCodeAnswerType = 26002;
inline constexpr int32_t kTextType = 26003;
inline constexpr int32_t kCodeEntryType = 26004;
inline constexpr int32_t kAccountAnswerType = 26005;
inline constexpr int32_t kCredentialsType = 26007;
inline constexpr int32_t kChoiceType = 26008;
inline constexpr int32_t kRecoveryAnswerType = 27002;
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

class AccountFlowPopup final : public Popup {
public:
    AccountFlowPopup() : Popup(account_flow::kPopupKind) {}
    void pushGenericPage(int kind, int32_t value);
    void pushTextPage(const String& text, int32_t value);
    void pushPage(AccountFlowPage page) { pages_.push_back(std::move(page)); }
    // The current page (null before the first).
    const AccountFlowPage* currentPage() const { return pages_.empty() ? nullptr : &pages_.back(); }
    const std::vector<AccountFlowPage>& pages() const { return pages_; }

private:
    std::vector<AccountFlowPage> pages_;
};

// The account-flow answers: 0 when the message is not one, 1 when it was handled. 26007's credentials are
// kept by the caller first (keepCredentials, given the id and the token, when both are set).
int handleAccountFlowAnswer(MessagePtr& message,
                            const std::function<void(const LongId&, const String&)>& keepCredentials);

} // namespace ql
