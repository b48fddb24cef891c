/*
 * Takes one account popup, held only by this function, through a code page and then an account
 * page, and prints every result in a single line at the end. The order of calls is part of what it
 * shows: the same confirm is tried before and after the account page is pushed.
 */
#include "main/HomeTourAccountPages.h"

#include <memory>

#include "app/AccountFlowPopup.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/LoadingState.h"
#include "core/LongId.h"
#include "core/String.h"
#include "main/HomeTourLine.h"

void runHomeTourAccountPages(double seconds) {
    auto popup = std::make_unique<ql::AccountFlowPopup>();
    const bool confirmedTooEarly = popup->confirmAccount(); // no account page yet
    ql::AccountFlowPage code;
    code.kind = 1; // the player has typed nothing yet
    popup->pushPage(code);
    ql::GameInstance* game = ql::GameInstance::current();
    // Null without a current game or when its session is of another class; the code entries are
    // then skipped, the count prints as 0 and the account steps still run.
    auto* session = game != nullptr ? dynamic_cast<ql::ClientSession*>(&game->session()) : nullptr;
    int codesSent = 0;
    if (session != nullptr) {
        // 8 characters against the 11 passed beside them; the next text has exactly 11.
        codesSent += popup->enterCode(ql::String("WALK-COD"), 11, session->loading()) ? 1 : 0; // too short
        codesSent += popup->enterCode(ql::String("WALK-CODE-1"), 11, session->loading()) ? 1 : 0;
        codesSent += popup->enterCode(ql::String("WALK-CODE-1"), 11, session->loading()) ? 1 : 0; // once only
    }
    ql::PageEvent account;
    account.detail = true;
    account.text = ql::String("WALK-CODE-1");
    account.name = ql::String("Walker");
    account.textC = ql::String("walk-account");
    account.accountId = ql::LongId(7, 77);
    popup->pushPageEvent(account);
    const bool confirmed = popup->confirmAccount();
    const bool declined = popup->declineAccount();
    // Page kind and count are copied out here because the reset below destroys the popup before
    // the line is printed.
    const int declinedKind = popup->currentPageKind();
    const size_t pages = popup->pages().size();
    popup.reset();
    printHomeTourLine(seconds, "account flow: %d code(s) sent of 3 typed, confirm %s before the account page, %s on it, declined %s (page kind %d, %zu pages), "
                      "the popup closed with its code page",
                      codesSent, confirmedTooEarly ? "sent" : "refused", confirmed ? "sent" : "not sent", declined ? "yes" : "no",
                      declinedKind, pages);
}
