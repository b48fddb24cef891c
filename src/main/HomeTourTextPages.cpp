/*
 * Plays a player's way through the text entry pages by calling the button handlers directly,
 * without real input. The first half types a text, repeats it wrongly, then correctly, and watches
 * the popup and what is sent. For that half the text page services are replaced by a wrapper that
 * counts and forwards, and each way out after the swap puts the installed ones back. The second
 * half opens a new popup and hands the session three server answers, reading the page after each.
 */
#include "main/HomeTourTextPages.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/ClientSession.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "net/CatalogueMessage.h"
#include "ui/InputField.h"
#include "ui/PopupManager.h"
#include "ui/TextEntryPages.h"
#include "ui/TextField.h"

namespace {

// The values go to printf as they are, so their types must match the format: strings are passed as
// c_str(), not as objects. The flush makes each line visible at once.
void textPagesLine(double seconds, const char* format, auto... values) {
    std::printf("[%7.3f] home popups: ", seconds);
    std::printf(format, values...);
    std::printf("\n");
    std::fflush(stdout);
}

void textPagesType(ql::SubmitInputField* entry, const char* text) {
    if (entry != nullptr) {
        // Selecting everything first makes the insert replace the earlier text: "Blue Fox" typed
        // over "Blue Fix" gives "Blue Fox", not both joined.
        entry->view().selectAll();
        entry->view().insertText(ql::String(text));
    }
}

} // namespace

namespace {

// The server's answers about a text (20300) on a new entry page, handed to the session as received ones: a refusal code with a text of its own, one without, then the server's text taken as the first.
void textPagesServerAnswers(double seconds, ql::PopupManager* popups) {
    const ql::HomeMode* home = ql::runningHomeMode();
    ql::ClientSession* session = home != nullptr ? home->session() : nullptr;
    ql::PageStackPopup* popup = ql::openPageStackPopup(
        popups, std::make_unique<ql::TextEntryPage>(ql::TextEntryPage::kNewTextMode, ql::String()));
    // The popup was opened before the session is checked, so it has to be closed here when the
    // session is what is missing.
    if (session == nullptr || popup == nullptr) {
        textPagesLine(seconds, "text pages: server answers not tried (%s)", session == nullptr ? "no session" : "no popup");
        if (popup != nullptr) {
            popup->close();
        }
        return;
    }
    auto* page = dynamic_cast<ql::TextEntryPage*>(popup->topPage());
    const auto answer = [&](bool useCode, int32_t code, const char* text) {
        auto message = ql::makeCatalogueMessage(20300);
        if (message == nullptr) {
            return;
        }
        message->fields().setNumber("useCode", useCode ? 1 : 0);
        message->fields().setNumber("code", code);
        message->fields().setText("text", ql::String(text));
        // release() gives up the message here and the MessagePtr takes it over, so it has one
        // owner throughout.
        session->onMessage(ql::MessagePtr(message.release()));
    };
    const auto hint = [&]() -> std::string {
        const ql::TextField* field = page != nullptr ? page->hintField() : nullptr;
        return field != nullptr ? field->getText().c_str() : "";
    };
    answer(true, 3, "");
    const std::string refused = hint();
    // Code 5 has to follow code 3: it is judged by whether the hint still equals the one code 3
    // left.
    answer(true, 5, "");
    const bool unchanged = hint() == refused;
    answer(false, 0, "Red Owl");
    // The top page is asked for again because an accepted text puts another page there. If the
    // text was not taken the cast gives null and the line shows an empty text.
    auto* confirm = dynamic_cast<ql::TextConfirmPage*>(popup->topPage());
    textPagesLine(seconds,
                  "text pages: server answers: code 3 showed \"%s\", code 5 %s, the server's \"%s\" taken (%d pages)",
                  refused.c_str(), unchanged ? "left it" : "changed it",
                  confirm != nullptr ? confirm->firstText().c_str() : "", popup->pageCount());
    popup->close();
}

} // namespace

void runHomeTourTextPages(double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    if (popups == nullptr) {
        return;
    }
    // The installed services stay in charge; the walk only counts what reaches them.
    int sends = 0;
    int queued = 0;
    std::string sentText;
    const ql::TextPageServices installed = ql::textPageServices();
    // The wrapper refers to sends, sentText and queued on this function's stack, so it must be
    // uninstalled before they go. It returns the real service's result; with no service installed
    // a send counts in sends but not in queued.
    ql::setTextPageServices({[&](const ql::String& text) {
                                 ++sends;
                                 sentText = text.c_str();
                                 const bool ok = installed.sendConfirmed && installed.sendConfirmed(text);
                                 queued += ok ? 1 : 0;
                                 return ok;
                             },
                             installed.markSent});
    ql::PageStackPopup* popup = ql::openPageStackPopup(
        popups, std::make_unique<ql::TextEntryPage>(ql::TextEntryPage::kNewTextMode, ql::String()));
    if (popup == nullptr) {
        textPagesLine(seconds, "text pages: popup not opened");
        ql::setTextPageServices(installed);
        return;
    }
    auto* first = dynamic_cast<ql::TextEntryPage*>(popup->topPage());
    textPagesType(first != nullptr ? first->entry() : nullptr, "Blue Fox");
    if (first != nullptr && first->acceptButton() != nullptr) {
        first->onButtonPressed(*first->acceptButton()); // the new-text mode takes the text at once
    }
    auto* second = dynamic_cast<ql::TextConfirmPage*>(popup->topPage());
    // Without a confirm page there is nothing left to try, so the popup is closed and the services
    // are restored before returning.
    if (second == nullptr) {
        textPagesLine(seconds, "text pages: the first text was not taken (%d page(s))", popup->pageCount());
        popup->close();
        ql::setTextPageServices(installed);
        return;
    }
    const int pages = popup->pageCount();
    textPagesType(second->entry(), "Blue Fix");
    second->onButtonPressed(*second->sendButton());
    // One frame of a thirtieth of a second passes before the notice and the popup's state are
    // read.
    popup->update(1.0f / 30.0f);
    const std::string notice = second->messageField() != nullptr ? second->messageField()->getText().c_str() : "";
    const bool openAfterMismatch = !popup->isClosing() && !popup->isFinished();
    textPagesType(second->entry(), "Blue Fox");
    popup->update(1.0f / 30.0f);
    // A page that has no message field counts as cleared.
    const bool noticeCleared = second->messageField() == nullptr || second->messageField()->getText().isEmpty();
    second->onButtonPressed(*second->sendButton());
    // Closing may still be under way, so either state counts as closed.
    const bool closed = popup->isClosing() || popup->isFinished();
    const ql::HomeMode* home = ql::runningHomeMode();
    textPagesLine(seconds,
                  "text pages: \"Blue Fox\" taken, confirm page pushed (%d pages); \"Blue Fix\" showed \"%s\" "
                  "(popup %s, notice %s on change); the same text sent %d confirmed text entry(ies) \"%s\" "
                  "(%d queued), home flag %s, popup %s",
                  pages, notice.c_str(), openAfterMismatch ? "open" : "closed", noticeCleared ? "cleared" : "kept",
                  sends, sentText.c_str(), queued, home != nullptr && home->textSent ? "set" : "clear",
                  closed ? "closed" : "open");
    if (!closed) {
        popup->close();
    }
    // Put back before the server answers are tried, so that part runs on the installed services
    // and adds nothing to the counts.
    ql::setTextPageServices(installed);
    textPagesServerAnswers(seconds, popups);
}
